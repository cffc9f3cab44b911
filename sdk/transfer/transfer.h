#pragma once

// The transport to one galvo controller board, whatever the medium: framing
// of commands and data, sequence counters, reply checks and the send-and-wait
// exchange with its retries. The media supply open, close and the movement of
// one package; the static functions make transports and list boards.

#include <cstdint>
#include <string>

#include "transfer/devpar.h"
#include "transfer/transfer_global.h"
#include "transfer/transferparam.h"
#include "utils/thread/mutex.h"

class TransferPackage;

class TRANSFER_API Transfer {
public:
    enum PortType : int32_t {
        PORT_CMD = 0,  // command channel, command endpoints
        PORT_DATA = 1, // data channel, data endpoints
    };
    enum UsbSpped : int32_t {
        USB_SPEED_UNKNOWN = 0,
        USB_SPEED_HIGH = 1,
        USB_SPEED_SLOW = 2,
    };

    static constexpr int kCmdSends = 2;
    static constexpr int kDataSends = 6;
    static constexpr int kReadsPerSend = 3;
    static constexpr unsigned kSlowCmdPauseMs = 30;
    static constexpr uint16_t kSlowCmd = 0x0141;
    static constexpr const char *kVirtualCardKey = "Single Virtual Card";

    // Null for an unknown kind or a parameter record of another kind. The
    // record is copied; the caller owns the result.
    static Transfer *create(CommType type, TransferParamBase *param, BOARD_PROTOCOL protocol);
    // The list's size, or -1 (no adapter, or a kind without a list).
    static int getDeviceList(CommType type, DevParMap &list, bool open, uint16_t port);
    static int getDeviceCount(CommType type, uint16_t port);

    Transfer(const Transfer &) = delete;
    Transfer &operator=(const Transfer &) = delete;

    virtual ~Transfer();
    virtual bool isOpen() = 0;
    virtual bool openDev() = 0;
    virtual void closeDev() = 0;
    // True when a package arrived; replyOk tells whether it passed the checks,
    // len is the payload length copied and seq the reply's sequence number.
    virtual bool readPort(PortType port, uint8_t *dst, int cap, int &len, uint8_t &seq,
                          bool &replyOk, bool check);
    // retry is the resend number written into the package.
    virtual bool writeData(const uint8_t *src, int n, int retry);
    virtual bool writeCmd(const uint8_t *src, int n, int retry);
    virtual void setLogData(bool on);
    virtual void setVirtual(bool on);
    virtual bool isVirtual();
    // replyLen: room in reply on entry, the reply's payload length on success.
    virtual bool writeAndReadCmd(uint8_t *cmd, int n, uint8_t *reply, int &replyLen,
                                 bool checkEcho);
    virtual bool writeAndReadData(uint8_t *data, int n, uint8_t *reply, int &replyLen,
                                  bool checkEcho);
    virtual std::string getDevPath();
    virtual CommType getTransferType();
    virtual UsbSpped getUsbSpeedType();
    virtual bool isTypeUSB();
    virtual bool isTypeUDP();
    virtual bool isTypeTCP();
    virtual bool isHeadTail();
    virtual bool isEnlarge();
    virtual void setHeadTail(bool headTail, bool enlarge);
    // Receive one package into package and set its length / send its
    // m_usPackageLen bytes.
    virtual bool readPortCore(PortType port, TransferPackage *package) = 0;
    virtual bool writePortCore(PortType port, TransferPackage *package) = 0;

protected:
    Transfer();
    virtual void setDevPath(const std::string &path);
    virtual uint32_t getSeqCmd();
    virtual uint32_t getSeqData();

    // The network media's shared parts. The dotted text of a host-order IPv4
    // address ("0.0.0.0" when it cannot be written).
    static std::string hostOrderIpText(uint32_t hostOrder);
    // The error lines of a receive that timed out and of a send that failed,
    // with the port's sequence number; medium names the class in the line.
    void logReadTimeOut(const char *medium, PortType port, const std::string &ip) const;
    void logWriteFailure(const char *medium, PortType port, unsigned err, const std::string &ip) const;

    CommType m_type = CommType(-1);
    std::string m_devPath;
    bool m_enlarge = true;
    bool m_headTail = false;
    UsbSpped m_usbSpeed = USB_SPEED_UNKNOWN;
    bool m_virtual = false;
    bool m_logData = false;
    uint32_t m_dwSeqCmd = 0;
    uint32_t m_dwSeqData = 0;
    utils::Mutex m_mutex;
    int32_t m_errCount = 0; // failed exchanges since the last good one

    static utils::Mutex m_mtxList;

private:
    bool writePackage(PortType port, const uint8_t *src, int n, int retry);
    bool exchange(PortType port, uint8_t *buf, int n, uint8_t *reply, int &replyLen,
                  bool checkEcho);
};
