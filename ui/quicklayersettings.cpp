// Builds the quick settings box, fills it from the selected layer and turns
// each edit into an undo command, in the device's units and limits.

#include "ui/quicklayersettings.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/undo/undochangecutsetting.h"
#include "model/undo/undolayercommands.h"
#include "ui/dialogs/cutsettings/cutsettingfields.h"
#include "ui/layerlistpanel.h"
#include "ui/formobject.h"
#include "ui/widgets/qnumentry.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>

#include <algorithm>
#include <cmath>

namespace {

// Shows one sub-layer of the selected layer in the quick settings box and turns edits into undo
// commands. RedrawQuickCutSettings() carries values from the layer to the widgets; the slots carry
// them back, mostly through editableLayer() and pushFloat(). Two things keep a redraw from coming
// back as an edit: a flag held by the panel while boxes are filled, and the ShownValue records,
// which remember what a box showed when it could not show the stored value exactly. The selection
// and the current tab live in the panel as well. Material and support height belong to no layer
// and take their own way.
constexpr double kShownTolerance = 0.0001;
// The form's decimals of the frequency entry, in kHz.
constexpr int kFrequencyDecimals = 1;

void setIfDifferent(QDoubleSpinBox *box, double value)
{
    // Leaving an equal value alone also leaves alone the text being typed into the box.
    if (std::abs(box->value() - value) > kShownTolerance)
        box->setValue(value);
}

void setVisibleIfDifferent(QWidget *w, bool visible)
{
    // isVisibleTo() tells whether the widget itself was hidden. isVisible() would say false for
    // everything while the window or the page is not on screen.
    if (w->isVisibleTo(w->parentWidget()) != visible)
        w->setVisible(visible);
}

void setEnabledIfDifferent(QWidget *w, bool enabled)
{
    if (w->isEnabled() != enabled)
        w->setEnabled(enabled);
}

float speedFactor()
{
    // The slots divide by this factor, so zero or less is replaced by 1.
    const float f = appState().uiUnits.speedFactor;
    return f > 0.0f ? f : 1.0f;
}

float lengthFactor()
{
    // Replaced by 1 for the same reason: the height slots divide by it.
    const float f = appState().uiUnits.lengthFactor;
    return f > 0.0f ? f : 1.0f;
}

} // namespace

QuickLayerSettings::QuickLayerSettings(LayerListPanel *panel, QWidget *form, QObject *parent)
    : QObject(parent), panel(panel)
{
    // Has to come first, as the ranges are set on the boxes it finds.
    bindForm(form);
    updateDeviceLayerControls();
}

QuickLayerSettings::~QuickLayerSettings() = default;

// With held false, which means that the box shows the stored value exactly, nothing counts as
// untouched and the caller compares with the layer instead. The tolerance grows with the value:
// 1e-9 up to 1, and 1e-6 at 1000.
bool QuickLayerSettings::ShownValue::untouched(double value) const
{
    // The box gives back what it showed; a step of its last decimal is a change.
    return held && std::abs(value - shown) <= 1e-9 * std::max(1.0, std::abs(shown));
}

CutSetting *QuickLayerSettings::selectedLayer() const
{
    return panel->selectedCutSetting();
}

// Returns a reference into the panel, so assigning to the call changes the tab that the panel sees
// too.
int &QuickLayerSettings::currentSubLayerTab()
{
    return panel->currentSubLayerTab;
}

bool &QuickLayerSettings::quickTabMoved()
{
    return panel->quickTabMoved;
}

bool &QuickLayerSettings::updatingQuickSettings()
{
    return panel->updatingQuickSettings;
}

