#pragma once

// The USB layer under UsbTransfer: the operations of the board's USB kit that
// the transport relies on, with a libusb-1.0 implementation and room for a
// test backend. Devices are enumerated by vendor; the transport picks its
// board by vendor and product.

#include <cstdint>
#include <memory>
#include <string>

#include "transfer/transfer_global.h"

namespace transfer::usb {

constexpr uint16_t kVendorId = 0x04B4;
constexpr uint16_t kProductId = 0x1004;
// lastError() of an endpoint whose transfer has not completed yet.
constexpr uint32_t kXferPending = 997;
constexpr int kStatusTextSize = 128;

// One transfer in flight; owned by its endpoint until finishDataXfer or
// abort.
struct Xfer;

class TRANSFER_API UsbEndpoint {
public:
    virtual ~UsbEndpoint();
    virtual uint8_t address() const = 0;
    virtual void setXferSize(uint32_t bytes) = 0;
    virtual uint32_t xferSize() const = 0;
    // Starts one transfer of length bytes out of or into buffer, which must
    // stay valid until the transfer is finished or aborted. Null when it
    // could not start; the statuses below say why.
    virtual Xfer *beginDataXfer(uint8_t *buffer, int32_t length) = 0;
    // True once the transfer has completed, whatever its outcome; false
    // after ms with lastError() kXferPending while it is still on its way.
    virtual bool waitForXfer(Xfer *xfer, unsigned ms) = 0;
    // The count transferred in length; true when the transfer succeeded.
    // Releases xfer.
    virtual bool finishDataXfer(int32_t &length, Xfer *xfer) = 0;
    // Cancels what is in flight, waits for the cancellation and releases it.
    virtual void abort() = 0;
    // Clears a halt of the endpoint.
    virtual bool reset() = 0;
    virtual uint32_t systemStatus() const = 0; // 0 when the last call went through
    virtual int32_t usbStatus() const = 0;     // 0 or the USB layer's error code
    virtual uint32_t lastError() const = 0;
};

class TRANSFER_API UsbDevice {
public:
    virtual ~UsbDevice();
    // Every device of the board vendor, whatever its product.
    virtual int deviceCount() = 0;
    virtual bool open(int index) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Known after open(index), also when the open itself failed.
    virtual uint16_t vendorId() const = 0;
    virtual uint16_t productId() const = 0;
    virtual bool isHighSpeed() const = 0;
    virtual std::string devicePath() const = 0;
    // Without opening: bus and port numbers ("1-2.4").
    virtual std::string devicePathAt(int index) = 0;
    // Why the last open failed, as the USB layer says it; empty otherwise.
    virtual std::string openError() const = 0;
    virtual bool setAltInterface(uint8_t setting) = 0;
    // Null when the open device has no such endpoint; owned by the device.
    virtual UsbEndpoint *endpointOf(uint8_t address) = 0;
    virtual bool reEnumerate() = 0;
    // The text for a usbStatus() value, terminated, in kStatusTextSize bytes.
    virtual void statusText(int32_t status, char *text) = 0;
};

class TRANSFER_API UsbBackend {
public:
    virtual ~UsbBackend();
    virtual std::unique_ptr<UsbDevice> makeDevice() = 0;
};

// The backend every USB transport and list uses from now on; null puts the
// libusb one back.
TRANSFER_API void setUsbBackend(std::shared_ptr<UsbBackend> backend);
TRANSFER_API std::unique_ptr<UsbDevice> makeUsbDevice();

} // namespace transfer::usb
