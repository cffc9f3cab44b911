/*
 * Edits the tone of a bitmap and the image settings of its layer, with the original and the
 * processed picture side by side. While the dialog is open the control slots write straight into
 * the live shape and layer, so that the preview shows them, and record the same value in m_chosen.
 * The start state is kept in values: Reset All returns to it, and closing the dialog first
 * restores it and then replaces values with the chosen settings. setImage has to run before the
 * controls have an effect, and the updating flag keeps updateControls from being taken for user
 * input. Typed tone values go through a short timer to their slider, whose slot does the writing.
 */
#include "ui/dialogs/image/adjustimagedialog.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/layers/cutlibrary.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/bitmapshape.h"
#include "ui/dialogs/cutsettings/cutsettingfields.h"
#include "ui/machine/keyboardmodifiers.h"
#include "ui/widgets/bitmapinteractionwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QTimerEvent>
#include <QToolButton>

#include <cmath>

namespace {

// The line interval is read from the first sub-layer. A setting without sub-layers gives 0, which
// updateControls treats as no interval and then shows the DPI as stored.
float firstInterval(const CutSetting &s)
{
    return s.subLayerCount() > 0 ? s.subLayer(0).interval : 0.0f;
}

// Does nothing when there is no sub-layer to hold the interval, in line with firstInterval.
void setFirstInterval(CutSetting &s, float interval)
{
    if (s.subLayerCount() > 0)
        s.subLayer(0).interval = interval;
}

QLabel *rightLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// The object name is more than a label: connectSlotsByName joins a widget to the slot called
// on_name_signal. Renaming a widget here without its slot leaves the control without effect, and
// the compiler does not notice.
template <class T>
T *named(QWidget *parent, const char *name)
{
    auto *w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

AdjustImageDialog::AdjustImageDialog(QWidget *parent) : QDialog(parent)
{
    setupUi();
    setWindowFlags(Qt::Window);
    fillPresetList();
    // The widgets in this list are greyed out as long as the layer takes its values from a link.
    layerWidgets << groupBox;
    // The level boxes are created and laid out but not shown, and their slots are empty.
    sbMinLevel->hide();
    lblMinLevel->hide();
    sbMaxLevel->hide();
    lblMaxLevel->hide();
}

// The delegated constructor has built the controls by the time this body runs. The protocol is
// stored before setImage, which asks isGalvo for the extra image modes and the box ranges.
AdjustImageDialog::AdjustImageDialog(QWidget *parent, Protocol *protocol, BitmapShape *bitmap)
    : AdjustImageDialog(parent)
{
    this->protocol = protocol;
    if (bitmap)
        setImage(bitmap);
}

AdjustImageDialog::~AdjustImageDialog()
{
    for (int id : {contrastTimer, brightnessTimer, gammaTimer, enhanceRadiusTimer, enhanceAmountTimer})
        if (id != 0)
            killTimer(id);
}

// Builds the widgets and their initial values first and connects the slots at the very end, so
// filling the controls here triggers none of the handlers.
void AdjustImageDialog::setupUi()
{
    setObjectName(QStringLiteral("AdjustImageDialog"));
    resize(968, 674);
    setSizeGripEnabled(true);
    setWindowTitle(tr("Adjust Image"));

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout_2"));
    grid->setContentsMargins(4, 4, 4, 4);

    auto *views = new QHBoxLayout;
    bmMapOriginal = named<BitmapInteractionWidget>(this, "bmMapOriginal");
    line = named<QFrame>(this, "line");
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    bmMapProcessed = named<BitmapInteractionWidget>(this, "bmMapProcessed");
    bmMapOriginal->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    bmMapProcessed->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    views->addWidget(bmMapOriginal);
    views->addWidget(line);
    views->addWidget(bmMapProcessed);
    grid->addLayout(views, 0, 0, 1, 2);

    auto *sizes = new QHBoxLayout;
    label_8 = named<QLabel>(this, "label_8");
    lblInputSize = named<QLabel>(this, "lblInputSize");
    lblInputSize->setText(QStringLiteral("0 x 0"));
    lblInputSize->setAlignment(Qt::AlignCenter);
    label_7 = named<QLabel>(this, "label_7");
    lblOutputSize = named<QLabel>(this, "lblOutputSize");
    lblOutputSize->setText(QStringLiteral("0 x 0"));
    lblOutputSize->setAlignment(Qt::AlignCenter);
    cbInvertDisplay = named<QCheckBox>(this, "cbInvertDisplay");
    cbInvertDisplay->setText(tr("Invert Display"));
    cbInvertDisplay->setToolTip(tr("Show output preview using black background and white lines\n"
                                   "to show expected result on slate, white tile painted black, and similar."));
    sizes->addWidget(label_8, 1);
    sizes->addWidget(lblInputSize, 2);
    sizes->addWidget(label_7, 2);
    sizes->addWidget(lblOutputSize, 2);
    sizes->addWidget(cbInvertDisplay, 1);
    grid->addLayout(sizes, 1, 0, 1, 2);

    auto *presets = new QHBoxLayout;
    presets->setContentsMargins(0, 6, 0, 0);
    pbReset = named<QPushButton>(this, "pbReset");
    pbReset->setText(tr("Reset All"));
    lblPreset = named<QLabel>(this, "lblPreset");
    lblPreset->setText(tr("Presets"));
    cmbPreset = named<QComboBox>(this, "cmbPreset");
    cmbPreset->setMinimumWidth(250);
    cmbPreset->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto tool = [this](const char *name, const char *icon, const QString &tip) {
        auto *b = named<QToolButton>(this, name);
        b->setText(QStringLiteral("..."));
        b->setIcon(QIcon(QString::fromLatin1(icon)));
        b->setToolTip(tip);
        return b;
    };
    pbSavePreset = tool("pbSavePreset", ":/res/icons/save-128.png", tr("Save current values as preset"));
    pbDeletePreset = tool("pbDeletePreset", ":/res/icons/delete-128.png", tr("Delete currently selected preset"));
    pbExport = tool("pbExport", ":/res/icons/export-icon.png", tr("Export preset(s)"));
    pbImport = tool("pbImport", ":/res/icons/import-icon.png", tr("Import preset(s)"));
    presets->addWidget(pbReset);
    presets->addWidget(lblPreset);
    presets->addWidget(cmbPreset);
    presets->addWidget(pbSavePreset);
    presets->addWidget(pbDeletePreset);
    presets->addWidget(pbExport);
    presets->addWidget(pbImport);
    presets->addStretch();
    grid->addLayout(presets, 2, 0, 1, 2);

    auto *link = new QHBoxLayout;
    link->setContentsMargins(0, 6, 0, 0);
    pbUnlink = named<QPushButton>(this, "pbUnlink");
    pbUnlink->setText(tr("Unlink"));
    pbUnlink->setIcon(QIcon(QStringLiteral(":/res/icons/ban-128.png")));
    pbUnlink->setFixedWidth(80);
    lblLinkPath = named<QLabel>(this, "lblLinkPath");
    lblLinkPath->setIndent(3);
    link->addWidget(pbUnlink);
    link->addWidget(lblLinkPath, 1);
    grid->addLayout(link, 3, 0, 1, 2);

    groupBox = named<QGroupBox>(this, "groupBox");
    groupBox->setTitle(tr("Layer Settings"));
    auto *layerGrid = new QGridLayout(groupBox);
    layerGrid->setObjectName(QStringLiteral("gridLayout"));
    layerGrid->setContentsMargins(4, 4, 4, 4);
    label_3 = rightLabel(groupBox, "label_3");
    label_3->setText(tr("Image Mode:"));
    cbImgMode = named<QComboBox>(groupBox, "cbImgMode");
    // The position in this list is the number stored as the layer's ditherMode, so the order must
    // not change and new modes go at the end. Halftone is 7, the index that the halftone boxes are
    // tested against.
    cbImgMode->addItems({tr("Threshold"), tr("Ordered"), tr("Atkinson"), tr("Dither"), tr("Stucki"), tr("Jarvis"),
                         tr("Newsprint"), tr("Halftone"), tr("Sketch"), tr("Grayscale")});
    cbNegative = named<QCheckBox>(groupBox, "cbNegative");
    cbNegative->setText(tr("Negative Image"));
    cbNegative->setToolTip(tr("Invert or negate the image. Useful for engraving acrylic, mirrors, or dark surfaces"));
    cbNegative->setLayoutDirection(Qt::RightToLeft);
    cbNegative->setMinimumHeight(24);
    const QString cellsTip = tr("Number of halftone shading dots to compute per inch");
    lblHalftoneCells = rightLabel(groupBox, "lblHalftoneCells");
    lblHalftoneCells->setText(tr("Cells per inch"));
    lblHalftoneCells->setToolTip(cellsTip);
    auto spin = [](QWidget *parent, const char *name, double lo, double hi, double step, int decimals,
                   double value) {
        auto *b = named<QDoubleSpinBox>(parent, name);
        // Range and decimals are set before the value, since a spin box clamps and rounds to what
        // it holds at the time. A DPI of 254 would otherwise be cut at the default limit of 99.99.
        b->setRange(lo, hi);
        b->setSingleStep(step);
        b->setDecimals(decimals);
        b->setValue(value);
        return b;
    };
    // The layer boxes take the layer editor's ranges, a laser's until
    // setImage knows the machine.
    auto layerSpin = [&](const char *name, double step, int decimals, double value) {
        // The bounds are looked up by the widget's name, so the name has to match the one the
        // layer editor uses.
        const CutFieldBounds r = cutBoxBounds(CutEditor_Laser, QString::fromLatin1(name));
        return spin(groupBox, name, r.low, r.high, step, decimals, value);
    };
    sbHalftoneCells = layerSpin("sbHalftoneCells", 5.0, 1, 50.0);
    sbHalftoneCells->setToolTip(cellsTip);
    const QString intervalTip = tr("Spacing between sucessive lines emitted by the laser");
    lblImgInterval = rightLabel(groupBox, "lblImgInterval");
    lblImgInterval->setText(tr("Line Interval (mm)"));
    lblImgInterval->setToolTip(intervalTip);
    sbImgInterval = layerSpin("sbImgInterval", 0.01, 3, 0.1);
    sbImgInterval->setToolTip(intervalTip);
    const QString angleTip = tr("Angle of halftone shading pattern");
    lblHalftoneAngle = rightLabel(groupBox, "lblHalftoneAngle");
    lblHalftoneAngle->setText(tr("Halftone angle"));
    lblHalftoneAngle->setToolTip(angleTip);
    sbHalftoneAngle = layerSpin("sbHalftoneAngle", 5.0, 1, 0.0);
    sbHalftoneAngle->setToolTip(angleTip);
    label_21 = rightLabel(groupBox, "label_21");
    label_21->setText(tr("DPI"));
    sbImgDPI = layerSpin("sbImgDPI", 1.0, 1, 254.0);
    sbImgDPI->setToolTip(tr("How many horizontal dots to cut per inch"));
    layerGrid->addWidget(label_3, 1, 0);
    layerGrid->addWidget(cbImgMode, 1, 1);
    layerGrid->addWidget(cbNegative, 1, 2, 1, 2);
    layerGrid->addWidget(lblHalftoneCells, 2, 0);
    layerGrid->addWidget(sbHalftoneCells, 2, 1);
    layerGrid->addWidget(lblImgInterval, 2, 2);
    layerGrid->addWidget(sbImgInterval, 2, 3);
    layerGrid->addWidget(lblHalftoneAngle, 3, 0);
    layerGrid->addWidget(sbHalftoneAngle, 3, 1);
    layerGrid->addWidget(label_21, 3, 2);
    layerGrid->addWidget(sbImgDPI, 3, 3);
    grid->addWidget(groupBox, 4, 0);

    groupBox_2 = named<QGroupBox>(this, "groupBox_2");
    groupBox_2->setTitle(tr("Image Settings"));
    auto *imageGrid = new QGridLayout(groupBox_2);
    imageGrid->setObjectName(QStringLiteral("gridLayout_3"));
    imageGrid->setContentsMargins(4, 4, 4, 4);
    const int stretches[] = {2, 6, 1, 2, 6, 1};
    for (int i = 0; i < 6; ++i)
        imageGrid->setColumnStretch(i, stretches[i]);
    auto slider = [this](const char *name, int lo, int hi) {
        auto *s = named<QSlider>(groupBox_2, name);
        s->setOrientation(Qt::Horizontal);
        s->setRange(lo, hi);
        return s;
    };
    auto intSpin = [this](const char *name, int lo, int hi) {
        auto *b = named<QSpinBox>(groupBox_2, name);
        b->setRange(lo, hi);
        b->setAlignment(Qt::AlignCenter);
        return b;
    };
    label = rightLabel(groupBox_2, "label");
    label->setText(tr("Contrast:"));
    hsContrast = slider("hsContrast", -70, 70);
    hsContrast->setPageStep(5);
    sbContrast = intSpin("sbContrast", -100, 100);
    label_5 = rightLabel(groupBox_2, "label_5");
    label_5->setText(tr("Enhance Radius:"));
    // Radius uses the same whole numbers in slider and box, so the two are copied across without
    // conversion.
    hsEnhanceRadius = slider("hsEnhanceRadius", 0, 50);
    sbEnhanceRadius = intSpin("sbEnhanceRadius", 0, 50);
    label_2 = rightLabel(groupBox_2, "label_2");
    label_2->setText(tr("Brightness:"));
    hsBrightness = slider("hsBrightness", -70, 70);
    hsBrightness->setPageStep(5);
    sbBrightness = intSpin("sbBrightness", -100, 100);
    label_6 = rightLabel(groupBox_2, "label_6");
    label_6->setText(tr("Enhance Amount:"));
    // One slider position stands for 10 in the box, so 0 to 150 covers the box's 0 to 1500.
    hsEnhanceAmount = slider("hsEnhanceAmount", 0, 150);
    sbEnhanceAmount = intSpin("sbEnhanceAmount", 0, 1500);
    sbEnhanceAmount->setSingleStep(10);
    const QString gammaTip = tr("Gamma curve value, for mid-tone brightness.  1.0 is normal.");
    label_4 = rightLabel(groupBox_2, "label_4");
    label_4->setText(tr("Gamma:"));
    label_4->setToolTip(gammaTip);
    // Position 40 is gamma 1.0, the middle of the slider; gammaFromPosition gives the two halves
    // different steps.
    hsGamma = slider("hsGamma", 0, 80);
    hsGamma->setPageStep(5);
    hsGamma->setValue(40);
    hsGamma->setToolTip(gammaTip);
    sbGamma = spin(groupBox_2, "sbGamma", 0.0, 4.0, 0.05, 3, 1.0);
    sbGamma->setAlignment(Qt::AlignCenter);
    sbGamma->setToolTip(gammaTip);
    lblMinLevel = rightLabel(groupBox_2, "lblMinLevel");
    lblMinLevel->setText(tr("Min Level:"));
    sbMinLevel = spin(groupBox_2, "sbMinLevel", 0.0, 100.0, 1.0, 1, 0.0);
    lblMaxLevel = rightLabel(groupBox_2, "lblMaxLevel");
    lblMaxLevel->setText(tr("Max Level:"));
    sbMaxLevel = spin(groupBox_2, "sbMaxLevel", 0.0, 100.0, 1.0, 1, 100.0);
    imageGrid->addWidget(label, 0, 0);
    imageGrid->addWidget(hsContrast, 0, 1);
    imageGrid->addWidget(sbContrast, 0, 2);
    imageGrid->addWidget(label_5, 0, 3);
    imageGrid->addWidget(hsEnhanceRadius, 0, 4);
    imageGrid->addWidget(sbEnhanceRadius, 0, 5);
    imageGrid->addWidget(label_2, 1, 0);
    imageGrid->addWidget(hsBrightness, 1, 1);
    imageGrid->addWidget(sbBrightness, 1, 2);
    imageGrid->addWidget(label_6, 1, 3);
    imageGrid->addWidget(hsEnhanceAmount, 1, 4);
    imageGrid->addWidget(sbEnhanceAmount, 1, 5);
    imageGrid->addWidget(label_4, 2, 0);
    imageGrid->addWidget(hsGamma, 2, 1);
    imageGrid->addWidget(sbGamma, 2, 2);
    auto *levels = new QHBoxLayout;
    levels->addWidget(lblMinLevel);
    levels->addWidget(sbMinLevel);
    levels->addWidget(lblMaxLevel);
    levels->addWidget(sbMaxLevel);
    imageGrid->addLayout(levels, 2, 3, 1, 3);
    grid->addWidget(groupBox_2, 4, 1);

    buttonBox = named<QDialogButtonBox>(this, "buttonBox");
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    grid->addWidget(buttonBox, 5, 1);
    grid->setRowStretch(0, 1);

    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    setTabOrder(cbImgMode, sbHalftoneCells);
    setTabOrder(sbHalftoneCells, sbHalftoneAngle);
    setTabOrder(sbHalftoneAngle, cbNegative);
    setTabOrder(cbNegative, sbImgInterval);
    setTabOrder(sbImgInterval, sbImgDPI);
    setTabOrder(sbImgDPI, hsContrast);
    setTabOrder(hsContrast, sbContrast);
    setTabOrder(sbContrast, hsBrightness);
    setTabOrder(hsBrightness, sbBrightness);
    setTabOrder(sbBrightness, hsGamma);
    setTabOrder(hsGamma, sbGamma);
    setTabOrder(sbGamma, hsEnhanceRadius);
    setTabOrder(hsEnhanceRadius, sbEnhanceRadius);
    setTabOrder(sbEnhanceRadius, hsEnhanceAmount);
    setTabOrder(hsEnhanceAmount, sbEnhanceAmount);

    // Connects the on_name_signal slots to the children found by object name, and
    // on_AdjustImageDialog_finished to the dialog itself. It has to follow the creation of the
    // widgets, since later ones would not be found.
    QMetaObject::connectSlotsByName(this);
}

bool AdjustImageDialog::isGalvo() const
{
    // Without a protocol the answer is false, so the dialog falls back to the laser ranges and the
    // ten basic modes.
    return protocol && protocol->isGalvo();
}

quint8 AdjustImageDialog::boxEditor() const
{
    return isGalvo() ? CutEditor_Galvo : CutEditor_Laser;
}

// Replaces the laser ranges given in setupUi once the machine is known. It has to run before the
// boxes are filled, or a value valid on this machine could be clamped to the other range.
void AdjustImageDialog::setLayerBoxRanges()
{
    for (QDoubleSpinBox *box : {sbHalftoneCells, sbImgInterval, sbHalftoneAngle, sbImgDPI})
        cutsettings::setBoxRange(boxEditor(), box);
}

// Two straight pieces meet at position 40. Below it a step is 0.025, so 20 gives 0.5; above it a
// step is 0.05, so 60 gives 2.0 and the right end, 80, gives 3.0.
float AdjustImageDialog::gammaFromPosition(int position)
{
    if (position < 40)
        return float(position) / 40.0f;
    if (position > 40)
        return float(position - 40) / 20.0f + 1.0f;
    return 1.0f;
}

// The inverse of gammaFromPosition: 2.0 becomes 80, of which the part above 40 is halved, giving
// 60. The cast drops fractions, so 0.99 gives 39, which stands for 0.975.
int AdjustImageDialog::positionFromGamma(float gamma)
{
    float p = gamma * 40.0f;
    if (p > 40.0f)
        p = (p - 40.0f) * 0.5f + 40.0f;
    return int(p);
}

// Takes over a bitmap and its layer: saves their state in values, adapts the controls to the
// machine, then fills them. The save comes first, because restoreOriginalSettings later writes
// exactly these values back.
void AdjustImageDialog::setImage(BitmapShape *shape)
{
    image = shape;
    layer = shape ? shape->layer : nullptr;
    // Without a shape or layer nothing is saved or filled, and the handlers that need them return
    // early.
    if (!image || !layer)
        return;
    values.lineInterval = firstInterval(*layer);
    values.dpi = layer->dpi;
    values.halftoneAngle = layer->halftoneAngle;
    values.cellsPerInch = layer->cellsPerInch;
    values.negative = layer->negative;
    values.imageMode = layer->ditherMode;
    values.linkPath = layer->linkPath;

    const bool valid = layer->hasValidLink();
    // A valid link locks the layer group, since the values then belong to the linked entry; Unlink
    // opens it again.
    updateLinkState(!valid);
    qDebug() << "the setting is linked?" << valid;
    qDebug() << "the link path is" << layer->linkPath;

    if (isGalvo()) {
        // The exact counts let setImage run again without adding the entries twice. The first test
        // leads into the second, taking the list from 10 to 12, and both must precede
        // updateControls, which may select one of the new modes.
        if (cbImgMode->count() == 10)
            cbImgMode->addItem(tr("3D Sliced", "image sliced into planes"));
        if (cbImgMode->count() == 11)
            cbImgMode->addItem(tr("Dot Mode", "per-pixel dot firing"));
    }
    setLayerBoxRanges();
    for (int i = 0; i < cbImgMode->count(); ++i)
        cbImgMode->setItemData(i, imageModeTooltip(i), Qt::ToolTipRole);

    // The property numbers are 3 for gamma, 4 for contrast, 5 for brightness, 6 for the radius and
    // 7 for the amount, and the writing slots use the same ones. Contrast, brightness and amount
    // pass through in percent, while the fields hold fractions: 0.25 there is 25 here.
    image->getFloatProperty(4, values.contrast);
    image->getFloatProperty(5, values.brightness);
    image->getFloatProperty(3, values.gamma);
    image->getIntProperty(6, values.enhanceRadius);
    image->getFloatProperty(7, values.enhanceAmount);
    // The raw fractions are kept beside the percent values so that a restore brings back the exact
    // numbers.
    m_startContrast = image->contrast;
    m_startBrightness = image->brightness;
    m_startAmount = image->enhanceAmount;
    // Until the user changes something the result equals the start state.
    m_chosen = values;

    updateControls();

    bmMapProcessed->pixelSnap = true;
    const AppPrefs *prefs = appState().prefs;
    // Both views get the same signs, so the two pictures are mirrored alike; without preferences
    // neither axis is flipped.
    const float xSign = prefs && prefs->mirrorX ? -1.0f : 1.0f;
    const float ySign = prefs && prefs->mirrorY ? -1.0f : 1.0f;
    for (BitmapInteractionWidget *view : {bmMapOriginal, bmMapProcessed}) {
        view->axisSign = Point2(xSign, ySign);
    }
    // Each view reports its movements to the dialog so that the other can follow. UniqueConnection
    // refuses a second identical connection, so another setImage does not make the slots run
    // twice.
    connect(bmMapOriginal, &BitmapInteractionWidget::viewCenterChanged, this,
            &AdjustImageDialog::orig_viewCenterChanged, Qt::UniqueConnection);
    connect(bmMapOriginal, &BitmapInteractionWidget::viewScaleChanged, this,
            &AdjustImageDialog::orig_viewScaleChanged, Qt::UniqueConnection);
    connect(bmMapOriginal, &BitmapInteractionWidget::viewCenterAndScaleChanged, this,
            &AdjustImageDialog::orig_viewCenterAndScaleChanged, Qt::UniqueConnection);
    connect(bmMapProcessed, &BitmapInteractionWidget::viewCenterChanged, this,
            &AdjustImageDialog::proc_viewCenterChanged, Qt::UniqueConnection);
    connect(bmMapProcessed, &BitmapInteractionWidget::viewScaleChanged, this,
            &AdjustImageDialog::proc_viewScaleChanged, Qt::UniqueConnection);
    connect(bmMapProcessed, &BitmapInteractionWidget::viewCenterAndScaleChanged, this,
            &AdjustImageDialog::proc_viewCenterAndScaleChanged, Qt::UniqueConnection);
}

// Fills the controls from the live layer and image and brings m_chosen in line with them. The
// layer part reads the resolved setting, so a linked layer shows the values in effect.
void AdjustImageDialog::updateControls()
{
    if (!image || !layer)
        return;
    const bool wasBlocked = blockSignals(true);
    // blockSignals on the dialog silences only the dialog's own signals; the child widgets still
    // emit theirs. This flag is what makes their slots return before they write to the layer or
    // image.
    updating = true;
    CutSetting *effective = layer->resolved();

    cbImgMode->setCurrentIndex(effective->ditherMode);
    cbNegative->setChecked(effective->negative);
    m_chosen.imageMode = effective->ditherMode;
    m_chosen.negative = effective->negative;

    // The boxes show the layer as close as their ranges and decimals let
    // them; the result keeps the layer's own interval and DPI until the user
    // changes one, so a value this machine's boxes cannot show (a fiber
    // layer's 0.005 mm under a CO2 laser) is neither written on opening nor
    // recorded by OK.
    const float interval = firstInterval(*effective);
    // Interval and DPI describe the same spacing, as 25.4 / interval. If they differ by more than
    // a thousandth, the interval decides what is shown: 0.1 mm stored with 300 DPI shows 254,
    // while m_chosen keeps the 300.
    const bool agree = interval > 0.0f && std::abs(effective->dpi - 25.4f / interval) <= 1e-3f * effective->dpi;
    sbImgInterval->setValue(interval);
    sbImgDPI->setValue(agree || !(interval > 0.0f) ? effective->dpi : 25.4f / interval);
    m_chosen.lineInterval = interval;
    m_chosen.dpi = effective->dpi;

    sbHalftoneAngle->setValue(effective->halftoneAngle);
    sbHalftoneCells->setValue(effective->cellsPerInch);
    m_chosen.halftoneAngle = effective->halftoneAngle;
    m_chosen.cellsPerInch = effective->cellsPerInch;
    const bool halftone = effective->ditherMode == 7;
    sbHalftoneAngle->setEnabled(halftone);
    sbHalftoneCells->setEnabled(halftone);

    // Rounded rather than cut, because a fraction times 100 may land just below the whole percent.
    const int brightness = int(std::lround(image->brightness * 100.0f));
    const int contrast = int(std::lround(image->contrast * 100.0f));
    hsBrightness->setValue(brightness);
    sbBrightness->setValue(brightness);
    hsContrast->setValue(contrast);
    sbContrast->setValue(contrast);
    hsGamma->setValue(positionFromGamma(image->gamma));
    sbGamma->setValue(image->gamma);
    // A radius below 1 is shown as 0, the lowest position of both controls.
    const int radius = image->enhanceRadius < 1 ? 0 : image->enhanceRadius;
    hsEnhanceRadius->setValue(radius);
    sbEnhanceRadius->setValue(radius);
    // A stored 0.5 is 50 in the box and position 5 on the slider.
    hsEnhanceAmount->setValue(int(image->enhanceAmount * 100.0f / 10.0f));
    sbEnhanceAmount->setValue(int(image->enhanceAmount * 100.0f));
    // Read back from the image, not from the widgets, whose ranges and rounding would otherwise
    // alter a value the user never touched.
    image->getFloatProperty(4, m_chosen.contrast);
    image->getFloatProperty(5, m_chosen.brightness);
    image->getFloatProperty(3, m_chosen.gamma);
    image->getIntProperty(6, m_chosen.enhanceRadius);
    image->getFloatProperty(7, m_chosen.enhanceAmount);

    // Cleared only after the last setValue; from here on a change counts as the user's.
    updating = false;
    blockSignals(wasBlocked);
}

// The argument governs only whether the layer widgets are enabled; the label and the Unlink button
// depend on the link itself. Finding a valid link also sets linked, which later decides whether
// the result keeps its link path.
void AdjustImageDialog::updateLinkState(bool enable)
{
    for (QWidget *w : std::as_const(layerWidgets))
        w->setEnabled(enable);
    QString text;
    if (layer && layer->hasValidLink() && layer->linkedEntry) {
        text = layer->linkedEntry->displayPath();
        linked = true;
    }
    if (!text.isEmpty()) {
        lblLinkPath->setText(tr("Linked to: ") + text);
        lblLinkPath->show();
        pbUnlink->show();
    } else {
        lblLinkPath->hide();
        lblLinkPath->clear();
        pbUnlink->hide();
    }
}

// Writes the start state back into the live layer and image, including the link path that Unlink
// may have cleared. It works from values, so it must run before values is overwritten with the
// result.
void AdjustImageDialog::restoreOriginalSettings()
{
    if (image && layer) {
        layer->ditherMode = values.imageMode;
        layer->negative = values.negative;
        setFirstInterval(*layer, values.lineInterval);
        layer->dpi = values.dpi;
        layer->cellsPerInch = values.cellsPerInch;
        layer->halftoneAngle = values.halftoneAngle;
        layer->linkPath = values.linkPath;
        image->setFloatProperty(3, values.gamma);
        image->setFloatProperty(4, values.contrast);
        image->setFloatProperty(5, values.brightness);
        image->setIntProperty(6, values.enhanceRadius);
        image->setFloatProperty(7, values.enhanceAmount);
        // The percent forms do not round-trip every fraction.
        image->contrast = m_startContrast;
        image->brightness = m_startBrightness;
        image->enhanceAmount = m_startAmount;
    }
    cmbPreset->setCurrentIndex(0);
}

// The id is taken by reference, so the member itself follows the new timer. Each further keystroke
// starts the wait again, and the preview is not recomputed for the digits in between.
void AdjustImageDialog::restartTimer(int &id)
{
    if (id != 0)
        killTimer(id);
    id = startTimer(kToneDebounceMs, Qt::CoarseTimer);
}

// Hands a typed value to its slider once the typing has paused. The slider's slot then writes to
// the image, records the choice and refreshes.
void AdjustImageDialog::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    // Qt timers repeat, so the timer is stopped at its first shot. The id goes back to 0, which
    // marks it as idle for restartTimer and the destructor.
    auto finish = [this](int &timer) {
        killTimer(timer);
        timer = 0;
    };
    // Idle timers hold 0, so an id of 0 would match the first idle one below.
    if (id == 0)
        return;
    if (id == contrastTimer) {
        finish(contrastTimer);
        hsContrast->setValue(sbContrast->value());
    } else if (id == brightnessTimer) {
        finish(brightnessTimer);
        hsBrightness->setValue(sbBrightness->value());
    } else if (id == gammaTimer) {
        finish(gammaTimer);
        hsGamma->setValue(positionFromGamma(float(sbGamma->value())));
    } else if (id == enhanceRadiusTimer) {
        finish(enhanceRadiusTimer);
        hsEnhanceRadius->setValue(sbEnhanceRadius->value());
    } else if (id == enhanceAmountTimer) {
        finish(enhanceAmountTimer);
        // Adding 5 rounds to the nearest slider step: 47 becomes position 5 and 44 position 4.
        hsEnhanceAmount->setValue((sbEnhanceAmount->value() + 5) / 10);
    }
}

void AdjustImageDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    bmMapOriginal->zoomBy(1.0f);
}

