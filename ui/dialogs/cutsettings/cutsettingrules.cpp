// The rules that tie the editors' controls together.

#include "ui/dialogs/cutsettings/cutsettingedit.h"

#include "ui/dialogs/cutsettings/cutsettingfields.h"
#include "ui_cutsettingedit.h"
#include "ui_cutsettingeditgalvo.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

using namespace cutsettings;

namespace {

// Returns false when no sub-layer is selected, so callers can ask at any time. It is a template
// because both dialogs hold their own currentSubLayer and workingCopy.
template <class Dialog>
bool offsetFillShown(const Dialog &d)
{
    const int i = d.currentSubLayer;
    // The two range tests must come first: an index of -1, or one left past the end after
    // sub-layers shrink, would otherwise reach subLayer().
    return i >= 0 && i < d.workingCopy.subLayerCount() && d.workingCopy.subLayer(i).type == CutType_OffsetFill;
}

// Pass-through engraves the picture as it is: threshold, at the file's own
// resolution, along a whole axis.
template <class Form>
void applyPassThrough(Form *f, bool checked)
{
    // Both generated forms use these widget names, so one template serves the two dialogs;
    // renaming a widget in just one form stops that dialog from compiling.
    QRadioButton *grouping[] = {f->rbMergeAll_Image, f->rbMergeGroups_Image, f->rbIndependent_Image};
    if (checked) {
        // The mode that was chosen before is not remembered. Unchecking pass-through later unlocks
        // the list but leaves it at index 0.
        f->cbImgMode->setCurrentIndex(0);
        f->cbImgMode->setEnabled(false);
        f->sbImgDPI->setEnabled(false);
        f->sbImgInterval->setEnabled(false);
        f->sbRampLength_Image->setEnabled(false);
        for (QRadioButton *r : grouping)
            r->setEnabled(false);
        const int angle = f->sbImgAngle->value();
        // Rounds to the nearest quarter turn with integer division: 130 gives 175 / 90 = 1, so 90,
        // while 135 gives 180 / 90 = 2, so 180. Angles already on an axis are left alone, and the
        // old angle is not restored on unchecking.
        if (angle % 90 != 0)
            f->sbImgAngle->setValue((angle + 45) / 90 * 90);
    } else {
        f->cbImgMode->setEnabled(true);
        f->cbImgBiDir->setEnabled(true);
        f->sbImgDPI->setEnabled(true);
        f->sbImgInterval->setEnabled(true);
        // The ramp length belongs to mode 0 only, so it follows the current mode here instead of
        // being switched on with the rest.
        f->sbRampLength_Image->setEnabled(f->cbImgMode->currentIndex() == 0);
        for (QRadioButton *r : grouping)
            r->setEnabled(true);
    }
}


// Positive kerf offsets cut outside the shape, negative inside it.
template <class Dialog>
QString kerfDirection(double kerf)
{
    // Dialog cannot be deduced from a plain double, so callers name it; it decides under which
    // class the translated text is looked up. Exactly zero falls through to the last return.
    if (kerf > 0.0)
        return Dialog::tr("Outward", "kerf offset outward from shape");
    if (kerf < 0.0)
        return Dialog::tr("Inward", "kerf offset inward toward shape");
    return Dialog::tr("(off)", "no kerf offset");
}

// A negative Z offset lifts the head out of the material.
QString zDirection(double value)
{
    if (value < 0.0)
        return CutSettingEdit::tr("Out", "Z axis (vertical) offset is out of material");
    if (value > 0.0)
        return CutSettingEdit::tr("In", "Z axis (vertical) offset is into material");
    return CutSettingEdit::tr("(none)", "no Z offset");
}

// The partner of a power pair follows when the edited box passes it; it is
// set with the guard raised so that it starts nothing itself.
template <class Dialog>
void followPower(Dialog &d, QDoubleSpinBox *edited, QDoubleSpinBox *partner, float CutSubLayer::*field,
                 float CutSubLayer::*partnerField, bool editedIsMax)
{
    // While the guard is up a change comes from code, not from the user, so neither the sub-layer
    // nor the partner box is touched.
    if (d.updating)
        return;
    // The clamp turns an index of -1 into the first sub-layer and one past the end into the last.
    // It relies on the working copy holding at least one sub-layer.
    CutSubLayer &sub = d.workingCopy.subLayer(std::clamp(d.currentSubLayer, 0, d.workingCopy.subLayerCount() - 1));
    const double value = edited->value();
    sub.*field = float(value);
    // Equal values count as in order. With a minimum of 50, editing the maximum to 30 pulls the
    // minimum down to 30; with a maximum of 40, editing the minimum to 60 lifts the maximum to 60.
    const bool passed = editedIsMax ? partner->value() > value : partner->value() < value;
    if (!passed)
        return;
    d.updating = true;
    partner->setValue(value);
    // The partner's field has to be written here, because setValue() does not emit editingFinished
    // and the partner's own handler therefore never runs.
    sub.*partnerField = float(value);
    d.updating = false;
}

// Resolution and line interval describe one spacing; each sets the other.
template <class Dialog>
void dpiChanged(Dialog &d, int dpi)
{
    // A zero or negative resolution has no spacing, and zero would divide by zero below, so the
    // interval box keeps its last value.
    if (d.updating || dpi <= 0)
        return;
    // setValue() emits valueChanged before it returns, which would run imageIntervalChanged and
    // work the resolution out again from a rounded interval. For example, 300 DPI is 0.08467 mm;
    // were that rounded to 0.085, the way back would give 299.
    d.updating = true;
    // 25.4 is the number of millimetres in an inch, so 254 DPI is 0.1 mm. intervalFactor() then
    // turns millimetres into the unit the box shows.
    d.form->sbImgInterval->setValue(25.4 / double(dpi) * intervalFactor());
    d.updating = false;
}

template <class Dialog>
void imageIntervalChanged(Dialog &d, double shown)
{
    // The box holds the displayed unit, so it goes back to millimetres before any arithmetic.
    const double mm = shown / intervalFactor();
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // values.
    if (d.updating || !(mm > 0.0))
        return;
    d.updating = true;
    // The resolution box takes whole numbers, so the result is rounded, not cut off: 0.07 mm is
    // 362.86 DPI and becomes 363.
    d.form->sbImgDPI->setValue(int(std::lround(25.4 / mm)));
    d.updating = false;
}

template <class Dialog>
void linesPerInchChanged(Dialog &d, double linesPerInch)
{
    if (d.updating || !(linesPerInch > 0.0))
        return;
    // Records which of the two boxes the user edited last. It is set after the guard test, so a
    // value that merely follows from the other box never changes it.
    d.linesPerInchTyped = true;
    d.updating = true;
    // The interval handler this triggers returns at its guard test before it can clear
    // linesPerInchTyped.
    d.form->sbInterval->setValue(25.4 / linesPerInch * intervalFactor());
    d.updating = false;
}

template <class Dialog>
void intervalChanged(Dialog &d, double shown)
{
    const double mm = shown / intervalFactor();
    if (d.updating || !(mm > 0.0))
        return;
    // An interval typed by the user takes over as the leading value; the lines per inch are
    // derived from it below.
    d.linesPerInchTyped = false;
    d.updating = true;
    d.form->sbLinesPerInch->setValue(25.4 / mm);
    d.updating = false;
}

// The list holds base class pointers, so spin boxes, labels and radio buttons can be mixed in one
// braced call.
void enableAll(std::initializer_list<QWidget *> widgets, bool enabled)
{
    for (QWidget *w : widgets)
        w->setEnabled(enabled);
}

} // namespace

