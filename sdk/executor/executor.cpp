// What every board generation shares: creation, the protocol probe, the
// initialisation handshake, binding and address changes of network boards,
// logical moves, laser power and the getters.

#include "executor/executor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "calib/tvkcal.h"
#include "executor/executor5.h"
#include "executor/executor7.h"
#include "param/extparam.h"
#include "utils/log/logger.h"
#include "utils/network/networkhelper.h"
#include "utils/string/stringutils.h"
#include "utils/thread/thread.h"

namespace {

constexpr const char *kModule = "Executor";
constexpr const char *kMacFormat = "%02hhx-%02hhx-%02hhx-%02hhx-%02hhx-%02hhx";

bool parseMac(const std::string &text, uint8_t (&mac)[6])
{
    return utils::sscanf(text.c_str(), kMacFormat, &mac[0], &mac[1], &mac[2], &mac[3], &mac[4],
                         &mac[5]) == 6;
}

// Network order: the first octet first in memory.
bool putIp(const std::string &text, uint8_t *to)
{
    unsigned v = 0;
    if (!utils::IPv4Helper::strIP2NetworkInt(text.c_str(), v))
        return false;
    std::memcpy(to, &v, 4);
    return true;
}

} // namespace

Executor::Executor() = default;
Executor::~Executor() = default;

Executor *Executor::create(BOARD_TYPE, BOARD_PROTOCOL protocol)
{
    switch (protocol) {
    case BOARD_PROTOCOL_V0:
        return new Executor5();
    case BOARD_PROTOCOL_V1:
        return new Executor7();
    default:
        return nullptr;
    }
}

bool Executor::getProtocol(Transfer *transfer, BOARD_PROTOCOL &protocol)
{
    if (!transfer)
        return false;
    if (!transfer->isOpen() && !transfer->openDev())
        return false;
    transfer->setHeadTail(false, false);
    KmxCmd probe(0x0123, true);
    uint8_t reply[kReplySize] = {};
    int replyLen = kReplySize;
    if (!transfer->writeAndReadCmd(probe.data(), probe.length(), reply, replyLen, false))
        return false;
    protocol = replyLen >= 2 && reply[0] == 0x01 && reply[1] == 0x23 ? BOARD_PROTOCOL_V0
                                                                    : BOARD_PROTOCOL_V1;
    const bool v1 = protocol == BOARD_PROTOCOL_V1;
    transfer->setHeadTail(transfer->isTypeUDP() || v1, v1);
    return true;
}

bool Executor::exchange(KmxCmd &cmd, uint8_t *reply, int &replyLen, bool checkEcho)
{
    std::memset(reply, 0, kReplySize);
    replyLen = kReplySize;
    if (!m_transfer)
        return false;
    return m_transfer->writeAndReadCmd(cmd.data(), cmd.length(), reply, replyLen, checkEcho);
}

bool Executor::fitsInteger(double v)
{
    return std::isfinite(v) && v > -4294967296.0 && v < 4294967296.0;
}

void Executor::refuseValue(const char *operation)
{
    Logger(LogLevel::Error, kModule, "%s refused: a value that is not finite or out of range",
           operation);
    noteLost();
}

SdkError Executor::init(const DevPar &dev, bool switchOnline, bool moveToCenter)
{
    if (!m_transfer) {
        Logger(LogLevel::Error, kModule, "Executor::init m_transfer null");
        return SdkError::ExecNoTransport;
    }
    if (!m_transfer->isOpen() && !m_transfer->openDev()) {
        Logger(LogLevel::Error, kModule, "Executor::init openDev fail");
        setValid(false);
        return SdkError::ExecOpenFailed;
    }
    if (m_protVer == 7) {
        m_blockSize = m_transfer->isTypeUDP() ? 1464 : 500;
    } else if (m_transfer->isTypeUDP()) {
        m_blockSize = 1464;
    } else if (m_transfer->isTypeTCP()) {
        m_blockSize = 23040;
    } else {
        m_blockSize = m_transfer->getUsbSpeedType() == Transfer::USB_SPEED_HIGH ? 23040 : 2880;
    }
    m_bufferSize = m_blockSize;
    static_cast<DevPar &>(m_devInfo) = dev;

    if (!isBind() && !setBind(true)) {
        Logger(LogLevel::Error, kModule, "Executor::init setBind fail");
        return SdkError::ExecNotBound;
    }
    if (!isBindByMe()) {
        Logger(LogLevel::Error, kModule, "Executor::init isBindByMe fail");
        return SdkError::ExecBoundElsewhere;
    }

    BoardMode mode = BOARD_MODE_NONE;
    for (int poll = 0; poll < 3; ++poll) {
        mode = getBoardMode();
        if (mode == BOARD_MODE_APP)
            break;
        utils::Thread::sleep(m_modePollSleepMs);
    }
    getDevType(m_devInfo.type, m_devInfo.subType, m_devInfo.sysInfo);
    if (mode != BOARD_MODE_APP) {
        Logger(LogLevel::Error, kModule)
            .write(L"Abnormal board, still in factory mode during init, uMode=")
            .write(int(mode));
        m_lastMopaPulse = 0;
        setValid(false);
    } else {
        utils::Thread::sleep(2);
        m_lastMopaPulse = 0;
        getDevHardID(m_devInfo.sysInfo);
        setReset();
        setResetCount();
        getDevState(m_devState, true);
        if (switchOnline && m_devInfo.sysInfo.offlineCapable && getDevOfflineState(false)) {
            setDevOnline();
            setReset();
            utils::Thread::sleep(100);
            if (getDevOfflineState(true))
                Logger(LogLevel::Error, kModule).write(L"Abnormal board, failed to switch online mode");
        }
        if (moveToCenter) {
            setStartMark();
            sendMoveToCenter(10000, 500);
            exeCurCmd(true);
            setReset();
        }
    }
    return isEnable() ? SdkError::Success : SdkError::Failure;
}

