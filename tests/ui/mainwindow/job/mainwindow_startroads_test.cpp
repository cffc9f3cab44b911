// Every road that starts a job, driven through its own Start button with the
// real window behind it, against each refusal of the machine: no job reaches
// the machine, and the refusal is said (where a road's own rule keeps a
// refusal quiet, the table says so).

#include "ui/mainwindow/mainwindow.h"

#include "CoreGui/laser/galvo/galvoflags.h"
#include "job/plan/cutplan.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/shapes/pathfixtures.h"
#include "tests/fakes/recordinggalvoprotocol.h"
#include "tests/fakes/recordingprotocol.h"
#include "tests/support/linepath.h"
#include "tests/ui/mainwindow/actionskit.h"
#include "ui/dialogs/framing/frameadvanced.h"
#include "ui/dialogs/testpatterns/focustest.h"
#include "ui/dialogs/testpatterns/intervaltest.h"
#include "ui/dialogs/testpatterns/materialtest.h"
#include "ui/galvo/calibration/galvocorrectionwizard.h"
#include "ui/galvo/repeat/repeatmarking_galvo.h"
#include "ui/galvo/rotary/rotaryrunner_galvo.h"

#include "ui_mainwindow.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

enum class Refusal { Absent, Busy, Transfer, Alarm, Door };

struct RefusalCase
{
    Refusal refusal;
    const char *name;
    const char *title; // the box every road shows for it
};
const RefusalCase kRefusals[] = {
    {Refusal::Absent, "absent", "No device found"},
    {Refusal::Busy, "busy", "Machine busy"},
    {Refusal::Transfer, "transfer", "Machine busy"},
    {Refusal::Alarm, "alarm", "Machine locked"},
    {Refusal::Door, "door", "Cannot start with door open"},
};

// A road's Start, pressed once; quiet lists the refusals that road's own
// rule refuses without a box.
struct Road
{
    const char *name;
    std::function<void()> press;
    QList<Refusal> quiet;
};

// The machine set to refuse one way; back to a free machine after.
template <class P>
struct Refusing
{
    Refusing(P &protocol, Refusal r) : p(protocol)
    {
        switch (r) {
        case Refusal::Absent:
            setAbsent(true);
            break;
        case Refusal::Busy:
            p.busy = true;
            break;
        case Refusal::Transfer:
            transfer.emplace(p);
            break;
        case Refusal::Alarm:
            p.alarm = true;
            break;
        case Refusal::Door:
            p.doorOpen = true;
            break;
        }
    }
    ~Refusing()
    {
        setAbsent(false);
        p.busy = p.alarm = p.doorOpen = false;
    }
    void setAbsent(bool absent)
    {
        if constexpr (std::is_base_of_v<RecordingProtocol, P>)
            p.ready = !absent;
        else
            p.connected = !absent;
    }
    P &p;
    std::optional<TransferWait> transfer;
};

// The galvo board with the alarm report the laser's fake has.
class AlarmGalvo : public RecordingGalvoProtocol
{
public:
    bool alarm = false;
    bool isInAlarm() const override { return alarm; }
    // Live framing's machine job: encoded here and sent at once.
    bool GenerateCuts(CutPlan &, JobOptions &, QByteArray &, bool) override
    {
        calls << QStringLiteral("GenerateCuts()");
        return false;
    }
};

template <class P>
void runTable(P &protocol, const QList<Road> &roads, const std::function<bool()> &jobReached)
{
    for (const Road &road : roads) {
        for (const RefusalCase &c : kRefusals) {
            SCOPED_TRACE(std::string(road.name) + " / " + c.name);
            AlertRecorder boxes;
            {
                Refusing<P> refusing(protocol, c.refusal);
                road.press();
            }
            EXPECT_FALSE(jobReached());
            const bool said = boxes.titles.contains(QString::fromLatin1(c.title));
            EXPECT_EQ(said, !road.quiet.contains(c.refusal)) << boxes.titles.join(", ").toStdString();
        }
    }
}

struct Bed
{
    Bed()
    {
        device.width = device.height = 100.0f;
        appState().device = &device;
        appState().workspace.setBedSize(Point2(100.0f, 100.0f));
        appState().workspace.activeSize = Point2(100.0f, 100.0f);
    }
    ~Bed()
    {
        appState().protocol = nullptr;
        appState().device = nullptr;
    }
    LaserDevice device;
};

} // namespace

