#pragma once

// The abstract board executor: one per acquired card. It holds the card's
// transport (not owned), the board's description and last known state, the
// online and offline command lists, and what both board generations share:
// creation by protocol, the initialisation handshake, binding of network
// boards, logical moves, laser power, the getters, buffering and waits.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "executor/calibfunc.h"
#include "executor/executor_global.h"
#include "executor/kmxcmd.h"
#include "param/extaxispar.h"
#include "param/ioparam.h"
#include "param/laserparam.h"
#include "param/lmcparam.h"
#include "param/markctrldata.h"
#include "param/penparam.h"
#include "param/shape/point2d.h"
#include "transfer/devpar.h"
#include "transfer/transfer.h"
#include "utils/error/sdkerror.h"

enum BOARD_TYPE : int32_t {
    BOARD_TYPE_UNKNOWN = -1,
    BOARD_TYPE_1000 = 1000,
    BOARD_TYPE_2000 = 2000,
};

// Board model numbers 0 to 18; -1 until getDevType has run.
enum BOARD_TYPE_SUB : int32_t {
    BOARD_TYPE_SUB_UNKNOWN = -1,
    BOARD_TYPE_SUB_SPI = 11, // its laser takes setSPIMode's mode command
};

enum BoardMode : int32_t {
    BOARD_MODE_NONE = 0, // no answer
    BOARD_MODE_BOOT = 1, // factory mode
    BOARD_MODE_APP = 2,
};

enum AxisID : int32_t {
    AXIS_ID_0 = 0,
    AXIS_ID_1 = 1,
};

struct EXECUTOR_API DevSysInfo {
    uint8_t idHigh = 0; // the identity word on protocol-7 boards
    uint8_t idLow = 0;
    std::string devId;
    std::string text2;
    uint16_t preVersion[4] = {};
    uint16_t fpgaVersion[4] = {}; // family, model, version, variant
    uint16_t postVersion[4] = {};
    uint16_t axisCount = 2;
    uint8_t reMarkCapable = 0;
    uint8_t offlineCapable = 0;
    uint8_t wideOfflineCmd = 0; // 16 bytes per offline command instead of 12
};

// Copies DevPar whole first, in its own field order.
struct EXECUTOR_API DevInfo : DevPar {
    DevSysInfo sysInfo;
    BOARD_TYPE type = BOARD_TYPE_UNKNOWN;
    BOARD_TYPE_SUB subType = BOARD_TYPE_SUB_UNKNOWN;
};

struct EXECUTOR_API DevBaseState {
    int32_t nBoardStat = 1; // below 2: not executing a list
    uint8_t offline = 0;
    uint8_t flashBusy = 0;
    uint8_t statusBit1 = 1;
    uint8_t flag1 = 1;
    uint8_t flag2 = 0;
    uint8_t flag3 = 1;
    uint8_t flag4 = 1;
    uint8_t flag5 = 0;
    uint16_t word1 = 0;
    uint8_t listDone = 1;
    uint8_t listFlag = 0;
    int32_t freeCacheKB = 4095;
    uint32_t inPort = 0;
    uint32_t outPort = 0;
    uint16_t stateWord = 0;
    uint16_t spare1 = 0;
    uint32_t markCount = 0;
    uint16_t spare2 = 0;
    uint8_t bConnected = 0;
    uint8_t spare3 = 0;
    int32_t spare4 = 0;
};

struct EXECUTOR_API DevExtState {
    uint32_t extWord0 = 0, extWord1 = 0, extWord2 = 0, extWord3 = 0, extWord4 = 0;
    uint32_t extWord5 = 0, extWord6 = 0, extWord7 = 0, extWord8 = 0, extWord9 = 0;
    uint8_t axisBusy[4] = {}; // bit 0 set while the axis moves
    uint8_t laserState = 0;
    uint8_t status1 = 0;
    uint8_t status2 = 0;
};

struct EXECUTOR_API AxisState {
    int32_t axisId = 0;
    uint8_t flag1 = 0, flag2 = 0, flag3 = 0, flag4 = 0;
    uint8_t valid = 1;
    uint8_t statusBit7 = 0;
    int32_t rawPosition = 0x40000000; // the origin
    int32_t position = 0;
};

// One entry of the offline document table.
struct EXECUTOR_API OfflineParam {
    uint32_t value = 0;
    uint32_t address = 0;
};

class EXECUTOR_API Executor {
public:
    // Null for an unknown protocol; type is not used.
    static Executor *create(BOARD_TYPE type, BOARD_PROTOCOL protocol);
    // Which protocol the board speaks: an echoed 0x0123 is protocol 0.
    static bool getProtocol(Transfer *transfer, BOARD_PROTOCOL &protocol);

