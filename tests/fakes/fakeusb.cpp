// The fake USB bus. Waits never take wall time: a pending transfer says so
// at once, and the waits asked for are recorded instead.

#include "fakes/fakeusb.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace fakes {

namespace usb = transfer::usb;

namespace {

// Simulates USB transfers in memory, steered by one State that the bus, its devices and their
// endpoints share through a shared_ptr and guard with its mutex. A device opened by index builds
// its endpoints from the chosen entry. A transfer then goes through begin, wait and finish: begin
// fixes the outcome from the endpoint's script, wait moves the bytes, and finish reports the count
// and frees the transfer. Bytes sent out are recorded and may be handed to the board function,
// whose replies are queued for later IN transfers.
constexpr int32_t kFailedStatus = -9; // a stall, in the USB layer's numbering

// A transfer between begin and finish. done stays 0 until complete() has moved the bytes, so a
// finish without a wait reports length 0.
struct FakeXfer {
    uint8_t *buffer = nullptr;
    int32_t length = 0;
    XferOutcome outcome = XferOutcome::Complete;
    int32_t done = 0;
};

// Holds at most one transfer and owns it. The usb::Xfer pointer given out is really a FakeXfer, so
// a caller may pass it back but must not look inside it.
class FakeEndpoint final : public usb::UsbEndpoint {
public:
    FakeEndpoint(std::shared_ptr<FakeUsbBus::State> state, uint8_t address)
        : m_state(std::move(state)), m_address(address)
    {
    }
    ~FakeEndpoint() override { delete m_xfer; }

    uint8_t address() const override { return m_address; }
    void setXferSize(uint32_t bytes) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        // Sizes are kept by address in the shared state, not in the endpoint, so they outlast a
        // close and can be read by the test.
        m_state->xferSizes[m_address] = bytes;
    }
    uint32_t xferSize() const override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        auto it = m_state->xferSizes.find(m_address);
        return it == m_state->xferSizes.end() ? 0 : it->second;
    }

    // Frees an unfinished transfer first, which makes its pointer invalid. The outcome is settled
    // here and not at the wait: a reply queued after this call does not turn a Pending transfer
    // into a Complete one.
    usb::Xfer *beginDataXfer(uint8_t *buffer, int32_t length) override
    {
        delete m_xfer;
        m_xfer = nullptr;
        XferOutcome outcome = XferOutcome::Complete;
        {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            auto &queue = m_state->scripts[m_address];
            if (!queue.empty()) {
                // A scripted outcome serves one begin and wins over the state of the reply queue.
                // Once the script has run out, transfers complete again, except reads with nothing
                // queued.
                outcome = queue.front();
                queue.pop_front();
            } else if (isIn() && m_state->inQueue[m_address].empty()) {
                outcome = XferOutcome::Pending; // nothing to read: the board is silent
            }
        }
        m_lastError = 0;
        if (outcome == XferOutcome::NoContext) {
            m_usbStatus = kFailedStatus;
            return nullptr;
        }
        // BeginStatus still returns a transfer, so the caller has to look at usbStatus() to notice
        // the failure; NoContext returns null.
        m_usbStatus = outcome == XferOutcome::BeginStatus ? kFailedStatus : 0;
        m_xfer = new FakeXfer{buffer, length, outcome, 0};
        return reinterpret_cast<usb::Xfer *>(m_xfer);
    }

    bool waitForXfer(usb::Xfer *xfer, unsigned ms) override
    {
        auto *x = reinterpret_cast<FakeXfer *>(xfer);
        {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            // Recorded before the pointer is checked, so waits on a null or stale transfer count
            // too.
            m_state->waits.push_back(ms);
        }
        if (!x || x != m_xfer)
            return false;
        if (x->outcome == XferOutcome::Pending) {
            // The transfer stays in place after a pending wait. It goes with abort(), a finish,
            // the next begin or the endpoint itself.
            m_lastError = usb::kXferPending;
            m_usbStatus = kFailedStatus;
            return false;
        }
        complete(*x);
        return true;
    }

    bool finishDataXfer(int32_t &length, usb::Xfer *xfer) override
    {
        auto *x = reinterpret_cast<FakeXfer *>(xfer);
        if (!x || x != m_xfer)
            return false;
        // BeginStatus and FinishFails may have moved bytes during the wait, yet both end as
        // failures here, with length still set to the count moved.
        const bool ok = x->outcome == XferOutcome::Complete;
        length = x->done;
        m_usbStatus = ok ? 0 : kFailedStatus;
        delete m_xfer;
        m_xfer = nullptr;
        return ok;
    }

    void abort() override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        ++m_state->aborts;
        delete m_xfer;
        m_xfer = nullptr;
    }

    bool reset() override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        ++m_state->resets;
        return true;
    }

    uint32_t systemStatus() const override { return m_usbStatus == 0 ? 0 : 1; }
    int32_t usbStatus() const override { return m_usbStatus; }
    uint32_t lastError() const override { return m_lastError; }

