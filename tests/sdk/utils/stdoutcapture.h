#pragma once
// Collects what the SDK's console log service prints while a test runs.
#include <gtest/gtest.h>

#include <string>

class StdoutCapture {
public:
    StdoutCapture() { testing::internal::CaptureStdout(); }
    ~StdoutCapture()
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
