// Jogging through the machine-control service against the recording
// protocol: steps with modifiers, mirror and the clamp to the bed, jog kinds,
// continuous press and release, the A fallback and steps of a distance.

#include "machinecontrolrig.h"

#include <QMetaMethod>

#include <functional>

namespace {

using Setup = std::function<void(MachineControlTest &)>;
using Act = std::function<void(Core_MachineControl &)>;

// One row of the jog table: how to prepare the fixture, what to do to the service, and what the
// recording protocol, the log and the alert boxes must hold afterwards. The rows fill it by
// position, so a new field belongs at the end with a default, and a row that sets only zeroBox
// still has to pass "" for logLine.
struct JogCase
{
    const char *what;
    // May be nullptr for a row that runs on the fixture as reset() leaves it.
    Setup setup;
    Act act;
    // The exact calls in order; an empty list means that nothing may reach the protocol. JogXY
    // lists x, y, speed, power and kind, JogZ and JogA list one value before the speed, and jog
    // lists axis, direction and speed. For kind 0 the numbers are relative steps, for kinds 1 and
    // 2 they are target positions.
    QStringList calls;
    QString logLine = QString(); // a line the service must have logged, when not empty
    // When false, the row also fails if any alert box came up.
    bool zeroBox = false;
};

// Runs one row from a fresh fixture, so no row depends on the one before it. It must return void,
// because the ASSERT below leaves the function by a plain return. That ends this row only, and the
// table goes on with the next.
void run(MachineControlTest &t, const JogCase &c)
{
    // Names the row in each failure message, since all rows fail on the same lines.
    SCOPED_TRACE(c.what);
    t.reset();
    if (c.setup)
        c.setup(t);
    // Drops whatever the preparation made the protocol record, so that only the calls of the act
    // are compared.
    t.protocol->take();
    c.act(*t.service);
    EXPECT_EQ(t.protocol->take(), c.calls);
    // An empty logLine skips the check; it does not demand a silent log.
    if (!c.logLine.isEmpty()) {
        EXPECT_TRUE(t.log->lines().contains(c.logLine)) << c.logLine.toStdString();
    }
    // ASSERT rather than EXPECT, as boxes[0] is read below and must exist.
    ASSERT_EQ(t.boxes.size(), c.zeroBox ? 1 : 0);
    if (c.zeroBox) {
        EXPECT_EQ(t.boxes[0].icon, AlertBoxIcon::Critical);
        EXPECT_EQ(t.boxes[0].title, "Move distance is zero");
        EXPECT_EQ(t.boxes[0].text, "You have entered a zero move distance");
        EXPECT_FALSE(t.boxes[0].yesNo);
        EXPECT_EQ(t.boxes[0].parent, nullptr);
    }
}

// Sets the modifiers the service will see as held. They stay set until the fixture's reset() at
// the start of the next row.
void hold(MachineControlTest &t, Qt::KeyboardModifiers m)
{
    t.held = m;
}

// Continuous jogging takes both halves: the controller must offer it and the user must have chosen
// it. Rows that need just one of them set it themselves.
void continuousXY(MachineControlTest &t)
{
    t.protocol->continuousXY = true;
    MachineControlTest::settings().setJogContinuous(true, nullptr);
}

} // namespace

