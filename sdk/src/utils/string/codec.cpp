// The SDK's text conversions over Boost.Locale and iconv (UTF-8, wide text,
// GBK, Windows code pages, the built-in Arabic code) and UTF-8/BOM detection.

#include "utils/string/codec.h"

#include "utils/string/codec_table.h"
#include "utils/log/logger.h"
#include "utils/string/stringutils.h"

#include <boost/locale/encoding.hpp>
#include <boost/locale/encoding_utf.hpp>

#include <algorithm>
#include <cctype>
#include <iconv.h>

namespace utils {

namespace {

namespace conv = boost::locale::conv;

// Indexed by the numeric value of CodecType, so the order must follow that enum and the count must
// equal the bound in validType. converterName doesn't recognise UNICODE or UNICODE_BE, so a
// conversion that looks one of them up ends in InvalidArgument.
const char *const kCodecNames[8] = {"GBK",    "UTF-8",   "BIG5",       "Shift-JIS",
                                    "EUC-KR", "UNICODE", "UNICODE_BE", ""};

// Filled by load(), emptied by unload() and copied out by getAllCodePage(). The conversions look
// their page up in the fixed table instead, so they work without load().
std::vector<codec::CodePageInfo> g_codePages;

// On Linux file names, terminals and the C library speak UTF-8, so that is
// the "ANSI" code page of this port.
constexpr uint32_t kAnsiCodePage = 65001;

// The converter accepts the five character sets the SDK names (matching
// ignores case and punctuation) and refuses every other name, so the wider
// iconv vocabulary ("UNICODE" among it) doesn't leak through.
std::string converterName(const std::string &name)
{
    // Reduces the name to lower-case letters and digits, so Shift-JIS and shift_jis share the key
    // shiftjis. The casts are needed because isalnum and tolower are undefined for negative char
    // values.
    std::string key;
    for (char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)))
            key += char(std::tolower(static_cast<unsigned char>(c)));
    if (key == "gbk")
        return "GBK";
    if (key == "utf8")
        return "UTF-8";
    if (key == "big5")
        return "BIG5";
    if (key == "shiftjis")
        return "SHIFT_JIS";
    if (key == "euckr")
        return "EUC-KR";
    // guarded turns this into InvalidArgument, which is why the calls to this function stand
    // inside the lambdas handed to it.
    throw conv::invalid_charset_error(name);
}

std::string typeConverterName(CodecType type)
{
    return converterName(codecTypeName(type));
}

bool validType(CodecType type)
{
    return static_cast<uint8_t>(type) < 8;
}

// bytes counts bytes, not characters. line is the caller's __LINE__, so the log entry points at
// the conversion that failed.
void logFailure(int line, const char *function, const char *what, const void *src, size_t bytes)
{
    const std::string msg = std::string(function) + " error: " + what +
                            ", src(hex) = " + dumpToHexString(src, bytes, ' ');
    Logger(LogLevel::Error, "Utils", "(%s:%d) %s", "string/codec", line, msg.c_str());
}

// Runs one converter call; maps its exceptions to result codes and leaves
// `out` untouched on failure. A null function name means "don't log".
template <class Out, class F>
SdkError guarded(int line, const char *function, const void *src, size_t srcBytes, Out &out,
                 F &&convert)
{
    try {
        // The result is complete before it is swapped in, so a throw half way leaves out as it
        // was, and the source may even point into out's own buffer.
        Out tmp = convert();
        out.swap(tmp);
        return SdkError::Success;
    } catch (const conv::invalid_charset_error &e) {
        if (function)
            logFailure(line, function, e.what(), src, srcBytes);
        // This handler has to come before the one for std::exception, from which
        // invalid_charset_error derives; otherwise an unknown character set would be reported as
        // Failure.
        return SdkError::InvalidArgument;
    } catch (const std::exception &e) {
        if (function)
            logFailure(line, function, e.what(), src, srcBytes);
        return SdkError::Failure;
    } catch (...) {
        if (function)
            logFailure(line, function, "unknown exception", src, srcBytes);
        return SdkError::Failure;
    }
}

// Counted in characters of the source type: 250 GBK bytes are dumped as 100 bytes, 250 wide
// characters as 100 * 4 = 400 bytes with Linux's four-byte wchar_t.
constexpr size_t kDumpUnits = 100;

size_t capped(size_t n)
{
    return std::min(n, kDumpUnits);
}

