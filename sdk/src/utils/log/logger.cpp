// Writing records: the log state every record locks, the service base and the
// console, and Logger's formatting; start-up and plug-ins are in logmgr.cpp.

#include "utils/log/logger.h"
#include "utils/log/utilslog.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

#include <boost/locale/encoding_utf.hpp>

#include "utils/string/stringutils.h"
#include "utils/time/timedate.h"

namespace {

// Process-wide log state. Deliberately never destroyed: records written
// from other libraries' static destructors must still find the mutex.
struct LogState {
    std::recursive_mutex mutex;
    std::shared_ptr<LogSvc> service = std::make_shared<LogConsole>();
};

LogState &logState()
{
    static LogState *state = new LogState;
    return *state;
}

// The singleton is never destroyed, for the same reason as the log state.
std::shared_ptr<LogMgr> &logMgr()
{
    static auto *mgr = new std::shared_ptr<LogMgr>(std::make_shared<LogMgr>(LogLevel::Debug));
    return *mgr;
}

// Make sure the console service exists before anything logs.
[[maybe_unused]] const bool g_logStateReady = (logState(), logMgr(), true);

} // namespace

// ---- LogSvc ----

LogSvc::LogSvc(LogType type, std::string timeFormat, const std::string (&levelSign)[4])
    : m_type(type), m_timeFormat(std::move(timeFormat))
{
    for (int i = 0; i < 4; ++i)
        m_levelSign[i] = levelSign[i];
}

LogSvc::LogSvc(const LogSvc &other) = default;
LogSvc &LogSvc::operator=(const LogSvc &other) = default;
LogSvc::~LogSvc() = default;

SdkError LogSvc::startSvc() { return SdkError::Success; }
bool LogSvc::isStart() { return true; }
void LogSvc::startWrite(LogLevel, const char *) {}
SdkError LogSvc::write(const char *, size_t) { return SdkError::Success; }
void LogSvc::finishWrite() {}
SdkError LogSvc::stopSvc() { return SdkError::Success; }

const char *LogSvc::getTimeFormat() const { return m_timeFormat.c_str(); }

void LogSvc::setTimeFormat(const char *format) { m_timeFormat = format ? format : ""; }

const std::string (&LogSvc::getLevelSign() const)[4] { return m_levelSign; }

void LogSvc::setLevelSign(const std::string (&levelSign)[4])
{
    if (&levelSign == &m_levelSign)
        return;
    for (int i = 0; i < 4; ++i)
        m_levelSign[i] = levelSign[i];
}

void LogSvc::writeTimeAndLevelSign(LogLevel level)
{
    char timeText[128];
    const size_t timeLength = utils::getCurrentTimeString(timeText, sizeof timeText,
                                                          m_timeFormat.c_str());
    if (timeLength == 0)
        return; // no time, no sign
    const auto index = static_cast<uint8_t>(level);
    // Levels above Error have no sign of their own; show the number instead.
    const std::string sign = index < 4 ? m_levelSign[index] : std::to_string(index);
    // Sized to fit, so a long time text never cuts off the sign.
    const std::string header = m_monotonic
        ? utils::format("%s[%lld] [%s] ", timeText,
                        static_cast<long long>(utils::TimeDate::getMonotonicTimestamp()), sign.c_str())
        : utils::format("%s [%s] ", timeText, sign.c_str());
    write(header.data(), header.size());
}

void LogSvc::writeModuleName(const char *module)
{
    const std::string text = utils::format("[%s] ==> ", module ? module : "");
    write(text.data(), text.size());
}

// ---- LogConsole ----

// Function-local: the console is made during static initialisation.
const std::string (&utils::detail::defaultLevelSigns())[4]
{
    static const std::string signs[4] = {"D", "I", "W", "E"};
    return signs;
}

LogConsole::LogConsole()
    : LogSvc(LogType::Console, utils::detail::kDefaultTimeFormat, utils::detail::defaultLevelSigns())
{
}
LogConsole::LogConsole(const LogConsole &other) = default;
LogConsole &LogConsole::operator=(const LogConsole &other) = default;

LogConsole::~LogConsole() { std::ios::sync_with_stdio(true); }

SdkError LogConsole::loadFromJson(const utils::JsonObject &) { return SdkError::Success; }
SdkError LogConsole::saveToJson(utils::JsonObject &) const { return SdkError::Success; }

SdkError LogConsole::startSvc()
{
    // Linux terminals are UTF-8 already; only the stream settings change.
    std::ios::sync_with_stdio(false);
    std::cin.tie(nullptr);
    return SdkError::Success;
}

void LogConsole::startWrite(LogLevel level, const char *module)
{
    recordLevel = static_cast<uint8_t>(level);
    writeTimeAndLevelSign(level);
    writeModuleName(module);
}

SdkError LogConsole::write(const char *data, size_t length)
{
    if (length > 0)
        std::fwrite(data, 1, length, stdout);
    return SdkError::Success;
}

