// The library's start and end, the per-card error word, and the card and
// network-card entry points over the card manager.
//
// The manager's maps take no lock: a caller must not assign, release or
// remove cards while another thread uses the library.

#include "capi/capi_cards.h"

#include "capi/capi_global.h"
#include "capi/kmxmark.h"
#include "transfer/udptransfer.h"
#include "utils/initparam.h"
#include "utils/log/logger.h"
#include "utils/string/jsonobject.h"

using capi::result;

namespace {

// Daily text files in ./logs/ below the working directory, everything from
// debug level up.
std::string logConfig()
{
    utils::JsonObject o(utils::JsonSave{});
    o.set("level", uint8_t(0));
    o.set("monotonic", false);
    o.set("realtimeWrite", true);
    o.set("directory", std::string("./logs/"));
    return o.stringfy();
}

// Value-returning entry points give their preset value without a manager.
template <class F>
uint32_t withManager(uint32_t missing, F &&body)
{
    return capi::guard(
        [&]() -> uint32_t {
            KmxMark *m = KmxMark::instance();
            return m ? body(*m) : missing;
        },
        missing);
}

constexpr uint32_t kNoManager = uint32_t(SdkError::NotReady);

} // namespace

// Library

KMX_API uint32_t init_dll()
{
    return capi::guard([] {
        if (KmxMark::instance())
            return result(SdkError::InUse);
        std::unique_ptr<KmxMark> manager(new (std::nothrow) KmxMark());
        if (!manager)
            return result(SdkError::NoSpace);
        KmxMark::setInstance(std::move(manager));
        KmxMark &m = *KmxMark::instance();

        utils::InitParam p;
        p.logType = LogType::TextFile;
        p.logConfig = logConfig();
        utils::load(p);

        const int found = m.searchUsb();
        for (int i = 0; i < found; ++i)
            m.assignUsb(uint32_t(i), uint32_t(i));
        if (m.countCards(true) == 1)
            KmxMark::setCurrentCard(0);
        return 0u;
    });
}

KMX_API uint32_t free_dll()
{
    return capi::guard([] {
        KmxMark *m = KmxMark::instance();
        if (!m)
            return result(SdkError::NotReady);
        m->releaseAll();
        KmxMark::setInstance(nullptr);
        return 0u;
    });
}

KMX_API uint32_t n_get_last_error(uint32_t card)
{
    return withManager(kNoManager, [&](KmxMark &m) {
        std::shared_ptr<CardMarker> s;
        const SdkError rc = m.lookup(card, s);
        return rc == SdkError::Success ? s->error.load() : result(rc);
    });
}

KMX_API uint32_t get_last_error()
{
    return n_get_last_error(KmxMark::currentCard());
}

KMX_API uint32_t n_reset_error(uint32_t card, int32_t value)
{
    return withManager(kNoManager, [&](KmxMark &m) {
        std::shared_ptr<CardMarker> s;
        const SdkError rc = m.lookup(card, s);
        if (rc == SdkError::Success)
            s->error = uint32_t(value);
        return result(rc);
    });
}

KMX_API uint32_t reset_error(int32_t value)
{
    return n_reset_error(KmxMark::currentCard(), value);
}

// Cards

KMX_API uint32_t count_cards()
{
    return withManager(0, [](KmxMark &m) { return m.countCards(true); });
}

KMX_API uint32_t search_cards()
{
    return withManager(0, [](KmxMark &m) { return uint32_t(m.searchUsb()); });
}

KMX_API uint32_t assign_card(uint32_t index, uint32_t card)
{
    return withManager(kNoManager, [&](KmxMark &m) { return result(m.assignUsb(index, card)); });
}

KMX_API uint32_t remove_card(uint32_t card)
{
    return withManager(kNoManager, [&](KmxMark &m) { return result(m.remove(card)); });
}

KMX_API uint32_t acquire_card(uint32_t card)
{
    return withManager(kNoManager, [&](KmxMark &m) { return result(m.acquire(card)); });
}

KMX_API uint32_t release_card(uint32_t card)
{
    return withManager(kNoManager, [&](KmxMark &m) { return result(m.release(card)); });
}

KMX_API uint32_t select_card(uint32_t card)
{
    return withManager(kNoManager, [&](KmxMark &m) {
        const SdkError rc = m.select(card);
        if (rc == SdkError::Success)
            KmxMark::setCurrentCard(card);
        return result(rc);
    });
}

KMX_API uint32_t n_get_serial_number(uint32_t card, char *buffer, int32_t size)
{
    return withManager(kNoManager,
                       [&](KmxMark &m) { return result(m.serialNumber(card, buffer, size)); });
}

KMX_API uint32_t get_serial_number(char *buffer, int32_t size)
{
    return n_get_serial_number(KmxMark::currentCard(), buffer, size);
}

// Network cards

KMX_API uint32_t eth_set_search_cards_timeout(uint32_t milliseconds)
{
    return withManager(kNoManager, [&](KmxMark &) {
        UdpTransfer::setSearchCardTimeout(milliseconds);
        return 0u;
    });
}

KMX_API uint32_t eth_count_cards()
{
    return withManager(0, [](KmxMark &m) { return m.countCards(false); });
}

KMX_API uint32_t eth_search_cards(uint32_t localIp, uint32_t targetIp)
{
    return withManager(0, [&](KmxMark &m) { return uint32_t(m.searchNet(localIp, targetIp)); });
}

KMX_API uint32_t eth_search_cards_range(uint32_t firstIp, uint32_t endIp)
{
    return withManager(0, [&](KmxMark &m) { return uint32_t(m.searchNetRange(firstIp, endIp)); });
}

KMX_API uint32_t eth_get_ip(uint32_t card)
{
    return withManager(0, [&](KmxMark &m) { return m.cardIp(card); });
}

KMX_API uint32_t eth_get_ip_search(uint32_t index)
{
    return withManager(0, [&](KmxMark &m) { return m.foundNetIp(index); });
}

KMX_API uint32_t n_eth_set_static_ip(uint32_t card, uint32_t ip, uint32_t mask, uint32_t gateway)
{
    return withManager(kNoManager,
                       [&](KmxMark &m) { return result(m.setStaticIp(card, ip, mask, gateway)); });
}

KMX_API uint32_t eth_set_static_ip(uint32_t ip, uint32_t mask, uint32_t gateway)
{
    return n_eth_set_static_ip(KmxMark::currentCard(), ip, mask, gateway);
}

KMX_API uint32_t n_eth_get_static_ip(uint32_t card, uint32_t *ip, uint32_t *mask,
                                     uint32_t *gateway)
{
    return withManager(kNoManager,
                       [&](KmxMark &m) { return result(m.getStaticIp(card, ip, mask, gateway)); });
}

KMX_API uint32_t eth_get_static_ip(uint32_t *ip, uint32_t *mask, uint32_t *gateway)
{
    return n_eth_get_static_ip(KmxMark::currentCard(), ip, mask, gateway);
}

KMX_API uint32_t eth_assign_card_ip(uint32_t ip, uint32_t card)
{
    return withManager(kNoManager, [&](KmxMark &m) { return result(m.assignNetIp(ip, card)); });
}

KMX_API uint32_t eth_assign_card(uint32_t index, uint32_t card)
{
    return withManager(kNoManager, [&](KmxMark &m) { return result(m.assignNet(index, card)); });
}

KMX_API uint32_t eth_remove_card(uint32_t card)
{
    return withManager(kNoManager, [&](KmxMark &m) { return result(m.removeNet(card)); });
}