void QuickLayerSettings::bindForm(const QWidget *form)
{
    gbCutInfoBox = formObject<QGroupBox>(form, "gbCutInfoBox");
    stackCutInfo = formObject<QStackedWidget>(form, "stackCutInfo");
    pgLinkedLayerDetails = formObject<QWidget>(form, "pgLinkedLayerDetails");
    lblLinkPath = formObject<QLabel>(form, "lblLinkPath");
    pbUnlinkLayer = formObject<QPushButton>(form, "pbUnlinkLayer");
    tabCuts = formObject<QTabBar>(form, "tabCuts");
    lblCutColor = formObject<QLabel>(form, "lblCutColor");
    sbMinPower = formObject<QDoubleSpinBox>(form, "sbMinPower");
    lblMinPower = formObject<QLabel>(form, "lblMinPower");
    sbMaxPower = formObject<QDoubleSpinBox>(form, "sbMaxPower");
    sbSpeed = formObject<QDoubleSpinBox>(form, "sbSpeed");
    sbNumberOfPasses = formObject<QSpinBox>(form, "sbNumberOfPasses");
    sbInterval = formObject<QNumEntry>(form, "sbInterval");
    lblInterval = formObject<QLabel>(form, "lblInterval");
    sbFrequency = formObject<QDoubleSpinBox>(form, "sbFrequency");
    sbQPulseWidth = formObject<QDoubleSpinBox>(form, "sbQPulseWidth");
    cbLaserEnabled = formObject<QCheckBox>(form, "cbLaserEnabled");
    rbLaser1 = formObject<QRadioButton>(form, "rbLaser1");
    rbLaser2 = formObject<QRadioButton>(form, "rbLaser2");
    sbMaterialHeight = formObject<QDoubleSpinBox>(form, "sbMaterialHeight");
    sbSupportHeight = formObject<QDoubleSpinBox>(form, "sbSupportHeight");

    // The tabs show only for a layer with several sub-layers.
    tabCuts->hide();
    lblLinkPath->setWordWrap(true);
    // Library names are other people's text: shown escaped, never as markup.
    lblLinkPath->setTextFormat(Qt::RichText);
    // The slots ask these buttons which laser an edit is for, so one of them has to be checked
    // from the start. setChecked() does not emit clicked.
    rbLaser1->setChecked(true);
}

int QuickLayerSettings::editedSubLayer(const CutSetting *layer)
{
    const int count = layer ? layer->subLayerCount() : 0;
    // The limited tab is written back to the panel: tab 3 on a layer with two sub-layers becomes
    // 1. The inner max keeps the upper bound from falling below 0 for a layer that is null or
    // empty, which std::clamp does not allow.
    currentSubLayerTab() = std::clamp(currentSubLayerTab(), 0, std::max(0, count - 1));
    return currentSubLayerTab();
}

QString QuickLayerSettings::tabText(const CutSetting &layer, int subLayer)
{
    const CutSubLayer &s = layer.subLayer(subLayer);
    const QString name = s.subname.isEmpty() ? cutTypeDisplayName(s.type) : s.subname;
    // Counted from 1 for the user: the second sub-layer named "Edge" reads "2 Edge". The name is
    // filled in last, so a "%1" inside it stays as it is.
    return QStringLiteral("%1 %2").arg(subLayer + 1).arg(name);
}

