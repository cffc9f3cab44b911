// The USB transport over the USB layer. A transfer that does not finish in
// time is aborted so that the next exchange starts on a clean endpoint.

#include "transfer/usbtransfer.h"

#include <cerrno>
#include <mutex>

#include "transfer/transferpackage.h"
#include "transfer/usb/usbdevice.h"
#include "utils/log/logger.h"

namespace usb = transfer::usb;

namespace {

constexpr const char *kModule = "Transfer";

// Both statuses must be zero. The read and write paths ask this right after beginDataXfer, because
// a non-null transfer alone does not prove that the start went well.
bool failed(const usb::UsbEndpoint *endpoint)
{
    return endpoint->systemStatus() != 0 || endpoint->usbStatus() != 0;
}

} // namespace

// Records the index and the transport type without touching the bus; the device is first looked
// for in openDev. The parameter block is read at once, so it must not be null.
UsbTransfer::UsbTransfer(UsbControlParam *param) : m_devIndex(param->devIndex)
{
    m_type = COMM_USB;
}

// Closes the device directly and without the mutex, so no other thread may still be inside a call
// on this object when it is destroyed.
UsbTransfer::~UsbTransfer()
{
    if (m_device)
        m_device->close();
}

int16_t UsbTransfer::getDevIndex() { return m_devIndex; }
void UsbTransfer::setDevIndex(int16_t index) { m_devIndex = index; }

// Takes the mutex itself, and openDev and closeDev call it while they already hold it, so the
// mutex has to allow a second lock by the same thread. A virtual connection counts as open even
// though it has no device object.
bool UsbTransfer::isOpen()
{
    std::lock_guard<utils::Mutex> lock(m_mutex);
    return m_virtual || (m_device && m_device->isOpen());
}

// Needs an index set beforehand. It opens that device, checks its IDs, then prepares the four
// endpoints; a failure in any of these steps ends in the shared cleanup at the bottom, which also
// forgets the index.
bool UsbTransfer::openDev()
{
    std::lock_guard<utils::Mutex> lock(m_mutex);
    if (m_virtual) {
        Logger(LogLevel::Info, kModule, "UsbTransfer::OpenDev visual index=%d", int(m_devIndex));
        return true;
    }
    if (m_devIndex == -1)
        return false;
    // A repeated open returns false but leaves the working connection and its index as they are,
    // so false here does not mean that the device is closed.
    if (isOpen()) {
        Logger(LogLevel::Info, kModule, "UsbTransfer::OpenDev already open");
        return false;
    }
    Logger(LogLevel::Info, kModule, "UsbTransfer::OpenDev:: %d", int(m_devIndex));
    m_device = usb::makeUsbDevice();
    bool ok = false;
    // With two devices on the bus the indexes 0 and 1 pass; an index of 2 skips the block, leaves
    // ok false and falls through to the cleanup.
    if (m_devIndex >= 0 && m_devIndex < m_device->deviceCount()) {
        const bool opened = m_device->open(m_devIndex);
        // The IDs are compared whether or not the open worked, so that the log can tell a board
        // that would not open from a device of another product.
        const bool ours =
            m_device->vendorId() == usb::kVendorId && m_device->productId() == usb::kProductId;
        if (ours && opened) {
            m_usbSpeed = m_device->isHighSpeed() ? USB_SPEED_HIGH : USB_SPEED_SLOW;
            setDevPath(m_device->devicePath());
            ok = true;
        } else if (ours) {
            Logger log(LogLevel::Error, kModule, "UsbTransfer::OpenDev fail");
            const std::string why = m_device->openError();
            if (!why.empty())
                log.write(": ").write(why);
            setDevPath("");
        } else {
            // A foreign device may have opened without trouble, so it is released here before the
            // failure is logged.
            if (opened)
                m_device->close();
            Logger(LogLevel::Error, kModule, "UsbTransfer::OpenDev fail vid=%X,pid=%X",
                   unsigned(m_device->vendorId()), unsigned(m_device->productId()));
            setDevPath("");
        }
    }
    if (ok) {
        // In USB the alternate setting decides which endpoints an interface offers, so it is
        // chosen before the endpoints are looked up.
        m_device->setAltInterface(0);
        const struct {
            uint8_t address;
            uint32_t size;
        } endpoints[] = {
            {kDataOut, m_usbSpeed == USB_SPEED_HIGH ? kDataXferHigh : kDataXferSlow},
            {kDataIn, kSmallXfer},
            {kCmdIn, kSmallXfer},
            {kCmdOut, kSmallXfer},
        };
        // Only the data OUT size depends on the speed: 23040 bytes at high speed against 2880
        // otherwise, eight times as much. The loop goes on after a missing endpoint, but one gap
        // is enough to make the open fail.
        for (const auto &e : endpoints) {
            if (usb::UsbEndpoint *endpoint = m_device->endpointOf(e.address))
                endpoint->setXferSize(e.size);
            else
                ok = false;
        }
    }
    if (!ok) {
        // A board without all four endpoints cannot be driven: leave it closed.
        if (m_device->isOpen())
            m_device->close();
        // With the index at -1 the next openDev returns false at its early test, so a retry has to
        // call setDevIndex first.
        m_devIndex = -1;
    }
    return ok;
}

