// The centre finder driven through its buttons: head positions from a fake
// protocol, moves recorded by the machine-control service on the recording
// protocol, the refusals with their messages and the guide circle.

#include "ui/dialogs/helpers/centerfinderdialog.h"

#include "tests/ui/dialogs/properties/shapedialogrig.h"

#include "fakes/fakepositionprotocol.h"
#include "fakes/recordingprotocol.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutsetting.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/ellipseshape.h"
#include "ui/alerts/alertbox.h"
#include "ui/machine/core_machinecontrol.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The rig swaps the global application state for its own device, protocols, machine control, work
// area and palette, opens the dialog on them, and puts the old state back when it goes. Tests set
// the head's position and press the dialog's buttons, then read the page shown, the alerts as text
// and the jogs that reached the recording protocol. As the state is global, each case builds a
// fresh rig in its own scope, and two rigs are not meant to overlap.
struct FinderRig : ShapeDialogRig
{
    // The initialiser list copies the old state before the body overwrites it. The dialog is made
    // last, in the body, so it starts with the replaced state.
    FinderRig()
        : savedProtocol(appState().protocol), savedDevice(appState().device),
          savedControl(appState().machineControl), savedArea(appState().workspace.activeSize),
          savedPalette(appState().palette), savedCuts(appState().defaultVectorCuts)
    {
        AppState &s = appState();
        device.width = 300.0f;
        device.height = 200.0f;
        s.device = &device;
        s.protocol = &machine;
        s.machineControl = &control;
        s.workspace.activeSize = Point2(300, 200);
        // Clearing drops only the pointers held by the list; the saved copy still holds them for
        // the destructor to put back.
        s.palette.clear();
        s.defaultVectorCuts.clear();
        // One cut setting for each palette entry, at the same index. The range must reach 30, the
        // entry the guide circle's layer is expected to use.
        for (int i = 0; i < 32; ++i) {
            auto *e = new LayerPaletteEntry;
            e->index = i;
            s.palette.append(e);
            auto *v = new CutSetting;
            v->setPaletteEntry(e);
            s.defaultVectorCuts.append(v);
        }
        // Refusals become "title / text" strings instead of boxes waiting for an answer. The
        // handler captures this, so it must be removed before the rig goes.
        setAlertHandler([this](const AlertBoxRequest &r) {
            alerts << r.title + QStringLiteral(" / ") + r.text;
            return 0;
        });
        // The dialog asks this protocol for positions, while jogs go through the machine control
        // to the recording one. That keeps position queries out of the recorded moves.
        dialog = std::make_unique<CenterFinderDialog>(nullptr, &head);
        dialog->show();
    }
    ~FinderRig()
    {
        // The dialog goes first, while the protocol it points to and the state it was opened on
        // still stand.
        dialog.reset();
        setAlertHandler({});
        AppState &s = appState();
        appState().undoManager->clear();
        host->selectionList.clear();
        // The document is replaced, not restored, so the next rig starts without shapes. It goes
        // before the palette because a circle's layer points to a palette entry.
        delete s.document;
        s.document = new ProjectDocument;
        // These lists still hold the rig's own objects here. After the two assignments below, the
        // same calls would delete the saved ones. Cuts go before the entries they were given.
        qDeleteAll(s.defaultVectorCuts);
        qDeleteAll(s.palette);
        s.palette = savedPalette;
        s.defaultVectorCuts = savedCuts;
        s.protocol = savedProtocol;
        s.device = savedDevice;
        s.machineControl = savedControl;
        s.workspace.activeSize = savedArea;
    }
    // The head moved there, then the page's button pressed.
    void setPoint(QPushButton *button, float x, float y)
    {
        head.head = Point2(x, y);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Each click relies on the one before having turned the page, so points meant to be accepted
    // must lie at least 4 mm apart.
    void threePoints(Point2 a, Point2 b, Point2 c)
    {
        setPoint(dialog->pbSetFirst, a.x, a.y);
        setPoint(dialog->pbSetSecond, b.x, b.y);
        setPoint(dialog->pbSetThird, c.x, c.y);
    }
    int page() const { return dialog->stackedWidget->currentIndex(); }
    // Keeps only the jogs out of the recorded calls. Tests call take() just before the click, so
    // that earlier calls are not counted.
    QStringList moves()
    {
        QStringList out;
        for (const QString &call : machine.take())
            if (call.startsWith(QStringLiteral("JogXY")))
                out << call;
        return out;
    }

    FakePositionProtocol head;
    RecordingProtocol machine;
    LaserDevice device;
    Core_MachineControl control;
    QStringList alerts;
    std::unique_ptr<CenterFinderDialog> dialog;

    // Borrowed pointers and list copies, kept only to be put back; the rig never deletes what they
    // point to.
    Protocol *savedProtocol;
    LaserDevice *savedDevice;
    Core_MachineControl *savedControl;
    Point2 savedArea;
    QList<LayerPaletteEntry *> savedPalette;
    QList<CutSetting *> savedCuts;
};

// Both texts follow the "title / text" form that the rig's alert handler builds.
const QString kSeparation = QStringLiteral("Unable to Calculate / Not enough separation between points");
const QString kNoPosition =
    QStringLiteral("Communication failed / Unable to query the current position of the machine");

} // namespace

