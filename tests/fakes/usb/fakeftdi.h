#pragma once

// A fake behind the program's FTDI device calls: listed devices with their
// details, scripted statuses, the bytes written and the reads to deliver.
// Installed for its lifetime.

#include "platform/usb/ftdidevices.h"

#include <deque>
#include <string>
#include <vector>

namespace fakes {

struct FakeFtdiDevice
{
    usb::FtdiDeviceDetail detail;
    bool detailFails = false;
    int openStatus = 0;
};

class FakeFtdi : public usb::FtdiBackend
{
public:
    FakeFtdi();
    ~FakeFtdi() override;

    std::vector<FakeFtdiDevice> devices;
    int listStatus = 0;
    int writeStatus = 0;           // negative: the next writes fail
    std::deque<std::string> reads; // empty: nothing waits
    int readStatus = 0;            // negative: reads fail

    std::vector<uint32_t> lastExtraIds;
    int listCalls = 0;
    std::vector<uint32_t> opened;
    int closes = 0;
    std::string written;

    int createDeviceInfoList(const std::vector<uint32_t> &extraIds, uint32_t &count) override;
    int deviceInfoDetail(uint32_t index, usb::FtdiDeviceDetail &detail) override;
    int open(uint32_t index, usb::FtdiHandle &handle) override;
    int close(usb::FtdiHandle handle) override;
    int read(usb::FtdiHandle handle, char *data, int length) override;
    int write(usb::FtdiHandle handle, const char *data, int length) override;

private:
    usb::FtdiBackend *m_previous = nullptr;
    char m_token = 0;
};

} // namespace fakes