bool Executor::unInit()
{
    if (m_transfer && m_transfer->isTypeUDP() && isBindByMe() && !isVirtual())
        setBind(false);
    if (m_transfer && m_transfer->isOpen())
        m_transfer->closeDev();
    m_valid = false;
    return true;
}

void Executor::setTransfer(Transfer *transfer)
{
    m_transfer = transfer;
    m_valid = true;
    m_enable = true;
}

void Executor::setBufferSize(unsigned size) { m_bufferSize = size; }
void Executor::setSRamMaxSize(unsigned size) { m_sramMaxSize = size; }
void Executor::setEnable(bool enable) { m_enable = enable; }
bool Executor::isEnable() { return isValid() && m_enable; }

void Executor::setOfflineMode(bool offline)
{
    m_offlineMode = offline;
    m_offlineCmdList.clear();
    m_offlineCmdSize = 0;
}

bool Executor::isOfflineMode() { return m_offlineMode; }
int Executor::getProtVer() { return m_protVer; }
bool Executor::isVirtual() { return m_transfer && m_transfer->isVirtual(); }
void Executor::setValid(bool valid) { m_valid = valid; }
bool Executor::isValid() { return m_valid && m_transfer; }

void Executor::sendMarkPara(const LmcParam &lmc, bool redLight, MarkType markType)
{
    if (!isEnable())
        return;
    sendRedSignal(redLight);
    sendLenPara(lmc, redLight, markType);
    sendPortPara(lmc.ioParam);
    sendPreionFPS(lmc.laserParam);
    exeCurCmd(false);
}

void Executor::sendPortPara(const IOParam &) {}
void Executor::sendCO2PreionFPS(const LaserParam &, float) {}
void Executor::sendAPSignal(bool) {}
void Executor::sendPRRSignal(LaserType, float, double) {}
void Executor::sendSpiPower(unsigned short, unsigned short, unsigned char, unsigned char, bool) {}
void Executor::sendPWMSignal(const LaserParam &, double, double, bool, bool) {}
void Executor::sendPWM2Signal(const LaserParam &, double, double, bool, bool) {}
void Executor::sendDA2Signal(unsigned short, bool, bool) {}
bool Executor::setSPIMode(unsigned char) { return true; }
void Executor::sendLaserEffectTime(unsigned short) {}

namespace {

unsigned short toPowerWord(float v)
{
    const double r = tvkcal::round(double(v));
    if (!(r > 0))
        return 0; // negative or not a number
    return r >= 65535 ? 65535 : static_cast<unsigned short>(r);
}

} // namespace

unsigned short calcPower(const float (&map)[kPowerMapSize], float percent)
{
    float x = std::isnan(percent) ? 0.0f : std::clamp(percent, 0.0f, 100.0f);
    int i = 0;
    while (i < 9 && !(x <= float((i + 1) * 10)))
        ++i;
    const float v = (x - float(10 * i)) * ((map[i + 1] - map[i]) / 10.0f) + map[i];
    return toPowerWord(v);
}

unsigned short calcCurrentPower(const float (&map)[kPowerMapSize], float amperes)
{
    float a = std::isnan(amperes) ? 0.0f : std::clamp(amperes, 0.0f, 10.0f);
    int i = 0;
    while (i < 9 && !(a <= float(i + 1)))
        ++i;
    const float v = (map[i + 1] - map[i]) * (a - float(i)) + map[i];
    return toPowerWord(v);
}