void AdjustImageDialog::showEvent(QShowEvent *event)
{
    // Not QDialog's: it would centre the dialog over its parent.
    QWidget::showEvent(event);
    // Show events also arrive later, for instance when a minimised window comes back, and those
    // must not move the window again.
    if (!firstShow)
        return;
    bmMapOriginal->zoomBy(1.0f);
    bmMapProcessed->zoomBy(1.0f);
    const AppPrefs *prefs = appState().prefs;
    // Holding Shift while the dialog opens skips the stored placement. A width of 0 means that
    // none has been stored yet.
    if (!(heldKeyboardModifiers() & Qt::ShiftModifier) && prefs && prefs->adjustImgSizeX > 0.0f) {
        qDebug() << "restoring adjust image window";
        const QPoint at(int(prefs->adjustImgPosX), int(prefs->adjustImgPosY));
        // A stored corner that lies on no present screen, perhaps after a monitor was removed, is
        // ignored, so the window does not open out of reach.
        if (QGuiApplication::screenAt(at)) {
            move(at);
            resize(int(prefs->adjustImgSizeX), int(prefs->adjustImgSizeY));
        }
    }
    // The short delay lets the window appear before the first full preview is computed. With the
    // dialog as context the call is dropped if the dialog is gone by then.
    QTimer::singleShot(10, this, &AdjustImageDialog::DoFirstUpdate);
    firstShow = false;
}

