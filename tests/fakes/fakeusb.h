#pragma once

// A fake bus behind the transfer library's USB layer: devices of chosen IDs,
// speeds, paths and endpoints, and transfers that complete, stay pending or
// fail as the test scripts them. OUT transfers can be answered on the
// matching IN endpoint by a board (BoardLogic or any function).

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "fakes/boardframe.h"
#include "transfer/usb/usbdevice.h"

namespace fakes {

struct FakeUsbInfo {
    uint16_t vendor = 0x04B4;
    uint16_t product = 0x1004;
    bool highSpeed = true;
    std::string path = "1-1";
    std::set<uint8_t> endpoints = {0x02, 0x06, 0x84, 0x88};
    bool openFails = false;
};

enum class XferOutcome {
    Complete,    // OUT: takes the bytes; IN: delivers the next queued reply
    Pending,     // never completes within any wait
    NoContext,   // begin gives no transfer
    BeginStatus, // begin gives a transfer with a failed status
    FinishFails, // completes, then finish reports failure
};

class FakeUsbBus : public transfer::usb::UsbBackend {
public:
    struct State {
        std::mutex mutex;
        std::vector<FakeUsbInfo> devices;
        std::map<uint8_t, std::deque<XferOutcome>> scripts;
        std::map<uint8_t, std::deque<Bytes>> inQueue;
        std::map<uint8_t, std::vector<Bytes>> written;
        std::map<uint8_t, uint32_t> xferSizes;
        std::vector<unsigned> waits;
        int aborts = 0;
        int resets = 0;
        int reEnumerations = 0;
        int openDevices = 0;
        // Answers an OUT transfer: the bytes queued on the IN endpoint.
        std::function<std::vector<Bytes>(uint8_t endpoint, const Bytes &bytes)> board;
    };

    FakeUsbBus();
    std::unique_ptr<transfer::usb::UsbDevice> makeDevice() override;

    void addDevice(const FakeUsbInfo &info);
    void script(uint8_t endpoint, std::initializer_list<XferOutcome> outcomes);
    void queueIn(uint8_t endpoint, const Bytes &bytes);
    // OUT 0x06 answers on 0x88, OUT 0x02 on 0x84.
    void setBoard(std::function<std::vector<Bytes>(uint8_t, const Bytes &)> board);
    std::shared_ptr<State> state() const { return m_state; }

private:
    std::shared_ptr<State> m_state;
};

} // namespace fakes