TEST(StartRoads, EveryLaserRoadAsksTheSameQuestions)
{
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    Bed bed;
    RecordingProtocol laser;
    laser.sendResult = 0;
    laser.setDevice(&bed.device);
    appState().protocol = &laser;
    CutSetting layer, material, text, border;
    addToDocument({squareAt(10, 10, 20, &layer)});
    window.ui->pbStart->setEnabled(true);
    const QList<CutSetting *> templates{&material, &text, &border};

    const QList<Road> roads = {
        // The window's Start refuses a busy machine quietly: its state line shows it.
        {"window Start", [&] { QTest::mouseClick(window.ui->pbStart, Qt::LeftButton); },
         {Refusal::Busy, Refusal::Transfer}},
        {"Material Test Start",
         [&] {
             MaterialTest d(nullptr, &laser, templates, nullptr);
             d.show();
             QTest::mouseClick(d.pbStart, Qt::LeftButton);
         },
         {}},
        {"Focus Test Start",
         [&] {
             FocusTest d(nullptr, &laser, &bed.device);
             d.show();
             QTest::mouseClick(d.pbStart, Qt::LeftButton);
         },
         {}},
        {"Interval Test Start",
         [&] {
             IntervalTest d(nullptr, &bed.device);
             d.show();
             QTest::mouseClick(d.pbStart, Qt::LeftButton);
         },
         {}},
    };
    runTable(laser, roads, [&] { return !laser.sent.isEmpty(); });

    // The same machine free: each road starts its job (the table's refusals
    // were the machine's, not the roads').
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        AlertRecorder boxes;
        laser.sent.clear();
        road.press();
        EXPECT_EQ(laser.sent.size(), 1) << boxes.titles.join(", ").toStdString();
    }
}

TEST(StartRoads, EveryGalvoRoadAsksTheSameQuestions)
{
    ActionsFixture fixture;
    Bed bed;
    AlarmGalvo galvo;
    galvo.setDevice(&bed.device);
    appState().protocol = &galvo;
    CutSetting layer;
    addToDocument({squareAt(10, 10, 20, &layer)});
    CutPlan plan;
    plan.items.append(squarePath(60.0f, 0.0f, 2.0f).release());
    const int busyWaitWas = FrameAdvanced::busyWaitLimitMs;
    FrameAdvanced::busyWaitLimitMs = 0;
    const int idleSleepWas = RotaryRunner_Galvo::idleSleepMs;
    RotaryRunner_Galvo::idleSleepMs = 0;

    const QList<Road> roads = {
        // Repeat Marking and Live Framing start nothing on a board that is
        // not connected, and Live Framing frames on over a busy one.
        {"Repeat Marking Start",
         [&] {
             RepeatMarking_Galvo d(nullptr, &galvo, &bed.device);
             d.show();
             QTest::mouseClick(d.pbStart, Qt::LeftButton);
             EXPECT_FALSE(d.running());
         },
         {Refusal::Absent}},
        {"Rotary Marking Start",
         [&] {
             RotaryRunner_Galvo r;
             r.protocol = &galvo;
             r.device = &bed.device;
             r.plan = &plan;
             r.show();
             QTest::mouseClick(r.pbStart, Qt::LeftButton);
             for (int i = 0; i < 50 && r.runTimer; ++i)
                 QCoreApplication::processEvents();
         },
         {}},
        {"Live Framing Start",
         [&] {
             FrameAdvanced d;
             d.protocol = &galvo;
             QList<Shape *> shapes;
             for (Shape *s = appState().document->firstShape(); s; s = GroupShape::nextSibling(s))
                 shapes << s;
             d.setShapes(shapes, {});
             d.configure(true, true, true, true, true);
             d.beginFraming();
             QTest::mouseClick(d.pbStart, Qt::LeftButton);
         },
         {Refusal::Absent, Refusal::Busy}},
        {"Galvo Correction Start",
         [&] {
             GalvoCorrectionWizard w;
             w.show();
             while (w.currentId() < GalvoCorrectionWizard::SettingsPage)
                 w.next();
             QTest::mouseClick(w.pbStart, Qt::LeftButton);
         },
         {}},
    };
    runTable(galvo, roads, [&] {
        const QStringList calls = galvo.take();
        return calls.contains(QStringLiteral("runGalvoJob()")) || calls.contains(QStringLiteral("GenerateCuts()"));
    });

    FrameAdvanced::busyWaitLimitMs = busyWaitWas;
    RotaryRunner_Galvo::idleSleepMs = idleSleepWas;
}