void AdjustImageDialog::DoFirstUpdate()
{
    updatePreview(true, true, true);
}

void AdjustImageDialog::on_cbImgMode_currentIndexChanged(int index)
{
    // The tooltip follows programmatic changes too, so it stands before the updating test.
    cbImgMode->setToolTip(imageModeTooltip(index));
    if (updating || !layer || index < 0)
        return;
    // The layer feeds the preview and m_chosen carries the result. Both are needed, as closing the
    // dialog puts the layer back to its start state.
    layer->ditherMode = index;
    m_chosen.imageMode = index;
    sbHalftoneAngle->setEnabled(index == 7);
    sbHalftoneCells->setEnabled(index == 7);
    refresh();
}

void AdjustImageDialog::on_sbHalftoneCells_valueChanged(double value)
{
    if (updating || !layer)
        return;
    layer->cellsPerInch = float(value);
    m_chosen.cellsPerInch = float(value);
    refresh();
}

void AdjustImageDialog::on_sbHalftoneAngle_valueChanged(double value)
{
    if (updating || !layer)
        return;
    layer->halftoneAngle = float(value);
    m_chosen.halftoneAngle = float(value);
    refresh();
}

void AdjustImageDialog::on_cbNegative_stateChanged(int state)
{
    if (updating || !layer)
        return;
    layer->negative = state != 0;
    m_chosen.negative = state != 0;
    refresh();
}

