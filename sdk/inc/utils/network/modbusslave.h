#pragma once

// A Modbus slave over TCP or RTU on top of libmodbus: it owns the four data
// tables, checks each request against them, lets the application's handler
// look at or fill them, and answers with the standard reply or an exception.
#include "utils/error/sdkerror.h"
#include "utils/network/iobase.h"
#include "utils/network/modbusmapping.h"
#include "utils/network/serialsocket.h"
#include "utils/network/socketaddr.h"
#include "utils/thread/thread.h"
#include "utils/utils_global.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace utils {

// Handed to libmodbus unchanged as its error-recovery flags.
enum ModbusErrorRecoveryMode : uint8_t {
    ModbusRecoveryNone = 0,
    ModbusRecoveryLink = 2,
    ModbusRecoveryProtocol = 4,
    ModbusRecoveryBoth = 6,
};

struct UTILS_API ModbusParam {
    enum : uint8_t { ModeTCP = 1, ModeRTU = 2 };

    ModbusParam(int slaveId = 1, unsigned int timeoutMs = 1000,
                ModbusErrorRecoveryMode recovery = ModbusRecoveryNone);
    ModbusParam(const char *ip, unsigned short port, int slaveId, unsigned int timeoutMs,
                ModbusErrorRecoveryMode recovery);
    ModbusParam(const char *portName, SerialBaudRate baudRate, SerialDataBit dataBit,
                SerialParity parity, SerialStopBit stopBit, int slaveId, unsigned int timeoutMs,
                ModbusErrorRecoveryMode recovery);
    ModbusParam(const ModbusParam &) = default;
    ModbusParam(ModbusParam &&) = default;
    ModbusParam &operator=(const ModbusParam &) = default;
    ModbusParam &operator=(ModbusParam &&) = default;
    ~ModbusParam() = default;

    void setTCP(const char *ip, unsigned short port);
    void setRTU(const char *portName, SerialBaudRate baudRate, SerialDataBit dataBit,
                SerialParity parity, SerialStopBit stopBit);

    uint8_t mode;
    SocketAddr tcpAddr;
    SerialAddr serialAddr; // flow control is not used
    uint8_t slaveId;
    uint32_t byteTimeout;       // ms
    uint32_t responseTimeout;   // ms; 0 keeps the library's default
    uint32_t indicationTimeout; // ms a receive waits for a request; 0 without limit
    ModbusErrorRecoveryMode errorRecovery;
    uint16_t coilCount;
    uint16_t coilStart;
    uint16_t discreteInputCount;
    uint16_t discreteInputStart;
    uint16_t inputRegisterCount;
    uint16_t inputRegisterStart;
    uint16_t holdingRegisterCount;
    uint16_t holdingRegisterStart;
};

// One received request as the handler sees it.
struct UTILS_API ModbusReuqest {
    union UTILS_API ModbusRquestValue {
        ModbusRquestValue() : bytes{} {}
        ModbusRquestValue(const ModbusRquestValue &) = default;
        ModbusRquestValue &operator=(const ModbusRquestValue &) = default;
        uint8_t bytes[250];
        uint16_t registers[125];
    };

    ModbusReuqest() : slave(0), function(0), address(0), quantity(0) {}
    ModbusReuqest(const ModbusReuqest &) = default;
    ModbusReuqest(ModbusReuqest &&) = default;
    ModbusReuqest &operator=(const ModbusReuqest &) = default;
    ModbusReuqest &operator=(ModbusReuqest &&) = default;

    bool isBroadcastRequest() const { return slave == 0; }

    uint8_t slave;     // unit id, 0 = broadcast
    uint8_t function;
    uint16_t address;  // host order
    uint16_t quantity; // host order
    ModbusRquestValue value; // a write request's values, as sent
};

struct ModbusSlaveImpl;

class UTILS_API ModbusSlave : public IoBase<ModbusSlaveImpl *> {
public:
    // Returns the Modbus exception to answer with, 0 for the standard reply.
    using RequestHandler = std::function<uint8_t(const ModbusReuqest &, ModbusMapping &)>;
    using ReceiveFunction = std::function<SdkError(ModbusSlaveImpl *, const RequestHandler &)>;

    ModbusSlave();
    ~ModbusSlave();
    ModbusSlave(const ModbusSlave &) = delete;
    ModbusSlave &operator=(const ModbusSlave &) = delete;

    // A failed open keeps the slave as it was.
    SdkError open(const ModbusParam &param);
    void setOnReceiveRequest(RequestHandler handler);
    SdkError startReceiveThread();
    void stopReceiveThread();
    SdkError receiveOnce(RequestHandler handler);
    bool isOpen() const;
    // Non-zero: every request is answered with this exception. Ignored while
    // closed.
    void setException(unsigned char code);
    void close();

private:
    SdkError openTCP(const ModbusParam &param, ModbusSlaveImpl *impl);
    SdkError openSerial(const ModbusParam &param, ModbusSlaveImpl *impl);

    RequestHandler m_handler;
    ReceiveFunction m_receive;
    std::shared_ptr<ThreadMaker<SdkError>> m_thread;
};

} // namespace utils
