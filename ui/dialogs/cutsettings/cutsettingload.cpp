// Loading a layer into the editor: every field from the working copy, in the
// interface units, and only the controls the machine can use.

#include "ui/dialogs/cutsettings/cutsettingedit.h"

#include "ui/dialogs/cutsettings/cutsettingfields.h"
#include "ui_cutsettingedit.h"
#include "ui_cutsettingeditgalvo.h"

#include "model/layers/cutlibrary.h"

#include <QTabBar>

#include <algorithm>

using namespace cutsettings;

namespace {

// The pointer's type alone picks the overload; the pointer is never followed. Templates that know
// only the form type use this to find the right editor's rows in the box table.
constexpr quint8 editorOf(const Ui::CutSettingEdit *) { return CutEditor_Laser; }
constexpr quint8 editorOf(const Ui::CutSettingEditGalvo *) { return CutEditor_Galvo; }

// A length box's range from its row, in the display unit.
void setupLengthBox(quint8 editor, QDoubleSpinBox *box, double step, int decimals)
{
    // Call this before setting the box's value. A spin box clamps to the range in force at that
    // moment, so a value set first could be cut to limits left over from another unit.
    const CutFieldBounds b = boxBounds(editor, box);
    displayUnits().setupLengthSpinBox(box, b.low, b.high, step, decimals);
}

// The link line, the layer controls and the sub-layer shown; true when the
// layer follows a library entry.
template <class Dialog>
bool beginLoad(Dialog &d)
{
    auto *f = d.form;
    QString linkText;
    // All three conditions are needed: an editor on document layers, a valid link, and an entry
    // that was actually found, since displayPath is called through that pointer.
    if (!d.singleSetting && d.workingCopy.hasValidLink() && d.workingCopy.linkedEntry)
        linkText = d.workingCopy.linkedEntry->displayPath();
    // The text itself decides. An entry whose display path comes back empty counts as not linked,
    // so its layer stays editable.
    if (!linkText.isEmpty()) {
        f->lblLinkPath->setText(Dialog::tr("Linked to: ") + linkText);
        f->lblLinkPath->show();
        f->pbUnlink->show();
    } else {
        f->lblLinkPath->clear();
        f->lblLinkPath->hide();
        f->pbUnlink->hide();
    }
    // Unlock first, whatever the link state. The dialog may have shown a linked layer before, and
    // without this the next, unlinked one would stay locked. LoadSettings locks again near its end
    // if this function returns true.
    d.SetLayerControlsEnabled(true);
    // The boxes are about to be filled from the layer, so earlier typing no longer says where the
    // interval comes from.
    d.linesPerInchTyped = false;
    // Rebuilt before the current index is read, so that the index belongs to this layer's tabs and
    // not to the previous layer's.
    d.RebuildSubLayerTabs(-1);
    d.currentSubLayer = f->tabCuts->currentIndex();
    // A tab bar without tabs reports -1, and the strip can hold an index the layer lacks. Both
    // fall back to sub-layer 0, so the code that follows can index without testing again.
    if (d.currentSubLayer < 0 || d.currentSubLayer >= d.workingCopy.subLayerCount())
        d.currentSubLayer = 0;
    return !linkText.isEmpty();
}

template <class Form>
void showHeader(Form *f, const CutSetting &layer)
{
    // A layer without a palette entry gets a black swatch.
    const QColor c = layer.paletteEntry ? layer.paletteEntry->color : QColor(Qt::black);
    // Each component is padded to two hex digits: 255, 128, 5 gives #ff8005. Without the padding
    // the 5 would shorten the string and change the colour.
    f->frColor->setStyleSheet(QString::asprintf("QFrame {background-color: #%02x%02x%02x}", c.red(), c.green(),
                                                c.blue()));
    f->leLayerName->setText(layer.name);
}

int cutSubLayerCount(const CutSetting &layer)
{
    // Fills, images and tools are left out. The tab warning appears when the result is 2 or more.
    return int(std::count_if(layer.subLayers.cbegin(), layer.subLayers.cend(),
                             [](const CutSubLayer &s) { return s.type == CutType_Line; }));
}

// Spacing 0 or a count below 1 cannot make tabs; the editor starts such a
// layer from usable values, which OK then stores.
void normaliseTabs(CutSetting &layer)
{
    // Written as not greater than zero so that NaN is caught along with zero and negative values;
    // a plain test for zero or less would let NaN through.
    if (layer.tabsUseSpacing && !(layer.tabSpacing > 0.0f)) {
        layer.tabSpacing = 50.0f;
        // The layer keeps a second copy of the tab values in editingTabSettings, and both must
        // change together or they would disagree.
        layer.editingTabSettings.tabSpacing = 50.0f;
    }
    // Only the method in use is repaired. With tabs placed by count, a new layer's -1 becomes 1;
    // with tabs placed by spacing, the count is left as it is.
    if (!layer.tabsUseSpacing && layer.tabCount < 1) {
        layer.tabCount = 1;
        layer.editingTabSettings.tabCount = 1;
    }
}

// Perforation lengths, tab size and spacing, tab values and the tab radios.
template <class Dialog>
void showPerforationAndTabs(Dialog &d)
{
    auto *f = d.form;
    const CutSetting &layer = d.workingCopy;
    const CutSubLayer &sub = layer.subLayer(d.currentSubLayer);
    // Stored lengths are multiplied by this for display. With an inch factor of 1/25.4, a stored
    // spacing of 50 shows as 1.97.
    const float L = displayUnits().lengthFactor;
    f->cbPerforationMode->setChecked(sub.perforate);
    f->sbPerfCut->setValue(double(sub.perfLen) * L);
    f->sbPerfSkip->setValue(double(sub.perfSkip) * L);
    // The size first: it sets the spacing's lower limit.
    f->sbTabSize->setValue(double(layer.tabSize) * L);
    d.TabsUpdateLimits();
    f->sbTabSpacing->setValue(double(layer.tabSpacing) * L);
    f->sbTabCount->setValue(layer.tabCount);
    f->sbTabCountMax->setValue(layer.tabCountMax);
    // The box holds whole numbers, so 12.7 shows as 12. The integer version of storedFloat
    // truncates in the same way when it tests whether a box was touched.
    f->sbTabCutPower->setValue(int(layer.tabCutPower));
    f->cbTabsLimitMax->setChecked(layer.limitMaxTabs);
    f->cbSkipInner->setChecked(layer.skipInnerTabs);
    // setChecked does not emit clicked, so the slot is called by hand with the stored state.
    d.on_cbPerforationMode_clicked(sub.perforate);
    f->rbTabsAuto->setChecked(!layer.manualTabs);
    f->rbTabsManual->setChecked(layer.manualTabs);
    f->rbTabUseSpacing->setChecked(layer.tabsUseSpacing);
    f->rbTabUseCount->setChecked(!layer.tabsUseSpacing);
}

template <class Form>
void checkScanOrder(Form *f, qint32 scanOpt)
{
    // The fill page and the image page each have their own three buttons for the same field, and
    // both sets are filled. A value outside 0 to 2 selects none of them.
    f->rbIndependent->setChecked(scanOpt == 0);
    f->rbMergeGroups->setChecked(scanOpt == 1);
    f->rbMergeAll->setChecked(scanOpt == 2);
    f->rbIndependent_Image->setChecked(scanOpt == 0);
    f->rbMergeGroups_Image->setChecked(scanOpt == 1);
    f->rbMergeAll_Image->setChecked(scanOpt == 2);
}

// Line interval, lines per inch and the scan angle.
template <class Form>
void showInterval(Form *f, const CutSubLayer &sub)
{
    f->sbInterval->setValue(double(sub.interval) * intervalFactor());
    // Worked out from the stored interval and not from the box, so neither the display unit nor
    // the box's rounding enters into it: 0.1 mm gives 254 lines per inch in any unit mode.
    f->sbLinesPerInch->setValue(25.4 / double(sub.interval));
    f->sbAngle->setValue(int(sub.angle));
}

template <class Form>
void showRamps(Form *f, const CutSetting &layer, const CutSubLayer &sub)
{
    const Units &u = displayUnits();
    // The range is renewed on each load, since the display unit may have changed, and always
    // before the value goes in.
    setupLengthBox(editorOf(f), f->sbRampLength, 0.25, 2);
    f->sbRampLength->setValue(double(sub.rampLength) * u.lengthFactor);
    f->cbRampOuter->setChecked(sub.rampOuter);
    // The outer-ramp option means nothing without a ramp, so it is offered only for a length other
    // than zero.
    f->cbRampOuter->setEnabled(sub.rampLength != 0.0f);
    setupLengthBox(editorOf(f), f->sbRampLength_Image, 0.25, 2);
    // The same rampLength as on the fill page, shown a second time. On the image page it can be
    // edited only in dither mode 0.
    f->sbRampLength_Image->setValue(double(sub.rampLength) * u.lengthFactor);
    f->sbRampLength_Image->setEnabled(layer.ditherMode == 0);
}

// The image page's own layer values.
template <class Form>
void showImage(Form *f, const CutSetting &layer)
{
    f->cbNegative->setChecked(layer.negative);
    f->cbPassThrough->setChecked(layer.passThrough);
    // The stored mode is used directly as a row number. A number that has no row leaves the combo
    // with nothing selected.
    f->cbImgMode->setCurrentIndex(layer.ditherMode);
    f->sbImgDPI->setValue(int(layer.dpi));
    // The interval is derived from the DPI and not stored beside it: 254 DPI gives 0.1 mm, which
    // is then scaled for display when intervals follow the length unit.
    f->sbImgInterval->setValue(25.4 / double(layer.dpi) * intervalFactor());
}

template <class Form>
void showCutMode(Form *f, const CutSubLayer &sub, const QString &imageText)
{
    // The rows are rebuilt on each load because the sub-layer shown before may have been an image,
    // which leaves a single row. Clearing and refilling emits currentIndexChanged, so this has to
    // run while updating is set.
    f->cbCutMode->clear();
    if (sub.type != CutType_Image) {
        f->cbCutMode->setEnabled(true);
        // Rows 0 to 2 are added in the order of the type numbers, which is what lets sub.type
        // serve as the row to select below.
        for (int t = 0; t < 3; ++t)
            f->cbCutMode->addItem(cutTypeDisplayName(t));
        f->cbCutMode->setCurrentIndex(sub.type);
    } else {
        f->cbCutMode->addItem(imageText);
        f->cbCutMode->setEnabled(false);
    }
}

// The sub-layer's name and its output switch; the last sub-layer left on
// cannot be switched off.
template <class Dialog>
void showSubLayerHeader(Dialog &d)
{
    auto *f = d.form;
    const CutSubLayer &sub = d.workingCopy.subLayer(d.currentSubLayer);
    f->txtSubLayerName->setText(sub.subname);
    f->cbSubOutput->setChecked(sub.suboutput);
    // Put back on each load, because an earlier sub-layer may have left the text that explains why
    // the switch is locked.
    f->cbSubOutput->setToolTip(Dialog::tr("Enable or disable this sublayer"));
    // Looks for another sub-layer that is on. With sub-layer 0 on and 1 off, showing 0 locks the
    // switch and showing 1 leaves it free, so at least one output stays on.
    bool otherOn = false;
    for (int i = 0; i < d.workingCopy.subLayerCount(); ++i)
        otherOn = otherOn || (i != d.currentSubLayer && d.workingCopy.subLayer(i).suboutput);
    f->cbSubOutput->setEnabled(otherOn);
    if (!otherOn)
        f->cbSubOutput->setToolTip(Dialog::tr("You cannot disable the last or only sub-layer"));
}

template <class Form>
void setSubLayerButtonsVisible(Form *f, bool visible)
{
    // The casts give the braces one element type; buttons, labels and line edits in a single list
    // would not compile without them.
    for (QWidget *w : {static_cast<QWidget *>(f->btnAddSubLayer), static_cast<QWidget *>(f->btnRemoveSubLayer),
                       static_cast<QWidget *>(f->btnCloneSubLayer), static_cast<QWidget *>(f->txtSubLayerName),
                       static_cast<QWidget *>(f->lblSubLayerName)})
        w->setVisible(visible);
}

} // namespace

