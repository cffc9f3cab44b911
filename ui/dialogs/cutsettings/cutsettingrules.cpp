// The rules that tie the editors' controls together.

#include "ui/dialogs/cutsettings/cutsettingedit.h"

#include "ui/dialogs/cutsettings/cutsettingfields.h"
#include "ui_cutsettingedit.h"
#include "ui_cutsettingeditgalvo.h"

using namespace cutsettings;

namespace {

template <class Dialog>
bool offsetFillShown(const Dialog &d)
{
    const int i = d.currentSubLayer;
    return i >= 0 && i < d.workingCopy.subLayerCount() && d.workingCopy.subLayer(i).type == CutType_OffsetFill;
}

// Pass-through engraves the picture as it is: threshold, at the file's own
// resolution, along a whole axis.
template <class Form>
void applyPassThrough(Form *f, bool checked)
{
    QRadioButton *grouping[] = {f->rbMergeAll_Image, f->rbMergeGroups_Image, f->rbIndependent_Image};
    if (checked) {
        f->cbImgMode->setCurrentIndex(0);
        f->cbImgMode->setEnabled(false);
        f->sbImgDPI->setEnabled(false);
        f->sbImgInterval->setEnabled(false);
        f->sbRampLength_Image->setEnabled(false);
        for (QRadioButton *r : grouping)
            r->setEnabled(false);
        const int angle = f->sbImgAngle->value();
        if (angle % 90 != 0)
            f->sbImgAngle->setValue((angle + 45) / 90 * 90);
    } else {
        f->cbImgMode->setEnabled(true);
        f->cbImgBiDir->setEnabled(true);
        f->sbImgDPI->setEnabled(true);
        f->sbImgInterval->setEnabled(true);
        f->sbRampLength_Image->setEnabled(f->cbImgMode->currentIndex() == 0);
        for (QRadioButton *r : grouping)
            r->setEnabled(true);
    }
}

} // namespace

void CutSettingEdit::on_cbPerforationMode_clicked(bool checked)
{
    form->sbPerfCut->setEnabled(checked);
    form->sbPerfSkip->setEnabled(checked);
    if (checked) {
        form->cbDotMode->setChecked(false);
        form->sbDotTime->setEnabled(false);
        form->sbDotSpacing->setEnabled(false);
    }
}

void CutSettingEditGalvo::on_cbPerforationMode_clicked(bool checked)
{
    form->sbPerfCut->setEnabled(checked);
    form->sbPerfSkip->setEnabled(checked);
}

// Flood fill orders the lines itself; grouping does not apply then.
void CutSettingEdit::on_cbFloodFill_stateChanged(int state)
{
    const bool flood = state != Qt::Unchecked;
    const bool grouping = !flood && !offsetFillShown(*this);
    form->rbIndependent->setEnabled(grouping);
    form->rbMergeGroups->setEnabled(grouping);
    form->rbMergeAll->setEnabled(grouping);
    const QString tip = tr("To change fill grouping, disable Flood Fill in the Advanced tab");
    form->rbIndependent->setToolTip(flood ? tip : tipIndependent);
    form->rbMergeGroups->setToolTip(flood ? tip : tipMergeGroups);
    form->rbMergeAll->setToolTip(flood ? tip : tipMergeAll);
}

void CutSettingEditGalvo::on_cbFloodFill_stateChanged(int state)
{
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
    const bool either = form->cbCutThroughStart->isChecked() || form->cbCutThroughEnd->isChecked();
    form->label_throughPower->setEnabled(either);
    form->sbThroughPower->setEnabled(either);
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
