#pragma once

// A set of strings that survives restarts: one string per line of a text
// file, optionally behind the local date and time "[YYYY-MM-DD hh:mm:ss] ".
#include "utils/error/sdkerror.h"
#include "utils/filesystem/file.h"
#include "utils/filesystem/path.h"
#include "utils/time/timedate.h"
#include "utils/utils_global.h"

#include <atomic>
#include <string>
#include <unordered_set>

namespace utils {

class UTILS_API dataRecorder {
public:
    dataRecorder();
    dataRecorder(const dataRecorder &) = delete;
    dataRecorder &operator=(const dataRecorder &) = delete;
    ~dataRecorder();

    // Only the time of day of resetTime counts.
    SdkError initialize(bool writeToFile, bool timePrefix, bool keepInMemory,
                        bool clearBeforeRecord, bool dailyReset, TimeDate resetTime,
                        const path &file);
    // Appends the string (it does not look whether it is recorded already).
    SdkError testAndRecord(const std::wstring &text);
    SdkError testAndRecord(const std::string &utf8);
    bool isExist(const std::wstring &text) const;
    bool isExist(const std::string &utf8) const;
    SdkError clearDataBase();

    bool getWriteToFile() const { return m_writeToFile.load(); }
    void changeWriteToFile(bool on) { m_writeToFile.store(on); }
    std::string getFilePath() const;

private:
    friend struct ::UtilsTestAccess;
    using Clock = TimeDate (*)();
    static TimeDate now();
    static Clock s_clock; // null: the system's local time

    std::unordered_set<std::wstring> m_set;
    path m_path;
    file m_file;
    std::atomic<bool> m_writeToFile{false};
    std::atomic<bool> m_timePrefix{true};
    std::atomic<bool> m_utf8{false};
    std::atomic<bool> m_keepInMemory{true};
    std::atomic<bool> m_clearBeforeRecord{false};
    std::atomic<bool> m_dailyReset{false};
    TimeDate m_resetTime;

    // Shared by every recorder: the moment of the last daily-reset check.
    static TimeDate m_timeLastMark;
};

} // namespace utils
