// Protocol-7 boards: firmware mode, identity, heartbeat, state queries, run
// control, the mark counter, ports, LEDs, watchdog and the raw channel.

#include <algorithm>
#include <cstring>

#include "calib/tvkcal.h"
#include "executor/executor7.h"
#include "utils/log/logger.h"

namespace {

constexpr const char *kModule = "Executor";

// Replies shorter than the layout they are read by are refused, so that no
// field is made up from bytes that never arrived.
constexpr int kTypeReplyLen = 52;
constexpr int kStateReplyLen = 32;
constexpr int kExtReplyLen = 44;

uint16_t be16(const uint8_t *r, int at) { return uint16_t(r[at] << 8 | r[at + 1]); }
uint32_t be32(const uint8_t *r, int at)
{
    return uint32_t(r[at]) << 24 | uint32_t(r[at + 1]) << 16 | uint32_t(r[at + 2]) << 8 | r[at + 3];
}
uint32_t le32(const uint8_t *r, int at)
{
    return uint32_t(r[at + 3]) << 24 | uint32_t(r[at + 2]) << 16 | uint32_t(r[at + 1]) << 8 | r[at];
}
uint32_t bitOf(unsigned index) { return index < 32 ? 1u << index : 0u; }

} // namespace

bool Executor7::getDevType(BOARD_TYPE &type, BOARD_TYPE_SUB &, DevSysInfo &info)
{
    KmxCmd c(0xF0F0, true);
    uint8_t r[kReplySize];
    int n = 0;
    if (!immediate(c, r, n) || n < kTypeReplyLen)
        return false;
    info.idHigh = r[4];
    info.idLow = r[5];
    for (int i = 0; i < 4; ++i) {
        info.preVersion[i] = r[38 + i];
        info.fpgaVersion[i] = r[42 + i];
    }
    info.postVersion[0] = be16(r, 46);
    info.postVersion[1] = be16(r, 48);
    info.postVersion[2] = r[50];
    info.postVersion[3] = r[51];
    type = BOARD_TYPE_1000;
    return true;
}

bool Executor7::getDevHardID(DevSysInfo &) { return false; }

BoardMode Executor7::getBoardMode()
{
    if (isVirtual())
        return BOARD_MODE_APP;
    KmxCmd c(0xFFF1, true);
    uint8_t r[kReplySize];
    int n = 0;
    if (!exchange(c, r, n) || n < 3)
        return BOARD_MODE_NONE;
    return (r[2] & 0x04) ? BOARD_MODE_APP : BOARD_MODE_BOOT;
}

bool Executor7::setBootMode()
{
    KmxCmd c(0xFFF2, true);
    return immediate(c);
}

bool Executor7::setAppMode()
{
    KmxCmd c(0xFFF3, true);
    return immediate(c);
}

bool Executor7::getDevHeartState(unsigned short &counter, bool &alive)
{
    KmxCmd c(0xAA01, true);
    c.setByteAt(4, uint8_t(counter));
    c.setByteAt(5, uint8_t(counter >> 8));
    uint8_t r[kReplySize];
    int n = 0;
    if (!immediate(c, r, n) || n < 6)
        return false;
    const unsigned got = unsigned(r[4]) | unsigned(r[5]) << 8;
    alive = got == uint32_t(counter) + 1;
    counter = uint16_t(got);
    return true;
}

bool Executor7::getDevState(DevBaseState &state, bool query)
{
    bool result = true;
    if (isVirtual()) {
        m_devState.bConnected = 1;
    } else if (query && isEnable()) {
        KmxCmd c(0xAA05, true);
        uint8_t r[kReplySize];
        int n = 0;
        if (!immediate(c, r, n) || n < kStateReplyLen) {
            m_devState.bConnected = 0;
            result = false;
        } else {
            DevBaseState &s = m_devState;
            s.nBoardStat = r[4];
            s.offline = r[5] & 1;
            s.flashBusy = (r[5] >> 1) & 1;
            s.statusBit1 = (r[5] >> 2) & 1;
            s.flag1 = (r[5] >> 3) & 1;
            s.flag2 = (r[5] >> 4) & 1;
            s.flag3 = (r[5] >> 5) & 1;
            s.flag4 = (r[5] >> 6) & 1;
            s.flag5 = r[6];
            s.word1 = be16(r, 8);
            s.listDone = r[12] & 1;
            s.listFlag = (r[12] >> 1) & 1;
            s.freeCacheKB = int32_t(uint32_t(r[13]) << 16 | uint32_t(r[14]) << 8 | r[15]);
            s.inPort = be32(r, 16);
            s.outPort = identityWord() == 0x1700 ? le32(r, 20) : be32(r, 20);
            s.stateWord = be16(r, 24);
            s.spare1 = be16(r, 26);
            s.markCount = be16(r, 28);
            s.spare2 = be16(r, 30);
            s.bConnected = 1;
        }
    }
    state = m_devState;
    return result;
}