// Closing also forgets the index, so opening again needs a new setDevIndex. The device pointer is
// tested separately because a virtual connection passes isOpen without one.
void UsbTransfer::closeDev()
{
    std::lock_guard<utils::Mutex> lock(m_mutex);
    if (!isOpen()) {
        Logger(LogLevel::Info, kModule, "UsbTransfer::closeDev not open");
        return;
    }
    if (m_device)
        Logger(LogLevel::Info, kModule, "UsbTransfer::closeDev:: %d", int(m_devIndex));
    m_devIndex = -1;
    if (m_device) {
        m_device->close();
        m_device.reset();
    }
}

// Stores the text of the endpoint's USB status in m_lastError for the log lines that follow.
// Without a device or endpoint the earlier text stays.
void UsbTransfer::getCommError(usb::UsbEndpoint *endpoint)
{
    if (!m_device || !endpoint)
        return;
    char text[usb::kStatusTextSize] = {};
    m_device->statusText(endpoint->usbStatus(), text);
    // Ends the text even if statusText filled the whole buffer, since the assignment below reads
    // up to the first zero.
    text[usb::kStatusTextSize - 1] = '\0';
    m_lastError = text;
}

// Holds the mutex for the whole transfer, so a write or closeDev from another thread waits until
// the read ends; the two waits inside can take 200 ms together. Exceptions stop here and become
// false.
bool UsbTransfer::readPortCore(PortType port, TransferPackage *package)
{
    if (!package)
        return false;
    std::lock_guard<utils::Mutex> lock(m_mutex);
    try {
        return readCore(port, package);
    } catch (...) {
        Logger(LogLevel::Error, kModule,
               port == PORT_DATA ? "USBERROR fatal [readData]: %d" : "USBERROR fatal [readCmd]: %d",
               errno);
        return false;
    }
}

// Starts a transfer into the package's own buffer, waits for it, then asks for its length. The
// package length is set on success alone, so after a false result it must not be taken as the size
// of what the buffer holds.
bool UsbTransfer::readCore(PortType port, TransferPackage *package)
{
    // Tests the device rather than calling isOpen, which is true for a virtual connection that may
    // have no device to dereference.
    if (!m_device || !m_device->isOpen())
        return false;
    usb::UsbEndpoint *endpoint = m_device->endpointOf(port == PORT_DATA ? kDataIn : kCmdIn);
    if (!endpoint)
        return false;
    // The length of the reply is not known yet, so the whole capacity is offered; finishDataXfer
    // later gives the real count.
    usb::Xfer *xfer =
        endpoint->beginDataXfer(package->getDataPtr(), int32_t(package->getCapacity()));
    if (!xfer || failed(endpoint)) {
        getCommError(endpoint);
        Logger(LogLevel::Error, kModule, "USBERROR [UsbTransfer::readPort %d BeginDataXfer]: %s",
               int(port), m_lastError.c_str());
        endpoint->abort();
        endpoint->reset();
        return false;
    }
    if (!endpoint->waitForXfer(xfer, kXferWaitMs)) {
        getCommError(endpoint);
        // Still pending means the transfer was slow rather than broken, so it gets one more wait
        // before the abort. The result of that wait is not used: the read reports failure either
        // way.
        if (endpoint->lastError() == usb::kXferPending) {
            Logger(LogLevel::Error, kModule,
                   "USBERROR [UsbTransfer::readPort %d WaitForXfer WaitForSingleObject]: %s",
                   int(port), m_lastError.c_str());
            endpoint->waitForXfer(xfer, kPendingWaitMs);
        } else {
            Logger(LogLevel::Error, kModule, "USBERROR [UsbTransfer::readPort %d WaitForXfer]: %s",
                   int(port), m_lastError.c_str());
        }
        endpoint->abort();
        return false;
    }
    int32_t length = 0;
    // The tests run in this order so that the cast sees no negative number: -1 would turn into
    // 4294967295. A length of zero passes and gives an empty package with a true result.
    if (!endpoint->finishDataXfer(length, xfer) || length < 0 ||
        uint32_t(length) > package->getCapacity()) {
        getCommError(endpoint);
        Logger(LogLevel::Error, kModule, "USBERROR [UsbTransfer::readPort FinishDataXfer]: %s",
               m_lastError.c_str());
        endpoint->abort();
        endpoint->reset();
        return false;
    }
    package->setPackageLenCore(uint16_t(length));
    return true;
}

