// The fake JCZ board's model: replies with the status byte in byte 6 and
// the data words where the command set names them, stored packets executed
// one per reply once the list runs, pause, resume and stop, the external
// axis, and the card-driver download of a driverless board.

#include "fakes/jcz/fakejczboard.h"

#include <QtEndian>

#include <algorithm>
#include <cstdlib>

using Lock = std::lock_guard<std::recursive_mutex>;

// Puts one device on the base class's bus, where controlTransfer later looks for it at index 0.
// The vendor is kVendor whatever the product; with kDriverless the board lists as kProduct once
// the driver download has ended.
FakeJczBoard::FakeJczBoard(uint16_t product)
{
    fakes::FakeLibusbDevice device;
    device.vendor = kVendor;
    device.product = product;
    devices.push_back(device);
}

// Sets a flag and touches nothing else, so stored packets, axis counters and the log are still
// there after plugIn. getDeviceList and the two transfer calls look at the flag; the other bus
// calls do not.
void FakeJczBoard::unplug()
{
    Lock lock(m_mutex);
    m_unplugged = true;
}

void FakeJczBoard::plugIn()
{
    Lock lock(m_mutex);
    m_unplugged = false;
}

// The count runs on through plugIn and clearLog, so a test that unplugs twice has to compare with
// an earlier value.
int FakeJczBoard::failedWhileUnplugged() const
{
    Lock lock(m_mutex);
    return m_failedWhileUnplugged;
}

// Joins the end of the queue that bulkTransfer puts replies on. Queue it before a command is
// written, so that it stands ahead of that command's reply.
void FakeJczBoard::queueBuffered(const QByteArray &bytes)
{
    Lock lock(m_mutex);
    reads.push_back({0, bytes.toStdString()});
}

// Needs at least 12 bytes, since the length is not checked. The words are little-endian: 29 00 05
// 00 01 80 and six zero bytes give opcode 0x29, p[0] 0x0005 and p[1] 0x8001.
FakeJczBoard::Command FakeJczBoard::decode(const QByteArray &bytes)
{
    Command c{};
    c.opcode = qFromLittleEndian<uint16_t>(bytes.constData());
    for (int i = 0; i < 5; ++i)
        c.p[i] = qFromLittleEndian<uint16_t>(bytes.constData() + 2 + 2 * i);
    return c;
}

// A tail shorter than 12 bytes is dropped: 30 bytes give two commands, 3072 give 256.
std::vector<FakeJczBoard::Command> FakeJczBoard::decodePacket(const QByteArray &bytes)
{
    std::vector<Command> out;
    for (qsizetype i = 0; i + 12 <= bytes.size(); i += 12)
        out.push_back(decode(bytes.mid(i, 12)));
    return out;
}

// Returns a copy, so the test can walk it without the lock while the board thread goes on logging.
std::vector<FakeJczBoard::Record> FakeJczBoard::records() const
{
    Lock lock(m_mutex);
    return log;
}

std::vector<uint16_t> FakeJczBoard::opcodes() const
{
    Lock lock(m_mutex);
    std::vector<uint16_t> out;
    for (const Record &r : log)
        if (!r.packet)
            out.push_back(r.command.opcode);
    return out;
}

std::vector<FakeJczBoard::Command> FakeJczBoard::commands() const
{
    Lock lock(m_mutex);
    std::vector<Command> out;
    for (const Record &r : log)
        if (!r.packet)
            out.push_back(r.command);
    return out;
}

// Goes through the log in the same order as packetCommands, so the same index in both names the
// same packet if none came between the two calls.
std::vector<QByteArray> FakeJczBoard::packets() const
{
    Lock lock(m_mutex);
    std::vector<QByteArray> out;
    for (const Record &r : log)
        if (r.packet)
            out.push_back(r.bytes);
    return out;
}

std::vector<std::vector<FakeJczBoard::Command>> FakeJczBoard::packetCommands() const
{
    Lock lock(m_mutex);
    std::vector<std::vector<Command>> out;
    for (const Record &r : log)
        if (r.packet)
            out.push_back(r.commands);
    return out;
}

size_t FakeJczBoard::controlCount() const
{
    Lock lock(m_mutex);
    return controls.size();
}

// Empties the base class's records together with the model's, so that controls and controlData
// restart side by side. The model's state (stored packets, axis, pause) stays.
void FakeJczBoard::clearLog()
{
    Lock lock(m_mutex);
    log.clear();
    writes.clear();
    controls.clear();
    controlData.clear();
}

// A forced status replaces every computed bit. Otherwise, with capacity 8, a running list with two
// packets left gives 0x20 | 0x04 = 0x24, and 0x2C when paused. Packets stored but not yet started
// do not show busy.
uint8_t FakeJczBoard::statusByte() const
{
    if (forcedStatus >= 0)
        return uint8_t(forcedStatus);
    uint8_t s = 0;
    if (int(stored.size()) < capacity)
        s |= kReady;
    if (stayBusy || (executing && !stored.empty()))
        s |= kBusy;
    if (paused)
        s |= kPaused;
    if (m_axisBusyLeft > 0)
        s |= kAxisBusy;
    return s;
}