void QuickLayerSettings::RedrawQuickCutSettings()
{
    CutSetting *layer = selectedLayer();
    Protocol *device = appState().protocol;
    // What a box showed for the layer before says nothing of this one.
    for (ShownValue *v : {&m_speed, &m_passes, &m_interval, &m_frequency, &m_pulseWidth, &m_minPower, &m_maxPower})
        *v = {};

    if (layer && layer->hasValidLink()) {
        tabCuts->hide();
        // A link whose entry is not found goes on below and shows the layer's own values on the
        // first page.
        const CutLibraryHit hit = findCutLibraryEntry(layer->linkPath);
        if (hit.entry) {
            lblLinkPath->setText(tr("Linked to: ").toHtmlEscaped() + hit.displayPath.toHtmlEscaped());
            stackCutInfo->setCurrentIndex(1);
            // The Unlink button lives in the box: a box left disabled by an
            // earlier tool layer or empty selection would lock it.
            gbCutInfoBox->setEnabled(true);
            return;
        }
        stackCutInfo->setCurrentIndex(0);
    } else if (layer && layer->subLayerCount() >= 2) {
        // This can also limit the current tab to the layer's sub-layers, so it has to run before
        // the tab is read further down.
        ReloadQuickCutTabs(layer);
        stackCutInfo->setCurrentIndex(0);
    } else {
        tabCuts->hide();
        stackCutInfo->setCurrentIndex(0);
    }

    if (!layer) {
        gbCutInfoBox->setEnabled(false);
        // The minimum power is shown unless there is a device and it lacks it.
        const bool showMin = !(device && !device->supportsMinPower());
        sbMinPower->setVisible(showMin);
        lblMinPower->setVisible(showMin);
        return;
    }

    gbCutInfoBox->setEnabled(true);
    // A layer without a palette entry shows black. Red 255, green 128 and blue 0 give "#ff8000".
    const QColor colour = layer->paletteEntry ? layer->paletteEntry->color : QColor(Qt::black);
    lblCutColor->setStyleSheet(QString::asprintf("QLabel { background-color : #%02x%02x%02x; }", colour.red(),
                                                 colour.green(), colour.blue()));

    // Leaves before any box is filled, so the disabled boxes keep the numbers of the layer shown
    // before.
    if (layer->subLayerCount() == 0 || layer->subLayer(0).type == CutType_Tool) {
        gbCutInfoBox->setEnabled(false);
        return;
    }

    // While this is set, editableLayer() returns null and the signals of the boxes filled below
    // push nothing. There must be no return before it is cleared at the end, or later edits would
    // be ignored.
    updatingQuickSettings() = true;
    const int tab = currentSubLayerTab();
    // A tab outside the layer shows the first sub-layer; the panel's own tab is not changed here.
    const int index = tab >= 0 && tab < layer->subLayerCount() ? tab : 0;
    const CutSubLayer s = layer->subLayer(index);
    const bool image = layer->isImage();

    // On a device without minimum power the box is hidden for other layers, but stays visible for
    // an image, where it is enabled in dither mode 9 alone.
    bool minVisible = !(!image && device && !device->supportsMinPower());
    bool minEnabled = !(image && device && !device->supportsMinPower() && layer->ditherMode != 9);
    if (device) {
        if (!device->supportsPowerField()) {
            // Without a power field the maximum is locked. With the device's default power in use
            // both powers are locked. With no device at all the box is left as it is.
            sbMaxPower->setEnabled(false);
        } else if (device->supportsDefaultPower() && s.defaultPower1) {
            minEnabled = false;
            sbMaxPower->setEnabled(false);
        } else {
            sbMaxPower->setEnabled(true);
        }
    }
    setVisibleIfDifferent(sbMinPower, minVisible);
    setVisibleIfDifferent(lblMinPower, minVisible);
    setEnabledIfDifferent(sbMinPower, minEnabled);
    setEnabledIfDifferent(lblMinPower, minEnabled);

    // The second laser's powers are shown when the device has more than one laser, both low bits
    // of its output mode are set and the second button is checked. In all other cases the first
    // laser's are.
    const bool laser2 = device && device->laserCount() > 1 && (device->laserOutputMode() & 3) == 3
        && rbLaser2->isChecked();
    showPowers(laser2 ? s.minPower2 : s.minPower, laser2 ? s.maxPower2 : s.maxPower);
    cbLaserEnabled->setChecked(rbLaser1->isChecked() ? s.enableLaser1 : s.enableLaser2);

    sbSpeed->setEnabled(!(device && device->supportsDefaultSpeed() && s.defaultSpeed));
    // The limit is in the layer's units, so the box's maximum is divided by the factor. On a galvo
    // device the "MaxSpeed" setting can take its place.
    float limit = float(sbSpeed->maximum()) / speedFactor();
    if (device && device->isGalvo() && appState().device)
        appState().device->getSettingFloat("MaxSpeed", limit);
    // With a factor of 60 and a box maximum of 6000 the limit is 100, so a stored speed of 150
    // shows as 6000.
    const double shownSpeed = double(std::min(s.speed, limit) * speedFactor());
    setIfDifferent(sbSpeed, shownSpeed);
    // Read back from the box, after its rounding and limits. In the example 6000 / 60 is 100 and
    // not 150, so the record is held: leaving the box at 6000 keeps the 150, and typing 3000
    // stores 50.
    m_speed = {float(sbSpeed->value() / speedFactor()) != s.speed, sbSpeed->value()};

    if (sbNumberOfPasses->value() != s.numPasses)
        sbNumberOfPasses->setValue(s.numPasses);
    // The spin box limits the number to its range. With a least of 1, a stored 0 shows as 1 and is
    // held, so it survives until the user enters another number.
    m_passes = {sbNumberOfPasses->value() != s.numPasses, double(sbNumberOfPasses->value())};

    // A line has no use for the interval here. Its record stays cleared from the start of the
    // redraw.
    if (s.type == CutType_Line) {
        sbInterval->setEnabled(false);
        lblInterval->setEnabled(false);
    } else {
        sbInterval->setEnabled(true);
        lblInterval->setEnabled(true);
        const int mode = appState().uiUnits.mode;
        sbInterval->setUnitMode(mode == 2 || mode == 3 ? 1 : 0);
        // In modes 4 and 5 the stored number is shown as it is; in the others it is handed over as
        // a value in unit 0 for the entry to convert.
        if (mode == 4 || mode == 5)
            sbInterval->setDisplayValue(s.interval);
        else
            sbInterval->setValueInUnits(s.interval, 0);
        // Read back in the same unit as in on_sbInterval_editingFinished(), so both compare the
        // same number.
        const float shown = sbInterval->valueInUnits(0, false);
        m_interval = {shown != s.interval, double(shown)};
    }

    if (device && device->isGalvo()) {
        // The layer keeps hertz and the box shows kilohertz, so 20000 shows as 20. Limited
        // beforehand, because the box could not take a value outside its range.
        const double khz = std::clamp(double(s.frequency) / 1000.0, sbFrequency->minimum(), sbFrequency->maximum());
        setIfDifferent(sbFrequency, khz);
        // Truncated as the edit slot does it. With one decimal 20040 Hz shows as 20.0, which reads
        // back as 20000, so the record is held and the 40 Hz are not lost by just leaving the box.
        m_frequency = {qint32(std::trunc(float(sbFrequency->value() * 1000.0))) != s.frequency,
                       sbFrequency->value()};
        if (device->supportsQPulseWidth()) {
            setIfDifferent(sbQPulseWidth, s.QPulseWidth);
            m_pulseWidth = {float(sbQPulseWidth->value()) != s.QPulseWidth, sbQPulseWidth->value()};
        }
    }
    // Cleared after the last box is filled; from here on changes are the user's again.
    updatingQuickSettings() = false;
}

