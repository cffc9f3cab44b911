// The orientation chooser's form and pictures, and the corner arithmetic of
// the portrait swap.

#include "ui/dialogs/devicesettings/portraittolandscapechooser.h"

#include "model/document/laserdevice.h"
#include "model/shapes/imagedecoder.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/widgets/cornerwidget.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTransform>

namespace {
// Holds the corner code from before the swap. applyPortraitSwap writes it when the swap is turned
// on and reads it when it is turned off.
constexpr const char *kPortraitOrigin = "PortraitDeviceOrigin";

QLabel *arrowPicture(QWidget *parent, const char *name, const QString &path)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setMaximumSize(50, 50);
    l->setAlignment(Qt::AlignCenter);
    l->setPixmap(QPixmap::fromImage(decodePictureFile(path).image)
                     .scaled(50, 50, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return l;
}

// The buttons are checkable but not exclusive by themselves; choose() keeps exactly one of them
// down.
QPushButton *pictureButton(QWidget *parent, const char *name, const QString &text, QSize minimum)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setCheckable(true);
    b->setMinimumSize(minimum);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return b;
}

// The button's caption moves into its tool tip; the picture speaks instead.
void showPicture(QPushButton *b, const QImage &image)
{
    // On a second show the caption is already empty, and this test keeps the tool tip from being
    // overwritten with nothing.
    if (!b->text().isEmpty()) {
        b->setToolTip(b->text());
        b->setText(QString());
    }
    b->setIcon(QIcon(QPixmap::fromImage(image)));
    // Without an explicit size the button would draw the icon at the style's small default size.
    b->setIconSize(image.size());
}
} // namespace

PortraitToLandscapeChooser::PortraitToLandscapeChooser(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PortraitToLandscapeChooser"));
    setWindowTitle(tr("Choose Orientation"));
    resize(541, 234);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));

    label_3 = new QLabel(tr("Choose the new orientation for your machine:"), this);
    label_3->setObjectName(QStringLiteral("label_3"));
    label_spacer = new QLabel(this);
    label_spacer->setObjectName(QStringLiteral("label_spacer"));
    pbOrig = pictureButton(this, "pbOrig", tr("Original"), QSize(70, 130));
    pbCCW = pictureButton(this, "pbCCW", tr("Counter-Clockwise 90"), QSize(130, 70));
    pbCW = pictureButton(this, "pbCW", tr("Clockwise 90"), QSize(130, 70));
    label = arrowPicture(this, "label", QStringLiteral(":/res/icons/ccw-2-128.png"));
    label_2 = arrowPicture(this, "label_2", QStringLiteral(":/res/icons/cw-2-128.png"));
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));

    grid->addWidget(label_3, 0, 0, 1, 4);
    grid->addWidget(label_spacer, 1, 0);
    grid->addWidget(pbOrig, 1, 2, 3, 1);
    grid->addWidget(pbCCW, 2, 0);
    grid->addWidget(label, 2, 1);
    grid->addWidget(label_2, 2, 3);
    grid->addWidget(pbCW, 2, 4);
    grid->addWidget(buttonBox, 4, 1, 1, 4);
    setTabOrder(pbOrig, pbCCW);
    setTabOrder(pbCCW, pbCW);

    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Matches the on_ slots to children by object name, so it has to come after the widgets are
    // created and named.
    QMetaObject::connectSlotsByName(this);
}

PortraitToLandscapeChooser::~PortraitToLandscapeChooser() = default;

void PortraitToLandscapeChooser::showEvent(QShowEvent *event)
{
    // A standing bed with its origin where the machine has it.
    const QImage bed = QImage(QStringLiteral(":/res/graphics/PortraitOrientation.png")).mirrored(mirrorX, mirrorY);
    showPicture(pbOrig, bed);
    // The mirrored picture is turned as a whole, so the origin mark moves with the bed to the
    // corner turnCorner computes.
    showPicture(pbCW, bed.transformed(QTransform().rotate(90)));
    showPicture(pbCCW, bed.transformed(QTransform().rotate(-90)));
    // setChecked does not emit clicked, so preparing the buttons does not run choose(). A choice
    // other than 1 or -1 counts as the original orientation.
    pbCW->setChecked(choice == 1);
    pbCCW->setChecked(choice == -1);
    pbOrig->setChecked(choice != 1 && choice != -1);
    QDialog::showEvent(event);
}

void PortraitToLandscapeChooser::on_buttonBox_accepted() {}

