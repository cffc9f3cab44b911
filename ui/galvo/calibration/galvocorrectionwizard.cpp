// The galvo correction wizard: its pages, the test job and framing, the
// results and what Done writes.

#include "ui/galvo/calibration/galvocorrectionwizard.h"

#include "CoreGui/laser/galvo/protocol_galvo.h"
#include "app/core/appstate.h"
#include "app/core/matrix2.h"
#include "app/core/rect2.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/shape.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/framing/frameadvanced.h"
#include "ui/galvo/calibration/calibrationboxes.h"
#include "ui/galvo/galvowindowhost.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QWizardPage>

#include <algorithm>
#include <cmath>

// Guides the user through marking a test square, measuring it and storing the resulting correction
// on the device. The constructor resets the protocol's correction and the destructor reloads the
// device settings, however the wizard ends. Much of the work happens on entering a page: the
// settings page presets the measurements, the measuring pages draw guides for the chosen
// orientation, and the results page solves. Frame and Start each build their job afresh with
// prepareTestJob, and finishing writes the values to the device before the protocol loads them.
QString GalvoCorrectionWizard::testPatternPath = QString::fromLatin1(GalvoCorrectionWizard::kTestPatternPath);

namespace {

struct Arrow
{
    QPointF start, end;
};

// In pixels of the oriented 479 x 479 guide picture, numbered as the boxes.
constexpr Arrow kHorizontalArrows[6] = {
    {{39, 35}, {234, 35}},   {{244, 35}, {439, 35}},   {{39, 239}, {234, 239}},
    {{244, 239}, {439, 239}}, {{39, 444}, {234, 444}}, {{244, 444}, {444, 444}},
};
// Numbers 1 to 3 are the upper half from left to right, 4 to 6 the lower half. solve assigns the
// measurements to marks by these numbers, so the order has to stay the same in both places.
constexpr Arrow kVerticalArrows[6] = {
    {{34, 44}, {34, 234}},   {{239, 44}, {239, 234}},   {{444, 44}, {444, 234}},
    {{34, 244}, {34, 434}}, {{239, 244}, {239, 434}}, {{444, 244}, {444, 434}},
};

QWizardPage *makePage(QWizard *wizard, int id, const char *name, const QString &title)
{
    auto *page = new QWizardPage(wizard);
    page->setObjectName(QString::fromLatin1(name));
    page->setTitle(title);
    wizard->setPage(id, page);
    return page;
}

QLabel *richText(const QString &html, QWidget *parent)
{
    auto *label = new QLabel(html, parent);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    return label;
}

QLabel *named(QLabel *label, const char *name)
{
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QFrame *separator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QSpinBox *intBox(const char *name, int min, int max, int step, int value, const QString &suffix, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(min, max);
    box->setSingleStep(step);
    box->setValue(value);
    box->setSuffix(suffix);
    return box;
}

// Groups pass the layer to their descendants and keep their own.
void assignLayer(Shape *shape, CutSetting *layer)
{
    if (shape->type() != ShapeType::Group) {
        shape->layer = layer;
        return;
    }
    auto *group = static_cast<GroupShape *>(shape);
    for (Shape *child = group->firstChild(); child; child = GroupShape::nextSibling(child))
        assignLayer(child, layer);
}

void moveBy(Shape *shape, const Point2 &offset)
{
    Matrix2 m = shape->transform;
    m.translate(offset);
    shape->setTransform(m);
}

} // namespace

GalvoCorrectionWizard::GalvoCorrectionWizard(QWidget *parent) : QWizard(parent)
{
    // The name has to be set before connectSlotsByName, which also matches the object itself; the
    // currentIdChanged and finished slots are connected through it.
    setObjectName(QStringLiteral("GalvoCorrectionWizard"));
    buildForm();
    setPixmap(QWizard::BackgroundPixmap, QPixmap(QStringLiteral(":/res/icons/logo-blur.png")));
    setButtonText(QWizard::NextButton, tr("Next", "go to the next page"));
    QMetaObject::connectSlotsByName(this);

    Protocol_Galvo *galvo = galvoProtocol();
    // Used when no protocol or no device is active.
    fieldSize = 300.0f;
    if (const Protocol *protocol = appState().protocol; protocol && protocol->device)
        fieldSize = protocol->device->width;
    // The box takes whole millimetres and int() cuts off decimals, so without rounding a width of
    // 109.9 would become 109 instead of 110.
    fieldSize = std::round(fieldSize);
    boxSize = boxSizeFor(fieldSize);
    // A width outside the box's 10 to 2000 is clamped there, and the slot stores the clamped value
    // in fieldSize. This keeps the field above zero for the divisions by it.
    sbFieldSize->setValue(int(fieldSize));
    sbBoxSize->setValue(int(boxSize));
    // The label follows even when the box kept its value.
    on_sbBoxSize_valueChanged(sbBoxSize->value());

    // The solver expects a square marked with a neutral correction, so the reset comes before the
    // user can mark anything.
    if (galvo)
        galvo->ResetFieldCorrection();
    for (QPushButton *b : {pbFrame, pbStart, pbStop})
        b->setEnabled(galvo != nullptr);
    setupOrientationIcons();
}

// Reloading the device settings ends the reset state that the constructor began. After a cancel
// that brings back the stored correction; after Done it loads the values just written.
GalvoCorrectionWizard::~GalvoCorrectionWizard()
{
    releaseTestPattern();
    if (Protocol_Galvo *galvo = galvoProtocol())
        galvo->loadDeviceSettings();
}

// Looks the protocol up at each use, so the wizard holds no pointer to it between calls. Null
// means no protocol or one that is not a galvo, and callers have to check for it.
Protocol_Galvo *GalvoCorrectionWizard::galvoProtocol()
{
    Protocol *protocol = appState().protocol;
    if (!protocol || !protocol->isGalvo())
        return nullptr;
    return qobject_cast<Protocol_Galvo *>(protocol);
}

float GalvoCorrectionWizard::boxSizeFor(float field)
{
    // Adding 0.5 before rounding takes 85 % of the field up to a multiple of 10 instead of to the
    // nearest one: a field of 300 gives 260 mm, and 175 gives 15.375, so 150 mm.
    return 10.0f * std::round(field * 0.85f / 10.0f + 0.5f);
}

// Builds the pages and their widgets with the object names that the slots are connected by, so it
// has to run before connectSlotsByName. The texts of the percentage and result labels are
// placeholders that later slots replace.
void GalvoCorrectionWizard::buildForm()
{
    setWindowTitle(tr("Galvo Lens Calibration"));
    resize(927, 670);
    setWizardStyle(QWizard::MacStyle);

    // Page 0: field size and test area.
    QWizardPage *page = makePage(this, SizePage, "Pg1_Size", tr("Field Size & Test Area"));
    auto *layout = new QVBoxLayout(page);
    auto *intro = named(richText(tr("<p>Before you start, make sure you have chosen the correct laser source in the "
                                    "Device Settings window.</p><p>You will need material that you can mark with "
                                    "high-contrast, large enough to cover the working area of your laser.</p><p>For "
                                    "fiber lasers, black construction paper works well.<br/>For CO2 lasers, you can "
                                    "use white paper.</p>"),
                                 page),
                        "label");
    layout->addWidget(intro);
    auto *sizeGroup = new QGroupBox(tr("Size information:"), page);
    auto *sizeForm = new QFormLayout(sizeGroup);
    sbFieldSize = intBox("sbFieldSize", 10, 2000, 10, 300, tr("mm"), sizeGroup);
    sbBoxSize = intBox("sbBoxSize", 5, 2000, 10, 280, tr("mm"), sizeGroup);
    lblBoxPercent = named(new QLabel(tr("80% of field    (about 85% to 90% is ideal)"), sizeGroup), "lblBoxPercent");
    sizeForm->addRow(tr("Enter the working area of this lens:"), sbFieldSize);
    sizeForm->addRow(tr("Enter the size of the box to output:"), sbBoxSize);
    sizeForm->addRow(QString(), lblBoxPercent);
    layout->addWidget(sizeGroup);
    layout->addStretch();

    // Page 1: output settings, Frame, Start and Stop.
    page = makePage(this, SettingsPage, "Pg2_Settings", tr("Laser Output Settings"));
    layout = new QVBoxLayout(page);
    auto *outputGroup = new QGroupBox(tr("Step 1 - Set output parameters"), page);
    auto *outputForm = new QFormLayout(outputGroup);
    sbSpeed = intBox("sbSpeed", 10, 5000, 1, 300, tr("mm/sec"), outputGroup);
    sbPower = calibrationBox("sbPower", 2, 0.5, 100, 1, 20, tr("%"), outputGroup);
    sbFreq = calibrationBox("sbFreq", 2, 0.5, 2000, 10, 30, tr("kHz"), outputGroup);
    sbQPulse = intBox("sbQPulse", 1, 1000, 1, 200, tr("ns"), outputGroup);
    outputForm->addRow(tr("Speed"), sbSpeed);
    outputForm->addRow(tr("Power"), sbPower);
    outputForm->addRow(tr("Frequency"), sbFreq);
    outputForm->addRow(tr("Q-Pulse"), sbQPulse);
    layout->addWidget(outputGroup);
    auto *runGroup = new QGroupBox(tr("Step 2 - Test the scale, then mark the output"), page);
    auto *runRow = new QHBoxLayout(runGroup);
    auto makeRunButton = [&](const char *name, const QString &text, const char *icon) {
        auto *b = new QPushButton(QIcon(QString::fromLatin1(icon)), text, runGroup);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumHeight(50);
        // In a dialog the Enter key presses an auto-default button, so with the property on,
        // confirming a number could start the laser.
        b->setAutoDefault(false);
        runRow->addWidget(b);
        return b;
    };
    pbFrame = makeRunButton("pbFrame", tr("Frame"), ":/res/icons/square-dashed-rounded-128.png");
    pbStart = makeRunButton("pbStart", tr("Start"), ":/res/icons/play-128.png");
    pbStop = makeRunButton("pbStop", tr("Stop"), ":/res/icons/stop-128.png");
    layout->addWidget(runGroup);
    layout->addStretch();

    // Page 2: orientation.
    page = makePage(this, OrientationPage, "Pg3_Orientation", tr("Orientation"));
    layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(tr("Select the image below that matches the result from your laser."), page));
    layout->addWidget(new QLabel(tr("Note that only one of these will be an exact match, so choose carefully."), page));
    auto *orientGrid = new QGridLayout;
    auto *orientGroup = new QButtonGroup(page);
    orientGroup->setExclusive(true);
    for (int code = 0; code < 8; ++code) {
        auto *b = new QPushButton(page);
        // The name spells the code in binary, highest bit first: code 5 is pb_Orient_101. The same
        // code is the button's group id and its index in orientButtons.
        b->setObjectName(QStringLiteral("pb_Orient_%1%2%3").arg((code >> 2) & 1).arg((code >> 1) & 1).arg(code & 1));
        b->setCheckable(true);
        b->setMinimumSize(128, 128);
        b->setIconSize(QSize(96, 96));
        b->setAutoDefault(false);
        b->setDefault(false);
        orientGroup->addButton(b, code);
        orientGrid->addWidget(b, code / 4, code % 4);
        orientButtons[code] = b;
    }
    // The group is exclusive, so with one button checked from the start there is a choice at any
    // time.
    orientButtons[0]->setChecked(true);
    layout->addLayout(orientGrid);
    layout->addWidget(new QLabel(tr("Click Next when ready."), page));

