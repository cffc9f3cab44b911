// Homing, zeroing, origins, the finish position and absolute moves through
// the machine-control service against the recording protocol.

#include "machinecontrolrig.h"

#include "app/core/laserevent.h"

#include <algorithm>
#include <functional>

namespace {

// Stands in for the main window: each notice joins the protocol's log, so
// the order of notices and commands shows.
class NoticeLog : public QObject
{
public:
    // The constructor makes this object the LaserEvent receiver and the destructor clears the
    // receiver to null, so notices reach the log only while an instance is in scope.
    explicit NoticeLog(MachineControlTest &t) : m_test(t) { LaserEvent::setReceiver(this); }
    ~NoticeLog() override { LaserEvent::setReceiver(nullptr); }

protected:
    bool event(QEvent *e) override
    {
        // QEvent::User is 1000. Qt's own events and that value itself go to the base class; a
        // higher type, such as 1027, is logged.
        if (e->type() <= QEvent::User)
            return QObject::event(e);
        // The protocol is looked up through the fixture on every event, because reset() replaces
        // it. The fixture still owns it in rows that null appState().protocol, so a notice is
        // recorded there too.
        m_test.protocol->calls << QStringLiteral("notice %1").arg(int(e->type()));
        return true;
    }

private:
    MachineControlTest &m_test;
};

// One scenario: setup may be null and changes the fresh fixture, act drives the service, and calls
// is the complete protocol log expected, in order. An empty list means that nothing may reach the
// controller.
struct Case
{
    const char *what;
    std::function<void(MachineControlTest &)> setup;
    std::function<void(Core_MachineControl &)> act;
    QStringList calls;
};

// Runs each case on a freshly reset fixture, so no case sees the state another left and the order
// of the cases does not matter.
void runCases(MachineControlTest &t, std::initializer_list<Case> cases)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        t.reset();
        // A null setup becomes an empty std::function, and calling that would throw, hence the
        // test.
        if (c.setup)
            c.setup(t);
        // reset() builds a new service, so it has to be fetched from the fixture after the reset
        // and not kept across cases.
        c.act(*t.service);
        EXPECT_EQ(t.protocol->take(), c.calls);
    }
}

// Both halves are needed for a fire-off: the tool flag says that the tool is on, and canFire gives
// the protocol a command to switch it off. The flag alone sends none, as the third homing case
// shows.
void toolOnWithFire(MachineControlTest &t)
{
    t.protocol->canFire = true;
    MachineControlTest::settings().setToolOn(true, nullptr);
}

} // namespace