// The expected numbers rest on the fixture's defaults: an XY step of 10 at speed 25, a Z step of 1
// at speed 5 and a bed of 300 by 200. Modifiers scale the step: Shift gives 10 * 5 = 50, Ctrl 10 /
// 5 = 2, both together 10 / 10 = 1 and Alt 10 / 50 = 0.2. The clamp shortens a step instead of
// refusing it: from X 295 a step of 10 becomes 300 - 295 = 5.
TEST_F(MachineControlTest, JogTable)
{
    const Act xPos = [](Core_MachineControl &s) { s.JogXPos_clicked(); };
    const Act xNeg = [](Core_MachineControl &s) { s.JogXNeg_clicked(); };
    const JogCase cases[] = {
        {"a step of the jog distance", nullptr, xPos, {"JogXY(10, 0, 25, 0, 0)"}},
        {"Y", nullptr, [](Core_MachineControl &s) { s.JogYNeg_clicked(); }, {"JogXY(0, -10, 25, 0, 0)"}},
        {"Ctrl and Shift", [](auto &t) { hold(t, Qt::ControlModifier | Qt::ShiftModifier); }, xPos,
         {"JogXY(1, 0, 25, 0, 0)"}},
        {"Ctrl", [](auto &t) { hold(t, Qt::ControlModifier); }, xPos, {"JogXY(2, 0, 25, 0, 0)"}},
        {"Shift", [](auto &t) { hold(t, Qt::ShiftModifier); }, xPos, {"JogXY(50, 0, 25, 0, 0)"}},
        {"Alt", [](auto &t) { hold(t, Qt::AltModifier); }, xPos, {"JogXY(0.2, 0, 25, 0, 0)"}},
        {"Alt with Ctrl is Ctrl", [](auto &t) { hold(t, Qt::AltModifier | Qt::ControlModifier); }, xPos,
         {"JogXY(2, 0, 25, 0, 0)"}},
        {"Meta is nothing", [](auto &t) { hold(t, Qt::MetaModifier); }, xPos, {"JogXY(10, 0, 25, 0, 0)"}},
        {"the window's jog actions ignore modifiers", [](auto &t) { hold(t, Qt::ShiftModifier); },
         [](Core_MachineControl &s) { s.JogXY(-1, 0, false); }, {"JogXY(-10, 0, 25, 0, 0)"}},
        {"mirrored X", [](auto &t) { t.prefs->mirrorX = true; }, xPos, {"JogXY(-10, 0, 25, 0, 0)"}},
        {"mirrored X leaves Y", [](auto &t) { t.prefs->mirrorX = true; },
         [](Core_MachineControl &s) { s.JogYPos_clicked(); }, {"JogXY(0, 10, 25, 0, 0)"}},
        {"mirrored Y", [](auto &t) { t.prefs->mirrorY = true; },
         [](Core_MachineControl &s) { s.JogYPos_clicked(); }, {"JogXY(0, -10, 25, 0, 0)"}},
        {"ends at the right edge", [](auto &) { MachineControlTest::placeHead(295, 100, 0, 0); }, xPos,
         {"JogXY(5, 0, 25, 0, 0)"}},
        {"ends at the left edge", [](auto &) { MachineControlTest::placeHead(3, 100, 0, 0); }, xNeg,
         {"JogXY(-3, 0, 25, 0, 0)"}},
        {"away from the edge in full", [](auto &) { MachineControlTest::placeHead(295, 100, 0, 0); }, xNeg,
         {"JogXY(-10, 0, 25, 0, 0)"}},
        {"ends at the top", [](auto &) { MachineControlTest::placeHead(100, 195, 0, 0); },
         [](Core_MachineControl &s) { s.JogYPos_clicked(); }, {"JogXY(0, 5, 25, 0, 0)"}},
        {"no device: unclamped",
         [](auto &t) {
             // Without a device there is no bed size to clamp to, so the step from 295 goes out as
             // the full 10 and the service logs why. Later rows clamp again and count on reset()
             // to put the device back.
             appState().device = nullptr;
             MachineControlTest::placeHead(295, 100, 0, 0);
             (void)t;
         },
         xPos, {"JogXY(10, 0, 25, 0, 0)"}, "Could not clamp to machine - no device definition."},
        {"the tool's power while it is on",
         [](auto &) {
             // The power of 30 shows up as the fourth argument; the rows with the tool off send 0
             // there.
             appState().toolModel.settings().setToolOn(true, nullptr);
             appState().toolModel.settings().setToolPower(30, nullptr);
         },
         xPos, {"JogXY(10, 0, 25, 30, 0)"}},
        {"kind 2: work target from fresh positions",
         [](auto &t) {
             // The head is placed at 0, 0 with a work origin of 10, 20, while the controller
             // answers the query with 100, 50. The target must come from the answer: 100 + 10 - 10
             // = 100 for X and 50 - 20 = 30 for Y. The stale position would have given X 0.
             t.protocol->jogKind = Work;
             MachineControlTest::placeHead(0, 0, 0, 0, 10, 20);
             t.protocol->head = ToolPosition(100, 50, 0, 0);
         },
         xPos, {"position()", "JogXY(100, 30, 25, 0, 2)"}},
        {"kind 2: clamped in machine coordinates",
         [](auto &t) {
             // The clamp comes before the change to work coordinates: 295 + 10 = 305 is cut to
             // 300, and less the origin of 10 that makes 290. Clamping the work value of 295
             // instead would have let it through.
             t.protocol->jogKind = Work;
             MachineControlTest::placeHead(0, 0, 0, 0, 10, 20);
             t.protocol->head = ToolPosition(295, 50, 0, 0);
         },
         xPos, {"position()", "JogXY(290, 30, 25, 0, 2)"}},
        {"kind 2: a failed query moves nothing", [](auto &t) { t.protocol->jogKind = Work; }, xPos,
         {"position()"}, "JogXY aborted - cannot query current position."},
        {"kind 1", [](auto &t) {
             // Kind 1 sends a target in machine coordinates, with no origin taken off: 20 - 10 =
             // 10, and Y stays at 30.
             t.protocol->jogKind = Machine;
             t.protocol->head = ToolPosition(20, 30, 0, 0);
         },
         xNeg, {"position()", "JogXY(10, 30, 25, 0, 1)"}},
        {"zero distance", [](auto &) { appState().toolModel.settings().setJogDistance(0, nullptr); }, xPos, {},
         "", true},
        {"Alt below the smallest step",
         [](auto &t) {
             // The step is not zero as entered, but Alt scales it to 0.004 / 50 = 0.00008, which
             // counts as zero and brings up the same box.
             appState().toolModel.settings().setJogDistance(0.004f, nullptr);
             hold(t, Qt::AltModifier);
         },
         xPos, {}, "", true},
        {"not ready", [](auto &t) { t.protocol->ready = false; },
         [](Core_MachineControl &s) { s.JogXY(1, 0, true); }, {},
         "Core_MachineControl::JogXY Aborted: no protocol or protocol not ready"},
        {"a refused step is logged", [](auto &t) { t.protocol->jogXYAnswer = false; }, xPos,
         {"JogXY(10, 0, 25, 0, 0)"}, "Core_MachineControl::JogXY failed: Protocol::JogXY failed"},
        {"a click while jogging continuously does nothing", continuousXY, xPos, {}},
        {"continuous: press starts, release stops and reads back", continuousXY,
         [](Core_MachineControl &s) {
             // A button emits pressed, released and clicked in this order for one press of the
             // mouse. The click at the end must not add a step to the jog that has just run.
             s.JogXPos_pressed();
             s.JogXPos_released();
             s.JogXPos_clicked();
         },
         {"jog(X, 1, 25)", "jogCancel()", "position()"}},
        {"continuous, mirrored X runs the other way",
         [](auto &t) {
             continuousXY(t);
             t.prefs->mirrorX = true;
         },
         [](Core_MachineControl &s) {
             // Only X is turned round by mirrorX; the Y press keeps its -1.
             s.JogXPos_pressed();
             s.JogYNeg_pressed();
         },
         {"jog(X, -1, 25)", "jog(Y, -1, 25)"}},
        {"continuous chosen, but not offered: clicks step",
         [](auto &) { appState().toolModel.settings().setJogContinuous(true, nullptr); },
         [](Core_MachineControl &s) {
             // Press and release must stay silent here, or one press of the button would move the
             // head twice.
             s.JogXPos_pressed();
             s.JogXPos_released();
             s.JogXPos_clicked();
         },
         {"JogXY(10, 0, 25, 0, 0)"}},
        {"continuous offered, not chosen: clicks step", [](auto &t) { t.protocol->continuousXY = true; },
         [](Core_MachineControl &s) {
             s.JogYPos_pressed();
             s.JogYPos_released();
             s.JogYPos_clicked();
         },
         {"JogXY(0, 10, 25, 0, 0)"}},
        {"Z step", nullptr, [](Core_MachineControl &s) { s.JogZNeg_clicked(); }, {"JogZ(-1, 5, 0, 0)"}},
        {"Z step inverted, with Shift",
         [](auto &t) {
             // Shift makes the step 1 * 5 = 5, and the inversion turns the positive click into -5.
             t.protocol->invertZ = true;
             hold(t, Qt::ShiftModifier);
         },
         [](Core_MachineControl &s) { s.JogZPos_clicked(); }, {"JogZ(-5, 5, 0, 0)"}},
        {"Z step is not clamped", [](auto &) { MachineControlTest::placeHead(100, 100, -50, 0); },
         [](Core_MachineControl &s) { s.JogZNeg_clicked(); }, {"JogZ(-1, 5, 0, 0)"}},
        {"Z step in kind 2 from fresh positions",
         [](auto &t) {
             // The Z target is the queried height plus the step, 7 + 1 = 8.
             t.protocol->jogKind = Work;
             t.protocol->head = ToolPosition(1, 2, 7, 0);
         },
         [](Core_MachineControl &s) { s.JogZPos_clicked(); }, {"position()", "JogZ(8, 5, 0, 2)"}},
        {"Z refused in kind 2 without positions", [](auto &t) { t.protocol->jogKind = Work; },
         [](Core_MachineControl &s) { s.JogZ(1, true); }, {"position()"},
         "JogZ aborted - cannot query current position."},
        {"a refused Z step is logged", [](auto &t) { t.protocol->jogZAnswer = false; },
         [](Core_MachineControl &s) { s.JogZPos_clicked(); }, {"JogZ(1, 5, 0, 0)"},
         "Core_MachineControl::JogZ failed: Protocol::JogZ failed"},
        {"no Z on this controller", [](auto &t) { t.protocol->canJogZ = false; },
         [](Core_MachineControl &s) { s.JogZPos_clicked(); }, {}},
        {"continuous Z: the direction as pressed",
         [](auto &t) {
             // Neither the Z inversion nor the X mirror may change the direction of a continuous Z
             // jog, unlike the Z step above, which the inversion does turn round.
             t.protocol->continuousZ = true;
             t.protocol->invertZ = true;
             t.prefs->mirrorX = true;
             appState().toolModel.settings().setJogContinuous(true, nullptr);
         },
         [](Core_MachineControl &s) {
             // The click comes first, with no jog running, so it is the continuous mode itself
             // that mutes clicks and not a jog in progress.
             s.JogZPos_clicked();
             s.JogZPos_pressed();
             s.JogZPos_released();
         },
         {"jog(Z, 1, 5)", "jogCancel()", "position()"}},
        {"A steps by the XY distance, both clicks negative",
         [](auto &t) { t.protocol->canJogA = true; },
         [](Core_MachineControl &s) {
             s.JogANeg_clicked();
             s.JogANeg_clicked();
         },
         {"JogA(-10, 25, 0, 0)", "JogA(-10, 25, 0, 0)"}},
        {"A takes modifiers always",
         [](auto &t) {
             // JogA has no argument to switch modifiers off, as JogXY has, so even a direct call
             // is scaled: 10 / 5 = 2.
             t.protocol->canJogA = true;
             hold(t, Qt::ControlModifier);
         },
         [](Core_MachineControl &s) { s.JogA(1); }, {"JogA(2, 25, 0, 0)"}},
        {"no A on this controller", nullptr, [](Core_MachineControl &s) { s.JogAPos_clicked(); }, {}},
        {"a refused continuous A start steps once",
         [](auto &t) {
             // When the controller refuses the continuous start, the press itself falls back to
             // one ordinary step, so the button still moves the axis.
             t.protocol->continuousA = true;
             t.protocol->jogAnswer = false;
             appState().toolModel.settings().setJogContinuous(true, nullptr);
         },
         [](Core_MachineControl &s) { s.JogANeg_pressed(); }, {"jog(A, -1, 25)", "JogA(-10, 25, 0, 0)"}},
        {"continuous A press and release",
         [](auto &t) {
             t.protocol->continuousA = true;
             appState().toolModel.settings().setJogContinuous(true, nullptr);
         },
         [](Core_MachineControl &s) {
             s.JogAPos_pressed();
             s.JogAPos_released();
         },
         {"jog(A, 1, 25)", "jogCancel()", "position()"}},
        {"diagonals ignore modifiers", [](auto &t) { hold(t, Qt::ShiftModifier); },
         [](Core_MachineControl &s) {
             // Each diagonal is a single JogXY with both axes set, and held Shift leaves the step
             // at 10.
             s.JogXNegYPos_clicked();
             s.JogXPosYNeg_clicked();
         },
         {"JogXY(-10, 10, 25, 0, 0)", "JogXY(10, -10, 25, 0, 0)"}},
        {"diagonals wait while jogging continuously", continuousXY,
         [](Core_MachineControl &s) { s.JogXPosYPos_clicked(); }, {}},
        {"diagonals without a protocol report it", [](auto &) { appState().protocol = nullptr; },
         [](Core_MachineControl &s) { s.JogXNegYNeg_clicked(); }, {},
         "Core_MachineControl::JogXY Aborted: no protocol or protocol not ready"},
        {"A without a protocol does nothing", [](auto &) { appState().protocol = nullptr; },
         [](Core_MachineControl &s) { s.JogA(1); }, {}},
    };
    for (const JogCase &c : cases)
        run(*this, c);
}

