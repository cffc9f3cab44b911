// The FTDI device calls over libftdi1. The device list comes from libusb
// (libftdi1 finds devices only by exact ids); each open makes its own
// libftdi1 context and finds the listed device again by bus and address.

#include "platform/usb/ftdidevices.h"

#include <ftdi.h>
#include <libusb.h>

#include <memory>

namespace usb {

namespace {

// Devices under this vendor id are listed whatever their product id; others need an entry in
// extraIds.
constexpr uint16_t kFtdiVendor = 0x0403;
// Short, since a read only collects what the chip already holds.
constexpr int kReadTimeoutMs = 5;

// One row of the last device list. It keeps bus and address instead of a libusb pointer, because
// the context that made the list is freed when createDeviceInfoList returns and open searches with
// a new one.
struct Listed
{
    uint8_t bus = 0;
    uint8_t address = 0;
    FtdiDeviceDetail detail;
};

// Lets Context free the libftdi1 context on each early return; only open releases one to its
// caller.
struct ContextFree
{
    void operator()(ftdi_context *c) const { ftdi_free(c); }
};
using Context = std::unique_ptr<ftdi_context, ContextFree>;

// Runs f on the libusb device at bus/address in the context's own list.
template <class F>
int withDevice(ftdi_context *ftdi, uint8_t bus, uint8_t address, F f)
{
    libusb_device **list = nullptr;
    const ssize_t n = libusb_get_device_list(ftdi->usb_ctx, &list);
    if (n < 0)
        return int(n);
    // Stays the result when nothing matches, for instance after the device was unplugged between
    // listing and opening.
    int rc = LIBUSB_ERROR_NO_DEVICE;
    for (ssize_t i = 0; i < n; ++i) {
        if (libusb_get_bus_number(list[i]) == bus && libusb_get_device_address(list[i]) == address) {
            // f must run before the list is freed, since the list's reference keeps the device
            // valid. A device that f opens is then held by its own handle.
            rc = f(list[i]);
            break;
        }
    }
    libusb_free_device_list(list, 1);
    return rc;
}

class LibftdiBackend : public FtdiBackend
{
public:
    int createDeviceInfoList(const std::vector<uint32_t> &extraIds, uint32_t &count) override
    {
        // Cleared before anything can fail, so after an error count is 0 and indexes from the
        // earlier list are refused.
        m_listed.clear();
        count = 0;
        Context ftdi(ftdi_new());
        if (!ftdi)
            return -1;
        libusb_device **list = nullptr;
        const ssize_t n = libusb_get_device_list(ftdi->usb_ctx, &list);
        if (n < 0)
            return int(n);
        for (ssize_t i = 0; i < n; ++i) {
            libusb_device_descriptor d{};
            // A device with an unreadable descriptor is left out, so an index counts the listed
            // devices and not the devices on the bus.
            if (libusb_get_device_descriptor(list[i], &d) < 0)
                continue;
            // Vendor 0x0403 with product 0x6001 packs to 0x04036001, the same layout the entries
            // of extraIds use.
            const uint32_t id = uint32_t(d.idVendor) << 16 | d.idProduct;
            bool wanted = d.idVendor == kFtdiVendor;
            for (uint32_t extra : extraIds)
                wanted = wanted || (extra >> 16 == d.idVendor && (extra & 0xFFFF) == d.idProduct);
            if (!wanted)
                continue;
            Listed l;
            l.bus = libusb_get_bus_number(list[i]);
            l.address = libusb_get_device_address(list[i]);
            l.detail.id = id;
            l.detail.type = ftdiChipType(d.bcdDevice, d.iSerialNumber != 0);
            // The speeds are ordered, so anything faster than high speed gets the flag too.
            l.detail.flags = libusb_get_device_speed(list[i]) >= LIBUSB_SPEED_HIGH ? 0x2 : 0;
            // Bus 3, address 7 gives 0x307.
            l.detail.locId = uint32_t(l.bus) << 8 | l.address;
            // Without access to the device the strings stay empty; it can
            // still be chosen by id.
            char description[128] = {};
            char serial[128] = {};
            // The manufacturer is not asked for. The two strings are taken together: if the call
            // fails for either one, both stay empty.
            if (ftdi_usb_get_strings(ftdi.get(), list[i], nullptr, 0, description,
                                     sizeof description, serial, sizeof serial) == 0) {
                l.detail.description = description;
                l.detail.serialNumber = serial;
            }
            m_listed.push_back(l);
        }
        // Must come before ftdi goes out of scope, because the devices belong to its libusb
        // context.
        libusb_free_device_list(list, 1);
        count = uint32_t(m_listed.size());
        return 0;
    }