TEST_F(MachineControlTest, HomingAndZeroing)
{
    // The 25 in the expected calls is the XY jog speed that reset() sets, in mm/s; Z has its own,
    // 5.
    runCases(*this, {
        {"home with the tool off", nullptr, [](auto &s) { s.HomeXY_clicked(); }, {"home(25)"}},
        {"the tool goes off first, waited for", toolOnWithFire, [](auto &s) { s.HomeXY_clicked(); },
         {"sendCommand(FIRE OFF, wait)", "home(25)"}},
        {"the tool flag without fire: nothing to switch off",
         [](auto &) { MachineControlTest::settings().setToolOn(true, nullptr); },
         [](auto &s) { s.HomeX_clicked(); }, {"homeAxis(0, 25)"}},
        {"each axis at its jog speed", nullptr,
         [](auto &s) {
             // Y is axis 1 and takes the XY speed, while Z is axis 2 and takes the Z speed, so a
             // mix-up of the two speeds would show here.
             s.HomeY_clicked();
             s.HomeZ_clicked();
         },
         {"homeAxis(1, 25)", "homeAxis(2, 5)"}},
        {"not while the controller is not ready", [](auto &t) { t.protocol->ready = false; },
         [](auto &s) {
             s.HomeXY_clicked();
             s.ZeroAll_clicked();
         },
         {}},
        {"homing and zeroing do not wait for a job", [](auto &t) { t.protocol->busy = true; },
         [](auto &s) {
             s.HomeXY_clicked();
             s.ZeroX_clicked();
         },
         {"home(25)", "zeroAxis(0)"}},
        {"zero with the tool on", toolOnWithFire, [](auto &s) { s.ZeroY_clicked(); },
         {"sendCommand(FIRE OFF, wait)", "zeroAxis(1)"}},
        // A card upload that runs its job after holds the machine as the job
        // would: a move between the file's end and its start order would
        // reach the card first.
        {"nothing moves while a transfer holds the machine", nullptr,
         [](auto &s) {
             // The guard lives until the lambda ends, so all four calls below run while the
             // transfer holds the protocol. It must be a named object: a temporary would be gone
             // before the first call.
             const TransferWait transfer(*appState().protocol);
             s.HomeXY_clicked();
             s.HomeZ_clicked();
             s.ZeroAll_clicked();
             s.JogXY(5.0f, 0.0f, false);
         },
         {}},
    });
    EXPECT_FALSE(settings().toolOn());

    // Zeroing Z or all axes marks the work origin as zeroed; X or Y alone does not. reset() clears
    // the mark, so a true can only come from the call under test.
    const struct
    {
        std::function<void(Core_MachineControl &)> act;
        QString call;
        bool zeroed;
    } zeros[] = {
        {[](auto &s) { s.ZeroX_clicked(); }, "zeroAxis(0)", false},
        {[](auto &s) { s.ZeroY_clicked(); }, "zeroAxis(1)", false},
        {[](auto &s) { s.ZeroZ_clicked(); }, "zeroAxis(2)", true},
        {[](auto &s) { s.ZeroAll_clicked(); }, "zeroAll()", true},
    };
    for (const auto &z : zeros) {
        reset();
        z.act(*service);
        EXPECT_EQ(protocol->take(), QStringList{z.call});
        EXPECT_EQ(toolState().isWorkOriginZeroed(), z.zeroed) << z.call.toStdString();
    }
}

// A test fire that is on goes off, waited for, before every road that
// moves the machine; one whose off the controller refuses stops the road.
TEST_F(MachineControlTest, TheTestFireGoesOffBeforeEveryMove)
{
    // Each entry names the start of the call expected, with its bracket, so the arguments do not
    // matter and "home(" cannot match "homeAxis(".
    const struct
    {
        const char *what;
        std::function<void(Core_MachineControl &)> act;
        const char *call;
    } roads[] = {
        {"home", [](auto &s) { s.HomeXY_clicked(); }, "home("},
        {"home an axis", [](auto &s) { s.HomeZ_clicked(); }, "homeAxis("},
        {"zero", [](auto &s) { s.ZeroAll_clicked(); }, "zeroAll("},
        {"zero an axis", [](auto &s) { s.ZeroX_clicked(); }, "zeroAxis("},
        {"jog", [](auto &s) { s.JogXPos_clicked(); }, "JogXY("},
        {"jog Z", [](auto &s) { s.JogZ(1.0f, false); }, "JogZ("},
        {"go to", [](auto &s) { s.SetLaserPosition(Point2(10.0f, 10.0f)); }, "JogXY("},
        {"go to a position",
         [](auto &s) {
             // GoToPos_clicked can write converted coordinates back into its target, so it is
             // given a named variable. Kind 2 means work coordinates, the same number the absolute
             // moves end with.
             ToolPosition target(10.0f, 20.0f);
             s.GoToPos_clicked(target, 2);
         },
         "JogXY("},
    };
    for (const auto &r : roads) {
        // Each road runs twice. When the off is taken, the move follows and the laser shows off;
        // when it is refused, no move may follow and the laser still shows on.
        for (const bool taken : {true, false}) {
            SCOPED_TRACE(std::string(r.what) + (taken ? "" : ", off refused"));
            reset();
            protocol->canFire = true;
            // The laser is on while the tool flag stays off from reset(), which makes this a test
            // fire and not the tool's own beam.
            toolState().setLaserOn(true, nullptr);
            // This has to come after reset(), which replaces the protocol and with it the answer.
            protocol->sendAnswer = taken;
            r.act(*service);
            const QStringList calls = protocol->take();
            // Stops here on an empty list, since first() and cbegin() + 1 below need at least one
            // call.
            ASSERT_FALSE(calls.isEmpty());
            EXPECT_EQ(calls.first(), QStringLiteral("sendCommand(FIRE OFF, wait)"));
            // The search starts after the fire-off and accepts the move at any later place, so a
            // road may make other calls in between.
            const bool moved = std::any_of(calls.cbegin() + 1, calls.cend(),
                                           [&](const QString &c) { return c.startsWith(QLatin1String(r.call)); });
            EXPECT_EQ(moved, taken) << calls.join(QStringLiteral(" | ")).toStdString();
            EXPECT_EQ(toolState().isLaserOn(), !taken);
        }
    }

    // With the tool on, the laser is the tool's: a jog carries its power and
    // sends no fire-off.
    reset();
    // The same laser state as in the roads above, but with the tool flag set: the flag decides
    // whether the jog must switch the laser off first.
    protocol->canFire = true;
    settings().setToolOn(true, nullptr);
    toolState().setLaserOn(true, nullptr);
    service->JogXPos_clicked();
    const QStringList calls = protocol->take();
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_TRUE(calls.first().startsWith(QLatin1String("JogXY("))) << calls.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(toolState().isLaserOn());

    // The Move panel's Fire asks for the tool along with its fire: that laser
    // is still the test fire. It goes off, the request with it, and the jog
    // carries no power.
    reset();
    protocol->canFire = true;
    // Fire and tool share the power 5, so a jog that wrongly kept the beam would show 5 as its
    // fourth argument instead of 0.
    device->setSettingFloat("LaserFire_Power", 5.0f);
    settings().setToolOn(true, nullptr);
    settings().setToolPower(5.0f, nullptr);
    service->Fire_clicked();
    // Drops what the fire itself sent, so the comparison below sees the jog's calls alone.
    protocol->take();
    service->JogXPos_clicked();
    // The jog is the 10 mm step in X, 0 in Y, at 25 mm/s with power 0. Its last argument is 0,
    // where absolute moves have 1 or 2.
    EXPECT_EQ(protocol->take(), (QStringList{"sendCommand(FIRE OFF, wait)", "JogXY(10, 0, 25, 0, 0)"}));
    EXPECT_FALSE(settings().toolOn());
    EXPECT_FALSE(toolState().isLaserOn());
}

