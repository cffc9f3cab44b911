#pragma once

// Where SDK code asks the application whether to abort or carry on after an
// error that need not be fatal, and the texts of system error codes.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "utils/error/sdkerror.h"
#include "utils/functional/enumflags.h"
#include "utils/initparam.h"
#include "utils/utils_global.h"

namespace utils {

// (InitParam, load and unload come from initparam.h)

enum class ErrorResponseType : uint8_t {
    Abort = 1,  // the caller stops and returns the raised code
    Ignore = 2, // the caller carries on with its default
};

using ErrorResponses = EnumFlags<ErrorResponseType>;

// The application's say on errors that need not be fatal. Holds exactly one
// handler, never empty: the default answers Abort to everything.
class UTILS_API ErrorHandle {
public:
    using Handler = std::function<ErrorResponseType(SdkError, EnumFlags<ErrorResponseType>)>;

    ErrorHandle();
    ErrorHandle(const ErrorHandle &other);
    ErrorHandle &operator=(const ErrorHandle &other);
    ~ErrorHandle();

    // Before load this logs the mistake and hands out an instance with the
    // default handler, never an empty pointer.
    static std::shared_ptr<ErrorHandle> instance();

    void setErrorHandler(Handler handler);
    ErrorResponseType raiseError(SdkError code, EnumFlags<ErrorResponseType> allowed);
    void raiseWarning(SdkError code) const;

private:
    friend SdkError utils::load(InitParam);
    friend void utils::unload();
    friend struct ::UtilsTestAccess;
    static SdkError load(InitParam param);
    static void unload();

    Handler m_handler;
};

// The calling thread's last system error (errno).
UTILS_API int getSystemLastError();

// English text of a system error code, or
// "unknown reason. (get error description failed)".
UTILS_API std::string formatSystemError(int code);

} // namespace utils