TEST(CenterFinderDialog, ThreePointsGiveTheCentreAJogAndAGuideCircleAsOneStep)
{
    FinderRig rig;
    CenterFinderDialog &d = *rig.dialog;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Center Finder"));
    EXPECT_EQ(d.lb_inst2->text(),
              QStringLiteral("Move laser head to a new point on the outside of the circle.  Separation helps accuracy."));
    EXPECT_EQ(rig.page(), 0);
    for (const char *picture : {"label", "label_2", "label_3"})
        EXPECT_FALSE(d.findChild<QLabel *>(QString::fromLatin1(picture))->pixmap().isNull()) << picture;
    // The three points (0, 10), (10, 0) and (20, 10) lie on a circle of radius 10 around (10, 10),
    // which gives the label, the jog and the guide circle below.
    rig.setPoint(d.pbSetFirst, 0, 10);
    EXPECT_EQ(rig.page(), 1);
    rig.setPoint(d.pbSetSecond, 10, 0);
    EXPECT_EQ(rig.page(), 2);
    rig.setPoint(d.pbSetThird, 20, 10);
    EXPECT_EQ(rig.page(), 3);
    EXPECT_TRUE(rig.alerts.isEmpty());
    EXPECT_EQ(d.lb_coord->text(), QStringLiteral("X: 10.0, Y: 10.0"));

    rig.machine.take();
    QTest::mouseClick(d.pbJogToCenter, Qt::LeftButton);
    const QStringList moves = rig.moves();
    ASSERT_EQ(moves.size(), 1);
    // Only the target is compared; whatever follows the second comma is left open.
    EXPECT_TRUE(moves.first().startsWith(QStringLiteral("JogXY(10, 10,"))) << moves.first().toStdString();

    d.checkBox->setChecked(true);
    QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(rig.undoDepth(), 1);
    const QList<Shape *> shapes = rig.topLevel();
    ASSERT_EQ(shapes.size(), 1);
    ASSERT_EQ(shapes.first()->type(), ShapeType::Ellipse);
    auto *circle = static_cast<EllipseShape *>(shapes.first());
    EXPECT_NEAR(circle->radiusX, 10.0f, 1e-4f);
    EXPECT_NEAR(circle->radiusY, 10.0f, 1e-4f);
    // Anchor (1, 1) stands for the middle of the bounds, so it must fall on the calculated centre.
    EXPECT_NEAR(circle->bounds().anchorPoint(1, 1).x, 10.0f, 1e-4f);
    EXPECT_NEAR(circle->bounds().anchorPoint(1, 1).y, 10.0f, 1e-4f);
    ASSERT_NE(circle->layer, nullptr);
    EXPECT_EQ(circle->layer->paletteEntry->index, 30);
    appState().undoManager->undo();
    EXPECT_TRUE(rig.topLevel().isEmpty());
}

