#pragma once

// The executor of protocol-5 boards, which echo the 0x0123 probe: every
// command in the fixed 12-byte form (the EEPROM and page writes longer),
// and a pair-wise controller for the external axes.

#include "executor/executor.h"

class EXECUTOR_API Executor5 : public Executor {
public:
    Executor5();
    ~Executor5() override;

    // The mode selector bytes of 0x0141. Only one pair is documented, so
    // both operations send it until a board settles which is which.
    static constexpr uint8_t kBootModeSelector[2] = {0x55, 0xD5};
    static constexpr uint8_t kAppModeSelector[2] = {0x55, 0xD5};
    static constexpr unsigned kSpiModeSleepMs = 200;
    static constexpr int kIdTries = 6;

    void sendRedSignal(bool on) override;
    bool setRedSignal(bool on) override;
    void sendLenPara(const LmcParam &lmc, bool redLight, MarkType markType) override;
    void sendPortPara(const IOParam &io) override;
    void sendCO2PreionFPS(const LaserParam &laser, float frequencyKHz) override;
    void sendPreionFPS(const LaserParam &laser) override;
    void sendLightOnDelay(const PenParam &pen) override;
    void sendMOSignal(bool on, unsigned short value) override;
    void sendSpiPower(unsigned short a, unsigned short b, unsigned char c, unsigned char d,
                      bool e) override;
    void sendFiberPower(LaserType type, double frequencyKHz, double pulseWidthUs,
                        unsigned short power, unsigned short waitTime) override;
    void sendDASignal(unsigned short value, bool a, bool b) override;
    void sendMOPALaser(LaserType type, unsigned short pulse) override;
    bool setSPIMode(unsigned char mode) override;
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
    // False, devId unchanged, when the board answered none of the tries.
    bool getDevHardID(DevSysInfo &info) override;
    BoardMode getBoardMode() override;
    bool setBootMode() override;
    bool setAppMode() override;
    bool getDevHeartState(unsigned short &counter, bool &connected) override;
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
    bool sendReMarkStart() override;
    bool sendReMarkEnd() override;
    void sendMarkInport(unsigned a, unsigned b, unsigned short c, bool enable) override;
    bool getOutPortState(unsigned &bits, bool query) override;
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
    void sendSramBack() override;
    bool setOfflineClearFile(unsigned address) override;
    void modifyOfflineAddr(KmxCmd *command, std::vector<unsigned> addresses) override;
    bool setOfflineWriteOnePage(unsigned short pageCount, unsigned short pageNumber,
                                unsigned address, unsigned char *page,
                                unsigned short length) override;
    bool getOfflineCmdSize(unsigned &size) override;
    bool waitForMoveFinish(unsigned char axis) override;

    // The pair-wise axis controller: first pair axes 0 and 1, second 2 and 3.
    virtual void sendAxisTargets(const ExtAxisPar *pair, const double *targets,
                                 const bool *reverse, bool home);
    virtual void sendAxisSpeeds(const ExtAxisPar *pair, bool home);
    virtual void sendAxisAccPulses(const ExtAxisPar *pair, bool home);
    virtual void sendAxisGo();
    virtual void sendAxisTargets23(const ExtAxisPar *pair, const double *targets,
                                   const bool *reverse, bool home);
    virtual void sendAxisSpeeds23(const ExtAxisPar *pair, bool home);
    virtual void sendAxisBank(bool second);
    // r4 of the answer, or 0 when no try was answered (answered says which).
    virtual unsigned char getIdByte(uint16_t command, unsigned char index,
                                    bool *answered = nullptr);

protected:
    static KmxCmd *fixed(uint16_t code) { return new KmxCmd(code, true); }
    void queue(KmxCmd *cmd) { addCmd(cmd); }
    bool simple(uint16_t code, uint8_t b2 = 0, uint8_t b3 = 0);
    unsigned vector(uint16_t code, Point2dConcept<int> p, unsigned short moveTime,
                    unsigned short delay, bool relative);
    void axisTargets(uint16_t code, const ExtAxisPar *pair, const double *targets,
                     const bool *reverse, bool home);
    void axisSpeeds(uint16_t code, const ExtAxisPar *pair, bool home);
    void pairMove(bool second, ExtAxisPar (&pair)[2], const double *targets, const bool *reverse,
                  bool home, bool precise);

    unsigned m_eepromWriteSleepMs = 18;
    unsigned m_eepromPollSleepMs = 10;
    unsigned m_spiSleepMs = kSpiModeSleepMs;
};
