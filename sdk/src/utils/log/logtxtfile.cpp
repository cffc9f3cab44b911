// The daily text-file log service: opening its file, moving to the new day's
// file at the first record after midnight, and stdout while it is stopped.

#include "utils/log/logtxtfile.h"

#include <cstdio>

#include "utils/filesystem/file.h"
#include "utils/log/utilslog.h"
#include "utils/string/jsonobject.h"
#include "utils/time/timedate.h"

namespace {

utils::path defaultDirectory() { return utils::path::currentFolder().join(std::string("logs")); }

} // namespace

std::string (*LogTxtFile::s_today)() = &utils::TimeDate::getTodayLocal;

LogTxtFile::LogTxtFile()
    : LogSvc(LogType::TextFile, utils::detail::kDefaultTimeFormat,
             utils::detail::defaultLevelSigns()),
      m_directory(defaultDirectory())
{
    m_currentPath = todayPath();
}

LogTxtFile::LogTxtFile(const LogTxtFile &other)
    : LogSvc(other), m_directory(other.m_directory), m_currentPath(other.m_currentPath),
      m_realtimeWrite(other.m_realtimeWrite)
{
}

LogTxtFile &LogTxtFile::operator=(const LogTxtFile &other)
{
    if (this == &other)
        return *this;
    LogSvc::operator=(other);
    m_directory = other.m_directory;
    m_currentPath = other.m_currentPath;
    m_realtimeWrite = other.m_realtimeWrite;
    return *this;
}

LogTxtFile::~LogTxtFile() { stopSvc(); }

utils::path LogTxtFile::todayPath() const { return m_directory.join(s_today() + ".txt"); }

SdkError LogTxtFile::loadFromJson(const utils::JsonObject &json)
{
    m_directory = utils::path(json.load("directory", defaultDirectory().getPathA()));
    m_currentPath = todayPath();
    m_realtimeWrite = json.load("realtimeWrite", true);
    return SdkError::Success;
}

SdkError LogTxtFile::saveToJson(utils::JsonObject &json) const
{
    const SdkError err = json.set("directory", m_directory.getPathA());
    if (err != SdkError::Success)
        return err;
    return json.set("realtimeWrite", m_realtimeWrite);
}

SdkError LogTxtFile::startSvc()
{
    if (!m_logFile)
        m_logFile = new utils::file;
    m_logFile->setSeperator('\n');
    SdkError err = SdkError::Success;
    if (!m_directory.isFolder() && !m_directory.mkdir())
        err = SdkError::SystemError;
    else if (!m_logFile->isOpen())
        err = m_logFile->open(m_currentPath, utils::FileMode::AppendText);
    if (err != SdkError::Success) {
        // A service that could not start must not look started.
        delete m_logFile;
        m_logFile = nullptr;
    }
    return err;
}

bool LogTxtFile::isStart() { return m_logFile != nullptr; }

void LogTxtFile::startWrite(LogLevel level, const char *module)
{
    if (!m_logFile)
        return;
    const utils::path today = todayPath();
    if (today == m_currentPath) {
        if (m_realtimeWrite && !m_logFile->isOpen()
            && m_logFile->open(m_currentPath, utils::FileMode::AppendText) != SdkError::Success)
            return;
    } else {
        // A new day: the old file is done with. On failure the next record
        // tries again.
        m_logFile->close();
        if (m_logFile->open(today, utils::FileMode::AppendText) != SdkError::Success)
            return;
        m_currentPath = today;
    }
    recordLevel = static_cast<uint8_t>(level);
    writeTimeAndLevelSign(level);
    writeModuleName(module);
}

SdkError LogTxtFile::write(const char *data, size_t length)
{
    if (!m_logFile) {
        std::printf("%s", data ? data : "");
        return SdkError::NotStarted;
    }
    if (!m_logFile->isOpen())
        return SdkError::NotOpen;
    return m_logFile->write(data, length);
}

void LogTxtFile::finishWrite()
{
    if (!m_logFile) {
        std::printf("\n");
        return;
    }
    if (!m_logFile->isOpen())
        return;
    m_logFile->write('\n');
    if (m_realtimeWrite)
        m_logFile->close();
}

SdkError LogTxtFile::stopSvc()
{
    if (m_logFile) {
        m_logFile->close();
        delete m_logFile;
        m_logFile = nullptr;
    }
    return SdkError::Success;
}