// Steps with an explicit distance also write that distance, and the speed if one is given, back
// into the tool settings, so later jogs use them.
TEST_F(MachineControlTest, StepsOfAGivenDistance)
{
    // Exactly one of X and Y must be non-zero; both or neither is turned down before anything is
    // sent.
    EXPECT_FALSE(service->jogByDistance(5, 5, 0));
    EXPECT_FALSE(service->jogByDistance(0, 0, 0));
    EXPECT_TRUE(protocol->take().isEmpty());

    // The lambda holds a reference to this local list, so the connection has to be cut before the
    // test returns.
    QList<void *> senders;
    QObject::connect(&settings(), &ToolSettings::updated, [&](void *sender) { senders << sender; });
    EXPECT_TRUE(service->jogByDistance(-3, 0, 20));
    EXPECT_EQ(protocol->take(), QStringList{"JogXY(-3, 0, 20, 0, 0)"});
    EXPECT_FLOAT_EQ(settings().effectiveJogSpeed(), 20);
    // The setting keeps the size without the sign: -3 is stored as 3.
    EXPECT_FLOAT_EQ(settings().jogDistance(), 3);
    // Two updates, as speed and distance both changed, each naming the service as the sender.
    EXPECT_EQ(senders, (QList<void *>{service.get(), service.get()}));

    // Speed 0 keeps the jog speed; a refused step still answers true.
    protocol->ready = false;
    EXPECT_TRUE(service->jogByDistance(0, 4, 0));
    EXPECT_TRUE(protocol->take().isEmpty());
    EXPECT_FLOAT_EQ(settings().effectiveJogSpeed(), 20);
    // The new distance is stored although the protocol was not ready and no step went out.
    EXPECT_FLOAT_EQ(settings().jogDistance(), 4);
    protocol->ready = true;

    // The call above has added its own updates to the list.
    senders.clear();
    EXPECT_FALSE(service->jogZByDistance(0));
    EXPECT_TRUE(service->jogZByDistance(-2));
    EXPECT_EQ(protocol->take(), QStringList{"JogZ(-2, 5, 0, 0)"});
    EXPECT_FLOAT_EQ(settings().jogZDistance(), 2);
    // The Z distance is announced with a null sender, while the XY call names the service.
    EXPECT_EQ(senders, QList<void *>{nullptr});
    QObject::disconnect(&settings(), &ToolSettings::updated, nullptr, nullptr);
}

