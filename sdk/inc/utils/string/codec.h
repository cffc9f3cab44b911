#pragma once

// Text encodings: UTF-8, wide text (UTF-32 in std::wstring on this platform),
// the ANSI code page, GBK and the named character sets of CodecType.
#include "utils/error/sdkerror.h"
#include "utils/utils_global.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace utils {

enum class CodecType : uint8_t {
    GBK = 0,
    UTF8 = 1,
    BIG5 = 2,
    ShiftJIS = 3,
    EUCKR = 4,
    Unicode = 5,
    UnicodeBE = 6,
    ArabicTable = 7,
    Unknown = 255,
};

// Character-set name of a type (0..7); empty for ArabicTable and for values
// outside the table.
const char *codecTypeName(CodecType type);

UTILS_API bool isUTF8String(const char *data, size_t length);
UTILS_API CodecType encodeDetect(const char *data, size_t length);

namespace codec {

struct UTILS_API CodePageInfo {
    uint32_t codePage = 0;
    std::string name;
};

UTILS_API SdkError load();
UTILS_API void unload();
UTILS_API std::vector<CodePageInfo> getAllCodePage();

UTILS_API SdkError codePage2Unicode(uint32_t codePage, const std::string &in, std::wstring &out);
UTILS_API SdkError codePage2Utf8(uint32_t codePage, const std::string &in, std::string &out);
UTILS_API SdkError unicode2CodePage(const std::wstring &in, std::string &out, uint32_t codePage);
UTILS_API SdkError utf82CodePage(const std::string &in, std::string &out, uint32_t codePage);

UTILS_API std::wstring ansi2Unicode(const char *in, size_t length);
UTILS_API std::string ansi2Utf8(const char *in, size_t length);
UTILS_API std::string unicode2ANSI(const wchar_t *in, size_t length);
UTILS_API std::string utf82ANSI(const char *in, size_t length);

UTILS_API SdkError unicode2Utf8(const wchar_t *in, size_t length, std::string &out);
UTILS_API SdkError utf82Unicode(const char *in, size_t length, std::wstring &out);
UTILS_API SdkError gbk2Utf8(const char *in, size_t length, std::string &out);
UTILS_API SdkError utf82Gbk(const char *in, size_t length, std::string &out);
UTILS_API SdkError gbk2Unicode(const char *in, size_t length, std::wstring &out);
UTILS_API SdkError unicode2Gbk(const wchar_t *in, size_t length, std::string &out);

UTILS_API SdkError toUtf8(const char *in, size_t length, CodecType type, std::string &out);
UTILS_API SdkError toUnicode(const char *in, size_t length, CodecType type, std::wstring &out);
UTILS_API SdkError fromUtf8(const char *in, size_t length, CodecType type, std::string &out);
UTILS_API SdkError fromUnicode(const wchar_t *in, size_t length, CodecType type, std::string &out);

namespace internals {
UTILS_API SdkError toUnicode(const char *in, size_t length, CodecType type, std::wstring &out);
UTILS_API SdkError fromUnicode(const wchar_t *in, size_t length, CodecType type, std::string &out);
} // namespace internals

// Value forms: the result, or an empty string on any failure.
inline std::string unicode2Utf8(const wchar_t *in, size_t length)
{
    std::string out;
    return unicode2Utf8(in, length, out) == SdkError::Success ? out : std::string();
}
inline std::string unicode2Utf8(const std::wstring &in)
{
    return unicode2Utf8(in.data(), in.size());
}
inline std::wstring utf82Unicode(const char *in, size_t length)
{
    std::wstring out;
    return utf82Unicode(in, length, out) == SdkError::Success ? out : std::wstring();
}
inline std::wstring utf82Unicode(const std::string &in)
{
    return utf82Unicode(in.data(), in.size());
}
inline std::wstring gbk2Unicode(const char *in, size_t length)
{
    std::wstring out;
    return gbk2Unicode(in, length, out) == SdkError::Success ? out : std::wstring();
}
inline std::string unicode2Gbk(const std::wstring &in)
{
    std::string out;
    return unicode2Gbk(in.data(), in.size(), out) == SdkError::Success ? out : std::string();
}
inline std::string ansi2Utf8(const std::string &in)
{
    return ansi2Utf8(in.data(), in.size());
}
inline std::string utf82ANSI(const std::string &in)
{
    return utf82ANSI(in.data(), in.size());
}
inline std::string unicode2ANSI(const std::wstring &in)
{
    return unicode2ANSI(in.data(), in.size());
}

} // namespace codec
} // namespace utils
