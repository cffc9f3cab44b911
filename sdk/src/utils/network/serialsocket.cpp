// SerialSocket on a tty through termios2 ioctls (also the rate setter libmodbus
// needs), and the port list read from /sys/class/tty.

#include "utils/network/serialsocket.h"

#include "utils/network/seriallinerate.h"

#include "utils/network/lasterror.h"
#include "utils/time/timer.h"

// termios2 carries any bit rate (14400, 128000 and 256000 have no B-constant);
// it cannot be mixed with <termios.h>, so this file talks ioctl only.
#include <asm/termbits.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>

namespace {

constexpr int32_t kWaitTimeout = 258; // the wait time-out code of the last-error slot
constexpr unsigned kWriteTimeoutMs = 10;
constexpr int kReadRetries = 100; // failed single-byte reads in a row before giving up

int32_t systemError()
{
    return utils::lasterr::fromErrno(errno);
}

bool acceptedBaud(uint32_t rate)
{
    static const uint32_t rates[] = {110,   300,   600,   1200,  2400,   4800,   9600,
                                     14400, 19200, 38400, 57600, 115200, 128000, 256000};
    return std::find(std::begin(rates), std::end(rates), rate) != std::end(rates);
}

tcflag_t speedConstant(uint32_t rate)
{
    switch (rate) {
    case 110: return B110;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return BOTHER;
    }
}

std::string readLine(const std::string &file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

void putRate(struct termios2 &tio, uint32_t rate)
{
    // Rates with a constant of their own use it; the others go as BOTHER.
    tio.c_cflag &= ~tcflag_t(CBAUD | (CBAUD << IBSHIFT));
    const tcflag_t speed = speedConstant(rate);
    tio.c_cflag |= speed | (speed << IBSHIFT);
    tio.c_ispeed = rate;
    tio.c_ospeed = rate;
}

} // namespace

bool utils::serial::setLineRate(int fd, uint32_t rate)
{
    struct termios2 tio {};
    if (::ioctl(fd, TCGETS2, &tio) != 0)
        return false;
    putRate(tio, rate);
    return ::ioctl(fd, TCSETS2, &tio) == 0;
}

SerialAddr::SerialAddr(const char *name, SerialBaudRate baud, SerialDataBit data, SerialParity par,
                       SerialStopBit stop, SerialFlowCtl flow)
    : portName(name ? name : ""), baudRate(baud), dataBit(data), parity(par), stopBit(stop),
      flowCtl(flow)
{
}

SerialSocket::SerialSocket() : utils::IoBase<Serial *>(new Serial) {}

SerialSocket::SerialSocket(SerialSocket &&other) noexcept : utils::IoBase<Serial *>(std::move(other))
{
}

SerialSocket &SerialSocket::operator=(SerialSocket &&other) noexcept
{
    if (this != &other) {
        close();
        delete nativeSocket();
        utils::IoBase<Serial *>::operator=(std::move(other));
        other.setNativeSocket(nullptr);
    }
    return *this;
}

SerialSocket::~SerialSocket()
{
    close();
    delete nativeSocket();
}

bool SerialSocket::isOpen() const
{
    return nativeSocket() && nativeSocket()->fd >= 0;
}

SdkError SerialSocket::close()
{
    if (isOpen()) {
        ::close(nativeSocket()->fd);
        nativeSocket()->fd = -1;
    }
    return SdkError::Success;
}

SdkError SerialSocket::open(const SerialAddr &addr)
{
    if (!nativeSocket())
        return SdkError::NotOpen; // moved from
    close();
    setLastErr(0);
    // Bare names live in /dev; a full path is used as given.
    const std::string device =
        !addr.portName.empty() && addr.portName[0] == '/' ? addr.portName : "/dev/" + addr.portName;
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        setLastErr(systemError());
        return SdkError::SystemError;
    }
    // Not shared: a second opener of the same line is refused. TIOCEXCL does
    // not hold back privileged processes; the lock does.
    if (::ioctl(fd, TIOCEXCL) != 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        setLastErr(systemError());
        ::close(fd);
        return SdkError::SystemError;
    }
    int handle = fd;
    const SdkError err = configureSerial(&handle, addr);
    if (err != SdkError::Success) {
        ::close(fd);
        return err;
    }
    ::ioctl(fd, TCFLSH, TCIOFLUSH);
    nativeSocket()->fd = fd;
    return SdkError::Success;
}

