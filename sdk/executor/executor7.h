#pragma once

// The executor of protocol-7 boards: buffered commands in the header form,
// immediate ones in the fixed 12-byte form with a status byte, distances in
// device units of the last field set-up, times in 1/48 µs ticks.

#include "executor/executor.h"
#include "param/flyparam.h"

class EXECUTOR_API Executor7 : public Executor {
public:
    Executor7();
    ~Executor7() override;

    void sendRedSignal(bool on) override;
    bool setRedSignal(bool on) override;
    void sendLenPara(const LmcParam &lmc, bool redLight, MarkType markType) override;
    void sendPreionFPS(const LaserParam &laser) override;
    void sendLightOnDelay(const PenParam &pen) override;
    void sendMOSignal(bool on, unsigned short value) override;
    void sendAPSignal(bool on) override;
    void sendPRRSignal(LaserType type, float frequencyKHz, double factor) override;
    void sendFiberPower(LaserType type, double frequencyKHz, double pulseWidthUs,
                        unsigned short power, unsigned short waitTime) override;
    void sendPWMSignal(const LaserParam &laser, double frequencyKHz, double pulseWidthUs,
                       bool fourth, bool fifth) override;
    void sendPWM2Signal(const LaserParam &laser, double frequencyKHz, double pulseWidthUs,
                        bool fourth, bool fifth) override;
    void sendDASignal(unsigned short percent, bool a, bool b) override;
    void sendDA2Signal(unsigned short percent, bool a, bool b) override;
    void sendMOPALaser(LaserType type, unsigned short pulse) override;
    void sendLaserEffectTime(unsigned short time) override;
    void sendDelayTime(unsigned microseconds) override;
    unsigned sendMoveToAbs(Point2dConcept<int> p, unsigned short moveTime,
                           unsigned short delay) override;
    unsigned sendMoveToRel(Point2dConcept<int> p, unsigned short moveTime,
                           unsigned short delay) override;
    unsigned sendLineToAbs(Point2dConcept<int> p, unsigned short moveTime,
                           unsigned short delay) override;
    unsigned sendLineToRel(Point2dConcept<int> p, unsigned short moveTime,
                           unsigned short delay) override;
    void sendMovePulse(AxisID axis, bool home, bool signalHigh, unsigned pulses, bool reverse,
                       float startSpeed, float runSpeed, unsigned short accTimeMs) override;
    bool sendAxisMovePulse(const ExtAxisParArray &pars, std::vector<int> pulses,
                           std::vector<bool> reverse) override;
    bool sendAxisMovePulse(const ExtAxisPar &par, int pulses, bool reverse) override;
    bool getDevType(BOARD_TYPE &type, BOARD_TYPE_SUB &subType, DevSysInfo &info) override;
    // The board's identifier command is not documented; nothing is sent.
    bool getDevHardID(DevSysInfo &info) override;
    BoardMode getBoardMode() override;
    bool setBootMode() override;
    bool setAppMode() override;
    bool getDevHeartState(unsigned short &counter, bool &alive) override;
    bool getDevState(DevBaseState &state, bool query) override;
    bool getDevExtState(DevExtState &state, bool query) override;
    bool getAxisStates(const std::vector<AxisSetting> &settings, std::vector<AxisState> &states,
                       bool withPosition) override;
    void setResetCount() override;
    void sendCountOnce() override;
    bool setClearCache() override;
    bool setReset() override;
    bool setReady() override;
    bool setRun() override;
    bool setPauseMark() override;
    bool setResumeMark() override;
    bool setDevOffline() override;
    bool setDevOnline() override;
    void sendMarkInport(unsigned a, unsigned b, unsigned short c, bool flag) override;
    bool setGpoPar(GpoPar par) override;
    void sendGpoPar(GpoPar par) override;
    bool setOutPortStateAll(unsigned mask, unsigned bits) override;
    void sendOutPortStateAll(unsigned mask, unsigned bits) override;
    bool setOutPortState(unsigned index, bool level, unsigned pulseMs) override;
    void sendOutPortState(unsigned index, bool level, unsigned pulseMs) override;
    void sendHardwareBlock(unsigned index, bool level) override;
    bool setSoftTiggerMark() override;
    bool getUserRamInfo(unsigned &base, unsigned &size) override;
    bool writeUserData(const unsigned char *data, unsigned length) override;
    bool getUserDataSize(unsigned &length) override;
    bool readUserData(unsigned char *data, unsigned length) override;
    bool setEepromData(unsigned short address, const unsigned char *data,
                       unsigned short length) override;
    bool getEepromData(unsigned short address, unsigned char *data,
                       unsigned short length) override;
    bool setEepromDataSize(unsigned length, unsigned crc) override;
    bool getOfflineRamSize(unsigned &size) override;
    void sendOfflineParam(std::vector<OfflineParam> entries) override;
    void sendOfflineBlock(unsigned short a, unsigned b, bool flag) override;
    void sendOfflineStopIo(unsigned a, unsigned b) override;
    void sendOfflineWarnIo(unsigned a, unsigned b, unsigned c, unsigned d) override;
    void sendSramBack() override;
    bool setOfflineClearFile(unsigned address) override;
    void modifyOfflineAddr(KmxCmd *command, std::vector<unsigned> addresses) override;
    bool setOfflineWriteOnePage(unsigned short pageCount, unsigned short pageNumber,
                                unsigned address, unsigned char *page,
                                unsigned short length) override;
    bool getOfflineCmdSize(unsigned &size) override;

