// The card manager's card life: assignment, acquisition of a transport and
// an executor, release, removal, selection and the serial number.

#include "capi/kmxmark.h"

#include <cstring>

#include "executor/executor.h"
#include "transfer/transfer.h"
#include "transfer/transferparam.h"
#include "transfer/udptransfer.h"
#include "utils/network/networkhelper.h"

namespace {

// The found-board entry at index in key order, or null.
DevPar *entryAt(DevParMap &found, uint32_t index)
{
    if (index >= found.size())
        return nullptr;
    auto it = found.begin();
    std::advance(it, index);
    return &it->second;
}

uint32_t hostOrder(const std::string &ip)
{
    unsigned value = 0;
    utils::IPv4Helper::strIP2HostInt(ip.c_str(), value);
    return value;
}

} // namespace

uint32_t KmxMark::countCards(bool usb) const
{
    uint32_t n = 0;
    for (const auto &[card, dev] : m_cards)
        n += (dev.commType != COMM_UDP) == usb ? 1 : 0;
    return n;
}

SdkError KmxMark::assignFound(DevParMap &found, bool network, uint32_t index, uint32_t card,
                              bool acquireResult)
{
    if (m_cards.count(card))
        return SdkError::AlreadyExists;
    // -1 is the current card of nobody: it may never become a key.
    if (card == kNoCard)
        return SdkError::OutOfRange;
    DevPar *entry = entryAt(found, index);
    if (!entry)
        return SdkError::OutOfRange;
    if (network && !bindEntry(*entry))
        return SdkError::Failure;
    return addCard(*entry, card, acquireResult);
}

SdkError KmxMark::assignUsb(uint32_t index, uint32_t card)
{
    return assignFound(m_usbFound, false, index, card, false);
}

SdkError KmxMark::assignNet(uint32_t index, uint32_t card)
{
    return assignFound(m_netFound, true, index, card, true);
}

SdkError KmxMark::assignNetIp(uint32_t ip, uint32_t card)
{
    if (m_cards.count(card))
        return SdkError::AlreadyExists;
    if (card == kNoCard)
        return SdkError::OutOfRange;
    for (auto &[key, dev] : m_netFound) {
        unsigned value = 0;
        if (!utils::IPv4Helper::strIP2NetworkInt(dev.ip.c_str(), value) || value != ip)
            continue;
        if (!bindEntry(dev))
            return SdkError::Failure;
        return addCard(dev, card, false);
    }
    return SdkError::OutOfRange;
}

bool KmxMark::bindEntry(DevPar &entry)
{
    if (entry.bound)
        return true;
    if (!UdpTransfer::setBindByBroadcast(entry, true, 0))
        return false;
    entry.bound = true;
    return true;
}

SdkError KmxMark::addCard(const DevPar &dev, uint32_t card, bool acquireResult)
{
    m_cards[card] = dev;
    if (!marker(card)) {
        auto state = std::make_shared<CardMarker>();
        state->startThread();
        m_markers[card] = state;
    }
    const SdkError rc = acquire(card);
    return acquireResult ? rc : SdkError::Success;
}

SdkError KmxMark::acquire(uint32_t card)
{
    auto cardIt = m_cards.find(card);
    if (cardIt == m_cards.end())
        return SdkError::OutOfRange;
    std::shared_ptr<CardMarker> state = marker(card);
    if (!state)
        return SdkError::NotReady;
    if (state->executor)
        return SdkError::Success;

    DevPar dev = cardIt->second;
    std::unique_ptr<Transfer> transfer;
    if (dev.commType != COMM_UDP) {
        UsbControlParam p;
        p.devIndex = dev.usbIndex;
        transfer.reset(Transfer::create(COMM_USB, &p, BOARD_PROTOCOL_V0));
        BOARD_PROTOCOL protocol = BOARD_PROTOCOL(dev.protocol);
        if (transfer && Executor::getProtocol(transfer.get(), protocol))
            dev.protocol = protocol;
    } else {
        UdpControlParam p;
        p.hostIp = hostOrder(dev.hostIp);
        p.devIp = hostOrder(dev.ip);
        p.hostPort = 0;
        p.devPort = UdpTransfer::kBoardPort;
        transfer.reset(Transfer::create(COMM_UDP, &p, BOARD_PROTOCOL(dev.protocol)));
    }

    Executor *executor = Executor::create(
        dev.protocol == BOARD_PROTOCOL_V1 ? BOARD_TYPE_1000 : BOARD_TYPE_2000,
        BOARD_PROTOCOL(dev.protocol));
    if (!executor)
        return SdkError::Success;
    state->executor = executor;
    // The executor only borrows the transport; the manager frees it after
    // the executor at release.
    executor->setTransfer(transfer.get());
    m_transfers[card] = std::move(transfer);
    return executor->init(dev, true, false);
}

SdkError KmxMark::release(uint32_t card)
{
    if (!m_cards.count(card))
        return SdkError::OutOfRange;
    std::shared_ptr<CardMarker> state = marker(card);
    if (!state || !state->executor)
        return SdkError::NotReady;
    state->stopThread();
    state->executor->unInit();
    delete state->executor;
    state->executor = nullptr;
    m_transfers.erase(card);
    m_markers.erase(card);
    return SdkError::Success;
}

void KmxMark::releaseAll()
{
    std::vector<uint32_t> cards;
    for (const auto &[card, state] : m_markers)
        cards.push_back(card);
    for (uint32_t card : cards) {
        // A card whose executor was never made still has a thread to end.
        if (release(card) != SdkError::Success) {
            if (auto state = marker(card))
                state->stopThread();
            m_markers.erase(card);
        }
    }
    m_transfers.clear();
    m_cards.clear();
    m_markers.clear();
}

SdkError KmxMark::remove(uint32_t card)
{
    if (!m_cards.count(card))
        return SdkError::OutOfRange;
    release(card);
    m_cards.erase(card);
    return SdkError::Success;
}

SdkError KmxMark::removeNet(uint32_t card)
{
    auto it = m_cards.find(card);
    if (it == m_cards.end())
        return SdkError::OutOfRange;
    if (it->second.commType != COMM_UDP || !it->second.bound)
        return SdkError::StateConflict;
    if (!UdpTransfer::setBindByBroadcast(it->second, false, 0))
        return SdkError::Failure;
    release(card);
    m_cards.erase(card);
    return SdkError::Success;
}

SdkError KmxMark::select(uint32_t card)
{
    if (!m_cards.count(card))
        return SdkError::OutOfRange;
    return executor(card) ? SdkError::Success : acquire(card);
}

SdkError KmxMark::serialNumber(uint32_t card, char *buffer, int size)
{
    if (!m_cards.count(card))
        return SdkError::OutOfRange;
    Executor *exec = executor(card);
    if (!exec)
        return SdkError::NotReady;
    const std::string id = exec->getDevID();
    if (size < 1 || !buffer)
        return SdkError::Success;
    const size_t n = std::min(id.size(), size_t(size - 1));
    std::memcpy(buffer, id.data(), n);
    buffer[n] = '\0';
    return SdkError::Success;
}
