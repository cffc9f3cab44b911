// The cylinder projection set-up offscreen: its values in both unit sets,
// the switch, the picture buttons and Show Valid Boundary as an undo step,
// on a recording galvo protocol and a recording window host.

#include "ui/galvo/cylinder/projectionsetupdialog.h"

#include "cylinderrig.h"
#include "fakes/recordinggalvoprotocol.h"
#include "model/document/laserdevice.h"
#include "model/undo/undoaddshapes.h"
#include "model/undo/undoselectioncommands.h"
#include "ui/galvo/galvowindowhost.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Answers as the window does: the output shapes from a script, the valid
// area while the protocol's correction is on, the area drawn as one step.
struct CylinderHost : GalvoWindowHost
{
    // The cut switches play no part in these tests, so both just echo the value asked for.
    bool setCutSelected(bool on) override { return on; }
    bool swapOptimizeCuts(bool on) override { return on; }
    bool collectOutputShapes(QList<Shape *> &shapes) override
    {
        // Logged before the answer is decided, so a refused collection still shows in calls.
        calls << QStringLiteral("collectOutputShapes");
        shapes = output;
        // An empty script is the window's refusal: the list comes back empty and the answer is
        // false.
        return !output.isEmpty();
    }
    // Answers from the protocol's state, not the dialog's: validArea is filled and 1 returned when
    // the correction reads as on. With no protocol, a failed query or the switch off it returns 0
    // and leaves validArea as it was. The dialog must therefore push its values to the protocol
    // before asking. askUser and force change nothing here; they are recorded for the tests to
    // compare.
    int cylinderCorrectionCheck(const QList<Shape *> &shapes, Rect2 &validArea, bool askUser, bool force) override
    {
        calls << QStringLiteral("cylinderCorrectionCheck(%1 shapes, ask %2, force %3)")
                     .arg(shapes.size())
                     .arg(askUser)
                     .arg(force);
        bool on = false;
        if (!protocol || !protocol->cylinderCorrectionEnabled(on) || !on)
            return 0;
        validArea = area;
        return 1;
    }
    void showCorrectionArea(const Rect2 &a) override
    {
        calls << QStringLiteral("showCorrectionArea");
        // Three corners and no lines between them are enough, since the tests count the boundary
        // as a shape and never look at its outline.
        auto *rect = new PathShape;
        for (const Point2 &c : {Point2(a.x, a.y), Point2(a.right(), a.y), Point2(a.right(), a.top())})
            rect->verts.append(Vert(c.x, c.y));
        UndoManager &undo = CylinderRig::history();
        // Both pushes go into one group so that a single undo takes back the shape and the
        // selection together. The boundary test relies on it: it expects one entry in the undo
        // list, carrying the group's name.
        undo.beginGroup();
        undo.setGroupName(QStringLiteral("Show Valid Correction Area"));
        undo.push(new UndoAddNewShapes(rect, nullptr, false));
        undo.push(new UndoChangeSelection(rect));
        undo.endGroup();
    }

    // Borrowed from the fixture, which sets it in SetUp; while it is null the correction check
    // answers 0.
    Protocol *protocol = nullptr;
    // The shapes belong to the document; this list only points at them.
    QList<Shape *> output;
    Rect2 area{20, 0, 60, 100};
    QStringList calls;
};

// The five correction values in one comparable bundle, filled either from the protocol or from the
// dialog's fields, so that the two can be held against each other. The axis starts at -1, which is
// neither of the axes used here (0 and 1), so a query that filled nothing does not look like a
// real answer.
struct Cylinder
{
    bool on = false;
    int32_t axis = -1;
    float diameter = 0, focus = 0;
    bool convex = false;
    // Compares floats exactly, so the tests stick to sizes a float holds without rounding, such as
    // 31.5 and 77.25.
    bool operator==(const Cylinder &) const = default;
};

class ProjectionSetupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The device comes first: the protocol keeps axis, diameter, focus and side in its
        // settings, and several tests store values before they open the dialog.
        protocol.setDevice(&device);
        host.protocol = &protocol;
        // The host is registered by bare pointer, so TearDown has to clear it before the fixture's
        // members are destroyed.
        setGalvoWindowHost(&host);
        // Mode 0 is millimetres; the rig's destructor puts the earlier mode back.
        appState().uiUnits.setMode(0);
    }
    void TearDown() override { setGalvoWindowHost(nullptr); }

    // The window's opener: the protocol's values in, shown.
    std::unique_ptr<ProjectionSetupDialog> open()
    {
        auto dialog = std::make_unique<ProjectionSetupDialog>(nullptr, &protocol);
        // The constructor is given the protocol but no values. The fields are filled here, before
        // show(), and from then on the form is expected to display them.
        protocol.cylinderCorrection(dialog->enabled, dialog->axis, dialog->diameter, dialog->focus,
                                    dialog->convex);
        dialog->show();
        return dialog;
    }
    // What the protocol holds now, as against values(), which is what the dialog holds. The two
    // differ while the user is editing, and Cancel has to bring both back.
    Cylinder controller()
    {
        Cylinder c;
        protocol.cylinderCorrection(c.on, c.axis, c.diameter, c.focus, c.convex);
        return c;
    }
    static Cylinder values(const ProjectionSetupDialog &d)
    {
        return {d.enabled, d.axis, d.diameter, d.focus, d.convex};
    }
    static void press(QDialogButtonBox *box, QDialogButtonBox::StandardButton which)
    {
        // Clicking the real button runs the box's own signals, so the dialog closes the way it
        // does for a user. button() gives null for a button the box does not have.
        box->button(which)->click();
    }

    // Declared first and so destroyed last: the host, protocol and device are gone before the rig
    // empties the history and restores the units.
    CylinderRig rig;
    LaserDevice device;
    RecordingGalvoProtocol protocol;
    CylinderHost host;
};

} // namespace

TEST_F(ProjectionSetupTest, ADeviceWithoutCylinderKeysShowsTheDefaultsInEitherUnit)
{
    struct Case
    {
        int mode;
        QString diameter, focus, unit;
        int decimals;
    };
    const Case cases[] = {{0, "50.0", "100.0", "mm", 1}, {2, "1.969", "3.937", "in", 3}};
    for (const Case &c : cases) {
        // The unit is chosen before the dialog is built, as labels, decimals and shown values all
        // depend on it.
        appState().uiUnits.setMode(c.mode);
        auto dialog = open();
        EXPECT_EQ(dialog->windowTitle(), "Cylinder Correction Setup");
        EXPECT_EQ(dialog->sbDiameter->text(), c.diameter) << c.mode;
        EXPECT_EQ(dialog->sbFocus->text(), c.focus) << c.mode;
        EXPECT_EQ(dialog->sbDiameter->decimals(), c.decimals);
        EXPECT_EQ(dialog->lblDiameter->text(), QStringLiteral("Object Diameter (%1)").arg(appState().uiUnits.lengthAbbrev));
        EXPECT_EQ(dialog->lblFocus->text(), QStringLiteral("Mirror Distance (%1)").arg(appState().uiUnits.lengthAbbrev));
        EXPECT_TRUE(dialog->rbUseX->isChecked());
        EXPECT_TRUE(dialog->rbConvex->isChecked());
        EXPECT_FALSE(dialog->cbEnable->isChecked());
        EXPECT_EQ(dialog->pbUseX->iconSize(), QSize(96, 96));
        EXPECT_FALSE(dialog->pbUseX->icon().isNull());
        EXPECT_FALSE(dialog->pbConcave->icon().isNull());

        press(dialog->buttonBox, QDialogButtonBox::Ok);
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_FALSE(dialog->enabled);
        EXPECT_EQ(dialog->axis, 0);
        // In inches the box holds three decimals: 50 / 25.4 = 1.9685 is shown as 1.969, which
        // reads back as 50.013 mm. The tolerance of 0.02 covers that loss.
        EXPECT_NEAR(dialog->diameter, 50.0f, 0.02f) << c.mode; // up to the box's rounding
        EXPECT_NEAR(dialog->focus, 100.0f, 0.02f) << c.mode;
        EXPECT_TRUE(dialog->convex);
    }
}

