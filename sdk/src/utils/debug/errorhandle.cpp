// The process-wide error handler that load puts in place and unload removes,
// and system error texts in English whatever the locale.

#include "utils/debug/errorhandle.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>

#include "utils/log/utilslog.h"

namespace utils {

namespace {

constexpr const char *kSource = "debug/errorhandle";

ErrorResponseType abortAlways(SdkError, EnumFlags<ErrorResponseType>)
{
    return ErrorResponseType::Abort;
}

struct Slot {
    std::mutex mutex;
    std::shared_ptr<ErrorHandle> handle;
};

Slot &slot()
{
    static Slot *s = new Slot; // outlives every library user
    return *s;
}

} // namespace

ErrorHandle::ErrorHandle() : m_handler(abortAlways) {}
ErrorHandle::ErrorHandle(const ErrorHandle &other) = default;
ErrorHandle &ErrorHandle::operator=(const ErrorHandle &other) = default;
ErrorHandle::~ErrorHandle() = default;

SdkError ErrorHandle::load(InitParam)
{
    {
        std::lock_guard<std::mutex> lock(slot().mutex);
        if (!slot().handle) {
            slot().handle = std::shared_ptr<ErrorHandle>(new (std::nothrow) ErrorHandle);
            if (!slot().handle) {
                UTILS_LOG(LogLevel::Error, kSource).write("not enough memory to initialize ErrorHandle");
                return SdkError::NoSpace;
            }
        }
    }
    UTILS_LOG(LogLevel::Debug, kSource).write("ErrorHandle loaded.");
    return SdkError::Success;
}

void ErrorHandle::unload()
{
    {
        std::lock_guard<std::mutex> lock(slot().mutex);
        slot().handle.reset();
    }
    UTILS_LOG(LogLevel::Debug, kSource).write("ErrorHandle unloaded.");
}

std::shared_ptr<ErrorHandle> ErrorHandle::instance()
{
    std::lock_guard<std::mutex> lock(slot().mutex);
    if (!slot().handle) {
        UTILS_LOG(LogLevel::Error, kSource).write("please call ErrorHandle::load first!");
        // Callers use the answer without testing it; a default handler keeps
        // them on the Abort road instead of a null dereference.
        slot().handle = std::make_shared<ErrorHandle>();
    }
    return slot().handle;
}

void ErrorHandle::setErrorHandler(Handler handler)
{
    m_handler = handler ? std::move(handler) : Handler(abortAlways);
}

ErrorResponseType ErrorHandle::raiseError(SdkError code, EnumFlags<ErrorResponseType> allowed)
{
    return m_handler(code, allowed);
}

void ErrorHandle::raiseWarning(SdkError code) const { m_handler(code, EnumFlags<ErrorResponseType>()); }

int getSystemLastError() { return errno; }

std::string formatSystemError(int code)
{
    // The C library's own English descriptions, independent of the locale.
    const char *text = ::strerrordesc_np(code);
    if (!text)
        return "unknown reason. (get error description failed)";
    return text;
}

} // namespace utils