void QuickLayerSettings::ReloadQuickCutTabs(CutSetting *layer)
{
    // During a drag or a tab change the bar must stay as it is, since rebuilding it would remove
    // the very tab the user is working with.
    if (quickTabMoved() || quickTabRedraw || !layer)
        return;
    // Removing and adding tabs changes the current index. Unblocked, that would reach
    // on_tabCuts_currentChanged() and overwrite the chosen sub-layer.
    const QSignalBlocker blocker(tabCuts);
    const int count = layer->subLayerCount();
    currentSubLayerTab() = std::clamp(currentSubLayerTab(), 0, std::max(0, count - 1));
    while (tabCuts->count() > 0)
        tabCuts->removeTab(0);
    if (count == 0 || layer->subLayer(0).type == CutType_Image) {
        tabCuts->hide();
        return;
    }
    for (int i = 0; i < count; ++i) {
        const CutSubLayer &s = layer->subLayer(i);
        // The type is used as an index into subLayerIcons, so types outside this range are left
        // out.
        if (s.type < CutType_Line || s.type > CutType_OffsetFill)
            continue;
        const int tab = tabCuts->addTab(subLayerIcons[s.type], tabText(*layer, i));
        if (!s.suboutput)
            tabCuts->setTabTextColor(tab, Qt::red);
    }
    tabCuts->setShape(QTabBar::RoundedNorth);
    tabCuts->setMovable(true);
    tabCuts->setCurrentIndex(currentSubLayerTab());
    tabCuts->show();
}