// Dot mode and perforation exclude each other in the laser editor.
void CutSettingEdit::on_cbPerforationMode_clicked(bool checked)
{
    form->sbPerfCut->setEnabled(checked);
    form->sbPerfSkip->setEnabled(checked);
    if (checked) {
        // setChecked() does not emit clicked, so on_cbDotMode_clicked will not run and the dot
        // fields have to be disabled by hand.
        form->cbDotMode->setChecked(false);
        form->sbDotTime->setEnabled(false);
        form->sbDotSpacing->setEnabled(false);
    }
}

// Mirror of the perforation handler. Switching dot mode off leaves perforation as it is, so both
// can be off together.
void CutSettingEdit::on_cbDotMode_clicked(bool checked)
{
    form->sbDotTime->setEnabled(checked);
    form->sbDotSpacing->setEnabled(checked);
    if (checked) {
        form->cbPerforationMode->setChecked(false);
        form->sbPerfCut->setEnabled(false);
        form->sbPerfSkip->setEnabled(false);
    }
}

// Perforation touches only its own two fields in this dialog.
void CutSettingEditGalvo::on_cbPerforationMode_clicked(bool checked)
{
    form->sbPerfCut->setEnabled(checked);
    form->sbPerfSkip->setEnabled(checked);
}

// Flood fill orders the lines itself; grouping does not apply then.
void CutSettingEdit::on_cbFloodFill_stateChanged(int state)
{
    const bool flood = state != Qt::Unchecked;
    // Offset fill also rules grouping out, so turning flood fill off does not bring the buttons
    // back while the current sub-layer is an offset fill.
    const bool grouping = !flood && !offsetFillShown(*this);
    form->rbIndependent->setEnabled(grouping);
    form->rbMergeGroups->setEnabled(grouping);
    form->rbMergeAll->setEnabled(grouping);
    const QString tip = tr("To change fill grouping, disable Flood Fill in the Advanced tab");
    // The hint appears only when flood fill is the cause. Buttons disabled by offset fill alone
    // keep their normal tips, which are held in the tip members for this purpose.
    form->rbIndependent->setToolTip(flood ? tip : tipIndependent);
    form->rbMergeGroups->setToolTip(flood ? tip : tipMergeGroups);
    form->rbMergeAll->setToolTip(flood ? tip : tipMergeAll);
}