    // Pages 3 and 4: the measurements.
    auto measurePage = [&](int id, const char *name, const QString &title, const QString &line, const char *picture,
                           QDoubleSpinBox **boxes, const char *prefix, QList<int> linesAfter) {
        QWizardPage *p = makePage(this, id, name, title);
        auto *outer = new QVBoxLayout(p);
        outer->addWidget(richText(QStringLiteral("<p>%1</p><p>%2</p>")
                                      .arg(line, tr("Enter the measurements in the corresponding boxes on the right.")),
                                  p));
        auto *row = new QHBoxLayout;
        auto *pictureLabel = named(new QLabel(p), picture);
        row->addWidget(pictureLabel, 1);
        auto *group = new QGroupBox(tr("Measurements"), p);
        auto *form = new QFormLayout(group);
        for (int i = 0; i < 6; ++i) {
            // Names and labels count from 1 but the array from 0, which solve allows for. The
            // minimum of 10 mm keeps every measured width and height positive, and the solver
            // divides by them.
            boxes[i] = calibrationBox(QByteArray(prefix).append(QByteArray::number(i + 1)).constData(), 3, 10, 2000, 1,
                                 10, tr("mm"), group);
            form->addRow(tr("Distance %1:").arg(i + 1), boxes[i]);
            // Lines after 2 and 4 group the horizontal distances by row of the pattern; a line
            // after 3 parts the upper from the lower vertical ones.
            if (linesAfter.contains(i + 1))
                form->addRow(separator(group));
        }
        row->addWidget(group);
        outer->addLayout(row);
        return pictureLabel;
    };
    lblMeasure_H = measurePage(HorizontalPage, "Pg4_Horizontal", tr("Horizontal Measurements"),
                               tr("Carefully measure the distance from each indicated point to the vertical center "
                                  "line."),
                               "lblMeasure_H", sb_HPoint, "sb_HPoint", {2, 4});
    lblMeasure_V = measurePage(VerticalPage, "Pg5_Vertical", tr("Vertical Measurements"),
                               tr("Carefully measure the distance from each indicated point to the horizontal center "
                                  "line."),
                               "lblMeasure_V", sb_VPoint, "sb_VPoint", {3});

