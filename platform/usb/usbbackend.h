#pragma once

// The program's small seam over libusb-1.0: everything the USB connections
// ask of the library goes through one installed backend, so tests can put a
// table of fake devices behind it. Codes are libusb's (0 or a negative
// LIBUSB_ERROR_* value).

#include <cstdint>
#include <string>
#include <vector>

namespace usb {

// Opaque to callers: a libusb_device* or a fake's own record.
using UsbDevice = void *;
using UsbHandle = void *;

struct UsbDeviceDescriptor
{
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t bcdDevice = 0;
    uint8_t serialIndex = 0; // iSerialNumber
    uint8_t productIndex = 0; // iProduct
};

class UsbBackend
{
public:
    virtual ~UsbBackend() = default;

    virtual int init() = 0;
    virtual void exit() = 0;
    // Each listed device is held until freeDeviceList.
    virtual int getDeviceList(std::vector<UsbDevice> &devices) = 0;
    virtual void freeDeviceList(std::vector<UsbDevice> &devices) = 0;
    virtual int deviceDescriptor(UsbDevice device, UsbDeviceDescriptor &out) = 0;
    virtual uint8_t busNumber(UsbDevice device) = 0;
    // The device's address on its bus.
    virtual uint8_t deviceAddress(UsbDevice device) = 0;
    virtual bool isHighSpeed(UsbDevice device) = 0;

    virtual int open(UsbDevice device, UsbHandle &handle) = 0;
    virtual void close(UsbHandle handle) = 0;
    // The string descriptor in ASCII; the byte count or a negative code.
    virtual int stringDescriptorAscii(UsbHandle handle, uint8_t index, unsigned char *data,
                                      int length) = 0;
    // 1 active, 0 none, or a negative code.
    virtual int kernelDriverActive(UsbHandle handle, int interfaceNumber) = 0;
    virtual int detachKernelDriver(UsbHandle handle, int interfaceNumber) = 0;
    virtual int attachKernelDriver(UsbHandle handle, int interfaceNumber) = 0;
    virtual int claimInterface(UsbHandle handle, int interfaceNumber) = 0;
    virtual int releaseInterface(UsbHandle handle, int interfaceNumber) = 0;
    virtual int bulkTransfer(UsbHandle handle, uint8_t endpoint, unsigned char *data, int length,
                             int &transferred, unsigned timeoutMs) = 0;
    // The bytes moved or a negative code.
    virtual int controlTransfer(UsbHandle handle, uint8_t requestType, uint8_t request,
                                uint16_t value, uint16_t index, unsigned char *data,
                                uint16_t length, unsigned timeoutMs) = 0;
    virtual std::string errorText(int code) = 0;
};

// The installed backend: libusb itself unless a test installed another.
UsbBackend &usbBackend();
// Installs a backend (null puts libusb back); returns the one it replaces.
// The caller keeps ownership.
UsbBackend *setUsbBackend(UsbBackend *backend);

} // namespace usb
