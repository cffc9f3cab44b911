/*
 * Covers tool positions, the tool's state and settings, and the model that turns their changes
 * into program events. A ToolPosition has a valid flag for each axis, and the tests follow how
 * merging, arithmetic and conversion treat unknown axes. The setters of ToolState and ToolSettings
 * emit updated() with the caller's sender when a value really changes, which UpdateSpy counts.
 * After connectParts(), ToolModel passes these signals on as events 1039 for settings and 1040 for
 * state, which EventRecorder collects. Changes made on a worker are queued, so those tests have to
 * run the event loop before they look.
 */
#include "app/core/appstate.h"
#include "app/core/toolmodel.h"
#include "eventrecorder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaType>

#include <gtest/gtest.h>

#include <thread>

namespace {

ToolPosition xyOnly(float x, float y)
{
    // The two-value constructor leaves Z and U invalid, which is what makes this position partial.
    return ToolPosition(x, y);
}

ToolPosition noAxes()
{
    // A default position is zero and valid on each axis, so it has to be invalidated to stand for
    // "nothing known".
    ToolPosition p;
    p.invalidate();
    return p;
}

void expectAxis(const ToolPosition &p, int axis, bool valid, float value = 0.0f)
{
    EXPECT_EQ(p.isValid(axis), valid) << "axis " << axis;
    // Tests the flag again because EXPECT_EQ does not stop on failure; the value of an axis is
    // read only if it is valid. For an axis expected to be invalid, the value argument is ignored.
    if (valid && p.isValid(axis)) {
        EXPECT_FLOAT_EQ(p.value(axis), value) << "axis " << axis;
    }
}

// Counts updated() emissions and keeps the last sender.
struct UpdateSpy
{
    template <typename Obj>
    explicit UpdateSpy(Obj *obj)
    {
        // The lambda holds this, so a spy must not be copied or moved and has to outlive the
        // emissions it counts. The watched object is the connection's context, so the connection
        // ends with it.
        QObject::connect(obj, &Obj::updated, obj, [this](void *sender) {
            ++n;
            last = sender;
        });
    }
    int count() const { return n; }
    int n = 0;
    void *last = nullptr;
};

} // namespace

TEST(ToolPosition, ConstructorsSetValidAxes)
{
    const ToolPosition two(1, 2), three(1, 2, 3), four(1, 2, 3, 4), none;
    expectAxis(two, ToolPosition::Z, false);
    expectAxis(two, ToolPosition::U, false);
    expectAxis(three, ToolPosition::Z, true, 3);
    expectAxis(three, ToolPosition::U, false);
    expectAxis(four, ToolPosition::U, true, 4);
    for (int a = 0; a < 4; ++a)
        expectAxis(none, a, true, 0);
}

TEST(ToolPosition, MergeTakesOnlyValidDifferingAxes)
{
    ToolPosition stored(10, 5, 7, 9);
    // merge() returns whether anything changed; a position without valid axes changes nothing.
    EXPECT_FALSE(stored.merge(noAxes()));
    // X is 10 on both sides and Y goes from 5 to 20, so one differing axis is enough for true.
    // Repeating the same merge below returns false.
    EXPECT_TRUE(stored.merge(xyOnly(10, 20)));
    expectAxis(stored, ToolPosition::Y, true, 20);
    expectAxis(stored, ToolPosition::Z, true, 7); // invalid incoming axes are left alone
    EXPECT_FALSE(stored.merge(xyOnly(10, 20)));

    ToolPosition unknown = noAxes();
    EXPECT_TRUE(unknown.merge(ToolPosition(0, 0))); // same value, but it was unknown
    expectAxis(unknown, ToolPosition::X, true, 0);
    expectAxis(unknown, ToolPosition::Z, false);
}

