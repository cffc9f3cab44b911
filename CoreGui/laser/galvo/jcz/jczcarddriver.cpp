// Loading the card driver into a JCZ board that came up without one (USB
// id 9588:9980): the firmware download of its EZ-USB microcontroller, with
// the CPU held in reset while the image is written.

#include "CoreGui/laser/connection/connection_libusb.h"
#include "CoreGui/laser/galvo/jcz/protocol_jczfiber_thread.h"

#include <QCoreApplication>

#include <vector>

namespace {

constexpr uint8_t kVendorOut = 0x40;    // vendor request, host to device
constexpr uint8_t kWriteMemory = 0xA0;  // writes the microcontroller's memory
constexpr uint16_t kCpuControl = 0xE600; // 1 holds the CPU in reset, 0 runs it

} // namespace

void Protocol_JCZFiber_Thread::flashCardDriver()
{
    post(QCoreApplication::translate("gcode_thread", "Flashing card driver..."));
    auto *usb = dynamic_cast<Connection_LibUSB *>(connection);
    if (!usb)
        return;
    // The results are not looked at: a board that does not come back is
    // found under the same id and loaded again.
    unsigned char reset = 0x01;
    usb->controlTransfer(kVendorOut, kWriteMemory, kCpuControl, 0, &reset, 1);
    std::vector<unsigned char> bytes;
    for (const CardDriverRecord &record : cardDriverImage) {
        if (record.length == 0 || !record.bytes)
            break;
        bytes.assign(record.bytes, record.bytes + record.length);
        usb->controlTransfer(kVendorOut, kWriteMemory, record.address, 0, bytes.data(), record.length);
    }
    unsigned char run = 0x00;
    usb->controlTransfer(kVendorOut, kWriteMemory, kCpuControl, 0, &run, 1);
}