void CutSettingEditGalvo::on_cbFloodFill_stateChanged(int state)
{
    // Same rule as in the laser editor, but the tool tips stay unchanged.
    const bool grouping = state == Qt::Unchecked && !offsetFillShown(*this);
    form->rbIndependent->setEnabled(grouping);
    form->rbMergeGroups->setEnabled(grouping);
    form->rbMergeAll->setEnabled(grouping);
}

void CutSettingEdit::on_cbPassThrough_clicked(bool checked)
{
    applyPassThrough(form, checked);
}

void CutSettingEditGalvo::on_cbPassThrough_clicked(bool checked)
{
    applyPassThrough(form, checked);
}

// The pierce power applies while either end pierces; a machine with a
// pierce power but no pauses of its own pauses only where it pierces.
void CutSettingEdit::on_cbCutThroughStart_clicked(bool checked)
{
    // Both boxes are read because the power field is shared: unchecking the start must not disable
    // it while the end still pierces. clicked is emitted after the box has changed, so isChecked()
    // is already current.
    const bool either = form->cbCutThroughStart->isChecked() || form->cbCutThroughEnd->isChecked();
    form->label_throughPower->setEnabled(either);
    form->sbThroughPower->setEnabled(either);
    // Without a protocol, or with one that has pauses of its own, the pause field is left as it
    // was. Otherwise it follows this end alone, not the combined state.
    if (protocol && protocol->supportsCutThrough() && !protocol->supportsStartPause()) {
        form->label_startPause->setEnabled(checked);
        form->sbStartPause->setEnabled(checked);
    }
}

void CutSettingEdit::on_cbCutThroughEnd_clicked(bool checked)
{
    const bool either = form->cbCutThroughStart->isChecked() || form->cbCutThroughEnd->isChecked();
    form->label_throughPower->setEnabled(either);
    form->sbThroughPower->setEnabled(either);
    if (protocol && protocol->supportsCutThrough() && !protocol->supportsStartPause()) {
        form->label_endPause->setEnabled(checked);
        form->sbEndPause->setEnabled(checked);
    }
}

void CutSettingEdit::on_sbKerf_valueChanged(double kerf)
{
    form->lblKerfDir->setText(kerfDirection<CutSettingEdit>(kerf));
}

void CutSettingEditGalvo::on_sbKerf_valueChanged(double kerf)
{
    UpdateKerfLabel(float(kerf));
}

// Only the sign of the value picks the text, so the narrowing to float makes no difference to the
// label for ordinary offsets.
void CutSettingEditGalvo::UpdateKerfLabel(float kerf)
{
    form->lblKerfDir->setText(kerfDirection<CutSettingEditGalvo>(double(kerf)));
}

