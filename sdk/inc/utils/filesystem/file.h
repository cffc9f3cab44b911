#pragma once

// Sequential files of bytes (file) and of wide characters stored as UTF-8
// (wfile). Text modes read LF, CRLF and a lone CR as a line end and write
// line ends as LF.
#include "utils/error/sdkerror.h"
#include "utils/filesystem/path.h"
#include "utils/utils_global.h"

#include <cstdint>
#include <string>

namespace utils {

enum class FileMode : uint32_t {
    Read = 1,
    Write = 2,
    Append = 3,
    ReadText = 129,
    WriteText = 130,
    AppendText = 131,
};

enum class FilePosition : uint32_t { Begin = 0, Current = 1, End = 2 };

struct fileImplEx;
struct wfileImplEx;

class UTILS_API file {
public:
    file();
    file(const path &p, FileMode mode, char separator = '\n');
    file(const file &) = delete;
    file &operator=(const file &) = delete;
    file(file &&other) noexcept;
    file &operator=(file &&other) noexcept;
    ~file();

    SdkError open(const path &p, FileMode mode);
    void close();
    bool isOpen() const;
    void setSeperator(char separator);
    void seek(int64_t offset, FilePosition from);
    uint64_t tell() const;
    void setReadAtBegin();
    bool isEOF() const;
    uint64_t size() const;
    uint64_t lineCount() const;
    SdkError read(char *buffer, uint64_t &count);
    SdkError readLine(std::string &line);
    SdkError write(const char *data, uint64_t count);
    SdkError write(char c);

private:
    fileImplEx *m_impl = nullptr;
    char m_separator = '\n';
};

class UTILS_API wfile {
public:
    wfile();
    wfile(const path &p, FileMode mode, wchar_t separator = L'\n');
    wfile(const wfile &) = delete;
    wfile &operator=(const wfile &) = delete;
    wfile(wfile &&other) noexcept;
    wfile &operator=(wfile &&other) noexcept;
    ~wfile();

    SdkError open(const path &p, FileMode mode);
    void close();
    bool isOpen() const;
    void setSeperator(wchar_t separator);
    void setReadAtBegin();
    bool isEOF() const;
    uint64_t size() const; // bytes on disk after opening for reading
    uint64_t lineCount() const;
    SdkError read(wchar_t *buffer, uint64_t &count);
    SdkError readLine(std::wstring &line);
    SdkError write(const wchar_t *data, uint64_t count);
    SdkError write(wchar_t c);

private:
    wfileImplEx *m_impl = nullptr;
    wchar_t m_separator = L'\n';
};

} // namespace utils
