// The type panes of both editors and the laser editor's overscan distance.

#include "ui/dialogs/cutsettings/cutsettingedit.h"

#include "ui/dialogs/cutsettings/cutsettingfields.h"
#include "ui_cutsettingedit.h"
#include "ui_cutsettingeditgalvo.h"

using namespace cutsettings;

namespace {

template <class Dialog>
qint32 shownType(const Dialog &d)
{
    const int i = d.currentSubLayer;
    return i >= 0 && i < d.workingCopy.subLayerCount() ? d.workingCopy.subLayer(i).type : d.workingCopy.subLayer(0).type;
}

} // namespace

// Least form (cut settings editor, panes and previews): the page of the
// type and the fill controls an offset fill cannot use; the measured pane
// heights and the dither preview come with the panes work.
void CutSettingEdit::UpdateTypePane()
{
    Ui::CutSettingEdit *f = form;
    const qint32 type = shownType(*this);
    if (type == CutType_Image) {
        f->swTypePane->setCurrentIndex(2);
        f->grp_Tabs->hide();
    } else if (type == CutType_Line) {
        f->swTypePane->setCurrentIndex(0);
        f->grp_Tabs->setVisible(!beginnerMode());
    } else if (type == CutType_Fill || type == CutType_OffsetFill) {
        f->swTypePane->setCurrentIndex(1);
        f->grp_Tabs->hide();
        const bool fill = type == CutType_Fill;
        for (QWidget *w :
             {static_cast<QWidget *>(f->rbMergeAll), static_cast<QWidget *>(f->rbMergeGroups),
              static_cast<QWidget *>(f->rbIndependent), static_cast<QWidget *>(f->cbBiDirectional),
              static_cast<QWidget *>(f->cbCrossHatch), static_cast<QWidget *>(f->lblScanAngle),
              static_cast<QWidget *>(f->sbAngle), static_cast<QWidget *>(f->cbOverscan),
              static_cast<QWidget *>(f->sbOverscan), static_cast<QWidget *>(f->lblOverscanSuffix),
              static_cast<QWidget *>(f->lblRampLength), static_cast<QWidget *>(f->sbRampLength),
              static_cast<QWidget *>(f->cbFloodFill)})
            w->setEnabled(fill);
    }
    adjustSize();
}

// Least form (cut settings editor, panes and previews): as the laser's.
void CutSettingEditGalvo::UpdateTypePane()
{
    Ui::CutSettingEditGalvo *f = form;
    const qint32 type = shownType(*this);
    if (type == CutType_Image) {
        f->swTypePane->setCurrentIndex(2);
    } else if (type == CutType_Line) {
        f->swTypePane->setCurrentIndex(0);
    } else if (type == CutType_Fill || type == CutType_OffsetFill) {
        f->swTypePane->setCurrentIndex(1);
        const bool fill = type == CutType_Fill;
        for (QWidget *w :
             {static_cast<QWidget *>(f->rbMergeAll), static_cast<QWidget *>(f->rbMergeGroups),
              static_cast<QWidget *>(f->rbIndependent), static_cast<QWidget *>(f->cbBiDirectional),
              static_cast<QWidget *>(f->cbCrossHatch), static_cast<QWidget *>(f->lblScanAngle),
              static_cast<QWidget *>(f->sbAngle), static_cast<QWidget *>(f->lblRampLength),
              static_cast<QWidget *>(f->sbRampLength), static_cast<QWidget *>(f->cbFloodFill),
              static_cast<QWidget *>(f->lblAnglePerPass), static_cast<QWidget *>(f->sbAnglePerPass),
              static_cast<QWidget *>(f->cbAutoRotate), static_cast<QWidget *>(f->cbEnableDotWidthAdjust_Scan),
              static_cast<QWidget *>(f->sbDotWidth_Scan), static_cast<QWidget *>(f->lblDotWidth_Scan)})
            w->setEnabled(fill);
        f->lineCutAfter->setEnabled(false);
    }
    f->pbEditTiming->setText(tr("Show Timings"));
}

// Least form (cut settings editor, panes and previews): the scan picture is
// drawn by the panes work.
void CutSettingEdit::UpdateScanPattern(bool, bool) {}

// Least form (cut settings editor, panes and previews).
void CutSettingEditGalvo::UpdateScanPattern(bool, bool) {}

// Least form (cut settings editor, panes and previews): the description,
// the image ramp and the grey-scale power; the dither preview comes with the
// panes work.
void CutSettingEdit::on_cbImgMode_currentIndexChanged(int mode)
{
    Ui::CutSettingEdit *f = form;
    f->cbImgMode->setToolTip(imageModeTooltip(mode));
    f->lblRampLength_Image->setEnabled(mode == 0);
    f->sbRampLength_Image->setEnabled(mode == 0);
    if (protocol && !protocol->supportsMinPower()) {
        f->lblMinPower->setEnabled(mode == 9);
        f->sbMinPower->setEnabled(mode == 9);
    }
}

// Least form (cut settings editor, panes and previews): as the laser's, and
// the clean-up switch of 3D slicing.
void CutSettingEditGalvo::on_cbImgMode_currentIndexChanged(int mode)
{
    Ui::CutSettingEditGalvo *f = form;
    f->cbImgMode->setToolTip(imageModeTooltip(mode));
    f->lblRampLength_Image->setEnabled(mode == 0);
    f->sbRampLength_Image->setEnabled(mode == 0);
    if (protocol && !protocol->supportsMinPower()) {
        f->lblMinPower->setEnabled(mode == 9 || mode == 11);
        f->sbMinPower->setEnabled(mode == 9 || mode == 11);
    }
    f->cbEnableCleanUpPass->setVisible(mode == 10);
    updateCleanupPass();
}

// Least form (cut settings editor, panes and previews): the clean-up
// sub-layer of 3D slicing is managed by the panes work.
void CutSettingEditGalvo::updateCleanupPass() {}

// How far the head runs past a fill line: the overscan share of the speed.
void CutSettingEdit::updateOverscanLabel()
{
    if (protocol && !protocol->supportsOverscan())
        return;
    Ui::CutSettingEdit *f = form;
    const Units &u = displayUnits();
    const double speed = f->sbSpeed->value() / double(u.speedFactor);
    const qint32 type = shownType(*this);
    const auto distance = [&](const QDoubleSpinBox *percent) {
        return QString::asprintf("%2.2f", percent->value() * speed / 100.0 * double(u.lengthFactor)) + u.lengthAbbrev;
    };
    if (type == CutType_Fill && f->cbOverscan->isChecked()) {
        f->lblOverscanSuffix->setText(distance(f->sbOverscan));
    } else if (type == CutType_Image && f->cbOverscan_Image->isChecked()) {
        f->lblOverscanSuffix_Image->setText(distance(f->sbOverscan_Image));
    } else {
        f->lblOverscanSuffix->clear();
        f->lblOverscanSuffix_Image->clear();
    }
}