// Keeps interval and DPI tied together when the interval is edited: 0.1 mm gives 254 DPI.
void AdjustImageDialog::on_sbImgInterval_valueChanged(double value)
{
    if (updating || !layer)
        return;
    const float interval = float(value);
    setFirstInterval(*layer, interval);
    layer->dpi = 25.4f / interval;
    m_chosen.lineInterval = interval;
    m_chosen.dpi = layer->dpi;
    // The DPI box rounds, and its slot would feed the rounded number back: 0.075 mm is 338.667
    // DPI, shown as 338.7, which would turn the interval into 0.07499.
    const QSignalBlocker block(sbImgDPI);
    sbImgDPI->setValue(layer->dpi);
    refresh();
}

// The same tie from the other side. 300 DPI gives 0.08467 mm, and the layer keeps that value
// although the interval box shows 0.085.
void AdjustImageDialog::on_sbImgDPI_valueChanged(double value)
{
    if (updating || !layer)
        return;
    layer->dpi = float(value);
    const float interval = 25.4f / float(value);
    setFirstInterval(*layer, interval);
    m_chosen.dpi = layer->dpi;
    m_chosen.lineInterval = interval;
    // Unblocked, the rounded 0.085 would come back through the interval slot and change 300 DPI to
    // about 298.8.
    const QSignalBlocker block(sbImgInterval);
    sbImgInterval->setValue(interval);
    refresh();
}

