// The main road as a user takes it: the window comes up, a GRBL machine on a
// serial port is chosen (homing and the position timer on, as a new device
// has them), a drawing is dropped on the canvas, Start builds the job and
// streams it to a fake GRBL that takes bytes at the baud rate and runs each
// planner block for a while. What arrives is read as the machine reads it:
// every cut's end points against the drawing's own coordinates converted by
// hand, and the power, feed, tool and air words against the layers, on a
// GRBL with dynamic power and on one without. Pause, Resume and Stop are
// clicked while a job runs.
//
// The drawing (SVG, mm, y down) is asymmetric, on two layers by colour:
//   an L in black (layer C00): (10, 10) down to (10, 60), then to (40, 60);
//   a circle in blue (layer C01): centre (120, 40), radius 15.
// Its bounds are x 10 .. 135, y 10 .. 60. In the design (y up), with p the
// lower-left corner where the drop placed the bounds, an SVG point (sx, sy)
// stands at (p.x + sx - 10, p.y + 60 - sy): the L at (p.x, p.y + 50),
// (p.x, p.y), (p.x + 30, p.y); the circle's centre at (p.x + 110, p.y + 20).
// A mirrored or swapped axis, a flipped Y or a wrong origin moves them.

#include "tests/ui/mainwindow/devicewindowkit.h"

#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "fakes/fakegrbl.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/groupshape.h"
#include "support/gcodemoves.h"
#include "support/gcodestreamready.h"
#include "support/waitfor.h"
#include "ui/canvas/editwindow.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/dialogs/framing/framecontinuous.h"
#include "ui/docks/move/movelaserdock.h"
#include "ui/docks/move/movelaserwidget.h"
#include "ui/dialogs/preview/previewdialog.h"
#include "ui/dialogs/testpatterns/focustest.h"
#include "ui/dialogs/testpatterns/intervaltest.h"
#include "ui/dialogs/testpatterns/materialtest.h"
#include "ui/galvo/rotary/rotarysetupdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QStackedWidget>
#include <QTimerEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

const char kDrawing[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"160mm\" height=\"100mm\" "
                        "viewBox=\"0 0 160 100\">"
                        "<polyline points=\"10,10 10,60 40,60\" fill=\"none\" stroke=\"#000000\"/>"
                        "<circle cx=\"120\" cy=\"40\" r=\"15\" fill=\"none\" stroke=\"#0000FF\"/></svg>";

// The layers' settings, and the words GRBL gets for them: S is power / 100
// x 1000 (GRBL's S maximum), F the speed in mm/min. The circle's layer
// forces constant power, so it cuts under M3; the L's under M4 (dynamic).
struct LayerWords
{
    float speed, power;
    bool air, constantPower;
    float f() const { return speed * 60.0f; }
    int tool() const { return constantPower ? 3 : 4; }
    int airWord() const { return air ? 8 : 9; }
};
const LayerWords kL{20.0f, 60.0f, true, false};
const LayerWords kCircle{50.0f, 30.0f, false, true};

using gcodemoves::distance;
using gcodemoves::Point;

// One G1 move that went somewhere, in machine coordinates.
using Cut = gcodemoves::Move;

// The burning-road moves (G1) of the lines; rapidTools, when given, gets the
// tool word in force at every rapid.
std::vector<Cut> cutsOf(const QList<QByteArray> &lines, Point at = {}, std::vector<int> *rapidTools = nullptr)
{
    std::vector<Cut> cuts;
    for (const gcodemoves::Move &m : gcodemoves::movesOf(lines, at)) {
        if (!m.rapid)
            cuts.push_back(m);
        else if (rapidTools)
            rapidTools->push_back(m.tool);
    }
    return cuts;
}

class MainRoad : public DeviceWindowTest
{
protected:
    // The machine chosen in the device list, connected, homed and idle.
    Protocol_GRBL *connect(FakeGrblPty &machine, const QString &type = QStringLiteral("GRBL"),
                           const std::function<void(LaserDevice &)> &prepare = {})
    {
        machine.injectAsOnlyPort();
        LaserDevice *device = addDevice(type, 0);
        device->setSettingString("CommPort", machine.record().name); // the port the user chose
        if (prepare)
            prepare(*device);
        EXPECT_TRUE(device->homeOnStartup);
        EXPECT_TRUE(device->positionTimerEnable);
        device->setSettingBool("EnableDTR", true); // no settle second
        window().show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window()));
        EXPECT_TRUE(chooseInDeviceList(device));
        auto *grbl = dynamic_cast<Protocol_GRBL *>(appState().protocol);
        if (grbl) {
            EXPECT_TRUE(processUntil([&] { return gcodetest::streamIdle(*grbl); }, kHangMs));
        }
        return grbl;
    }


    // Drops the drawing on the canvas's middle; the design's lower-left
    // corner where it landed.
    bool dropDrawing(const QByteArray &svg, Point &corner)
    {
        QFile file(folder.filePath(QStringLiteral("panel.svg")));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(svg);
        file.close();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file.fileName())});
        EditWindow *canvas = window().canvas();
        form().actionZoom_to_Page->trigger(); // the bed fills the view, its centre in the middle
        const QPoint middle = canvas->rect().center();
        const QPoint onWindow = canvas->mapTo(&window(), middle);
        // The design point under the drop, and how far one pixel reaches.
        const Point2 target = canvas->toScenePoint(middle);
        const Point2 nextPixel = canvas->toScenePoint(middle + QPoint(1, 1));
        const float pixel = std::max(std::abs(nextPixel.x - target.x), std::abs(nextPixel.y - target.y));
        QDragEnterEvent enter(onWindow, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window(), &enter);
        QDropEvent drop(QPointF(onWindow), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window(), &drop);
        const QList<Shape *> shapes = appState().document->topLevelShapes();
        if (!enter.isAccepted() || shapes.isEmpty())
            return false;
        Rect2 bounds = shapes.first()->bounds();
        for (Shape *s : shapes)
            bounds.unite(s->bounds());
        corner = {bounds.x, bounds.y};
        // Centred on the point it was dropped at, which is the bed's centre
        // (400 x 300) within the pixels a zoom to the page leaves.
        EXPECT_NEAR(bounds.x + bounds.width / 2.0f, target.x, 1e-3f);
        EXPECT_NEAR(bounds.y + bounds.height / 2.0f, target.y, 1e-3f);
        EXPECT_NEAR(target.x, 200.0f, 2.0f * pixel);
        EXPECT_NEAR(target.y, 150.0f, 2.0f * pixel);
        EXPECT_NEAR(bounds.width, 125.0f, 0.01f);
        EXPECT_NEAR(bounds.height, 50.0f, 0.01f);
        return true;
    }

    // The layers the import gave the two colours, set up as the table says.
    void setLayers()
    {
        int found = 0;
        for (Shape *s : appState().document->allShapes(false)) {
            CutSetting *layer = s->layer;
            ASSERT_NE(layer, nullptr);
            const QColor colour = layer->paletteEntry ? layer->paletteEntry->color : QColor();
            const LayerWords *w = colour == QColor(0, 0, 0) ? &kL : colour == QColor(0, 0, 255) ? &kCircle : nullptr;
            ASSERT_NE(w, nullptr) << colour.name().toStdString();
            ++found;
            CutSubLayer &sub = layer->subLayers[0];
            sub.type = CutType_Line;
            sub.speed = w->speed;
            sub.maxPower = w->power;
            sub.minPower = 0.0f;
            sub.runBlower = w->air;
            sub.forceConstantPower = w->constantPower;
            sub.numPasses = 1;
        }
        EXPECT_EQ(found, 2);
    }

    // Every cut of the job against the drawing, the L's lower-left corner
    // standing at corner in machine coordinates: the L's two sides and the
    // whole circle, each with its layer's S (power / 100 x the flavour's S
    // maximum), F, tool and air words. switchedTool: a flavour that switches
    // the laser with M3 and M5 round every cut, whatever the layer.
    void expectDrawingCut(const std::vector<Cut> &cuts, const Point &corner, float sMaximum, bool switchedTool,
                          const std::string &text)
    {
        const auto machineAt = [&](double dx, double dy) { return Point{corner.x + dx, corner.y + dy}; };
        const Point lTop = machineAt(0, 50), lCorner = machineAt(0, 0), lFoot = machineAt(30, 0);
        const Point centre = machineAt(110, 20);
        int lCuts = 0, circleCuts = 0;
        bool top = false, foot = false;
        double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
        for (const Cut &c : cuts) {
            const bool onCircle = std::abs(distance(c.to, centre) - 15.0) <= 0.01;
            const bool onL = distance(c.to, lTop) <= 0.01 || distance(c.to, lCorner) <= 0.01
                || distance(c.to, lFoot) <= 0.01;
            EXPECT_TRUE(onCircle || onL) << "a cut ends at " << c.to.x << ", " << c.to.y << ": " << text;
            const LayerWords &w = onCircle ? kCircle : kL;
            EXPECT_NEAR(c.s, w.power / 100.0f * sMaximum, 0.01) << text;
            EXPECT_NEAR(c.f, w.f(), 0.01) << text;
            EXPECT_EQ(c.tool, switchedTool ? 3 : w.tool()) << text;
            EXPECT_EQ(c.air, w.airWord()) << text;
            if (onCircle) {
                ++circleCuts;
                EXPECT_NEAR(distance(c.from, centre), 15.0, 0.01) << "the circle is cut in one run";
                minX = std::min(minX, c.to.x), maxX = std::max(maxX, c.to.x);
                minY = std::min(minY, c.to.y), maxY = std::max(maxY, c.to.y);
            } else {
                ++lCuts;
                // Each of the L's two sides, in either direction.
                const bool side1 = (distance(c.from, lTop) <= 0.01 && distance(c.to, lCorner) <= 0.01)
                    || (distance(c.from, lCorner) <= 0.01 && distance(c.to, lTop) <= 0.01);
                const bool side2 = (distance(c.from, lCorner) <= 0.01 && distance(c.to, lFoot) <= 0.01)
                    || (distance(c.from, lFoot) <= 0.01 && distance(c.to, lCorner) <= 0.01);
                EXPECT_TRUE(side1 || side2) << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y;
                top = top || side1;
                foot = foot || side2;
            }
        }
        EXPECT_EQ(lCuts, 2) << text;
        EXPECT_TRUE(top && foot) << text;
        EXPECT_GT(circleCuts, 8) << text;
        // The whole circle, round its four extremes.
        EXPECT_NEAR(minX, centre.x - 15, 0.05);
        EXPECT_NEAR(maxX, centre.x + 15, 0.05);
        EXPECT_NEAR(minY, centre.y - 15, 0.05);
        EXPECT_NEAR(maxY, centre.y + 15, 0.05);
    }

    QTemporaryDir folder;
};

} // namespace