TEST_F(ProjectionSetupTest, TheSwitchGreysTheFormAndOkKeepsTheOtherValues)
{
    // Every value differs from the defaults, so a field that fell back to its default on OK would
    // be noticed.
    protocol.setCylinderCorrection(true, 1, 80.0f, 120.0f, false);
    auto dialog = open();
    EXPECT_TRUE(dialog->sbDiameter->isEnabled());
    dialog->cbEnable->click();
    for (QWidget *w : std::initializer_list<QWidget *>{dialog->pbUseX, dialog->rbUseY, dialog->pbConcave,
                                                       dialog->rbConvex, dialog->sbFocus, dialog->sbDiameter,
                                                       dialog->pbShowValid})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // The switch and the buttons must stay live, or the form could be neither turned on again nor
    // closed.
    EXPECT_TRUE(dialog->cbEnable->isEnabled());
    EXPECT_TRUE(dialog->buttonBox->isEnabled());
    press(dialog->buttonBox, QDialogButtonBox::Ok);
    // Greyed fields still count on OK: the switch alone has changed, and axis, sizes and side come
    // back as they were stored.
    EXPECT_EQ(values(*dialog), (Cylinder{false, 1, 80.0f, 120.0f, false}));
}

TEST_F(ProjectionSetupTest, PictureButtonsCheckTheirRadioWithoutItsHandlers)
{
    auto dialog = open();
    // The device has no cylinder values, so the dialog opens switched off and its picture buttons
    // would ignore a click.
    dialog->cbEnable->click();
    QSignalSpy x(dialog->rbUseX, &QRadioButton::toggled), y(dialog->rbUseY, &QRadioButton::toggled);
    QTest::mouseClick(dialog->pbUseY, Qt::LeftButton);
    EXPECT_TRUE(dialog->rbUseY->isChecked());
    EXPECT_FALSE(dialog->rbUseX->isChecked());
    // Neither radio may announce its change, so the picture button cannot lean on the radio's
    // handler and has to set the axis itself, as the next check shows.
    EXPECT_EQ(x.count() + y.count(), 0);
    EXPECT_EQ(dialog->axis, 1);

    dialog->pbConcave->click();
    EXPECT_TRUE(dialog->rbConcave->isChecked());
    EXPECT_FALSE(dialog->convex);
    // The way back goes through the radios, whose own handlers must set the same two fields.
    dialog->rbUseX->click();
    dialog->rbConvex->click();
    EXPECT_EQ(dialog->axis, 0);
    EXPECT_TRUE(dialog->convex);
}

TEST_F(ProjectionSetupTest, ShowValidBoundaryWithTheSwitchOffTurnsTheControllerOffAndDrawsNothing)
{
    host.output = {rig.rectangle(0, 0, 10, 10)};
    protocol.setCylinderCorrection(true, 0, 50.0f, 100.0f, true);
    auto dialog = open();
    // Stored as on, so this click turns the form off while the controller still corrects.
    dialog->cbEnable->click();
    dialog->on_pbShowValid_clicked(); // its button is greyed now; the slot still answers
    // The slot sends the form's values before the check. The controller is therefore off when the
    // host is asked, the answer is 0 and no boundary step is made.
    EXPECT_FALSE(controller().on);
    EXPECT_FALSE(CylinderRig::history().canUndo());
    EXPECT_EQ(host.calls, (QStringList{"collectOutputShapes", "cylinderCorrectionCheck(1 shapes, ask 0, force 1)"}));

    // Nothing to output: the window has said why, the controller is untouched.
    host.output.clear();
    host.calls.clear();
    // Switched on again so that the button takes the click.
    dialog->cbEnable->click();
    dialog->pbShowValid->click();
    // The form now says on, so a controller still off shows that an empty collection stops the
    // slot before it sends anything.
    EXPECT_FALSE(controller().on);
    EXPECT_EQ(host.calls, QStringList{"collectOutputShapes"});
}