    // Page 5: results.
    page = makePage(this, ResultsPage, "Pg6_Complete", tr("Results"));
    layout = new QVBoxLayout(page);
    layout->addWidget(richText(tr("<p>Calibration is complete.  The field size has been adjusted to give you the "
                                  "largest usable area.</p><p>Note that outside the specified field for the lens, "
                                  "power may decrease slightly due to increased spot size and reduced focus.</p>"),
                               page));
    auto galvoGroup = [&](const QString &title, const QString &axis, QLabel *&lAxis, QLabel *&lScale, QLabel *&lBulge,
                          QLabel *&lSkew, QLabel *&lTrap, const char *prefix) {
        auto *group = new QGroupBox(title, page);
        auto *form = new QFormLayout(group);
        auto make = [&](const char *suffix, const QString &text) {
            // Prefix and suffix form the object name, such as lblG1Scale. The label pointers are
            // members passed by reference, so the group fills them for showResults.
            return named(new QLabel(text, group), QByteArray(prefix).append(suffix).constData());
        };
        lAxis = make("Axis", axis);
        lScale = make("Scale", QStringLiteral("100%"));
        lBulge = make("Bulge", QStringLiteral("1.000"));
        // The solver yields no skew factor, so showResults leaves this label as it is.
        lSkew = make("Skew", QStringLiteral("1.000"));
        lTrap = make("Trapezoid", QStringLiteral("1.000"));
        form->addRow(tr("Axis:"), lAxis);
        form->addRow(tr("Scale:"), lScale);
        form->addRow(tr("Bulge:"), lBulge);
        form->addRow(tr("Skew:"), lSkew);
        form->addRow(tr("Trapezoid:"), lTrap);
        return group;
    };
    auto *groups = new QHBoxLayout;
    groups->addWidget(galvoGroup(tr("Galvo 1:"), tr("X axis"), lblG1Axis, lblG1Scale, lblG1Bulge, lblG1Skew,
                                 lblG1Trapezoid, "lblG1"));
    groups->addWidget(galvoGroup(tr("Galvo 2:"), tr("Y axis"), lblG2Axis, lblG2Scale, lblG2Bulge, lblG2Skew,
                                 lblG2Trapezoid, "lblG2"));
    auto *fieldGroup = new QGroupBox(tr("Field:"), page);
    auto *fieldForm = new QFormLayout(fieldGroup);
    cbMaximizeArea = new QCheckBox(tr("Maximize working area"), fieldGroup);
    cbMaximizeArea->setObjectName(QStringLiteral("cbMaximizeArea"));
    lblMaxField = named(new QLabel(QStringLiteral("175mm"), fieldGroup), "lblMaxField");
    lblRecommended = named(new QLabel(QStringLiteral("175mm"), fieldGroup), "lblRecommended");
    fieldForm->addRow(cbMaximizeArea);
    fieldForm->addRow(tr("Maximum size:"), lblMaxField);
    fieldForm->addRow(tr("Recommended:"), lblRecommended);
    groups->addWidget(fieldGroup);
    layout->addLayout(groups);
    layout->addWidget(new QLabel(tr("Click 'Done' to apply these results to your device settings."), page));