// Changes from the slider and from the box both end here, the one place that writes the contrast.
// The box is blocked while it is brought in line, or its slot would start the timer for a value
// already applied.
void AdjustImageDialog::on_hsContrast_valueChanged(int value)
{
    if (updating || !image)
        return;
    image->setFloatProperty(4, float(value));
    m_chosen.contrast = float(value);
    const QSignalBlocker block(sbContrast);
    sbContrast->setValue(value);
    refresh();
}

void AdjustImageDialog::on_sbContrast_valueChanged(int)
{
    if (!updating)
        restartTimer(contrastTimer);
}

// Enter or leaving the box applies the value at once. A timer still running then sets the slider
// to the value it already has, which emits nothing.
void AdjustImageDialog::on_sbContrast_editingFinished()
{
    if (!updating)
        hsContrast->setValue(sbContrast->value());
}

void AdjustImageDialog::on_hsBrightness_valueChanged(int value)
{
    if (updating || !image)
        return;
    image->setFloatProperty(5, float(value));
    m_chosen.brightness = float(value);
    const QSignalBlocker block(sbBrightness);
    sbBrightness->setValue(value);
    refresh();
}

void AdjustImageDialog::on_sbBrightness_valueChanged(int)
{
    if (!updating)
        restartTimer(brightnessTimer);
}

