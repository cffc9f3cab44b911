#pragma once

// A fake bus behind the program's libusb seam: a table of devices with ids,
// bus addresses, serial strings and scripted results, with every write,
// read and control transfer recorded. Installed for its lifetime.

#include "platform/usb/usbbackend.h"

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fakes {

struct FakeLibusbDevice
{
    uint16_t vendor = 0;
    uint16_t product = 0;
    uint8_t bus = 1;
    uint8_t address = 1;
    std::string serial{}; // {} lets a short brace list leave it empty without a warning
    std::string productString{};
    bool descriptorFails = false;
    int openResult = 0;
    bool kernelDriverActive = false;
    int detachResult = 0;
    int claimResult = 0;
};

struct FakeBulkRead
{
    int result = 0;        // libusb code
    std::string bytes;     // delivered when result is 0
};

class FakeLibusb : public usb::UsbBackend
{
public:
    FakeLibusb();
    ~FakeLibusb() override;

    // Set up by the test.
    std::vector<FakeLibusbDevice> devices;
    int initResult = 0;
    int listResult = 0;
    // Thrown by the device list, as a failing library call deep in a scan.
    bool listThrows = false;
    // Per OUT transfer: a code, or the byte count a short transfer moves
    // (given as a positive number). Empty: every transfer moves everything.
    std::deque<int> writeScript;
    std::deque<FakeBulkRead> reads; // empty: a time-out
    int controlResult = 0;

    // Recorded.
    int initCalls = 0;
    int exitCalls = 0;
    std::vector<int> opened;        // device indexes, probes included
    int closes = 0;
    int serialReads = 0;
    int productReads = 0;
    std::vector<int> detached, attached, claimed, released;
    struct Transfer
    {
        uint8_t endpoint;
        std::string bytes;
        unsigned timeoutMs;
    };
    std::vector<Transfer> writes;
    std::vector<unsigned> readTimeouts;
    std::vector<int> readLengths;
    struct Control
    {
        uint8_t requestType, request;
        uint16_t value, index, length;
        unsigned timeoutMs;
    };
    std::vector<Control> controls;
    int openHandles = 0;
    int listedDevices = 0; // held by lists not yet freed
    // Transfers on a handle that was not open when they began: with the
    // real library, a use of freed memory.
    std::atomic<int> transfersOnClosedHandles{0};
    // Runs first in every bulk transfer, outside any state of the fake (a
    // test holds a transfer in flight with it).
    std::function<void()> beforeBulkTransfer;
    // Counts a transfer on a handle that is not open.
    void noteTransfer(usb::UsbHandle handle);

    int init() override;
    void exit() override;
    int getDeviceList(std::vector<usb::UsbDevice> &list) override;
    void freeDeviceList(std::vector<usb::UsbDevice> &list) override;
    int deviceDescriptor(usb::UsbDevice device, usb::UsbDeviceDescriptor &out) override;
    uint8_t busNumber(usb::UsbDevice device) override;
    uint8_t deviceAddress(usb::UsbDevice device) override;
    bool isHighSpeed(usb::UsbDevice) override { return false; }
    int open(usb::UsbDevice device, usb::UsbHandle &handle) override;
    void close(usb::UsbHandle handle) override;
    int stringDescriptorAscii(usb::UsbHandle handle, uint8_t index, unsigned char *data,
                              int length) override;
    int kernelDriverActive(usb::UsbHandle handle, int interfaceNumber) override;
    int detachKernelDriver(usb::UsbHandle handle, int interfaceNumber) override;
    int attachKernelDriver(usb::UsbHandle handle, int interfaceNumber) override;
    int claimInterface(usb::UsbHandle handle, int interfaceNumber) override;
    int releaseInterface(usb::UsbHandle handle, int interfaceNumber) override;
    int bulkTransfer(usb::UsbHandle handle, uint8_t endpoint, unsigned char *data, int length,
                     int &transferred, unsigned timeoutMs) override;
    int controlTransfer(usb::UsbHandle handle, uint8_t requestType, uint8_t request,
                        uint16_t value, uint16_t index, unsigned char *data, uint16_t length,
                        unsigned timeoutMs) override;
    std::string errorText(int code) override;

    // The device index behind a handle or list entry.
    int indexOf(void *p) const;

private:
    usb::UsbBackend *m_previous = nullptr;
    // Stable addresses that stand for devices and handles.
    std::vector<char> m_tokens = std::vector<char>(64);
    std::map<void *, int> m_openCount; // opens not yet closed, per handle
};

} // namespace fakes
