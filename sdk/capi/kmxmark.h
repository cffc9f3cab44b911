#pragma once

// The one card manager of the process: the boards found, the boards assigned
// to card numbers, and the state of every assigned card.
//
// The maps are read and changed without a lock: a caller must not assign,
// release or remove cards while another thread uses the library.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "capi/cardmarker.h"
#include "transfer/devpar.h"
#include "utils/error/sdkerror.h"

class Executor;

class KmxMark {
public:
    KmxMark();
    virtual ~KmxMark();
    KmxMark(const KmxMark &) = delete;
    KmxMark &operator=(const KmxMark &) = delete;

    // The manager of the process, null before init_dll and after free_dll.
    static KmxMark *instance();
    static void setInstance(std::unique_ptr<KmxMark> manager);

    // The card number the plain entry points work on; 0xFFFFFFFF (-1) is
    // never assigned, so it is never a valid key.
    static uint32_t currentCard();
    static void setCurrentCard(uint32_t card);

    // The state of a card, or null when it has none.
    std::shared_ptr<CardMarker> marker(uint32_t card) const;
    // The executor of a card, or null when it has no state or is not
    // acquired.
    Executor *executor(uint32_t card) const;
    // 0x220000 for a card not in the card table, 0x230000 for one without
    // state, else 0 with the state in out.
    SdkError lookup(uint32_t card, std::shared_ptr<CardMarker> &out) const;

    bool hasCard(uint32_t card) const { return m_cards.count(card) != 0; }

    std::map<uint32_t, DevPar> &cards() { return m_cards; }
    std::map<uint32_t, std::shared_ptr<CardMarker>> &markers() { return m_markers; }

private:
    std::map<uint32_t, DevPar> m_cards;
    DevParMap m_usbFound;
    DevParMap m_netFound;
    std::map<uint32_t, std::shared_ptr<CardMarker>> m_markers;
};
