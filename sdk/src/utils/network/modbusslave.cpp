// ModbusSlave over libmodbus: opening the TCP or RTU side, then per request
// the range checks, the handler's turn and the reply, once or on a thread.

#include "utils/network/modbusslave.h"

#include "utils/log/logger.h"
#include "utils/network/seriallinerate.h"
#include "utils/network/socketbase.h"

#include <modbus/modbus.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace utils {

struct ModbusSlaveImpl {
    ModbusParam param;
    modbus_t *ctx = nullptr;
    modbus_mapping_t *mapping = nullptr;
    int connection = -1;   // accepted client socket, or 0 for an open line; -1 none
    int listenSocket = -1; // TCP: kept for the next client once one leaves
    std::atomic<uint8_t> forcedException{0};
};

namespace {

// Records name this file and the lines below, whatever the build's own lines.
const char *const kSource = "network/modbus";
constexpr int kLineListen = 592;
constexpr int kLineWait = 607;
constexpr int kLineAccept = 612;
constexpr int kLineConnect = 668;
constexpr int kLineLost = 372;

constexpr unsigned kAcceptRoundMs = 500;
constexpr unsigned kFailurePauseMs = 50;
constexpr size_t kValueBytes = sizeof(ModbusReuqest::ModbusRquestValue);

Logger utilsLog(LogLevel level, int line)
{
    return Logger(level, "Utils", "(%s:%d) ", kSource, line);
}

uint16_t be16(const uint8_t *p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

// Outside when any end of [a, a+q-1] leaves [s, s+c-1]; a count of 0 refuses all.
bool outOfRange(int s, int c, int a, int q)
{
    const int last = s + c - 1;
    const int end = a + q - 1;
    return a < s || a > last || end < s || end > last;
}

void setTimeout(modbus_t *ctx, uint32_t ms, int (*setter)(modbus_t *, uint32_t, uint32_t))
{
    setter(ctx, ms / 1000, (ms % 1000) * 1000);
}

void destroyImpl(ModbusSlaveImpl *impl)
{
    if (!impl)
        return;
    if (impl->mapping)
        modbus_mapping_free(impl->mapping);
    impl->mapping = nullptr;
    impl->connection = -1;
    if (impl->ctx) {
        modbus_close(impl->ctx); // the client socket or the serial line
        modbus_free(impl->ctx);
    }
    if (impl->listenSocket >= 0)
        ::close(impl->listenSocket);
    delete impl;
}

void answerException(ModbusSlaveImpl *impl, const uint8_t *req, uint8_t unit, uint8_t code)
{
    if (unit != 0) // a broadcast is never answered
        modbus_reply_exception(impl->ctx, req, code);
}

// The client left (anything but an idle time-out): drop its socket so the
// next step accepts a new client on the listening socket.
void dropClient(ModbusSlaveImpl *impl, int err)
{
    if (impl->param.mode != ModbusParam::ModeTCP || err == ETIMEDOUT || impl->connection < 0)
        return;
    modbus_close(impl->ctx);
    impl->connection = -1;
}

// Parses the request into rec and returns the exception its checks give, or 0.
uint8_t parseAndCheck(ModbusSlaveImpl *impl, const uint8_t *req, int length, int h, uint8_t unit,
                      ModbusReuqest &rec)
{
    const ModbusParam &p = impl->param;
    const bool rtu = p.mode == ModbusParam::ModeRTU;
    // Bytes of the frame after the header, without the RTU checksum.
    const int body = length - h - (rtu ? 2 : 0);
    auto field = [&](int at) -> uint16_t { return body >= at + 2 ? be16(req + h + at) : 0; };

    switch (rec.function) {
    case 1:
    case 2:
    case 3:
    case 4: {
        rec.address = field(1);
        rec.quantity = field(3);
        static const int limits[] = {2000, 2000, 125, 125};
        if (rec.quantity > limits[rec.function - 1])
            return 3;
        int s = p.coilStart, c = p.coilCount;
        if (rec.function == 2)
            s = p.discreteInputStart, c = p.discreteInputCount;
        else if (rec.function == 3)
            s = p.holdingRegisterStart, c = p.holdingRegisterCount;
        else if (rec.function == 4)
            s = p.inputRegisterStart, c = p.inputRegisterCount;
        if (outOfRange(s, c, rec.address, rec.quantity))
            return 2;
        return unit == 0 ? 1 : 0;
    }
    case 5:
        rec.address = field(1);
        rec.quantity = 1;
        rec.value = ModbusReuqest::ModbusRquestValue();
        rec.value.bytes[0] = body >= 4 ? req[h + 3] : 0; // the value's high byte
        if (rec.value.bytes[0] != 0x00 && rec.value.bytes[0] != 0xFF)
            return 3;
        return outOfRange(p.coilStart, p.coilCount, rec.address, 1) ? 2 : 0;
    case 6:
        rec.address = field(1);
        rec.quantity = 1;
        rec.value = ModbusReuqest::ModbusRquestValue();
        rec.value.registers[0] = field(3);
        return outOfRange(p.holdingRegisterStart, p.holdingRegisterCount, rec.address, 1) ? 2 : 0;
    case 15:
    case 16: {
        rec.address = field(1);
        rec.quantity = field(3);
        rec.value = ModbusReuqest::ModbusRquestValue();
        // The announced byte count is trusted no further than the value area
        // and the bytes that actually came.
        const int announced = body >= 6 ? req[h + 5] : 0;
        const int received = std::max(0, body - 6);
        const size_t n = std::min({static_cast<size_t>(announced), static_cast<size_t>(received),
                                   kValueBytes});
        std::memcpy(rec.value.bytes, req + h + 6, n);
        if (rec.function == 15) {
            if (rec.quantity > 1968)
                return 3;
            return outOfRange(p.coilStart, p.coilCount, rec.address, rec.quantity) ? 2 : 0;
        }
        if (rec.quantity > 123)
            return 3;
        return outOfRange(p.holdingRegisterStart, p.holdingRegisterCount, rec.address, rec.quantity)
                   ? 2
                   : 0;
    }
    case 17:
        if (!rtu)
            return 1;
        return unit == 0 ? 1 : 0;
    case 7:
    case 8:
    case 11:
    case 12:
        return 1;
    default:
        return 0; // the handler decides; libmodbus refuses what it does not know
    }
}

SdkError handleOneRequest(ModbusSlaveImpl *impl, const ModbusSlave::RequestHandler &handler)
{
    Thread::setStopPoint();
    UnstoppableGuard unstoppable;

    uint8_t req[MODBUS_TCP_MAX_ADU_LENGTH];
    const int length = impl->ctx ? modbus_receive(impl->ctx, req) : -1;
    if (length < 0) {
        const int err = errno;
        utilsLog(LogLevel::Info, kLineLost).write("modbus connection lost.");
        if (impl->ctx)
            dropClient(impl, err);
        return SdkError::Failure;
    }
    const int h = modbus_get_header_length(impl->ctx);
    if (length <= h)
        return SdkError::Success; // a frame for another slave on the line

    const uint8_t unit = req[h - 1];
    if (const uint8_t forced = impl->forcedException.load()) {
        answerException(impl, req, unit, forced);
        return SdkError::Success;
    }

    ModbusReuqest rec;
    rec.slave = unit;
    rec.function = req[h];
    if (unit != 0 && unit != impl->param.slaveId) {
        answerException(impl, req, unit, 4);
        return SdkError::Success;
    }
    if (const uint8_t check = parseAndCheck(impl, req, length, h, unit, rec)) {
        answerException(impl, req, unit, check);
        return SdkError::Success;
    }
    if (rec.function == 17) {
        modbus_reply(impl->ctx, req, length, impl->mapping);
        return SdkError::Success;
    }

    ModbusMapping view;
    view.param = &impl->param;
    view.coils = impl->mapping->tab_bits;
    view.discreteInputs = impl->mapping->tab_input_bits;
    view.holdingRegisters = impl->mapping->tab_registers;
    view.inputRegisters = impl->mapping->tab_input_registers;
    const uint8_t result = handler ? handler(rec, view) : 4;
    if (result != 0)
        answerException(impl, req, unit, result);
    else if (unit != 0)
        modbus_reply(impl->ctx, req, length, impl->mapping);
    return SdkError::Success;
}

SdkError receiveTCP(ModbusSlaveImpl *impl, const ModbusSlave::RequestHandler &handler)
{
    if (impl->connection != -1)
        return handleOneRequest(impl, handler);

    if (impl->listenSocket < 0) {
        impl->listenSocket = modbus_tcp_listen(impl->ctx, 1);
        if (impl->listenSocket < 0) {
            utilsLog(LogLevel::Error, kLineListen)
                .write("modbusSlave listen error: ")
                .write(modbus_strerror(errno));
            return SdkError::SystemError;
        }
    }
    for (;;) {
        Thread::setStopPoint();
        // Waits through a socket object that must not close the listener.
        SocketBase listener(static_cast<uint64_t>(impl->listenSocket));
        const SdkError wait = listener.waitForRead(kAcceptRoundMs);
        listener.setNativeSocket(SocketBase::invalidSocket);
        if (wait == SdkError::Timeout)
            continue;
        if (wait != SdkError::Success) {
            utilsLog(LogLevel::Error, kLineWait)
                .write("modbusSlave listen error: ")
                .printf("0x%08x", static_cast<unsigned>(wait));
            return SdkError::SystemError;
        }
        break;
    }
    const int client = modbus_tcp_accept(impl->ctx, &impl->listenSocket);
    if (client < 0) {
        utilsLog(LogLevel::Error, kLineAccept)
            .write("modbusSlave accept error: ")
            .write(modbus_strerror(errno));
        return SdkError::SystemError;
    }
    impl->connection = client;
    return SdkError::Success;
}

SdkError receiveRTU(ModbusSlaveImpl *impl, const ModbusSlave::RequestHandler &handler)
{
    if (impl->connection != -1)
        return handleOneRequest(impl, handler);
    // libmodbus falls back to 9600 for rates without a termios constant, so
    // the rate is put on the line once more after it is open.
    const bool connected = modbus_connect(impl->ctx) == 0;
    if (!connected ||
        !serial::setLineRate(modbus_get_socket(impl->ctx), impl->param.serialAddr.baudRate)) {
        const int err = errno;
        if (connected)
            modbus_close(impl->ctx);
        utilsLog(LogLevel::Error, kLineConnect)
            .write("modbusSlave connect error: ")
            .write(modbus_strerror(err));
        return SdkError::SystemError;
    }
    impl->connection = 0;
    return SdkError::Success;
}

uint8_t answerServerFailure(const ModbusReuqest &, ModbusMapping &)
{
    return 4;
}

} // namespace

ModbusParam::ModbusParam(int id, unsigned int timeoutMs, ModbusErrorRecoveryMode recovery)
    : ModbusParam("127.0.0.1", 502, id, timeoutMs, recovery)
{
}

ModbusParam::ModbusParam(const char *ip, unsigned short port, int id, unsigned int timeoutMs,
                         ModbusErrorRecoveryMode recovery)
    : mode(ModeTCP), tcpAddr(ip ? ip : "", port), serialAddr("COM1", Baud115200, DataBit8, ParityNone,
                                                              StopBitOne, FlowNone),
      slaveId(static_cast<uint8_t>(id)), byteTimeout(timeoutMs), responseTimeout(timeoutMs),
      indicationTimeout(timeoutMs), errorRecovery(recovery), coilCount(0), coilStart(0),
      discreteInputCount(0), discreteInputStart(0), inputRegisterCount(0), inputRegisterStart(0),
      holdingRegisterCount(0), holdingRegisterStart(0)
{
}

ModbusParam::ModbusParam(const char *portName, SerialBaudRate baudRate, SerialDataBit dataBit,
                         SerialParity parity, SerialStopBit stopBit, int id, unsigned int timeoutMs,
                         ModbusErrorRecoveryMode recovery)
    : ModbusParam("0.0.0.0", 0, id, timeoutMs, recovery)
{
    setRTU(portName, baudRate, dataBit, parity, stopBit);
}

void ModbusParam::setTCP(const char *ip, unsigned short port)
{
    mode = ModeTCP;
    tcpAddr = SocketAddr(ip ? ip : "", port);
}

void ModbusParam::setRTU(const char *portName, SerialBaudRate baudRate, SerialDataBit dataBit,
                         SerialParity parity, SerialStopBit stopBit)
{
    mode = ModeRTU;
    serialAddr = SerialAddr(portName, baudRate, dataBit, parity, stopBit, FlowNone);
}

ModbusSlave::ModbusSlave()
    : IoBase<ModbusSlaveImpl *>(nullptr), m_handler(&answerServerFailure),
      m_receive([](ModbusSlaveImpl *, const RequestHandler &) { return SdkError::NotReady; })
{
    m_thread = std::make_shared<ThreadMaker<SdkError>>([this]() {
        if (Thread::shouldStop())
            return SdkError::Success;
        do {
            const RequestHandler handler = m_handler;
            // A failed step (no client, a lost line) comes straight back; the
            // pause keeps it from spinning and flooding the log.
            if (m_receive(nativeSocket(), handler) != SdkError::Success)
                Thread::stoppableSleep(kFailurePauseMs);
        } while (!Thread::shouldStop());
        return SdkError::Success;
    });
}

ModbusSlave::~ModbusSlave()
{
    close();
    m_thread.reset();
}

SdkError ModbusSlave::open(const ModbusParam &param)
{
    auto *impl = new ModbusSlaveImpl{ModbusParam(), nullptr, nullptr, -1, -1, {}};
    impl->param = param;
    SdkError err = SdkError::InvalidArgument;
    if (param.mode == ModbusParam::ModeTCP)
        err = openTCP(param, impl);
    else if (param.mode == ModbusParam::ModeRTU)
        err = openSerial(param, impl);
    if (err != SdkError::Success) {
        destroyImpl(impl);
        return err;
    }
    close();
    setNativeSocket(impl);
    return SdkError::Success;
}

namespace {

SdkError finishOpen(modbus_t *ctx, const ModbusParam &param, ModbusSlaveImpl *impl)
{
    if (!ctx)
        return SdkError::NoSpace;
    modbus_set_slave(ctx, param.slaveId);
    modbus_set_error_recovery(ctx, static_cast<modbus_error_recovery_mode>(param.errorRecovery));
    setTimeout(ctx, param.byteTimeout, &modbus_set_byte_timeout);
    if (param.responseTimeout != 0)
        setTimeout(ctx, param.responseTimeout, &modbus_set_response_timeout);
    setTimeout(ctx, param.indicationTimeout, &modbus_set_indication_timeout);
    modbus_mapping_t *mapping = modbus_mapping_new_start_address(
        param.coilStart, param.coilCount, param.discreteInputStart, param.discreteInputCount,
        param.holdingRegisterStart, param.holdingRegisterCount, param.inputRegisterStart,
        param.inputRegisterCount);
    if (!mapping) {
        modbus_free(ctx);
        return SdkError::NoSpace;
    }
    impl->ctx = ctx;
    impl->mapping = mapping;
    return SdkError::Success;
}

} // namespace

SdkError ModbusSlave::openTCP(const ModbusParam &param, ModbusSlaveImpl *impl)
{
    modbus_t *ctx = modbus_new_tcp(param.tcpAddr.ip.c_str(), param.tcpAddr.port);
    const SdkError err = finishOpen(ctx, param, impl);
    if (err == SdkError::Success)
        m_receive = &receiveTCP;
    return err;
}

SdkError ModbusSlave::openSerial(const ModbusParam &param, ModbusSlaveImpl *impl)
{
    const SerialAddr &line = param.serialAddr;
    const char parity = line.parity == ParityOdd ? 'O' : line.parity == ParityEven ? 'E' : 'N';
    // Bare port names live in /dev, as for SerialSocket.
    const std::string device =
        !line.portName.empty() && line.portName[0] == '/' ? line.portName : "/dev/" + line.portName;
    modbus_t *ctx = modbus_new_rtu(device.c_str(), static_cast<int>(line.baudRate), parity,
                                   line.dataBit, line.stopBit);
    const SdkError err = finishOpen(ctx, param, impl);
    if (err == SdkError::Success)
        m_receive = &receiveRTU;
    return err;
}

void ModbusSlave::setOnReceiveRequest(RequestHandler handler)
{
    m_handler = handler ? std::move(handler) : RequestHandler(&answerServerFailure);
}

SdkError ModbusSlave::startReceiveThread()
{
    if (!isOpen())
        return SdkError::NotOpen;
    return m_thread->start();
}

void ModbusSlave::stopReceiveThread()
{
    if (m_thread && m_thread->joinable())
        m_thread->stopAndJoin();
}

SdkError ModbusSlave::receiveOnce(RequestHandler handler)
{
    if (!isOpen())
        return SdkError::NotOpen;
    // Joinable from start until stopReceiveThread, also before the body has
    // begun to run.
    if (m_thread->joinable() || m_thread->isRunning())
        return SdkError::StateConflict;
    return m_receive(nativeSocket(), handler);
}

bool ModbusSlave::isOpen() const
{
    return nativeSocket() && nativeSocket()->ctx;
}

void ModbusSlave::setException(unsigned char code)
{
    if (ModbusSlaveImpl *impl = nativeSocket())
        impl->forcedException.store(code);
}

void ModbusSlave::close()
{
    stopReceiveThread();
    destroyImpl(nativeSocket());
    setNativeSocket(nullptr);
}

} // namespace utils
