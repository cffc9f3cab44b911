// Print-and-cut alignment, the output transform from the two registration
// targets, and the rotary state read back from the machine.

#include "ui/mainwindow/mainwindow.h"

#include "CoreGui/laser/protocol.h"
#include "CoreGui/laserstatus.h"
#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "geometry/printcut/printcutregistration.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "ui/mainwindow/job/printcutalignment.h"

#include "ui_mainwindow.h"

#include <QCheckBox>
#include <QDebug>
#include <QScopedValueRollback>

void MainWindow::updatePrintAndCutAlignment()
{
    // Starting from the identity means that both early returns below leave the output unaligned,
    // with no transform kept from an earlier call.
    m_outputTransform = Matrix2::identity;
    QAction *scaledAction = ui->actionAlign_Output_to_Targets;
    QAction *unscaledAction = ui->actionAlign_Output_to_Targets_no_scaling;
    PrintCutRegistration *registration = printCutRegistration();
    enableAlignmentChoices(registration && registration->firstValid && registration->secondValid);
    // The canvas draws the alignment rings from the record.
    auto syncRecord = [&] {
        if (registration) {
            registration->alignScaled = scaledAction->isChecked();
            registration->alignUnscaled = unscaledAction->isChecked();
        }
    };

    if (!scaledAction->isChecked() && !unscaledAction->isChecked()) {
        if (debugLogFlag)
            qDebug() << "Align output unchecked";
        syncRecord();
        ui->lsLaserStatus->setPrintAndCutMode(false, false);
        return;
    }
    if (!registration || !registration->firstValid || !registration->secondValid) {
        if (debugLogFlag)
            qDebug() << "Targets not valid";
        // Unchecked before syncRecord, which copies the state of the two actions into the record;
        // the other way round the record would keep the old choice.
        scaledAction->setChecked(false);
        unscaledAction->setChecked(false);
        syncRecord();
        ui->lsLaserStatus->setPrintAndCutMode(false, false);
        return;
    }

    // If both actions are checked, the unscaled one wins.
    const bool scaled = scaledAction->isChecked() && !unscaledAction->isChecked();
    Point2 offset(0.0f, 0.0f);
    bool offsetOn = false;
    // The offset applies only if the device has the setting and it is on; otherwise it stays 0, 0.
    if (const LaserDevice *device = appState().device; device && device->getSettingBool("EnableProcessOffset", offsetOn)
                                                         && offsetOn) {
        device->getSettingFloat("ProcessOffsetX", offset.x);
        device->getSettingFloat("ProcessOffsetY", offset.y);
    }
    // With design targets (0,0) and (100,0) and laser positions (10,10) and (10,210), the design
    // turns by 90 degrees and doubles when scaled: point (50,0) lands on (10,110), or on (10,60)
    // unscaled.
    m_outputTransform = printCutAlignment(registration->firstTarget, registration->secondTarget,
                                          registration->firstActual, registration->secondActual, scaled, offset);
    if (!unscaledAction->isChecked())
        scaledAction->setChecked(true);
    syncRecord();
    ui->lsLaserStatus->setPrintAndCutMode(true, scaled);
    // The transform already places the design at the recorded laser positions, so the job has to
    // run in absolute coordinates; another start mode would move it off the targets.
    setStartFromMode(int(StartFromMode::AbsoluteCoords), true);
    qDebug() << "Print & Cut activated";
}

void MainWindow::applyRotaryState(bool applyMirror)
{
    AppState &state = appState();
    bool rotaryOn = false;
    bool mirror = false;
    Protocol *protocol = state.protocol;
    if (protocol && protocol->supportsRotary()) {
        bool on = false;
        // Rotary counts as on only if the protocol could tell its state and that state is on.
        rotaryOn = protocol->rotaryEnabled(on) && on;
        if (state.device)
            state.device->getSettingBool("mirrorRotaryOutput", mirror);
        if (rotaryOn)
            disableConflictingModes(kKeepRotary);
        const AppPrefs *prefs = state.prefs;
        if (prefs && prefs->showRotaryOnMain && !prefs->simpleMode) {
            // The box's handler would switch the machine's rotary again.
            const QScopedValueRollback<bool> guard(m_settingRotaryBox, true);
            ui->cbRotaryEnabled->setChecked(rotaryOn);
        }
    }
    // Mirroring needs a running rotary, so without a protocol or rotary support a call with
    // applyMirror turns the mirror off.
    if (applyMirror)
        setRotaryOutputMirror(rotaryOn && mirror);
}
