// The cylinder projection through the real main window: its command opens
// the dialog, Show Valid Boundary reaches the window's output shapes, its
// correction check and its boundary step, and OK applies the values.

#include "ui/galvo/cylinder/projectionsetupdialog.h"

#include "app/core/appstate.h"
#include "fakes/recordinggalvoprotocol.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutsetting.h"
#include "tests/ui/mainwindow/actionskit.h"
#include "ui/dialogs/dialogfactory.h"

#include "ui_mainwindow.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(ProjectionSetupWindow, TheWindowsCommandDrawsOneBoundaryAndAppliesTheValues)
{
    // Declared before the fixture and so destroyed after it, because the square in the document
    // points at this layer.
    CutSetting layer;
    ActionsFixture fixture;
    LaserDevice device;
    device.width = device.height = 100.0f;
    RecordingGalvoProtocol protocol;
    protocol.setDevice(&device);
    AppState &state = appState();
    // The application state will point at two locals, so the earlier pointers are kept and put
    // back before those go out of scope.
    Protocol *savedProtocol = state.protocol;
    LaserDevice *savedDevice = state.device;
    state.protocol = &protocol;
    state.device = &device;
    state.workspace.setBedSize(Point2(100.0f, 100.0f));
    // A 20 mm square well inside the 100 mm bed gives the window something to output.
    addToDocument({squareAt(40, 40, 20, &layer)});

    ScriptedDialogs dialogs;
    // The script plays the user while the command runs the dialog, and its return value is the
    // result the command acts on.
    dialogs.answer("ProjectionSetupDialog", [](QDialog &d) {
        auto &dialog = static_cast<ProjectionSetupDialog &>(d);
        dialog.show();
        dialog.cbEnable->click();
        dialog.pbShowValid->click();
        // Pressed twice on purpose: the undo depth of 1 below shows that the second boundary
        // replaces the first in the real window too.
        dialog.pbShowValid->click();
        dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
        return dialog.result();
    });
    fixture.window.ui->actionCylinderProject->trigger();
    EXPECT_EQ(dialogs.run(), QList<QByteArray>{"ProjectionSetupDialog"});
    bool on = false;
    EXPECT_TRUE(protocol.cylinderCorrectionEnabled(on) && on);
    EXPECT_EQ(undoDepth(), 1);
    EXPECT_EQ(state.undoManager->undoName(), QString("Show Valid Correction Area"));

    state.protocol = savedProtocol;
    state.device = savedDevice;
}