SdkError SerialSocket::configureSerial(void *handle, const SerialAddr &addr)
{
    const int fd = *static_cast<int *>(handle);
    struct termios2 tio {};
    if (::ioctl(fd, TCGETS2, &tio) != 0) {
        setLastErr(systemError());
        return SdkError::Failure;
    }
    // Every setting is checked before the driver sees any of them.
    if (!acceptedBaud(addr.baudRate) || addr.dataBit < 5 || addr.dataBit > 8 || addr.parity > 4 ||
        addr.stopBit < 1 || addr.stopBit > 3)
        return SdkError::InvalidArgument;

    // A binary line: no echo, no line editing, no character translation.
    tio.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXANY);
    tio.c_oflag &= ~tcflag_t(OPOST);
    tio.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    tio.c_cflag |= CREAD | CLOCAL;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;

    putRate(tio, addr.baudRate);

    static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    tio.c_cflag = (tio.c_cflag & ~tcflag_t(CSIZE)) | sizes[addr.dataBit - 5];

    tio.c_cflag &= ~tcflag_t(PARENB | PARODD | CMSPAR);
    switch (addr.parity) {
    case ParityOdd:
        tio.c_cflag |= PARENB | PARODD;
        break;
    case ParityEven:
        tio.c_cflag |= PARENB;
        break;
    case ParityMark:
        tio.c_cflag |= PARENB | PARODD | CMSPAR;
        break;
    case ParitySpace:
        tio.c_cflag |= PARENB | CMSPAR;
        break;
    default:
        break;
    }

    // Two stop bits; UARTs send one and a half of them with 5 data bits, which
    // is as close to "one and a half" as the line discipline goes.
    if (addr.stopBit == StopBitOne)
        tio.c_cflag &= ~tcflag_t(CSTOPB);
    else
        tio.c_cflag |= CSTOPB;

    switch (addr.flowCtl) {
    case FlowNone:
        tio.c_cflag &= ~tcflag_t(CRTSCTS);
        tio.c_iflag &= ~tcflag_t(IXON | IXOFF);
        break;
    case FlowSoftware:
        tio.c_cflag &= ~tcflag_t(CRTSCTS);
        tio.c_iflag |= IXON | IXOFF;
        break;
    case FlowHardware:
        tio.c_iflag &= ~tcflag_t(IXON | IXOFF);
        tio.c_cflag |= CRTSCTS;
        break;
    default:
        break; // other values keep what the driver had
    }

    if (::ioctl(fd, TCSETS2, &tio) != 0) {
        setLastErr(systemError());
        return SdkError::SystemError;
    }
    return SdkError::Success;
}

SdkError SerialSocket::waitForReadOnce()
{
    if (!isOpen()) {
        setLastErr(utils::lasterr::InvalidHandle);
        return SdkError::NotOpen;
    }
    int queued = 0;
    if (::ioctl(nativeSocket()->fd, FIONREAD, &queued) != 0) {
        setLastErr(systemError());
        return SdkError::Failure;
    }
    if (queued <= 0)
        return SdkError::TryAgain;
    setLastErr(0);
    return SdkError::Success;
}

SdkError SerialSocket::waitForRead(unsigned ms)
{
    utils::Timer timer(utils::TimerStart::instance);
    while (timer.count() < ms) {
        const SdkError err = waitForReadOnce();
        if (err != SdkError::TryAgain)
            return err;
        utils::Timer::sleep(1);
    }
    setLastErr(kWaitTimeout);
    return SdkError::Timeout;
}

SdkError SerialSocket::write(const void *data, unsigned &length)
{
    if (!isOpen())
        return SdkError::NotOpen;
    const int fd = nativeSocket()->fd;
    const auto *bytes = static_cast<const unsigned char *>(data);
    const unsigned wanted = data ? length : 0;
    unsigned done = 0;
    utils::Timer timer(utils::TimerStart::instance);
    // What the line cannot take within the write time-out is left unsent.
    while (done < wanted) {
        const ssize_t n = ::write(fd, bytes + done, wanted - done);
        if (n > 0) {
            done += static_cast<unsigned>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            length = done;
            setLastErr(systemError());
            return SdkError::WriteFailed;
        }
        const uint64_t spent = timer.count();
        if (spent >= kWriteTimeoutMs)
            break;
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, static_cast<int>(kWriteTimeoutMs - spent));
    }
    length = done;
    setLastErr(0);
    return SdkError::Success;
}

