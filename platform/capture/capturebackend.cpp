// The installed capture backend.

#include "platform/capture/capturebackend.h"

#include "platform/capture/v4l2capture.h"

#include <atomic>
#include <cstring>

namespace capture {

namespace {

std::atomic<CaptureBackend *> installed{nullptr};

} // namespace

Status Status::error(int code, const std::string &what)
{
    return Status{code, what + ": " + std::strerror(code)};
}

CaptureBackend &captureBackend()
{
    if (CaptureBackend *b = installed.load())
        return *b;
    static V4l2CaptureBackend v4l2;
    return v4l2;
}

CaptureBackend *setCaptureBackend(CaptureBackend *backend)
{
    return installed.exchange(backend);
}

} // namespace capture
