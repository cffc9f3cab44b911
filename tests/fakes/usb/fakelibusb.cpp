// The fake libusb bus: device and handle pointers are addresses inside one
// token array, so an index is all a pointer carries.

#include "fakes/usb/fakelibusb.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace fakes {

namespace {
// Every descriptor reports these two indexes, and stringDescriptorAscii uses them to pick the
// string.
constexpr uint8_t kProductIndex = 2, kSerialIndex = 3;
}

FakeLibusb::FakeLibusb() { m_previous = usb::setUsbBackend(this); }
FakeLibusb::~FakeLibusb() { usb::setUsbBackend(m_previous); }

// Turns a device or handle pointer back into its position in devices: the third listed device
// gives 2. The pointer must be one that getDeviceList handed out.
int FakeLibusb::indexOf(void *p) const
{
    return int(static_cast<const char *>(p) - m_tokens.data());
}

int FakeLibusb::init()
{
    ++initCalls;
    return initResult;
}

void FakeLibusb::exit() { ++exitCalls; }

int FakeLibusb::getDeviceList(std::vector<usb::UsbDevice> &list)
{
    // Cleared first, so a throw or an error leaves the caller with an empty list and listedDevices
    // unchanged.
    list.clear();
    if (listThrows)
        throw std::runtime_error("device list");
    if (listResult < 0)
        return listResult;
    for (size_t i = 0; i < devices.size(); ++i)
        list.push_back(m_tokens.data() + i);
    // freeDeviceList subtracts the size again, so the balance returns to zero only if each list is
    // freed with the size it was given.
    listedDevices += int(list.size());
    return 0;
}

void FakeLibusb::freeDeviceList(std::vector<usb::UsbDevice> &list)
{
    listedDevices -= int(list.size());
    list.clear();
}

int FakeLibusb::deviceDescriptor(usb::UsbDevice device, usb::UsbDeviceDescriptor &out)
{
    const FakeLibusbDevice &d = devices.at(size_t(indexOf(device)));
    if (d.descriptorFails)
        return -1;
    out.vendorId = d.vendor;
    out.productId = d.product;
    out.serialIndex = kSerialIndex;
    out.productIndex = kProductIndex;
    return 0;
}

uint8_t FakeLibusb::busNumber(usb::UsbDevice device) { return devices.at(size_t(indexOf(device))).bus; }
uint8_t FakeLibusb::deviceAddress(usb::UsbDevice device)
{
    return devices.at(size_t(indexOf(device))).address;
}

int FakeLibusb::open(usb::UsbDevice device, usb::UsbHandle &handle)
{
    const int i = indexOf(device);
    // Noted before the outcome is known, so failed opens are listed too.
    opened.push_back(i);
    const FakeLibusbDevice &d = devices.at(size_t(i));
    if (d.openResult != 0) {
        handle = nullptr;
        return d.openResult;
    }
    // The handle is the device pointer itself, which is why indexOf works on both. Opening a
    // device twice gives equal handles, and m_openCount tracks how many are still open.
    handle = device;
    ++openHandles;
    ++m_openCount[handle];
    return 0;
}

void FakeLibusb::close(usb::UsbHandle handle)
{
    ++closes;
    --openHandles;
    --m_openCount[handle];
}

// Counts a transfer whose handle was never opened or has been closed as often as opened. After two
// opens and one close the count is 1, so a transfer is still accepted.
void FakeLibusb::noteTransfer(usb::UsbHandle handle)
{
    const auto it = m_openCount.find(handle);
    if (it == m_openCount.end() || it->second <= 0)
        ++transfersOnClosedHandles;
}

int FakeLibusb::stringDescriptorAscii(usb::UsbHandle handle, uint8_t index, unsigned char *data, int length)
{
    const FakeLibusbDevice &d = devices.at(size_t(indexOf(handle)));
    // Any index other than the product one counts as a serial read and returns the serial string.
    if (index == kProductIndex)
        ++productReads;
    else
        ++serialReads;
    const std::string &s = index == kProductIndex ? d.productString : d.serial;
    // The result is the number of bytes copied; no terminating zero is written.
    const int n = std::min(int(s.size()), length);
    std::memcpy(data, s.data(), size_t(n));
    return n;
}

int FakeLibusb::kernelDriverActive(usb::UsbHandle handle, int)
{
    return devices.at(size_t(indexOf(handle))).kernelDriverActive ? 1 : 0;
}

int FakeLibusb::detachKernelDriver(usb::UsbHandle handle, int)
{
    // The call is recorded whatever result the device is scripted to return; claimInterface does
    // the same.
    detached.push_back(indexOf(handle));
    return devices.at(size_t(indexOf(handle))).detachResult;
}

int FakeLibusb::attachKernelDriver(usb::UsbHandle handle, int)
{
    attached.push_back(indexOf(handle));
    return 0;
}

int FakeLibusb::claimInterface(usb::UsbHandle handle, int)
{
    claimed.push_back(indexOf(handle));
    return devices.at(size_t(indexOf(handle))).claimResult;
}

int FakeLibusb::releaseInterface(usb::UsbHandle handle, int)
{
    released.push_back(indexOf(handle));
    return 0;
}

int FakeLibusb::bulkTransfer(usb::UsbHandle handle, uint8_t endpoint, unsigned char *data, int length,
                             int &transferred, unsigned timeoutMs)
{
    // The hook runs before the handle is checked, so a transfer whose hook closes the handle is
    // counted as one on a closed handle.
    if (beforeBulkTransfer)
        beforeBulkTransfer();
    noteTransfer(handle);
    transferred = 0;
    // The top bit of a USB endpoint address gives the direction: 0x81 reads from the device, 0x02
    // writes to it.
    if (endpoint & 0x80) {
        readTimeouts.push_back(timeoutMs);
        readLengths.push_back(length);
        if (reads.empty())
            return -7; // LIBUSB_ERROR_TIMEOUT
        // Each call uses up one scripted read, whether it fails or delivers. Bytes beyond length
        // are dropped: a 10-byte entry read with length 8 delivers 8, and the next call takes the
        // next entry.
        FakeBulkRead r = reads.front();
        reads.pop_front();
        if (r.result != 0)
            return r.result;
        transferred = std::min(int(r.bytes.size()), length);
        std::memcpy(data, r.bytes.data(), size_t(transferred));
        return 0;
    }
    // Zero, also used when the script is empty, means a full write. A negative entry is returned
    // as the error and nothing is recorded.
    int outcome = 0;
    if (!writeScript.empty()) {
        outcome = writeScript.front();
        writeScript.pop_front();
    }
    if (outcome < 0)
        return outcome;
    // A positive entry makes a short write: 3 with length 8 transfers and records 3 bytes, yet the
    // call still returns 0, so the caller has to look at transferred.
    transferred = outcome > 0 ? std::min(outcome, length) : length;
    writes.push_back({endpoint, std::string(reinterpret_cast<char *>(data), size_t(transferred)), timeoutMs});
    return 0;
}

int FakeLibusb::controlTransfer(usb::UsbHandle handle, uint8_t requestType, uint8_t request, uint16_t value,
                                uint16_t index, unsigned char *, uint16_t length, unsigned timeoutMs)
{
    noteTransfer(handle);
    // Recorded even when the scripted result is a failure. The data buffer is neither read nor
    // filled; success returns the full length, as libusb does for a complete transfer.
    controls.push_back({requestType, request, value, index, length, timeoutMs});
    return controlResult < 0 ? controlResult : int(length);
}

std::string FakeLibusb::errorText(int code) { return "fake error " + std::to_string(code); }

} // namespace fakes