void QuickLayerSettings::on_tabCuts_currentChanged(int index)
{
    // An interval typed but not yet committed belongs to the tab being left.
    if (!quickTabMoved() && sbInterval->hasFocus())
        on_sbInterval_editingFinished();
    // Has to follow the commit above, which stores the interval in the sub-layer this index still
    // names.
    currentSubLayerTab() = index;
    // A change that comes with a drag just updates the index. The flag is used up here, so that
    // the next real change of tab redraws the box.
    if (quickTabMoved()) {
        quickTabMoved() = false;
        return;
    }
    // Tells ReloadQuickCutTabs(), which the redraw calls, to leave the tabs standing.
    quickTabRedraw = true;
    RedrawQuickCutSettings();
    quickTabMoved() = false;
    quickTabRedraw = false;
}

void QuickLayerSettings::on_quickCutTabMoved(int from, int to)
{
    // Set before the checks and left set on return; on_tabCuts_currentChanged() clears it.
    quickTabMoved() = true;
    CutSetting *layer = selectedLayer();
    if (!layer)
        return;
    const int count = layer->subLayerCount();
    if (from < 0 || to < 0 || from >= count || to >= count)
        return;
    // The order is changed in a copy, which the undo command then puts in place as a whole. Moving
    // 0 to 2 turns the sub-layers A, B, C into B, C, A.
    CutSetting copy = *layer;
    if (from != to)
        copy.subLayers.move(from, to);
    // The tab bar has already moved its tabs, but the number is part of the text: after "1 A" and
    // "2 B" change places they must read "1 B" and "2 A".
    for (int i = 0; i < copy.subLayerCount(); ++i)
        tabCuts->setTabText(i, tabText(copy, i));
    appState().undoManager->push(new UndoReplaceCutSetting(layer, copy, false));
}

// The gate the layer edits go through. Null means that there is nothing to do: the boxes are being
// filled by the program, no layer is selected, or it has no sub-layers.
CutSetting *QuickLayerSettings::editableLayer()
{
    if (updatingMainControls || updatingQuickSettings())
        return nullptr;
    CutSetting *layer = selectedLayer();
    if (!layer || layer->subLayerCount() == 0)
        return nullptr;
    return layer;
}

void QuickLayerSettings::pushFloat(CutSetting *layer, int property, float value)
{
    const int sub = editedSubLayer(layer);
    float *current = cutSettingFloatField(*layer, layer->subLayer(sub), property);
    // Null is a property without a float field. An equal value is dropped, so that leaving a box
    // without a change adds no undo step. The value must already be in the layer's units.
    if (!current || *current == value)
        return;
    appState().undoManager->push(new UndoChangeCutSetting(layer, property, value, sub));
}

void QuickLayerSettings::on_sbMinPower_valueChanged(double value)
{
    // Catches a box that merely repeats its rounded number. The laser button then decides which of
    // the two powers the edit is for.
    if (m_minPower.untouched(value))
        return;
    if (CutSetting *layer = editableLayer())
        pushFloat(layer, rbLaser2->isChecked() ? CutProp_MinPower2 : CutProp_MinPower, float(value));
}

void QuickLayerSettings::on_sbMaxPower_valueChanged(double value)
{
    if (m_maxPower.untouched(value))
        return;
    if (CutSetting *layer = editableLayer())
        pushFloat(layer, rbLaser2->isChecked() ? CutProp_MaxPower2 : CutProp_MaxPower, float(value));
}

void QuickLayerSettings::on_sbMinPower_editingFinished()
{
    CutSetting *layer = editableLayer();
    if (!layer)
        return;
    const double value = sbMinPower->value();
    // Committed first, so that the comparison below sees the new minimum in the layer.
    on_sbMinPower_valueChanged(value);
    const CutSubLayer &s = layer->subLayer(editedSubLayer(layer));
    // Keeps the minimum from ending above the maximum: with a maximum of 50, entering 60 as the
    // minimum raises the maximum to 60 as well.
    const float maxPower = rbLaser2->isChecked() ? s.maxPower2 : s.maxPower;
    if (float(value) > maxPower)
        on_sbMaxPower_valueChanged(value);
}

