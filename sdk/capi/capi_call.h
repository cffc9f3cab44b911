#pragma once

// What every entry point does around its work: the manager test, the card
// look-up, and no exception out of the library.

#include <cstdint>
#include <memory>

#include "capi/capi_global.h"
#include "capi/cardmarker.h"
#include "capi/kmxmark.h"
#include "utils/error/sdkerror.h"

namespace capi {

inline uint32_t code(SdkError e)
{
    return static_cast<uint32_t>(e);
}

// f(KmxMark &) gives the result; 0x230000 without a manager, and no
// exception out of the library.
template <class F>
uint32_t withManager(F f) noexcept
{
    return guard([&]() -> uint32_t {
        KmxMark *m = KmxMark::instance();
        if (!m)
            return code(SdkError::NotReady);
        return f(*m);
    });
}

// f(CardMarker &) gives an SdkError; 0x220000 for a card not assigned,
// 0x230000 for one without state.
template <class F>
uint32_t withCard(uint32_t card, F f) noexcept
{
    return withManager([&](KmxMark &m) -> uint32_t {
        std::shared_ptr<CardMarker> c;
        const SdkError rc = m.lookup(card, c);
        if (rc != SdkError::Success)
            return code(rc);
        return code(f(*c));
    });
}

// As withCard, and 0x230000 for a card that is not acquired.
template <class F>
uint32_t withAcquired(uint32_t card, F f) noexcept
{
    return withCard(card, [&](CardMarker &c) -> SdkError {
        if (!c.executor)
            return SdkError::NotReady;
        return f(c);
    });
}

} // namespace capi
