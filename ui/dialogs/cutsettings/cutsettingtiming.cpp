// The galvo editor's timing page.

#include "ui/dialogs/cutsettings/cutsettingedit.h"

#include "ui/dialogs/cutsettings/cutsettingfields.h"
#include "ui_cutsettingeditgalvo.h"

using namespace cutsettings;

// With the override on the fields show and edit the sub-layer's own timing;
// off, they show the machine's, and the sub-layer keeps its own.
void CutSettingEditGalvo::applyTimingOverride()
{
    Ui::CutSettingEditGalvo *f = form;
    const bool override = f->cbOverrideTiming->isChecked();
    QSpinBox *ints[] = {f->sbLaserOnTC, f->sbLaserOffTC, f->sbEndTC, f->sbPolyTC,
                        f->sbJumpSpeed, f->sbMinJumpDelay, f->sbMaxJumpDelay};
    for (QSpinBox *box : ints)
        box->setEnabled(override);
    f->sbJumpDistLimit->setEnabled(override);

    if (override) {
        const int i = currentSubLayer >= 0 && currentSubLayer < workingCopy.subLayerCount() ? currentSubLayer : 0;
        const CutSubLayer &sub = workingCopy.subLayer(i);
        f->sbLaserOnTC->setValue(sub.LaserOn_TC);
        f->sbLaserOffTC->setValue(sub.LaserOff_TC);
        f->sbEndTC->setValue(sub.End_TC);
        f->sbPolyTC->setValue(sub.Polygon_TC);
        f->sbJumpSpeed->setValue(int(sub.JumpSpeed));
        f->sbMinJumpDelay->setValue(sub.MinJumpDelay);
        f->sbMaxJumpDelay->setValue(sub.MaxJumpDelay);
        f->sbJumpDistLimit->setValue(double(sub.JumpDistLimit));
        return;
    }
    if (storeTimingFirst)
        SaveSettings();
    const LaserDevice *device = editorDevice(protocol);
    if (!device)
        return;
    // A key the profile lacks leaves its field as it is.
    const auto showInt = [device](QSpinBox *box, const char *key) {
        qint32 value = box->value();
        device->getSettingInt(key, value);
        box->setValue(value);
    };
    showInt(f->sbLaserOnTC, "Default_LaserOn_TC");
    showInt(f->sbLaserOffTC, "Default_LaserOff_TC");
    showInt(f->sbEndTC, "Default_End_TC");
    showInt(f->sbPolyTC, "Default_Polygon_TC");
    float jumpSpeed = float(f->sbJumpSpeed->value());
    device->getSettingFloat("Default_JumpSpeed", jumpSpeed);
    f->sbJumpSpeed->setValue(int(jumpSpeed));
    showInt(f->sbMinJumpDelay, "Default_MinJumpDelay");
    showInt(f->sbMaxJumpDelay, "Default_MaxJumpDelay");
    float distance = float(f->sbJumpDistLimit->value());
    device->getSettingFloat("Default_MaxJumpDistance", distance);
    f->sbJumpDistLimit->setValue(double(distance));
}

void CutSettingEditGalvo::on_pbEditTiming_clicked()
{
    if (form->swTypePane->currentWidget() == form->pgTiming) {
        form->pbEditTiming->setText(tr("Show Timings"));
        UpdateTypePane();
    } else {
        form->pbEditTiming->setText(tr("Hide Timings"));
        form->swTypePane->setCurrentWidget(form->pgTiming);
    }
}

// Unchecking keeps the values the user typed in the sub-layer before the
// fields turn to the machine's.
void CutSettingEditGalvo::on_cbOverrideTiming_stateChanged(int)
{
    storeTimingFirst = true;
    applyTimingOverride();
    storeTimingFirst = false;
}