TEST_F(MachineControlTest, OriginsAndFinishPosition)
{
    runCases(*this, {
        {"clear the origin", [](auto &t) { t.protocol->userOriginAllowed = true; },
         [](auto &s) { s.ClearOrigin_clicked(); }, {"clearUserOrigin()"}},
        {"not while a job runs",
         [](auto &t) {
             // Both capabilities are granted, so the running job is the one thing left that can
             // block the calls.
             t.protocol->userOriginAllowed = true;
             t.protocol->finishAllowed = true;
             t.protocol->busy = true;
         },
         [](auto &s) {
             s.ClearOrigin_clicked();
             s.SetFinishPos_clicked();
         },
         {}},
        {"not without the capability", nullptr,
         [](auto &s) {
             s.ClearOrigin_clicked();
             s.SetFinishPos_clicked();
         },
         {}},
        {"not when not ready",
         [](auto &t) {
             // The capability is granted and no job runs, so the refusal comes from readiness
             // alone.
             t.protocol->finishAllowed = true;
             t.protocol->ready = false;
         },
         [](auto &s) { s.SetFinishPos_clicked(); }, {}},
        {"the finish position", [](auto &t) { t.protocol->finishAllowed = true; },
         [](auto &s) { s.SetFinishPos_clicked(); }, {"setUserFinishHere()"}},
        {"set the origin in work coordinates", [](auto &t) { t.protocol->userOriginAllowed = true; },
         [](auto &s) { s.SetOrigin_clicked(); }, {"setUserOriginHere(2)"}},
        {"set the origin in machine coordinates",
         [](auto &t) {
             t.protocol->userOriginAllowed = true;
             // Machine coordinates need the controller's support and the device's setting
             // together. With both, the kind passed is 1 in place of the 2 in the case before.
             t.protocol->machineCoordinates = true;
             t.device->setSettingBool("UseMachineCoordinates", true);
         },
         [](auto &s) { s.SetOrigin_clicked(); }, {"setUserOriginHere(1)"}},
        {"query the positions", nullptr, [](auto &s) { s.QueryPos_clicked(); }, {"position()"}},
    });

    // A controller that refuses the origin (its head position unknown) is
    // a failed call: logged, and nothing else changes.
    reset();
    // The capability is there, so the request does reach the protocol; it is the answer that
    // fails.
    protocol->userOriginAllowed = true;
    protocol->setOriginAnswer = false;
    service->SetOrigin_clicked();
    EXPECT_EQ(protocol->take(), QStringList{"setUserOriginHere(2)"});
    EXPECT_TRUE(log->lines().contains("SetOrigin failed: no user origin was set."));
    // The reset brings a new log and takes the capability away. The same message must therefore
    // come from the second attempt, this time without any call to the protocol.
    reset();
    service->SetOrigin_clicked();
    EXPECT_TRUE(protocol->take().isEmpty());
    EXPECT_TRUE(log->lines().contains("SetOrigin failed: no user origin was set."));
}

