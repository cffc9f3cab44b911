// Storing the editor into its copy of the layer. The widgets read are those
// of the pane the sub-layer's type was showing (its type before this store).

#include "ui/dialogs/cutsettings/cutsettingedit.h"

#include "ui/dialogs/cutsettings/cutsettingfields.h"
#include "ui_cutsettingedit.h"
#include "ui_cutsettingeditgalvo.h"

using namespace cutsettings;

namespace {

// Carries what the widgets of either editor show into the dialog's working copy and then into the
// copy of the current palette row. Each store takes the shown sub-layer by value, notes the type
// it had, fills the value from the widgets belonging to that type, and puts it back in one step at
// the end. Settings of the whole layer go straight into the working copy, those of one pass go
// through the sub-layer value. The document's own layers are not written here.
bool isFillType(qint32 type)
{
    return type == CutType_Fill || type == CutType_OffsetFill;
}

// The sub-layer shown; an index out of range falls back to the first.
template <class Dialog>
CutSubLayer takeShownSubLayer(Dialog &d)
{
    // The corrected index stays in the dialog because writeBack later uses the same field to
    // decide where the sub-layer goes. With two sub-layers an index of 2 becomes 0, so both the
    // read and the write hit the first one.
    if (d.currentSubLayer < 0 || d.currentSubLayer >= d.workingCopy.subLayerCount())
        d.currentSubLayer = 0;
    // Returned by value, so changes to the result reach the working copy only through writeBack. A
    // store path that ends without that call loses its sub-layer changes.
    return d.workingCopy.subLayer(d.currentSubLayer);
}

// The combo boxes show nothing for a type or mode they do not offer (a tool
// sub-layer, an image mode of the other editor); the value stays.
inline void storeChoice(qint32 &field, int index)
{
    // A combo box with nothing selected reports -1, which must not end up in the field. Any other
    // index is stored as the value itself, so the order of the items in the box has to match the
    // type or mode numbers.
    if (index >= 0)
        field = index;
}

// A fill's interval: the lines per inch when the user typed them there.
template <class Dialog>
float storedLineInterval(const Dialog &d, float stored)
{
    const double perInch = d.form->sbLinesPerInch->value();
    // The test for a value above zero keeps the division defined. The result is in millimetres:
    // 254 lines per inch give 25.4 / 254 = 0.1.
    if (d.linesPerInchTyped && perInch > 0.0)
        return float(25.4 / perInch);
    // Without typed lines per inch the interval box decides, read with the interval's own display
    // factor and not the length factor.
    return storedFloat(d.form->sbInterval, stored, intervalFactor());
}

// Takes the type from before the store, since sub.type may already hold the newly chosen one while
// the widgets still show the old pane. Both forms need the plain and the _Image widgets under
// these names, or the template does not compile for them.
template <class Form>
void storeRampAndScanOrder(Form *f, CutSubLayer &sub, qint32 oldType)
{
    const float L = displayUnits().lengthFactor;
    if (oldType == CutType_Image) {
        sub.rampLength = storedFloat(f->sbRampLength_Image, sub.rampLength, L);
        // For an image no box is read for this switch, so it is cleared and a value left from an
        // earlier type does not survive.
        sub.rampOuter = false;
    } else {
        sub.rampLength = storedFloat(f->sbRampLength, sub.rampLength, L);
        sub.rampOuter = f->cbRampOuter->isChecked();
    }
    const bool image = oldType == CutType_Image;
    // The position in this array is the stored number: independent gives 0, merge groups 1, merge
    // all 2. Reordering the entries would change the meaning of settings already stored.
    const QRadioButton *order[] = {image ? f->rbIndependent_Image : f->rbIndependent,
                                   image ? f->rbMergeGroups_Image : f->rbMergeGroups,
                                   image ? f->rbMergeAll_Image : f->rbMergeAll};
    // The first checked button wins. If none is checked, scanOpt keeps the value it had.
    for (int i = 0; i < 3; ++i) {
        if (order[i]->isChecked()) {
            sub.scanOpt = i;
            break;
        }
    }
}

// The tab switch and the perforation belong to the one sub-layer, while tab size, count, spacing
// and placement are kept on the layer and so are shared by all its sub-layers.
template <class Form>
void storeTabsAndPerforation(Form *f, CutSetting &layer, CutSubLayer &sub)
{
    const float L = displayUnits().lengthFactor;
    // A linked layer's group is not checkable and then reads as unchecked;
    // its switch stays as it was.
    if (f->grp_Tabs->isCheckable())
        sub.tabsEnabled = f->grp_Tabs->isChecked();
    layer.manualTabs = f->rbTabsManual->isChecked();
    layer.tabSize = storedFloat(f->sbTabSize, layer.tabSize, L);
    layer.tabCutPower = storedFloat(f->sbTabCutPower, layer.tabCutPower);
    layer.skipInnerTabs = f->cbSkipInner->isChecked();
    layer.tabsUseSpacing = f->rbTabUseSpacing->isChecked();
    layer.tabCount = storedInt(f->sbTabCount, layer.tabCount);
    layer.tabCountMax = storedInt(f->sbTabCountMax, layer.tabCountMax);
    layer.limitMaxTabs = f->cbTabsLimitMax->isChecked();
    layer.tabSpacing = storedFloat(f->sbTabSpacing, layer.tabSpacing, L);

    sub.perforate = f->cbPerforationMode->isChecked();
    // The two lengths are read only while perforation is on. Switching it off leaves the stored
    // lengths alone, so they are still there when it is switched on again.
    if (sub.perforate) {
        sub.perfLen = storedFloat(f->sbPerfCut, sub.perfLen, L);
        sub.perfSkip = storedFloat(f->sbPerfSkip, sub.perfSkip, L);
    }
}

// Called only for a sub-layer that was an image before the store. Halftone cells and halftone
// angle go to the layer; interval, angle and scan direction go to the sub-layer.
template <class Form>
void storeImageGeometry(Form *f, CutSetting &layer, CutSubLayer &sub)
{
    sub.interval = storedFloat(f->sbImgInterval, sub.interval, intervalFactor());
    sub.angle = storedFloat(f->sbImgAngle, sub.angle);
    layer.cellsPerInch = storedFloat(f->sbHalftoneCells, layer.cellsPerInch);
    layer.halftoneAngle = storedFloat(f->sbHalftoneAngle, layer.halftoneAngle);
    sub.bidir = f->cbImgBiDir->isChecked();
}

// The common end of both stores. It relies on takeShownSubLayer having brought currentSubLayer
// into range, as the index is used here without a test.
template <class Dialog>
void writeBack(Dialog &d, const CutSubLayer &sub)
{
    d.workingCopy.subLayer(d.currentSubLayer) = sub;
    // Comes after the assignment so that the layer's flag is worked out with the new sub-layer in
    // place.
    d.workingCopy.updateTabsFlag();
    // paletteRowChanged selects rows from layerCopies, so without this step the edits would be
    // gone when the user returns to the row. When no row is current, only the working copy gets
    // them.
    if (d.currentLayer >= 0 && d.currentLayer < d.layerCopies.size())
        d.layerCopies[d.currentLayer] = d.workingCopy;
}

} // namespace

