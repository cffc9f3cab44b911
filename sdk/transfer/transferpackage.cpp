// Framing and checking of board packages. Every access is clipped to the
// buffer, because received lengths come from the board.

#include "transfer/transferpackage.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "utils/log/logger.h"

namespace {

constexpr const char *kModule = "Transfer";

// Only the first two bytes of each marker are ever compared; the boards
// send the whole twelve.
constexpr uint8_t kEnlargeReceived[12] = {0xFA, 0x01};
constexpr uint8_t kEnlargeResent[12] = {0xFA, 0x02};
constexpr uint8_t kEnlargeAskResend[12] = {0xFA, 0x03};
constexpr uint8_t kNormalReceived[12] = {0xFB, 0xFB, 0xFB, 0xFB, 0xFB, 0xFB,
                                         0xFB, 0xFB, 0xFB, 0xFB, 0xFB, 0xFB};
constexpr uint8_t kNormalResent[12] = {0xFA, 0xFA, 0xFA, 0xFA, 0xFA, 0xFA,
                                       0xFA, 0xFA, 0xFA, 0xFA, 0xFA, 0xFA};
constexpr uint8_t kNormalAskResend[12] = {0xFC, 0xFC, 0xFC, 0xFC, 0xFC, 0xFC,
                                          0xFC, 0xFC, 0xFC, 0xFC, 0xFC, 0xFC};

constexpr uint8_t kHead[2] = {0xFE, 0xFF};
constexpr uint16_t kMaxPackageLen = 0xFFFF;

} // namespace

TransferPackage::TransferPackage()
    : m_capacity(kInitialCapacity), m_data(new uint8_t[kInitialCapacity]())
{
}

TransferPackage::TransferPackage(const TransferPackage &other)
    : m_usPackageLen(other.m_usPackageLen), m_capacity(other.m_capacity),
      m_data(new uint8_t[other.m_capacity])
{
    std::memcpy(m_data, other.m_data, m_capacity);
}

TransferPackage &TransferPackage::operator=(const TransferPackage &other)
{
    if (this != &other) {
        uint8_t *data = new uint8_t[other.m_capacity];
        std::memcpy(data, other.m_data, other.m_capacity);
        delete[] m_data;
        m_data = data;
        m_capacity = other.m_capacity;
        m_usPackageLen = other.m_usPackageLen;
    }
    return *this;
}

TransferPackage::~TransferPackage() { delete[] m_data; }

bool TransferPackage::isHeaderOK() { return checkData(kHead, 2, 0); }

bool TransferPackage::isPackageLenOK()
{
    const uint32_t len = m_usPackageLen;
    if (len < kMinPackageLen || len > m_capacity)
        return false;
    return ((uint32_t(m_data[2]) << 8) | m_data[3]) == len;
}

bool TransferPackage::isPackageOK()
{
    return isPackageLenOK() && isHeaderOK() && m_data[m_usPackageLen - 1] == checkSum();
}

bool TransferPackage::setData(const uint8_t *src, int n, int pos)
{
    if (!src || n <= 0) {
        Logger(LogLevel::Error, kModule, "TransferPackage setData failed datasize=%d", n);
        assert(false);
        return false;
    }
    if (pos < 0 || uint32_t(pos) > m_capacity)
        return false;
    const uint32_t count = std::min<uint32_t>(uint32_t(n), m_capacity - uint32_t(pos));
    if (count > 0)
        std::memcpy(m_data + pos, src, count);
    return true;
}

bool TransferPackage::setData(const uint8_t *src, int n)
{
    // The length field cannot say more, and the caller would lose the rest.
    if (n > kMaxPackageLen) {
        Logger(LogLevel::Error, kModule, "TransferPackage setData failed datasize=%d", n);
        return false;
    }
    m_usPackageLen = uint16_t(std::max(n, 0));
    if (n > 0)
        incCapacity(uint32_t(n));
    return setData(src, n, 0);
}

bool TransferPackage::getData(uint8_t *dst, int n, int pos)
{
    if (!dst || n <= 0 || pos < 0 || uint32_t(pos) > m_capacity)
        return false;
    const uint32_t count = std::min<uint32_t>(uint32_t(n), m_capacity - uint32_t(pos));
    if (count > 0)
        std::memcpy(dst, m_data + pos, count);
    return true;
}

bool TransferPackage::getData(uint8_t *dst, int n) { return getData(dst, n, 0); }

void TransferPackage::init()
{
    std::memset(m_data, 0, m_capacity);
    m_usPackageLen = 0;
    setData(kHead, 2);
}

bool TransferPackage::init(const uint8_t *src, int n, bool enlarge)
{
    init();
    if (!src || n <= 0 || n > kMaxPackageLen - 8)
        return false;
    int payload = n;
    if (enlarge) {
        payload += payload & 1;
        payload = std::max(payload, 12);
    }
    setPackageLen(uint16_t(payload + 8));
    const bool copied = setData(src, n, 6);
    calcCheckSum();
    return copied;
}

void TransferPackage::incCapacity(uint32_t n)
{
    if (n <= m_capacity)
        return;
    const uint32_t steps = (n - m_capacity + kGrowStep - 1) / kGrowStep;
    setCapacity(m_capacity + steps * kGrowStep);
}