bool Executor7::getDevExtState(DevExtState &state, bool query)
{
    bool result = true;
    if (query && isEnable()) {
        KmxCmd c(0xAA07, true);
        uint8_t r[kReplySize];
        int n = 0;
        if (!immediate(c, r, n) || n < kExtReplyLen) {
            result = false;
        } else {
            DevExtState &e = m_devExtState;
            e.extWord0 = be32(r, 4);
            e.extWord1 = be32(r, 8);
            e.extWord3 = be32(r, 12);
            e.extWord4 = be32(r, 16);
            e.extWord5 = be32(r, 20);
            e.extWord7 = be32(r, 28);
            e.extWord8 = be32(r, 32);
            e.extWord9 = be32(r, 36);
            e.axisBusy[0] = r[40] & 0x0F;
            e.axisBusy[1] = r[40] >> 4;
            e.axisBusy[2] = r[41] & 0x0F;
            e.laserState = r[42] & 0x3F;
            e.status1 = r[42] >> 6;
            e.status2 = r[43];
        }
    }
    state = m_devExtState;
    return result;
}

bool Executor7::getAxisStates(const std::vector<AxisSetting> &settings,
                              std::vector<AxisState> &states, bool withPosition)
{
    DevExtState ext;
    if (!getDevExtState(ext, true))
        return false;
    m_axisStates.clear();
    const uint32_t positions[4] = {ext.extWord3, ext.extWord4, ext.extWord5, ext.extWord6};
    for (const AxisSetting &s : settings) {
        if (s.axisId < 0 || s.axisId >= int(m_devInfo.sysInfo.axisCount) || s.axisId > 3)
            continue;
        const uint8_t b = ext.axisBusy[s.axisId];
        AxisState a;
        a.axisId = s.axisId;
        a.flag1 = !(b & 1);
        a.flag2 = !(b & 2);
        a.flag3 = !(b & 4);
        a.flag4 = !(b & 8);
        a.valid = 1;
        a.statusBit7 = 0;
        if (withPosition) {
            a.rawPosition = int32_t(positions[s.axisId]);
            a.position = s.bRevRot ? int32_t(uint32_t(a.rawPosition) - 0x40000000u)
                                   : int32_t(0x40000000u - uint32_t(a.rawPosition));
        }
        m_axisStates.push_back(a);
    }
    states = m_axisStates;
    return true;
}

void Executor7::setResetCount()
{
    KmxCmd c(0xAA34, true);
    m_lastMarkCounter = immediate(c) ? 0 : m_devState.markCount;
    m_devState.markCount = 0;
}

void Executor7::sendCountOnce() { queue(buffered(0x0205, 4)); }

bool Executor7::setClearCache()
{
    if (m_offlineMode || m_reMark)
        return true;
    KmxCmd c(0xAA18, true);
    uint8_t r[kReplySize];
    int n = 0;
    return exchange(c, r, n);
}

bool Executor7::setReset()
{
    KmxCmd c(0xAA10, true);
    c.setWordAt(2, 1);
    if (!immediate(c))
        return false;
    m_stopRun = true;
    return true;
}

bool Executor7::setReady()
{
    KmxCmd c(0xAA10, true);
    c.setWordAt(2, 2);
    if (!immediate(c))
        return false;
    m_stopRun = false;
    return true;
}

bool Executor7::setRun()
{
    KmxCmd c(0xAA10, true);
    c.setWordAt(2, 3);
    if (!immediate(c))
        return false;
    m_stopRun = false;
    return true;
}

bool Executor7::setPauseMark()
{
    KmxCmd c(0xAA2C, true);
    c.setByteAt(2, 5);
    return immediate(c);
}

bool Executor7::setResumeMark()
{
    KmxCmd c(0xAA2C, true);
    return immediate(c);
}

bool Executor7::setDevOffline()
{
    KmxCmd c(0xAAA6, true);
    c.setByteAt(2, 1);
    return immediate(c);
}

bool Executor7::setDevOnline()
{
    KmxCmd c(0xAAA6, true);
    return immediate(c);
}

bool Executor7::setSoftTiggerMark()
{
    KmxCmd c(0xAA30, true);
    return immediate(c);
}

bool Executor7::setOutPortStateAll(unsigned mask, unsigned bits)
{
    KmxCmd c(0xAA22, true);
    const uint16_t id = identityWord();
    if (id == 0x1579 || id == 0x1700) {
        c.setWordAt(4, uint16_t(mask));
        c.setWordAt(6, uint16_t(mask >> 16));
        c.setWordAt(8, uint16_t(bits));
        c.setWordAt(10, uint16_t(bits >> 16));
    } else {
        c.setU32LEAt(4, mask);
        c.setU32LEAt(8, bits);
    }
    uint8_t r[kReplySize];
    int n = 0;
    return exchange(c, r, n);
}

void Executor7::sendOutPortStateAll(unsigned mask, unsigned bits)
{
    KmxCmd *c = buffered(0x0228, 12);
    c->setU32LEAt(4, mask);
    c->setU32LEAt(8, bits);
    queue(c);
}

