// The card manager: the process-wide instance and the card look-ups.

#include "capi/kmxmark.h"

#include <atomic>

#include "executor/executor.h"
#include "transfer/transfer.h"

namespace {
std::unique_ptr<KmxMark> g_manager;
std::atomic<uint32_t> g_currentCard{0xFFFFFFFFu};
} // namespace

KmxMark::KmxMark() = default;

// Cards still held are released, so no list thread outlives its manager.
KmxMark::~KmxMark()
{
    releaseAll();
}

KmxMark *KmxMark::instance()
{
    return g_manager.get();
}

void KmxMark::setInstance(std::unique_ptr<KmxMark> manager)
{
    g_manager = std::move(manager);
}

uint32_t KmxMark::currentCard()
{
    return g_currentCard.load();
}

void KmxMark::setCurrentCard(uint32_t card)
{
    g_currentCard = card;
}

std::shared_ptr<CardMarker> KmxMark::marker(uint32_t card) const
{
    auto it = m_markers.find(card);
    return it == m_markers.end() ? nullptr : it->second;
}

Executor *KmxMark::executor(uint32_t card) const
{
    auto m = marker(card);
    return m ? m->executor : nullptr;
}

SdkError KmxMark::lookup(uint32_t card, std::shared_ptr<CardMarker> &out) const
{
    out.reset();
    if (!hasCard(card))
        return SdkError::OutOfRange;
    out = marker(card);
    return out ? SdkError::Success : SdkError::NotReady;
}