// Matches boxes to table rows by object name, searching the form at any depth. A box without a row
// keeps the range from the form file. Call it after setupUi, as there is nothing to find before.
// QSpinBox and QDoubleSpinBox do not derive from each other, hence two searches.
void cutsettings::applyBoxRanges(quint8 editor, QWidget *form)
{
    for (QDoubleSpinBox *box : form->findChildren<QDoubleSpinBox *>())
        if (findCutFieldBox(editor, box->objectName()))
            setBoxRange(editor, box);
    for (QSpinBox *box : form->findChildren<QSpinBox *>())
        if (findCutFieldBox(editor, box->objectName()))
            setBoxRange(editor, box);
}

// The order carries much of the meaning here. Units and ranges are set before the values they
// would clamp, values before the slots that read them, and the lock for linked layers comes after
// the lines that enable single controls. Keep a new field inside that order and between the two
// changes of updating.
void CutSettingEdit::LoadSettings()
{
    // A slot set off by the filling below may ask for a load; it is turned away here, or the two
    // would recurse.
    if (updating)
        return;
    const bool linked = beginLoad(*this);
    // A copy, so a slot that writes to workingCopy during the load does not change the values
    // still to be shown. normaliseTabs corrects fields of the layer, not of the sub-layer, so this
    // copy does not go stale through it.
    CutSubLayer sub = workingCopy.subLayer(currentSubLayer);
    Ui::CutSettingEdit *f = form;

    // Images and tools have no use for the sub-layer strip. The test looks at the sub-layer shown,
    // whereas the galvo editor looks at the first one.
    const bool pageless = sub.type == CutType_Image || sub.type == CutType_Tool;
    setSubLayerButtonsVisible(f, !pageless);
    f->tabCuts->setVisible(!pageless);
    f->cbSubOutput->setVisible(!pageless);

    // From here until the end, setValue, setChecked and the like may emit change signals and run
    // this dialog's slots. The flag marks that these changes come from the load and not from the
    // user.
    updating = true;
    const bool beginner = beginnerMode();
    const Units &u = displayUnits();
    const float L = u.lengthFactor;
    const Protocol *p = protocol;
    showHeader(f, workingCopy);

    constexpr quint8 E = CutEditor_Laser;
    f->lblSpeed->setText(tr("Speed (%1)").arg(u.speedAbbrev));
    const CutFieldBounds speed = boxBounds(E, f->sbSpeed);
    // The limits go in before the value is set further down, so a speed is clamped to limits in
    // the unit it is shown in.
    u.setupSpeedSpinBox(f->sbSpeed, speed.low, speed.high, 5.0, 2);
    if (intervalConverted()) {
        f->lblLineInterval->setText(tr("Line Interval (%1)").arg(u.lengthAbbrev));
        f->lblImgInterval->setText(tr("Line Interval (%1)").arg(u.lengthAbbrev));
        setupLengthBox(E, f->sbInterval, 0.01, 4);
        setupLengthBox(E, f->sbImgInterval, 0.01, 4);
    } else {
        // Inch lengths with metric speeds: the intervals stay in mm.
        setBoxRange(E, f->sbInterval);
        setBoxRange(E, f->sbImgInterval);
    }

    const bool enableZ = deviceFlag(p, "EnableZ");
    const bool qPulse = deviceFlag(p, "EnableQPulse");
    const QList<QWidget *> zControls = {f->lblZOffset,      f->sbZOffset,      f->lblZOffsetDir,    f->lblZOffset_Scan,
                                        f->sbZOffset_Scan,  f->lblScanZOffsetDir, f->lblZOffset_Img, f->sbZOffset_Img,
                                        f->lblImgZOffsetDir, f->lblZPassStep,   f->sbZPassStep,      f->lblZStepDir,
                                        f->lblZPassStep_Scan, f->sbZPassStep_Scan, f->lblScanZStepDir};
    // The device setting decides whether the Z controls can be used. Whether they appear at all is
    // settled further down by the protocol's hasZAxis.
    for (QWidget *w : zControls)
        w->setEnabled(enableZ);

    for (QWidget *w : {static_cast<QWidget *>(f->sbQPulseWidth), static_cast<QWidget *>(f->lblQPulseWidth),
                       static_cast<QWidget *>(f->lblQPulseUnit), static_cast<QWidget *>(f->sbPulseFrequency),
                       static_cast<QWidget *>(f->lblPulseFrequency), static_cast<QWidget *>(f->lblPulseFrequency_Unit)})
        w->setVisible(qPulse);
    // Frequency is stored in Hz and shown in kHz: 20000 appears as 20. Without the device setting
    // these two boxes are hidden and not filled.
    if (qPulse) {
        f->sbPulseFrequency->setValue(double(sub.frequency) / 1000.0);
        f->sbQPulseWidth->setValue(double(sub.QPulseWidth));
    }

    const auto setupLength = [](QDoubleSpinBox *box, double step, int decimals) {
        setupLengthBox(E, box, step, decimals);
    };
    for (QDoubleSpinBox *box : {f->sbZOffset, f->sbZOffset_Scan, f->sbZOffset_Img})
        setupLength(box, 1.0, 2);
    for (QDoubleSpinBox *box : {f->sbZPassStep, f->sbZPassStep_Scan})
        setupLength(box, 0.5, 2);
    for (QDoubleSpinBox *box : {f->sbUOffset, f->sbUOffset_Scan, f->sbUOffset_Img})
        setupLength(box, 1.0, 2);
    f->lblZOffset->setText(tr("Z Offset (%1)").arg(u.lengthAbbrev));
    f->lblZOffset_Scan->setText(tr("Z Offset (%1)").arg(u.lengthAbbrev));
    f->lblZOffset_Img->setText(tr("Z Offset (%1)").arg(u.lengthAbbrev));
    f->lblZPassStep->setText(tr("Z step per pass (%1)").arg(u.lengthAbbrev));
    f->lblZPassStep_Scan->setText(tr("Z step per pass (%1)").arg(u.lengthAbbrev));

    // Beginner Mode leaves the advanced pages out; they come back in place
    // when it is off again.
    const struct
    {
        QTabWidget *tabs;
        QWidget *page;
    } advanced[] = {{f->twLine, f->tab_LineAdvanced}, {f->twFill, f->tab_FillAdvanced}};
    // Taking a page out of a tab widget does not delete it, so it can be put back later. Asking
    // for its index first keeps repeated loads from removing it twice or adding it twice.
    for (const auto &a : advanced) {
        const int at = a.tabs->indexOf(a.page);
        if (beginner && at >= 0)
            a.tabs->removeTab(at);
        else if (!beginner && at < 0)
            a.tabs->addTab(a.page, tr("Advanced"));
    }

    if (p && p->supportsFrequencyOverride()) {
        for (QCheckBox *box : {f->cbOverrideFrequency, f->cbOverrideFrequency_Scan, f->cbOverrideFrequency_Img})
            box->setChecked(sub.overrideFrequency);
        // The same number goes to all three pages, so it is clamped once against the first box. A
        // frequency outside the range shows as the nearest limit, while the working copy keeps its
        // own.
        const double kHz = std::clamp(double(sub.frequency) / 1000.0, f->sbFrequency->minimum(),
                                      f->sbFrequency->maximum());
        for (QDoubleSpinBox *box : {f->sbFrequency, f->sbFrequency_Scan, f->sbFrequency_Img}) {
            box->setValue(kHz);
            box->setEnabled(sub.overrideFrequency);
        }
    } else {
        // A missing protocol counts as having no frequency override. The PPI controls below go the
        // other way and stay unless a protocol rules them out.
        for (QWidget *w : {static_cast<QWidget *>(f->cbOverrideFrequency),
                           static_cast<QWidget *>(f->cbOverrideFrequency_Scan),
                           static_cast<QWidget *>(f->cbOverrideFrequency_Img), static_cast<QWidget *>(f->sbFrequency),
                           static_cast<QWidget *>(f->sbFrequency_Scan), static_cast<QWidget *>(f->sbFrequency_Img),
                           static_cast<QWidget *>(f->lblFrequency), static_cast<QWidget *>(f->lblFrequency_Scan),
                           static_cast<QWidget *>(f->lblFrequency_Img)})
            w->hide();
    }

    if (p && !p->supportsPPI()) {
        for (QWidget *w : {static_cast<QWidget *>(f->cbEnablePPI), static_cast<QWidget *>(f->sbPPI),
                           static_cast<QWidget *>(f->lblPPI), static_cast<QWidget *>(f->cbEnablePPI_Scan),
                           static_cast<QWidget *>(f->sbPPI_Scan), static_cast<QWidget *>(f->lblPPI_Scan)})
            w->hide();
    } else {
        // One stored switch and one stored rate feed both the line page and the fill page.
        f->cbEnablePPI->setChecked(sub.enablePPI);
        f->cbEnablePPI_Scan->setChecked(sub.enablePPI);
        f->sbPPI->setValue(sub.PPI);
        f->sbPPI_Scan->setValue(sub.PPI);
    }

    // Beginner Mode hides the kerf controls, but sbKerf is still given the layer's value further
    // down.
    if (beginner) {
        f->lblKerf->hide();
        f->lblKerfDir->hide();
        f->sbKerf->hide();
    } else {
        f->lblKerf->setText(tr("Kerf offset (%1)").arg(u.lengthAbbrev));
        setupLength(f->sbKerf, 0.025, 3);
        f->lblOvercut->setText(tr("Overcut (%1)", "over-cut - cut past the end of a shape").arg(u.lengthAbbrev));
        setupLength(f->sbOvercut, 0.05, 2);
    }

    // Where machine defaults are supported, choosing the default greys the speed box. Without a
    // protocol the feature is treated as available.
    if (!p || p->supportsDefaultSpeed())
        f->sbSpeed->setEnabled(!sub.defaultSpeed);
    else
        f->cbDefaultSpeed->hide();
    if (p && !p->supportsDefaultPower()) {
        f->cbDefaultPower->hide();
        f->cbDefaultPower_L2->hide();
    } else {
        f->sbMinPower->setEnabled(!sub.defaultPower1);
        f->sbMaxPower->setEnabled(!sub.defaultPower1);
        f->sbMinPower_L2->setEnabled(!sub.defaultPower2);
        f->sbMaxPower_L2->setEnabled(!sub.defaultPower2);
    }

    f->sbSpeed->setValue(double(sub.speed) * u.speedFactor);
    f->cbDefaultSpeed->setChecked(sub.defaultSpeed);
    // setValue does not emit editingFinished, so the power slots stay quiet here, and minimum and
    // maximum can be loaded in either order.
    f->sbMinPower->setValue(double(sub.minPower));
    f->sbMaxPower->setValue(double(sub.maxPower));
    f->cbDefaultPower->setChecked(sub.defaultPower1);
    f->sbMinPower_L2->setValue(double(sub.minPower2));
    f->sbMaxPower_L2->setValue(double(sub.maxPower2));
    f->cbDefaultPower_L2->setChecked(sub.defaultPower2);
    f->sbNumPasses->setValue(sub.numPasses);

    // Hides the whole Z group only when a protocol is present and reports no Z axis; without a
    // protocol the controls stay.
    if (p && !p->hasZAxis()) {
        for (QWidget *w : zControls)
            w->hide();
    }

    f->sbZPassStep->setValue(double(sub.zPerPass) * L);
    f->sbKerf->setValue(double(sub.kerf) * L);
    f->sbZOffset->setValue(double(sub.zOffset) * L);
    f->sbOvercut->setValue(double(sub.overcut) * L);

    // Hidden U boxes still hold the offset, so OK gives it back unchanged.
    for (QDoubleSpinBox *box : {f->sbUOffset, f->sbUOffset_Scan, f->sbUOffset_Img})
        box->setValue(double(sub.uOffset) * L);
    // Here a missing protocol does hide the controls, unlike the Z axis test above. The values
    // were set first, so visibility does not affect what the boxes hold.
    if (!p || !p->supportsUAxis()) {
        for (QWidget *w : {static_cast<QWidget *>(f->lblUOffset), static_cast<QWidget *>(f->sbUOffset),
                           static_cast<QWidget *>(f->lblUOffset_Img), static_cast<QWidget *>(f->sbUOffset_Img),
                           static_cast<QWidget *>(f->lblUOffset_Scan), static_cast<QWidget *>(f->sbUOffset_Scan)})
            w->hide();
    }

    // These ranges must be ready before showPerforationAndTabs fills the boxes.
    setupLength(f->sbPerfCut, 0.1, 2);
    setupLength(f->sbPerfSkip, 0.1, 2);
    setupLength(f->sbDotSpacing, 0.05, 2);
    setupLength(f->sbTabSize, 0.1, 2);
    f->lblTabSize->setText(tr("Tab Size (%1)").arg(u.lengthAbbrev));

    if (beginner) {
        for (QWidget *w : {static_cast<QWidget *>(f->line_Perf), static_cast<QWidget *>(f->cbPerforationMode),
                           static_cast<QWidget *>(f->sbPerfCut), static_cast<QWidget *>(f->sbPerfSkip),
                           static_cast<QWidget *>(f->lblPerfCut), static_cast<QWidget *>(f->lblPerfSkip),
                           static_cast<QWidget *>(f->grp_Tabs)})
            w->hide();
    }
    // Has to run before the tab boxes are filled, since they read the same fields: a count of -1
    // is shown as 1 because it was corrected first.
    normaliseTabs(workingCopy);
    showPerforationAndTabs(*this);
    if (!beginner)
        f->lblTabWarning->setVisible(cutSubLayerCount(workingCopy) >= 2);

    // The unlock at the start of the load made the group checkable, which also checked it. This
    // line puts in the sub-layer's real state.
    f->grp_Tabs->setChecked(sub.tabsEnabled);

    const QList<QWidget *> dotControls = {f->cbDotMode, f->sbDotTime, f->sbDotSpacing, f->lblDotSpacing,
                                          f->lblDotTime};
    if (p) {
        for (QWidget *w : dotControls)
            w->setVisible(p->supportsDotMode());
        f->cbDotMode->setChecked(sub.dotMode);
        f->sbDotTime->setValue(double(sub.dotTime));
        f->sbDotSpacing->setValue(double(sub.dotSpacing));
        f->sbDotTime->setEnabled(sub.dotMode);
        f->sbDotSpacing->setEnabled(sub.dotMode);
        // Dot mode and perforation exclude each other on screen. showPerforationAndTabs may have
        // just checked the perforation box, so it is cleared after that call.
        if (sub.dotMode)
            f->cbPerforationMode->setChecked(false);
    } else {
        for (QWidget *w : dotControls)
            w->hide();
    }

    f->cbLeadIn->setChecked(sub.leadIn);
    f->cbLeadOut->setChecked(sub.leadOut);
    f->sbLeadAngle->setValue(double(sub.leadAngle));
    setupLength(f->sbLeadLength, 0.1, 1);
    f->sbLeadLength->setValue(double(sub.leadLength) * L);
    // Lead-in and lead-out share angle, length and style, so those controls stay usable while
    // either one is on.
    const bool leads = sub.leadIn || sub.leadOut;
    for (QWidget *w : {static_cast<QWidget *>(f->sbLeadAngle), static_cast<QWidget *>(f->sbLeadLength),
                       static_cast<QWidget *>(f->rbLeadArc), static_cast<QWidget *>(f->rbLeadLine)})
        w->setEnabled(leads);
    if (sub.leadStyle == 0)
        f->rbLeadLine->setChecked(true);
    else if (sub.leadStyle == 1)
        f->rbLeadArc->setChecked(true);

    f->cbDotSizeCorrection_Img->setChecked(sub.useDotCorrection);
    f->sbDotSize_Img->setValue(double(sub.dotWidth));
    f->sbDotSize_Img->setEnabled(sub.useDotCorrection);

    showCutMode(f, sub, tr("Image"));

    const bool faelitePro = isFaelitePro(p);
    if (sub.type != CutType_Image) {
        if (p && !p->supportsMinPower()) {
            f->sbMinPower->hide();
            f->sbMinPower_L2->hide();
            // An empty label keeps its place in the layout, while a hidden one gives it up. This
            // one controller gets the empty label.
            if (faelitePro)
                f->lblMinPower->clear();
            else
                f->lblMinPower->hide();
        } else {
            f->lblMinPower->show();
            f->sbMinPower->show();
            f->sbMinPower_L2->show();
        }
    }

    // cbHighPower and cbConstantPower are two faces of the same stored flag, forceConstantPower.
    // At most one of them is shown, depending on the controller.
    if (faelitePro) {
        f->cbConstantPower->hide();
        f->cbHighPower->show();
        f->cbHighPower->setChecked(sub.forceConstantPower);
        f->lblDCCValue->show();
        f->sbDCCValue->show();
        f->sbDCCValue->setValue(double(sub.dccValue));
    } else {
        f->cbHighPower->hide();
        f->cbConstantPower->setVisible(p && p->supportsConstantPower());
        f->cbConstantPower->setChecked(sub.forceConstantPower);
        f->lblDCCValue->hide();
        f->sbDCCValue->hide();
    }
    // Page 1 is used only when a protocol is present and supports default power; otherwise page 0
    // is shown.
    f->swPowerMode->setCurrentIndex(p && p->supportsDefaultPower() ? 1 : 0);

    UpdateTypePane();

    for (QWidget *w : {static_cast<QWidget *>(f->cbOutput), static_cast<QWidget *>(f->pbResetToDefault),
                       static_cast<QWidget *>(f->pbMakeDefault), static_cast<QWidget *>(f->pbMakeDefaultForAll)})
        w->setVisible(!hideLayerButtons);
    f->cbOutput->setChecked(workingCopy.doOutput);
    f->cbAirAssist->setChecked(sub.runBlower);

    // For these two controller models only the wording changes. The check box still stands for
    // runBlower.
    if (p && p->name() == QLatin1String("Ruida")
        && (p->controllerModelNumber() == 6 || p->controllerModelNumber() == 7)) {
        f->cbAirAssist->setText(tr("High Air", "enable high air output"));
        f->cbAirAssist->setToolTip(tr("Choose between high or low air assist output"));
    }

    f->cbAutoAirAssist->setVisible(p && p->supportsAutoAirAssist());
    f->cbAutoAirAssist->setChecked(sub.autoBlower);

    if (p && p->supportsAirAssistPower()) {
        // Each step depends on the one before. With the blower off and the override stored as on,
        // the override box is checked but greyed, and the power box is greyed too.
        f->cbAirAssistPowerOverride->setEnabled(sub.runBlower);
        f->cbAirAssistPowerOverride->setChecked(sub.blowerSpeedOverride);
        const bool power = sub.runBlower && sub.blowerSpeedOverride;
        f->lblAirAssistPower->setEnabled(power);
        f->sbAirAssistPower->setEnabled(power);
        f->sbAirAssistPower->setValue(double(sub.blowerSpeedPercent));
        // Hidden only after being filled, so the boxes still hold the layer's values in Beginner
        // Mode.
        if (beginner) {
            f->cbAirAssistPowerOverride->hide();
            f->lblAirAssistPower->hide();
            f->sbAirAssistPower->hide();
        }
    } else {
        f->cbAirAssistPowerOverride->hide();
        f->lblAirAssistPower->hide();
        f->sbAirAssistPower->hide();
    }

    f->rbLaser1->setChecked(true);
    if (p && p->laserCount() >= 2 && p->laserOutputMode() != 1) {
        // If both lasers are stored as on but the device allows one at a time, laser 1 is shown on
        // and laser 2 off. The layer itself is not changed here.
        bool laser2 = sub.enableLaser2;
        if (sub.enableLaser1 && sub.enableLaser2 && deviceFlag(p, "Laser2_OnlyOneAtOnce"))
            laser2 = false;
        f->rbLaser1->setChecked(sub.enableLaser1);
        f->rbLaser2->setChecked(laser2);
    } else {
        // With one laser, or with output mode 1, there is no choice to offer. Laser 1 is shown as
        // the one in use and the second laser's power boxes go away.
        f->rbLaser1->setChecked(true);
        f->rbLaser2->setChecked(false);
        for (QWidget *w : {static_cast<QWidget *>(f->rbLaser1), static_cast<QWidget *>(f->rbLaser2),
                           static_cast<QWidget *>(f->sbMaxPower_L2), static_cast<QWidget *>(f->sbMinPower_L2),
                           static_cast<QWidget *>(f->cbDefaultPower_L2)})
            w->hide();
    }

    if (!p || !p->supportsCutThrough()) {
        for (QWidget *w : {static_cast<QWidget *>(f->label_throughPower), static_cast<QWidget *>(f->cbCutThroughStart),
                           static_cast<QWidget *>(f->cbCutThroughEnd), static_cast<QWidget *>(f->sbThroughPower)})
            w->hide();
        // The pause boxes go only when the protocol has neither cut-through nor a start pause. A
        // machine with cut-through keeps them even if it reports no start pause.
        if (!p || !p->supportsStartPause()) {
            for (QWidget *w : {static_cast<QWidget *>(f->label_startPause), static_cast<QWidget *>(f->sbStartPause),
                               static_cast<QWidget *>(f->label_endPause), static_cast<QWidget *>(f->sbEndPause)})
                w->hide();
        }
    }
    f->cbCutThroughStart->setChecked(sub.enableCutThroughStart);
    f->cbCutThroughEnd->setChecked(sub.enableCutThroughEnd);
    f->sbStartPause->setValue(double(sub.startDelay));
    f->sbEndPause->setValue(double(sub.endDelay));
    f->sbThroughPower->setValue(double(sub.throughPower));

    f->cbBiDirectional->setChecked(sub.bidir);
    f->cbCrossHatch->setChecked(sub.crossHatch);
    if (beginner) {
        for (QWidget *w :
             {static_cast<QWidget *>(f->cbBiDirectional), static_cast<QWidget *>(f->cbCrossHatch),
              static_cast<QWidget *>(f->cbFloodFill), static_cast<QWidget *>(f->sbAngle),
              static_cast<QWidget *>(f->sbImgAngle), static_cast<QWidget *>(f->lblScanAngle),
              static_cast<QWidget *>(f->lblScanAngle_Img), static_cast<QWidget *>(f->lblRampLength_Image),
              static_cast<QWidget *>(f->sbRampLength_Image)})
            w->hide();
    }
    if (p && !p->supportsFloodFill())
        f->cbFloodFill->hide();
    if (p && !p->supportsOverscan()) {
        for (QWidget *w : {static_cast<QWidget *>(f->cbOverscan), static_cast<QWidget *>(f->sbOverscan),
                           static_cast<QWidget *>(f->lblOverscanSuffix), static_cast<QWidget *>(f->cbOverscan_Image),
                           static_cast<QWidget *>(f->sbOverscan_Image),
                           static_cast<QWidget *>(f->lblOverscanSuffix_Image)})
            w->hide();
    }
    if (sub.type == CutType_OffsetFill)
        f->sbAngle->setEnabled(false);

    f->cbOverscan->setChecked(sub.overscan);
    f->sbOverscan->setValue(double(sub.overscanPercent));
    f->cbFloodFill->setChecked(sub.floodFill);
    // setChecked emits stateChanged only when the state really changes. The direct call makes the
    // dependent controls follow even when the box already had the right state.
    on_cbFloodFill_stateChanged(sub.floodFill ? Qt::Checked : Qt::Unchecked);
    checkScanOrder(f, sub.scanOpt);
    if (beginner) {
        for (QWidget *w : {static_cast<QWidget *>(f->line), static_cast<QWidget *>(f->rbIndependent),
                           static_cast<QWidget *>(f->rbMergeGroups), static_cast<QWidget *>(f->rbMergeAll)})
            w->hide();
    }

    showInterval(f, sub);
    showRamps(f, workingCopy, sub);

    // Z offset, pass count, Z step, angle, direction and overscan repeat on more than one page but
    // are stored once. Every copy is filled, so each page shows the stored value whichever one
    // comes up.
    f->sbZOffset_Scan->setValue(double(sub.zOffset) * L);
    f->sbZOffset_Img->setValue(double(sub.zOffset) * L);
    f->sbNumPasses_Scan->setValue(sub.numPasses);
    f->sbZPassStep_Scan->setValue(double(sub.zPerPass) * L);

    showImage(f, workingCopy);
    f->sbImgAngle->setValue(int(sub.angle));
    f->cbImgBiDir->setChecked(sub.bidir);
    f->cbOverscan_Image->setChecked(sub.overscan);
    f->sbOverscan_Image->setValue(double(sub.overscanPercent));
    f->sbNumPasses_Image->setValue(sub.numPasses);
    // Halftone values belong to the layer and not to the sub-layer, as do the DPI and the image
    // mode.
    f->sbHalftoneCells->setValue(double(workingCopy.cellsPerInch));
    f->sbHalftoneAngle->setValue(double(workingCopy.halftoneAngle));

    // These three slots answer clicked, which setChecked does not emit, so the load calls them
    // itself to bring the dependent controls in line.
    on_cbPassThrough_clicked(workingCopy.passThrough);
    on_cbCutThroughStart_clicked(sub.enableCutThroughStart);
    on_cbCutThroughEnd_clicked(sub.enableCutThroughEnd);
    f->sbOverscan->setEnabled(sub.overscan);
    updateOverscanLabel();
    f->sbOverscan_Image->setEnabled(sub.overscan);
    updateOverscanLabel();
    // Only the group that matches the type gets its preview work; lines and tools get neither. The
    // image mode slot is called outright because selecting a row that is already selected emits no
    // signal.
    if (sub.type == CutType_Image) {
        UpdateScanPattern(true, false);
        on_cbImgMode_currentIndexChanged(workingCopy.ditherMode);
    } else if (sub.type == CutType_Fill || sub.type == CutType_OffsetFill) {
        UpdateScanPattern(false, sub.type == CutType_OffsetFill);
    }
    updateOverscanLabel();

    TabsUpdateLimits();
    UpdateTabsUI();
    // Locking comes this late because the lines above enable speed, power and other controls one
    // by one and would undo an earlier lock.
    if (linked)
        SetLayerControlsEnabled(false);

    showSubLayerHeader(*this);
    // Must be reached on every path once the flag is set. A return added in between would leave it
    // true, and each later LoadSettings would then do nothing.
    updating = false;
}