TEST(ToolPosition, ArithmeticIsValidOnlyWhereBothAre)
{
    // The left side has no U, so the sum has none either, although the right side brings 40. X is
    // 1 + 10 = 11.
    const ToolPosition sum = ToolPosition(1, 2, 3) + ToolPosition(10, 20, 30, 40);
    expectAxis(sum, ToolPosition::X, true, 11);
    expectAxis(sum, ToolPosition::Z, true, 33);
    expectAxis(sum, ToolPosition::U, false);
    const ToolPosition diff = ToolPosition(10, 20, 30, 40) - ToolPosition(1, 2, 3, 4);
    expectAxis(diff, ToolPosition::U, true, 36);
}

TEST(ToolState, SettersEmitOnlyRealChanges)
{
    ToolState state;
    UpdateSpy spy(&state);
    // Only the address is used, as a recognisable sender; the value is not read.
    int who = 0;

    state.setPositions(ToolPosition(1, 2), &who); // machine and work both change: once
    EXPECT_EQ(spy.count(), 1);
    state.setPositions(ToolPosition(1, 2), &who);
    EXPECT_EQ(spy.count(), 1);

    // Relative and the unknown kind 3 are not stored, so nothing is emitted and the machine
    // position keeps its 1.
    state.setPosition(ToolPosition(9, 9), Relative, &who);
    state.setPosition(ToolPosition(9, 9), 3, &who);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FLOAT_EQ(state.position(Machine).x(), 1);

    // Y repeats the stored 2 and X moves from 1 to 5, which gives one emission and leaves the
    // machine position alone.
    state.setPosition(ToolPosition(5, 2), Work, &who);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_FLOAT_EQ(state.position(Work).x(), 5);
    EXPECT_FLOAT_EQ(state.position(Machine).x(), 1);

    state.setLaserOn(true, &who);
    state.setLaserOn(true, &who);
    state.setLaserPower(0.25f, &who);
    state.setLaserPower(0.25f, &who);
    state.setCoolantOn(false, &who); // already off
    state.setVacuumOn(true, &who);
    state.setWorkOriginZeroed(true); // never emits
    // Two emissions so far, plus laser on, laser power and vacuum on, make five; the repeated
    // calls add none.
    EXPECT_EQ(spy.count(), 5);
    EXPECT_TRUE(state.isLaserOn());
    EXPECT_TRUE(state.isVacuumOn());
    EXPECT_FALSE(state.isCoolantOn());
    EXPECT_TRUE(state.isWorkOriginZeroed());
    EXPECT_EQ(spy.last, &who);
}

TEST(ToolState, PositionsStartUnknownAndAreForgottenAtOnce)
{
    ToolState state;
    // The state starts with unknown axes, unlike a default ToolPosition, which would claim a valid
    // zero.
    for (int kind : {int(Machine), int(Work)})
        for (int a = 0; a < 4; ++a)
            expectAxis(state.position(kind), a, false);
    for (int a = 0; a < 4; ++a)
        expectAxis(state.workOffset(), a, false);

    UpdateSpy spy(&state);
    int who = 0;
    state.forgetPositions(&who); // nothing known: nothing to tell
    EXPECT_EQ(spy.count(), 0);
    state.setPosition(ToolPosition(1, 2), Machine, &who);
    state.setWorkOffset(ToolPosition(5, 6), &who);
    state.forgetPositions(&who);
    // One for the position, one for the offset and a single one for forgetting both together.
    EXPECT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.last, &who);
    expectAxis(state.position(Machine), ToolPosition::X, false);
    expectAxis(state.workOffset(), ToolPosition::Y, false);
}

TEST(ToolState, PositionOfOtherKindsIsAllZeroAndValid)
{
    ToolState state;
    state.setPositions(ToolPosition(3, 4, 5, 6), nullptr);
    // Kinds without a stored position read as a valid zero, not as unknown and not as one of the
    // stored positions.
    for (int kind : {int(Relative), 3, -1}) {
        const ToolPosition p = state.position(kind);
        for (int a = 0; a < 4; ++a)
            expectAxis(p, a, true, 0);
    }
}

