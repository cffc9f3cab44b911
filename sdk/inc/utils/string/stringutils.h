#pragma once

// Text helpers of the SDK: safe forms of the C string and printf/scanf calls,
// case folding, search, wildcards, hex dumps and path splitting.

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "utils/utils_global.h"

// Every text pointer comes with its length in characters; wide forms work on
// wchar_t units.
namespace utils {

UTILS_API std::string &toLower(std::string &text);
UTILS_API std::wstring &toLower(std::wstring &text);
UTILS_API std::string toLower(const std::string &text);
UTILS_API std::wstring toLower(const std::wstring &text);
UTILS_API std::string &toUpper(std::string &text);
UTILS_API std::wstring &toUpper(std::wstring &text);
UTILS_API std::string toUpper(const std::string &text);
UTILS_API std::wstring toUpper(const std::wstring &text);

UTILS_API int vfprintf(FILE *stream, const char *format, va_list args);
UTILS_API int fprintf(FILE *stream, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Bounded scanning: every %c, %s and %[ takes an unsigned buffer size right
// after its buffer pointer. A field that does not fit empties the buffer and
// ends the scan.
UTILS_API int vsscanf(const char *input, const char *format, va_list args);
UTILS_API int sscanf(const char *input, const char *format, ...);
UTILS_API int vswscanf(const wchar_t *input, const wchar_t *format, va_list args);
UTILS_API int swscanf(const wchar_t *input, const wchar_t *format, ...);

UTILS_API int vscprintf(const char *format, va_list args);
UTILS_API int scprintf(const char *format, ...) __attribute__((format(printf, 1, 2)));
UTILS_API int vscwprintf(const wchar_t *format, va_list args);
UTILS_API int scwprintf(const wchar_t *format, ...);

// Text that does not fit leaves the buffer empty and gives -1.
UTILS_API int sprintf(char *buffer, size_t size, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
UTILS_API int vsprintf(char *buffer, size_t size, const char *format, va_list args);
UTILS_API int swprintf(wchar_t *buffer, size_t size, const wchar_t *format, ...);
UTILS_API int vswprintf(wchar_t *buffer, size_t size, const wchar_t *format, va_list args);

// -1, 0 or 1, comparing units as unsigned values.
UTILS_API int strcmp(const char *a, const char *b);
UTILS_API int wcscmp(const wchar_t *a, const wchar_t *b);
UTILS_API int strncmp(const char *a, const char *b, size_t count, bool caseSensitive);
UTILS_API int wcsncmp(const wchar_t *a, const wchar_t *b, size_t count, bool caseSensitive);

// Always terminates; a copy that does not fit leaves dest empty, except with
// maxCount == SIZE_MAX, which truncates.
UTILS_API char *strncpy(char *dest, size_t destSize, const char *src, size_t maxCount);
UTILS_API wchar_t *wcsncpy(wchar_t *dest, size_t destSize, const wchar_t *src, size_t maxCount);

UTILS_API const char *find(const char *text, size_t length, const char *pattern,
                           size_t patternLength);
UTILS_API const wchar_t *find(const wchar_t *text, size_t length, const wchar_t *pattern,
                              size_t patternLength);
UTILS_API size_t count(const char *text, size_t length, char c);
UTILS_API size_t count(const wchar_t *text, size_t length, wchar_t c);
UTILS_API size_t count(const char *text, size_t length, const char *pattern, size_t patternLength);
UTILS_API size_t count(const wchar_t *text, size_t length, const wchar_t *pattern,
                       size_t patternLength);

// printf-style formatting into a new string; empty when formatting fails.
UTILS_API std::string format(const char *format, ...) __attribute__((format(printf, 1, 2)));
UTILS_API std::wstring format(const wchar_t *format, ...);

// Bytes as upper-case hex pairs joined by separator: 3n-1 characters.
UTILS_API std::string dumpToHexString(const void *data, size_t count, char separator);
UTILS_API std::vector<char> dumpFromHexString(const char *text, size_t length);

UTILS_API bool stringPatternMatch(const char *pattern, size_t patternLength, const char *text,
                                  size_t textLength, bool ignoreCase);
UTILS_API bool stringPatternMatch(const wchar_t *pattern, size_t patternLength,
                                  const wchar_t *text, size_t textLength, bool ignoreCase);

UTILS_API bool startWith(const char *text, size_t length, const char *prefix, size_t prefixLength,
                         bool caseSensitive);
UTILS_API bool startWith(const wchar_t *text, size_t length, const wchar_t *prefix,
                         size_t prefixLength, bool caseSensitive);
UTILS_API bool endWith(const char *text, size_t length, const char *suffix, size_t suffixLength,
                       bool caseSensitive);
UTILS_API bool endWith(const wchar_t *text, size_t length, const wchar_t *suffix,
                       size_t suffixLength, bool caseSensitive);

// The letter starting at or after position, its bytes packed first byte
// highest; position is left on the letter's last byte. 0 past the end.
UTILS_API size_t getUTF8Letter(const char *text, size_t length, size_t &position);

// Current local time through TimeDate::format, cut to size-1 characters.
UTILS_API size_t getCurrentTimeString(char *buffer, size_t size, const char *format);

// Separators are '/' and '\\'; a length of SIZE_MAX reads up to the NUL.
UTILS_API std::string extractFolderFromPath(const char *path, size_t length);
UTILS_API std::wstring extractFolderFromPath(const wchar_t *path, size_t length);
UTILS_API const char *extractFolderFromPath(char *path, size_t length);
UTILS_API const wchar_t *extractFolderFromPath(wchar_t *path, size_t length);
UTILS_API std::string extractFilenameFromPath(const char *path, size_t length);
UTILS_API std::wstring extractFilenameFromPath(const wchar_t *path, size_t length);

} // namespace utils