void Executor::setPower(const LaserParam &laser, const PenParam &pen, short power,
                        unsigned short waitTime)
{
    const int type = laser.laserType;
    float p = power < 0 ? float(pen.laserPower) : float(power);
    if (type == CO2)
        p = calcPower(laser.co2Par.powerMap, p);
    else if (type == Fiber)
        p = calcPower(laser.fiberPar.powerMap, p);
    else if (type == Mopa)
        p = calcPower(laser.mopaPar.powerMap, p);

    const double period = 1000.0 / double(pen.laserFreq);
    double w = 0;
    switch (type) {
    case CO2:
        w = period * p / 100;
        break;
    case YAG:
    case UV:
        w = period * p / 100;
        if (!laser.uvPar.powerEnable && power < 0)
            w = pen.pulseWidth;
        if (w > period || std::fabs(w - period) < 0.001)
            w = period - 1;
        else if (w < 1)
            w = 1;
        break;
    case SPI:
        w = power < 0 ? period * pen.mopaPulse / 100 : period * p / 100;
        break;
    case QCW:
        w = pen.pulseWidth;
        break;
    default:
        break;
    }
    const unsigned short pw = toPowerWord(p);
    if (type == SPI)
        sendSpiPower(pw, 0, 1, 0, false);
    else
        sendFiberPower(laser.laserType, pen.laserFreq, w, pw, waitTime);
    sendPWMSignal(laser, pen.laserFreq, w, power < 0, false);

    unsigned short d = 0;
    switch (type) {
    case CO2:
    case QCW: {
        const bool on = type == CO2 ? laser.co2Par.daEnable : laser.qcwPar.daEnable;
        const auto &map = type == CO2 ? laser.co2Par.daPowerMap : laser.qcwPar.daPowerMap;
        if (on)
            d = calcPower(map, power < 0 ? float(pen.laserPower) : float(power));
        break;
    }
    case YAG:
        if (laser.yagPar.daEnable)
            d = power >= 0 ? calcPower(laser.yagPar.daCurrentMap, power)
                           : calcCurrentPower(laser.yagPar.daCurrentMap, pen.current);
        break;
    case UV:
        if (laser.uvPar.daEnable)
            d = power > 0 ? calcPower(laser.uvPar.daCurrentMap, power)
                          : calcCurrentPower(laser.uvPar.daCurrentMap, pen.current);
        break;
    default:
        break;
    }
    sendDASignal(d, false, false);
}

void Executor::sendPenPara(const LaserParam &laser, const PenParam &pen)
{
    sendCO2PreionFPS(laser, pen.laserFreq);
    sendLightOnDelay(pen);
    sendPRRSignal(laser.laserType, pen.laserFreq, 1.0);
    setPower(laser, pen, -1, static_cast<unsigned short>(pen.effectWaitTime));
    sendMOPALaser(laser.laserType, static_cast<unsigned short>(pen.mopaPulse));
}

unsigned Executor::move(const LmcParam &lmc, Point2dConcept<double> p, unsigned short moveTime,
                        unsigned short delay, const MarkCtrlData &mark, bool relative, bool line)
{
    const MRPara *manual = dynamic_cast<const MRPara *>(mark.extParam.get());
    const Point2dConcept<double> target =
        relative ? Point2dConcept<double>{m_lastLogicPos.x + p.x, m_lastLogicPos.y + p.y} : p;
    Point2dConcept<int> device;
    CalibFunc::LP2DPEX(mark.markType, target, device, lmc.galvoParam, lmc.redParam,
                       mark.bRedLightMark, manual);
    if (relative) {
        const Point2dConcept<int> d{device.x - m_lastDevPos.x, device.y - m_lastDevPos.y};
        line ? sendLineToRel(d, moveTime, delay) : sendMoveToRel(d, moveTime, delay);
    } else {
        line ? sendLineToAbs(device, moveTime, delay) : sendMoveToAbs(device, moveTime, delay);
    }
    m_lastLogicPos = target;
    m_lastDevPos = device;
    return unsigned(moveTime) + delay;
}

unsigned Executor::gotoPositionAbs(const LmcParam &lmc, Point2dConcept<double> p,
                                   unsigned short moveTime, unsigned short delay, MarkCtrlData mark)
{
    return move(lmc, p, moveTime, delay, mark, false, false);
}

unsigned Executor::gotoPositionRel(const LmcParam &lmc, Point2dConcept<double> p,
                                   unsigned short moveTime, unsigned short delay, MarkCtrlData mark)
{
    return move(lmc, p, moveTime, delay, mark, true, false);
}

