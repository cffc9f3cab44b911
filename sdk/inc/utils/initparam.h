#pragma once

// One call to bring up the utils library's services (log, error handler,
// instance lock, codecs, timers) before SDK use, and one to take them down.

#include <cstdint>
#include <string>

#include "utils/log/logger.h"

namespace utils {

// What the caller of utils::load chooses for the library's services.
struct InitParam {
    LogType logType = LogType::TextFile;
    std::string logConfig;          // JSON configuring that service
    std::string lockName;           // empty: no instance lock
    uint8_t socketMajorVersion = 0;
    uint8_t socketMinorVersion = 0;
    bool isGDIPlusGlobalInited = true;
};

UTILS_API SdkError load(InitParam param);
UTILS_API void unload();

} // namespace utils