    virtual void sendDA1SISD(DASISDPara par);
    virtual void sendDA2SISD(DASISDPara par);
    virtual void sendPWM1SISD(PWMSISDPara par);
    virtual void sendPWM2SISD(PWMSISDPara par);
    virtual void sendPowerSISD(PowerSISDPara par);
    virtual void sendStartFlyMark(bool on);
    virtual void sendBoundaryLength(unsigned length);
    virtual void sendEncoderParam(const FlyParam &fly);
    virtual void sendTriggerParam(const FlyParam &fly);
    virtual bool setWatchDog(bool enable, unsigned short time);
    virtual void sendGalvoBoxParam(GalvoParam galvo);
    virtual void sendGalvoEquiScaleParam(GalvoParam galvo);
    virtual void sendDelayDistanceClear();
    virtual void sendDelayDistanceWait(float a, float b);
    virtual void sendDelayTimeClear();
    virtual void sendDelayTimeWait(unsigned time);
    virtual void sendBitmapMode(bool on);
    virtual void sendBitmapLight(const unsigned char *dots, unsigned char count);
    virtual void sendMotionAxisSetPar(AxisSetting s);
    virtual void sendMotionAxisJoinMove(AxisSetting s, int pulses, unsigned valueA, unsigned valueB,
                                        unsigned valueC, unsigned valueD, bool reverse);
    virtual void sendMotionAxisAloneMove(AxisSetting s, int pulses, unsigned valueA,
                                         unsigned valueB, unsigned valueC, unsigned valueD,
                                         bool reverse);
    virtual void sendMotionAxisRcvFlag(bool flag);
    virtual void sendMotionAxisJoinEnergy(unsigned a, unsigned b, unsigned c, unsigned char d,
                                          unsigned e);
    virtual void sendMotionAxisRunFlag(bool f1, bool f2, unsigned char n);
    virtual void sendAxisLinkageXYZR(AxisMoveParam p1, AxisMoveParam p2, AxisMoveParam p3,
                                     AxisMoveParam p4);
    virtual void sendAxisLinkageABCD(AxisMoveParam p1, AxisMoveParam p2, AxisMoveParam p3,
                                     AxisMoveParam p4);
    virtual void sendAxisLinkageParam(AxisLinkageParam par);
    virtual bool getAxisStatesEx(const std::vector<AxisSetting> &settings,
                                 std::vector<AxisState> &states, bool withPosition);
    virtual bool setClearAxisPulse(AxisClearParam par);
    virtual bool setHandwheelParam(bool enable, unsigned value);
    virtual void sendAxisLinkageXYZRToZero(AxisMoveZeroParam p1, AxisMoveZeroParam p2,
                                           AxisMoveZeroParam p3, AxisMoveZeroParam p4);
    virtual void sendAxisLinkageABCDToZero(AxisMoveZeroParam p1, AxisMoveZeroParam p2,
                                           AxisMoveZeroParam p3, AxisMoveZeroParam p4);
    virtual void sendAxisLinkageToZeroTime(unsigned ns);
    virtual bool setAxisLinkageStopParam(AxisStopParam par);
    virtual bool setAxisLinkageStop();
    virtual bool setAxisConfig(AxisConfigParam par);
    virtual bool setEnableAxis(AxisEnableParam par);
    virtual void sendEnableAxis(AxisEnableParam par);
    virtual bool setSwitchSweepChannel(bool on);
    // -1 when either side is over 1460 bytes or the board does not answer;
    // else the reply bytes copied to out.
    virtual int setDataTransmit(unsigned char *data, unsigned short length, bool flag,
                                unsigned char *out, unsigned short capacity);

protected:
    virtual bool sendAxis_03A0(const ExtAxisPar *pars, double *pulses, bool *reverse);

public:
    virtual void sendAxis_03B1(int axis, unsigned b, bool f1, bool useX, bool f3,
                               Point2dConcept<int> p, unsigned d);
    virtual bool setLedStatus(unsigned char value);
    virtual bool setGpiFilter(unsigned index, unsigned time);

    static constexpr double kDefaultUnitsPerMm = 546.0;
    static constexpr unsigned short kTransmitLimit = 1460;
    static constexpr unsigned kEepromWriteSleepMs = 18;
    static constexpr unsigned kEepromPollSleepMs = 10;

protected:
    // A header-form command of total bytes, zeroed past the header.
    static KmxCmd *buffered(uint16_t code, uint16_t total);
    void queue(KmxCmd *cmd) { addCmd(cmd); }
    // The status rule: answered, and reply byte 2 is 0.
    bool immediate(KmxCmd &cmd, uint8_t *reply, int &replyLen);
    bool immediate(KmxCmd &cmd);
    uint16_t identityWord() const
    {
        return uint16_t(m_devInfo.sysInfo.idHigh << 8 | m_devInfo.sysInfo.idLow);
    }
    unsigned vector(uint16_t code, Point2dConcept<int> p, unsigned short moveTime,
                    unsigned short delay, bool relative);
    void motionMove(uint16_t code, const AxisSetting &s, int pulses, unsigned a, unsigned b,
                    unsigned c, unsigned d, bool reverse);
    void linkage(uint16_t code, const AxisMoveParam (&p)[4]);
    void linkageZero(uint16_t code, const AxisMoveZeroParam (&p)[4]);
    void gpoLayout(KmxCmd &cmd, const GpoPar &par, bool &ok);
    bool eepromExchange(KmxCmd &cmd, uint8_t *reply, int &replyLen);

    double m_unitsPerMm = kDefaultUnitsPerMm;
    // The real EEPROM pauses, shortened by tests.
    unsigned m_eepromWriteSleepMs = kEepromWriteSleepMs;
    unsigned m_eepromPollSleepMs = kEepromPollSleepMs;
};