unsigned Executor::linetoPositionAbs(const LmcParam &lmc, Point2dConcept<double> p,
                                     unsigned short moveTime, unsigned short delay,
                                     MarkCtrlData mark)
{
    return move(lmc, p, moveTime, delay, mark, false, true);
}

unsigned Executor::linetoPositionRel(const LmcParam &lmc, Point2dConcept<double> p,
                                     unsigned short moveTime, unsigned short delay,
                                     MarkCtrlData mark)
{
    return move(lmc, p, moveTime, delay, mark, true, true);
}

bool Executor::sendMoveToCenter(unsigned short moveTime, unsigned short delay)
{
    if (moveTime == 0)
        return false;
    sendMoveToAbs({0x8000, 0x8000}, moveTime, delay);
    return true;
}

void Executor::moveAxis(const ExtAxisParArray &pars, std::vector<int> pulses,
                        std::vector<bool> reverse, bool wait)
{
    sendAxisMovePulse(pars, pulses, reverse);
    if (!wait)
        return;
    sendMoveToRel({0, 0}, 0, 1);
    exeCurCmd(true);
    for (size_t i = 0; i < pars.size(); ++i)
        waitForMoveFinish(static_cast<unsigned char>(pars[i].setting.axisId));
}

void Executor::moveAxis(const ExtAxisPar &par, int pulses, bool reverse, bool wait)
{
    sendAxisMovePulse(par, pulses, reverse);
    if (!wait)
        return;
    sendMoveToRel({0, 0}, 0, 1);
    exeCurCmd(true);
    waitForMoveFinish(static_cast<unsigned char>(par.setting.axisId));
}

bool Executor::isBind()
{
    if (isVirtual() || (m_transfer && (m_transfer->isTypeUSB() || m_transfer->isTypeTCP())))
        return true;
    return m_devInfo.bound;
}

bool Executor::isBindByMe()
{
    if (isVirtual() || (m_transfer && (m_transfer->isTypeUSB() || m_transfer->isTypeTCP())))
        return true;
    return m_devInfo.isBindByMe();
}

bool Executor::setBind(bool bind)
{
    if (m_transfer && (m_transfer->isTypeUSB() || m_transfer->isTypeTCP()))
        return true;
    const bool mine = isBindByMe();
    if (mine && bind) {
        Logger(LogLevel::Error, kModule, "Executor::setBind repeat bind");
        return true;
    }
    if (!mine && !bind) {
        Logger(LogLevel::Error, kModule, "Executor::setBind unbind fail not BindByMe");
        return false;
    }
    if (!m_transfer)
        return false;
    uint8_t request[18] = {0xF0, 0xFA, uint8_t(bind ? 1 : 0), 0};
    uint8_t mac[6] = {};
    parseMac(m_devInfo.mac, mac);
    std::memcpy(request + 4, mac, 6);
    putIp(m_devInfo.hostIp, request + 10);
    putIp(m_devInfo.ip, request + 14);
    uint8_t reply[kReplySize] = {};
    int replyLen = kReplySize;
    const int n = m_protVer == 7 ? 14 : 18;
    if (!m_transfer->writeAndReadCmd(request, n, reply, replyLen, true))
        return false;
    if (bind) {
        m_devInfo.bindHostIp = m_devInfo.hostIp;
        m_devInfo.bound = true;
    } else {
        m_devInfo.bindHostIp.clear();
        m_devInfo.bound = false;
    }
    return true;
}

bool Executor::setIPAddr(std::string ip)
{
    if (m_transfer && m_transfer->isTypeUSB())
        return true;
    if (!isBindByMe()) {
        Logger(LogLevel::Error, kModule, "Executor::setIPAddr fail not BindByMe");
        return false;
    }
    uint8_t request[22] = {0xF0, 0x10, 0, 0};
    uint8_t mac[6] = {};
    parseMac(m_devInfo.mac, mac);
    std::memcpy(request + 4, mac, 6);
    unsigned dest = 0;
    if (!utils::IPv4Helper::strIP2NetworkInt(ip.c_str(), dest) || !putIp(m_devInfo.mask, request + 14) ||
        !putIp(m_devInfo.gateway, request + 18)) {
        Logger(LogLevel::Error, kModule, "Executor::setIPAddr fail bad address");
        return false;
    }
    if (utils::IPv4Helper::isIPAddressExist(dest, 0)) {
        Logger(LogLevel::Error, kModule, "Executor::setIPAddr fail dest IP:%s exist!", ip.c_str());
        return false;
    }
    std::memcpy(request + 10, &dest, 4);
    if (!m_transfer)
        return false;
    uint8_t reply[kReplySize] = {};
    int replyLen = kReplySize;
    if (!m_transfer->writeAndReadCmd(request, 22, reply, replyLen, true))
        return false;
    m_devInfo.ip = ip;
    return true;
}

