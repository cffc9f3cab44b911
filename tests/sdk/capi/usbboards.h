#pragma once

// Protocol-5 galvo boards on the fake USB bus, all answered by one board
// model, installed in the transfer library for the life of the object.

#include <memory>
#include <string>

#include "fakes/boardlogic.h"
#include "fakes/boardmodel.h"
#include "fakes/fakeusb.h"
#include "transfer/usbtransfer.h"

class UsbBoards {
public:
    explicit UsbBoards(int count)
        : bus(std::make_shared<fakes::FakeUsbBus>()), model(5),
          logic(std::make_shared<fakes::BoardLogic>(false, false))
    {
        fakes::BoardModel *m = &model;
        logic->setCommandHandler([m](const fakes::Bytes &cmd, fakes::Bytes &reply) {
            const auto r = m->command(cmd);
            if (!r)
                return false;
            reply = *r;
            return true;
        });
        // Protocol-5 boards take raw packages: data blocks are decoded by the
        // model and acknowledged, commands answered through the logic.
        bus->setBoard([m, l = logic](uint8_t endpoint, const fakes::Bytes &bytes) {
            std::vector<fakes::Bytes> replies;
            if (endpoint == UsbTransfer::kDataOut) {
                m->data(bytes);
                replies.push_back(fakes::Bytes(12, 0));
                return replies;
            }
            for (const fakes::Outgoing &out : l->answer(bytes.data(), bytes.size(), "usb"))
                replies.push_back(out.bytes);
            return replies;
        });
        for (int i = 0; i < count; ++i) {
            fakes::FakeUsbInfo info;
            info.path = "1-" + std::to_string(i + 1);
            bus->addDevice(info);
        }
        transfer::usb::setUsbBackend(bus);
    }
    ~UsbBoards() { transfer::usb::setUsbBackend(nullptr); }
    UsbBoards(const UsbBoards &) = delete;
    UsbBoards &operator=(const UsbBoards &) = delete;

    // Later opens of device index fail, as for a board unplugged after the
    // enumeration.
    void failOpens(size_t index)
    {
        std::lock_guard<std::mutex> lock(bus->state()->mutex);
        bus->state()->devices.at(index).openFails = true;
    }

    std::shared_ptr<fakes::FakeUsbBus> bus;
    fakes::BoardModel model;
    std::shared_ptr<fakes::BoardLogic> logic;
};
