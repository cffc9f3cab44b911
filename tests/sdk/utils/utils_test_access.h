/*
 * Lets tests drive static state of the utils classes and read back what is logged. UtilsTestAccess
 * only forwards calls or sets static members, so what it changes lasts for the whole program until
 * a test undoes it. LogCapture uses its install function to put a recording Svc in place; a record
 * arrives there as startWrite, write and finishWrite, and the accessors return copies of what has
 * been gathered.
 */
#pragma once

// Shared by the utils tests: the private load/unload entries and a log
// service that records what reaches it.
#include <memory>
#include <string>
#include <vector>

#include "utils/debug/errorhandle.h"
#include "utils/filesystem/datarecorder.h"
#include "utils/initparam.h"
#include "utils/log/logger.h"
#include "utils/log/logtxtfile.h"
#include "utils/system/system.h"
#include "utils/time/taskschedule.h"
#include "utils/time/timedate.h"
#include "utils/time/timer.h"

struct UtilsTestAccess {
    static SdkError install(std::shared_ptr<LogSvc> svc) { return Logger::setLogSerivce(svc); }
    static SdkError loadErrorHandle() { return utils::ErrorHandle::load(utils::InitParam()); }
    static void unloadErrorHandle() { utils::ErrorHandle::unload(); }
    static SdkError loadTimer() { return utils::Timer::load(utils::InitParam()); }
    static void unloadTimer() { utils::Timer::unload(); }
    static SdkError loadLogMgr(const utils::InitParam &p) { return LogMgr::load(p); }
    static std::shared_ptr<LogSvc> createService(LogType type, const std::string &config)
    {
        return LogMgr::createService(type, config);
    }
    // Replaces the text-file service's clock of days; nullptr puts it back.
    static void setToday(std::string (*today)())
    {
        // Null is replaced by the real function, so s_today stays callable. The parameter is a
        // plain function pointer, so a lambda passed here cannot capture anything.
        LogTxtFile::s_today = today ? today : &utils::TimeDate::getTodayLocal;
    }
    static SdkError loadSystemDetail() { return utils::SystemDetail::load(utils::InitParam()); }
    static void unloadSystemDetail() { utils::SystemDetail::unload(); }
    static SdkError loadTaskSchedule() { return utils::TaskSchedule::load(utils::InitParam()); }
    static void unloadTaskSchedule() { utils::TaskSchedule::unload(); }
    // The data recorder's clock (null: the system's) and its shared last mark.
    static void setRecorderClock(utils::TimeDate (*clock)()) { utils::dataRecorder::s_clock = clock; }
    static void setRecorderLastMark(const utils::TimeDate &t) { utils::dataRecorder::m_timeLastMark = t; }
};

// Installs itself for its lifetime, then puts a console back.
class LogCapture {
public:
    struct Svc : LogSvc {
        // kSigns is static because the base constructor receives it before any ordinary member of
        // Svc has been built.
        Svc() : LogSvc(LogType::Console, "", kSigns) {}
        SdkError loadFromJson(const utils::JsonObject &) override { return SdkError::Success; }
        SdkError saveToJson(utils::JsonObject &) const override { return SdkError::Success; }
        void startWrite(LogLevel level, const char *module) override
        {
            levels.push_back(static_cast<int>(level));
            // Makes a string of its own from module, which therefore must not be null. levels and
            // modules grow together, so equal indexes belong to the same record.
            modules.emplace_back(module);
        }
        SdkError write(const char *data, size_t length) override
        {
            // Goes by length, so data needs no closing zero, and several writes join into one
            // record.
            text.append(data, length);
            return SdkError::Success;
        }
        // The newline marks the end of a record, which lets tests search for a whole message such
        // as "timer loaded.\n".
        void finishWrite() override { text += '\n'; }
        static inline const std::string kSigns[4] = {"D", "I", "W", "E"};
        std::string text;
        std::vector<int> levels;
        std::vector<std::string> modules;
    };

    LogCapture() : m_svc(std::make_shared<Svc>()) { UtilsTestAccess::install(m_svc); }
    // A new console is installed whatever service was there before, so captures do not nest: once
    // an inner one ends, the outer one receives nothing more.
    ~LogCapture() { UtilsTestAccess::install(std::make_shared<LogConsole>()); }
    std::string text() const { return m_svc->text; }
    std::vector<int> levels() const { return m_svc->levels; }
    std::vector<std::string> modules() const { return m_svc->modules; }

private:
    std::shared_ptr<Svc> m_svc;
};