TEST(CenterFinderDialog, PointsCloserThanFourMillimetresAreRefusedAndThePageStays)
{
    struct Case
    {
        float distance;
        bool accepted;
    };
    // The limit itself is accepted: 4.0 passes and 3.99 does not.
    for (const Case &c : {Case{4.0f, true}, Case{3.99f, false}}) {
        FinderRig rig;
        CenterFinderDialog &d = *rig.dialog;
        rig.setPoint(d.pbSetFirst, 50, 50);
        rig.setPoint(d.pbSetSecond, 50 + c.distance, 50);
        EXPECT_EQ(rig.page(), c.accepted ? 2 : 1) << c.distance;
        EXPECT_EQ(rig.alerts, c.accepted ? QStringList() : QStringList{kSeparation}) << c.distance;
        if (!c.accepted)
            rig.setPoint(d.pbSetSecond, 50 + 4.0f, 50); // taken again
        rig.alerts.clear();
        // The second point is at (54, 50) in both cases, so this one is c.distance from it but
        // about 5.65 from the first. Only the gap to the second point can cause the refusal.
        rig.setPoint(d.pbSetThird, 54, 50 + c.distance);
        EXPECT_EQ(rig.page(), c.accepted ? 3 : 2) << c.distance;
        EXPECT_EQ(rig.alerts, c.accepted ? QStringList() : QStringList{kSeparation}) << c.distance;
    }
}

TEST(CenterFinderDialog, CollinearPointsAndCentresOffTheWorkAreaResetTheFinder)
{
    {
        FinderRig rig;
        rig.threePoints({0, 0}, {10, 0}, {20, 0});
        EXPECT_EQ(rig.alerts, QStringList{QStringLiteral("Center Finder Failed / Unable to calculate center")});
        EXPECT_EQ(rig.page(), 0);
        EXPECT_FALSE(rig.dialog->A.valid || rig.dialog->B.valid || rig.dialog->C.valid);
    }
    {
        // Nearly on one line: a centre far off, which jogging refuses.
        FinderRig rig;
        // The middle point is 0.001 off a chord of 20, so the radius is about 100 / 0.002 = 50000
        // and the centre lies near y = -49990. The finder still accepts it and shows the last
        // page.
        rig.threePoints({10, 10}, {20, 10.001f}, {30, 10});
        EXPECT_EQ(rig.page(), 3);
        EXPECT_GT(std::abs(rig.dialog->center.y), 1000.0f);
        rig.machine.take();
        // Emptied so that the 1001 found below must come from the refused jog.
        rig.host->laserEvents.clear();
        QTest::mouseClick(rig.dialog->pbJogToCenter, Qt::LeftButton);
        EXPECT_TRUE(rig.moves().isEmpty());
        EXPECT_EQ(rig.alerts, QStringList{QStringLiteral("Definition Error / Cannot move to calculated center")});
        EXPECT_EQ(rig.page(), 0);
        EXPECT_TRUE(rig.host->laserEvents.contains(1001));
    }
    // A centre on the edge of the work area is refused, inside it is not.
    struct Edge
    {
        const char *what;
        float width, height; // 0: the centre's own coordinate
        bool moves;
    };
    const Edge edges[] = {
        {"X equal to the width", 0, 200, false},
        {"Y equal to the height", 300, 0, false},
        {"inside", 300, 200, true},
    };
    for (const Edge &e : edges) {
        FinderRig rig;
        rig.threePoints({95, 50}, {100, 55}, {105, 50});
        const Point2 c = rig.dialog->center;
        // The centre is (100, 50). Using its own coordinate as the limit makes the two exactly
        // equal, whatever rounding the calculation had. The area changes after the points are
        // taken, so the check has to happen at the jog.
        appState().workspace.activeSize = Point2(e.width ? e.width : c.x, e.height ? e.height : c.y);
        rig.machine.take();
        QTest::mouseClick(rig.dialog->pbJogToCenter, Qt::LeftButton);
        EXPECT_EQ(rig.moves().size(), e.moves ? 1 : 0) << e.what;
        EXPECT_EQ(rig.page(), e.moves ? 3 : 0) << e.what;
    }
    // The lower edges count as outside too: a centre with x or y of 0 is refused.
    for (Point2 centre : {Point2(0, 50), Point2(100, 0)}) {
        FinderRig rig;
        rig.threePoints(centre + Point2(-5, 0), centre + Point2(0, 5), centre + Point2(5, 0));
        // Exact equality is required, since a centre rounded to just above 0 would lie inside the
        // area and test nothing.
        ASSERT_EQ(rig.dialog->center.x, centre.x);
        ASSERT_EQ(rig.dialog->center.y, centre.y);
        rig.machine.take();
        QTest::mouseClick(rig.dialog->pbJogToCenter, Qt::LeftButton);
        EXPECT_TRUE(rig.moves().isEmpty());
        EXPECT_EQ(rig.page(), 0);
    }
}

