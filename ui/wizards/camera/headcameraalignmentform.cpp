/*
 * Creates the widgets of a two-column dialog, gives them object names and places them in layouts
 * that pass their ownership to the dialog. Small helpers make the named buttons, boxes and pages,
 * and setupUi joins these together and leaves the pointers in the struct's members. Length and
 * speed boxes and their unit labels stay without ranges or text here, since the wizard fills them
 * from the user's units. The wizard selects stacked pages and modes by index, so the order in
 * which they are added matters.
 */
#include "ui/wizards/camera/headcameraalignmentform.h"

#include "ui/widgets/bitmapinteractionwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGraphicsView>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The form is a plain struct without a tr() of its own, so the wizard's class name is given as the
// translation context. Changing that string would detach the texts from their translations.
QString tr(const char *text)
{
    return QCoreApplication::translate("HeadCameraAlignmentWizard", text);
}

// Hands the widget back with its own type, so creating, naming and assigning it to a typed member
// fit in one expression. The name must match the middle part of an on_name_signal slot, or
// connecting by name does not find the widget.
template <class T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// In a dialog, push buttons take the Enter key by default. Both settings are turned off so that
// Enter in a number box does not press Next or start a job.
QPushButton *button(const char *name, const QString &text)
{
    auto *b = named(new QPushButton(text), name);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

QPushButton *jogButton(const char *name, const char *icon, const QString &tip)
{
    auto *b = button(name, QString());
    b->setIcon(QIcon(QString::fromLatin1(icon)));
    b->setIconSize(QSize(24, 24));
    b->setToolTip(tip);
    return b;
}

// The box still has Qt's own range of 0 to 99.99, so a range must be set before any larger value:
// 100 set too early would be held as 99.99.
QDoubleSpinBox *box(const char *name)
{
    return named(new QDoubleSpinBox, name);
}

QWidget *page(const char *name)
{
    return named(new QWidget, name);
}

} // namespace