// Walks through the conditions one at a time: neither, offered only, offered and chosen, then
// offered for Z only, and last no protocol at all.
TEST_F(MachineControlTest, ContinuousJogChoiceAndAvailability)
{
    EXPECT_FALSE(continuousJogAvailable());
    protocol->continuousXY = true;
    EXPECT_FALSE(continuousJogAvailable());
    QList<void *> senders;
    QObject::connect(&settings(), &ToolSettings::updated, [&](void *sender) { senders << sender; });
    service->ContinuousJog_clicked(true);
    QObject::disconnect(&settings(), &ToolSettings::updated, nullptr, nullptr);
    EXPECT_TRUE(settings().jogContinuous());
    EXPECT_EQ(senders, QList<void *>{service.get()});
    EXPECT_TRUE(continuousJogAvailable());
    protocol->continuousZ = true;
    protocol->continuousXY = false;
    EXPECT_FALSE(continuousJogAvailable()); // asks the XY capability only
    appState().protocol = nullptr;
    EXPECT_FALSE(continuousJogAvailable());
}

// A continuous jog the service started is stopped by its release whatever
// happened in between, on the controller that runs it.
TEST_F(MachineControlTest, AReleaseAlwaysStopsTheJogItsPressStarted)
{
    // Each row changes something between press and release. The stop must go out in all of them,
    // but the position is read back from the active protocol, so the row without one ends at
    // jogCancel().
    const struct
    {
        const char *what;
        std::function<void(MachineControlTest &)> between;
        QStringList calls;
    } rows[] = {
        {"continuous switched off",
         [](auto &) { MachineControlTest::settings().setJogContinuous(false, nullptr); },
         {"jog(Y, -1, 25)", "jogCancel()", "position()"}},
        {"the controller no longer ready", [](auto &t) { t.protocol->ready = false; },
         {"jog(Y, -1, 25)", "jogCancel()", "position()"}},
        {"the controller no longer the active one", [](auto &) { appState().protocol = nullptr; },
         {"jog(Y, -1, 25)", "jogCancel()"}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        // Undoes the change of the row before, such as the cleared protocol, so that the press can
        // start a jog again.
        reset();
        continuousXY(*this);
        service->JogYNeg_pressed();
        r.between(*this);
        service->JogYNeg_released();
        EXPECT_EQ(protocol->take(), r.calls);
        // Nothing is left to stop afterwards.
        service->JogYNeg_released();
        EXPECT_TRUE(protocol->take().isEmpty());
    }

    // Another device chosen meanwhile: the first one gets the stop.
    reset();
    continuousXY(*this);
    service->JogXNeg_pressed();
    RecordingProtocol other;
    // Gives the second controller a position to answer with, as the read-back goes to the active
    // one while the stop goes to the first.
    other.head = ToolPosition(1, 1, 0, 0);
    appState().protocol = &other;
    service->JogXNeg_released();
    EXPECT_EQ(protocol->take(), (QStringList{"jog(X, -1, 25)", "jogCancel()"}));
    EXPECT_EQ(other.take(), QStringList{"position()"});

    // A device deleted meanwhile gets nothing, and nothing crashes.
    reset();
    continuousXY(*this);
    service->JogXPos_pressed();
    // Destroys the controller while the service still has a jog to stop on it. The state's pointer
    // does not follow the owner, so it is cleared separately on the next line.
    protocol.reset();
    appState().protocol = nullptr;
    service->JogXPos_released();
}

// Pins the service's meta-object: the name, kind and index of each method it declares itself. The
// moc lists signals before slots and each group in the order of declaration, so a slot added in
// the middle shifts all later ones and needs its name at the same place here.
TEST_F(MachineControlTest, SignalsAndSlotsInTheirOrder)
{
    const char *names[] = {
        "speedOverridePercentUpdated", "powerOverridePercentUpdated", "JogXPos_pressed", "JogXNeg_pressed",
        "JogYPos_pressed", "JogYNeg_pressed", "JogXPos_clicked", "JogXNeg_clicked", "JogYPos_clicked",
        "JogYNeg_clicked", "JogXPos_released", "JogXNeg_released", "JogYPos_released", "JogYNeg_released",
        "JogZPos_pressed", "JogZNeg_pressed", "JogAPos_pressed", "JogANeg_pressed", "JogZPos_clicked",
        "JogZNeg_clicked", "JogAPos_clicked", "JogANeg_clicked", "JogZPos_released", "JogZNeg_released",
        "JogAPos_released", "JogANeg_released", "JogXNegYPos_clicked", "JogXPosYPos_clicked",
        "JogXPosYNeg_clicked", "JogXNegYNeg_clicked", "ZeroX_clicked", "ZeroY_clicked", "ZeroZ_clicked",
        "ZeroAll_clicked", "HomeX_clicked", "HomeY_clicked", "HomeZ_clicked", "HomeXY_clicked",
        "GoToPos_clicked", "QueryPos_clicked", "SetOrigin_clicked", "ClearOrigin_clicked",
        "SetFinishPos_clicked", "Fire_clicked", "ToolEnable_clicked", "Coolant_clicked", "Vacuum_clicked",
        "Focus_clicked", "GoToUserOrigin", "ContinuousJog_clicked", "OverridePower_clicked",
        "OverrideSpeed_clicked",
    };
    const QMetaObject *meta = service->metaObject();
    // methodOffset() skips what is inherited from QObject. This is an ASSERT because the loop
    // indexes names by the same 52. A slot with a default argument would count twice, since the
    // moc adds an entry for the shorter form.
    ASSERT_EQ(meta->methodCount() - meta->methodOffset(), 52);
    for (int i = 0; i < 52; ++i) {
        const QMetaMethod m = meta->method(meta->methodOffset() + i);
        EXPECT_EQ(m.name(), names[i]) << i;
        // The first two entries are the override signals; the rest are slots.
        EXPECT_EQ(m.methodType(), i < 2 ? QMetaMethod::Signal : QMetaMethod::Slot) << i;
    }
    // Index 38 is GoToPos_clicked.
    EXPECT_EQ(meta->method(meta->methodOffset() + 38).parameterCount(), 2);

    // The capture has to exist before the service goes, as the line is logged while it is being
    // destroyed.
    LogCapture destructing;
    service.reset();
    EXPECT_TRUE(destructing.lines().contains("destructing: Core Machine Control"));
}
