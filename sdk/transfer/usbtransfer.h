#pragma once

// The USB transport to one board (vendor 0x04B4, product 0x1004): commands
// and data on two OUT endpoints, replies on two IN endpoints, each package
// one transfer with a short wait.

#include <memory>
#include <string>

#include "transfer/transfer.h"

namespace transfer::usb {
class UsbDevice;
class UsbEndpoint;
} // namespace transfer::usb

class TRANSFER_API UsbTransfer : public Transfer {
public:
    static constexpr uint8_t kDataOut = 0x02;
    static constexpr uint8_t kCmdOut = 0x06;
    static constexpr uint8_t kDataIn = 0x84;
    static constexpr uint8_t kCmdIn = 0x88;
    static constexpr uint32_t kDataXferHigh = 23040;
    static constexpr uint32_t kDataXferSlow = 2880;
    static constexpr uint32_t kSmallXfer = 12;
    static constexpr unsigned kXferWaitMs = 100;
    static constexpr unsigned kPendingWaitMs = 100;

    explicit UsbTransfer(UsbControlParam *param);
    ~UsbTransfer() override;

    bool isOpen() override;
    bool openDev() override;
    void closeDev() override;
    // No open device or a missing endpoint is a failure, as on the network.
    bool readPortCore(PortType port, TransferPackage *package) override;
    bool writePortCore(PortType port, TransferPackage *package) override;
    virtual int16_t getDevIndex();
    virtual void setDevIndex(int16_t index);

    // Boards of the right IDs keyed by device path, replacing entries of the
    // same path; open false lists every vendor device without opening it.
    static int getDeviceList(DevParMap &list, bool open);
    // Every device of the vendor, whatever its product.
    static int getDeviceCount();

protected:
    void getCommError(transfer::usb::UsbEndpoint *endpoint);

private:
    bool readCore(PortType port, TransferPackage *package);
    bool writeCore(PortType port, TransferPackage *package);

    std::string m_lastError;
    int16_t m_devIndex = -1;
    std::unique_ptr<transfer::usb::UsbDevice> m_device;
};
