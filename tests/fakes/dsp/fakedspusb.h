#pragma once

// The fake DSP controller behind the fake libusb bus: one attached device
// with the given ids, whose bulk OUT transfers go to the core and whose
// replies wait for the next bulk IN reads.

#include "fakes/dsp/fakedsp.h"
#include "fakes/usb/fakelibusb.h"

class FakeDspUsbBus : public fakes::FakeLibusb
{
public:
    FakeDspUsbBus(FakeDspCore &core, uint16_t vendor, uint16_t product) : m_core(core)
    {
        fakes::FakeLibusbDevice device;
        device.vendor = vendor;
        device.product = product;
        devices.push_back(device);
    }

    int bulkTransfer(usb::UsbHandle handle, uint8_t endpoint, unsigned char *data, int length,
                     int &transferred, unsigned timeoutMs) override
    {
        const int rc = fakes::FakeLibusb::bulkTransfer(handle, endpoint, data, length, transferred, timeoutMs);
        if (!(endpoint & 0x80) && rc == 0 && transferred > 0) {
            const QByteArray wire(reinterpret_cast<const char *>(data), transferred);
            for (const QByteArray &reply : m_core.handle(wire, false))
                reads.push_back({0, reply.toStdString()});
        }
        return rc;
    }

private:
    FakeDspCore &m_core;
};