void AdjustImageDialog::on_hsGamma_valueChanged(int position)
{
    if (updating || !image)
        return;
    // The image gets the gamma of the slider position, so typed values settle on its steps: 1.33
    // leads to position 46, and both the image and the box end at 1.3.
    const float gamma = gammaFromPosition(position);
    image->setFloatProperty(3, gamma);
    m_chosen.gamma = gamma;
    const QSignalBlocker block(sbGamma);
    sbGamma->setValue(gamma);
    refresh();
}

void AdjustImageDialog::on_sbGamma_valueChanged(double)
{
    if (!updating)
        restartTimer(gammaTimer);
}

void AdjustImageDialog::on_hsEnhanceRadius_valueChanged(int value)
{
    if (updating || !image)
        return;
    image->setIntProperty(6, value);
    m_chosen.enhanceRadius = value;
    const QSignalBlocker block(sbEnhanceRadius);
    sbEnhanceRadius->setValue(value);
    refresh();
}

void AdjustImageDialog::on_sbEnhanceRadius_valueChanged(int)
{
    if (!updating)
        restartTimer(enhanceRadiusTimer);
}

void AdjustImageDialog::on_hsEnhanceAmount_valueChanged(int position)
{
    if (updating || !image)
        return;
    // The inverse of the slider step in updateControls: position 7 is an amount of 70.
    const float amount = float(10 * position);
    image->setFloatProperty(7, amount);
    m_chosen.enhanceAmount = amount;
    const QSignalBlocker block(sbEnhanceAmount);
    sbEnhanceAmount->setValue(int(amount));
    refresh();
}