private:
    bool isIn() const { return m_address & 0x80; }

    // Moves the bytes for one successful wait. Waiting twice on the same IN transfer would take a
    // second reply from the queue.
    void complete(FakeXfer &x)
    {
        std::vector<std::pair<uint8_t, Bytes>> replies;
        {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            if (isIn()) {
                auto &queue = m_state->inQueue[m_address];
                if (!queue.empty()) {
                    const Bytes &next = queue.front();
                    // One read takes one reply. A reply of 64 bytes read into a 16-byte buffer
                    // gives done = 16, and the other 48 bytes are dropped with the queue entry.
                    x.done = int32_t(std::min<size_t>(next.size(), size_t(x.length)));
                    std::memcpy(x.buffer, next.data(), size_t(x.done));
                    queue.pop_front();
                }
                // With a scripted Complete and an empty queue, done is still 0: a successful read
                // of no bytes.
                return;
            }
            Bytes bytes(x.buffer, x.buffer + x.length);
            m_state->written[m_address].push_back(bytes);
            x.done = x.length;
            // The board hears of fully successful transfers only. A FinishFails write is recorded
            // in written but gets no reply.
            if (x.outcome == XferOutcome::Complete && m_state->board) {
                const uint8_t in = m_address == 0x06 ? 0x88 : 0x84;
                // The board runs with the state's mutex held, so it must not call the bus's own
                // methods: the mutex is not recursive and they would lock it again.
                for (Bytes &reply : m_state->board(m_address, bytes))
                    replies.emplace_back(in, std::move(reply));
            }
            for (auto &r : replies)
                m_state->inQueue[r.first].push_back(std::move(r.second));
        }
    }

    std::shared_ptr<FakeUsbBus::State> m_state;
    uint8_t m_address;
    FakeXfer *m_xfer = nullptr;
    int32_t m_usbStatus = 0;
    uint32_t m_lastError = 0;
};

// A device that reads its identity from the bus's list on open. The entry is copied into m_info,
// so devices added later do not disturb an open one.
class FakeDevice final : public usb::UsbDevice {
public:
    explicit FakeDevice(std::shared_ptr<FakeUsbBus::State> state) : m_state(std::move(state)) {}
    ~FakeDevice() override { close(); }

    int deviceCount() override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        int n = 0;
        // Counts with the same vendor filter as at(), so indexes from 0 to the count less one are
        // valid. With one foreign device listed before two board devices, the count is 2 and index
        // 0 is the second entry.
        for (const FakeUsbInfo &d : m_state->devices)
            n += d.vendor == usb::kVendorId;
        return n;
    }

    bool open(int index) override
    {
        close();
        const FakeUsbInfo *info = at(index);
        if (!info)
            return false;
        m_info = *info;
        // Set before the refusal below, so the IDs and openError() can be read after an open that
        // failed.
        m_known = true;
        if (m_info.openFails)
            return false;
        m_open = true;
        for (uint8_t address : m_info.endpoints)
            m_endpoints[address] = std::make_unique<FakeEndpoint>(m_state, address);
        std::lock_guard<std::mutex> lock(m_state->mutex);
        ++m_state->openDevices;
        return true;
    }

    void close() override
    {
        // Pointers obtained from endpointOf() end here.
        m_endpoints.clear();
        // Guarded by m_open because open() and the destructor also call close(); the count drops
        // once for each successful open. m_info is kept, so the IDs stay readable.
        if (m_open) {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            --m_state->openDevices;
        }
        m_open = false;
    }

    bool isOpen() const override { return m_open; }
    uint16_t vendorId() const override { return m_known ? m_info.vendor : 0; }
    uint16_t productId() const override { return m_known ? m_info.product : 0; }
    bool isHighSpeed() const override { return m_info.highSpeed; }
    std::string devicePath() const override { return m_open ? m_info.path : std::string(); }
    std::string openError() const override
    {
        return m_known && m_info.openFails ? "Access denied (insufficient permissions)" : "";
    }
    std::string devicePathAt(int index) override
    {
        const FakeUsbInfo *info = at(index);
        return info ? info->path : std::string();
    }
    bool setAltInterface(uint8_t setting) override { return m_open && setting == 0; }
    usb::UsbEndpoint *endpointOf(uint8_t address) override
    {
        auto it = m_endpoints.find(address);
        return it == m_endpoints.end() ? nullptr : it->second.get();
    }
    bool reEnumerate() override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        ++m_state->reEnumerations;
        return true;
    }
    void statusText(int32_t status, char *text) override
    {
        std::snprintf(text, usb::kStatusTextSize, "fake usb status %d", int(status));
    }

private:
    // The index-th device of the board vendor.
    const FakeUsbInfo *at(int index)
    {
        // Takes the mutex itself, so callers must not already hold it.
        std::lock_guard<std::mutex> lock(m_state->mutex);
        int i = 0;
        for (const FakeUsbInfo &d : m_state->devices) {
            if (d.vendor != usb::kVendorId)
                continue;
            if (i++ == index)
                return &d;
        }
        return nullptr;
    }

    std::shared_ptr<FakeUsbBus::State> m_state;
    FakeUsbInfo m_info;
    bool m_known = false;
    bool m_open = false;
    std::map<uint8_t, std::unique_ptr<FakeEndpoint>> m_endpoints;
};

} // namespace

FakeUsbBus::FakeUsbBus() : m_state(std::make_shared<State>()) {}

std::unique_ptr<usb::UsbDevice> FakeUsbBus::makeDevice()
{
    // The device shares the state, so it may outlive the bus object.
    return std::make_unique<FakeDevice>(m_state);
}

void FakeUsbBus::addDevice(const FakeUsbInfo &info)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->devices.push_back(info);
}

void FakeUsbBus::script(uint8_t endpoint, std::initializer_list<XferOutcome> outcomes)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    auto &queue = m_state->scripts[endpoint];
    // Adds to what is left of an earlier script instead of replacing it.
    queue.insert(queue.end(), outcomes.begin(), outcomes.end());
}

void FakeUsbBus::queueIn(uint8_t endpoint, const Bytes &bytes)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->inQueue[endpoint].push_back(bytes);
}

void FakeUsbBus::setBoard(std::function<std::vector<Bytes>(uint8_t, const Bytes &)> board)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->board = std::move(board);
}

} // namespace fakes
