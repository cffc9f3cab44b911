// The entry points that start, pause, restart and stop a card's list run
// and read its progress.

#include "capi/capi_list.h"

#include "capi/capi_call.h"
#include "executor/executor.h"
#include "utils/log/logger.h"

using namespace capi;

namespace {

constexpr const char *kModule = "Unknown";

uint32_t current()
{
    return KmxMark::currentCard();
}

uint32_t execute(uint32_t card, uint32_t list, uint32_t position)
{
    return withManager([&](KmxMark &m) -> uint32_t {
        if (list == 0)
            return code(SdkError::InvalidArgument);
        if (!m.hasCard(card) || list > 2)
            return code(SdkError::OutOfRange);
        std::shared_ptr<CardMarker> c;
        if (SdkError rc = m.lookup(card, c); rc != SdkError::Success)
            return code(rc);
        if (!c->executor)
            return code(SdkError::NotReady);
        c->stop = false;
        return code(c->executeList(list - 1, position));
    });
}

} // namespace

extern "C" {

uint32_t n_execute_list(uint32_t card, uint32_t list) { return execute(card, list, 0); }
uint32_t n_execute_list_pos(uint32_t card, uint32_t list, uint32_t position)
{
    return execute(card, list, position);
}
uint32_t n_execute_list_1(uint32_t card) { return execute(card, 1, 0); }
uint32_t n_execute_list_2(uint32_t card) { return execute(card, 2, 0); }

uint32_t n_execute_at_pointer(uint32_t card, uint32_t position)
{
    return withManager([&](KmxMark &m) -> uint32_t {
        std::shared_ptr<CardMarker> c;
        if (SdkError rc = m.lookup(card, c); rc != SdkError::Success)
            return code(rc);
        const int32_t index = c->lastOpenList();
        if (index != 0 && index != 1)
            return code(SdkError::OutOfRange);
        return execute(card, uint32_t(index) + 1, position);
    });
}

uint32_t n_pause_list(uint32_t card)
{
    return withAcquired(card, [](CardMarker &c) {
        c.pause = true;
        c.executor->setPauseMark();
        return SdkError::Success;
    });
}
uint32_t n_stop_list(uint32_t card) { return n_pause_list(card); }

uint32_t n_restart_list(uint32_t card)
{
    return withAcquired(card, [](CardMarker &c) {
        c.executor->setResumeMark();
        c.pause = false;
        return SdkError::Success;
    });
}

uint32_t n_stop_execution(uint32_t card)
{
    return withManager([&](KmxMark &) {
        Logger(LogLevel::Debug, kModule, "stopExecution cardNo=%u", unsigned(card));
        return withAcquired(card, [](CardMarker &c) {
            c.executor->setStopMark();
            c.pause = false;
            c.stop = true;
            c.loop = false;
            c.wake();
            return SdkError::Success;
        });
    });
}

uint32_t n_get_status(uint32_t card, uint32_t *status, uint32_t *executedBytes)
{
    return withAcquired(card, [&](CardMarker &c) {
        if (executedBytes)
            *executedBytes = c.executedBytes;
        DevBaseState state;
        c.executor->getDevState(state, true);
        const uint32_t word = (state.listDone ? 1u : 0u) | (state.bConnected ? 2u : 0u) |
                              ((uint32_t(state.freeCacheKB) >> 2) & 0xFFu) << 24;
        if (status)
            *status = word;
        return SdkError::Success;
    });
}

uint32_t execute_list(uint32_t list) { return n_execute_list(current(), list); }
uint32_t execute_list_pos(uint32_t list, uint32_t position)
{
    return n_execute_list_pos(current(), list, position);
}
uint32_t execute_at_pointer(uint32_t position) { return n_execute_at_pointer(current(), position); }
uint32_t execute_list_1() { return n_execute_list_1(current()); }
uint32_t execute_list_2() { return n_execute_list_2(current()); }
uint32_t pause_list() { return n_pause_list(current()); }
uint32_t stop_list() { return n_stop_list(current()); }
uint32_t restart_list() { return n_restart_list(current()); }
uint32_t stop_execution() { return n_stop_execution(current()); }
uint32_t get_status(uint32_t *status, uint32_t *executedBytes)
{
    return n_get_status(current(), status, executedBytes);
}

} // extern "C"