TEST(ToolState, ConvertPositionTable)
{
    ToolState state;
    // The stored values differ by a factor of ten, so each expected result shows which of them was
    // used.
    state.setPosition(ToolPosition(100, 200, 300, 400), Machine, nullptr);
    state.setPosition(ToolPosition(10, 20, 30, 40), Work, nullptr);
    state.setWorkOffset(ToolPosition(1, 2, 3, 4), nullptr);
    const ToolPosition pos(5, 5, 5, 5);

    struct Row
    {
        int from, to;
        float x; // expected X (all axes scale alike here)
    };
    // Traced for X = 5: relative to machine adds the machine position, 5 + 100 = 105, and relative
    // to work adds the work position, 5 + 10 = 15. The way back subtracts them, giving -95 and -5.
    // Between machine and work only the offset counts: 5 - 1 = 4 and 5 + 1 = 6. Equal or unknown
    // kinds return the input unchanged.
    const Row rows[] = {
        {Relative, Relative, 5}, {Relative, Machine, 105}, {Relative, Work, 15},
        {Machine, Relative, -95}, {Machine, Machine, 5}, {Machine, Work, 4},
        {Work, Relative, -5}, {Work, Machine, 6}, {Work, Work, 5},
        {3, Machine, 5}, {Machine, 7, 5}, {-1, -1, 5},
    };
    for (const Row &r : rows) {
        const ToolPosition out = state.convertPosition(pos, r.from, r.to);
        expectAxis(out, ToolPosition::X, true, r.x);
    }
}

TEST(ToolState, ConvertWorkToMachineAddsTheOffsetOnKnownAxes)
{
    ToolState state;
    state.setWorkOffset(ToolPosition(100, 50), nullptr);
    const ToolPosition out = state.convertPosition(ToolPosition(5, 5), Work, Machine);
    expectAxis(out, ToolPosition::X, true, 105);
    expectAxis(out, ToolPosition::Y, true, 55);
    expectAxis(out, ToolPosition::Z, false); // unknown in the input stays unknown
}

TEST(ToolSettings, SettersEmitOnceAndGotoAxesBecomeValid)
{
    ToolSettings s;
    UpdateSpy spy(&s);
    s.setToolPower(40, nullptr);
    s.setToolPower(40, nullptr);
    EXPECT_EQ(spy.count(), 1);

    s.setGotoX(0, nullptr); // already 0 and valid
    EXPECT_EQ(spy.count(), 1);
    s.setGotoY(12.5f, nullptr);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_FLOAT_EQ(s.gotoPosition().y(), 12.5f);

    s.mergeGotoPosition(noAxes(), nullptr);
    EXPECT_EQ(spy.count(), 2);
    // X changes from 0 to 1 while Y already holds 12.5; a merge emits once, however many axes it
    // brings.
    s.mergeGotoPosition(ToolPosition(1, 12.5f), nullptr);
    EXPECT_EQ(spy.count(), 3);

    s.setJogContinuous(true, nullptr);
    s.setJogContinuous(true, nullptr);
    s.setJogSpeed(20, nullptr);
    s.setJogZSpeed(2, nullptr);
    s.setJogDistance(1, nullptr);
    s.setJogZDistance(0.5f, nullptr);
    s.setToolOn(true, nullptr);
    s.setCoolantRequested(true, nullptr);
    s.setVacuumRequested(true, nullptr);
    // Three emissions from before plus eight changed settings; the second setJogContinuous() adds
    // nothing.
    EXPECT_EQ(spy.count(), 11);
    EXPECT_FLOAT_EQ(s.effectiveJogSpeed(), 20);
    EXPECT_FLOAT_EQ(s.effectiveJogZSpeed(), 2);
    EXPECT_TRUE(s.jogFromOrigin());
    s.setJogFromOrigin(true, nullptr); // the default
    EXPECT_EQ(spy.count(), 11);
    s.setJogFromOrigin(false, nullptr);
    EXPECT_EQ(spy.count(), 12);
    EXPECT_FALSE(s.jogFromOrigin());
}

