#pragma once

// The SDK's logging: each record (Logger) goes, one at a time, to the one
// service in use (console, text file or plug-in), filtered by LogMgr's level.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "utils/error/sdkerror.h"
#include "utils/utils_global.h"

namespace utils {
class JsonObject;
class path;
struct InitParam;
UTILS_API SdkError load(InitParam param);
UTILS_API void unload();
}

enum class LogLevel : uint8_t {
    Debug = 0,
    Info = 1,
    Warning = 2,
    Error = 3,
};

enum class LogType : uint8_t {
    Console = 1,
    TextFile = 2,
};

// A log service turns records into lines. It is only called with the log
// mutex held, so it sees one record at a time and needs no lock of its own.
class UTILS_API LogSvc {
public:
    LogSvc(LogType type, std::string timeFormat, const std::string (&levelSign)[4]);
    LogSvc(const LogSvc &other);
    LogSvc &operator=(const LogSvc &other);

    // Configuration as JSON text; a started service refuses it (Running).
    SdkError loadFromJson(const std::string &json);
    std::string saveToJson();

    virtual SdkError loadFromJson(const utils::JsonObject &json) = 0;
    virtual SdkError saveToJson(utils::JsonObject &json) const = 0;
    virtual ~LogSvc();
    virtual SdkError startSvc();
    virtual bool isStart();
    virtual void startWrite(LogLevel level, const char *module);
    virtual SdkError write(const char *data, size_t length);
    virtual void finishWrite();
    virtual SdkError stopSvc();

    LogType type() const { return m_type; }
    bool monotonic() const { return m_monotonic; }
    void setMonotonic(bool on) { m_monotonic = on; }
    const char *getTimeFormat() const;
    void setTimeFormat(const char *format);
    const std::string (&getLevelSign() const)[4];
    void setLevelSign(const std::string (&levelSign)[4]);

protected:
    // Header pieces, handed to this service's own write.
    void writeTimeAndLevelSign(LogLevel level);
    void writeModuleName(const char *module);

    uint8_t recordLevel = 4; // 4: no record started yet

private:
    LogType m_type;
    bool m_monotonic = true;
    std::string m_timeFormat;
    std::string m_levelSign[4];
};

// Writes records to standard output; always reports itself started.
class UTILS_API LogConsole : public LogSvc {
public:
    using LogSvc::loadFromJson;
    using LogSvc::saveToJson;

    LogConsole();
    LogConsole(const LogConsole &other);
    LogConsole &operator=(const LogConsole &other);
    ~LogConsole() override;

    SdkError loadFromJson(const utils::JsonObject &json) override;
    SdkError saveToJson(utils::JsonObject &json) const override;
    SdkError startSvc() override;
    void startWrite(LogLevel level, const char *module) override;
    SdkError write(const char *data, size_t length) override;
    void finishWrite() override;
    SdkError stopSvc() override;
};

// What a supplier of a further log-service type hands to LogMgr.
struct PluginInterface {
    uint32_t kind = 0; // 1: log-service plug-in
    LogType type = LogType::Console;
    const char *name = "";
    LogSvc *(*create)() = nullptr;
    void (*destroy)(LogSvc *service) = nullptr; // disposes of what create made
};

// Keeps the minimum level of records that reach the service, chooses the
// service at start-up and holds the registry of logger plug-ins.
class UTILS_API LogMgr {
public:
    explicit LogMgr(LogLevel level = LogLevel::Info);
    ~LogMgr();
    LogMgr &operator=(const LogMgr &other);

    static std::shared_ptr<LogMgr> instance();
    void setLogLevel(LogLevel level);
    LogLevel getLogLevel() const;

    static SdkError enablePlugin(std::shared_ptr<PluginInterface> plugin);
    static SdkError disablePlugin(std::shared_ptr<PluginInterface> plugin);
    static void disableAllPlugin();

private:
    friend class Logger;
    friend SdkError utils::load(utils::InitParam);
    friend void utils::unload();
    friend struct ::UtilsTestAccess;
    static SdkError load(utils::InitParam param);
    static std::shared_ptr<LogSvc> createService(LogType type, const std::string &config);
    static void unload();

    uint8_t m_level; // read and written atomically: every record tests it
};

// One log record: opened by the constructor, pieces appended by write and
// printf, ended by the destructor. Holds the recursive log mutex for its whole
// life, so records of different threads never interleave.
class UTILS_API Logger {
public:
    Logger(LogLevel level, const char *module);
    Logger(LogLevel level, const char *module, const char *format, ...)
        __attribute__((format(printf, 4, 5)));
    ~Logger();
    Logger(const Logger &) = delete;
    Logger &operator=(const Logger &other);

    Logger &write(const char *data, size_t length);
    Logger &printf(const char *format, ...) __attribute__((format(printf, 2, 3)));
    Logger &vprintf(const char *format, va_list args);

    Logger &write(char value);
    Logger &write(signed char value);
    Logger &write(unsigned char value);
    Logger &write(short value);
    Logger &write(unsigned short value);
    Logger &write(int value);
    Logger &write(long value);
    Logger &write(unsigned int value);
    Logger &write(unsigned long value);
    Logger &write(long long value);
    Logger &write(unsigned long long value);
    Logger &write(float value);
    Logger &write(double value);
    Logger &write(const void *pointer);
    Logger &write(const char *text);
    Logger &write(const std::string &text);
    Logger &write(const wchar_t *text);
    Logger &write(const std::wstring &text);
    Logger &write(SdkError code);
    Logger &write(const void *data, size_t length); // hex dump "01 AB"
    Logger &write(const utils::path &path);         // defined with utils::path

private:
    friend class LogMgr;
    friend void utils::unload();
    friend struct UtilsTestAccess;

    static SdkError setLogSerivce(std::shared_ptr<LogSvc> service);
    bool passes() const;
    Logger &_vprintf(const char *format, va_list args);

    std::recursive_mutex *m_mutex;
    LogLevel m_level;
};

// Writes a "begin" record when made and a "finished" record when it leaves
// scope.
class UTILS_API LoggerGuard {
public:
    LoggerGuard(LogLevel level, const char *module, const char *function, const char *file,
                int line);
    ~LoggerGuard();
    LoggerGuard(const LoggerGuard &) = delete;
    LoggerGuard &operator=(const LoggerGuard &other);

private:
    LogLevel m_level;
    const char *m_module;
    const char *m_function;
};