TEST_F(MachineControlTest, MoveCoordinateMode)
{
    // Work coordinates (2) are the fallback. Each of the first six rows spoils exactly one
    // condition and must give 2; the last meets them all and gives 1.
    const struct
    {
        const char *what;
        bool protocol, machineCoordinates, device;
        // A default QJsonValue is null and stands for a missing key. The text "true" is a
        // different case: it is present but is not converted to a boolean.
        QJsonValue setting;
        int kind;
    } rows[] = {
        {"no protocol", false, true, true, true, 2},
        {"no machine coordinates", true, false, true, true, 2},
        {"no device", true, true, false, true, 2},
        {"setting missing", true, true, true, QJsonValue(), 2},
        {"setting not a boolean", true, true, true, "true", 2},
        {"setting false", true, true, true, false, 2},
        {"machine coordinates", true, true, true, true, 1},
    };
    for (const auto &r : rows) {
        // Besides the settings, this puts back the appState() pointers that an earlier row may
        // have nulled.
        reset();
        protocol->machineCoordinates = r.machineCoordinates;
        // A null is not inserted, so the key is really absent from the settings rather than
        // present with a null value.
        if (!r.setting.isNull())
            device->settings.insert("UseMachineCoordinates", r.setting);
        if (!r.protocol)
            appState().protocol = nullptr;
        if (!r.device)
            appState().device = nullptr;
        EXPECT_EQ(Core_MachineControl::moveCoordinateMode(), r.kind) << r.what;
    }
}

TEST_F(MachineControlTest, SetLaserPositionTellsTheWindowFirst)
{
    // Declared outside the loop, so it receives notices through every reset() and for the
    // user-origin moves at the end.
    NoticeLog window(*this);
    const struct
    {
        const char *what;
        std::function<void(MachineControlTest &)> setup;
        QStringList calls; // notices included
        QString logLine;
    } rows[] = {
        {"no protocol", [](auto &) { appState().protocol = nullptr; }, {"notice 1027"},
         "Cannot SetLaserPosition: No Protocol"},
        {"no device", [](auto &) { appState().device = nullptr; }, {"notice 1027"},
         "Cannot SetLaserPosition: No Device Definition"},
        // Outside the bed, not ready and busy: sent as given all the same.
        {"sent unchanged",
         [](auto &t) {
             t.protocol->ready = false;
             t.protocol->busy = true;
             MachineControlTest::settings().setToolOn(true, nullptr);
             // The tool power travels as the fourth JogXY argument, here 12. The refused row below
             // leaves the tool off and so expects 0.
             MachineControlTest::settings().setToolPower(12, nullptr);
         },
         {"notice 1027", "JogXY(500, -20, 25, 12, 2)"}, ""},
        {"a refused move is logged", [](auto &t) { t.protocol->jogXYAnswer = false; },
         {"notice 1027", "JogXY(500, -20, 25, 0, 2)"}, "Cannot SetLaserPosition: Protocol::JogXY failed."},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        reset();
        r.setup(*this);
        // On the 300 x 200 mm bed, X 500 is past the right edge and Y -20 is below zero; both must
        // arrive without clamping.
        service->SetLaserPosition(Point2(500, -20));
        EXPECT_EQ(protocol->take(), r.calls);
        // An empty logLine means that the row makes no claim about the log, not that the log must
        // be empty.
        if (!r.logLine.isEmpty()) {
            EXPECT_TRUE(log->lines().contains(r.logLine));
        }
    }

    // The user origin is reached the same way, in the kind of absolute moves.
    reset();
    // The stored origin is asked for first, and then the move takes the path of SetLaserPosition,
    // with its notice ahead of the jog.
    protocol->userOriginKnown = true;
    protocol->storedUserOrigin = Point2(12, 34);
    service->GoToUserOrigin();
    EXPECT_EQ(protocol->take(), (QStringList{"userOrigin()", "notice 1027", "JogXY(12, 34, 25, 0, 2)"}));
    // While busy the whole road is dropped: no query, no notice and no move. An unknown origin,
    // tried next with the job over, does the same.
    protocol->busy = true;
    service->GoToUserOrigin();
    EXPECT_TRUE(protocol->take().isEmpty());
    protocol->busy = false;
    protocol->userOriginKnown = false;
    service->GoToUserOrigin();
    EXPECT_TRUE(protocol->take().isEmpty());
}

