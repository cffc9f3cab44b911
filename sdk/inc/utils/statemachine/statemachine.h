#pragma once

// A small event-driven state machine for SDK users. States own their
// transitions by event id; the machine feeds events to the current state and
// reports every change to a callback. Deliberately outside namespace utils.
#include "utils/error/sdkerror.h"
#include "utils/thread/shared_mutex.h"
#include "utils/utils_global.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>

class StateBase;

class UTILS_API EventBase {
public:
    explicit EventBase(uint32_t id) : m_id(id) {}
    uint32_t id() const { return m_id; }

private:
    uint32_t m_id;
};

// True lets the transition happen.
using TransitionAction = bool (*)(std::shared_ptr<EventBase> event, std::shared_ptr<StateBase> from,
                                  std::shared_ptr<StateBase> to);

struct UTILS_API TransitionRoute {
    TransitionRoute();
    TransitionRoute(TransitionAction action, const std::shared_ptr<StateBase> &target);
    TransitionRoute(const TransitionRoute &) = default;
    TransitionRoute(TransitionRoute &&) noexcept = default;
    TransitionRoute &operator=(const TransitionRoute &) = default;
    TransitionRoute &operator=(TransitionRoute &&) noexcept = default;
    ~TransitionRoute() = default;

    TransitionAction action;
    std::weak_ptr<StateBase> target; // a route does not keep its target alive

private:
    static bool defaultAction(std::shared_ptr<EventBase>, std::shared_ptr<StateBase>,
                              std::shared_ptr<StateBase>);
};

class UTILS_API StateBase : public std::enable_shared_from_this<StateBase> {
public:
    StateBase() = default;
    StateBase(const StateBase &other);
    StateBase &operator=(const StateBase &other);
    virtual ~StateBase();

    // The first route entered for an id stays; later ones are dropped.
    void addTransition(uint32_t eventId, const std::shared_ptr<StateBase> &target,
                       TransitionAction action);
    // The target when a live route accepts the event, else empty.
    virtual std::shared_ptr<StateBase> triggered(std::shared_ptr<EventBase> event);

private:
    std::map<uint32_t, TransitionRoute> m_table;
    mutable utils::SharedMutex m_tableLock;
};

class UTILS_API ActionBase {
public:
    virtual ~ActionBase() = default;
    virtual bool doAction(std::shared_ptr<StateBase> from, std::shared_ptr<StateBase> to);
};

using StateCallback = void (*)(std::shared_ptr<StateBase> current, std::shared_ptr<StateBase> left);

class UTILS_API StateMachine {
public:
    StateMachine();
    StateMachine(const StateMachine &other);
    StateMachine &operator=(const StateMachine &other);
    ~StateMachine();

    void setStateCallback(StateCallback callback);
    void addState(const std::shared_ptr<StateBase> &state);
    void setInitialState(const std::shared_ptr<StateBase> &state);
    std::shared_ptr<StateBase> currentState() const;
    void triggerEvent(std::shared_ptr<EventBase> event);

private:
    static SdkError load();
    static void unload();

    StateCallback m_callback;
    mutable utils::SharedMutex m_listLock;
    mutable utils::SharedMutex m_stateLock;
    std::list<std::shared_ptr<StateBase>> m_states;
    std::shared_ptr<StateBase> m_previous;
    std::shared_ptr<StateBase> m_current;
};