void HeadCameraAlignmentForm::setupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("HeadCameraAlignmentWizard"));
    dialog->resize(1100, 760);
    dialog->setWindowTitle(tr("Head-Mounted Camera Alignment"));
    // Widgets are created without a parent and get one when their layout joins the dialog's tree.
    // A widget left out of the layouts would be neither freed with the dialog nor found when slots
    // are connected by name.
    auto *top = new QHBoxLayout(dialog);

    // ---- the left column ----
    widget = named(new QWidget, "widget");
    widget->setMinimumSize(320, 400);
    widget->setMaximumWidth(300);
    auto *left = new QVBoxLayout(widget);
    swPreviewStack = named(new QStackedWidget, "swPreviewStack");
    // The leading :: is needed because the struct has a member called page, which hides the helper
    // function inside this method.
    pg0_Blank = ::page("pg0_Blank");
    pg1_CamView = ::page("pg1_CamView");
    gvWorkspace = named(new QGraphicsView, "gvWorkspace");
    (new QVBoxLayout(pg1_CamView))->addWidget(gvWorkspace);
    pg2_Image = ::page("pg2_Image");
    lblImage = named(new QLabel, "lblImage");
    (new QVBoxLayout(pg2_Image))->addWidget(lblImage);
    // The order of adding gives the indexes 0 blank, 1 camera view and 2 image. The wizard selects
    // index 0 for its set-up page.
    swPreviewStack->addWidget(pg0_Blank);
    swPreviewStack->addWidget(pg1_CamView);
    swPreviewStack->addWidget(pg2_Image);
    left->addWidget(swPreviewStack, 1);

    auto *jog = new QGridLayout;
    pbYRear = jogButton("pbYRear", ":/res/icons/arrow-141-up-128.png", tr("Jog Y+"));
    pbYFront = jogButton("pbYFront", ":/res/icons/arrow-203-down-128.png", tr("Jog Y-"));
    pbLeft = jogButton("pbLeft", ":/res/icons/arrow-88-left-128.png", tr("Jog X-"));
    pbRight = jogButton("pbRight", ":/res/icons/arrow-24-right-128.png", tr("Jog X+"));
    pbJogZPos = jogButton("pbJogZPos", ":/res/icons/arrow-up-6-128.png", tr("Jog Z+"));
    pbJogZNeg = jogButton("pbJogZNeg", ":/res/icons/arrow-down-6-128.png", tr("Jog Z-"));
    pbHomeXY = jogButton("pbHomeXY", ":/res/icons/home-3-128.png", tr("Home"));
    // The arrows form a cross around Home, with Y in rows 0 and 2 and X in row 1. The Z pair
    // stands apart in column 3.
    jog->addWidget(pbYRear, 0, 1);
    jog->addWidget(pbLeft, 1, 0);
    jog->addWidget(pbHomeXY, 1, 1);
    jog->addWidget(pbRight, 1, 2);
    jog->addWidget(pbYFront, 2, 1);
    jog->addWidget(pbJogZPos, 0, 3);
    jog->addWidget(pbJogZNeg, 2, 3);
    // The jog layout has no parent until this call, which is also what makes the buttons children
    // of the left column.
    left->addLayout(jog);

    auto *distances = new QGridLayout;
    sbDistance = box("sbDistance");
    sbZDistance = box("sbZDistance");
    lbDistUnits = named(new QLabel, "lbDistUnits");
    lbZDistUnits = named(new QLabel, "lbZDistUnits");
    distances->addWidget(new QLabel(tr("Distance")), 0, 0);
    distances->addWidget(sbDistance, 0, 1);
    distances->addWidget(lbDistUnits, 0, 2);
    distances->addWidget(new QLabel(tr("Z-Distance")), 1, 0);
    distances->addWidget(sbZDistance, 1, 1);
    distances->addWidget(lbZDistUnits, 1, 2);
    cbSaveZPosition = named(new QCheckBox(tr("Save Z Position")), "cbSaveZPosition");
    distances->addWidget(cbSaveZPosition, 2, 0, 1, 3);
    left->addLayout(distances);

    swTagProperties = named(new QStackedWidget, "swTagProperties");
    page = ::page("page");
    page_3 = ::page("page_3");
    auto *tags = new QGridLayout(page_3);
    lbPosX = named(new QLabel(QStringLiteral("0")), "lbPosX");
    lbPosY = named(new QLabel(QStringLiteral("0")), "lbPosY");
    pbAutoCenter = button("pbAutoCenter", tr("Auto Center"));
    cbSamples = named(new QComboBox, "cbSamples");
    // The entries are left untranslated because the wizard converts the chosen text to a number
    // for the marker history's depth. A text that is no plain number would convert to 0.
    for (const char *n : {"32", "24", "16", "12", "8", "6", "4", "3", "2", "1"})
        cbSamples->addItem(QString::fromLatin1(n));
    // Index 4 is the fifth entry, so the form starts with 8 samples.
    cbSamples->setCurrentIndex(4);
    tags->addWidget(new QLabel(tr("Position:")), 0, 0);
    tags->addWidget(lbPosX, 0, 1);
    tags->addWidget(lbPosY, 0, 2);
    tags->addWidget(pbAutoCenter, 1, 0, 1, 3);
    tags->addWidget(new QLabel(tr("Samples:")), 2, 0);
    tags->addWidget(cbSamples, 2, 1);
    tags->addWidget(new QLabel(tr("frames")), 2, 2);
    page_4 = ::page("page_4");
    auto *scale = new QHBoxLayout(page_4);
    sbPixelsPerMM = box("sbPixelsPerMM");
    // This scale does not depend on the user's units, so the box is completed here. With one
    // decimal, a value of 50.04 is held as 50.0.
    sbPixelsPerMM->setRange(0.0, 1000.0);
    sbPixelsPerMM->setSingleStep(1.0);
    sbPixelsPerMM->setDecimals(1);
    sbPixelsPerMM->setValue(50.0);
    scale->addWidget(new QLabel(tr("Scale:")));
    scale->addWidget(sbPixelsPerMM);
    scale->addWidget(new QLabel(tr("pixels per mm")));
    // The indexes come from this order and not from the names: the empty page is 0, page_3 with
    // the position and samples is 1, and page_4 with the scale is 2.
    swTagProperties->addWidget(page);
    swTagProperties->addWidget(page_3);
    swTagProperties->addWidget(page_4);
    left->addWidget(swTagProperties);
    top->addWidget(widget);

    // ---- the two pages ----
    auto *right = new QVBoxLayout;
    swPages = named(new QStackedWidget, "swPages");
    pg_TargetSetup = ::page("pg_TargetSetup");
    auto *setup = new QVBoxLayout(pg_TargetSetup);
    cbMode = named(new QComboBox, "cbMode");
    // The wizard compares the index, so manual must stay 0 and automated 1; new entries belong
    // after them.
    cbMode->addItem(tr("Manual Alignment"));
    cbMode->addItem(tr("Automated Alignment"));
    // This happens before the wizard connects its slots, so its mode handler does not run now; the
    // wizard calls that handler itself when it is shown.
    cbMode->setCurrentIndex(1);
    setup->addWidget(cbMode);
    label_3 = named(new QLabel(tr("First, we're going to engrave a small pattern to find the offset between the "
                                  "camera and the laser.")),
                    "label_3");
    label_3->setWordWrap(true);
    setup->addWidget(label_3);
    lbPatternPreview = named(new QLabel, "lbPatternPreview");
    lbPatternPreview->setScaledContents(true);
    // Scaled into whatever room the page leaves.
    lbPatternPreview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // Only the starting picture: the wizard's mode handler replaces it with the one for the chosen
    // mode.
    lbPatternPreview->setPixmap(QPixmap(QStringLiteral(":/res/graphics/alignment-headtags.png")));
    setup->addWidget(lbPatternPreview, 1);

    // The wizard hides this whole group in manual mode, so only settings of the tag pattern belong
    // in it.
    gbPattern = named(new QGroupBox(tr("Pattern")), "gbPattern");
    auto *pattern = new QGridLayout(gbPattern);
    sbTagSize = box("sbTagSize");
    sbTextSize = box("sbTextSize");
    lbTagSizeUnits = named(new QLabel, "lbTagSizeUnits");
    lbTextSizeUnits = named(new QLabel, "lbTextSizeUnits");
    cbEnableText = named(new QCheckBox(tr("Enable Text")), "cbEnableText");
    cbEnableText->setChecked(true);
    pattern->addWidget(new QLabel(tr("Tag Size:")), 0, 0);
    pattern->addWidget(sbTagSize, 0, 1);
    pattern->addWidget(lbTagSizeUnits, 0, 2);
    pattern->addWidget(new QLabel(tr("Text Size:")), 1, 0);
    pattern->addWidget(sbTextSize, 1, 1);
    pattern->addWidget(lbTextSizeUnits, 1, 2);
    pattern->addWidget(cbEnableText, 2, 0, 1, 3);
    setup->addWidget(gbPattern);

    // Both engraving layers share this layout. The power range is the same for both and is set
    // here, with 0.5 as its lowest value, so a 0 is raised to 0.5. The speed range depends on the
    // user's units and is left to the wizard.
    auto layerGroup = [](QGroupBox *group, QDoubleSpinBox *power, QDoubleSpinBox *speed, QLabel *units,
                         QPushButton *edit) {
        power->setRange(0.5, 100.0);
        power->setSingleStep(5.0);
        auto *grid = new QGridLayout(group);
        grid->addWidget(new QLabel(tr("Power")), 0, 0);
        grid->addWidget(power, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("%")), 0, 2);
        grid->addWidget(new QLabel(tr("Speed")), 1, 0);
        grid->addWidget(speed, 1, 1);
        grid->addWidget(units, 1, 2);
        grid->addWidget(edit, 2, 0, 1, 3);
    };
    auto *layers = new QHBoxLayout;
    groupBox = named(new QGroupBox(tr("Grid lines")), "groupBox");
    sbLinePower = box("sbLinePower");
    sbLineSpeed = box("sbLineSpeed");
    lbLineSpeedUnits = named(new QLabel, "lbLineSpeedUnits");
    pbEditLineMat = button("pbEditLineMat", tr(" Settings"));
    layerGroup(groupBox, sbLinePower, sbLineSpeed, lbLineSpeedUnits, pbEditLineMat);
    groupBox_2 = named(new QGroupBox(tr("Filled labels")), "groupBox_2");
    sbFillPower = box("sbFillPower");
    sbFillSpeed = box("sbFillSpeed");
    lbFillSpeedUnits = named(new QLabel, "lbFillSpeedUnits");
    pbEditFillMat = button("pbEditFillMat", tr(" Settings"));
    layerGroup(groupBox_2, sbFillPower, sbFillSpeed, lbFillSpeedUnits, pbEditFillMat);
    layers->addWidget(groupBox);
    layers->addWidget(groupBox_2);
    setup->addLayout(layers);

    grpHeightControl = named(new QGroupBox(tr("Height Control")), "grpHeightControl");
    auto *heights = new QGridLayout(grpHeightControl);
    // Unlike the other captions, these two are kept in members, because the wizard shows or hides
    // each height's caption, box and unit label together.
    lbSupportHeight = named(new QLabel(tr("Support Height:")), "lbSupportHeight");
    lbMaterialHeight = named(new QLabel(tr("Material Thickness:")), "lbMaterialHeight");
    sbSupportHeight = box("sbSupportHeight");
    sbMaterialHeight = box("sbMaterialHeight");
    lbSupportUnits = named(new QLabel, "lbSupportUnits");
    lbMaterialUnits = named(new QLabel, "lbMaterialUnits");
    heights->addWidget(lbSupportHeight, 0, 0);
    heights->addWidget(sbSupportHeight, 0, 1);
    heights->addWidget(lbSupportUnits, 0, 2);
    heights->addWidget(lbMaterialHeight, 1, 0);
    heights->addWidget(sbMaterialHeight, 1, 1);
    heights->addWidget(lbMaterialUnits, 1, 2);
    setup->addWidget(grpHeightControl);

    groupBox_3 = named(new QGroupBox(tr("Laser")), "groupBox_3");
    auto *laser = new QGridLayout(groupBox_3);
    pbStart = button("pbStart", tr("Start"));
    // The wizard switches this text between Pause and Resume as the job is paused and continued.
    pbPause = button("pbPause", tr("Pause"));
    pbStop = button("pbStop", tr("Stop"));
    pbPreview = button("pbPreview", tr("Preview"));
    pbSend = button("pbSend", tr("Send"));
    pbSave = button("pbSave", tr("Save"));
    pbFrame = button("pbFrame", tr("Frame"));
    laser->addWidget(pbStart, 0, 0);
    laser->addWidget(pbPause, 0, 1);
    laser->addWidget(pbStop, 0, 2);
    laser->addWidget(pbPreview, 1, 0);
    laser->addWidget(pbSend, 1, 1);
    laser->addWidget(pbSave, 1, 2);
    laser->addWidget(pbFrame, 1, 3);
    setup->addWidget(groupBox_3);

    page_2 = ::page("page_2");
    auto *camera = new QVBoxLayout(page_2);
    bmPreview = named(new BitmapInteractionWidget, "bmPreview");
    lblInstructions = named(new QLabel(tr("Instructions:")), "lblInstructions");
    lblInstructions->setWordWrap(true);
    lbStatus = named(new QLabel(tr("status")), "lbStatus");
    // The stretch of 1 gives the picture the spare height, while the two labels below take only
    // what their text needs.
    camera->addWidget(bmPreview, 1);
    camera->addWidget(lblInstructions);
    camera->addWidget(lbStatus);
    // The wizard's page numbers are these indexes. Next also compares with the page count, which
    // is 2 here, to decide when to store the results; a third page would be opened first.
    swPages->addWidget(pg_TargetSetup);
    swPages->addWidget(page_2);
    right->addWidget(swPages, 1);

    auto *buttons = new QHBoxLayout;
    pbBack = button("pbBack", tr("Back"));
    pbNext = button("pbNext", tr("Next"));
    // The stretch comes before the buttons and pushes them to the right edge.
    buttons->addStretch();
    buttons->addWidget(pbBack);
    buttons->addWidget(pbNext);
    right->addLayout(buttons);
    top->addLayout(right, 1);
}
