#pragma once
// Collects what the SDK's console log service prints while a test runs.
#include <gtest/gtest.h>

#include <string>

class LogCapture {
public:
    LogCapture() { testing::internal::CaptureStdout(); }
    ~LogCapture()
    {
        if (!m_done)
            testing::internal::GetCapturedStdout();
    }
    std::string text()
    {
        m_done = true;
        return testing::internal::GetCapturedStdout();
    }

private:
    bool m_done = false;
};