TEST(ToolModel, SettingsAndStateChangesBecomeEventsWithTheirSender)
{
    // Created before the changes, so that it is in place when their events are sent.
    EventRecorder rec;
    ToolModel model;
    model.connectParts();
    int panel = 0;

    model.settings().setJogSpeed(12, &panel);
    model.settings().setJogSpeed(13, nullptr); // no sender: no event
    model.state().setLaserOn(true, &panel);
    model.state().setLaserOn(false, nullptr);
    // Four changes but two events, because the changes made with a null sender are not announced.
    ASSERT_EQ(rec.seen.size(), 2);
    EXPECT_EQ(rec.seen[0].type, 1039);
    EXPECT_EQ(rec.seen[0].arg, &panel);
    EXPECT_EQ(rec.seen[1].type, 1040);
    EXPECT_EQ(rec.seen[1].arg, &panel);
}

TEST(ToolModel, StateChangeOnAWorkerArrivesOnTheGuiThread)
{
    EventRecorder rec;
    ToolModel model;
    model.connectParts();
    int protocol = 0;

    // The lambda refers to locals of the test, so the worker is joined before they can go out of
    // scope.
    std::thread worker([&] { model.state().setPosition(ToolPosition(42, 7), Machine, &protocol); });
    worker.join();
    EXPECT_TRUE(rec.seen.isEmpty()); // queued, not run on the worker

    // The time limit turns a lost event into a failed assertion instead of an endless loop.
    QDeadlineTimer deadline(5000);
    while (rec.seen.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(rec.seen.size(), 1);
    EXPECT_EQ(rec.seen[0].type, 1040);
    EXPECT_EQ(rec.seen[0].arg, &protocol);
    EXPECT_EQ(rec.seen[0].thread, QCoreApplication::instance()->thread());
    EXPECT_FLOAT_EQ(model.state().position(Machine).x(), 42);
}

TEST(ToolModel, TypesAreKnownToTheMetaObjectSystem)
{
    ToolModel model;
    for (const char *name : {"ToolModel", "ToolState", "ToolSettings"}) {
        // fromName() finds a type only if it is registered under exactly this name.
        const QMetaType type = QMetaType::fromName(name);
        ASSERT_TRUE(type.isValid()) << name;
        void *obj = type.create();
        EXPECT_NE(obj, nullptr) << name;
        // create() returns an untyped pointer, so the object has to be destroyed through the same
        // QMetaType.
        type.destroy(obj);
    }
}

// The program's own model is built before the application object; its
// queued hand-over from workers must still land on the GUI thread.
TEST(ToolModel, ProgramModelBuiltBeforeTheApplicationDeliversQueuedChanges)
{
    // This model belongs to the whole program and outlives the test, unlike the local ones above,
    // so its connections have to be undone here.
    ToolModel &model = appState().toolModel;
    model.connectParts();
    EventRecorder rec;
    int protocol = 0;

    std::thread worker([&] { model.state().setWorkOffset(ToolPosition(1, 2, 3, 4), &protocol); });
    worker.join();
    QDeadlineTimer deadline(5000);
    while (rec.seen.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Runs before the assertions because a failed ASSERT_EQ returns at once and would leave the
    // shared model connected for later tests. The null arguments match every signal and every slot
    // between the two objects.
    QObject::disconnect(&model.state(), nullptr, &model, nullptr);
    QObject::disconnect(&model.settings(), nullptr, &model, nullptr);

    ASSERT_EQ(rec.seen.size(), 1);
    EXPECT_EQ(rec.seen[0].type, 1040);
    EXPECT_EQ(rec.seen[0].arg, &protocol);
    EXPECT_EQ(rec.seen[0].thread, QCoreApplication::instance()->thread());
    EXPECT_EQ(model.thread(), QCoreApplication::instance()->thread());
}
