// The medium-independent half of every transport: framing, the sequence
// counters, reply checks, the exchange's retry policy and the static factory
// and device lists.

#include "transfer/transfer.h"

#include <algorithm>
#include <cstring>

#include "transfer/tcptransfer.h"
#include "transfer/transferpackage.h"
#include "transfer/udptransfer.h"
#include "transfer/usbtransfer.h"
#include "utils/log/logger.h"
#include "utils/network/networkhelper.h"
#include "utils/thread/thread.h"

namespace {

constexpr const char *kModule = "Transfer";

// The two exchange families differ only in these texts and limits.
struct ExchangeTexts {
    const char *timeout;
    const char *headFail;
    const char *echoFail;
    const char *seqFail;
    const char *finalFail;
    const char *error;
};

constexpr ExchangeTexts kCmdTexts = {
    "Transfer WriteAndReadCmd recv %04X:time out, send seq=%d trysend=%d tryrecv=%d",
    "Transfer WriteAndReadCmd head check fail, send seq=%d trysend=%d tryrecv=%d",
    "Transfer WriteAndReadCmd cmd check fail %04X<=>%04X, send seq=%d trysend=%d tryrecv=%d",
    "Transfer WriteAndReadCmd %04X: seq check fail recv seq:%d<=>send seq:%d, trysend=%d "
    "tryrecv=%d",
    "Transfer WriteAndReadCmd %04X: final fail send seq=%d trysend=%d",
    "Transfer WriteAndReadCmd error %04X: send seq=%d devCount=%d errCount=%d",
};

constexpr ExchangeTexts kDataTexts = {
    "Transfer::WriteAndReadData recv:%04X:time out, send seq=%d trysend=%d tryrecv=%d",
    "Transfer writeAndReadData head check fail, send seq=%d trysend=%d tryrecv=%d",
    "Transfer WriteAndReadData cmd check fail %04X<=>%04X, send seq=%d trysend=%d tryrecv=%d",
    "Transfer::WriteAndReadData %04X: seq check fail recv seq:%d<=>send seq:%d,trysend=%d "
    "tryrecv=%d",
    "Transfer WriteAndReadData %04X: final fail send seq=%d trysend=%d",
    "Transfer::WriteAndReadData error %04X: send seq=%d devCount=%d errCount=%d",
};

unsigned codeOf(const uint8_t *bytes, int n)
{
    if (!bytes || n <= 0)
        return 0;
    return n >= 2 ? unsigned(bytes[0]) << 8 | bytes[1] : unsigned(bytes[0]) << 8;
}

// 1, 2, ... 15, 1, ...: 0 stays free for replies that carry no number.
void advance(uint32_t &seq)
{
    if (++seq >= 16)
        seq = 1;
}

} // namespace

utils::Mutex Transfer::m_mtxList;

Transfer::Transfer() = default;
Transfer::~Transfer() = default;

Transfer *Transfer::create(CommType type, TransferParamBase *param, BOARD_PROTOCOL protocol)
{
    Transfer *made = nullptr;
    switch (type) {
    case COMM_UDP:
        if (auto *p = dynamic_cast<UdpControlParam *>(param))
            made = new UdpTransfer(p);
        break;
    case COMM_USB:
        if (auto *p = dynamic_cast<UsbControlParam *>(param))
            made = new UsbTransfer(p);
        break;
    case COMM_TCP:
        if (auto *p = dynamic_cast<TcpControlParam *>(param))
            made = new TcpTransfer(p);
        break;
    default:
        return nullptr;
    }
    if (!made) {
        Logger(LogLevel::Error, kModule, "Transfer::create param does not fit type=%d",
               int(type));
        return nullptr;
    }
    made->m_headTail = type == COMM_UDP || protocol == BOARD_PROTOCOL_V1;
    made->m_enlarge = protocol == BOARD_PROTOCOL_V1;
    return made;
}

int Transfer::getDeviceList(CommType type, DevParMap &list, bool open, uint16_t port)
{
    m_mtxList.lock();
    int result = -1;
    switch (type) {
    case COMM_UDP:
        result = UdpTransfer::getDeviceList(list, port);
        break;
    case COMM_USB:
        result = UsbTransfer::getDeviceList(list, open);
        break;
    case COMM_VIRTUAL: {
        DevPar par;
        par.commType = COMM_VIRTUAL;
        par.bound = true;
        par.protocol = BOARD_PROTOCOL_V1;
        list[kVirtualCardKey] = par;
        result = 1;
        break;
    }
    default:
        break;
    }
    m_mtxList.unlock();
    return result;
}