    // Real waits; tests read them.
    static constexpr unsigned kModePollSleepMs = 1000;
    static constexpr unsigned kCachePollMs = 10;
    static constexpr unsigned kListPollMs = 5;
    static constexpr unsigned kAxisPollMs = 20;
    static constexpr unsigned kFlashPollMs = 10;
    static constexpr uint32_t kCacheMargin = 10000;
    static constexpr int kCacheWaits = 3;
    static constexpr int kReplySize = 256;
    // How long one flash-busy wait of the offline download may last.
    static constexpr unsigned kFlashBusyLimitMs = 5000;

    Executor(const Executor &) = delete;
    Executor &operator=(const Executor &) = delete;

    virtual ~Executor();
    virtual SdkError init(const DevPar &dev, bool switchOnline, bool moveToCenter);
    virtual bool unInit();
    virtual void setTransfer(Transfer *transfer);
    virtual void setBufferSize(unsigned size);
    virtual void setSRamMaxSize(unsigned size);
    virtual void setEnable(bool enable);
    virtual bool isEnable();
    virtual void setOfflineMode(bool offline);
    virtual bool isOfflineMode();
    virtual int getProtVer();
    virtual bool isVirtual();
    virtual void setValid(bool valid);
    virtual bool isValid();
    virtual void sendMarkPara(const LmcParam &lmc, bool redLight, MarkType markType);
    virtual void sendRedSignal(bool on) = 0;
    virtual bool setRedSignal(bool on) = 0;
    virtual void sendLenPara(const LmcParam &lmc, bool redLight, MarkType markType) = 0;
    virtual void sendPortPara(const IOParam &io);
    virtual void sendCO2PreionFPS(const LaserParam &laser, float frequencyKHz);
    virtual void sendPreionFPS(const LaserParam &laser) = 0;
    virtual void sendLightOnDelay(const PenParam &pen) = 0;
    virtual void sendMOSignal(bool on, unsigned short value) = 0;
    virtual void sendAPSignal(bool on);
    virtual void sendPRRSignal(LaserType type, float frequencyKHz, double factor);
    virtual void sendSpiPower(unsigned short a, unsigned short b, unsigned char c,
                              unsigned char d, bool e);
    virtual void sendFiberPower(LaserType type, double frequencyKHz, double pulseWidthUs,
                                unsigned short power, unsigned short waitTime) = 0;
    virtual void sendPWMSignal(const LaserParam &laser, double frequencyKHz, double pulseWidthUs,
                               bool fourth, bool fifth);
    virtual void sendPWM2Signal(const LaserParam &laser, double frequencyKHz, double pulseWidthUs,
                                bool fourth, bool fifth);
    virtual void sendDASignal(unsigned short value, bool a, bool b) = 0;
    virtual void sendDA2Signal(unsigned short value, bool a, bool b);
    virtual void sendMOPALaser(LaserType type, unsigned short pulse) = 0;
    virtual bool setSPIMode(unsigned char mode);
    virtual void sendLaserEffectTime(unsigned short time);
    virtual void setPower(const LaserParam &laser, const PenParam &pen, short power,
                          unsigned short waitTime);
    virtual void sendPenPara(const LaserParam &laser, const PenParam &pen);
    virtual unsigned gotoPositionAbs(const LmcParam &lmc, Point2dConcept<double> p,
                                     unsigned short moveTime, unsigned short delay,
                                     MarkCtrlData mark);
    virtual unsigned gotoPositionRel(const LmcParam &lmc, Point2dConcept<double> p,
                                     unsigned short moveTime, unsigned short delay,
                                     MarkCtrlData mark);
    virtual unsigned linetoPositionAbs(const LmcParam &lmc, Point2dConcept<double> p,
                                       unsigned short moveTime, unsigned short delay,
                                       MarkCtrlData mark);
    virtual unsigned linetoPositionRel(const LmcParam &lmc, Point2dConcept<double> p,
                                       unsigned short moveTime, unsigned short delay,
                                       MarkCtrlData mark);
    virtual void sendDelayTime(unsigned microseconds) = 0;
    virtual bool sendMoveToCenter(unsigned short moveTime, unsigned short delay);
    virtual unsigned sendMoveToAbs(Point2dConcept<int> p, unsigned short moveTime,
                                   unsigned short delay) = 0;
    virtual unsigned sendMoveToRel(Point2dConcept<int> p, unsigned short moveTime,
                                   unsigned short delay) = 0;
    virtual unsigned sendLineToAbs(Point2dConcept<int> p, unsigned short moveTime,
                                   unsigned short delay) = 0;
    virtual unsigned sendLineToRel(Point2dConcept<int> p, unsigned short moveTime,
                                   unsigned short delay) = 0;
    virtual void moveAxis(const ExtAxisParArray &pars, std::vector<int> pulses,
                          std::vector<bool> reverse, bool wait);
    virtual void moveAxis(const ExtAxisPar &par, int pulses, bool reverse, bool wait);
    virtual void sendMovePulse(AxisID axis, bool home, bool signalHigh, unsigned pulses,
                               bool reverse, float startSpeed, float runSpeed,
                               unsigned short accTimeMs) = 0;
    virtual bool sendAxisMovePulse(const ExtAxisParArray &pars, std::vector<int> pulses,
                                   std::vector<bool> reverse) = 0;
    virtual bool sendAxisMovePulse(const ExtAxisPar &par, int pulses, bool reverse) = 0;
    virtual bool isBind();
    virtual bool isBindByMe();
    virtual bool setBind(bool bind);
    virtual bool setIPAddr(std::string ip);
    virtual bool setMacAddr(std::string mac);
    virtual bool writeUPort(unsigned char *data, int &length);
    virtual bool readUPort(unsigned char *data, int &length);
    virtual bool getDevType(BOARD_TYPE &type, BOARD_TYPE_SUB &subType, DevSysInfo &info) = 0;
    virtual bool getDevHardID(DevSysInfo &info) = 0;
    virtual BoardMode getBoardMode() = 0;
    virtual bool setBootMode() = 0;
    virtual bool setAppMode() = 0;
    virtual bool getDevHeartState(unsigned short &counter, bool &connected) = 0;
    virtual bool getDevState(DevBaseState &state, bool query) = 0;
    virtual bool getDevExtState(DevExtState &state, bool query) = 0;
    virtual bool getAxisStates(const std::vector<AxisSetting> &settings,
                               std::vector<AxisState> &states, bool withPosition) = 0;
    virtual std::string getDevID();
    virtual bool getDevInfo(DevInfo &info);
    virtual bool getDevOfflineState(bool query);
    virtual bool getDevFlashState(bool query);
    virtual bool isStopRun();
    virtual bool setStartMark();
    virtual bool setStopMark();
    virtual bool getMarkCount(bool query, unsigned long &count);
    virtual void setResetCount() = 0;
    virtual void sendCountOnce() = 0;
    virtual bool setClearCache() = 0;
    virtual bool setReset() = 0;
    virtual bool setReady() = 0;
    virtual bool setRun() = 0;
    virtual bool setPauseMark() = 0;
    virtual bool setResumeMark() = 0;
    virtual bool setDevOffline() = 0;
    virtual bool setDevOnline() = 0;
    virtual bool sendReMarkStart();
    virtual bool sendReMarkEnd();
    virtual bool getInPortState(unsigned &bits, bool query);
    virtual void sendMarkInport(unsigned a, unsigned b, unsigned short c, bool enable);
    virtual bool getOutPortState(unsigned &bits, bool query);
    virtual bool setGpoPar(GpoPar par);
    virtual void sendGpoPar(GpoPar par);
    virtual bool setOutPortStateAll(unsigned mask, unsigned bits) = 0;
    virtual void sendOutPortStateAll(unsigned mask, unsigned bits) = 0;
    virtual bool setOutPortState(unsigned index, bool level, unsigned pulseMs) = 0;
    virtual void sendOutPortState(unsigned index, bool level, unsigned pulseMs) = 0;
    virtual bool getLaserState(unsigned char &state);
    virtual void sendHardwareBlock(unsigned index, bool level) = 0;
    virtual bool setSoftTiggerMark() = 0;
    virtual bool getUserRamInfo(unsigned &base, unsigned &size) = 0;
    virtual bool writeUserData(const unsigned char *data, unsigned length) = 0;
    virtual bool getUserDataSize(unsigned &length) = 0;
    // True means "read, and the stored checksum word is 0": user data has
    // no integrity check of its own.
    virtual bool readUserData(unsigned char *data, unsigned length) = 0;
    virtual bool setEepromData(unsigned short address, const unsigned char *data,
                               unsigned short length) = 0;
    virtual bool getEepromData(unsigned short address, unsigned char *data,
                               unsigned short length) = 0;
    virtual bool setEepromDataSize(unsigned length, unsigned crc) = 0;
    virtual bool getOfflineRamSize(unsigned &size) = 0;
    virtual void sendOfflineParam(std::vector<OfflineParam> entries) = 0;
    virtual void sendOfflineBlock(unsigned short a, unsigned b, bool flag) = 0;
    virtual void sendOfflineStopIo(unsigned a, unsigned b);
    virtual void sendOfflineWarnIo(unsigned a, unsigned b, unsigned c, unsigned d);
    virtual void sendSramBack() = 0;
    virtual void setOfflineDocIndex(unsigned char index);
    virtual bool OfflineDownload(SdkError &error);
    virtual bool setOfflineClearFile(unsigned address) = 0;
    virtual void modifyOfflineAddr(KmxCmd *command, std::vector<unsigned> addresses) = 0;
    virtual bool setOfflineWriteOnePage(unsigned short pageCount, unsigned short pageNumber,
                                        unsigned address, unsigned char *page,
                                        unsigned short length) = 0;
    virtual bool getOfflineCmdSize(unsigned &size) = 0;
    virtual bool addCmd(KmxCmd *command);
    virtual bool exeCurCmd(bool wait);
    virtual void clearCmdList();
    virtual bool waitForEnoughCache(unsigned bytes);
    virtual bool waitForMoveFinish(unsigned char axis);
    virtual bool waitForFinish();