// The same lock and exception barrier as readPortCore; a null package is turned away inside
// writeCore instead of before the lock.
bool UsbTransfer::writePortCore(PortType port, TransferPackage *package)
{
    std::lock_guard<utils::Mutex> lock(m_mutex);
    try {
        return writeCore(port, package);
    } catch (...) {
        Logger(LogLevel::Error, kModule,
               port == PORT_DATA ? "USBERROR fatal [writeData]: %d"
                                 : "USBERROR fatal [writeCmd]: %d",
               errno);
        return false;
    }
}

// Goes through the same begin, wait and finish steps as readCore, but each failure only logs and
// leaves ok false, so that one cleanup at the end serves them all.
bool UsbTransfer::writeCore(PortType port, TransferPackage *package)
{
    if (!package || !m_device || !m_device->isOpen())
        return false;
    const bool data = port == PORT_DATA;
    usb::UsbEndpoint *endpoint = m_device->endpointOf(data ? kDataOut : kCmdOut);
    if (!endpoint)
        return false;
    const int32_t length = package->getPackageLen();
    bool ok = false;
    usb::Xfer *xfer = endpoint->beginDataXfer(package->getDataPtr(), length);
    // A transfer that could not even be created is the one case that re-enumerates the whole
    // device; the other failures touch the endpoint alone.
    if (!xfer) {
        endpoint->abort();
        m_device->reEnumerate();
        getCommError(endpoint);
        Logger(LogLevel::Error, kModule,
               data ? "USBERROR [writeData BeginDataXfer]: %s" : "USBERROR [writeCmd BeginDataXfer]: %s",
               m_lastError.c_str());
    } else if (failed(endpoint)) {
        getCommError(endpoint);
        Logger(LogLevel::Error, kModule,
               data ? "USBERROR [writeData BeginDataXfer2]: %s"
                    : "USBERROR [writeCmd BeginDataXfer2]: %s",
               m_lastError.c_str());
    } else if (!endpoint->waitForXfer(xfer, kXferWaitMs)) {
        getCommError(endpoint);
        // The error text was fetched before this second wait, so the log shows the state at the
        // first time-out. Even if the data goes out during the extra wait, the write counts as
        // failed.
        if (endpoint->lastError() == usb::kXferPending) {
            endpoint->waitForXfer(xfer, kPendingWaitMs);
            Logger(LogLevel::Error, kModule,
                   data ? "USBERROR [writeData WaitForXfer WaitForSingleObject]: %s"
                        : "USBERROR [writeCmd WaitForXfer WaitForSingleObject]: %s",
                   m_lastError.c_str());
        } else {
            Logger(LogLevel::Error, kModule,
                   data ? "USBERROR [writeData WaitForXfer]: %s" : "USBERROR [writeCmd WaitForXfer]: %s",
                   m_lastError.c_str());
        }
    } else {
        int32_t sent = 0;
        // A short write lost part of the package: as bad as none.
        if (endpoint->finishDataXfer(sent, xfer) && sent == length) {
            ok = true;
        } else {
            getCommError(endpoint);
            Logger(LogLevel::Error, kModule,
                   data ? "USBERROR [writeData FinishDataXfer]: %s"
                        : "USBERROR [writeCmd FinishDataXfer]: %s",
                   m_lastError.c_str());
        }
    }
    // Abort and reset together, so that nothing of the failed package is left on the endpoint when
    // the next one starts.
    if (!ok) {
        endpoint->abort();
        endpoint->reset();
    }
    return ok;
}

// Works on a device object of its own, so the m_device of an existing connection is not used. The
// result is the size of the whole map: a list passed in with two entries that gains one new path
// returns 3.
int UsbTransfer::getDeviceList(DevParMap &list, bool open)
{
    std::unique_ptr<usb::UsbDevice> device = usb::makeUsbDevice();
    const int n = device->deviceCount();
    for (int i = 0; i < n; ++i) {
        DevPar par;
        par.commType = COMM_USB;
        par.usbIndex = int16_t(i);
        if (!open) {
            // The path is available by index without opening, but this branch compares no IDs, so
            // boards of other products are listed too.
            par.devPath = device->devicePathAt(i);
            list[par.devPath] = par;
            continue;
        }
        if (!device->open(i)) {
            Logger(LogLevel::Error, kModule, "UsbTransfer::GetDevPathMap index=%d open fail", i);
            continue;
        }
        if (device->vendorId() == usb::kVendorId && device->productId() == usb::kProductId) {
            par.devPath = device->devicePath();
            list[par.devPath] = par;
        } else {
            Logger(LogLevel::Error, kModule,
                   "UsbTransfer::GetDevPathMap index=%d vid=%d pid=%d open ignore", i,
                   int(device->vendorId()), int(device->productId()));
        }
        // One object serves all indexes, so it is closed before the next round opens another
        // device with it.
        device->close();
    }
    return int(list.size());
}

int UsbTransfer::getDeviceCount() { return usb::makeUsbDevice()->deviceCount(); }