void CutSettingEdit::on_pbUnlink_clicked()
{
    // Only the working copy loses its link. The reload then redraws the link line and decides
    // afresh whether the controls are locked.
    workingCopy.linkPath.clear();
    LoadSettings();
}

// Runs in the same order as the laser editor's load and shares its helpers. It differs in judging
// the layer by its first sub-layer, in narrowing speed and frequency to the device, and in leaving
// the timing page alone.
void CutSettingEditGalvo::LoadSettings()
{
    if (updating)
        return;
    const bool linked = beginLoad(*this);
    CutSubLayer sub = workingCopy.subLayer(currentSubLayer);
    Ui::CutSettingEditGalvo *f = form;

    // Taken from the first sub-layer and not from the one shown, so an image layer counts as an
    // image layer whichever of its tabs is selected.
    const bool firstIsImage = workingCopy.subLayer(0).type == CutType_Image;
    for (QWidget *w : {static_cast<QWidget *>(f->lblCutMode), static_cast<QWidget *>(f->cbCutMode),
                       static_cast<QWidget *>(f->lblNumPasses_global), static_cast<QWidget *>(f->sbNumPasses_global)})
        w->setVisible(!firstIsImage);

    updating = true;
    const bool beginner = beginnerMode();
    const Units &u = displayUnits();
    const float L = u.lengthFactor;
    const Protocol *p = protocol;
    showHeader(f, workingCopy);
    f->sbNumPasses_global->setValue(workingCopy.globalRepeat);

    constexpr quint8 E = CutEditor_Galvo;
    const float maxSpeed = galvoMaxSpeed(p);
    f->lblSpeed_Unit->setText(u.speedAbbrev);
    // The table row is narrowed by the head's limit. A row of 0.01 to 10000, say, with a limit of
    // 7000 becomes 0.01 to 7000. If the two did not overlap, the row alone would stand.
    const CutFieldBounds speed = narrowedTo(boxBounds(E, f->sbSpeed), {0.0, double(maxSpeed)});
    u.setupSpeedSpinBox(f->sbSpeed, speed.low, speed.high, 5.0, 1);

    if (intervalConverted()) {
        f->lblLineInterval->setText(tr("Line Interval (%1)").arg(u.lengthAbbrev));
        f->lblImgInterval->setText(tr("Line Interval (%1)").arg(u.lengthAbbrev));
    }
    setupLengthBox(E, f->sbInterval, 0.01, 4);
    setupLengthBox(E, f->sbImgInterval, 0.01, 4);
    // Lines per inch has the same meaning in every unit mode, so its limits go in unscaled.
    const CutFieldBounds perInch = boxBounds(E, f->sbLinesPerInch);
    Units::setupSpinBox(f->sbLinesPerInch, perInch.low, perInch.high, 20.0, 3);

    if (p && p->supportsFrequencyOverride()) {
        const CutFieldBounds kHz = galvoFrequencyRange(E, f->sbFrequency, p->device);
        f->sbFrequency->setRange(kHz.low, kHz.high);
        // Clamped against the range set just above. With a range of 20 to 80, a stored 100000 Hz
        // is shown as 80.
        f->sbFrequency->setValue(std::clamp(double(sub.frequency) / 1000.0, f->sbFrequency->minimum(),
                                            f->sbFrequency->maximum()));
    } else {
        f->sbFrequency->hide();
        f->lblFrequency->hide();
        f->lblFrequency_Unit->hide();
    }

    // A source without a power field keeps its maximum power controls in view but greyed, instead
    // of hiding them.
    if (p && !p->supportsPowerField()) {
        f->sbMaxPower->setEnabled(false);
        f->lblMaxPower->setEnabled(false);
        f->lblMaxPower_Unit->setEnabled(false);
    } else {
        f->sbMinPower->setEnabled(true);
        f->sbMaxPower->setEnabled(true);
    }

    if (p && p->supportsQPulseWidth()) {
        const bool fine = p->hasFinePulseWidth();
        // Decimals go in before the value, because a spin box rounds what it is given: 1.25 set
        // while the box has no decimals would lose its fraction.
        f->sbQPulseWidth->setDecimals(fine ? 2 : 0);
        f->sbQPulseWidth->setSingleStep(fine ? 0.05 : 1.0);
        f->sbQPulseWidth->setValue(double(sub.QPulseWidth));
    } else {
        f->lblQPulseWidth->hide();
        f->sbQPulseWidth->hide();
        f->lblQPulseUnit->hide();
    }

    // Shown only when the protocol can drive a second source and also reports that the port is
    // present.
    f->cbUseLaser2->setVisible(p && p->supportsLaser2Port() && p->hasLaser2Port());
    f->cbUseLaser2->setChecked(sub.useAltSource);

    {
        // Blocks the box's stateChanged slot while the stored state goes in, so the load does not
        // look like a user's choice. The inner braces end the block before applyTimingOverride
        // does the update directly.
        const QSignalBlocker block(f->cbOverrideTiming);
        f->cbOverrideTiming->setChecked(sub.OverrideGalvoTimings);
    }
    applyTimingOverride();

    f->lblKerf->setText(tr("Kerf offset (%1)").arg(u.lengthAbbrev));
    setupLengthBox(E, f->sbKerf, 0.025, 3);
    f->sbKerf->setValue(double(sub.kerf) * L);

    f->sbSpeed->setEnabled(!sub.defaultSpeed);
    // A layer made for a faster head is shown at this head's limit: 9000 with a limit of 7000
    // appears as 7000. The minimum is taken in stored units, before the conversion for display.
    f->sbSpeed->setValue(double(std::min(sub.speed, maxSpeed)) * u.speedFactor);
    f->sbMinPower->setValue(double(sub.minPower));
    f->sbMaxPower->setValue(double(sub.maxPower));
    f->sbNumPasses->setValue(sub.numPasses);
    f->sbAnglePerPass->setValue(double(sub.anglePerPass));
    f->sbAnglePerPass_Img->setValue(double(sub.anglePerPass));

    setupLengthBox(E, f->sbPerfCut, 0.1, 2);
    setupLengthBox(E, f->sbPerfSkip, 0.1, 2);
    setupLengthBox(E, f->sbTabSize, 0.1, 2);
    f->lblTabSize->setText(tr("Tab Size (%1)").arg(u.lengthAbbrev));

    normaliseTabs(workingCopy);
    showPerforationAndTabs(*this);
    f->lblTabWarning->setVisible(cutSubLayerCount(workingCopy) >= 2);
    f->grp_Tabs->setChecked(sub.tabsEnabled);
    f->sbPerfCut->setEnabled(sub.perforate);
    f->sbPerfSkip->setEnabled(sub.perforate);

    showCutMode(f, sub, tr("Image"));
    if (sub.type != CutType_Image) {
        f->cbAutoRotate->setChecked(sub.autoRotate);
        // For types other than images the protocol decides whether a minimum power is shown, and a
        // missing protocol counts as yes. Images show it regardless.
        const bool minPower = !p || p->supportsMinPower();
        f->lblMinPower->setVisible(minPower);
        f->lblMinPower_Unit->setVisible(minPower);
        f->sbMinPower->setVisible(minPower);
    } else {
        f->lblMinPower->show();
        f->lblMinPower_Unit->show();
        f->sbMinPower->show();
    }

    // A load can run while the timing page is open. Skipping the pane update then keeps the user
    // on that page.
    if (f->swTypePane->currentWidget() != f->pgTiming)
        UpdateTypePane();
    for (QWidget *w : {static_cast<QWidget *>(f->cbOutput), static_cast<QWidget *>(f->pbResetToDefault),
                       static_cast<QWidget *>(f->pbMakeDefault), static_cast<QWidget *>(f->pbMakeDefaultForAll)})
        w->setVisible(!hideLayerButtons);
    f->cbOutput->setChecked(workingCopy.doOutput);

    f->cbBiDirectional->setChecked(sub.bidir);
    f->cbCrossHatch->setChecked(sub.crossHatch);
    f->cbFloodFill->setChecked(sub.floodFill);
    // How shapes are grouped for filling can be chosen only for a plain fill: both flood fill and
    // offset fill switch the three buttons off.
    const bool grouping = !sub.floodFill && sub.type != CutType_OffsetFill;
    f->rbIndependent->setEnabled(grouping);
    f->rbMergeGroups->setEnabled(grouping);
    f->rbMergeAll->setEnabled(grouping);
    checkScanOrder(f, sub.scanOpt);
    if (beginner) {
        for (QWidget *w :
             {static_cast<QWidget *>(f->line), static_cast<QWidget *>(f->rbIndependent),
              static_cast<QWidget *>(f->rbMergeGroups), static_cast<QWidget *>(f->rbMergeAll),
              static_cast<QWidget *>(f->cbBiDirectional), static_cast<QWidget *>(f->cbCrossHatch),
              static_cast<QWidget *>(f->cbFloodFill), static_cast<QWidget *>(f->sbAngle),
              static_cast<QWidget *>(f->sbImgAngle), static_cast<QWidget *>(f->lblScanAngle),
              static_cast<QWidget *>(f->lblScanAngle_Img), static_cast<QWidget *>(f->lblRampLength_Image),
              static_cast<QWidget *>(f->sbRampLength_Image)})
            w->hide();
    }

    // A clean-up sub-layer borrows the fill page. Options that do not apply are hidden, while the
    // flood fill box and the pass count are relabelled. They still show the sub-layer's floodFill
    // and numPasses, which therefore mean something else on such a sub-layer.
    if (sub.isCleanup) {
        for (QWidget *w :
             {static_cast<QWidget *>(f->line), static_cast<QWidget *>(f->lineRamp),
              static_cast<QWidget *>(f->lineCutAfter), static_cast<QWidget *>(f->rbIndependent),
              static_cast<QWidget *>(f->rbMergeGroups), static_cast<QWidget *>(f->rbMergeAll),
              static_cast<QWidget *>(f->lblRampLength), static_cast<QWidget *>(f->sbRampLength),
              static_cast<QWidget *>(f->cbRampOuter), static_cast<QWidget *>(f->cbWobble_Scan),
              static_cast<QWidget *>(f->sbWobbleSize_Scan), static_cast<QWidget *>(f->sbWobbleStep_Scan),
              static_cast<QWidget *>(f->lblWobbleSize_Scan), static_cast<QWidget *>(f->lblWobbleStep_Scan),
              static_cast<QWidget *>(f->cbEnableDotWidthAdjust_Scan), static_cast<QWidget *>(f->sbDotWidth_Scan),
              static_cast<QWidget *>(f->lblDotWidth_Scan)})
            w->hide();
        f->cbFloodFill->setText(tr("Clean whole image"));
        f->cbFloodFill->setToolTip(tr("When enabled, cleans the entire image instead of just the recent passes"));
        f->lblNumPasses_Scan->setText(tr("Clean after # passes"));
    }

    showInterval(f, sub);
    showRamps(f, workingCopy, sub);

    f->sbNumPasses_Scan->setValue(sub.numPasses);
    showImage(f, workingCopy);
    f->cbEnableCleanUpPass->setChecked(workingCopy.cleanupPass);
    // useDotCorrection and dotWidth are stored once and shown on both the fill page and the image
    // page.
    f->cbEnableDotWidthAdjust_Scan->setChecked(sub.useDotCorrection);
    f->cbEnableDotWidthAdjust_Image->setChecked(sub.useDotCorrection);
    f->sbDotWidth_Scan->setValue(double(sub.dotWidth));
    f->sbDotWidth_Image->setValue(double(sub.dotWidth));
    f->sbImgAngle->setValue(int(sub.angle));
    f->cbImgBiDir->setChecked(sub.bidir);
    f->sbNumPasses_Image->setValue(sub.numPasses);
    f->sbHalftoneCells->setValue(double(workingCopy.cellsPerInch));
    f->sbHalftoneAngle->setValue(double(workingCopy.halftoneAngle));

    on_cbPassThrough_clicked(workingCopy.passThrough);
    // Images keep their dot delays in the pause fields.
    f->sbMinDotDelay->setValue(double(sub.startDelay));
    f->sbMaxDotDelay->setValue(double(sub.endDelay));

    if (sub.type == CutType_Image) {
        UpdateScanPattern(true, false);
        on_cbImgMode_currentIndexChanged(workingCopy.ditherMode);
    } else if (sub.type == CutType_Fill || sub.type == CutType_OffsetFill) {
        UpdateScanPattern(false, sub.type == CutType_OffsetFill);
    }

    f->cbWobble->setChecked(sub.wobbleEnable);
    f->cbWobble_Scan->setChecked(sub.wobbleEnable);
    f->sbWobbleStep->setValue(double(sub.wobbleStep));
    f->sbWobbleStep_Scan->setValue(double(sub.wobbleStep));
    f->sbWobbleSize->setValue(double(sub.wobbleSize));
    f->sbWobbleSize_Scan->setValue(double(sub.wobbleSize));
    // Wobble size and step can be edited only while wobble is on, on both pages alike.
    for (QWidget *w : {static_cast<QWidget *>(f->sbWobbleStep), static_cast<QWidget *>(f->sbWobbleStep_Scan),
                       static_cast<QWidget *>(f->sbWobbleSize), static_cast<QWidget *>(f->sbWobbleSize_Scan)})
        w->setEnabled(sub.wobbleEnable);

    TabsUpdateLimits();
    UpdateTabsUI();
    // Late for the same reason as in the laser editor: speed and power were enabled individually
    // above.
    if (linked)
        SetLayerControlsEnabled(false);
    showSubLayerHeader(*this);

    f->cbSubOutput->setVisible(!firstIsImage);
    // An image or a tool in first place rules out adding, removing, cloning or naming sub-layers.
    const bool firstPageless = firstIsImage || workingCopy.subLayer(0).type == CutType_Tool;
    setSubLayerButtonsVisible(f, !firstPageless);
    // An image layer in dither mode 10 is the exception: its tab strip is shown, though the
    // buttons hidden above stay hidden. A tool layer gets no strip.
    f->tabCuts->setVisible(!firstPageless || (firstIsImage && workingCopy.ditherMode == 10));

    // The same two fields that filled the dot delay boxes, this time cut to whole numbers: 2.7
    // shows as 2.
    f->sbStartDelay->setValue(int(sub.startDelay));
    f->sbEndDelay->setValue(int(sub.endDelay));
    // Comes before the flag is cleared, so that anything it sets off still counts as part of the
    // load.
    updateCleanupPass();
    updating = false;
}

void CutSettingEditGalvo::on_pbUnlink_clicked()
{
    workingCopy.linkPath.clear();
    LoadSettings();
}