void AdjustImageDialog::on_sbEnhanceAmount_valueChanged(int)
{
    if (!updating)
        restartTimer(enhanceAmountTimer);
}

// Runs for OK as well as Cancel, since finished is emitted for both; the caller has to go by the
// dialog's result before it uses values. Either way the shape and the layer are left as they were
// found.
void AdjustImageDialog::on_AdjustImageDialog_finished(int)
{
    restoreOriginalSettings();
    // Saved before the assignment below, which replaces the whole structure. The path survives
    // only while linked is set; after Unlink the result carries an empty one.
    const QString startLink = values.linkPath;
    values = m_chosen;
    values.linkPath = linked ? startLink : QString();
    if (AppPrefs *prefs = appState().prefs) {
        // Position and size are stored in the form that move and resize take in showEvent, after
        // Cancel too.
        prefs->adjustImgPosX = float(pos().x());
        prefs->adjustImgPosY = float(pos().y());
        prefs->adjustImgSizeX = float(width());
        prefs->adjustImgSizeY = float(height());
    }
}

// Goes back to the state saved by setImage, not to neutral values. m_chosen is reset as well, or
// closing with OK would still deliver the discarded changes.
void AdjustImageDialog::on_pbReset_clicked()
{
    restoreOriginalSettings();
    m_chosen = values;
    updateControls();
    // updateControls suppresses the slots that normally refresh, so the preview has to be
    // requested here.
    refresh();
}

// Affects only how the processed view is drawn; neither the layer nor m_chosen changes.
void AdjustImageDialog::on_cbInvertDisplay_stateChanged(int state)
{
    bmMapProcessed->invertImage = state != 0;
    refresh();
}

// The path is cleared before updateLinkState looks at the link again, and the layer widgets become
// editable. linked is cleared last because updateLinkState can set it.
void AdjustImageDialog::on_pbUnlink_clicked()
{
    if (layer)
        layer->linkPath.clear();
    updateLinkState(true);
    linked = false;
}

// The level boxes are hidden by the constructor, and their values reach neither the image nor the
// result.
void AdjustImageDialog::on_sbMinLevel_editingFinished() {}

void AdjustImageDialog::on_sbMaxLevel_editingFinished() {}
