// The fake FTDI device calls.

#include "fakes/usb/fakeftdi.h"

#include <algorithm>
#include <cstring>

namespace fakes {

// The backend that was active is kept and put back on destruction, so nested fakes must be
// destroyed in reverse order.
FakeFtdi::FakeFtdi() { m_previous = usb::setFtdiBackend(this); }
FakeFtdi::~FakeFtdi() { usb::setFtdiBackend(m_previous); }

int FakeFtdi::createDeviceInfoList(const std::vector<uint32_t> &extraIds, uint32_t &count)
{
    ++listCalls;
    lastExtraIds = extraIds;
    count = listStatus == 0 ? uint32_t(devices.size()) : 0;
    return listStatus;
}

int FakeFtdi::deviceInfoDetail(uint32_t index, usb::FtdiDeviceDetail &detail)
{
    if (index >= devices.size() || devices[index].detailFails)
        return -1;
    detail = devices[index].detail;
    return 0;
}

int FakeFtdi::open(uint32_t index, usb::FtdiHandle &handle)
{
    opened.push_back(index);
    // The attempt is already recorded, even if it fails. An index out of range throws here,
    // whereas deviceInfoDetail returns -1.
    if (devices.at(index).openStatus != 0) {
        handle = nullptr;
        return devices[index].openStatus;
    }
    // Every device gets this same non-null handle, so a handle does not tell which device was
    // opened.
    handle = &m_token;
    return 0;
}

int FakeFtdi::close(usb::FtdiHandle)
{
    ++closes;
    return 0;
}

int FakeFtdi::read(usb::FtdiHandle, char *data, int length)
{
    if (readStatus < 0)
        return readStatus;
    if (reads.empty())
        return 0;
    std::string r = reads.front();
    reads.pop_front();
    const int n = std::min(int(r.size()), length);
    std::memcpy(data, r.data(), size_t(n));
    // The unread rest goes back to the front: "abcdef" read with length 4 gives "abcd", and the
    // next read starts at "ef".
    if (n < int(r.size()))
        reads.push_front(r.substr(size_t(n)));
    return n;
}

int FakeFtdi::write(usb::FtdiHandle, const char *data, int length)
{
    // A failed write adds nothing to written.
    if (writeStatus < 0)
        return writeStatus;
    written.append(data, size_t(length));
    return length;
}

} // namespace fakes
