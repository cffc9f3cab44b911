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

#include "param/defaultparammgr.h"
#include "param/initparam.h"

// The protected side of the default document, for the tests.
struct ParamTestAccess {
    static SdkError setDefaultValue(DefaultParamMgr &mgr, const char *key, SeriObject &&value)
    {
        return mgr.setDefaultValue(key, std::move(value));
    }
};

// Records every log record at every level while it lives; the library is
// unloaded at the end so the next test starts without singletons.
class ParamStartup : public testing::Test {
protected:
    void SetUp() override { LogMgr::instance()->setLogLevel(LogLevel::Debug); }
    void TearDown() override
    {
        param::unload();
        LogMgr::instance()->setLogLevel(LogLevel::Info);
    }
    LogCapture log;
};