    int deviceInfoDetail(uint32_t index, FtdiDeviceDetail &detail) override
    {
        if (index >= m_listed.size())
            return -1;
        detail = m_listed[index].detail;
        return 0;
    }

    int open(uint32_t index, FtdiHandle &handle) override
    {
        // The handle is null on each failing path, and set only once the device is open.
        handle = nullptr;
        if (index >= m_listed.size())
            return -1;
        Context ftdi(ftdi_new());
        if (!ftdi)
            return -1;
        // The kernel's serial driver gets the device (and its tty node) back
        // on close.
        ftdi->module_detach_mode = AUTO_DETACH_REATACH_SIO_MODULE;
        // The index refers to the latest createDeviceInfoList call. A device that has changed
        // address since then is not found, and the caller gets LIBUSB_ERROR_NO_DEVICE.
        const Listed &l = m_listed[index];
        const int rc = withDevice(ftdi.get(), l.bus, l.address,
                                  [&](libusb_device *d) { return ftdi_usb_open_dev(ftdi.get(), d); });
        if (rc < 0)
            return rc;
        ftdi->usb_read_timeout = kReadTimeoutMs;
        // From here the caller owns the context, and close is what frees it.
        handle = ftdi.release();
        return 0;
    }

    int close(FtdiHandle handle) override
    {
        auto *ftdi = static_cast<ftdi_context *>(handle);
        if (!ftdi)
            return 0;
        // The context is freed whatever the close returns, so the handle must not be used again
        // even after an error status.
        const int rc = ftdi_usb_close(ftdi);
        ftdi_free(ftdi);
        return rc;
    }

    int read(FtdiHandle handle, char *data, int length) override
    {
        return ftdi_read_data(static_cast<ftdi_context *>(handle),
                              reinterpret_cast<unsigned char *>(data), length);
    }

    int write(FtdiHandle handle, const char *data, int length) override
    {
        return ftdi_write_data(static_cast<ftdi_context *>(handle),
                               reinterpret_cast<const unsigned char *>(data), length);
    }

private:
    std::vector<Listed> m_listed;
};

// Null stands for the libftdi1 backend. As a function-local static it is ready even when used
// during static initialisation.
FtdiBackend *&installed()
{
    static FtdiBackend *backend = nullptr;
    return backend;
}

} // namespace

uint32_t ftdiChipType(uint16_t bcdDevice, bool hasSerialIndex)
{
    switch (bcdDevice) {
    case 0x400:
        return TYPE_BM;
    case 0x200:
        // AM and BM chips can both report 0x200; a BM does so when it has no serial number string,
        // so that index decides.
        return hasSerialIndex ? TYPE_AM : TYPE_BM;
    case 0x500:
        return TYPE_2232C;
    case 0x600:
        return TYPE_R;
    case 0x700:
        return TYPE_2232H;
    case 0x800:
        return TYPE_4232H;
    case 0x900:
        return TYPE_232H;
    case 0x1000:
        return TYPE_230X;
    default:
        return TYPE_BM;
    }
}

FtdiBackend &ftdiBackend()
{
    // Built on the first call and shared by all callers, as is its device list: a new listing
    // renumbers the indexes for everyone.
    static LibftdiBackend real;
    FtdiBackend *b = installed();
    return b ? *b : real;
}

FtdiBackend *setFtdiBackend(FtdiBackend *backend)
{
    // Null when none was installed; passing the returned value back later restores the earlier
    // state.
    FtdiBackend *old = installed();
    installed() = backend;
    return old;
}

} // namespace usb
