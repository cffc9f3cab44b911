// The libusb-1.0 form of the USB seam: each call is the library's own, on
// its default context.

#include "platform/usb/usbbackend.h"

#include <libusb.h>

namespace usb {

namespace {

// These casts only fit pointers this backend handed out. A device or handle obtained from another
// backend must not be passed in after a switch.
libusb_device *dev(UsbDevice d) { return static_cast<libusb_device *>(d); }
libusb_device_handle *hnd(UsbHandle h) { return static_cast<libusb_device_handle *>(h); }

// Keeps no state of its own. The null context means libusb's default one, so init must succeed
// before the other calls, and each successful init needs a matching exit.
class LibusbBackend : public UsbBackend
{
public:
    int init() override { return libusb_init(nullptr); }
    void exit() override { libusb_exit(nullptr); }

    int getDeviceList(std::vector<UsbDevice> &devices) override
    {
        // This drops the old pointers without releasing them, so a list that is still held has to
        // go through freeDeviceList first.
        devices.clear();
        libusb_device **list = nullptr;
        const ssize_t n = libusb_get_device_list(nullptr, &list);
        if (n < 0)
            return int(n);
        for (ssize_t i = 0; i < n; ++i)
            devices.push_back(list[i]);
        // The array goes now; each device keeps its reference until
        // freeDeviceList.
        libusb_free_device_list(list, 0);
        return 0;
    }

    void freeDeviceList(std::vector<UsbDevice> &devices) override
    {
        // Gives back the reference kept by getDeviceList. A device that is open stays valid, as
        // its handle holds a reference of its own.
        for (UsbDevice d : devices)
            libusb_unref_device(dev(d));
        devices.clear();
    }

    int deviceDescriptor(UsbDevice device, UsbDeviceDescriptor &out) override
    {
        libusb_device_descriptor d{};
        const int rc = libusb_get_device_descriptor(dev(device), &d);
        // On failure out keeps what it held before.
        if (rc < 0)
            return rc;
        out.vendorId = d.idVendor;
        out.productId = d.idProduct;
        out.bcdDevice = d.bcdDevice;
        // These are indexes for stringDescriptorAscii, not text; 0 means the device has no such
        // string.
        out.serialIndex = d.iSerialNumber;
        out.productIndex = d.iProduct;
        return 0;
    }

    uint8_t busNumber(UsbDevice device) override { return libusb_get_bus_number(dev(device)); }
    uint8_t deviceAddress(UsbDevice device) override { return libusb_get_device_address(dev(device)); }
    bool isHighSpeed(UsbDevice device) override
    {
        // Relies on libusb ordering its speeds, so SuperSpeed devices count as high speed too.
        return libusb_get_device_speed(dev(device)) >= LIBUSB_SPEED_HIGH;
    }

    int open(UsbDevice device, UsbHandle &handle) override
    {
        libusb_device_handle *h = nullptr;
        const int rc = libusb_open(dev(device), &h);
        // Callers get a null handle with each error code, never a leftover one.
        handle = rc == 0 ? h : nullptr;
        return rc;
    }
    void close(UsbHandle handle) override { libusb_close(hnd(handle)); }

    int stringDescriptorAscii(UsbHandle handle, uint8_t index, unsigned char *data,
                              int length) override
    {
        return libusb_get_string_descriptor_ascii(hnd(handle), index, data, length);
    }
    int kernelDriverActive(UsbHandle handle, int i) override
    {
        return libusb_kernel_driver_active(hnd(handle), i);
    }
    int detachKernelDriver(UsbHandle handle, int i) override
    {
        return libusb_detach_kernel_driver(hnd(handle), i);
    }
    int attachKernelDriver(UsbHandle handle, int i) override
    {
        return libusb_attach_kernel_driver(hnd(handle), i);
    }
    int claimInterface(UsbHandle handle, int i) override { return libusb_claim_interface(hnd(handle), i); }
    int releaseInterface(UsbHandle handle, int i) override
    {
        return libusb_release_interface(hnd(handle), i);
    }
    int bulkTransfer(UsbHandle handle, uint8_t endpoint, unsigned char *data, int length,
                     int &transferred, unsigned timeoutMs) override
    {
        // Zeroed first so that a transfer that fails before it starts reports no bytes. After a
        // timeout the count can still be above 0, so callers need to look at it as well as at the
        // code.
        transferred = 0;
        return libusb_bulk_transfer(hnd(handle), endpoint, data, length, &transferred, timeoutMs);
    }
    int controlTransfer(UsbHandle handle, uint8_t requestType, uint8_t request, uint16_t value,
                        uint16_t index, unsigned char *data, uint16_t length,
                        unsigned timeoutMs) override
    {
        return libusb_control_transfer(hnd(handle), requestType, request, value, index, data,
                                       length, timeoutMs);
    }
    // The library's constant text is copied into the returned string, so the caller has nothing to
    // free.
    std::string errorText(int code) override { return libusb_strerror(code); }
};

// Holds the replacement, or null while libusb itself is in use.
UsbBackend *&installed()
{
    static UsbBackend *backend = nullptr;
    return backend;
}

} // namespace

UsbBackend &usbBackend()
{
    // Constructed on the first call, even if a replacement is installed; that alone makes no
    // libusb call.
    static LibusbBackend real;
    UsbBackend *b = installed();
    return b ? *b : real;
}

UsbBackend *setUsbBackend(UsbBackend *backend)
{
    // Only the pointer is swapped, so an installed backend must outlive its use here.
    UsbBackend *old = installed();
    installed() = backend;
    return old;
}

} // namespace usb
