#pragma once

// Shared by the param tests: the error handler loaded once for the whole
// run, and a scope whose handler gives one answer and records every code
// raised while it lives.

#include <gtest/gtest.h>

#include <vector>

#include "sdk/utils/utils_test_access.h"
#include "utils/debug/errorhandle.h"

class ErrorAnswer {
public:
    explicit ErrorAnswer(utils::ErrorResponseType answer)
    {
        utils::ErrorHandle::instance()->setErrorHandler(
            [this, answer](SdkError code, utils::ErrorResponses allowed) {
                raised.push_back(code);
                allowedBits.push_back(allowed.value());
                return answer;
            });
    }
    // Back to the default, which answers Abort.
    ~ErrorAnswer() { utils::ErrorHandle::instance()->setErrorHandler(nullptr); }

    std::vector<SdkError> raised;
    std::vector<unsigned> allowedBits;
};

// Abort is also what a run without a scope gets; this one records.
struct AbortAnswer : ErrorAnswer {
    AbortAnswer() : ErrorAnswer(utils::ErrorResponseType::Abort) {}
};
struct IgnoreAnswer : ErrorAnswer {
    IgnoreAnswer() : ErrorAnswer(utils::ErrorResponseType::Ignore) {}
};