void QuickLayerSettings::on_sbMaxPower_editingFinished()
{
    CutSetting *layer = editableLayer();
    if (!layer)
        return;
    const double value = sbMaxPower->value();
    // The other power is adjusted here and not while typing: on the way to "80" the box passes 8,
    // which would pull a minimum of 30 down with it.
    on_sbMaxPower_valueChanged(value);
    const CutSubLayer &s = layer->subLayer(editedSubLayer(layer));
    const float minPower = rbLaser2->isChecked() ? s.minPower2 : s.minPower;
    // The maximum just entered wins, so with a minimum of 30, entering 20 lowers the minimum to
    // 20.
    if (minPower > float(value))
        on_sbMinPower_valueChanged(value);
}

void QuickLayerSettings::on_sbSpeed_valueChanged(double value)
{
    CutSetting *layer = editableLayer();
    if (!layer)
        return;
    if (m_speed.untouched(value))
        return;
    // Back to the layer's units: 3000 in the box with a factor of 60 is stored as 50.
    pushFloat(layer, CutProp_Speed, float(value) / speedFactor());
}

void QuickLayerSettings::on_sbSpeed_editingFinished()
{
    // Often a repeat of what valueChanged has already pushed; pushFloat() finds the value equal
    // then and adds no second step.
    on_sbSpeed_valueChanged(sbSpeed->value());
}

void QuickLayerSettings::on_sbNumberOfPasses_editingFinished()
{
    CutSetting *layer = editableLayer();
    if (!layer)
        return;
    const int sub = editedSubLayer(layer);
    // Taken when editing ends, so typing 12 makes one undo step and not a first one for the 1.
    const qint32 passes = sbNumberOfPasses->value();
    if (m_passes.untouched(passes))
        return;
    if (layer->subLayer(sub).numPasses != passes)
        appState().undoManager->push(new UndoChangeCutSetting(layer, CutProp_NumPasses, passes, sub));
}

void QuickLayerSettings::on_sbFrequency_editingFinished()
{
    CutSetting *layer = editableLayer();
    if (!layer)
        return;
    const int sub = editedSubLayer(layer);
    // Compared in the box's kilohertz, before the conversion to hertz.
    if (m_frequency.untouched(sbFrequency->value()))
        return;
    const float hz = float(sbFrequency->value() * 1000.0);
    // The command stores the frequency truncated to whole hertz.
    if (qint32(std::trunc(hz)) != layer->subLayer(sub).frequency)
        appState().undoManager->push(new UndoChangeCutSetting(layer, CutProp_Frequency, hz, sub));
}

void QuickLayerSettings::on_sbQPulseWidth_editingFinished()
{
    if (m_pulseWidth.untouched(sbQPulseWidth->value()))
        return;
    if (CutSetting *layer = editableLayer())
        pushFloat(layer, CutProp_QPulseWidth, float(sbQPulseWidth->value()));
}

void QuickLayerSettings::on_sbInterval_editingFinished()
{
    CutSetting *layer = editableLayer();
    if (!layer)
        return;
    const int sub = editedSubLayer(layer);
    // Asked for in unit 0, whatever unit the entry shows, as this is what the layer stores.
    const float interval = sbInterval->valueInUnits(0, false);
    if (m_interval.untouched(interval) || layer->subLayer(sub).interval == interval)
        return;
    UndoManager &undo = *appState().undoManager;
    // Stays set while the commands are pushed, so both branches below must run through to the
    // reset.
    intervalCommitting = true;
    // For an image the dots per inch follow from the interval, except when it is zero or less,
    // which would make the division meaningless.
    if (!layer->isImage() || interval <= 0.0f) {
        undo.push(new UndoChangeCutSetting(layer, CutProp_Interval, interval, sub));
    } else {
        undo.beginGroup();
        undo.setGroupName(QStringLiteral("Set scan interval"));
        undo.push(new UndoChangeCutSetting(layer, CutProp_Interval, interval, sub));
        // An interval of 0.1 gives 254 dots per inch. Both commands are in one group, so a single
        // undo takes back the pair and they cannot drift apart.
        undo.push(new UndoChangeCutSetting(layer, CutProp_Dpi, 25.4f / interval, sub));
        undo.endGroup();
    }
    intervalCommitting = false;
}

