#include "utils/statemachine/statemachine.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

struct Seen {
    std::shared_ptr<StateBase> current, left;
    int calls = 0;
};
Seen g_seen;

void record(std::shared_ptr<StateBase> current, std::shared_ptr<StateBase> left)
{
    g_seen.current = current;
    g_seen.left = left;
    ++g_seen.calls;
}

bool refuse(std::shared_ptr<EventBase>, std::shared_ptr<StateBase>, std::shared_ptr<StateBase>)
{
    return false;
}

class StateMachineTest : public ::testing::Test {
protected:
    void SetUp() override { g_seen = Seen(); }
    void TearDown() override { g_seen = Seen(); }
    std::shared_ptr<StateBase> a = std::make_shared<StateBase>();
    std::shared_ptr<StateBase> b = std::make_shared<StateBase>();
    StateMachine machine;
    std::shared_ptr<EventBase> event(uint32_t id) { return std::make_shared<EventBase>(id); }
};

TEST_F(StateMachineTest, RouteChangesStateAndReports)
{
    a->addTransition(7, b, nullptr); // a null action accepts
    b->addTransition(8, a, nullptr);
    machine.setStateCallback(&record);
    machine.setInitialState(a);
    machine.triggerEvent(event(7));
    EXPECT_EQ(machine.currentState(), b);
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_EQ(g_seen.current, b);
    EXPECT_EQ(g_seen.left, a);
    machine.triggerEvent(event(8));
    EXPECT_EQ(machine.currentState(), a);
    EXPECT_EQ(g_seen.left, b);
}

TEST_F(StateMachineTest, NothingHappensWithoutALiveAcceptingRoute)
{
    machine.setStateCallback(&record);
    machine.triggerEvent(event(1)); // no initial state yet
    EXPECT_EQ(machine.currentState(), nullptr);

    auto gone = std::make_shared<StateBase>();
    a->addTransition(2, gone, nullptr);
    gone.reset(); // routes do not keep targets alive
    a->addTransition(3, b, &refuse);
    machine.setInitialState(a);
    for (uint32_t id : {1u, 2u, 3u})
        machine.triggerEvent(event(id));
    EXPECT_EQ(machine.currentState(), a);
    EXPECT_EQ(g_seen.calls, 0);
}

TEST_F(StateMachineTest, FirstRouteForAnIdStays)
{
    auto c = std::make_shared<StateBase>();
    a->addTransition(5, b, nullptr);
    a->addTransition(5, c, nullptr);
    machine.setInitialState(a);
    machine.triggerEvent(event(5));
    EXPECT_EQ(machine.currentState(), b);
}

TEST_F(StateMachineTest, StateNotOwnedBySharedPointerThrows)
{
    StateBase loose;
    loose.addTransition(1, b, nullptr);
    EXPECT_THROW(loose.triggered(event(1)), std::bad_weak_ptr);
}

TEST_F(StateMachineTest, ConcurrentTriggersEachActOnce)
{
    // a <-> b on event 1: with 4 x 250 triggers every one must switch once.
    a->addTransition(1, b, nullptr);
    b->addTransition(1, a, nullptr);
    machine.setInitialState(a);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this] {
            for (int i = 0; i < 250; ++i)
                machine.triggerEvent(event(1));
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(machine.currentState(), a); // 1000 switches: back at the start
}

} // namespace
