#pragma once

// The waits of the GUI side for a machine's answer: the G-code family's
// (its idle wait, a command's answer and a sequence's take) and the Tessaly
// worker's result. Test programs run them at the hang bound, since a loaded
// machine's fakes answer late; a test of the bound itself, or of a machine
// that never answers, holds the user's bounds for its scope.

#include "CoreGui/laser/gcode/protocol_gcode_base.h"
#include "CoreGui/laser/tessaly/protocol_tessaly.h"
#include "support/hangbound.h"

inline void waitForLateAnswers()
{
    Protocol_GCode_Base::answerWaitMs = kHangMs;
    Protocol_Tessaly::requestWaitMs = kHangMs;
}

struct UserAnswerWait
{
    UserAnswerWait()
    {
        Protocol_GCode_Base::answerWaitMs = Protocol_GCode_Base::kAnswerWaitMs;
        Protocol_Tessaly::requestWaitMs = kTessalyRequestWaitMs;
    }
    ~UserAnswerWait()
    {
        Protocol_GCode_Base::answerWaitMs = m_gcode;
        Protocol_Tessaly::requestWaitMs = m_tessaly;
    }
    UserAnswerWait(const UserAnswerWait &) = delete;
    UserAnswerWait &operator=(const UserAnswerWait &) = delete;

private:
    const int m_gcode = Protocol_GCode_Base::answerWaitMs;
    const int m_tessaly = Protocol_Tessaly::requestWaitMs;
};
