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
class Transfer;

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

    static constexpr uint32_t kNoCard = 0xFFFFFFFFu;
    // A range search of more addresses than a /16 is refused: it would send
    // search packages far beyond any one network.
    static constexpr uint32_t kMaxRangeAddresses = 65536;
    static constexpr const char *kLogModule = "Unknown";

    // Assigned cards whose boards are on USB (true) or on the network.
    uint32_t countCards(bool usb) const;

    // Discovery: each search empties its found map first and returns the
    // number of boards in it. Addresses are network-order values.
    int searchUsb();
    int searchNet(uint32_t localIp, uint32_t targetIp);
    int searchNetRange(uint32_t first, uint32_t end);
    // The address of the found network board at index (key order), 0 when
    // out of range.
    uint32_t foundNetIp(uint32_t index) const;

    // Assignment: the card table entry, the state with its running list
    // thread, then acquisition. assignUsb drops the acquisition's result.
    SdkError assignUsb(uint32_t index, uint32_t card);
    SdkError assignNet(uint32_t index, uint32_t card);
    SdkError assignNetIp(uint32_t ip, uint32_t card);
    // A transport and an executor for an assigned card; the executor stays
    // even when its initialisation fails.
    SdkError acquire(uint32_t card);
    // Ends the list thread, frees executor and transport, drops the state;
    // the card stays in the card table.
    SdkError release(uint32_t card);
    SdkError remove(uint32_t card);
    // Unbinds the board first; only for network boards this library bound.
    SdkError removeNet(uint32_t card);
    SdkError select(uint32_t card);
    SdkError serialNumber(uint32_t card, char *buffer, int size);
    // Releases every card with state and empties the tables.
    void releaseAll();

    uint32_t cardIp(uint32_t card) const;
    SdkError setStaticIp(uint32_t card, uint32_t ip, uint32_t mask, uint32_t gateway);
    SdkError getStaticIp(uint32_t card, uint32_t *ip, uint32_t *mask, uint32_t *gateway) const;

    std::map<uint32_t, DevPar> &cards() { return m_cards; }
    std::map<uint32_t, std::shared_ptr<CardMarker>> &markers() { return m_markers; }

    DevParMap &usbFound() { return m_usbFound; }
    DevParMap &netFound() { return m_netFound; }

private:
    SdkError assignFound(DevParMap &found, bool network, uint32_t index, uint32_t card,
                         bool acquireResult);
    // Binds a found network board by broadcast unless it is bound already.
    static bool bindEntry(DevPar &entry);
    SdkError addCard(const DevPar &dev, uint32_t card, bool acquireResult);

    std::map<uint32_t, DevPar> m_cards;
    DevParMap m_usbFound;
    DevParMap m_netFound;
    std::map<uint32_t, std::shared_ptr<CardMarker>> m_markers;
    // The transports of acquired cards: their executors only borrow them.
    std::map<uint32_t, std::unique_ptr<Transfer>> m_transfers;
};
