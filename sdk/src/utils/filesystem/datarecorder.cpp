// Reading the recorded set back from its file (UTF-8 or GBK, as detected),
// appending each new string, and the optional daily reset of the file.

#include "utils/filesystem/datarecorder.h"

#include "utils/filesystem/mmfile.h"
#include "utils/string/codec.h"
#include "utils/string/stringutils.h"

#include <ctime>

namespace utils {

TimeDate dataRecorder::m_timeLastMark; // the local time at library load
dataRecorder::Clock dataRecorder::s_clock = nullptr;

namespace {

constexpr size_t kPrefixLength = 22; // "[YYYY-MM-DD hh:mm:ss] "

std::unordered_set<std::wstring> emptySet()
{
    std::unordered_set<std::wstring> set(8);
    set.max_load_factor(1.0f);
    return set;
}

std::wstring decodeLine(const char *data, size_t length, bool utf8)
{
    std::wstring line = utf8 ? codec::utf82Unicode(data, length) : codec::gbk2Unicode(data, length);
    if (line.size() >= kPrefixLength && line[0] == L'[' && line.find(L"] ") == kPrefixLength - 2)
        line.erase(0, kPrefixLength);
    return line;
}

} // namespace

TimeDate dataRecorder::now()
{
    return s_clock ? s_clock() : TimeDate();
}

dataRecorder::dataRecorder() : m_set(emptySet()), m_resetTime(now()) {}

dataRecorder::~dataRecorder()
{
    m_file.close();
}

SdkError dataRecorder::initialize(bool writeToFile, bool timePrefix, bool keepInMemory,
                                  bool clearBeforeRecord, bool dailyReset, TimeDate resetTime,
                                  const path &p)
{
    auto set = emptySet();
    if (writeToFile) {
        if (p.fileSize() != 0) {
            m_utf8.store(encodeDetect(p, 0) == CodecType::UTF8);
            ro_mmfile map;
            if (map.open(p) == SdkError::Success) {
                const uint64_t lines = map.lineCount();
                set.reserve(static_cast<size_t>(lines));
                const char *line = nullptr;
                uint64_t length = 0;
                for (uint64_t i = 0; i < lines && map.readLine(line, length) == SdkError::Success;
                     ++i) {
                    if (length)
                        set.insert(decodeLine(line, static_cast<size_t>(length), m_utf8.load()));
                }
                map.close();
            }
        }
        file opened;
        opened.setSeperator('\n');
        if (opened.open(p, FileMode::AppendText) != SdkError::Success)
            return SdkError::NotOpen;
        m_file.close();
        m_file = std::move(opened);
    }
    m_writeToFile.store(writeToFile);
    m_timePrefix.store(timePrefix);
    m_set.swap(set);
    m_path = p;
    m_keepInMemory.store(keepInMemory);
    m_clearBeforeRecord.store(clearBeforeRecord);
    m_dailyReset.store(dailyReset);
    m_resetTime = resetTime;

    if (writeToFile && dailyReset) {
        const TimeDate current = now();
        m_resetTime.setDate(current.year(), current.month(), current.day());
        if (m_resetTime < current) {
            // A reset moment before the last check was already due earlier
            // (the library started after it): today's records stay.
            if (!(m_resetTime < m_timeLastMark))
                clearDataBase();
            m_timeLastMark = current;
            m_resetTime.shiftByDay(1);
        }
    }
    return SdkError::Success;
}

SdkError dataRecorder::testAndRecord(const std::wstring &text)
{
    if (!m_writeToFile.load())
        return SdkError::Success;
    if (!m_file.isOpen())
        return SdkError::NotOpen;
    if (m_dailyReset.load()) {
        const TimeDate current = now();
        m_timeLastMark = current;
        if (m_resetTime < current) {
            clearDataBase();
            m_resetTime.setDate(current.year(), current.month(), current.day());
            m_resetTime.shiftByDay(1);
        }
    }
    if (m_clearBeforeRecord.load())
        clearDataBase();
    if (m_timePrefix.load()) {
        const TimeDate t = now();
        const std::string prefix =
            format("[%04d-%02d-%02d %02d:%02d:%02d] ", int(t.year()), int(t.month()),
                   int(t.day()), int(t.hour()), int(t.minute()), int(t.second()));
        m_file.write(prefix.data(), prefix.size());
    }
    const std::string bytes = m_utf8.load() ? codec::unicode2Utf8(text) : codec::unicode2Gbk(text);
    m_file.write(bytes.data(), bytes.size());
    m_file.write('\n');
    if (m_keepInMemory.load())
        m_set.insert(text);
    return SdkError::Success;
}

SdkError dataRecorder::testAndRecord(const std::string &utf8)
{
    return testAndRecord(codec::utf82Unicode(utf8));
}

bool dataRecorder::isExist(const std::wstring &text) const
{
    return m_set.count(text) != 0;
}

bool dataRecorder::isExist(const std::string &utf8) const
{
    return isExist(codec::utf82Unicode(utf8));
}

SdkError dataRecorder::clearDataBase()
{
    auto fresh = emptySet();
    m_set.swap(fresh);
    if (!m_writeToFile.load())
        return SdkError::Success;
    m_file.close();
    return m_file.open(m_path, FileMode::WriteText);
}

std::string dataRecorder::getFilePath() const
{
    return m_path.getPathA();
}

} // namespace utils