void CutSettingEdit::on_sbZOffset_valueChanged(double value)
{
    form->lblZOffsetDir->setText(zDirection(value));
}

void CutSettingEdit::on_sbZOffset_Scan_valueChanged(double value)
{
    form->lblScanZOffsetDir->setText(zDirection(value));
}

void CutSettingEdit::on_sbZOffset_Img_valueChanged(double value)
{
    form->lblImgZOffsetDir->setText(zDirection(value));
}

// The step per pass uses the same sign convention and wording as the Z offset.
void CutSettingEdit::on_sbZPassStep_valueChanged(double value)
{
    form->lblZStepDir->setText(zDirection(value));
}

void CutSettingEdit::on_sbZPassStep_Scan_valueChanged(double value)
{
    form->lblScanZStepDir->setText(zDirection(value));
}

// Runs on Enter or loss of focus, not on each keystroke. Typing 50 would otherwise pass through 5
// and drag a minimum of 20 down with it.
void CutSettingEdit::on_sbMaxPower_editingFinished()
{
    followPower(*this, form->sbMaxPower, form->sbMinPower, &CutSubLayer::maxPower, &CutSubLayer::minPower, true);
}

// The false tells followPower that the minimum was edited, so the maximum is raised when it lies
// below the new value.
void CutSettingEdit::on_sbMinPower_editingFinished()
{
    followPower(*this, form->sbMinPower, form->sbMaxPower, &CutSubLayer::minPower, &CutSubLayer::maxPower, false);
}

// The second laser's pair lives in fields of its own, so its limits never move those of the first.
void CutSettingEdit::on_sbMaxPower_L2_editingFinished()
{
    followPower(*this, form->sbMaxPower_L2, form->sbMinPower_L2, &CutSubLayer::maxPower2, &CutSubLayer::minPower2,
                true);
}

void CutSettingEdit::on_sbMinPower_L2_editingFinished()
{
    followPower(*this, form->sbMinPower_L2, form->sbMaxPower_L2, &CutSubLayer::minPower2, &CutSubLayer::maxPower2,
                false);
}

void CutSettingEditGalvo::on_sbMaxPower_editingFinished()
{
    followPower(*this, form->sbMaxPower, form->sbMinPower, &CutSubLayer::maxPower, &CutSubLayer::minPower, true);
}

void CutSettingEditGalvo::on_sbMinPower_editingFinished()
{
    followPower(*this, form->sbMinPower, form->sbMaxPower, &CutSubLayer::minPower, &CutSubLayer::maxPower, false);
}

void CutSettingEdit::on_sbImgDPI_valueChanged(int dpi)
{
    dpiChanged(*this, dpi);
}

void CutSettingEditGalvo::on_sbImgDPI_valueChanged(int dpi)
{
    dpiChanged(*this, dpi);
}

void CutSettingEdit::on_sbImgInterval_valueChanged(double interval)
{
    imageIntervalChanged(*this, interval);
}

void CutSettingEditGalvo::on_sbImgInterval_valueChanged(double interval)
{
    imageIntervalChanged(*this, interval);
}

void CutSettingEdit::on_sbLinesPerInch_valueChanged(double linesPerInch)
{
    linesPerInchChanged(*this, linesPerInch);
}

void CutSettingEditGalvo::on_sbLinesPerInch_valueChanged(double linesPerInch)
{
    linesPerInchChanged(*this, linesPerInch);
}

void CutSettingEdit::on_sbInterval_valueChanged(double interval)
{
    intervalChanged(*this, interval);
}

void CutSettingEditGalvo::on_sbInterval_valueChanged(double interval)
{
    intervalChanged(*this, interval);
}

void CutSettingEdit::on_sbRampLength_valueChanged(double length)
{
    // A ramp of length zero is no ramp, so the outer option has nothing to act on.
    form->cbRampOuter->setEnabled(length != 0.0);
}

void CutSettingEditGalvo::on_sbRampLength_valueChanged(double length)
{
    form->cbRampOuter->setEnabled(length != 0.0);
}

void CutSettingEdit::on_cbOverrideFrequency_stateChanged(int state)
{
    form->sbFrequency->setEnabled(state != Qt::Unchecked);
}