TEST_F(ProjectionSetupTest, ABoundaryDrawnTwiceLeavesOneStepThatCancelKeepsAndOneUndoRemoves)
{
    host.output = {rig.rectangle(0, 0, 10, 10)};
    protocol.setCylinderCorrection(false, 1, 70.0f, 110.0f, false);
    // The state to which Cancel must return the controller, taken before the form can change it.
    const Cylinder shown = controller();
    auto dialog = open();
    dialog->cbEnable->click();
    dialog->sbDiameter->setValue(40.0);
    dialog->pbShowValid->click();
    EXPECT_EQ(controller(), (Cylinder{true, 1, 40.0f, 110.0f, false})); // what the form shows
    ASSERT_NE(dialog->boundaryStep(), nullptr);
    dialog->sbDiameter->setValue(30.0);
    // The second boundary takes the place of the first. If it were simply added, there would be
    // three shapes and two undo steps.
    dialog->pbShowValid->click();
    EXPECT_EQ(rig.shapes().size(), 2); // the output shape and one boundary
    EXPECT_EQ(CylinderRig::history().undoList.count, 1);
    EXPECT_EQ(CylinderRig::history().undoName(), "Show Valid Correction Area");
    EXPECT_EQ(controller().diameter, 30.0f);

    press(dialog->buttonBox, QDialogButtonBox::Cancel);
    // The previews sent diameters 40 and 30 with the switch on; Cancel sends the opening values
    // again, off and 70.
    EXPECT_EQ(controller(), shown);
    EXPECT_EQ(values(*dialog), shown);
    EXPECT_EQ(rig.shapes().size(), 2);
    // The boundary outlives Cancel as an ordinary step, so it is undone from the history and not
    // by the dialog.
    CylinderRig::history().undo();
    EXPECT_EQ(rig.shapes(), host.output);
    EXPECT_FALSE(CylinderRig::history().canUndo());
}

// The stored values reach the protocol through the slot in their order:
// the switch kept by the protocol, the other four in the device's settings;
// a protocol without a device keeps nothing.
TEST_F(ProjectionSetupTest, PushValuesHandsTheStoredValuesInOrder)
{
    auto dialog = open();
    // The fields are set directly and the widgets keep their old values, so the slot must hand
    // over the fields and not read the form.
    dialog->enabled = true;
    dialog->axis = 1;
    dialog->diameter = 31.5f;
    dialog->focus = 77.25f;
    dialog->convex = false;
    // The slot is found by its name at run time; invokeMethod returns false if it is renamed or is
    // no longer a slot.
    ASSERT_TRUE(QMetaObject::invokeMethod(dialog.get(), "push_values"));
    EXPECT_EQ(controller(), (Cylinder{true, 1, 31.5f, 77.25f, false}));
    // Each start value differs from the one expected, so a getter that wrote nothing would fail
    // the checks below.
    int32_t axis = -1;
    float diameter = 0.0f, focus = 0.0f;
    bool convex = true;
    ASSERT_TRUE(device.getSettingInt("ccAxis", axis) && device.getSettingFloat("ccDiameter", diameter)
                && device.getSettingFloat("ccFocus", focus) && device.getSettingBool("ccConvex", convex));
    EXPECT_EQ(axis, 1);
    EXPECT_EQ(diameter, 31.5f);
    EXPECT_EQ(focus, 77.25f);
    EXPECT_FALSE(convex);

    protocol.setDevice(nullptr);
    dialog->axis = 0;
    dialog->diameter = 12.0f;
    // The call itself still succeeds with no device attached; the device keeps axis 1 and 31.5
    // from the first push.
    ASSERT_TRUE(QMetaObject::invokeMethod(dialog.get(), "push_values"));
    ASSERT_TRUE(device.getSettingInt("ccAxis", axis) && device.getSettingFloat("ccDiameter", diameter));
    EXPECT_EQ(axis, 1);
    EXPECT_EQ(diameter, 31.5f);
    protocol.setDevice(&device);
}