TEST_F(MachineControlTest, GoToPosition)
{
    // The head at machine (110, 60) with the work offset (10, 20).
    const struct
    {
        const char *what;
        // The target goes in with the kind of its coordinates, and after is what the caller's
        // variable must hold when the call returns.
        ToolPosition target;
        int kind;
        bool machineCoordinates;
        QStringList calls;
        QString logLine;
        ToolPosition after;
    } rows[] = {
        {"relative", ToolPosition(1, 2), Relative, false, {}, "GoToPos canceled: Relative target provided.",
         ToolPosition(1, 2)},
        {"work", ToolPosition(5, 6), Work, false, {"JogXY(5, 6, 25, 0, 2)"}, "", ToolPosition(5, 6)},
        {"machine on a controller that has them", ToolPosition(40, 50), Machine, true,
         {"JogXY(40, 50, 25, 0, 1)"}, "", ToolPosition(40, 50)},
        {"machine to work for a controller without", ToolPosition(40, 50), Machine, false,
         {"JogXY(30, 30, 25, 0, 2)"}, "", ToolPosition(30, 30)},
        {"outside the bed: unchanged", ToolPosition(900, -40), Work, false, {"JogXY(900, -40, 25, 0, 2)"}, "",
         ToolPosition(900, -40)},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        reset();
        // The offset is what turns machine into work coordinates: machine (40, 50) less (10, 20)
        // is work (30, 30), both in the call sent and in the target written back.
        placeHead(110, 60, 0, 0, 10, 20);
        protocol->machineCoordinates = r.machineCoordinates;
        // A copy, because the rows are const and the call may change its target.
        ToolPosition target = r.target;
        service->GoToPos_clicked(target, r.kind);
        EXPECT_EQ(protocol->take(), r.calls);
        EXPECT_FLOAT_EQ(target.x(), r.after.x());
        EXPECT_FLOAT_EQ(target.y(), r.after.y());
        if (!r.logLine.isEmpty()) {
            EXPECT_TRUE(log->lines().contains(r.logLine));
        }
    }

    ToolPosition noY;
    // Clears the axes so that only the X set next is valid. One missing axis is enough to cancel,
    // even though the message speaks of x or y.
    noY.invalidate();
    noY.set(ToolPosition::X, 4);
    service->GoToPos_clicked(noY, Work);
    EXPECT_TRUE(protocol->take().isEmpty());
    EXPECT_TRUE(log->lines().contains("GoToPos canceled: No x or y position provided."));

    // There is no reset from here on, so the log still holds the earlier lines; each check looks
    // for a message of its own.
    protocol->jogXYAnswer = false;
    ToolPosition target(1, 1);
    service->GoToPos_clicked(target, Work);
    EXPECT_TRUE(log->lines().contains("GoToPos failed: Protocol::JogXY failed"));

    // The fixture keeps owning the protocol; only the program-wide pointer goes, and TearDown sets
    // that again.
    appState().protocol = nullptr;
    service->GoToPos_clicked(target, Work);
    EXPECT_TRUE(log->lines().contains("GoToPos canceled: Null protocol provided."));
}