template <class C>
const C *endOf(const C *p, size_t n)
{
    // A null pointer stays null whatever the length, which gives the converter an empty range
    // instead of arithmetic on null.
    return p ? p + n : p;
}

// Below 0x80 a byte is its own character; from there on the table is read at b - 0x80, so 0x82
// takes entry 2 and becomes U+0627. Bytes marked 0xFFFF, such as 0x80 and 0xCB, are dropped, which
// can make the result shorter than the input.
std::wstring arabicToUnicode(const char *in, size_t length)
{
    std::wstring out;
    for (size_t i = 0; i < length; ++i) {
        const auto b = static_cast<unsigned char>(in[i]);
        if (b < 0x80) {
            out += wchar_t(b);
        } else if (codec::detail::kArabicHigh[b - 0x80] != 0xFFFF) {
            out += wchar_t(codec::detail::kArabicHigh[b - 0x80]);
        }
    }
    return out;
}

// Searches the same table backwards. ASCII is tested first, so U+0021 gives byte 0x21 although the
// table holds it at 0xE6 too, and a round trip needn't return the original bytes.
std::string unicodeToArabic(const wchar_t *in, size_t length)
{
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        const auto u = static_cast<uint32_t>(in[i]);
        if (u < 0x80) {
            out += char(u);
            continue;
        }
        // The lowest matching byte wins where a character is listed twice: U+0654 stands at 0xC2
        // and 0xC4 and is written as 0xC2. A character without an entry adds nothing to out.
        for (int b = 0; b < 128; ++b) {
            if (codec::detail::kArabicHigh[b] == u) {
                out += char(0x80 + b);
                break;
            }
        }
    }
    return out;
}

} // namespace

const char *codecTypeName(CodecType type)
{
    return validType(type) ? kCodecNames[static_cast<uint8_t>(type)] : "";
}

// Checks the shape of the sequences, not whether they are valid characters: overlong forms and
// encoded surrogates pass. Empty input, with or without a pointer, counts as UTF-8.
bool isUTF8String(const char *data, size_t length)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    if (!p)
        return length == 0;
    if (length >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        return true;
    size_t i = 0;
    while (i < length) {
        const unsigned char c = p[i];
        size_t n;
        // The lead byte gives the sequence length. 0x80 to 0xBF can't start one, and 0xFE and 0xFF
        // don't occur in UTF-8; the old five- and six-byte forms are accepted.
        if (c < 0x80)
            n = 1;
        else if (c < 0xC0 || c >= 0xFE)
            return false;
        else if (c < 0xE0)
            n = 2;
        else if (c < 0xF0)
            n = 3;
        else if (c < 0xF8)
            n = 4;
        else if (c < 0xFC)
            n = 5;
        else
            n = 6;
        // i is below length here, so the subtraction can't wrap. A text cut inside a character is
        // refused: for E4 BD the lead byte asks for 3 bytes and 2 are left.
        if (length - i < n)
            return false;
        // A following byte only has to have its top bit set, as the detector
        // has always been lenient about it.
        for (size_t k = 1; k < n; ++k)
            if (p[i + k] < 0x80)
                return false;
        i += n;
    }
    return true;
}

// The UTF-16 marks are tested before the UTF-8 check because 0xFE and 0xFF would make isUTF8String
// fail and the text come out as Unknown.
CodecType encodeDetect(const char *data, size_t length)
{
    if (!data || length < 2)
        return CodecType::Unknown;
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    if (p[0] == 0xFF && p[1] == 0xFE)
        return CodecType::Unicode;
    if (p[0] == 0xFE && p[1] == 0xFF)
        return CodecType::UnicodeBE;
    // Two bytes without a mark give Unknown even if they are plain ASCII; from three bytes on,
    // pure ASCII gives UTF8.
    if (length == 2)
        return CodecType::Unknown;
    return isUTF8String(data, length) ? CodecType::UTF8 : CodecType::Unknown;
}