int Transfer::getDeviceCount(CommType type, uint16_t port)
{
    m_mtxList.lock();
    int result = 0;
    if (type == COMM_UDP)
        result = UdpTransfer::getDeviceCount(port);
    else if (type == COMM_USB)
        result = UsbTransfer::getDeviceCount();
    m_mtxList.unlock();
    return result;
}

bool Transfer::writePackage(PortType port, const uint8_t *src, int n, int retry)
{
    const bool cmd = port == PORT_CMD;
    TransferPackage package;
    if (m_headTail) {
        if (!package.init(src, n, m_enlarge)) {
            Logger(LogLevel::Error, kModule,
                   cmd ? "Transfer::writeCmd package.init error"
                       : "Transfer::writeData package.init error");
            return false;
        }
        uint32_t &seq = cmd ? m_dwSeqCmd : m_dwSeqData;
        if (retry == 0)
            advance(seq);
        package.setSeqReCh(cmd ? 1 : 0, uint8_t(seq), uint8_t(retry));
    } else if (!src || n <= 0 || !package.setData(src, n)) {
        Logger(LogLevel::Error, kModule,
               cmd ? "Transfer::writeCmd package.setData error"
                   : "Transfer::writeData package.setData error");
        return false;
    }
    if (m_logData)
        Logger(LogLevel::Info, kModule, cmd ? "Transfer::writeCmd:" : "Transfer::writeData:")
            .write(static_cast<const void *>(package.getDataPtr()),
                   size_t(package.getPackageLen()));
    if (m_virtual)
        return true;
    return writePortCore(port, &package);
}

bool Transfer::writeCmd(const uint8_t *src, int n, int retry)
{
    return writePackage(PORT_CMD, src, n, retry);
}

bool Transfer::writeData(const uint8_t *src, int n, int retry)
{
    return writePackage(PORT_DATA, src, n, retry);
}

bool Transfer::readPort(PortType port, uint8_t *dst, int cap, int &len, uint8_t &seq,
                        bool &replyOk, bool check)
{
    replyOk = true;
    TransferPackage package;
    if (!readPortCore(port, &package)) {
        Logger(LogLevel::Error, kModule, "Transfer::readPort fail");
        return false;
    }
    const int received = std::min<int>(package.getPackageLen(), int(package.getCapacity()));
    if (m_logData)
        Logger(LogLevel::Info, kModule, "Transfer::readPort:")
            .write(static_cast<const void *>(package.getDataPtr()), size_t(received));
    cap = std::max(cap, 0);
    if (!m_headTail) {
        len = std::min(cap, received);
        if (dst && len > 0)
            std::memcpy(dst, package.getDataPtr(), size_t(len));
        seq = 0;
        return true;
    }
    if (check && !package.isPackageOK()) {
        replyOk = false;
        Logger(LogLevel::Error, kModule, "Transfer::ReadPort isPackageOK fail");
        return true;
    }
    len = std::min(cap, std::max(received - 8, 0));
    if (dst && len > 0)
        package.getData(dst, len, 6);
    seq = package.getSeqReCh() & 15;
    const int netErr = (package.getNetERRKeep() >> 1) & 7;
    if (netErr != 0) {
        replyOk = false;
        Logger(LogLevel::Error, kModule, "Transfer::readPort NetERR check fail, NetErr:%d",
               netErr);
    } else if (port == PORT_DATA && !package.isMsgReceived(m_enlarge)) {
        replyOk = false;
        Logger(LogLevel::Error, kModule, "Transfer::readPort isMsgReceived error");
    }
    return true;
}