// The laser editor's store. Options that depend on the machine are read only if the protocol
// offers them; otherwise the sub-layer keeps its values, so editing with another device, or with
// none, does not wipe them.
void CutSettingEdit::SaveSettings()
{
    Ui::CutSettingEdit *f = form;
    const Units &u = displayUnits();
    const float L = u.lengthFactor;
    const float S = u.speedFactor;
    const Protocol *p = protocol;
    // A reference, so each layer field below changes the working copy at once, unlike the fields
    // of sub.
    CutSetting &layer = workingCopy;

    layer.name = f->leLayerName->text();
    CutSubLayer sub = takeShownSubLayer(*this);
    // Must be taken before the type combo is read. When the user turns a line into a fill,
    // sub.type becomes the fill type further down, but the passes and offsets typed so far are
    // still in the line's boxes, and these are the ones to read.
    const qint32 oldType = sub.type;

    sub.suboutput = f->cbSubOutput->isChecked();
    sub.speed = storedFloat(f->sbSpeed, sub.speed, S);
    sub.defaultSpeed = f->cbDefaultSpeed->isChecked();
    sub.minPower = storedFloat(f->sbMinPower, sub.minPower);
    sub.maxPower = storedFloat(f->sbMaxPower, sub.maxPower);
    sub.defaultPower1 = f->cbDefaultPower->isChecked();
    sub.minPower2 = storedFloat(f->sbMinPower_L2, sub.minPower2);
    sub.maxPower2 = storedFloat(f->sbMaxPower_L2, sub.maxPower2);
    sub.defaultPower2 = f->cbDefaultPower_L2->isChecked();
    sub.kerf = storedFloat(f->sbKerf, sub.kerf, L);
    sub.enableLaser1 = f->rbLaser1->isChecked();
    sub.enableLaser2 = f->rbLaser2->isChecked();

    // The mode combo is not read in this branch, so an image sub-layer stays an image. The Z step
    // per pass is set to zero, as no box is read for it here.
    if (oldType == CutType_Image) {
        sub.numPasses = storedInt(f->sbNumPasses_Image, sub.numPasses);
        sub.zOffset = storedFloat(f->sbZOffset_Img, sub.zOffset, L);
        sub.zPerPass = 0.0f;
        sub.uOffset = storedFloat(f->sbUOffset_Img, sub.uOffset, L);
    } else {
        // Only the stored type changes here. The branches below go on testing oldType, and the new
        // type's widgets count from the next store on.
        storeChoice(sub.type, f->cbCutMode->currentIndex());
        if (isFillType(oldType)) {
            sub.numPasses = storedInt(f->sbNumPasses_Scan, sub.numPasses);
            sub.zPerPass = storedFloat(f->sbZPassStep_Scan, sub.zPerPass, L);
            sub.zOffset = storedFloat(f->sbZOffset_Scan, sub.zOffset, L);
            sub.uOffset = storedFloat(f->sbUOffset_Scan, sub.uOffset, L);
        } else {
            // Lines end up here, and so does every other type that is neither image nor fill. Only
            // this branch reads the overcut; the others keep the stored one.
            sub.numPasses = storedInt(f->sbNumPasses, sub.numPasses);
            sub.zPerPass = storedFloat(f->sbZPassStep, sub.zPerPass, L);
            sub.zOffset = storedFloat(f->sbZOffset, sub.zOffset, L);
            sub.overcut = storedFloat(f->sbOvercut, sub.overcut, L);
            sub.uOffset = storedFloat(f->sbUOffset, sub.uOffset, L);
        }
    }

    // Two different check boxes feed the same field, depending on the machine. The DCC value is
    // read only in the first case and otherwise stays.
    if (isFaelitePro(p)) {
        sub.forceConstantPower = f->cbHighPower->isChecked();
        sub.dccValue = storedFloat(f->sbDCCValue, sub.dccValue);
    } else {
        sub.forceConstantPower = f->cbConstantPower->isChecked();
    }

    layer.doOutput = f->cbOutput->isChecked();
    sub.runBlower = f->cbAirAssist->isChecked();
    sub.autoBlower = f->cbAutoAirAssist->isChecked();
    // The protocol pointer may be null, hence the test before each question put to it.
    if (p && p->supportsAirAssistPower()) {
        sub.blowerSpeedOverride = f->cbAirAssistPowerOverride->isChecked();
        sub.blowerSpeedPercent = storedFloat(f->sbAirAssistPower, sub.blowerSpeedPercent);
    }

    sub.enableCutThroughStart = f->cbCutThroughStart->isChecked();
    sub.enableCutThroughEnd = f->cbCutThroughEnd->isChecked();
    sub.startDelay = storedFloat(f->sbStartPause, sub.startDelay);
    sub.endDelay = storedFloat(f->sbEndPause, sub.endDelay);
    sub.throughPower = storedFloat(f->sbThroughPower, sub.throughPower);

    if (p && p->supportsFrequencyOverride()) {
        // Starts with the line pane's widgets and swaps them for an image or a fill, so a type
        // without widgets of its own here also reads the line pair.
        const QCheckBox *override = f->cbOverrideFrequency;
        const QDoubleSpinBox *frequency = f->sbFrequency;
        if (oldType == CutType_Image) {
            override = f->cbOverrideFrequency_Img;
            frequency = f->sbFrequency_Img;
        } else if (isFillType(oldType)) {
            override = f->cbOverrideFrequency_Scan;
            frequency = f->sbFrequency_Scan;
        }
        sub.overrideFrequency = override->isChecked();
        sub.frequency = storedFrequency(frequency, sub.frequency);
    }

    if (p && p->supportsPPI()) {
        if (oldType == CutType_Line) {
            sub.enablePPI = f->cbEnablePPI->isChecked();
            sub.PPI = storedInt(f->sbPPI, sub.PPI);
        } else if (isFillType(oldType)) {
            sub.enablePPI = f->cbEnablePPI_Scan->isChecked();
            sub.PPI = storedInt(f->sbPPI_Scan, sub.PPI);
        } else {
            // Types other than line and fill get PPI switched off, but the PPI number itself is
            // kept.
            sub.enablePPI = false;
        }
    }

    sub.crossHatch = f->cbCrossHatch->isChecked();
    storeRampAndScanOrder(f, sub, oldType);

    sub.leadIn = f->cbLeadIn->isChecked();
    sub.leadOut = f->cbLeadOut->isChecked();
    sub.leadAngle = storedFloat(f->sbLeadAngle, sub.leadAngle);
    sub.leadLength = storedFloat(f->sbLeadLength, sub.leadLength, L);
    // If neither button is checked, the lead style stays as it was.
    if (f->rbLeadArc->isChecked())
        sub.leadStyle = 1;
    else if (f->rbLeadLine->isChecked())
        sub.leadStyle = 0;

    storeTabsAndPerforation(f, layer, sub);

    if (p && p->supportsDotMode()) {
        sub.dotMode = f->cbDotMode->isChecked();
        sub.dotTime = storedFloat(f->sbDotTime, sub.dotTime);
        sub.dotSpacing = storedFloat(f->sbDotSpacing, sub.dotSpacing);
    }

    layer.negative = f->cbNegative->isChecked();
    layer.passThrough = f->cbPassThrough->isChecked();
    storeChoice(layer.ditherMode, f->cbImgMode->currentIndex());

    // Interval, angle, overscan and direction have one set of widgets for images and another for
    // the rest. Reading the wrong set would put values of a hidden pane into the sub-layer.
    if (oldType == CutType_Image) {
        storeImageGeometry(f, layer, sub);
        sub.overscan = f->cbOverscan_Image->isChecked();
        sub.overscanPercent = storedFloat(f->sbOverscan_Image, sub.overscanPercent);
        sub.useDotCorrection = f->cbDotSizeCorrection_Img->isChecked();
        sub.dotWidth = storedFloat(f->sbDotSize_Img, sub.dotWidth);
    } else {
        sub.interval = storedLineInterval(*this, sub.interval);
        sub.angle = storedFloat(f->sbAngle, sub.angle);
        sub.overscan = f->cbOverscan->isChecked();
        sub.overscanPercent = storedFloat(f->sbOverscan, sub.overscanPercent);
        sub.floodFill = f->cbFloodFill->isChecked();
        sub.bidir = f->cbBiDirectional->isChecked();
    }

    layer.dpi = storedFloat(f->sbImgDPI, layer.dpi);

    // Runs after the override block on purpose of order: with this flag set, the pulse frequency
    // box has the last word on sub.frequency.
    if (deviceFlag(p, "EnableQPulse")) {
        sub.QPulseWidth = storedFloat(f->sbQPulseWidth, sub.QPulseWidth);
        sub.frequency = storedFrequency(f->sbPulseFrequency, sub.frequency);
    }

    writeBack(*this, sub);
}