namespace {

GpoPar pulseOutput(unsigned index, bool level, unsigned pulseMs)
{
    GpoPar p;
    p.bEnable = true;
    p.index = int32_t(index);
    p.bLevel = level;
    p.outTime = pulseMs;
    p.delayMode = 1;
    p.delayValue = 0;
    return p;
}

} // namespace

bool Executor7::setOutPortState(unsigned index, bool level, unsigned pulseMs)
{
    if (pulseMs == 0)
        return setOutPortStateAll(bitOf(index), level ? bitOf(index) : 0);
    return setGpoPar(pulseOutput(index, level, pulseMs));
}

void Executor7::sendOutPortState(unsigned index, bool level, unsigned pulseMs)
{
    if (pulseMs == 0)
        sendOutPortStateAll(bitOf(index), level ? bitOf(index) : 0);
    else
        sendGpoPar(pulseOutput(index, level, pulseMs));
}

void Executor7::gpoLayout(KmxCmd &c, const GpoPar &p, bool &ok)
{
    c.setBitAt(4, 0, p.bEnable);
    c.setBitAt(4, 1, p.delayMode == 1);
    c.setBitAt(4, 2, p.bLevel);
    c.setByteAt(6, uint8_t(p.index));
    if (p.delayMode == 1) {
        c.setU32At(8, p.delayValue * 1000u);
    } else {
        const double d = tvkcal::round(double(p.delayValue) * m_unitsPerMm);
        ok = fitsInteger(d);
        if (ok)
            c.setU32At(8, uint32_t(int64_t(d)));
    }
    c.setU32At(12, p.outTime * 1000u);
}

bool Executor7::setGpoPar(GpoPar par)
{
    KmxCmd c(0xAA23, true);
    c.resize(12, false);
    bool ok = true;
    gpoLayout(c, par, ok);
    if (!ok) {
        refuseValue("Executor7::setGpoPar");
        return false;
    }
    uint8_t r[kReplySize];
    int n = 0;
    return exchange(c, r, n);
}

void Executor7::sendGpoPar(GpoPar par)
{
    KmxCmd *c = buffered(0x0229, 16);
    bool ok = true;
    gpoLayout(*c, par, ok);
    if (!ok) {
        delete c;
        refuseValue("Executor7::sendGpoPar");
        return;
    }
    queue(c);
}

void Executor7::sendHardwareBlock(unsigned index, bool level)
{
    const unsigned i = index % 32;
    KmxCmd *c = buffered(0x0202, 12);
    c->setU32LEAt(4, 1u << i);
    c->setU32LEAt(8, level ? 1u << i : 0u);
    queue(c);
}

void Executor7::sendMarkInport(unsigned a, unsigned b, unsigned short c16, bool flag)
{
    KmxCmd *c = buffered(0x0290, 16);
    c->setU32LEAt(4, a);
    c->setU32LEAt(8, b);
    c->setWordAt(12, c16);
    c->setBitAt(14, 0, flag);
    queue(c);
}

bool Executor7::setGpiFilter(unsigned index, unsigned time)
{
    if (index >= 32)
        return false;
    KmxCmd c(0xAA20, true);
    c.setU32LEAt(4, 1u << index);
    c.setU32At(8, time);
    return immediate(c);
}

bool Executor7::setLedStatus(unsigned char value)
{
    KmxCmd c(0xAAC5, true);
    c.setByteAt(4, value);
    return immediate(c);
}

bool Executor7::setWatchDog(bool enable, unsigned short time)
{
    KmxCmd c(0xAA24, true);
    c.setByteAt(4, enable ? 1 : 0);
    c.setWordAt(6, time);
    uint8_t r[kReplySize];
    int n = 0;
    return exchange(c, r, n);
}

bool Executor7::setSwitchSweepChannel(bool on)
{
    KmxCmd c(0xAAB8, true);
    c.setBitAt(4, 0, on);
    return immediate(c);
}

int Executor7::setDataTransmit(unsigned char *data, unsigned short length, bool flag,
                               unsigned char *out, unsigned short capacity)
{
    if (length > kTransmitLimit || capacity > kTransmitLimit || !m_transfer ||
        (!data && length) || (!out && capacity))
        return -1;
    KmxCmd c(0xAAC0, false);
    c.resize(length, true);
    c.setByteAt(3, flag ? 1 : 0);
    c.setBlockAt(4, data, length);
    constexpr int kReply = kTransmitLimit + 4;
    uint8_t reply[kReply] = {};
    int replyLen = kReply;
    if (!m_transfer->writeAndReadCmd(c.data(), c.length(), reply, replyLen, true))
        return -1;
    const int n = std::clamp(replyLen, 0, kReply) - 4;
    const int take = std::min(std::max(n, 0), int(capacity));
    if (take > 0)
        std::memcpy(out, reply + 4, size_t(take));
    return take;
}