void FakeJczBoard::runCommand(const Command &c)
{
    switch (c.opcode) {
    case 0x03:
        // axisStands keeps its value: from position 500 and stands 500, 0x03 and then a 0x29 to
        // 200 end at position 200 and stands 700.
        axisPosition = 0;
        break;
    case 0x05:
        // Starting an empty list does nothing, and a packet stored afterwards waits for another
        // 0x05.
        executing = !stored.empty();
        break;
    case 0x0D:
        galvoX = c.p[0];
        galvoY = c.p[1];
        break;
    case 0x10:
        ++correctionEntries;
        break;
    case 0x13:
        paused = false;
        break;
    case 0x15:
        correctionEntries = 0;
        break;
    case 0x1F:
        stored.clear();
        executing = paused = false;
        // Lets go of the held job too, so a list sent after the stop runs normally.
        holdList = false;
        break;
    case 0x20:
        // Pausing takes effect only while a list runs; an idle board stays unpaused.
        paused = executing;
        break;
    case 0x29: {
        // The target is sign and magnitude, not two's complement: bit 15 of p[1] is the sign. p[0]
        // 0x0005 with p[1] 0x8001 gives magnitude 0x10005, so the target is -65541.
        const int32_t magnitude = int32_t(c.p[0]) | int32_t(c.p[1] & 0x7FFF) << 16;
        const int32_t target = (c.p[1] & 0x8000) ? -magnitude : magnitude;
        // Must come before axisPosition is overwritten, because the distance travelled is measured
        // from the old counter.
        axisStands += target - axisPosition;
        axisPosition = target;
        m_axisBusyLeft = axisBusyReplies;
        break;
    }
    default:
        break;
    }
}

QByteArray FakeJczBoard::reply(const Command &c) const
{
    QByteArray r(8, '\0');
    switch (c.opcode) {
    case 0x07:
        if (c.p[0] == 1) {
            r[2] = char(signature2);
            r[3] = char(signature3);
        }
        break;
    case 0x09:
        r[4] = char(identifyByte4);
        break;
    case 0x0C:
        qToLittleEndian<uint16_t>(galvoX, r.data() + 2);
        qToLittleEndian<uint16_t>(galvoY, r.data() + 4);
        break;
    case 0x25:
        qToLittleEndian<uint16_t>(inputWire, r.data() + 2);
        break;
    case 0x2A: {
        // Same sign-and-magnitude idea as 0x29, but with 24 bits and the sign in its own byte:
        // -65541 is sent as 05 00 01 80. Higher bits of the counter are cut off.
        const uint32_t magnitude = uint32_t(std::abs(axisPosition)) & 0xFFFFFF;
        r[2] = char(magnitude & 0xFF);
        r[3] = char((magnitude >> 8) & 0xFF);
        r[4] = char((magnitude >> 16) & 0xFF);
        r[5] = char(axisPosition < 0 ? 0x80 : 0);
        break;
    }
    case 0x69:
        qToLittleEndian<uint16_t>(uint16_t(0x1100 + c.p[0]), r.data() + 2);
        break;
    default:
        break;
    }
    // A reply cut to 6 bytes loses byte 6, the status. The default shortReplyOpcode of -1 matches
    // no opcode, since opcodes are unsigned.
    r[6] = char(statusByte());
    return shortReplies || c.opcode == shortReplyOpcode ? r.left(6) : r;
}

// Runs after the reply is built, so a reply shows the state before this step. With axisBusyReplies
// 3, the reply to 0x29 and the next two show axis busy.
void FakeJczBoard::executeStep()
{
    if (m_axisBusyLeft > 0)
        --m_axisBusyLeft;
    if (!executing || paused || stayBusy || holdList || stored.empty())
        return;
    // The whole packet is carried out at once, so the galvo ends at the last 0x8001 or 0x8005 in
    // it.
    for (const Command &c : stored.front()) {
        if (c.opcode == 0x8001 || c.opcode == 0x8005) {
            galvoX = c.p[0];
            galvoY = c.p[1];
        }
    }
    stored.pop_front();
    if (stored.empty())
        executing = false;
}