void PortraitToLandscapeChooser::choose(QPushButton *button, bool checked, int value)
{
    // A checkable button toggles before it reports the click, so unchecked here means the button
    // was already the chosen one.
    if (!checked) {
        // A click on the chosen button keeps it chosen.
        button->setChecked(true);
        return;
    }
    for (QPushButton *b : {pbOrig, pbCW, pbCCW})
        if (b != button)
            b->setChecked(false);
    // 0 is the original orientation, 1 clockwise and -1 counter-clockwise; applyPortraitSwap reads
    // it after the dialog closes.
    choice = value;
}

void PortraitToLandscapeChooser::on_pbOrig_clicked(bool checked)
{
    choose(pbOrig, checked, 0);
}

void PortraitToLandscapeChooser::on_pbCW_clicked(bool checked)
{
    choose(pbCW, checked, 1);
}

void PortraitToLandscapeChooser::on_pbCCW_clicked(bool checked)
{
    choose(pbCCW, checked, -1);
}

int portraitCornerCode(bool mirrorX, bool mirrorY)
{
    // mirrorX is worth 2 and mirrorY 1, so both together give 3. The code is stored in the device,
    // so the numbering must stay.
    return (mirrorX ? 2 : 0) | (mirrorY ? 1 : 0);
}

void portraitCorner(int code, bool &mirrorX, bool &mirrorY)
{
    // The code may come from stored settings; anything outside 0 to 3 is taken as the unmirrored
    // corner.
    if (code < 0 || code > 3)
        code = 0;
    mirrorX = code & 2;
    mirrorY = code & 1;
}

void turnCorner(bool clockwise, bool &mirrorX, bool &mirrorY)
{
    // Clockwise order of the codes: 0 lower left, 1 upper left, 3 upper
    // right, 2 lower right.
    static constexpr int kOrder[4] = {0, 1, 3, 2};
    const int code = portraitCornerCode(mirrorX, mirrorY);
    int at = 0;
    // Ends without a bounds test, because the code is always 0 to 3 and kOrder holds each of these
    // once.
    while (kOrder[at] != code)
        ++at;
    // Three steps forward equal one step back and keep the index from going negative. From code 0,
    // clockwise gives kOrder[1] = 1, so only mirrorY is set; counter-clockwise gives kOrder[3] =
    // 2, so only mirrorX is set.
    portraitCorner(kOrder[(at + (clockwise ? 1 : 3)) % 4], mirrorX, mirrorY);
}

namespace {
void showCorner(CornerWidget *origin, bool mirrorX, bool mirrorY)
{
    // Rows count from the top, so mirrorY maps to row 0. saveSettings reads corners back by the
    // same rule.
    if (origin)
        origin->setCorner(mirrorX ? 2 : 0, mirrorY ? 0 : 2);
}
} // namespace

// Returns whether the swap went through; on false the device, the corner widget and the fields are
// as before. The device's mirrorX and mirrorY are not written here, only the corner widget shows
// the new origin.
bool applyPortraitSwap(QWidget *parent, LaserDevice &device, CornerWidget *origin, bool checked,
                       const std::function<void()> &swapFields)
{
    if (!checked) {
        // Turning the swap off asks nothing and restores the remembered corner; if no code is
        // read, it is the unmirrored one.
        int32_t code = 0;
        device.getSettingInt(kPortraitOrigin, code);
        bool mx = false, my = false;
        portraitCorner(code, mx, my);
        showCorner(origin, mx, my);
        if (swapFields)
            swapFields();
        return true;
    }
    auto chooser = makeDialog<PortraitToLandscapeChooser>(parent);
    chooser->choice = 0;
    chooser->mirrorX = device.mirrorX;
    chooser->mirrorY = device.mirrorY;
    // OK with the original orientation counts as a refusal, just like Cancel.
    if (execDialog(*chooser) != QDialog::Accepted || chooser->choice == 0)
        return false;
    // Stores the corner before it is turned, since that is the one to return to.
    device.setSettingInt(kPortraitOrigin, portraitCornerCode(device.mirrorX, device.mirrorY));
    bool mx = device.mirrorX, my = device.mirrorY;
    turnCorner(chooser->choice == 1, mx, my);
    showCorner(origin, mx, my);
    if (swapFields)
        swapFields();
    return true;
}

void exchangeSpinBoxes(QDoubleSpinBox *x, QDoubleSpinBox *y)
{
    // All six numbers are read before anything is set, because setRange can clamp the current
    // value. With x at 250 of 300 and y limited to 200, x drops to 200 when it takes y's range,
    // but y still receives the saved 250.
    const double xMin = x->minimum(), xMax = x->maximum(), xValue = x->value();
    const double yMin = y->minimum(), yMax = y->maximum(), yValue = y->value();
    x->setRange(yMin, yMax);
    y->setRange(xMin, xMax);
    // The values follow the ranges, as each may lie outside the box's former limits.
    x->setValue(yValue);
    y->setValue(xValue);
}