    // Whether commands were lost since the last call (refused by addCmd,
    // refused by an encoder, or a block discarded); clears the record.
    bool takeSendFailure() { return m_sendFailure.exchange(false); }

protected:
    Executor();

    // One immediate exchange: a zeroed reply of kReplySize bytes, replyLen
    // the bytes received. The command stays the caller's.
    bool exchange(KmxCmd &cmd, uint8_t *reply, int &replyLen, bool checkEcho = true);
    // Buffered commands that the encoders refuse, and commands addCmd drops.
    void noteLost() { m_sendFailure = true; }
    // A double on its way to an integer field: false for a value that is
    // not finite or lies beyond any 32-bit field.
    static bool fitsInteger(double v);
    void refuseValue(const char *operation);

    // The user-data area both generations keep in their EEPROM: header at
    // 0, length and checksum word at base + 32, data at base + 64. split
    // reads more than 4096 bytes in two parts.
    bool getUserRamInfoCommon(unsigned &base, unsigned &size);
    bool writeUserDataCommon(const unsigned char *data, unsigned length);
    bool setEepromDataSizeCommon(unsigned length, unsigned crc);
    bool getUserDataSizeCommon(unsigned &length);
    bool readUserDataCommon(unsigned char *data, unsigned length, bool split);

    bool m_stopRun = true;
    bool m_valid = false;
    bool m_enable = false;
    bool m_offlineMode = false;
    bool m_reMark = false;
    DevBaseState m_devState;
    DevExtState m_devExtState;
    std::vector<AxisState> m_axisStates;
    DevInfo m_devInfo;
    uint16_t m_lastMopaPulse = 0;
    uint32_t m_lastMarkCounter = 0;
    std::vector<uint32_t> m_offlineAddrs = std::vector<uint32_t>(8, 0);
    KmxCmdList m_cmdList;
    KmxCmdList m_offlineCmdList;
    Transfer *m_transfer = nullptr; // the card manager's
    uint32_t m_blockSize = 0;
    uint32_t m_bufferSize = 0;
    uint32_t m_sramMaxSize = 0x100000;
    int32_t m_protVer = 0;
    uint32_t m_offlineCmdSize = 0;
    uint32_t m_userBase = 0;
    uint32_t m_eepromSize = 8192;
    uint32_t m_userDataSize = 0;
    uint32_t m_userDataCrc = 0;
    Point2dConcept<double> m_lastLogicPos;
    Point2dConcept<int> m_lastDevPos;
    // The real waits, shortened by tests.
    unsigned m_modePollSleepMs = kModePollSleepMs;
    unsigned m_flashBusyLimitMs = kFlashBusyLimitMs;

private:
    unsigned move(const LmcParam &lmc, Point2dConcept<double> p, unsigned short moveTime,
                  unsigned short delay, const MarkCtrlData &mark, bool relative, bool line);
    bool waitFlashIdle();

    std::atomic<bool> m_sendFailure{false};
};

// Power map readings: map entry i is the output for 10 × i percent (or i
// amperes for the current map).
EXECUTOR_API unsigned short calcPower(const float (&map)[kPowerMapSize], float percent);
EXECUTOR_API unsigned short calcCurrentPower(const float (&map)[kPowerMapSize], float amperes);
