// The USB layer on libusb-1.0: devices of the board vendor in libusb's order,
// interface 0 claimed at open, and each package one asynchronous transfer
// driven by libusb's event handling while the caller waits.

#include "transfer/usb/usbdevice.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>

#include <libusb.h>

namespace transfer::usb {

UsbEndpoint::~UsbEndpoint() = default;
UsbDevice::~UsbDevice() = default;
UsbBackend::~UsbBackend() = default;

namespace {

// One process-wide libusb context, made on first use and kept.
libusb_context *context()
{
    static libusb_context *ctx = [] {
        libusb_context *c = nullptr;
        return libusb_init(&c) == 0 ? c : nullptr;
    }();
    return ctx;
}

// What the completion callback writes. It outlives an endpoint only when a
// cancellation never completed, and is then left behind on purpose.
struct XferState {
    int completed = 0;
};

int32_t statusOf(libusb_transfer_status status)
{
    switch (status) {
    case LIBUSB_TRANSFER_COMPLETED:
        return 0;
    case LIBUSB_TRANSFER_TIMED_OUT:
        return LIBUSB_ERROR_TIMEOUT;
    case LIBUSB_TRANSFER_STALL:
        return LIBUSB_ERROR_PIPE;
    case LIBUSB_TRANSFER_NO_DEVICE:
        return LIBUSB_ERROR_NO_DEVICE;
    case LIBUSB_TRANSFER_OVERFLOW:
        return LIBUSB_ERROR_OVERFLOW;
    case LIBUSB_TRANSFER_CANCELLED:
        return LIBUSB_ERROR_INTERRUPTED;
    default:
        return LIBUSB_ERROR_IO;
    }
}

void LIBUSB_CALL onTransferDone(libusb_transfer *transfer)
{
    static_cast<XferState *>(transfer->user_data)->completed = 1;
}

// Runs libusb's events until the transfer completes or ms pass.
bool waitCompleted(XferState &state, unsigned ms)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (!state.completed) {
        const auto left =
            std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            break;
        timeval tv{long(left / 1000000), long(left % 1000000)};
        const int rc = libusb_handle_events_timeout_completed(context(), &tv, &state.completed);
        if (rc < 0 && rc != LIBUSB_ERROR_INTERRUPTED)
            break;
    }
    return state.completed != 0;
}

class LibusbEndpoint final : public UsbEndpoint {
public:
    LibusbEndpoint(libusb_device_handle *handle, uint8_t address, uint8_t kind)
        : m_handle(handle), m_address(address), m_kind(kind)
    {
    }
    ~LibusbEndpoint() override { abort(); }

    uint8_t address() const override { return m_address; }
    void setXferSize(uint32_t bytes) override { m_xferSize = bytes; }
    uint32_t xferSize() const override { return m_xferSize; }

    Xfer *beginDataXfer(uint8_t *buffer, int32_t length) override
    {
        abort();
        m_lastError = 0;
        libusb_transfer *t = libusb_alloc_transfer(0);
        if (!t) {
            setStatus(LIBUSB_ERROR_NO_MEM);
            return nullptr;
        }
        m_state = new XferState;
        if (m_kind == LIBUSB_TRANSFER_TYPE_INTERRUPT)
            libusb_fill_interrupt_transfer(t, m_handle, m_address, buffer, length, onTransferDone,
                                           m_state, 0);
        else
            libusb_fill_bulk_transfer(t, m_handle, m_address, buffer, length, onTransferDone,
                                      m_state, 0);
        const int rc = libusb_submit_transfer(t);
        if (rc != 0) {
            libusb_free_transfer(t);
            delete m_state;
            m_state = nullptr;
            setStatus(rc);
            return nullptr;
        }
        m_transfer = t;
        setStatus(0);
        return reinterpret_cast<Xfer *>(t);
    }

    bool waitForXfer(Xfer *xfer, unsigned ms) override
    {
        if (!xfer || reinterpret_cast<libusb_transfer *>(xfer) != m_transfer) {
            setStatus(LIBUSB_ERROR_INVALID_PARAM);
            return false;
        }
        if (waitCompleted(*m_state, ms)) {
            m_lastError = 0;
            return true;
        }
        m_lastError = kXferPending;
        m_usbStatus = LIBUSB_ERROR_TIMEOUT;
        return false;
    }

