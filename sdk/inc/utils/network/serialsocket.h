#pragma once

// A serial line opened for synchronous reading and writing. Port names are the
// platform's device names ("ttyUSB0", or a full path such as "/dev/pts/3").
#include "utils/error/sdkerror.h"
#include "utils/network/iobase.h"
#include "utils/utils_global.h"

#include <cstdint>
#include <string>
#include <vector>

enum SerialBaudRate : uint32_t {
    Baud110 = 110,
    Baud300 = 300,
    Baud600 = 600,
    Baud1200 = 1200,
    Baud2400 = 2400,
    Baud4800 = 4800,
    Baud9600 = 9600,
    Baud14400 = 14400,
    Baud19200 = 19200,
    Baud38400 = 38400,
    Baud57600 = 57600,
    Baud115200 = 115200,
    Baud128000 = 128000,
    Baud256000 = 256000,
};

enum SerialDataBit : uint8_t { DataBit5 = 5, DataBit6 = 6, DataBit7 = 7, DataBit8 = 8 };

enum SerialParity : uint8_t {
    ParityNone = 0,
    ParityOdd = 1,
    ParityEven = 2,
    ParityMark = 3,
    ParitySpace = 4,
};

enum SerialStopBit : uint8_t { StopBitOne = 1, StopBitTwo = 2, StopBitOneAndHalf = 3 };

enum SerialFlowCtl : uint8_t { FlowNone = 0, FlowSoftware = 1, FlowHardware = 2 };

struct UTILS_API SerialAddr {
    SerialAddr(const char *portName = "COM1", SerialBaudRate baudRate = Baud115200,
               SerialDataBit dataBit = DataBit8, SerialParity parity = ParityNone,
               SerialStopBit stopBit = StopBitOne, SerialFlowCtl flowCtl = FlowNone);
    SerialAddr(const SerialAddr &) = default;
    SerialAddr(SerialAddr &&) = default;
    SerialAddr &operator=(const SerialAddr &) = default;
    SerialAddr &operator=(SerialAddr &&) = default;
    ~SerialAddr() = default;

    std::string portName;
    SerialBaudRate baudRate;
    SerialDataBit dataBit;
    SerialParity parity;
    SerialStopBit stopBit;
    SerialFlowCtl flowCtl;
};

struct UTILS_API SerialDevice {
    SerialDevice() = default;
    SerialDevice(const SerialDevice &) = default;
    SerialDevice(SerialDevice &&) = default;
    SerialDevice &operator=(const SerialDevice &) = default;
    SerialDevice &operator=(SerialDevice &&) = default;
    ~SerialDevice() = default;

    std::string portName;     // e.g. ttyUSB0
    std::string friendlyName; // the adapter's product name where it has one
    std::string hardwareId;
};

// The port's handle cell: one descriptor, -1 while closed.
struct Serial {
    int fd = -1;
};

class UTILS_API SerialSocket : public utils::IoBase<Serial *> {
public:
    SerialSocket();
    SerialSocket(SerialSocket &&other) noexcept;
    SerialSocket &operator=(SerialSocket &&other) noexcept;
    SerialSocket(const SerialSocket &) = delete;
    SerialSocket &operator=(const SerialSocket &) = delete;
    ~SerialSocket();

    // Line settings are checked before anything reaches the driver; a port
    // that cannot be configured is closed again.
    SdkError open(const SerialAddr &addr);
    bool isOpen() const;
    // length: in the bytes to write, out the bytes written (within 10 ms).
    SdkError write(const void *data, unsigned &length);
    // Returns once the line has been quiet for byteTimeoutMs after a byte, the
    // buffer is full or totalTimeoutMs ran out. Both 0: what is queued now.
    SdkError read(void *buffer, unsigned &length, unsigned totalTimeoutMs, unsigned byteTimeoutMs);
    SdkError waitForRead(unsigned ms);
    SdkError close();

    static uint64_t getAllSerialDevice(std::vector<SerialDevice> &out);
    static bool isSerialPortExist(const char *portName);

private:
    SdkError configureSerial(void *handle, const SerialAddr &addr);
    SdkError waitForReadOnce();
    bool readByte(unsigned char &byte);
};