void QuickLayerSettings::on_cbLaserEnabled_stateChanged(int state)
{
    CutSetting *layer = editableLayer();
    if (!layer)
        return;
    bool onlyOne = false;
    if (appState().device)
        appState().device->getSettingBool("Laser2_OnlyOneAtOnce", onlyOne);
    const int sub = editedSubLayer(layer);
    const bool on = state != Qt::Unchecked;
    UndoManager &undo = *appState().undoManager;
    bool named = false;
    // Reads the sub-layer anew on each call, so the second call sees what the first one changed. A
    // laser already in the wanted state gets no command.
    auto setLaser = [&](int property, bool value) {
        const CutSubLayer &s = layer->subLayer(sub);
        const bool current = property == CutProp_EnableLaser1 ? s.enableLaser1 : s.enableLaser2;
        if (current == value)
            return;
        auto *change = new UndoChangeCutSetting(layer, property, value, sub);
        // The step is the laser the user switched; unnamed, it would take
        // the name of the other one switched off with it.
        if (!named)
            undo.setGroupName(change->name());
        named = true;
        undo.push(change);
    };
    undo.beginGroup();
    // The laser of the checked button goes first, because the first change gives the group its
    // name.
    if (rbLaser1->isChecked())
        setLaser(CutProp_EnableLaser1, on);
    else if (rbLaser2->isChecked())
        setLaser(CutProp_EnableLaser2, on);
    // Switching laser 1 on while laser 2 is enabled switches laser 2 off within the same undo
    // step. Switching a laser off leaves the other one alone.
    if (onlyOne && on) {
        const CutSubLayer &s = layer->subLayer(sub);
        if (rbLaser1->isChecked() && s.enableLaser2)
            setLaser(CutProp_EnableLaser2, false);
        else if (rbLaser2->isChecked() && s.enableLaser1)
            setLaser(CutProp_EnableLaser1, false);
    }
    undo.endGroup();
}

void QuickLayerSettings::showLaserValues(bool enabled, float minPower, float maxPower)
{
    // Showing the other laser's values is no edit; without the flag, the check box and the power
    // boxes would push them onto the layer.
    updatingQuickSettings() = true;
    cbLaserEnabled->setChecked(enabled);
    showPowers(minPower, maxPower);
    updatingQuickSettings() = false;
}

// Does not raise the updating flag itself, so a caller has to do it first, as both callers here
// do.
void QuickLayerSettings::showPowers(float minPower, float maxPower)
{
    setIfDifferent(sbMinPower, minPower);
    setIfDifferent(sbMaxPower, maxPower);
    // Compared as float, the type the layer stores: 20.1 from the box then equals a stored 20.1f.
    // With one decimal a stored 33.333 shows as 33.3 and is held.
    m_minPower = {float(sbMinPower->value()) != minPower, sbMinPower->value()};
    m_maxPower = {float(sbMaxPower->value()) != maxPower, sbMaxPower->value()};
}

void QuickLayerSettings::on_rbLaser1_clicked(bool checked)
{
    CutSetting *layer = editableLayer();
    if (!layer)
        return;
    // Changing the laser button pushes no command; it changes what is shown and which laser later
    // edits go to.
    const CutSubLayer &s = layer->subLayer(editedSubLayer(layer));
    if (checked)
        showLaserValues(s.enableLaser1, s.minPower, s.maxPower);
    else if (!s.enableLaser1 && s.enableLaser2)
        showLaserValues(s.enableLaser2, s.minPower2, s.maxPower2);
    else
        showLaserValues(s.enableLaser2, s.minPower, s.maxPower);
}