    QList<QWidget *> order = {sbFieldSize, sbBoxSize, sbSpeed, sbPower, sbFreq, sbQPulse, pbFrame, pbStart, pbStop};
    for (QPushButton *b : orientButtons)
        order << b;
    for (QDoubleSpinBox *b : sb_HPoint)
        order << b;
    for (QDoubleSpinBox *b : sb_VPoint)
        order << b;
    // Links each widget to the one before it, so the list alone fixes the tab order across all
    // pages.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

QPixmap GalvoCorrectionWizard::orientedPixmap(const QPixmap &pixmap, bool swapped, bool xReversed, bool yReversed)
{
    // QTransform applies the last call to a point first: the reversals, then the flip, then the
    // quarter turn. Flip and turn take (x, y) to (-y, -x) with y pointing down, which is a plain
    // exchange of X and Y seen with y up. Changing the order of the calls would reverse the wrong
    // axis on swapped pictures.
    QTransform t;
    if (swapped) {
        t.rotate(-90);
        t.scale(1, -1);
    }
    t.scale(xReversed ? -1 : 1, yReversed ? -1 : 1);
    // Flips and quarter turns move whole pixels, so the fast mode loses no quality.
    return pixmap.transformed(t, Qt::FastTransformation);
}

// Makes the eight icons from one figure with the function that also turns the guide picture, so an
// icon and its guides agree.
void GalvoCorrectionWizard::setupOrientationIcons()
{
    const QPixmap figure(QString::fromLatin1(kOrientationPicturePath));
    for (int code = 0; code < 8; ++code)
        orientButtons[code]->setIcon(
            QIcon(orientedPixmap(figure, code & kSwapped, code & kXReversed, code & kYReversed)));
}

int GalvoCorrectionWizard::orientation() const
{
    for (int code = 0; code < 8; ++code) {
        if (orientButtons[code]->isChecked())
            return code;
    }
    return 0;
}

void GalvoCorrectionWizard::drawDimension(QPainter &painter, const QPointF &start, const QPointF &end, int number)
{
    const QColor colour(128, 0, 0);
    painter.setPen(QPen(colour, 2));
    const QPointF d = end - start;
    const double length = std::hypot(d.x(), d.y());
    // Equal end points have no direction; a zero vector replaces the division by zero and the
    // arrowheads shrink to nothing.
    const QPointF u = length > 0 ? d / length : QPointF();
    // A unit vector at right angles to the line. For an arrow to the right it is (0, -1), up on
    // the screen, so the number starts 4 pixels above the middle.
    const QPointF n(u.y(), -u.x());
    painter.drawLine(start, end);
    painter.drawLine(start, start + 8 * u + 8 * n);
    painter.drawLine(start, start + 8 * u - 8 * n);
    painter.drawLine(end, end - 8 * u + 8 * n);
    painter.drawLine(end, end - 8 * u - 8 * n);
    painter.setPen(QPen(colour));
    painter.drawText((start + end) / 2 + 4 * n, QString::number(number));
}

QPixmap GalvoCorrectionWizard::guidePicture(int code, bool horizontal)
{
    QPixmap picture = orientedPixmap(QPixmap(QString::fromLatin1(kGuidePicturePath)), code & kSwapped,
                                     code & kXReversed, code & kYReversed);
    // A picture that can't be loaded is null, and a painter can't work on it; the page then shows
    // no guide.
    if (picture.isNull())
        return picture;
    QPainter painter(&picture);
    const Arrow *arrows = horizontal ? kHorizontalArrows : kVerticalArrows;
    // The arrows are drawn after the picture has been turned, so their numbers stay upright and
    // number 1 is at the top left for every orientation.
    for (int i = 0; i < 6; ++i)
        drawDimension(painter, arrows[i].start, arrows[i].end, i + 1);
    return picture;
}

void GalvoCorrectionWizard::on_sbFieldSize_valueChanged(int value)
{
    // The field is stored before the box changes, because on_sbBoxSize_valueChanged divides by it.
    // A box size typed earlier is replaced by the suggested one.
    fieldSize = float(value);
    sbBoxSize->setValue(int(boxSizeFor(fieldSize)));
}

void GalvoCorrectionWizard::on_sbBoxSize_valueChanged(int value)
{
    boxSize = float(value);
    // A box of 260 in a field of 300 shows 86.7 %.
    lblBoxPercent->setText(tr("%1% of field.  (About 85% to 90% is ideal)")
                               .arg(QString::number(boxSize / fieldSize * 100.0f, 'f', 1)));
}

void GalvoCorrectionWizard::on_GalvoCorrectionWizard_currentIdChanged(int id)
{
    switch (id) {
    case SizePage:
        sbFieldSize->setFocus();
        break;
    case SettingsPage:
        sbSpeed->setFocus();
        // Presets each distance to its ideal value, half the box: 130 mm for a box of 260. Coming
        // back to this page presets them again and replaces earlier entries.
        for (QDoubleSpinBox *b : sb_HPoint)
            b->setValue(boxSize * 0.5f);
        for (QDoubleSpinBox *b : sb_VPoint)
            b->setValue(boxSize * 0.5f);
        break;
    case HorizontalPage:
    case VerticalPage: {
        // The guide is drawn on each entry, as the user may have gone back and chosen another
        // orientation.
        const bool horizontal = id == HorizontalPage;
        QDoubleSpinBox *first = horizontal ? sb_HPoint[0] : sb_VPoint[0];
        first->setFocus();
        first->selectAll();
        (horizontal ? lblMeasure_H : lblMeasure_V)->setPixmap(guidePicture(orientation(), horizontal));
        break;
    }
    case ResultsPage:
        // The labels read the solver's results, so solving comes first.
        solve();
        showResults();
        break;
    default:
        break;
    }
}

void GalvoCorrectionWizard::releaseTestPattern()
{
    // The document's shapes point at the layer: they go first.
    m_testShapes.clear();
    m_testDocument.reset();
    m_testLayer.reset();
}

bool GalvoCorrectionWizard::loadTestPattern()
{
    // Each run starts from the file again. prepareTestJob moves and scales the shapes in place,
    // and a second run on the same shapes would add its changes to those of the first.
    releaseTestPattern();
    QFile file(testPatternPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // The document is loaded into a local and taken over only on success, so a failed load leaves
    // the wizard without a pattern, not with half of one.
    auto document = std::make_unique<ProjectDocument>();
    if (!document->load(&file))
        return false;
    m_testDocument = std::move(document);
    m_testLayer = std::make_unique<CutSetting>();
    m_testLayer->subLayer(0).type = 0;
    for (Shape *s = m_testDocument->firstShape(); s; s = GroupShape::nextSibling(s)) {
        // The layer is owned by the wizard and not by the document, so it has to outlive the
        // shapes that now point at it.
        assignLayer(s, m_testLayer.get());
        m_testShapes.append(s);
    }
    return true;
}

bool GalvoCorrectionWizard::prepareTestJob()
{
    // The positions in the list have fixed roles: 0 gives the job's bounds, 1 is scaled, and 2 to
    // 5 are shifted. With fewer than six shapes the accesses below would run past the end.
    if (!loadTestPattern() || m_testShapes.size() < 6) {
        qDebug() << "Galvo calibration: the built-in test pattern did not load";
        return false;
    }
    // The pattern is fitted to a field of 100 mm, whatever the real one. A box of 180 in a field
    // of 200 gives f = 0.9 and d = 50 - 45 = 5, so shapes 2 to 5 shift by 5 mm in four directions
    // and shape 1 shrinks to 90 %.
    const float f = boxSize / fieldSize;
    const float d = 50.0f - f * 50.0f;
    moveBy(m_testShapes.at(2), Point2(0.0f, d));
    moveBy(m_testShapes.at(3), Point2(d, 0.0f));
    moveBy(m_testShapes.at(4), Point2(0.0f, -d));
    moveBy(m_testShapes.at(5), Point2(-d, 0.0f));
    Shape *figure = m_testShapes.at(1);
    Matrix2 m = figure->transform;
    m.scale(f, f);
    figure->setTransform(m);

    CutSubLayer &sub = m_testLayer->subLayer(0);
    // The job believes in a 100 mm field, so the speed shrinks by the same ratio: 300 mm/s on a
    // 300 mm field is sent as 100 mm/s.
    sub.speed = float(sbSpeed->value()) * (100.0f / fieldSize);
    // Equal minimum and maximum power leave no range for the power to vary in.
    sub.maxPower = sub.minPower = float(sbPower->value());
    // The box is in kHz and the layer takes Hz: 30 becomes 30000.
    sub.frequency = qint32(float(sbFreq->value()) * 1000.0f);
    sub.QPulseWidth = float(sbQPulse->value());
    return true;
}

void GalvoCorrectionWizard::on_pbStart_clicked()
{
    if (!galvoProtocol() || !prepareTestJob())
        return;
    GalvoWindowHost *host = galvoWindowHost();
    // Checked before any shared state is changed, so this return has nothing to restore.
    if (!host) {
        qDebug() << "Galvo calibration: no window to run the test job";
        return;
    }
    AppState &state = appState();
    AppPrefs *prefs = state.prefs;
    const bool simpleMode = prefs && prefs->simpleMode;
    const bool optimizeCuts = prefs && prefs->optimizeCuts;
    // Both calls return the former setting, which is kept to be put back after the job.
    const bool cutSelected = host->setCutSelected(false);
    const bool optimizeWas = host->swapOptimizeCuts(false);
    if (prefs)
        prefs->simpleMode = prefs->optimizeCuts = false;
    const Point2 area = state.workspace.activeSize;
    // The protocol works with a 100 mm field while the wizard is open.
    state.workspace.activeSize = Point2(100.0f, 100.0f);

    QList<Shape *> shapes = m_testShapes; // the job road may drop some from its list
    // runJob gets the bounds of shape 0, which is neither moved nor scaled, so the job's area
    // doesn't depend on the chosen box size.
    host->runJob(shapes, m_testShapes.at(0)->bounds(), 1, nullptr, nullptr);

    // Workspace, preferences and host settings are put back as soon as runJob returns. An early
    // return added above would leave the whole program with a 100 x 100 mm workspace.
    state.workspace.activeSize = area;
    if (prefs) {
        prefs->simpleMode = simpleMode;
        prefs->optimizeCuts = optimizeCuts;
    }
    host->setCutSelected(cutSelected);
    host->swapOptimizeCuts(optimizeWas);
}

void GalvoCorrectionWizard::on_pbFrame_clicked()
{
    Protocol_Galvo *galvo = galvoProtocol();
    if (!galvo || !prepareTestJob())
        return;
    std::unique_ptr<FrameAdvanced> dialog = makeDialog<FrameAdvanced>(this);
    dialog->protocol = galvo;
    dialog->setShapes(m_testShapes, {});
    dialog->configure(false, true, true, true, false);
    dialog->setFrameMode(2);
    dialog->beginFraming();
    execDialog(*dialog);
    // Read before the dialog is destroyed on the next line.
    const bool start = dialog->startRequested;
    dialog.reset(); // stores the framing preferences
    // The start waits until this slot has returned. It reloads the pattern and so frees the shapes
    // the dialog was given, which is why the dialog has to be gone by then.
    if (start)
        QTimer::singleShot(1, this, &GalvoCorrectionWizard::on_pbStart_clicked);
}

void GalvoCorrectionWizard::on_pbStop_clicked()
{
    // Without a galvo protocol there is nothing to stop; the alert appears when stop returns
    // false.
    Protocol_Galvo *galvo = galvoProtocol();
    if (galvo && !galvo->stop())
        showStopNotConfirmedAlert(this);
}

void GalvoCorrectionWizard::solve()
{
    auto h = [this](int i) { return float(sb_HPoint[i - 1]->value()); };
    auto v = [this](int i) { return float(sb_VPoint[i - 1]->value()); };
    // init overwrites all marks, so it precedes the setMeasured calls.
    solver.init(fieldSize, boxSize / fieldSize);
    // The boxes hold plain distances from the centre lines, and the signs are added here: left is
    // negative in x, and the lower row is negative in y. A corner joins one distance from each
    // page, the top left one being horizontal 1 and vertical 1. Marks on a centre line get 0 for
    // the coordinate that wasn't measured.
    solver.setMeasured(0, 0, Point2(-h(1), v(1)));
    solver.setMeasured(1, 0, Point2(0.0f, v(2)));
    solver.setMeasured(2, 0, Point2(h(2), v(3)));
    solver.setMeasured(0, 1, Point2(-h(3), 0.0f));
    solver.setMeasured(1, 1, Point2(0.0f, 0.0f));
    solver.setMeasured(2, 1, Point2(h(4), 0.0f));
    solver.setMeasured(0, 2, Point2(-h(5), -v(4)));
    solver.setMeasured(1, 2, Point2(0.0f, -v(5)));
    solver.setMeasured(2, 2, Point2(h(6), -v(6)));
    solver.solve();
}

void GalvoCorrectionWizard::showResults()
{
    const int code = orientation();
    const bool swapped = code & kSwapped;
    QString xText = tr("X axis");
    QString yText = tr("Y axis");
    if (code & kXReversed)
        xText += QLatin1Char(' ') + tr("(reversed)", "laser axis is reversed");
    if (code & kYReversed)
        yText += QLatin1Char(' ') + tr("(reversed)", "laser axis is reversed");
    // The factors belong to the observed axes, not to the galvos. When the axes are swapped, galvo
    // 1 takes the text and factors of Y, and galvo 2 those of X.
    if (swapped)
        std::swap(xText, yText);
    auto fixed4 = [](float v) { return QString::number(v, 'f', 4); };
    lblG1Axis->setText(xText);
    lblG1Bulge->setText(fixed4(swapped ? solver.bulgeY : solver.bulgeX));
    lblG1Trapezoid->setText(fixed4(swapped ? solver.trapezoidY : solver.trapezoidX));
    lblG2Axis->setText(yText);
    lblG2Bulge->setText(fixed4(swapped ? solver.bulgeX : solver.bulgeY));
    lblG2Trapezoid->setText(fixed4(swapped ? solver.trapezoidX : solver.trapezoidY));
    updateFieldResults();
}

void GalvoCorrectionWizard::fieldResults(float &sx, float &sy, float &field) const
{
    sx = solver.scaleX;
    sy = solver.scaleY;
    field = solver.fieldSize;
    // The larger scale decides how far the field can grow before an axis needs its full range. At
    // 1.0 or above there is no room, and the solver's values stay as they are.
    const float m = std::max(sx, sy);
    if (!cbMaximizeArea->isChecked() || !(m < 1.0f))
        return;
    // Cuts down to an even number of millimetres, so the growth doesn't push a scale past 1.0. A
    // field of 300 with scales 0.95 and 0.90 gives 315.8, then 315, then 314; both scales grow by
    // 314 / 300, to about 0.994 and 0.942.
    field = 2.0f * std::trunc(std::trunc(solver.fieldSize / m) / 2.0f);
    const float r = field / solver.fieldSize;
    sx *= r;
    sy *= r;
}

void GalvoCorrectionWizard::updateFieldResults()
{
    float sx = 1.0f, sy = 1.0f, field = 0.0f;
    fieldResults(sx, sy, field);
    const bool swapped = orientation() & kSwapped;
    lblG1Scale->setText(QString::number((swapped ? sy : sx) * 100.0f, 'f', 4));
    lblG2Scale->setText(QString::number((swapped ? sx : sy) * 100.0f, 'f', 4));
    // This label follows the check box, while the recommended size stays at the field that was
    // entered.
    lblMaxField->setText(QString::number(field, 'g', 6));
    lblRecommended->setText(QString::number(solver.fieldSize, 'g', 6));
}

// The box affects only the final scaling in fieldResults, so the marks need no new solve.
void GalvoCorrectionWizard::on_cbMaximizeArea_stateChanged(int)
{
    updateFieldResults();
}

void GalvoCorrectionWizard::on_GalvoCorrectionWizard_finished(int result)
{
    LaserDevice *device = appState().device;
    Protocol_Galvo *galvo = galvoProtocol();
    // A result of 0 is QDialog's Rejected, so after a cancel nothing is written.
    if (result == 0 || !device || !galvo)
        return;
    if (!(solver.fieldSize > 0.0f)) // Done before the results page was reached
        solve();
    float sx = 1.0f, sy = 1.0f, field = 0.0f;
    // The same method feeds the results page, so the stored scales and field are the ones shown
    // there, including the choice to maximize.
    fieldResults(sx, sy, field);
    const int code = orientation();
    const bool swapped = code & kSwapped;
    // Width and height are both set, as the calibration works with a square field.
    device->width = field;
    device->height = field;
    device->setSettingBool("Galvo_1_is_X", !swapped);
    device->setSettingFloat("Galvo_1_Sign", (code & kXReversed) ? -1.0f : 1.0f);
    device->setSettingFloat("Galvo_2_Sign", (code & kYReversed) ? -1.0f : 1.0f);
    // The exchange of factors has to match the one in showResults and the Galvo_1_is_X setting
    // above; changing one place alone would store a galvo's factors under the wrong axis.
    device->setSettingFloat("Galvo_1_Scale", swapped ? sy : sx);
    device->setSettingFloat("Galvo_1_Bulge", swapped ? solver.bulgeY : solver.bulgeX);
    device->setSettingFloat("Galvo_1_Trapezoid", swapped ? solver.trapezoidY : solver.trapezoidX);
    device->setSettingFloat("Galvo_2_Scale", swapped ? sx : sy);
    device->setSettingFloat("Galvo_2_Bulge", swapped ? solver.bulgeX : solver.bulgeY);
    device->setSettingFloat("Galvo_2_Trapezoid", swapped ? solver.trapezoidX : solver.trapezoidY);
    // Comes after all the writes, so that the running protocol takes up the complete new set.
    galvo->loadDeviceSettings();
}