// The galvo editor's store. It follows the same steps as the laser one but adds the layer's global
// repeat, the galvo timings, dot delays and wobble, and it has a second exit for one image mode.
void CutSettingEditGalvo::SaveSettings()
{
    Ui::CutSettingEditGalvo *f = form;
    const Units &u = displayUnits();
    const float L = u.lengthFactor;
    const Protocol *p = protocol;
    CutSetting &layer = workingCopy;

    layer.name = f->leLayerName->text();
    layer.globalRepeat = storedInt(f->sbNumPasses_global, layer.globalRepeat);
    CutSubLayer sub = takeShownSubLayer(*this);
    const qint32 oldType = sub.type;

    sub.suboutput = f->cbSubOutput->isChecked();
    // A speed above the machine's maximum shows as the limit and stays as it
    // was until the user changes the box.
    sub.speed = storedFloat(f->sbSpeed, sub.speed, u.speedFactor);
    sub.minPower = storedFloat(f->sbMinPower, sub.minPower);
    sub.maxPower = storedFloat(f->sbMaxPower, sub.maxPower);
    sub.kerf = storedFloat(f->sbKerf, sub.kerf, L);

    if (oldType == CutType_Image) {
        sub.numPasses = storedInt(f->sbNumPasses_Image, sub.numPasses);
        // Both per-pass steps are cleared for an image. The angle is read from a box again only in
        // the early exit further down.
        sub.zPerPass = 0.0f;
        sub.anglePerPass = 0.0f;
    } else {
        storeChoice(sub.type, f->cbCutMode->currentIndex());
        if (isFillType(oldType)) {
            sub.numPasses = storedInt(f->sbNumPasses_Scan, sub.numPasses);
            // Only a plain fill reads the angle per pass. An offset fill keeps the stored angle,
            // which counts again if the type is changed back.
            if (oldType == CutType_Fill)
                sub.anglePerPass = storedFloat(f->sbAnglePerPass, sub.anglePerPass);
        } else {
            sub.numPasses = storedInt(f->sbNumPasses, sub.numPasses);
        }
    }

    layer.doOutput = f->cbOutput->isChecked();
    if (p) {
        if (p->supportsFrequencyOverride())
            sub.frequency = storedFrequency(f->sbFrequency, sub.frequency);
        if (p->supportsQPulseWidth())
            sub.QPulseWidth = storedFloat(f->sbQPulseWidth, sub.QPulseWidth);
        // Both answers must be yes, the protocol's support and the presence of the port, before
        // the check box is believed.
        if (p->supportsLaser2Port() && p->hasLaser2Port())
            sub.useAltSource = f->cbUseLaser2->isChecked();
    }

    // While the override is off the fields show the machine's values, which
    // must not replace the sub-layer's own.
    sub.OverrideGalvoTimings = f->cbOverrideTiming->isChecked();
    // storeTimingFirst lets the fields through even though the override box is unchecked. With
    // both false, all eight stored timings stay untouched.
    if (sub.OverrideGalvoTimings || storeTimingFirst) {
        sub.LaserOn_TC = storedInt(f->sbLaserOnTC, sub.LaserOn_TC);
        sub.LaserOff_TC = storedInt(f->sbLaserOffTC, sub.LaserOff_TC);
        sub.End_TC = storedInt(f->sbEndTC, sub.End_TC);
        sub.Polygon_TC = storedInt(f->sbPolyTC, sub.Polygon_TC);
        sub.JumpSpeed = storedFloat(f->sbJumpSpeed, sub.JumpSpeed);
        sub.MinJumpDelay = storedInt(f->sbMinJumpDelay, sub.MinJumpDelay);
        sub.MaxJumpDelay = storedInt(f->sbMaxJumpDelay, sub.MaxJumpDelay);
        sub.JumpDistLimit = storedFloat(f->sbJumpDistLimit, sub.JumpDistLimit);
    }

    sub.startDelay = storedFloat(f->sbStartDelay, sub.startDelay);
    sub.endDelay = storedFloat(f->sbEndDelay, sub.endDelay);
    sub.crossHatch = f->cbCrossHatch->isChecked();
    storeRampAndScanOrder(f, sub, oldType);
    storeTabsAndPerforation(f, layer, sub);

    layer.negative = f->cbNegative->isChecked();
    layer.passThrough = f->cbPassThrough->isChecked();
    storeChoice(layer.ditherMode, f->cbImgMode->currentIndex());
    layer.cleanupPass = f->cbEnableCleanUpPass->isChecked();

    if (oldType == CutType_Image) {
        storeImageGeometry(f, layer, sub);
        // An image keeps its dot delays in the same two fields as the start and end delay. This
        // later store replaces what was read from the delay boxes above, so it has to stay behind
        // them.
        sub.startDelay = storedFloat(f->sbMinDotDelay, sub.startDelay);
        sub.endDelay = storedFloat(f->sbMaxDotDelay, sub.endDelay);
        sub.dotWidth = storedFloat(f->sbDotWidth_Image, sub.dotWidth);
        sub.useDotCorrection = f->cbEnableDotWidthAdjust_Image->isChecked();
        // The mode was stored from the combo just above, so a mode picked in this very store
        // already counts.
        if (layer.ditherMode == 10 && !layer.passThrough) {
            sub.anglePerPass = storedFloat(f->sbAnglePerPass_Img, sub.anglePerPass);
            layer.dpi = storedFloat(f->sbImgDPI, layer.dpi);
            // This exit skips the common end of the method and therefore has to write back itself;
            // without the call the sub-layer's changes would be dropped.
            writeBack(*this, sub);
            return;
        }
    } else {
        sub.interval = storedLineInterval(*this, sub.interval);
        sub.angle = storedFloat(f->sbAngle, sub.angle);
        sub.floodFill = f->cbFloodFill->isChecked();
        sub.bidir = f->cbBiDirectional->isChecked();
        sub.dotWidth = storedFloat(f->sbDotWidth_Scan, sub.dotWidth);
        sub.useDotCorrection = f->cbEnableDotWidthAdjust_Scan->isChecked();
    }

    layer.dpi = storedFloat(f->sbImgDPI, layer.dpi);

    // Lines and fills have their own wobble widgets. Any other type keeps its stored wobble
    // values.
    if (oldType == CutType_Line) {
        sub.wobbleEnable = f->cbWobble->isChecked();
        sub.wobbleStep = storedFloat(f->sbWobbleStep, sub.wobbleStep);
        sub.wobbleSize = storedFloat(f->sbWobbleSize, sub.wobbleSize);
    } else if (isFillType(oldType)) {
        sub.wobbleEnable = f->cbWobble_Scan->isChecked();
        sub.wobbleStep = storedFloat(f->sbWobbleStep_Scan, sub.wobbleStep);
        sub.wobbleSize = storedFloat(f->sbWobbleSize_Scan, sub.wobbleSize);
        // Offset fills share the wobble boxes but not this switch, so their stored value stays.
        if (oldType == CutType_Fill)
            sub.autoRotate = f->cbAutoRotate->isChecked();
    }

    writeBack(*this, sub);
}