void CutSettingEdit::on_cbOverrideFrequency_Scan_stateChanged(int state)
{
    form->sbFrequency_Scan->setEnabled(state != Qt::Unchecked);
}

void CutSettingEdit::on_cbOverrideFrequency_Img_stateChanged(int state)
{
    form->sbFrequency_Img->setEnabled(state != Qt::Unchecked);
}

void CutSettingEdit::on_cbDotSizeCorrection_Img_stateChanged(int state)
{
    form->sbDotSize_Img->setEnabled(state != Qt::Unchecked);
}

void CutSettingEdit::on_cbLeadIn_clicked()
{
    // Lead-in and lead-out share one set of angle, length and shape controls, which stay enabled
    // until both are off.
    const bool leads = form->cbLeadIn->isChecked() || form->cbLeadOut->isChecked();
    enableAll({form->sbLeadAngle, form->sbLeadLength, form->rbLeadLine, form->rbLeadArc}, leads);
}

void CutSettingEdit::on_cbLeadOut_clicked()
{
    // The shared handler reads both boxes itself and takes no argument, so it gives the right
    // result whichever one was clicked.
    on_cbLeadIn_clicked();
}

void CutSettingEdit::on_cbAirAssist_stateChanged(int state)
{
    const bool air = state != Qt::Unchecked;
    form->cbAutoAirAssist->setEnabled(air);
    form->cbAirAssistPowerOverride->setEnabled(air);
    // The power field needs both boxes. Switching air assist back on with the override still
    // checked enables it again at once.
    const bool power = air && form->cbAirAssistPowerOverride->isChecked();
    form->lblAirAssistPower->setEnabled(power);
    form->sbAirAssistPower->setEnabled(power);
}

// Air assist is not consulted here; its own handler disables the override box while air is off, so
// a user cannot toggle it then.
void CutSettingEdit::on_cbAirAssistPowerOverride_stateChanged(int state)
{
    form->lblAirAssistPower->setEnabled(state != Qt::Unchecked);
    form->sbAirAssistPower->setEnabled(state != Qt::Unchecked);
}

// The controller's own speed and power apply instead of the boxes'.
void CutSettingEdit::on_cbDefaultSpeed_stateChanged(int state)
{
    // Checking the box disables the field, the reverse of the other check boxes here. On a
    // controller without a default speed the field's state is left alone.
    if (protocol && protocol->supportsDefaultSpeed())
        form->sbSpeed->setEnabled(state == Qt::Unchecked);
}

void CutSettingEdit::on_cbDefaultPower_stateChanged(int state)
{
    if (protocol && protocol->supportsDefaultPower())
        enableAll({form->sbMinPower, form->sbMaxPower}, state == Qt::Unchecked);
}

void CutSettingEdit::on_cbDefaultPower_L2_stateChanged(int state)
{
    if (protocol && protocol->supportsDefaultPower())
        enableAll({form->sbMinPower_L2, form->sbMaxPower_L2}, state == Qt::Unchecked);
}

// On a machine whose two lasers may not fire together, choosing one drops
// the other.
void CutSettingEdit::on_rbLaser1_stateChanged(int state)
{
    // Unchecking the other laser emits its stateChanged with Unchecked, which fails the first test
    // there, so the two handlers do not keep calling each other. Switching a laser off does
    // nothing to the other.
    if (state != Qt::Unchecked && form->rbLaser2->isChecked() && deviceFlag(protocol, "Laser2_OnlyOneAtOnce"))
        form->rbLaser2->setChecked(false);
}

void CutSettingEdit::on_rbLaser2_stateChanged(int state)
{
    if (state != Qt::Unchecked && form->rbLaser1->isChecked() && deviceFlag(protocol, "Laser2_OnlyOneAtOnce"))
        form->rbLaser1->setChecked(false);
}

void CutSettingEditGalvo::on_cbWobble_stateChanged(int state)
{
    // One state drives the step and size fields of both groups, so whichever wobble box changed
    // last decides for all four.
    enableAll({form->sbWobbleStep, form->sbWobbleSize, form->sbWobbleStep_Scan, form->sbWobbleSize_Scan},
              state != Qt::Unchecked);
}

void CutSettingEditGalvo::on_cbWobble_Scan_stateChanged(int state)
{
    on_cbWobble_stateChanged(state);
}