    bool finishDataXfer(int32_t &length, Xfer *xfer) override
    {
        if (!xfer || reinterpret_cast<libusb_transfer *>(xfer) != m_transfer ||
            !m_state->completed) {
            setStatus(LIBUSB_ERROR_INVALID_PARAM);
            return false;
        }
        const int32_t status = statusOf(m_transfer->status);
        length = m_transfer->actual_length;
        release();
        setStatus(status);
        return status == 0;
    }

    void abort() override
    {
        if (!m_transfer)
            return;
        if (!m_state->completed && libusb_cancel_transfer(m_transfer) == 0)
            waitCompleted(*m_state, kCancelWaitMs);
        if (!m_state->completed) {
            // libusb still owns it; freeing now would let the callback write
            // into freed memory.
            m_transfer = nullptr;
            m_state = nullptr;
            return;
        }
        release();
    }

    bool reset() override
    {
        const int rc = libusb_clear_halt(m_handle, m_address);
        setStatus(rc);
        return rc == 0;
    }

    uint32_t systemStatus() const override { return m_systemStatus; }
    int32_t usbStatus() const override { return m_usbStatus; }
    uint32_t lastError() const override { return m_lastError; }

private:
    static constexpr unsigned kCancelWaitMs = 1000;

    void setStatus(int32_t usbStatus)
    {
        m_usbStatus = usbStatus;
        m_systemStatus = usbStatus == 0 ? 0 : 1;
    }

    void release()
    {
        libusb_free_transfer(m_transfer);
        delete m_state;
        m_transfer = nullptr;
        m_state = nullptr;
    }

    libusb_device_handle *m_handle;
    uint8_t m_address;
    uint8_t m_kind;
    uint32_t m_xferSize = 0;
    libusb_transfer *m_transfer = nullptr;
    XferState *m_state = nullptr;
    uint32_t m_systemStatus = 0;
    int32_t m_usbStatus = 0;
    uint32_t m_lastError = 0;
};

std::string pathOf(libusb_device *device)
{
    uint8_t ports[8] = {};
    const int n = libusb_get_port_numbers(device, ports, sizeof ports);
    std::string path = std::to_string(libusb_get_bus_number(device));
    for (int i = 0; i < n; ++i)
        path += (i == 0 ? "-" : ".") + std::to_string(ports[i]);
    return path;
}

class LibusbDevice final : public UsbDevice {
public:
    ~LibusbDevice() override { close(); }

    int deviceCount() override
    {
        int count = 0;
        forEachVendorDevice([&](libusb_device *, int) {
            ++count;
            return false;
        });
        return count;
    }

    bool open(int index) override
    {
        close();
        m_openError.clear();
        m_vendor = m_product = 0;
        m_highSpeed = false;
        m_path.clear();
        libusb_device *device = deviceAt(index);
        if (!device) {
            m_openError = libusb_strerror(LIBUSB_ERROR_NOT_FOUND);
            return false;
        }
        libusb_device_descriptor desc{};
        libusb_get_device_descriptor(device, &desc);
        m_vendor = desc.idVendor;
        m_product = desc.idProduct;
        m_highSpeed = libusb_get_device_speed(device) >= LIBUSB_SPEED_HIGH;
        m_path = pathOf(device);
        int rc = libusb_open(device, &m_handle);
        if (rc == 0) {
            libusb_set_auto_detach_kernel_driver(m_handle, 1);
            rc = libusb_claim_interface(m_handle, 0);
            if (rc != 0) {
                libusb_close(m_handle);
                m_handle = nullptr;
            }
        }
        if (rc != 0) {
            m_openError = libusb_strerror(rc);
            libusb_unref_device(device);
            return false;
        }
        m_device = device;
        readEndpoints();
        return true;
    }

    void close() override
    {
        m_endpoints.clear();
        if (m_handle) {
            libusb_release_interface(m_handle, 0);
            libusb_close(m_handle);
            m_handle = nullptr;
        }
        if (m_device) {
            libusb_unref_device(m_device);
            m_device = nullptr;
        }
    }

