#pragma once

// The FTDI device calls the packet-USB connection needs (device list,
// device details, open, close, read, write), offered over libftdi1 behind a
// replaceable backend so tests can fake the devices. Status 0 is success;
// errors are libftdi1's negative codes.

#include <cstdint>
#include <string>
#include <vector>

namespace usb {

using FtdiHandle = void *;

struct FtdiDeviceDetail
{
    uint32_t flags = 0;  // 0x2 for a high-speed device
    uint32_t type = 0;   // libftdi1's chip type
    uint32_t id = 0;     // vendor << 16 | product
    uint32_t locId = 0;  // bus << 8 | device address
    std::string serialNumber;
    std::string description;
};

class FtdiBackend
{
public:
    virtual ~FtdiBackend() = default;

    // Builds the device list: every device of FTDI's vendor id, plus the
    // devices whose packed id (product | vendor << 16) is among extraIds.
    virtual int createDeviceInfoList(const std::vector<uint32_t> &extraIds, uint32_t &count) = 0;
    virtual int deviceInfoDetail(uint32_t index, FtdiDeviceDetail &detail) = 0;
    virtual int open(uint32_t index, FtdiHandle &handle) = 0;
    virtual int close(FtdiHandle handle) = 0;
    // One read of what the chip holds: the byte count (0 when nothing
    // waits) or a negative status.
    virtual int read(FtdiHandle handle, char *data, int length) = 0;
    // The bytes written or a negative status.
    virtual int write(FtdiHandle handle, const char *data, int length) = 0;
};

// libftdi1 itself unless a test installed another backend.
FtdiBackend &ftdiBackend();
// Installs a backend (null puts libftdi1 back); returns the one it replaces.
FtdiBackend *setFtdiBackend(FtdiBackend *backend);

// libftdi1's chip type for a device's bcdDevice (and whether it has a serial
// number string), the way libftdi1 itself tells the chips apart.
uint32_t ftdiChipType(uint16_t bcdDevice, bool hasSerialIndex);

} // namespace usb