TEST(CenterFinderDialog, TheProcessOffsetIsSubtractedOnlyWhenItIsOn)
{
    for (bool on : {false, true}) {
        FinderRig rig;
        // The offsets are set in both runs, so only the switch can make the difference. The points
        // centre on (12, 13); taking off (2, 3) gives (10, 10).
        rig.device.setSettingBool("EnableProcessOffset", on);
        rig.device.setSettingFloat("ProcessOffsetX", 2.0f);
        rig.device.setSettingFloat("ProcessOffsetY", 3.0f);
        rig.threePoints({2, 13}, {12, 3}, {22, 13});
        EXPECT_EQ(rig.dialog->lb_coord->text(),
                  on ? QStringLiteral("X: 10.0, Y: 10.0") : QStringLiteral("X: 12.0, Y: 13.0"))
            << on;
    }
}

TEST(CenterFinderDialog, AnUnknownPositionIsAFailedQuery)
{
    {
        FinderRig rig; // the head's position is not known
        QTest::mouseClick(rig.dialog->pbSetFirst, Qt::LeftButton);
        EXPECT_EQ(rig.alerts, QStringList{kNoPosition});
        EXPECT_EQ(rig.page(), 0);
        rig.setPoint(rig.dialog->pbSetFirst, 0, 10);
        rig.alerts.clear();
        // The first point was taken, then the position becomes unknown again: the failed query
        // must leave the second page up.
        rig.head.head.reset();
        QTest::mouseClick(rig.dialog->pbSetSecond, Qt::LeftButton);
        EXPECT_EQ(rig.alerts, QStringList{kNoPosition});
        EXPECT_EQ(rig.page(), 1);
    }
    FinderRig rig;
    rig.dialog->protocol = nullptr; // no active protocol
    // The head's position is known here, so the alert can only come from the missing protocol.
    rig.head.head = Point2(0, 10);
    QTest::mouseClick(rig.dialog->pbSetFirst, Qt::LeftButton);
    EXPECT_EQ(rig.alerts, QStringList{kNoPosition});
    EXPECT_EQ(rig.page(), 0);
}

// The points keep their values after a reset or a refused jog; OK must not
// draw a circle from them.
TEST(CenterFinderDialog, OkAddsAGuideCircleOnlyFromThreeValidPoints)
{
    struct Case
    {
        const char *what;
        // Run once three good points are set and the circle box is checked; each leaves the finder
        // without three valid points.
        std::function<void(FinderRig &)> after;
    };
    const Case cases[] = {
        {"reset", [](FinderRig &r) { QTest::mouseClick(r.dialog->pbReset, Qt::LeftButton); }},
        {"refused jog",
         [](FinderRig &r) {
             // The centre (10, 10) now lies outside a 5 by 5 area, so the jog is refused and the
             // finder resets.
             appState().workspace.activeSize = Point2(5, 5);
             QTest::mouseClick(r.dialog->pbJogToCenter, Qt::LeftButton);
         }},
        {"a new first point",
         [](FinderRig &r) {
             QTest::mouseClick(r.dialog->pbReset, Qt::LeftButton);
             // Only the first point is taken anew; the second and third still hold their old
             // values, which must not complete a circle.
             r.setPoint(r.dialog->pbSetFirst, 0, 10);
         }},
    };
    for (const Case &c : cases) {
        FinderRig rig;
        rig.threePoints({0, 10}, {10, 0}, {20, 10});
        rig.dialog->checkBox->setChecked(true);
        rig.host->laserEvents.clear();
        c.after(rig);
        // The std::string makes this compare the text; two char pointers would compare addresses.
        EXPECT_EQ(rig.page(), c.what == std::string("a new first point") ? 1 : 0) << c.what;
        EXPECT_TRUE(rig.host->laserEvents.contains(1001)) << c.what;
        QTest::mouseClick(rig.dialog->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        EXPECT_FALSE(appState().undoManager->canUndo()) << c.what;
        EXPECT_TRUE(rig.topLevel().isEmpty()) << c.what;
    }
    // Unchecked: no circle either.
    FinderRig rig;
    // Here all three points are valid, so the unchecked box alone keeps OK from adding a circle.
    rig.threePoints({0, 10}, {10, 0}, {20, 10});
    QTest::mouseClick(rig.dialog->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_FALSE(appState().undoManager->canUndo());
}