void TransferPackage::setCapacity(uint32_t n)
{
    if (n <= m_capacity)
        return;
    uint8_t *data = new uint8_t[n]();
    std::memcpy(data, m_data, m_capacity);
    delete[] m_data;
    m_data = data;
    m_capacity = n;
}

const uint8_t *TransferPackage::getDataPtr() const { return m_data; }
uint8_t *TransferPackage::getDataPtr() { return m_data; }

bool TransferPackage::checkData(const uint8_t *data, int n, int pos) const
{
    if (!data || n <= 0 || pos < 0 || uint64_t(m_capacity) < uint64_t(n) + uint64_t(pos))
        return false;
    return std::memcmp(m_data + pos, data, size_t(n)) == 0;
}

bool TransferPackage::setHeader(uint16_t head)
{
    const uint8_t bytes[2] = {uint8_t(head >> 8), uint8_t(head)};
    return setData(bytes, 2) && isHeaderOK();
}

bool TransferPackage::setPackageLen(uint16_t len)
{
    if (len < kMinPackageLen)
        return false;
    m_usPackageLen = len;
    incCapacity(len);
    const uint8_t bytes[2] = {uint8_t(len >> 8), uint8_t(len)};
    return setData(bytes, 2, 2);
}

bool TransferPackage::setPackageLenCore(uint16_t len)
{
    m_usPackageLen = len;
    return true;
}

uint8_t TransferPackage::getSeqReCh() const { return m_data[4]; }

void TransferPackage::setSeqReCh(uint8_t channel, uint8_t seq, uint8_t retry)
{
    m_data[4] = uint8_t((channel & 1) << 7 | (retry & 7) << 4 | (seq & 15));
}

void TransferPackage::setSeqReCh(UnionChar value) { m_data[4] = value.value; }

uint8_t TransferPackage::getMsgChannel() const { return m_data[4] >> 7; }

void TransferPackage::setMsgChannel(uint8_t channel, uint8_t retry)
{
    m_data[4] = uint8_t((channel & 1) << 7 | (retry & 7) << 4 | (m_data[4] & 15));
}

void TransferPackage::incrementRetryNum()
{
    const uint8_t retry = uint8_t(((m_data[4] >> 4) + 1) & 7);
    m_data[4] = uint8_t((m_data[4] & 0x8F) | retry << 4);
}

uint8_t TransferPackage::getNetERRKeep() const { return m_data[5]; }
void TransferPackage::setBroadCast() { m_data[5] = kBroadcastFlag; }
uint8_t TransferPackage::getPara0() const { return m_data[8]; }
uint8_t TransferPackage::getPara1() const { return m_data[9]; }

uint8_t TransferPackage::checkSum() const
{
    const uint32_t len = m_usPackageLen;
    return uint8_t(byteAt(6) + byteAt(7) + byteAt(len - 4) + byteAt(len - 3));
}

void TransferPackage::calcCheckSum()
{
    if (m_usPackageLen == 0) {
        Logger(LogLevel::Error, kModule, "TransferPackage::calcCheckSum m_usPackageLen failed");
        assert(false);
        return;
    }
    if (!isPackageLenOK())
        return;
    m_data[m_usPackageLen - 1] = checkSum();
}

bool TransferPackage::markerIs(const uint8_t *marker) const
{
    return m_capacity >= 8 && checkData(marker, 2, 6);
}

bool TransferPackage::isMsgReceivedFirst(bool enlarge)
{
    if ((m_data[4] >> 4 & 7) != 0)
        return false;
    if (m_usPackageLen < kMinReplyLen) {
        Logger(LogLevel::Error, kModule,
               "isMsgReceivedFirst check package size failed: need size=%d recv size=%d", 12,
               int(m_usPackageLen) - 8);
        return false;
    }
    if (markerIs(enlarge ? kEnlargeReceived : kNormalReceived))
        return true;
    Logger(LogLevel::Error, kModule, "isMsgReceivedFirst checkData failed");
    return false;
}

// A re-sent package answered with another marker counts as not received: the
// exchange reads again and re-sends rather than trust an unclear answer.
bool TransferPackage::isMsgReceivedNotFirst(bool enlarge)
{
    if ((m_data[4] >> 4 & 7) == 0) {
        Logger(LogLevel::Error, kModule, "isMsgReceivedNotFirst check retry_send flag failed");
        return false;
    }
    if (m_usPackageLen < kMinReplyLen) {
        Logger(LogLevel::Error, kModule,
               "isMsgReceivedFirst check package size failed: need size=%d recv size=%d", 12,
               int(m_usPackageLen) - 8);
        return false;
    }
    if (markerIs(enlarge ? kEnlargeResent : kNormalResent))
        return true;
    Logger(LogLevel::Error, kModule, "isMsgReceivedNotFirst checkData failed");
    return false;
}

bool TransferPackage::isMsgReceived(bool enlarge)
{
    return isMsgReceivedFirst(enlarge) || isMsgReceivedNotFirst(enlarge);
}

bool TransferPackage::isMsgAskResend(bool enlarge)
{
    return m_usPackageLen >= kMinReplyLen &&
           markerIs(enlarge ? kEnlargeAskResend : kNormalAskResend);
}