void QuickLayerSettings::on_rbLaser2_clicked(bool checked)
{
    CutSetting *layer = editableLayer();
    if (!layer)
        return;
    // The reference stays good for the calls below, which change the widgets and not the layer.
    const CutSubLayer &s = layer->subLayer(editedSubLayer(layer));
    if (checked)
        showLaserValues(s.enableLaser2, s.minPower2, s.maxPower2);
    else
        showLaserValues(s.enableLaser1, s.minPower, s.maxPower);
}

void QuickLayerSettings::on_sbMaterialHeight_editingFinished()
{
    ProjectDocument *document = appState().document;
    // editableLayer() is not asked, because the height belongs to the document and can be edited
    // with no layer selected.
    if (updatingMainControls || !document)
        return;
    // With a length factor of 0.5, 3 in the box is stored as 6. The division is done before
    // comparing, so both sides are in the document's units.
    const float height = float(sbMaterialHeight->value()) / lengthFactor();
    if (height != document->materialHeight)
        appState().undoManager->push(new UndoEditMaterialHeight(height, document->materialHeight));
}

void QuickLayerSettings::on_sbSupportHeight_editingFinished()
{
    if (updatingMainControls || !appState().prefs)
        return;
    // Goes straight into the preferences, so unlike the material height it leaves no undo step.
    appState().prefs->setSupportHeight(float(sbSupportHeight->value()) / lengthFactor());
}

void QuickLayerSettings::updateDeviceLayerControls()
{
    panel->setAirColumnVisible(nonGalvoDevice);
    const quint8 editor = nonGalvoDevice ? CutEditor_LaserWindow : CutEditor_GalvoWindow;
    // The limits are looked up by the widget's object name, so renaming the entry in the form
    // would lose them.
    const CutFieldBounds interval = cutBoxBounds(editor, sbInterval->objectName());
    // Three decimals for a non-galvo device and four otherwise, with a step of 0.01 in both cases.
    sbInterval->setRange(float(interval.low), float(interval.high), 0.01f, nonGalvoDevice ? 3 : 4, 0);
    cutsettings::setBoxRange(editor, sbNumberOfPasses);
    cutsettings::setBoxRange(editor, sbMinPower);
    cutsettings::setBoxRange(editor, sbMaxPower);
}

void QuickLayerSettings::setFrequencyRange(const LaserDevice *device)
{
    const CutFieldBounds kHz = cutsettings::galvoFrequencyRange(CutEditor_GalvoWindow, sbFrequency, device);
    // Decimals enough for the least (a Min Freq of 0.01 kHz would round to 0).
    const int decimals = kHz.low > 0.0 ? int(std::ceil(-std::log10(kHz.low) - 1e-9)) : 0;
    // Decimals before the range, since the spin box rounds its limits to the decimals it has at
    // that moment.
    sbFrequency->setDecimals(std::max(kFrequencyDecimals, decimals));
    sbFrequency->setRange(kHz.low, kHz.high);
}

void QuickLayerSettings::setPulseWidthRange(bool fine)
{
    // Only a fine source goes below the galvo editor's least.
    const CutFieldBounds row = cutsettings::boxBounds(CutEditor_GalvoWindow, sbQPulseWidth);
    const double least = fine ? row.low : cutBoxBounds(CutEditor_Galvo, u"sbQPulseWidth").low;
    // Again ahead of the range: with 0 decimals still set, a least below 1 would be rounded.
    sbQPulseWidth->setDecimals(fine ? 2 : 0);
    sbQPulseWidth->setRange(least, row.high);
}

void QuickLayerSettings::on_pbUnlinkLayer_clicked()
{
    // Asks for the selected layer directly, since the link belongs to the whole layer and not to a
    // sub-layer.
    CutSetting *layer = selectedLayer();
    if (!layer)
        return;
    appState().undoManager->push(new UndoChangeCutSetting(layer, CutProp_LinkPath, QString(), 0));
    // Set before the redraw, which reads it, so the box opens on the first sub-layer.
    currentSubLayerTab() = 0;
    RedrawQuickCutSettings();
}