int FakeJczBoard::bulkTransfer(usb::UsbHandle handle, uint8_t endpoint, unsigned char *data, int length,
                               int &transferred, unsigned timeoutMs)
{
    Lock lock(m_mutex);
    if (m_unplugged) {
        noteTransfer(handle);
        ++m_failedWhileUnplugged;
        transferred = 0;
        return -4; // LIBUSB_ERROR_NO_DEVICE
    }
    // Returns success with a short count and neither logs nor stores the packet; the caller has to
    // notice the count.
    if (!(endpoint & 0x80) && length != 12 && packetWriteBytes >= 0) {
        transferred = std::min(packetWriteBytes, length);
        return 0;
    }
    const int rc = fakes::FakeLibusb::bulkTransfer(handle, endpoint, data, length, transferred, timeoutMs);
    // Reads end here with the base class's result, and a failed or partial write leaves no trace
    // in the model.
    if ((endpoint & 0x80) || rc != 0 || transferred != length)
        return rc;
    const QByteArray bytes(reinterpret_cast<const char *>(data), length);
    if (length != 12) {
        // Packets get no reply and are stored even beyond capacity, which affects nothing but the
        // ready bit.
        Record r{true, {}, decodePacket(bytes), bytes, axisStands};
        log.push_back(r);
        stored.push_back(r.commands);
        return rc;
    }
    const Command c = decode(bytes);
    // Logged before runCommand, so the record of a 0x29 holds where the axis stood before that
    // move.
    log.push_back({false, c, {}, bytes, axisStands});
    runCommand(c);
    // The command has already taken effect here; without a reply, though, neither the list nor the
    // axis countdown advances.
    if (silent || c.opcode == 0x10)
        return rc;
    reads.push_back({0, reply(c).toStdString()});
    executeStep();
    return rc;
}

int FakeJczBoard::controlTransfer(usb::UsbHandle handle, uint8_t requestType, uint8_t request, uint16_t value,
                                  uint16_t index, unsigned char *data, uint16_t length, unsigned timeoutMs)
{
    Lock lock(m_mutex);
    if (m_unplugged) {
        ++m_failedWhileUnplugged;
        return -4;
    }
    const int rc =
        fakes::FakeLibusb::controlTransfer(handle, requestType, request, value, index, data, length, timeoutMs);
    // Copied after the base call, whatever it returned, so the entry holds the buffer as the call
    // left it.
    controlData.emplace_back(data, data + length);
    // A driverless board runs the loaded driver once its CPU leaves reset,
    // and comes back on the bus as a board with its driver.
    fakes::FakeLibusbDevice &d = devices.at(0);
    if (d.product == kDriverless && requestType == 0x40 && request == 0xA0 && value == 0xE600 && length == 1 &&
        data && data[0] == 0)
        d.product = kProduct;
    return rc;
}

// Like most of the bus calls below, adds nothing but the lock, which keeps the base class's state
// consistent between the board thread and the test.
int FakeJczBoard::init()
{
    Lock lock(m_mutex);
    return FakeLibusb::init();
}

void FakeJczBoard::exit()
{
    Lock lock(m_mutex);
    FakeLibusb::exit();
}

int FakeJczBoard::getDeviceList(std::vector<usb::UsbDevice> &list)
{
    Lock lock(m_mutex);
    if (m_unplugged) {
        list.clear();
        return 0;
    }
    return FakeLibusb::getDeviceList(list);
}

void FakeJczBoard::freeDeviceList(std::vector<usb::UsbDevice> &list)
{
    Lock lock(m_mutex);
    FakeLibusb::freeDeviceList(list);
}

int FakeJczBoard::deviceDescriptor(usb::UsbDevice device, usb::UsbDeviceDescriptor &out)
{
    Lock lock(m_mutex);
    return FakeLibusb::deviceDescriptor(device, out);
}

uint8_t FakeJczBoard::busNumber(usb::UsbDevice device)
{
    Lock lock(m_mutex);
    return FakeLibusb::busNumber(device);
}

uint8_t FakeJczBoard::deviceAddress(usb::UsbDevice device)
{
    Lock lock(m_mutex);
    return FakeLibusb::deviceAddress(device);
}

int FakeJczBoard::open(usb::UsbDevice device, usb::UsbHandle &handle)
{
    Lock lock(m_mutex);
    return FakeLibusb::open(device, handle);
}

void FakeJczBoard::close(usb::UsbHandle handle)
{
    Lock lock(m_mutex);
    FakeLibusb::close(handle);
}

int FakeJczBoard::stringDescriptorAscii(usb::UsbHandle handle, uint8_t index, unsigned char *data, int length)
{
    Lock lock(m_mutex);
    return FakeLibusb::stringDescriptorAscii(handle, index, data, length);
}

int FakeJczBoard::kernelDriverActive(usb::UsbHandle handle, int interfaceNumber)
{
    Lock lock(m_mutex);
    return FakeLibusb::kernelDriverActive(handle, interfaceNumber);
}

int FakeJczBoard::detachKernelDriver(usb::UsbHandle handle, int interfaceNumber)
{
    Lock lock(m_mutex);
    return FakeLibusb::detachKernelDriver(handle, interfaceNumber);
}

int FakeJczBoard::attachKernelDriver(usb::UsbHandle handle, int interfaceNumber)
{
    Lock lock(m_mutex);
    return FakeLibusb::attachKernelDriver(handle, interfaceNumber);
}

int FakeJczBoard::claimInterface(usb::UsbHandle handle, int interfaceNumber)
{
    Lock lock(m_mutex);
    return FakeLibusb::claimInterface(handle, interfaceNumber);
}

int FakeJczBoard::releaseInterface(usb::UsbHandle handle, int interfaceNumber)
{
    Lock lock(m_mutex);
    return FakeLibusb::releaseInterface(handle, interfaceNumber);
}
