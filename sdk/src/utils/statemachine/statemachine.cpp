// States, routes and the machine, safe for many threads: tables behind shared
// locks, each event under upgrade ownership so two never act on one state.

#include "utils/statemachine/statemachine.h"

#include "utils/thread/sharedlocks.h"

#include <algorithm>

using utils::ExclusiveLockGuard;
using utils::SharedLockGuard;

bool TransitionRoute::defaultAction(std::shared_ptr<EventBase>, std::shared_ptr<StateBase>,
                                    std::shared_ptr<StateBase>)
{
    return true;
}

TransitionRoute::TransitionRoute() : action(&TransitionRoute::defaultAction) {}

TransitionRoute::TransitionRoute(TransitionAction a, const std::shared_ptr<StateBase> &t)
    : action(a ? a : &TransitionRoute::defaultAction), target(t)
{
}

StateBase::StateBase(const StateBase &other) : std::enable_shared_from_this<StateBase>()
{
    SharedLockGuard lock(other.m_tableLock);
    m_table = other.m_table;
}

StateBase &StateBase::operator=(const StateBase &other)
{
    if (this == &other)
        return *this;
    std::map<uint32_t, TransitionRoute> copy;
    {
        SharedLockGuard lock(other.m_tableLock);
        copy = other.m_table;
    }
    ExclusiveLockGuard lock(m_tableLock);
    m_table.swap(copy);
    return *this;
}

StateBase::~StateBase() = default;

void StateBase::addTransition(uint32_t eventId, const std::shared_ptr<StateBase> &target,
                              TransitionAction action)
{
    ExclusiveLockGuard lock(m_tableLock);
    m_table.emplace(eventId, TransitionRoute(action, target)); // keeps an existing route
}

std::shared_ptr<StateBase> StateBase::triggered(std::shared_ptr<EventBase> event)
{
    if (!event)
        return {};
    std::shared_ptr<StateBase> target;
    TransitionAction action = nullptr;
    {
        SharedLockGuard lock(m_tableLock);
        const auto it = m_table.find(event->id());
        if (it == m_table.end())
            return {};
        target = it->second.target.lock();
        action = it->second.action;
    }
    // Throws bad_weak_ptr for a state not owned by a shared pointer.
    std::shared_ptr<StateBase> self = shared_from_this();
    if (target && action(event, self, target))
        return target;
    return {};
}

bool ActionBase::doAction(std::shared_ptr<StateBase>, std::shared_ptr<StateBase>)
{
    return true;
}

namespace {
void noCallback(std::shared_ptr<StateBase>, std::shared_ptr<StateBase>) {}
} // namespace

StateMachine::StateMachine() : m_callback(nullptr) {}

StateMachine::StateMachine(const StateMachine &other) : m_callback(other.m_callback)
{
    {
        SharedLockGuard lock(other.m_listLock);
        m_states = other.m_states;
    }
    SharedLockGuard lock(other.m_stateLock);
    m_previous = other.m_previous;
    m_current = other.m_current;
}

StateMachine &StateMachine::operator=(const StateMachine &other)
{
    if (this == &other)
        return *this;
    m_callback = other.m_callback;
    std::list<std::shared_ptr<StateBase>> states;
    {
        SharedLockGuard lock(other.m_listLock);
        states = other.m_states;
    }
    {
        ExclusiveLockGuard lock(m_listLock);
        m_states.swap(states);
    }
    std::shared_ptr<StateBase> previous, current;
    {
        SharedLockGuard lock(other.m_stateLock);
        previous = other.m_previous;
        current = other.m_current;
    }
    ExclusiveLockGuard lock(m_stateLock);
    m_previous = std::move(previous);
    m_current = std::move(current);
    return *this;
}

StateMachine::~StateMachine() = default;

SdkError StateMachine::load()
{
    return SdkError::Success;
}

void StateMachine::unload() {}

void StateMachine::setStateCallback(StateCallback callback)
{
    m_callback = callback ? callback : &noCallback;
}

void StateMachine::addState(const std::shared_ptr<StateBase> &state)
{
    ExclusiveLockGuard lock(m_listLock);
    if (std::find(m_states.begin(), m_states.end(), state) == m_states.end())
        m_states.push_back(state);
}

void StateMachine::setInitialState(const std::shared_ptr<StateBase> &state)
{
    ExclusiveLockGuard lock(m_stateLock);
    m_current = state;
}

std::shared_ptr<StateBase> StateMachine::currentState() const
{
    SharedLockGuard lock(m_stateLock);
    return m_current;
}

void StateMachine::triggerEvent(std::shared_ptr<EventBase> event)
{
    // Upgrade ownership lets readers in but no second trigger, so two
    // concurrent events never both act on the same old state.
    m_stateLock.lockUpgrade();
    const std::shared_ptr<StateBase> current = m_current;
    std::shared_ptr<StateBase> next;
    if (current) {
        try {
            next = current->triggered(event);
        } catch (...) {
            m_stateLock.unlockUpgrade();
            throw;
        }
    }
    if (!next) {
        m_stateLock.unlockUpgrade();
        return;
    }
    m_stateLock.unlockUpgradeAndLock();
    m_previous = current;
    m_current = next;
    m_stateLock.unlockAndLockShared();
    const StateCallback callback = m_callback;
    try {
        if (callback)
            callback(next, current);
    } catch (...) {
        m_stateLock.unlockShared();
        throw;
    }
    m_stateLock.unlockShared();
}
