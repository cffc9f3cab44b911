// The recording transport's exchanges.

#include "fakes/recordingtransfer.h"

#include <algorithm>
#include <cstring>

namespace fakes {

// The members are assigned in the body because they belong to the base class, which an initializer
// list here cannot name.
RecordingTransfer::RecordingTransfer(BoardModel &model, CommType type, UsbSpped speed)
    : m_model(model)
{
    m_type = type;
    m_usbSpeed = speed;
}

bool RecordingTransfer::writeAndReadCmd(uint8_t *cmd, int n, uint8_t *reply, int &replyLen,
                                        bool checkEcho)
{
    Bytes bytes(cmd, cmd + n);
    sentCommands.push_back(bytes);
    // Both records are made before the model answers, so a refused command still shows up in them.
    echoChecks.push_back(checkEcho);
    const std::optional<Bytes> answer = m_model.command(bytes);
    if (!answer)
        return false;
    // With the check on, a command starting 10 20 needs an answer starting 10 20. A failure here
    // leaves reply and replyLen untouched.
    if (checkEcho && n >= 2 && (answer->size() < 2 || (*answer)[0] != cmd[0] || (*answer)[1] != cmd[1]))
        return false;
    // replyLen enters as the buffer's capacity and leaves as the count copied: capacity 64 with an
    // 8-byte answer gives 8, and a longer answer is cut.
    const int len = std::min<int>(replyLen, int(answer->size()));
    if (reply && len > 0)
        std::memcpy(reply, answer->data(), size_t(len));
    replyLen = len;
    return true;
}

bool RecordingTransfer::writeAndReadData(uint8_t *data, int n, uint8_t *reply, int &replyLen,
                                         bool)
{
    sentData.emplace_back(data, data + n);
    // A scripted failure is recorded in sentData but never reaches the model.
    if (failData > 0) {
        --failData;
        return false;
    }
    m_model.data(Bytes(data, data + n));
    if (reply && replyLen >= 12) {
        std::memset(reply, 0, 12);
        replyLen = 12;
    }
    return true;
}

} // namespace fakes