// Each Start-from choice the device offers that places the job by its own
// rule: Absolute Coords (the default) cuts at the design's coordinates;
// Current Position cuts relative to where the head stands (the fake reports
// it at 300, 250 by then), with the job's anchor at the head: by the
// preferences' default anchor ("AlignH" 2 right, "AlignV" 0 top) the
// bounds' upper-right corner, (p.x + 125, p.y + 50).
TEST_F(MainRoad, ADroppedDrawingIsCutWhereItWasDrawnWithItsLayersWords)
{
    FakeGrblPty machine(11520); // 115 200 baud
    machine.grbl.blockTimeMs = 4;
    Protocol_GRBL *grbl = connect(machine);
    ASSERT_NE(grbl, nullptr);
    EXPECT_TRUE(machine.grbl.received().contains("$H")) << "homed on connecting";
    Point p;
    ASSERT_TRUE(dropDrawing(kDrawing, p));
    setLayers();

    struct Mode
    {
        const char *name;
        int startFrom;
        Point shift; // machine = design - shift + head
        Point head;
    } modes[] = {{"absolute coords", 2, {0, 0}, {0, 0}},
                 {"current position", 0, {p.x + 125, p.y + 50}, {300, 250}}};
    for (const Mode &mode : modes) {
        SCOPED_TRACE(mode.name);
        QComboBox *origin = form().cbCutOrigin;
        ASSERT_GE(origin->findData(mode.startFrom), 0);
        origin->setCurrentIndex(origin->findData(mode.startFrom));
        ASSERT_EQ(window().startFromMode(), mode.startFrom);
        // The head where the mode wants it, as the position timer reads it.
        machine.grbl.setStatusFields(QStringLiteral("MPos:%1,%2,0.000|FS:0,0")
                                         .arg(mode.head.x, 0, 'f', 3)
                                         .arg(mode.head.y, 0, 'f', 3)
                                         .toLatin1());
        ASSERT_TRUE(processUntil(
            [&] {
                const ToolPosition at = appState().toolModel.state().position(Machine);
                return std::abs(at.x() - mode.head.x) < 0.001 && std::abs(at.y() - mode.head.y) < 0.001;
            },
            kHangMs))
            << "the position timer never read the head";

        const qsizetype before = machine.grbl.lines().size();
        const int overflowBefore = machine.grbl.overflowed;
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(form().pbStart->isEnabled());
        QTest::mouseClick(form().pbStart, Qt::LeftButton);
        ASSERT_TRUE(processUntil([&] { return machine.grbl.lines().size() > before + 4; }, kHangMs))
            << (boxes.isEmpty() ? std::string() : boxes.first().title.toStdString());
        ASSERT_TRUE(processUntil(
            [&] { return gcodetest::streamIdle(*grbl) && !grbl->isBusy() && machine.grbl.lines().last() == "M2"; },
            30000));
        const QList<QByteArray> job = machine.grbl.lines().mid(before);
        const std::string text = job.join(" | ").toStdString();
        const std::vector<Cut> cuts = cutsOf(job, mode.startFrom == 2 ? Point{} : mode.head);

        expectDrawingCut(cuts, Point{p.x - mode.shift.x + mode.head.x, p.y - mode.shift.y + mode.head.y}, 1000.0f,
                         false, text);
        // The job ends with the tool and the air off.
        EXPECT_TRUE(job.contains("M5")) << text;
        EXPECT_EQ(job.last(), QByteArray("M2")) << text;
        const qsizetype m9 = job.lastIndexOf("M9");
        EXPECT_GT(m9, job.lastIndexOf("M8")) << text;
        // The stream waited on the machine: nothing overflowed its buffer,
        // and the planner's blocks set the pace.
        EXPECT_EQ(machine.grbl.overflowed, overflowBefore);
        EXPECT_GE(clock.elapsed(), qint64(cuts.size() - FakeGrbl::kPlannerBlocks) * machine.grbl.blockTimeMs);
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.first().title.toStdString();

    activate(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setSerialPortLister({});
}

// A GRBL of 1.1e or earlier has no dynamic power: the flavour switches the
// laser on with M3 before the cuts and off with M5 before every rapid,
// whatever the layer asks, and scales S to 255.
TEST_F(MainRoad, AnM3MachineSwitchesTheLaserRoundEveryRapid)
{
    FakeGrblPty machine(11520);
    Protocol_GRBL *grbl = connect(machine, QStringLiteral("GRBL-M3 (1.1e or earlier)"));
    ASSERT_NE(grbl, nullptr);
    Point p;
    ASSERT_TRUE(dropDrawing(kDrawing, p));
    setLayers();
    ASSERT_EQ(window().startFromMode(), 2);
    const qsizetype before = machine.grbl.lines().size();
    QTest::mouseClick(form().pbStart, Qt::LeftButton);
    ASSERT_TRUE(processUntil(
        [&] {
            return gcodetest::streamIdle(*grbl) && !grbl->isBusy() && machine.grbl.lines().size() > before
                && machine.grbl.lines().last() == "M2";
        },
        30000))
        << (boxes.isEmpty() ? std::string() : boxes.first().title.toStdString());
    const QList<QByteArray> job = machine.grbl.lines().mid(before);
    const std::string text = job.join(" | ").toStdString();
    std::vector<int> rapidTools;
    const std::vector<Cut> cuts = cutsOf(job, {}, &rapidTools);
    expectDrawingCut(cuts, p, 255.0f, true, text);
    ASSERT_GE(rapidTools.size(), 2u) << "to the L and to the circle: " << text;
    for (int tool : rapidTools)
        EXPECT_EQ(tool, 5) << text;
    EXPECT_TRUE(boxes.isEmpty()) << boxes.first().title.toStdString();

    activate(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setSerialPortLister({});
}

// A job long enough to be caught running (planner blocks of 40 ms): Pause
// holds the feed and nothing more reaches the machine while it is held;
// Resume lets the rest arrive, in order, the same lines a run without a
// pause gets; Stop ends it with the tool off and sends nothing more.
TEST_F(MainRoad, PauseResumeAndStopClickedWhileTheJobRuns)
{
    FakeGrblPty machine(11520);
    Protocol_GRBL *grbl = connect(machine);
    ASSERT_NE(grbl, nullptr);
    Point p;
    ASSERT_TRUE(dropDrawing(kDrawing, p));
    setLayers();
    const auto run = [&](qsizetype before) {
        return processUntil([&] {
            return gcodetest::streamIdle(*grbl) && !grbl->isBusy() && machine.grbl.lines().size() > before
                && machine.grbl.lines().last() == "M2";
        }, 60000);
    };

    // The reference: the same job, uninterrupted.
    qsizetype before = machine.grbl.lines().size();
    QTest::mouseClick(form().pbStart, Qt::LeftButton);
    ASSERT_TRUE(run(before));
    const QList<QByteArray> reference = machine.grbl.lines().mid(before);
    ASSERT_GT(reference.size(), 20);

    machine.grbl.blockTimeMs = 40;
    before = machine.grbl.lines().size();
    const int holds = machine.grbl.feedHolds, starts = machine.grbl.cycleStarts;
    QTest::mouseClick(form().pbStart, Qt::LeftButton);
    ASSERT_TRUE(processUntil([&] { return machine.grbl.lines().size() > before + 10; }, kHangMs));
    ASSERT_TRUE(form().pbPause->isEnabled());
    QTest::mouseClick(form().pbPause, Qt::LeftButton);
    ASSERT_TRUE(processUntil([&] { return machine.grbl.feedHolds > holds; }, kHangMs)) << "no feed hold";
    EXPECT_TRUE(grbl->isPaused());
    // Held: what the stream had in flight settles, then nothing more comes.
    QTest::qWait(200);
    const qsizetype held = machine.grbl.lines().size();
    QTest::qWait(400);
    EXPECT_EQ(machine.grbl.lines().size(), held) << "lines reached the machine while it was held";
    EXPECT_LT(held - before, reference.size()) << "the pause came after the job";

    QTest::mouseClick(form().pbPause, Qt::LeftButton); // the same button resumes
    ASSERT_TRUE(processUntil([&] { return machine.grbl.cycleStarts > starts; }, kHangMs)) << "no cycle start";
    machine.grbl.blockTimeMs = 4;
    ASSERT_TRUE(run(before));
    EXPECT_EQ(machine.grbl.lines().mid(before), reference);

    // Stop: caught running again; afterwards the tool is off and nothing
    // more is sent.
    machine.grbl.blockTimeMs = 40;
    before = machine.grbl.lines().size();
    const int resets = machine.grbl.resets;
    QTest::mouseClick(form().pbStart, Qt::LeftButton);
    ASSERT_TRUE(processUntil([&] { return machine.grbl.lines().size() > before + 10; }, kHangMs));
    ASSERT_TRUE(form().pbStop->isEnabled());
    QTest::mouseClick(form().pbStop, Qt::LeftButton);
    ASSERT_TRUE(processUntil([&] { return !grbl->isBusy(); }, kHangMs));
    machine.grbl.blockTimeMs = 0;
    // The stop's own end: GRBL reset (which stops the spindle and the
    // laser), then the tool-off line.
    ASSERT_TRUE(processUntil([&] { return machine.grbl.lines().last() == "M5"; }, kHangMs));
    const QList<QByteArray> stopped = machine.grbl.lines().mid(before);
    EXPECT_LT(stopped.size(), reference.size()) << "the stop came after the job";
    const qsizetype lastOn = std::max(stopped.lastIndexOf("M4"), stopped.lastIndexOf("M3"));
    EXPECT_GT(machine.grbl.resets, resets) << "no reset";
    EXPECT_GT(stopped.lastIndexOf("M5"), lastOn) << "the tool was left on";
    const qsizetype after = machine.grbl.lines().size();
    QTest::qWait(400);
    EXPECT_EQ(machine.grbl.lines().size(), after)
        << "lines went on after Stop: " << machine.grbl.lines().mid(before).join(" | ").toStdString();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.first().title.toStdString();

    activate(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setSerialPortLister({});
}

// Frame on a GRBL machine whose device frames continuously opens the
// continuous-framing window; while it is open and the head rests, its poll
// has the frame's four edges traced on the machine.
TEST_F(MainRoad, FrameOnAContinuousFramingDeviceOpensTheFramingWindow)
{
    FakeGrblPty machine(11520);
    Protocol_GRBL *grbl = connect(machine);
    ASSERT_NE(grbl, nullptr);
    ASSERT_TRUE(grbl->supportsContinuousFrame());
    appState().device->setSettingBool("ContinuousFrame", true);
    Point p;
    ASSERT_TRUE(dropDrawing(kDrawing, p));

    ScriptedDialogs dialogs;
    const qsizetype before = machine.grbl.lines().size();
    bool traced = false;
    dialogs.answer("FrameContinuous", [&](QDialog &d) {
        auto &dialog = static_cast<FrameContinuous &>(d);
        EXPECT_EQ(dialog.protocol, grbl);
        EXPECT_NE(dialog.options, nullptr);
        EXPECT_EQ(dialog.path.size(), 4);
        traced = processUntil([&] {
            dialog.poll();
            return cutsOf(machine.grbl.lines().mid(before)).size() >= 4;
        }, kHangMs);
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(form().pbFrame->isEnabled());
    QTest::mouseClick(form().pbFrame, Qt::LeftButton);
    EXPECT_EQ(dialogs.run(), QList<QByteArray>{"FrameContinuous"});
    EXPECT_TRUE(traced) << "no frame reached the machine";
}

namespace {

// The user's hands while the preview runs modally from the window's Preview
// action: the whole job shown, the time line set halfway with its keys
// (fifty pages of a hundredth) and the action chosen in the menu of "Start
// here". False when the preview or the menu never came.
struct PreviewHands
{
    QAction *PreviewDialog::*action = nullptr;
    bool previewed = false, chosen = false;
    int total = 0, at = -1, shownAtOpening = -1;

    bool run(QAction *preview)
    {
        QTimer hands;
        hands.setInterval(10);
        QObject::connect(&hands, &QTimer::timeout, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                auto *dialog = qobject_cast<PreviewDialog *>(menu->parentWidget());
                if (dialog && !chosen && menu->actions().contains(dialog->*action)) {
                    chosen = true;
                    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                                      menu->actionGeometry(dialog->*action).center());
                } else if (dialog && !chosen) {
                    menu->close(); // not offered: the preview stays open
                    dialog->reject();
                }
                return;
            }
            auto *dialog = qobject_cast<PreviewDialog *>(QApplication::activeModalWidget());
            if (!dialog || previewed)
                return;
            previewed = true;
            total = dialog->hsProgress->maximum();
            shownAtOpening = dialog->hsProgress->value();
            QTest::keyClick(dialog->hsProgress, Qt::Key_Home);
            for (int i = 0; i < 50; ++i)
                QTest::keyClick(dialog->hsProgress, Qt::Key_PageUp);
            at = dialog->hsProgress->value();
            QTest::mouseClick(dialog->pbRunFromHere, Qt::LeftButton);
        });
        hands.start();
        preview->trigger();
        hands.stop();
        return previewed && chosen;
    }
};

// The rest of a job against the whole one: the cuts before the chosen point
// are left out, the cuts from it on are the whole job's own, cut for cut (a
// resumed first cut may start where the head was brought in).
void expectTailOf(const std::vector<Cut> &rest, const std::vector<Cut> &whole)
{
    ASSERT_FALSE(rest.empty());
    EXPECT_LT(rest.size(), whole.size()) << "the cuts before the point are left out";
    EXPECT_GT(rest.size(), whole.size() / 10) << "the cuts after it are not";
    const size_t offset = whole.size() - std::min(rest.size(), whole.size());
    for (size_t i = 0; i < rest.size() && offset + i < whole.size(); ++i) {
        EXPECT_LT(distance(rest[i].to, whole[offset + i].to), 0.01) << i;
        EXPECT_EQ(rest[i].s, whole[offset + i].s) << i;
        EXPECT_EQ(rest[i].f, whole[offset + i].f) << i;
    }
}

} // namespace

// Preview on the drawn design: "Start job on laser from here" halfway along
// the time line; the job the machine then gets is the tail of the whole job.
TEST_F(MainRoad, StartHereInThePreviewRunsTheRestOfTheJob)
{
    FakeGrblPty machine(11520);
    machine.grbl.blockTimeMs = 2;
    Protocol_GRBL *grbl = connect(machine);
    ASSERT_NE(grbl, nullptr);
    Point p;
    ASSERT_TRUE(dropDrawing(kDrawing, p));
    setLayers();
    const auto run = [&](qsizetype before) {
        return processUntil([&] {
            return gcodetest::streamIdle(*grbl) && !grbl->isBusy() && machine.grbl.lines().size() > before
                && machine.grbl.lines().last() == "M2";
        }, 30000);
    };
    qsizetype before = machine.grbl.lines().size();
    QTest::mouseClick(form().pbStart, Qt::LeftButton);
    ASSERT_TRUE(run(before));
    const std::vector<Cut> whole = cutsOf(machine.grbl.lines().mid(before));
    ASSERT_GT(whole.size(), 10u);

    PreviewHands hands{&PreviewDialog::actionStartFromHere};
    before = machine.grbl.lines().size();
    ASSERT_TRUE(hands.run(form().actionPreview));
    EXPECT_EQ(hands.shownAtOpening, hands.total) << "the whole job shown";
    EXPECT_EQ(hands.at, 50 * (hands.total / 100)) << "fifty pages of a hundredth";
    ASSERT_TRUE(run(before)) << (boxes.isEmpty() ? std::string() : boxes.first().title.toStdString());
    expectTailOf(cutsOf(machine.grbl.lines().mid(before)), whole);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.first().title.toStdString();

    activate(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setSerialPortLister({});
}

// "Save job for running later, from here": the machine file written holds
// the tail of the file the window's Save writes for the whole job, and the
// machine gets nothing. "Send job to laser from here" is not offered, as
// GRBL keeps no named files: the menu holds Start and Save only.
TEST_F(MainRoad, SaveHereInThePreviewWritesTheRestOfTheJob)
{
    FakeGrblPty machine(11520);
    Protocol_GRBL *grbl = connect(machine);
    ASSERT_NE(grbl, nullptr);
    Point p;
    ASSERT_TRUE(dropDrawing(kDrawing, p));
    setLayers();
    QString target;
    setFileDialogHandler([&](const FileDialogRequest &, int &) { return QStringList{target}; });
    const auto linesOf = [](const QString &path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        QList<QByteArray> lines = file.readAll().split('\n');
        for (QByteArray &l : lines)
            l = l.trimmed();
        return lines;
    };
    target = folder.filePath(QStringLiteral("whole.gcode"));
    form().actionSave_cut_file->trigger();
    const std::vector<Cut> whole = cutsOf(linesOf(target));
    ASSERT_GT(whole.size(), 10u);

    const qsizetype sent = machine.grbl.lines().size();
    target = folder.filePath(QStringLiteral("rest.gcode"));
    PreviewHands hands{&PreviewDialog::actionSaveFromHere};
    ASSERT_TRUE(hands.run(form().actionPreview));
    expectTailOf(cutsOf(linesOf(target)), whole);
    EXPECT_TRUE(machine.grbl.lines().size() == sent || !machine.grbl.lines().mid(sent).contains("M2"))
        << "nothing but status polls reach the machine";

    // The menu of the same point on this machine.
    bool looked = false;
    QStringList offered;
    QTimer eyes;
    eyes.setInterval(10);
    QObject::connect(&eyes, &QTimer::timeout, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (QAction *a : menu->actions())
                offered << a->text();
            menu->close();
            if (auto *dialog = qobject_cast<PreviewDialog *>(menu->parentWidget()))
                dialog->reject();
            return;
        }
        auto *dialog = qobject_cast<PreviewDialog *>(QApplication::activeModalWidget());
        if (!dialog || looked)
            return;
        looked = true;
        dialog->hsProgress->setValue(dialog->hsProgress->maximum() / 2);
        QTest::mouseClick(dialog->pbRunFromHere, Qt::LeftButton);
    });
    eyes.start();
    form().actionPreview->trigger();
    eyes.stop();
    EXPECT_EQ(offered, (QStringList{"Start job on laser from here", "Save job for running later, from here"}));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.first().title.toStdString();

    setFileDialogHandler({});
    activate(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setSerialPortLister({});
}

namespace {

// The lines after the first from, blanks taken out, as one text per line.
QList<QByteArray> compactLines(const FakeGrblPty &machine, qsizetype from)
{
    QList<QByteArray> out;
    for (QByteArray line : machine.grbl.lines().mid(from))
        out << line.replace(' ', "");
    return out;
}

bool anyContains(const QList<QByteArray> &lines, const QByteArray &text)
{
    return std::any_of(lines.begin(), lines.end(), [&](const QByteArray &l) { return l.contains(text); });
}

void statusTick(MainWindow &window)
{
    QTimerEvent event(window.statusTimerId());
    QCoreApplication::sendEvent(&window, &event);
}

} // namespace

// The Move dock as the user clicks it on a GRBL machine: one X, Z and A
// step of the jog distances, Go to typed coordinates, the second saved
// position picked with the keyboard, and Get Position; each reaches the
// machine as its G-code words.
TEST_F(MainRoad, TheMoveDockMovesTheMachine)
{
    FakeGrblPty machine(11520);
    Protocol_GRBL *grbl = connect(machine, QStringLiteral("GRBL"), [](LaserDevice &d) {
        d.jogDistance = 7.0f;
        d.jogZDistance = 2.0f;
        d.userCoords = {{QStringLiteral("near"), 5.0f, 5.0f, 0.0f, false},
                        {QStringLiteral("corner"), 50.0f, 40.0f, 0.0f, false}};
    });
    ASSERT_NE(grbl, nullptr);
    ASSERT_TRUE(window().moveDock()->isEnabled());
    MoveLaserWidget &panel = *window().moveDock()->moveWidget();
    ASSERT_EQ(panel.cbSavedPositions->count(), 2) << "the chosen device's positions";
    EXPECT_EQ(panel.sbJogDistance->value(), 7.0);

    const struct
    {
        QPushButton *button;
        QByteArray word;
    } steps[] = {{panel.pbJogXPos, "G1X7Y0F"}, {panel.pbJogZPos, "G1Z2F"}, {panel.pbJogAPos, "G1A7F"}};
    for (const auto &s : steps) {
        SCOPED_TRACE(s.button->objectName().toStdString());
        ASSERT_TRUE(s.button->isEnabled());
        const qsizetype before = machine.grbl.lines().size();
        QTest::mouseClick(s.button, Qt::LeftButton);
        EXPECT_TRUE(processUntil([&] { return anyContains(compactLines(machine, before), s.word); }, kHangMs))
            << compactLines(machine, before).join(" | ").toStdString();
        ASSERT_TRUE(processUntil([&] { return gcodetest::streamIdle(*grbl); }, kHangMs));
    }

    qsizetype before = machine.grbl.lines().size();
    panel.sbXCoord->selectAll();
    QTest::keyClicks(panel.sbXCoord, "120");
    panel.sbYCoord->selectAll();
    QTest::keyClicks(panel.sbYCoord, "80");
    QTest::mouseClick(panel.pbGoToPos, Qt::LeftButton);
    EXPECT_TRUE(processUntil([&] { return anyContains(compactLines(machine, before), "G1X120Y80F"); }, kHangMs))
        << compactLines(machine, before).join(" | ").toStdString();
    ASSERT_TRUE(processUntil([&] { return gcodetest::streamIdle(*grbl); }, kHangMs));

    before = machine.grbl.lines().size();
    panel.cbSavedPositions->setFocus();
    QTest::keyClick(panel.cbSavedPositions, Qt::Key_Down);
    EXPECT_EQ(panel.cbSavedPositions->currentText(), "corner");
    // The marker goes there at once (the position timer follows the head).
    EXPECT_EQ(window().canvas()->laserPosition, Point2(50.0f, 40.0f));
    EXPECT_TRUE(processUntil([&] { return anyContains(compactLines(machine, before), "G1X50Y40F"); }, kHangMs))
        << compactLines(machine, before).join(" | ").toStdString();
    ASSERT_TRUE(processUntil([&] { return gcodetest::streamIdle(*grbl); }, kHangMs));

    const int queries = machine.grbl.statusQueries;
    QTest::mouseClick(panel.pbQueryPos, Qt::LeftButton);
    EXPECT_GT(machine.grbl.statusQueries, queries);
    EXPECT_TRUE(panel.lblXPos->text().startsWith("X: ")) << panel.lblXPos->text().toStdString();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.first().title.toStdString();
}

// While a job streams the dock shows its override page; "+10%" reaches the
// machine as GRBL's feed override byte 0x91 and the power "-1%" as 0x9D.
// After the job the move page is back with both counts at 100.
TEST_F(MainRoad, TheOverrideButtonsReachTheMachineDuringAStream)
{
    FakeGrblPty machine(11520);
    Protocol_GRBL *grbl = connect(machine);
    ASSERT_NE(grbl, nullptr);
    Point p;
    ASSERT_TRUE(dropDrawing(kDrawing, p));
    setLayers();
    MoveLaserWidget &panel = *window().moveDock()->moveWidget();

    machine.grbl.blockTimeMs = 40;
    const qsizetype before = machine.grbl.lines().size();
    QTest::mouseClick(form().pbStart, Qt::LeftButton);
    ASSERT_TRUE(processUntil([&] { return machine.grbl.lines().size() > before + 10; }, kHangMs));
    statusTick(window());
    ASSERT_TRUE(panel.adjustPageShown());
    ASSERT_TRUE(panel.pbSpeedAdd10->isVisible());

    const qsizetype bytes = machine.grbl.received().size();
    QTest::mouseClick(panel.pbSpeedAdd10, Qt::LeftButton);
    EXPECT_TRUE(processUntil([&] { return machine.grbl.received().mid(bytes).contains(char(0x91)); }, kHangMs));
    QTest::mouseClick(panel.pbPowerSub1, Qt::LeftButton);
    EXPECT_TRUE(processUntil([&] { return machine.grbl.received().mid(bytes).contains(char(0x9D)); }, kHangMs));
    EXPECT_EQ(panel.lblSpeedPercent->text(), "110%");
    EXPECT_EQ(panel.lblPowerPercent->text(), "108%");

    machine.grbl.blockTimeMs = 0;
    ASSERT_TRUE(processUntil([&] {
        return gcodetest::streamIdle(*grbl) && !grbl->isBusy() && machine.grbl.lines().last() == "M2";
    }, 60000));
    statusTick(window());
    EXPECT_FALSE(panel.adjustPageShown());
    EXPECT_EQ(panel.swPanes->currentWidget(), panel.pg_Move);
    EXPECT_EQ(panel.speedPercent(), 100);
    EXPECT_EQ(panel.powerPercent(), 100);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.first().title.toStdString();
}

// The material test from the window's "Material Test" action: two rows and
// two columns typed into the counts, texts and border unticked, Start. The
// grid of 5 mm cells with 1.5 mm gaps is centred on the bed's middle
// (200, 150): cell (r, c) is the square of side 5 about
// (196.75 + 6.5 c, 146.75 + 6.5 r). Rows vary the speed, 10 and 300 mm/s
// (F 600 and 18000), columns the power, 10 and 100 % (S 100 and 1000).
// The cells burn lightest first: power / speed gives 10/300, 100/300,
// 10/10 and 100/10, so (1, 0), (1, 1), (0, 0), (0, 1).
TEST_F(MainRoad, AMaterialTestFromTheMenuBurnsItsFourCells)
{
    FakeGrblPty machine(11520);
    machine.grbl.blockTimeMs = 2;
    Protocol_GRBL *grbl = connect(machine);
    ASSERT_NE(grbl, nullptr);
    const qsizetype before = machine.grbl.lines().size();
    const bool clicked = useFromMenu<MaterialTest>(form().actionMaterial_Test, [](MaterialTest &d) {
        MaterialTest *test = &d;
        for (QSpinBox *count : {test->sbYCount, test->sbXCount}) {
            count->selectAll();
            QTest::keyClicks(count, QStringLiteral("2"));
            QTest::keyClick(count, Qt::Key_Tab);
        }
        for (QCheckBox *box : {test->cbEnableText, test->cbEnableBorder}) {
            if (box->isChecked())
                QTest::mouseClick(box, Qt::LeftButton);
        }
        EXPECT_EQ(test->grid().group->childCount(), 4);
        QTest::mouseClick(test->pbStart, Qt::LeftButton);
        QTest::mouseClick(test->buttonBox->button(QDialogButtonBox::Close), Qt::LeftButton);
    });
    ASSERT_TRUE(clicked);
    ASSERT_TRUE(processUntil([&] {
        return gcodetest::streamIdle(*grbl) && !grbl->isBusy() && machine.grbl.lines().size() > before
            && machine.grbl.lines().last() == "M2";
    }, 30000)) << (boxes.isEmpty() ? std::string() : boxes.first().title.toStdString());
    const std::vector<Cut> cuts = cutsOf(machine.grbl.lines().mid(before));
    int perCell[2][2] = {};
    QList<int> burnOrder; // r * 2 + c, each cell once
    for (const Cut &cut : cuts) {
        bool placed = false;
        for (int r = 0; r < 2; ++r) {
            for (int c = 0; c < 2; ++c) {
                const Point centre{196.75 + 6.5 * c, 146.75 + 6.5 * r};
                const double dx = std::abs(cut.to.x - centre.x), dy = std::abs(cut.to.y - centre.y);
                const bool onSquare = dx <= 2.5 + 0.01 && dy <= 2.5 + 0.01
                    && (std::abs(dx - 2.5) <= 0.01 || std::abs(dy - 2.5) <= 0.01);
                if (!onSquare)
                    continue;
                placed = true;
                ++perCell[r][c];
                if (!burnOrder.contains(r * 2 + c))
                    burnOrder.append(r * 2 + c);
                EXPECT_NEAR(cut.f, r == 0 ? 600.0 : 18000.0, 0.01) << r << c;
                EXPECT_NEAR(cut.s, c == 0 ? 100.0 : 1000.0, 0.01) << r << c;
            }
        }
        EXPECT_TRUE(placed) << "a cut ends at " << cut.to.x << ", " << cut.to.y;
    }
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            EXPECT_GE(perCell[r][c], 4) << "cell " << r << c << " is cut all round";
    EXPECT_EQ(burnOrder, (QList<int>{2, 3, 0, 1}));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.first().title.toStdString();

    activate(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setSerialPortLister({});
}

// The focus test from the window's "Focus Test" action on a device with its
// Z axis on, two steps from 0 to 10 mm stored on it, Start. On the 400 x 300
// bed the three lines stand at x 197, 200 and 203 (200 + 3i - 3), each cut
// from y 140 to 160 (or back).
TEST_F(MainRoad, AFocusTestFromTheMenuBurnsItsThreeLines)
{
    FakeGrblPty machine(11520);
    machine.grbl.blockTimeMs = 2;
    Protocol_GRBL *grbl = connect(machine, QStringLiteral("GRBL"), [](LaserDevice &d) {
        d.setSettingBool("EnableZ", true);
        d.setSettingInt("FocusTest_Steps", 2);
        d.setSettingFloat("FocusTest_EndZ", 10.0f);
    });
    ASSERT_NE(grbl, nullptr);
    const qsizetype before = machine.grbl.lines().size();
    const bool clicked = useFromMenu<FocusTest>(form().actionFocus_Test, [](FocusTest &test) {
        QTest::mouseClick(test.pbStart, Qt::LeftButton);
        QTest::mouseClick(test.buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    ASSERT_TRUE(clicked);
    ASSERT_TRUE(processUntil([&] {
        return gcodetest::streamIdle(*grbl) && !grbl->isBusy() && machine.grbl.lines().size() > before
            && machine.grbl.lines().last() == "M2";
    }, 30000)) << (boxes.isEmpty() ? std::string() : boxes.first().title.toStdString());
    const std::vector<Cut> cuts = cutsOf(machine.grbl.lines().mid(before));
    for (const double x : {197.0, 200.0, 203.0}) {
        const bool found = std::any_of(cuts.begin(), cuts.end(), [x](const Cut &c) {
            return std::abs(c.from.x - x) < 0.01 && std::abs(c.to.x - x) < 0.01
                && std::abs(std::min(c.from.y, c.to.y) - 140.0) < 0.01 && std::abs(std::max(c.from.y, c.to.y) - 160.0) < 0.01;
        });
        EXPECT_TRUE(found) << "the line at x " << x;
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.first().title.toStdString();

    activate(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setSerialPortLister({});
}

// The interval test from the window's "Interval Test" action: five cells of
// 5 mm, intervals 0.5 to 1 mm, 70 mm/s at 20 %, Start. With x0 = 200 - 25
// and one row at y0 = 150 - 5, cell k is the square of side 5 about
// (180 + 10k, 145); its fill lines lie inside it 0.5 + 0.125k apart, burnt
// at F 4200 and S 200.
TEST_F(MainRoad, AnIntervalTestFromTheMenuFillsItsFiveCells)
{
    FakeGrblPty machine(11520);
    machine.grbl.blockTimeMs = 2;
    Protocol_GRBL *grbl = connect(machine, QStringLiteral("GRBL"), [](LaserDevice &d) {
        d.setSettingInt("IntervalTest_Steps", 5);
        d.setSettingFloat("IntervalTest_Size", 5.0f);
        d.setSettingFloat("IntervalTest_MinInterval", 0.5f);
        d.setSettingFloat("IntervalTest_MaxInterval", 1.0f);
    });
    ASSERT_NE(grbl, nullptr);
    const qsizetype before = machine.grbl.lines().size();
    const bool clicked = useFromMenu<IntervalTest>(form().actionInterval_Test, [](IntervalTest &test) {
        QTest::mouseClick(test.pbStart, Qt::LeftButton);
        QTest::mouseClick(test.buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    ASSERT_TRUE(clicked);
    ASSERT_TRUE(processUntil([&] {
        return gcodetest::streamIdle(*grbl) && !grbl->isBusy() && machine.grbl.lines().size() > before
            && machine.grbl.lines().last() == "M2";
    }, 30000)) << (boxes.isEmpty() ? std::string() : boxes.first().title.toStdString());
    const std::vector<Cut> cuts = cutsOf(machine.grbl.lines().mid(before));
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        const double px = 180.0 + 10.0 * k, interval = 0.5 + 0.125 * k;
        QList<double> rows; // the heights of the burnt scan lines inside the cell
        for (const Cut &c : cuts) {
            const double mid = (c.from.x + c.to.x) / 2;
            if (c.s <= 0 || std::abs(c.from.y - c.to.y) > 1e-3 || std::abs(mid - px) > 2.5 || std::abs(c.to.y - 145.0) > 2.5)
                continue;
            EXPECT_NEAR(c.f, 4200.0, 0.01);
            EXPECT_NEAR(c.s, 200.0, 0.01);
            if (!rows.contains(c.to.y))
                rows << c.to.y;
        }
        std::sort(rows.begin(), rows.end());
        ASSERT_GE(rows.size(), 4);
        for (qsizetype i = 1; i < rows.size(); ++i)
            EXPECT_NEAR(rows[i] - rows[i - 1], interval, 0.011) << i;
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.first().title.toStdString();

    activate(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setSerialPortLister({});
}

namespace {

// The powers of a job's or a frame's cuts as GRBL reads them.
QList<double> cutPowers(const FakeGrblPty &machine, qsizetype from)
{
    QList<double> out;
    for (const Cut &c : cutsOf(machine.grbl.lines().mid(from)))
        out << c.s;
    return out;
}

} // namespace

// A device file holding a fire power its fields could not hold (they stop at
// 20 %): Frame with the laser on burns at 20 %, S200 of GRBL's 1000, not the
// file's 80 % (S800).
TEST_F(MainRoad, FrameWithTheLaserBurnsAtTheFirePowerItsFieldsAllow)
{
    FakeGrblPty machine(11520);
    Protocol_GRBL *grbl = connect(machine, QStringLiteral("GRBL"), [](LaserDevice &d) {
        QJsonObject file;
        d.writeJson(file, false);
        QJsonObject settings = file.value(QLatin1String("Settings")).toObject();
        settings.insert(QLatin1String("LaserFire_Enable"), true);
        settings.insert(QLatin1String("LaserFrame_Enable"), true);
        settings.insert(QLatin1String("LaserFire_Power"), 80.0);
        file.insert(QLatin1String("Settings"), settings);
        d.readJson(file);
    });
    ASSERT_NE(grbl, nullptr);
    Point p;
    ASSERT_TRUE(dropDrawing(kDrawing, p));
    const qsizetype before = machine.grbl.lines().size();
    ASSERT_TRUE(form().pbFrame->isEnabled());
    QTest::mouseClick(form().pbFrame, Qt::LeftButton);
    ASSERT_TRUE(processUntil([&] { return cutPowers(machine, before).size() >= 4 && gcodetest::streamIdle(*grbl); },
                             kHangMs))
        << compactLines(machine, before).join(" | ").toStdString();
    for (const double power : cutPowers(machine, before))
        EXPECT_EQ(power, 200.0) << compactLines(machine, before).join(" | ").toStdString();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.first().title.toStdString();
    activate(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setSerialPortLister({});
}

// The focus test's speed goes no lower than 1 mm/s: stepped down past it
// from its 50 mm/s, every line burns at F60 (1 mm/s), never at F0, which
// GRBL refuses on every cut line.
TEST_F(MainRoad, AFocusTestSteppedDownToItsLeastSpeedStillMoves)
{
    FakeGrblPty machine(11520);
    machine.grbl.blockTimeMs = 2;
    Protocol_GRBL *grbl = connect(machine, QStringLiteral("GRBL"), [](LaserDevice &d) {
        d.setSettingBool("EnableZ", true);
        d.setSettingInt("FocusTest_Steps", 1);
        d.setSettingFloat("FocusTest_EndZ", 10.0f);
    });
    ASSERT_NE(grbl, nullptr);
    const qsizetype before = machine.grbl.lines().size();
    double shown = -1.0;
    const bool clicked = useFromMenu<FocusTest>(form().actionFocus_Test, [&](FocusTest &test) {
        test.sbSpeed->setFocus();
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(test.sbSpeed, Qt::Key_Down);
        shown = test.sbSpeed->value();
        QTest::mouseClick(test.pbStart, Qt::LeftButton);
        QTest::mouseClick(test.buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    ASSERT_TRUE(clicked);
    EXPECT_EQ(shown, 1.0);
    ASSERT_TRUE(processUntil([&] {
        return gcodetest::streamIdle(*grbl) && !grbl->isBusy() && machine.grbl.lines().size() > before
            && machine.grbl.lines().last() == "M2";
    }, 30000)) << (boxes.isEmpty() ? std::string() : boxes.first().title.toStdString());
    const std::vector<Cut> cuts = cutsOf(machine.grbl.lines().mid(before));
    ASSERT_FALSE(cuts.empty());
    for (const Cut &c : cuts)
        EXPECT_EQ(c.f, 60.0);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.first().title.toStdString();

    activate(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setSerialPortLister({});
}

// A layer at a speed of 0 is refused by the job check with a word before
// anything reaches the machine: the head would stand with the laser on.
TEST_F(MainRoad, AJobWithALayerAtASpeedOfZeroIsRefusedWithAWord)
{
    FakeGrblPty machine(11520);
    Protocol_GRBL *grbl = connect(machine);
    ASSERT_NE(grbl, nullptr);
    Point p;
    ASSERT_TRUE(dropDrawing(kDrawing, p));
    setLayers();
    CutSetting &layer = *appState().document->topLevelShapes().first()->layer;
    // The layer's first pass at 0, then only a further pass of it.
    for (const int pass : {0, 1}) {
        SCOPED_TRACE(pass);
        if (pass == 1) {
            layer.subLayers[0].speed = 100.0f;
            CutSubLayer second = layer.subLayers[0];
            second.speed = 0.0f;
            layer.subLayers.append(second);
        } else {
            layer.subLayers[0].speed = 0.0f;
        }
        boxes.clear();
        const qsizetype before = machine.grbl.lines().size();
        QTest::mouseClick(form().pbStart, Qt::LeftButton);
        processUntil([&] { return !boxes.isEmpty(); }, kHangMs);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes.first().title, QStringLiteral("Speed of 0"));
        EXPECT_TRUE(cutsOf(machine.grbl.lines().mid(before)).empty());
    }
}

// Steps per rotation go no lower than one step in the rotary set-up: the
// scale steps / circumference is never 0, so the design's Y runs still
// reach distinct rotary positions. A device file's 0 steps is refused by the
// job check with a word, and nothing is cut.
TEST_F(MainRoad, RotaryStepsOfZeroCannotBeSetAndAStoredZeroIsRefused)
{
    FakeGrblPty machine(11520);
    machine.grbl.blockTimeMs = 2;
    Protocol_GRBL *grbl = connect(machine);
    ASSERT_NE(grbl, nullptr);
    Point p;
    ASSERT_TRUE(dropDrawing(kDrawing, p));
    setLayers();

    double shown = -1.0;
    const bool set = useFromMenu<RotarySetupDialog>(form().actionRotary_Setup, [&](RotarySetupDialog &d) {
        if (!d.cbEnableRotary->isChecked())
            QTest::mouseClick(d.cbEnableRotary, Qt::LeftButton, {}, QPoint(6, d.cbEnableRotary->height() / 2));
        d.sbStepsPerRotation->setFocus();
        for (int i = 0; i < 30; ++i) // steps of 20 from the 360 shown, past 0
            QTest::keyClick(d.sbStepsPerRotation, Qt::Key_Down);
        shown = d.sbStepsPerRotation->value();
        QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    ASSERT_TRUE(set);
    EXPECT_EQ(shown, 1.0);
    float steps = -1.0f;
    EXPECT_TRUE(appState().device->getSettingFloat("rotarySteps", steps));
    EXPECT_EQ(steps, 1.0f);

    qsizetype before = machine.grbl.lines().size();
    QTest::mouseClick(form().pbStart, Qt::LeftButton);
    ASSERT_TRUE(processUntil([&] {
        return gcodetest::streamIdle(*grbl) && !grbl->isBusy() && machine.grbl.lines().size() > before
            && machine.grbl.lines().last() == "M2";
    }, 30000)) << (boxes.isEmpty() ? std::string() : boxes.first().title.toStdString());
    QSet<double> ys;
    for (const Cut &c : cutsOf(machine.grbl.lines().mid(before)))
        ys << std::round(c.to.y * 1000.0);
    EXPECT_GT(ys.size(), 2) << "every run on the same line";

    boxes.clear();
    appState().device->setSettingFloat("rotarySteps", 0.0f);
    before = machine.grbl.lines().size();
    QTest::mouseClick(form().pbStart, Qt::LeftButton);
    processUntil([&] { return !boxes.isEmpty(); }, kHangMs);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.first().title, QStringLiteral("Rotary steps of 0"));
    EXPECT_TRUE(cutsOf(machine.grbl.lines().mid(before)).empty());
    appState().device->setSettingBool("rotaryMode", false);

    activate(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setSerialPortLister({});
}

// In inch display units a rotary jog still goes out in millimetres after
// its "G21": the Move dock's 7 mm step at the jog speed is A7 at the speed
// in mm/min, not A0.276 at a feed in inches.
TEST_F(MainRoad, ARotaryJogInInchUnitsMovesInMillimetres)
{
    struct Restore
    {
        ~Restore() { appState().uiUnits.setMode(0); }
    } restore;
    FakeGrblPty machine(11520);
    Protocol_GRBL *grbl = connect(machine, QStringLiteral("GRBL"), [](LaserDevice &d) {
        d.setSettingInt("Units", 2); // inches, which the window shows once the device is chosen
        d.jogDistance = 7.0f;
        d.jogSpeed = 20.0f;
    });
    ASSERT_NE(grbl, nullptr);
    ASSERT_EQ(appState().uiUnits.mode, 2);
    MoveLaserWidget &panel = *window().moveDock()->moveWidget();
    ASSERT_TRUE(panel.pbJogAPos->isEnabled());
    const qsizetype before = machine.grbl.lines().size();
    QTest::mouseClick(panel.pbJogAPos, Qt::LeftButton);
    EXPECT_TRUE(processUntil([&] { return anyContains(compactLines(machine, before), "G21G91G1A7F1200"); }, kHangMs))
        << compactLines(machine, before).join(" | ").toStdString();
    ASSERT_TRUE(processUntil([&] { return gcodetest::streamIdle(*grbl); }, kHangMs));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.first().title.toStdString();
}

// A device file's jog distances and speeds past the Move dock's boxes
// (Z 0 to 5000 mm at up to 100 mm/s, X/Y/A 0 to 10000 mm): the Z and A
// jogs read the tool settings the file filled, and sent G1Z900000F300000.
// Held when the file loads, the dock and the machine get the boxes' ends.
TEST_F(MainRoad, JogValuesOfADeviceFileReachTheMachineHeldToTheMoveDock)
{
    FakeGrblPty machine(11520);
    Protocol_GRBL *grbl = connect(machine, QStringLiteral("GRBL"), [](LaserDevice &d) {
        QJsonObject file;
        d.writeJson(file, false);
        file.remove(QStringLiteral("DefaultCutList"));
        file.insert(QStringLiteral("MoveJogZDistance"), 900000);
        file.insert(QStringLiteral("MoveJogZSpeed"), 5000);
        file.insert(QStringLiteral("MoveJogDistance"), 1e7);
        d.readJson(file);
    });
    ASSERT_NE(grbl, nullptr);
    MoveLaserWidget &panel = *window().moveDock()->moveWidget();
    EXPECT_EQ(panel.sbJogZDistance->value(), 5000.0);
    const struct
    {
        QPushButton *button;
        QByteArray word;
    } steps[] = {{panel.pbJogZPos, "G1Z5000F6000"}, {panel.pbJogAPos, "G1A10000F"}};
    for (const auto &s : steps) {
        SCOPED_TRACE(s.button->objectName().toStdString());
        const qsizetype before = machine.grbl.lines().size();
        QTest::mouseClick(s.button, Qt::LeftButton);
        EXPECT_TRUE(processUntil([&] { return anyContains(compactLines(machine, before), s.word); }, 60000))
            << compactLines(machine, before).join(" | ").toStdString();
        ASSERT_TRUE(processUntil([&] { return gcodetest::streamIdle(*grbl); }, 60000));
    }
}
