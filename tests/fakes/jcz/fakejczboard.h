#pragma once

// A fake JCZ LMC galvo board behind the fake libusb bus, modelled on the
// board's command set: every 12-byte write is a single command, answered
// with an 8-byte reply (none for correction entries); a 3072-byte write is
// a list packet, which the board stores and executes once 0x05 started the
// list. The board thread and the test both touch it, so every entry point
// and every accessor takes one lock; set knobs through locked() while a
// thread runs.

#include "fakes/usb/fakelibusb.h"

#include <QByteArray>

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

class FakeJczBoard : public fakes::FakeLibusb
{
public:
    static constexpr uint16_t kVendor = 0x9588, kProduct = 0x9899, kDriverless = 0x9980;
    static constexpr uint8_t kBusy = 0x04, kPaused = 0x08, kReady = 0x20, kAxisBusy = 0x40;

    explicit FakeJczBoard(uint16_t product = kProduct);

    struct Command
    {
        uint16_t opcode;
        uint16_t p[5];
        bool operator==(const Command &) const = default;
    };
    struct Record
    {
        bool packet;                   // a list packet, else a single command
        Command command;               // single commands
        std::vector<Command> commands; // a packet's 256 commands
        QByteArray bytes;              // everything written
        int32_t axisStands;            // where the axis stood when it came
    };

    // ---- knobs ----
    uint8_t signature2 = 0x21, signature3 = 0x84; // bytes 2-3 for 0x07 p1 1 (USB-Lite)
    uint8_t identifyByte4 = 0;                    // byte 4 of the reply to 0x09
    uint16_t inputWire = 0xFFFF;                  // active low: nothing pressed
    uint16_t galvoX = 0x8000, galvoY = 0x8000;
    // The axis counter: 0x29 moves the axis to a target on it, 0x2A reads
    // it, and 0x03 (the prepare step of a move with its prepare flag, and of
    // start-up) sets it to zero where the axis stands, so a prepared move
    // travels its target as a distance. axisStands is where the axis really
    // is, in steps from where the board began; setting axisPosition alone
    // stands for moves before the log began.
    int32_t axisPosition = 0;
    int32_t axisStands = 0;
    int axisBusyReplies = 3;  // replies that show axis busy after 0x29; 0 never
    int capacity = 8;         // packets stored before it stops being ready
    bool holdList = false;    // a long job: its packets stay until 0x1F drops them
    bool stayBusy = false;    // busy whatever it holds
    bool silent = false;      // no replies: every read times out
    bool shortReplies = false; // 6-byte replies
    int shortReplyOpcode = -1; // >= 0: only this command's replies are short
    int packetWriteBytes = -1; // >= 0: a list packet write moves only this many bytes
    int forcedStatus = -1;    // >= 0: every reply carries this status byte
    // Leaves the bus: transfers fail and the device is not listed until plugIn.
    void unplug();
    void plugIn();
    // Transfers that failed because the board was off the bus.
    int failedWhileUnplugged() const;
    // Bytes the board still holds from an earlier conversation.
    void queueBuffered(const QByteArray &bytes);

    // ---- state the model keeps ----
    bool executing = false, paused = false;
    std::deque<std::vector<Command>> stored;
    int correctionEntries = 0;
    std::vector<Record> log;
    std::vector<std::vector<unsigned char>> controlData;

    // Runs f under the board's lock.
    template<typename F>
    auto locked(F &&f)
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return f();
    }
    std::vector<Record> records() const;
    std::vector<uint16_t> opcodes() const;   // single commands, in order
    std::vector<Command> commands() const;   // single commands, in order
    std::vector<QByteArray> packets() const; // raw list packets, in order
    std::vector<std::vector<Command>> packetCommands() const;
    size_t controlCount() const;
    void clearLog();

    static Command decode(const QByteArray &bytes);
    static std::vector<Command> decodePacket(const QByteArray &bytes);
    // The reply status byte the model would give now.
    uint8_t statusByte() const;

    int init() override;
    void exit() override;
    int getDeviceList(std::vector<usb::UsbDevice> &list) override;
    void freeDeviceList(std::vector<usb::UsbDevice> &list) override;
    int deviceDescriptor(usb::UsbDevice device, usb::UsbDeviceDescriptor &out) override;
    uint8_t busNumber(usb::UsbDevice device) override;
    uint8_t deviceAddress(usb::UsbDevice device) override;
    int open(usb::UsbDevice device, usb::UsbHandle &handle) override;
    void close(usb::UsbHandle handle) override;
    int stringDescriptorAscii(usb::UsbHandle handle, uint8_t index, unsigned char *data, int length) override;
    int kernelDriverActive(usb::UsbHandle handle, int interfaceNumber) override;
    int detachKernelDriver(usb::UsbHandle handle, int interfaceNumber) override;
    int attachKernelDriver(usb::UsbHandle handle, int interfaceNumber) override;
    int claimInterface(usb::UsbHandle handle, int interfaceNumber) override;
    int releaseInterface(usb::UsbHandle handle, int interfaceNumber) override;
    int bulkTransfer(usb::UsbHandle handle, uint8_t endpoint, unsigned char *data, int length,
                     int &transferred, unsigned timeoutMs) override;
    int controlTransfer(usb::UsbHandle handle, uint8_t requestType, uint8_t request, uint16_t value,
                        uint16_t index, unsigned char *data, uint16_t length, unsigned timeoutMs) override;

private:
    void runCommand(const Command &c);
    QByteArray reply(const Command &c) const;
    void executeStep();

    mutable std::recursive_mutex m_mutex;
    bool m_unplugged = false;
    int m_failedWhileUnplugged = 0;
    int m_axisBusyLeft = 0;
};