namespace codec {

SdkError load()
{
    if (g_codePages.capacity() < 256)
        g_codePages.reserve(256);
    // Rows are appended to what is there, so unload() has to come before a repeated load() or the
    // pages would be listed twice.
    for (size_t i = 0; i < detail::kCodePageCount; ++i) {
        const auto &e = detail::kCodePages[i];
        // A trial opening tells whether this system's iconv knows the name. A page it lacks is
        // left out of the list, and load() still returns Success.
        iconv_t cd = iconv_open("UTF-8", e.charset);
        if (cd == reinterpret_cast<iconv_t>(-1))
            continue;
        iconv_close(cd);
        g_codePages.push_back({e.number, e.name});
    }
    return SdkError::Success;
}

void unload()
{
    g_codePages.clear();
}

std::vector<CodePageInfo> getAllCodePage()
{
    if (g_codePages.empty())
        Logger(LogLevel::Warning, "Utils", "(%s:%d) %s", "string/codec", __LINE__,
               "codec not loaded. call utils::codec::load() first");
    return g_codePages;
}

SdkError codePage2Unicode(uint32_t codePage, const std::string &in, std::wstring &out)
{
    // Empty input succeeds before the page is looked up, so it does so even for a number the table
    // lacks.
    if (in.empty()) {
        out.clear();
        return SdkError::Success;
    }
    const char *cs = detail::codePageCharset(codePage);
    if (!cs)
        return SdkError::InvalidArgument;
    // The null function name keeps guarded from logging. conv::skip drops input that can't be
    // converted instead of failing the call.
    const SdkError rc = guarded(__LINE__, nullptr, nullptr, 0, out, [&] {
        return conv::to_utf<wchar_t>(in.data(), in.data() + in.size(), cs, conv::skip);
    });
    // Folds each failure into InvalidArgument, while unicode2CodePage folds them into Failure, so
    // a caller can't treat the two directions alike.
    return rc == SdkError::Success ? rc : SdkError::InvalidArgument;
}

SdkError codePage2Utf8(uint32_t codePage, const std::string &in, std::string &out)
{
    std::wstring wide;
    const SdkError rc = codePage2Unicode(codePage, in, wide);
    if (rc != SdkError::Success)
        return rc;
    out = unicode2Utf8(wide);
    return SdkError::Success;
}

SdkError unicode2CodePage(const std::wstring &in, std::string &out, uint32_t codePage)
{
    if (in.empty()) {
        out.clear();
        return SdkError::Success;
    }
    const char *cs = detail::codePageCharset(codePage);
    if (!cs)
        return SdkError::InvalidArgument;
    const SdkError rc = guarded(__LINE__, nullptr, nullptr, 0, out, [&] {
        return conv::from_utf<wchar_t>(in.data(), in.data() + in.size(), cs, conv::skip);
    });
    return rc == SdkError::Success ? rc : SdkError::Failure;
}

SdkError utf82CodePage(const std::string &in, std::string &out, uint32_t codePage)
{
    return unicode2CodePage(utf82Unicode(in), out, codePage);
}

std::wstring ansi2Unicode(const char *in, size_t length)
{
    std::wstring out;
    if (!in || !length)
        return out;
    return codePage2Unicode(kAnsiCodePage, std::string(in, length), out) == SdkError::Success
               ? out
               : std::wstring();
}

// Both ends are UTF-8, yet the detour through wide text has an effect: malformed bytes are dropped
// on the way.
std::string ansi2Utf8(const char *in, size_t length)
{
    return unicode2Utf8(ansi2Unicode(in, length));
}

std::string unicode2ANSI(const wchar_t *in, size_t length)
{
    std::string out;
    if (!in || !length)
        return out;
    return unicode2CodePage(std::wstring(in, length), out, kAnsiCodePage) == SdkError::Success
               ? out
               : std::string();
}

std::string utf82ANSI(const char *in, size_t length)
{
    return unicode2ANSI(utf82Unicode(in, length));
}

SdkError unicode2Utf8(const wchar_t *in, size_t length, std::string &out)
{
    return guarded(__LINE__, "utils::codec::unicode2Utf8", in, capped(length) * sizeof(wchar_t),
                   out, [&] { return conv::utf_to_utf<char>(in, endOf(in, length), conv::skip); });
}

SdkError utf82Unicode(const char *in, size_t length, std::wstring &out)
{
    return guarded(__LINE__, "utils::codec::utf82Unicode", in, capped(length), out,
                   [&] { return conv::utf_to_utf<wchar_t>(in, endOf(in, length), conv::skip); });
}

SdkError gbk2Utf8(const char *in, size_t length, std::string &out)
{
    return guarded(__LINE__, "utils::codec::gbk2Utf8", in, capped(length), out, [&] {
        return conv::between(in, endOf(in, length), converterName("UTF-8"), converterName("GBK"),
                             conv::skip);
    });
}

SdkError utf82Gbk(const char *in, size_t length, std::string &out)
{
    return guarded(__LINE__, "utils::codec::utf82Gbk", in, capped(length), out, [&] {
        return conv::between(in, endOf(in, length), converterName("GBK"), converterName("UTF-8"),
                             conv::skip);
    });
}

SdkError gbk2Unicode(const char *in, size_t length, std::wstring &out)
{
    return guarded(__LINE__, "utils::codec::gbk2Unicode", in, capped(length), out, [&] {
        // Both steps, GBK to UTF-8 and UTF-8 to wide text, run inside one guarded call, so out
        // changes once the second has succeeded.
        const std::string utf8 = conv::between(in, endOf(in, length), converterName("UTF-8"),
                                               converterName("GBK"), conv::skip);
        return conv::utf_to_utf<wchar_t>(utf8, conv::skip);
    });
}

SdkError unicode2Gbk(const wchar_t *in, size_t length, std::string &out)
{
    return guarded(
        __LINE__, "utils::codec::unicode2Gbk", in, capped(length) * sizeof(wchar_t), out, [&] {
            const std::string utf8 = conv::utf_to_utf<char>(in, endOf(in, length), conv::skip);
            return conv::between(utf8, converterName("GBK"), converterName("UTF-8"), conv::skip);
        });
}

SdkError toUtf8(const char *in, size_t length, CodecType type, std::string &out)
{
    if (!validType(type))
        return SdkError::InvalidArgument;
    if (type == CodecType::Unicode)
        return SdkError::InvalidArgument;
    // The table loops behind toUnicode and fromUnicode serve the Arabic code, so a caller who
    // needs UTF-8 goes through wide text: toUnicode, then unicode2Utf8.
    if (type == CodecType::ArabicTable)
        return SdkError::NotSupported;
    return guarded(__LINE__, "utils::codec::toUtf8", in, length, out, [&] {
        return conv::to_utf<char>(in, endOf(in, length), typeConverterName(type), conv::skip);
    });
}

SdkError toUnicode(const char *in, size_t length, CodecType type, std::wstring &out)
{
    if (!validType(type))
        return SdkError::InvalidArgument;
    if (type == CodecType::ArabicTable) {
        // arabicToUnicode reads the pointer directly, without endOf, so a null has to be turned
        // into length 0 here.
        out = arabicToUnicode(in, in ? length : 0);
        return SdkError::Success;
    }
    return guarded(__LINE__, "utils::codec::toUnicode", in, length, out, [&] {
        return conv::to_utf<wchar_t>(in, endOf(in, length), typeConverterName(type), conv::skip);
    });
}

SdkError fromUtf8(const char *in, size_t length, CodecType type, std::string &out)
{
    if (!validType(type))
        return SdkError::InvalidArgument;
    if (type == CodecType::Unicode)
        return SdkError::InvalidArgument;
    if (type == CodecType::ArabicTable)
        return SdkError::NotSupported;
    return guarded(__LINE__, "utils::codec::fromUtf8", in, length, out, [&] {
        return conv::from_utf<char>(in, endOf(in, length), typeConverterName(type), conv::skip);
    });
}

SdkError fromUnicode(const wchar_t *in, size_t length, CodecType type, std::string &out)
{
    if (!validType(type))
        return SdkError::InvalidArgument;
    if (type == CodecType::ArabicTable) {
        out = unicodeToArabic(in, in ? length : 0);
        return SdkError::Success;
    }
    return guarded(__LINE__, "utils::codec::fromUnicode", in, length * sizeof(wchar_t), out, [&] {
        return conv::from_utf<wchar_t>(in, endOf(in, length), typeConverterName(type), conv::skip);
    });
}

namespace internals {

// Differs from codec::toUnicode in two ways: there is no branch for the Arabic table, so each
// valid type goes through typeConverterName, and a failure isn't logged.
SdkError toUnicode(const char *in, size_t length, CodecType type, std::wstring &out)
{
    if (!validType(type))
        return SdkError::InvalidArgument;
    return guarded(__LINE__, nullptr, in, length, out, [&] {
        return conv::to_utf<wchar_t>(in, endOf(in, length), typeConverterName(type), conv::skip);
    });
}

SdkError fromUnicode(const wchar_t *in, size_t length, CodecType type, std::string &out)
{
    if (!validType(type))
        return SdkError::InvalidArgument;
    return guarded(__LINE__, nullptr, in, length, out, [&] {
        return conv::from_utf<wchar_t>(in, endOf(in, length), typeConverterName(type), conv::skip);
    });
}

} // namespace internals
} // namespace codec
} // namespace utils