    bool isOpen() const override { return m_handle != nullptr; }
    uint16_t vendorId() const override { return m_vendor; }
    uint16_t productId() const override { return m_product; }
    bool isHighSpeed() const override { return m_highSpeed; }
    std::string devicePath() const override { return m_path; }
    std::string openError() const override { return m_openError; }

    std::string devicePathAt(int index) override
    {
        std::string path;
        if (libusb_device *device = deviceAt(index)) {
            path = pathOf(device);
            libusb_unref_device(device);
        }
        return path;
    }

    bool setAltInterface(uint8_t setting) override
    {
        return m_handle && libusb_set_interface_alt_setting(m_handle, 0, setting) == 0;
    }

    UsbEndpoint *endpointOf(uint8_t address) override
    {
        auto it = m_endpoints.find(address);
        return it == m_endpoints.end() ? nullptr : it->second.get();
    }

    bool reEnumerate() override { return m_handle && libusb_reset_device(m_handle) == 0; }

    void statusText(int32_t status, char *text) override
    {
        std::snprintf(text, kStatusTextSize, "%s", libusb_strerror(status));
    }

private:
    // f(device, index) returns true to stop; the list is freed afterwards.
    template <typename F>
    void forEachVendorDevice(F f)
    {
        libusb_context *ctx = context();
        if (!ctx)
            return;
        libusb_device **list = nullptr;
        const ssize_t n = libusb_get_device_list(ctx, &list);
        int index = 0;
        for (ssize_t i = 0; i < n; ++i) {
            libusb_device_descriptor desc{};
            if (libusb_get_device_descriptor(list[i], &desc) != 0 || desc.idVendor != kVendorId)
                continue;
            if (f(list[i], index++))
                break;
        }
        if (n >= 0)
            libusb_free_device_list(list, 1);
    }

    // A referenced device, or null.
    libusb_device *deviceAt(int index)
    {
        libusb_device *found = nullptr;
        forEachVendorDevice([&](libusb_device *device, int i) {
            if (i != index)
                return false;
            found = libusb_ref_device(device);
            return true;
        });
        return found;
    }

    void readEndpoints()
    {
        libusb_config_descriptor *config = nullptr;
        if (libusb_get_active_config_descriptor(m_device, &config) != 0)
            return;
        if (config->bNumInterfaces > 0 && config->interface[0].num_altsetting > 0) {
            const libusb_interface_descriptor &alt = config->interface[0].altsetting[0];
            for (int i = 0; i < alt.bNumEndpoints; ++i) {
                const libusb_endpoint_descriptor &ep = alt.endpoint[i];
                const uint8_t kind = ep.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK;
                m_endpoints[ep.bEndpointAddress] =
                    std::make_unique<LibusbEndpoint>(m_handle, ep.bEndpointAddress, kind);
            }
        }
        libusb_free_config_descriptor(config);
    }

    libusb_device *m_device = nullptr;
    libusb_device_handle *m_handle = nullptr;
    uint16_t m_vendor = 0;
    uint16_t m_product = 0;
    bool m_highSpeed = false;
    std::string m_path;
    std::string m_openError;
    std::map<uint8_t, std::unique_ptr<LibusbEndpoint>> m_endpoints;
};

class LibusbBackend final : public UsbBackend {
public:
    std::unique_ptr<UsbDevice> makeDevice() override { return std::make_unique<LibusbDevice>(); }
};

std::mutex g_backendMutex;
std::shared_ptr<UsbBackend> g_backend;

} // namespace

void setUsbBackend(std::shared_ptr<UsbBackend> backend)
{
    std::lock_guard<std::mutex> lock(g_backendMutex);
    g_backend = std::move(backend);
}

std::unique_ptr<UsbDevice> makeUsbDevice()
{
    std::shared_ptr<UsbBackend> backend;
    {
        std::lock_guard<std::mutex> lock(g_backendMutex);
        backend = g_backend;
    }
    if (!backend)
        return LibusbBackend().makeDevice();
    return backend->makeDevice();
}

} // namespace transfer::usb
