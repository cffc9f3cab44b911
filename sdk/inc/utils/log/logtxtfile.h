#pragma once

// The default log service (LogType::TextFile): records go into one text file
// per local day, "YYYYMMDD.txt" in its directory.

#include <string>

#include "utils/filesystem/path.h"
#include "utils/log/logger.h"
#include "utils/utils_global.h"

namespace utils {
class file;
}

// Started while it holds a file object; with realtimeWrite the file itself is
// open only from startWrite to finishWrite, so a crash loses at most the
// record in progress.
class UTILS_API LogTxtFile : public LogSvc {
public:
    using LogSvc::loadFromJson;
    using LogSvc::saveToJson;

    LogTxtFile();
    // Copies take the settings, never the file: a copy starts stopped and an
    // assigned-to service keeps its own file.
    LogTxtFile(const LogTxtFile &other);
    LogTxtFile &operator=(const LogTxtFile &other);
    ~LogTxtFile() override;

    SdkError loadFromJson(const utils::JsonObject &json) override;
    SdkError saveToJson(utils::JsonObject &json) const override;
    SdkError startSvc() override;
    bool isStart() override;
    void startWrite(LogLevel level, const char *module) override;
    SdkError write(const char *data, size_t length) override;
    void finishWrite() override;
    SdkError stopSvc() override;

    const utils::path &directory() const { return m_directory; }
    const utils::path &currentPath() const { return m_currentPath; }
    bool realtimeWrite() const { return m_realtimeWrite; }

private:
    friend struct ::UtilsTestAccess;
    utils::path todayPath() const;

    // The local date as eight digits; replaced by tests that cross midnight.
    static std::string (*s_today)();

    utils::path m_directory;
    utils::path m_currentPath;
    utils::file *m_logFile = nullptr; // owned; null while stopped
    bool m_realtimeWrite = true;
};
