#pragma once

// A cancel flag shared between a requester and its jobs: the requester sets
// it when it no longer wants results; frame callbacks, jobs and completions
// read it (from any thread) and skip their effect. Nothing clears it again.

#include <atomic>
#include <memory>

struct Cancellation
{
    std::atomic<bool> cancelled{false};
};

// Constructing one makes a fresh flag; copies share it.
class Cancellable
{
public:
    Cancellable() : m_flag(std::make_shared<Cancellation>()) {}

    void cancel() const { m_flag->cancelled = true; }
    bool isCancelled() const { return m_flag->cancelled; }
    Cancellation *operator->() const { return m_flag.get(); }

private:
    std::shared_ptr<Cancellation> m_flag;
};