bool Transfer::exchange(PortType port, uint8_t *buf, int n, uint8_t *reply, int &replyLen,
                        bool checkEcho)
{
    const bool cmd = port == PORT_CMD;
    const ExchangeTexts &texts = cmd ? kCmdTexts : kDataTexts;
    const int sends = cmd ? kCmdSends : kDataSends;
    const uint32_t &counter = cmd ? m_dwSeqCmd : m_dwSeqData;

    m_mutex.lock();
    const int cap = replyLen;
    if (!isOpen()) {
        m_mutex.unlock();
        return false;
    }
    const unsigned code = codeOf(buf, n);
    bool ok = false;
    bool writeFailed = false;
    for (int send = 1; send <= sends && !ok && !writeFailed; ++send) {
        if (!writePackage(port, buf, n, send - 1)) {
            writeFailed = true;
            break;
        }
        if (cmd && code == kSlowCmd)
            utils::Thread::sleep(kSlowCmdPauseMs);
        for (int attempt = 1; attempt <= kReadsPerSend; ++attempt) {
            if (m_virtual) {
                ok = true;
                break;
            }
            uint8_t seq = 0;
            bool replyOk = true;
            if (cmd && reply && cap > 0)
                std::memset(reply, 0, size_t(cap));
            if (!readPort(port, reply, cap, replyLen, seq, replyOk, true)) {
                Logger(LogLevel::Error, kModule, texts.timeout, code, int(counter), send, attempt);
                break;
            }
            if (!replyOk) {
                Logger(LogLevel::Error, kModule, texts.headFail, int(counter), send, attempt);
                continue;
            }
            if (checkEcho && replyLen >= 2 && n >= 2 && reply) {
                const unsigned echo = codeOf(reply, replyLen);
                if (echo != code) {
                    Logger(LogLevel::Error, kModule, texts.echoFail, code, echo, int(counter),
                           send, attempt);
                    continue;
                }
            }
            if (seq != 0 && seq != counter) {
                Logger(LogLevel::Error, kModule, texts.seqFail, code, int(seq), int(counter), send,
                       attempt);
                continue;
            }
            ok = true;
            break;
        }
        if (!ok && send == sends)
            Logger(LogLevel::Error, kModule, texts.finalFail, code, int(counter), sends);
    }
    if (ok) {
        m_errCount = 0;
        m_mutex.unlock();
        return true;
    }
    // Taken under m_mutex: the order is always transport mutex, then list mutex.
    const int devCount = getDeviceCount(m_type, 0);
    Logger(LogLevel::Error, kModule, texts.error, code, int(counter), devCount, int(m_errCount));
    ++m_errCount;
    m_mutex.unlock();
    return false;
}

bool Transfer::writeAndReadCmd(uint8_t *cmd, int n, uint8_t *reply, int &replyLen, bool checkEcho)
{
    return exchange(PORT_CMD, cmd, n, reply, replyLen, checkEcho);
}

bool Transfer::writeAndReadData(uint8_t *data, int n, uint8_t *reply, int &replyLen,
                                bool checkEcho)
{
    return exchange(PORT_DATA, data, n, reply, replyLen, checkEcho);
}

void Transfer::setLogData(bool on) { m_logData = on; }

void Transfer::setVirtual(bool on)
{
    m_virtual = on;
    if (on)
        m_usbSpeed = USB_SPEED_HIGH;
}

bool Transfer::isVirtual() { return m_virtual; }
std::string Transfer::getDevPath() { return m_devPath; }
CommType Transfer::getTransferType() { return m_type; }
Transfer::UsbSpped Transfer::getUsbSpeedType() { return m_usbSpeed; }
bool Transfer::isTypeUSB() { return m_type == COMM_USB; }
bool Transfer::isTypeUDP() { return m_type == COMM_UDP; }
bool Transfer::isTypeTCP() { return m_type == COMM_TCP; }
bool Transfer::isHeadTail() { return m_headTail; }
bool Transfer::isEnlarge() { return m_enlarge; }

void Transfer::setHeadTail(bool headTail, bool enlarge)
{
    m_headTail = headTail;
    m_enlarge = enlarge;
}

void Transfer::setDevPath(const std::string &path) { m_devPath = path; }
uint32_t Transfer::getSeqCmd() { return m_dwSeqCmd; }
uint32_t Transfer::getSeqData() { return m_dwSeqData; }

std::string Transfer::hostOrderIpText(uint32_t hostOrder)
{
    std::string text = "0.0.0.0";
    utils::IPv4Helper::hostIntIP2str(hostOrder, text);
    return text;
}

void Transfer::logReadTimeOut(const char *medium, PortType port, const std::string &ip) const
{
    if (port == PORT_DATA)
        Logger(LogLevel::Error, kModule, "%s::readPortCore data time out, seq=%d ip=%s", medium, int(m_dwSeqData),
               ip.c_str());
    else
        Logger(LogLevel::Error, kModule, "%s::readPortCore cmd time out, seq=%d ip=%s", medium, int(m_dwSeqCmd),
               ip.c_str());
}

void Transfer::logWriteFailure(const char *medium, PortType port, unsigned err, const std::string &ip) const
{
    if (port == PORT_DATA)
        Logger(LogLevel::Error, kModule, "%s::writeDataCore fail, err=%x m_dwSeqData=%d ip=%s", medium, err,
               int(m_dwSeqData), ip.c_str());
    else
        Logger(LogLevel::Error, kModule, "%s::writeCmdCore fail, err=%x m_dwSeqCmd=%d ip=%s", medium, err,
               int(m_dwSeqCmd), ip.c_str());
}