void LogConsole::finishWrite()
{
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

SdkError LogConsole::stopSvc()
{
    std::ios::sync_with_stdio(true);
    return SdkError::Success;
}

// ---- LogMgr ----

LogMgr::LogMgr(LogLevel level) : m_level(static_cast<uint8_t>(level)) {}
LogMgr::~LogMgr() = default;

LogMgr &LogMgr::operator=(const LogMgr &other)
{
    m_level = other.m_level;
    return *this;
}

std::shared_ptr<LogMgr> LogMgr::instance() { return logMgr(); }

void LogMgr::setLogLevel(LogLevel level)
{
    std::atomic_ref<uint8_t>(m_level).store(static_cast<uint8_t>(level),
                                            std::memory_order_relaxed);
}

LogLevel LogMgr::getLogLevel() const
{
    return static_cast<LogLevel>(
        std::atomic_ref<uint8_t>(const_cast<uint8_t &>(m_level)).load(std::memory_order_relaxed));
}

void LogMgr::unload() { Logger::setLogSerivce(nullptr); }

// ---- Logger ----

Logger::Logger(LogLevel level, const char *module)
    : m_mutex(&logState().mutex), m_level(level)
{
    m_mutex->lock();
    if (passes())
        logState().service->startWrite(level, module);
}

Logger::Logger(LogLevel level, const char *module, const char *format, ...)
    : Logger(level, module)
{
    if (passes()) {
        va_list args;
        va_start(args, format);
        _vprintf(format, args);
        va_end(args);
    }
}

Logger::~Logger()
{
    if (passes())
        logState().service->finishWrite();
    m_mutex->unlock();
}

Logger &Logger::operator=(const Logger &other)
{
    m_mutex = other.m_mutex;
    m_level = other.m_level;
    return *this;
}

bool Logger::passes() const
{
    return logState().service
        && static_cast<uint8_t>(m_level)
        >= std::atomic_ref<uint8_t>(logMgr()->m_level).load(std::memory_order_relaxed);
}

Logger &Logger::write(const char *data, size_t length)
{
    if (!passes())
        return *this;
    // The service gets its own terminated copy of the piece.
    std::vector<char> buffer(length + 1, '\0');
    if (length > 0 && data)
        std::memcpy(buffer.data(), data, length);
    else
        length = 0;
    logState().service->write(buffer.data(), length);
    return *this;
}

Logger &Logger::printf(const char *format, ...)
{
    if (passes()) {
        va_list args;
        va_start(args, format);
        _vprintf(format, args);
        va_end(args);
    }
    return *this;
}

Logger &Logger::vprintf(const char *format, va_list args)
{
    if (passes())
        _vprintf(format, args);
    return *this;
}

Logger &Logger::_vprintf(const char *format, va_list args)
{
    if (!format)
        return *this;
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0)
        return *this;
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    return write(buffer.data(), static_cast<size_t>(length));
}

Logger &Logger::write(char value) { return printf("%c", value); }
Logger &Logger::write(signed char value) { return printf("%hhd", value); }
Logger &Logger::write(unsigned char value) { return printf("%hhu", value); }
Logger &Logger::write(short value) { return printf("%hd", value); }
Logger &Logger::write(unsigned short value) { return printf("%hu", value); }
Logger &Logger::write(int value) { return printf("%d", value); }
// long is 64 bits here; the format follows the type.
Logger &Logger::write(long value) { return printf("%ld", value); }
Logger &Logger::write(unsigned int value) { return printf("%u", value); }
Logger &Logger::write(unsigned long value) { return printf("%lu", value); }
Logger &Logger::write(long long value) { return printf("%lld", value); }
Logger &Logger::write(unsigned long long value) { return printf("%llu", value); }
Logger &Logger::write(float value) { return printf("%.8f", static_cast<double>(value)); }
Logger &Logger::write(double value) { return printf("%.16f", value); }

Logger &Logger::write(const void *pointer)
{
    // "0x" and sixteen upper-case digits, as the pointer format gives on the
    // SDK's original platform.
    return printf("0x%016" PRIXPTR, reinterpret_cast<uintptr_t>(pointer));
}

Logger &Logger::write(const char *text) { return printf("%s", text ? text : ""); }
Logger &Logger::write(const std::string &text) { return printf("%s", text.c_str()); }

Logger &Logger::write(const wchar_t *text)
{
    if (!passes())
        return *this;
    return write(std::wstring(text ? text : L""));
}

Logger &Logger::write(const std::wstring &text)
{
    if (!passes())
        return *this;
    std::string narrow;
    try {
        narrow = boost::locale::conv::utf_to_utf<char>(text, boost::locale::conv::stop);
    } catch (const std::exception &) {
        narrow.clear();
    }
    return printf("%s", narrow.c_str());
}

Logger &Logger::write(SdkError code)
{
    return printf("0x%08x", static_cast<unsigned int>(code));
}

Logger &Logger::write(const void *data, size_t length)
{
    if (!passes())
        return *this;
    const std::string dump = utils::dumpToHexString(data, length, ' ');
    return printf("%s", dump.c_str());
}

SdkError Logger::setLogSerivce(std::shared_ptr<LogSvc> service)
{
    LogState &state = logState();
    if (service) {
        if (!service->isStart()) {
            const SdkError err = service->startSvc();
            if (err != SdkError::Success)
                return err;
        }
        std::lock_guard<std::recursive_mutex> lock(state.mutex);
        state.service = std::move(service);
    } else {
        std::lock_guard<std::recursive_mutex> lock(state.mutex);
        if (state.service) {
            state.service->stopSvc();
            state.service.reset();
        }
    }
    return SdkError::Success;
}

// ---- LoggerGuard ----

LoggerGuard::LoggerGuard(LogLevel level, const char *module, const char *function,
                         const char *file, int line)
    : m_level(level), m_module(module), m_function(function)
{
    Logger(level, module, "(%s:%d) ", "log/logger", __LINE__)
        .printf("begin %s, file: %s, line: %d", function ? function : "", file ? file : "", line);
}

LoggerGuard::~LoggerGuard()
{
    Logger(m_level, m_module, "(%s:%d) ", "log/logger", __LINE__)
        .printf("%s finished", m_function ? m_function : "");
}

LoggerGuard &LoggerGuard::operator=(const LoggerGuard &other)
{
    m_level = other.m_level;
    m_module = other.m_module;
    m_function = other.m_function;
    return *this;
}
