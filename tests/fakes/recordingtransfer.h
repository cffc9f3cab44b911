#pragma once

// A transport without a medium: every exchange goes straight to a
// BoardModel and is recorded, for byte-exact encoder tests. Typed USB or
// TCP, because a failed UDP exchange would run a broadcast search.

#include <vector>

#include "fakes/boardmodel.h"
#include "transfer/transfer.h"

namespace fakes {

class RecordingTransfer : public Transfer {
public:
    RecordingTransfer(BoardModel &model, CommType type = COMM_USB,
                      UsbSpped speed = USB_SPEED_HIGH);

    bool isOpen() override { return m_open; }
    bool openDev() override { return m_open = !m_openFails; }
    void closeDev() override { m_open = false; }
    bool readPortCore(PortType, TransferPackage *) override { return false; }
    bool writePortCore(PortType, TransferPackage *) override { return false; }
    bool writeAndReadCmd(uint8_t *cmd, int n, uint8_t *reply, int &replyLen,
                         bool checkEcho) override;
    bool writeAndReadData(uint8_t *data, int n, uint8_t *reply, int &replyLen,
                          bool checkEcho) override;

    void setOpen(bool open) { m_open = open; }
    void setOpenFails(bool fails) { m_openFails = fails; }
    void setSpeed(UsbSpped speed) { m_usbSpeed = speed; }
    void setType(CommType type) { m_type = type; }

    std::vector<Bytes> sentCommands;
    std::vector<bool> echoChecks;
    std::vector<Bytes> sentData;
    int failData = 0; // the next data exchanges fail

private:
    BoardModel &m_model;
    bool m_open = true;
    bool m_openFails = false;
};

} // namespace fakes