bool SerialSocket::readByte(unsigned char &byte)
{
    return ::read(nativeSocket()->fd, &byte, 1) == 1;
}

SdkError SerialSocket::read(void *buffer, unsigned &length, unsigned totalTimeoutMs,
                            unsigned byteTimeoutMs)
{
    if (!isOpen())
        return SdkError::NotOpen;
    auto *out = static_cast<unsigned char *>(buffer);
    const unsigned wanted = buffer ? length : 0;
    unsigned count = 0;
    int failedReads = 0;

    // A byte time-out of 0 looks at the queue without waiting.
    auto wait = [&]() { return byteTimeoutMs ? waitForRead(byteTimeoutMs) : waitForReadOnce(); };
    // A byte the driver announced but would not hand over is retried, though
    // not for ever.
    auto take = [&]() {
        if (readByte(out[count])) {
            ++count;
            failedReads = 0;
            return true;
        }
        setLastErr(systemError());
        return ++failedReads < kReadRetries;
    };

    if (totalTimeoutMs == 0 && byteTimeoutMs == 0) {
        // Without any time-out: hand over what is queued now, never block.
        while (count < wanted && waitForReadOnce() == SdkError::Success)
            if (!take())
                return SdkError::Failure;
    } else if (totalTimeoutMs != 0) {
        utils::Timer timer(utils::TimerStart::instance);
        while (count < wanted) {
            if (timer.count() >= totalTimeoutMs) {
                if (count > 0)
                    break;
                setLastErr(kWaitTimeout);
                return SdkError::Timeout;
            }
            const SdkError err = wait();
            if (err == SdkError::Success) {
                if (!take())
                    return SdkError::Failure;
            } else if (err == SdkError::Timeout || err == SdkError::TryAgain) {
                if (count > 0)
                    break;
                if (!byteTimeoutMs)
                    utils::Timer::sleep(1);
            } else {
                return err;
            }
        }
    } else {
        // No total limit: waits as long as it takes for the first byte.
        while (count < wanted) {
            const SdkError err = wait();
            if (err == SdkError::NotOpen)
                return err;
            if (err == SdkError::Success) {
                if (!take())
                    return SdkError::Failure;
            } else if ((err == SdkError::Timeout || err == SdkError::TryAgain) && count > 0) {
                break;
            }
        }
    }
    length = count;
    setLastErr(0);
    return SdkError::Success;
}

uint64_t SerialSocket::getAllSerialDevice(std::vector<SerialDevice> &out)
{
    // The kernel lists every tty; those backed by a device are serial ports,
    // except legacy UART slots without a UART behind them (type 0).
    std::vector<SerialDevice> list;
    const std::string base = "/sys/class/tty/";
    if (DIR *dir = ::opendir(base.c_str())) {
        while (const dirent *entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == ".." || name.find("LPT") != std::string::npos)
                continue;
            const std::string node = base + name;
            char target[4096];
            const ssize_t n = ::readlink((node + "/device/driver").c_str(), target, sizeof target - 1);
            if (n <= 0)
                continue;
            const std::string type = readLine(node + "/type");
            if (!type.empty() && type == "0")
                continue;
            SerialDevice dev;
            dev.portName = name;
            // USB adapters: the product text sits two levels above the interface.
            std::string product = readLine(node + "/device/../product");
            dev.friendlyName = product.empty() ? name : product;
            const std::string alias = readLine(node + "/device/modalias");
            dev.hardwareId = alias.empty() ? name : alias;
            list.push_back(std::move(dev));
        }
        ::closedir(dir);
    }
    std::sort(list.begin(), list.end(),
              [](const SerialDevice &a, const SerialDevice &b) { return a.portName < b.portName; });
    out = std::move(list);
    return out.size();
}

bool SerialSocket::isSerialPortExist(const char *portName)
{
    if (!portName)
        return false;
    std::vector<SerialDevice> list;
    getAllSerialDevice(list);
    return std::any_of(list.begin(), list.end(),
                       [portName](const SerialDevice &d) { return d.portName == portName; });
}