bool Executor::setMacAddr(std::string mac)
{
    if (m_transfer && m_transfer->isTypeUSB())
        return true;
    if (!isBindByMe()) {
        Logger(LogLevel::Error, kModule, "Executor::setMacAddr fail not BindByMe");
        return false;
    }
    uint8_t request[16] = {0xF0, 0x11, 0, 0};
    uint8_t oldMac[6] = {};
    uint8_t newMac[6] = {};
    parseMac(m_devInfo.mac, oldMac);
    if (!parseMac(mac, newMac)) {
        Logger(LogLevel::Error, kModule, "Executor::setMacAddr fail bad address");
        return false;
    }
    std::memcpy(request + 4, oldMac, 6);
    std::memcpy(request + 10, newMac, 6);
    if (!m_transfer)
        return false;
    uint8_t reply[kReplySize] = {};
    int replyLen = kReplySize;
    if (!m_transfer->writeAndReadCmd(request, 16, reply, replyLen, true))
        return false;
    m_devInfo.mac = mac;
    return true;
}

bool Executor::writeUPort(unsigned char *data, int &length)
{
    return m_transfer && m_transfer->writeCmd(data, length, 0);
}

bool Executor::readUPort(unsigned char *data, int &length)
{
    if (!m_transfer)
        return false;
    int received = 0;
    uint8_t seq = 0;
    bool replyOk = true;
    const bool ok = m_transfer->readPort(Transfer::PORT_CMD, data, length, received, seq, replyOk,
                                         false);
    length = ok ? received : 0;
    return ok;
}

std::string Executor::getDevID() { return m_devInfo.sysInfo.devId; }

bool Executor::getDevInfo(DevInfo &info)
{
    info = m_devInfo;
    return true;
}

bool Executor::getDevOfflineState(bool query)
{
    if (query && !getDevState(m_devState, true))
        return false;
    return m_devState.offline;
}

bool Executor::getDevFlashState(bool query)
{
    if (query && !getDevState(m_devState, true))
        return false;
    return m_devState.flashBusy;
}

bool Executor::isStopRun() { return m_stopRun; }

bool Executor::setStartMark()
{
    if (!isBindByMe()) {
        Logger(LogLevel::Error, kModule, "Executor::setStartMark fail not BindByMe");
        return false;
    }
    if (m_stopRun)
        m_cmdList.clear();
    return setRun();
}

bool Executor::setStopMark()
{
    if (!isBindByMe()) {
        Logger(LogLevel::Error, kModule, "Executor::setStopMark fail not BindByMe");
        return false;
    }
    m_cmdList.clear();
    return setReset();
}

bool Executor::getMarkCount(bool query, unsigned long &count)
{
    if (query && !getDevState(m_devState, true)) {
        count = 0;
        return false;
    }
    count = m_devState.markCount;
    return true;
}

bool Executor::sendReMarkStart() { return true; }
bool Executor::sendReMarkEnd() { return true; }

bool Executor::getInPortState(unsigned &bits, bool query)
{
    if (query && !getDevState(m_devState, true)) {
        bits = 0xFFFF;
        return false;
    }
    bits = m_devState.inPort;
    return true;
}

void Executor::sendMarkInport(unsigned, unsigned, unsigned short, bool) {}

bool Executor::getOutPortState(unsigned &bits, bool query)
{
    if (query && !getDevState(m_devState, true)) {
        bits = 0;
        return false;
    }
    bits = m_devState.outPort;
    return true;
}

bool Executor::setGpoPar(GpoPar par)
{
    return par.bEnable ? setOutPortState(unsigned(par.index), par.bLevel, par.outTime) : false;
}

void Executor::sendGpoPar(GpoPar par)
{
    if (par.bEnable)
        sendOutPortState(unsigned(par.index), par.bLevel, par.outTime);
}

bool Executor::getLaserState(unsigned char &state)
{
    const bool ok = getDevExtState(m_devExtState, true);
    if (ok)
        state = m_devExtState.laserState;
    return ok;
}

void Executor::sendOfflineStopIo(unsigned, unsigned) {}
void Executor::sendOfflineWarnIo(unsigned, unsigned, unsigned, unsigned) {}

void Executor::setOfflineDocIndex(unsigned char index)
{
    unsigned size = 0;
    getOfflineCmdSize(size);
    m_offlineAddrs[index % 8] = size;
}
