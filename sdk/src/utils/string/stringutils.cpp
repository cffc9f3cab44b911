// The SDK's text helpers: bounded printf and scanf (scanning one directive at
// a time to check buffer sizes), searches, wildcards, hex dumps, path pieces.

#include "utils/string/stringutils.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <locale>
#include <strings.h>

#include <boost/algorithm/searching/boyer_moore.hpp>
#include <boost/algorithm/searching/knuth_morris_pratt.hpp>

#include "utils/time/timedate.h"

namespace utils {

namespace {

template <class C>
size_t textLength(const C *text)
{
    if constexpr (sizeof(C) == 1)
        return std::strlen(text);
    else
        return std::wcslen(text);
}

template <class S>
S &lowerInPlace(S &text)
{
    using C = typename S::value_type;
    std::use_facet<std::ctype<C>>(std::locale()).tolower(text.data(), text.data() + text.size());
    return text;
}

template <class S>
S &upperInPlace(S &text)
{
    using C = typename S::value_type;
    std::use_facet<std::ctype<C>>(std::locale()).toupper(text.data(), text.data() + text.size());
    return text;
}

// The C library's tolower, one unit at a time; wide units outside its table
// stay as they are.
template <class C>
C lowerUnit(C c)
{
    const auto u = static_cast<std::make_unsigned_t<C>>(c);
    if (u > 0xFF)
        return c;
    return static_cast<C>(std::tolower(static_cast<int>(u)));
}

// ---- bounded scanning ----

int scanPiece(const char *in, const char *fmt, void *target, int *consumed)
{
    return target ? std::sscanf(in, fmt, target, consumed) : std::sscanf(in, fmt, consumed);
}

int scanPiece(const wchar_t *in, const wchar_t *fmt, void *target, int *consumed)
{
    return target ? std::swscanf(in, fmt, target, consumed) : std::swscanf(in, fmt, consumed);
}

void storeCount(const std::string &mod, void *p, long long value)
{
    if (mod == "hh")
        *static_cast<signed char *>(p) = static_cast<signed char>(value);
    else if (mod == "h")
        *static_cast<short *>(p) = static_cast<short>(value);
    else if (mod == "l")
        *static_cast<long *>(p) = static_cast<long>(value);
    else if (mod == "ll" || mod == "q" || mod == "j")
        *static_cast<long long *>(p) = value;
    else if (mod == "z" || mod == "t")
        *static_cast<long *>(p) = static_cast<long>(value);
    else
        *static_cast<int *>(p) = static_cast<int>(value);
}

template <class C>
std::basic_string<C> widen(const std::string &s)
{
    return std::basic_string<C>(s.begin(), s.end());
}

// Runs the scan one directive at a time so that the buffer sizes after %c,
// %s and %[ can be taken from the argument list and checked.
template <class C>
int boundedScan(const C *input, const C *format, va_list args)
{
    if (!input || !format)
        return EOF;
    using Str = std::basic_string<C>;
    size_t pos = 0;
    int assigned = 0;
    bool converted = false;
    const C *f = format;
    while (*f) {
        Str literal;
        while (*f && !(f[0] == C('%') && f[1] != C('%'))) {
            if (f[0] == C('%')) { // "%%"
                literal += f[0];
                literal += f[1];
                f += 2;
                continue;
            }
            literal += *f++;
        }
        if (!*f)
            break; // trailing literal text assigns nothing
        ++f; // '%'
        bool suppress = false;
        if (*f == C('*')) {
            suppress = true;
            ++f;
        }
        size_t width = 0;
        while (*f >= C('0') && *f <= C('9'))
            width = width * 10 + static_cast<size_t>(*f++ - C('0'));
        std::string mod;
        while (*f == C('h') || *f == C('l') || *f == C('j') || *f == C('z') || *f == C('t')
               || *f == C('L') || *f == C('q'))
            mod += static_cast<char>(*f++);
        if (!*f)
            break;
        const C conv = *f++;
        Str set;
        if (conv == C('[')) {
            if (*f == C('^'))
                set += *f++;
            if (*f == C(']'))
                set += *f++;
            while (*f && *f != C(']'))
                set += *f++;
            if (*f)
                ++f;
            set += C(']');
        }

        int consumed = -1;
        auto pieceFormat = [&](size_t w) {
            Str piece = literal + C('%');
            if (suppress)
                piece += C('*');
            if (w)
                piece += widen<C>(std::to_string(w));
            piece += widen<C>(mod);
            piece += conv;
            piece += set;
            piece += widen<C>("%n");
            return piece;
        };

        if (conv == C('n')) {
            void *target = suppress ? nullptr : va_arg(args, void *);
            const Str piece = literal + widen<C>("%n");
            scanPiece(input + pos, piece.c_str(), nullptr, &consumed);
            if (consumed < 0)
                return assigned;
            pos += static_cast<size_t>(consumed);
            if (target)
                storeCount(mod, target, static_cast<long long>(pos));
            continue;
        }

        const bool textField = conv == C('c') || conv == C('s') || conv == C('[');
        if (suppress) {
            const Str piece = pieceFormat(width);
            const int r = scanPiece(input + pos, piece.c_str(), nullptr, &consumed);
            if (r == EOF && !converted)
                return EOF;
            if (consumed < 0)
                return assigned;
            converted = true;
            pos += static_cast<size_t>(consumed);
            continue;
        }
        if (!textField) {
            void *target = va_arg(args, void *);
            const Str piece = pieceFormat(width);
            const int r = scanPiece(input + pos, piece.c_str(), target, &consumed);
            if (r == EOF && !converted)
                return EOF;
            if (r != 1 || consumed < 0)
                return assigned;
            converted = true;
            ++assigned;
            pos += static_cast<size_t>(consumed);
            continue;
        }

        // Text fields: element type follows the length modifier.
        const bool wideElems = sizeof(C) == 1 ? mod == "l" : mod != "h";
        const size_t elem = wideElems ? sizeof(wchar_t) : 1;
        void *buffer = va_arg(args, void *);
        const unsigned size = va_arg(args, unsigned);
        if (!buffer || size == 0)
            return assigned;
        auto clear = [&] { std::memset(buffer, 0, elem); };
        if (conv == C('c')) {
            const size_t n = width ? width : 1;
            if (n > size) {
                clear();
                return assigned;
            }
            const Str piece = pieceFormat(n);
            const int r = scanPiece(input + pos, piece.c_str(), buffer, &consumed);
            if (r == EOF && !converted)
                return EOF;
            if (r != 1 || consumed < 0)
                return assigned;
        } else {
            // Read one unit more than fits, to see whether the field is longer.
            const size_t n = width && width < size ? width : size;
            std::vector<char> tmp((n + 1) * elem, 0);
            const Str piece = pieceFormat(n);
            const int r = scanPiece(input + pos, piece.c_str(), tmp.data(), &consumed);
            if (r == EOF && !converted)
                return EOF;
            if (r != 1 || consumed < 0)
                return assigned;
            const size_t len = wideElems ? std::wcslen(reinterpret_cast<wchar_t *>(tmp.data()))
                                         : std::strlen(tmp.data());
            if (len >= size) {
                clear();
                return assigned;
            }
            std::memcpy(buffer, tmp.data(), (len + 1) * elem);
        }
        converted = true;
        ++assigned;
        pos += static_cast<size_t>(consumed);
    }
    return assigned;
}

// ---- pattern matching ----

template <class C>
bool unitEqual(C a, C b, bool ignoreCase)
{
    return ignoreCase ? lowerUnit(a) == lowerUnit(b) : a == b;
}

template <class C>
bool patternMatch(const C *p, size_t pl, const C *t, size_t tl, bool ic)
{
    using Cmp = std::conditional_t<sizeof(C) == 1, signed char, std::make_unsigned_t<C>>;
    // Asterisks are skipped only after text was used up, so an empty text
    // matches only an empty pattern.
    if (tl == 0)
        return pl == 0;
    size_t pi = 0, ti = 0;
    while (pi < pl && ti < tl) {
        const C c = p[pi];
        if (c == C('*')) {
            while (pi < pl && p[pi] == C('*'))
                ++pi;
            if (pi == pl)
                return true;
            for (size_t k = ti; k < tl; ++k)
                if (patternMatch(p + pi, pl - pi, t + k, tl - k, ic))
                    return true;
            return false;
        }
        if (c == C('[')) {
            ++pi;
            bool invert = false;
            if (pi < pl && p[pi] == C('^')) {
                invert = true;
                ++pi;
            }
            const C tc = t[ti];
            bool hit = false;
            while (pi < pl && p[pi] != C(']')) {
                if (p[pi] == C('\\') && pi + 1 < pl) {
                    hit = hit || p[pi + 1] == tc; // escaped: case always counts
                    pi += 2;
                    continue;
                }
                if (pi + 2 < pl && p[pi + 1] == C('-') && p[pi + 2] != C(']')) {
                    C lo = p[pi], hi = p[pi + 2], x = tc;
                    if (ic) {
                        lo = lowerUnit(lo);
                        hi = lowerUnit(hi);
                        x = lowerUnit(x);
                    }
                    Cmp a = static_cast<Cmp>(lo), b = static_cast<Cmp>(hi);
                    if (a > b)
                        std::swap(a, b);
                    const Cmp v = static_cast<Cmp>(x);
                    hit = hit || (v >= a && v <= b);
                    pi += 3;
                    continue;
                }
                hit = hit || unitEqual(p[pi], tc, ic);
                ++pi;
            }
            if (pi < pl)
                ++pi; // the ']'
            if (hit == invert)
                return false;
            ++ti;
            continue;
        }
        if (c == C('\\') && pi + 1 < pl) {
            ++pi;
            if (!unitEqual(p[pi], t[ti], ic))
                return false;
        } else if (c != C('?') && !unitEqual(c, t[ti], ic)) {
            return false;
        }
        ++pi;
        ++ti;
    }
    if (ti == tl)
        while (pi < pl && p[pi] == C('*'))
            ++pi;
    return pi == pl && ti == tl;
}

template <class C>
const C *findIn(const C *text, size_t length, const C *pattern, size_t patternLength)
{
    if (!text || !pattern || length == 0 || patternLength == 0)
        return nullptr;
    std::pair<const C *, const C *> hit;
    if constexpr (sizeof(C) == 1)
        hit = boost::algorithm::boyer_moore_search(text, text + length, pattern,
                                                   pattern + patternLength);
    else
        hit = boost::algorithm::knuth_morris_pratt_search(text, text + length, pattern,
                                                          pattern + patternLength);
    return hit.first == text + length ? nullptr : hit.first;
}

template <class C>
size_t countIn(const C *text, size_t length, const C *pattern, size_t patternLength)
{
    size_t n = 0;
    const C *end = text + length;
    for (const C *at = findIn(text, length, pattern, patternLength); at;
         at = findIn(at + patternLength, static_cast<size_t>(end - at) - patternLength, pattern,
                     patternLength))
        ++n;
    return n;
}

template <class C>
C *boundedCopy(C *dest, size_t destSize, const C *src, size_t maxCount)
{
    if (!dest || destSize == 0)
        return dest;
    if (!src) {
        dest[0] = C(0);
        return dest;
    }
    size_t n = 0;
    while (n < maxCount && src[n])
        ++n;
    if (n >= destSize) {
        if (maxCount != SIZE_MAX) {
            dest[0] = C(0);
            return dest;
        }
        n = destSize - 1;
    }
    std::memmove(dest, src, n * sizeof(C));
    dest[n] = C(0);
    return dest;
}

template <class C>
int compareUnits(const C *a, const C *b)
{
    using U = std::make_unsigned_t<C>;
    for (;; ++a, ++b) {
        const U x = static_cast<U>(*a), y = static_cast<U>(*b);
        if (x != y)
            return x < y ? -1 : 1;
        if (x == 0)
            return 0;
    }
}

template <class C>
bool isSep(C c)
{
    return c == C('/') || c == C('\\');
}

template <class C>
size_t pathLength(const C *path, size_t length)
{
    return length == SIZE_MAX ? textLength(path) : length;
}

template <class C>
std::basic_string<C> folderOf(const C *path, size_t length)
{
    if (!path)
        return {};
    length = pathLength(path, length);
    if (length == 0)
        return {};
    size_t end = length;
    while (end > 0 && isSep(path[end - 1]))
        --end;
    if (end == 0)
        return std::basic_string<C>(1, path[0]);
    for (size_t i = end; i-- > 0;)
        if (isSep(path[i]))
            return std::basic_string<C>(path, i + 1);
    return {};
}

template <class C>
const C *folderInPlace(C *path, size_t length, const C *empty)
{
    if (!path)
        return empty;
    length = pathLength(path, length);
    if (length == 0)
        return empty;
    size_t end = length;
    while (end > 0 && isSep(path[end - 1]))
        --end;
    if (end == 0)
        return path;
    for (size_t i = end; i-- > 0;)
        if (isSep(path[i])) {
            path[i + 1] = C(0);
            return path;
        }
    path[0] = C(0);
    return path;
}

template <class C>
std::basic_string<C> filenameOf(const C *path, size_t length)
{
    if (!path)
        return {};
    length = pathLength(path, length);
    size_t end = length;
    while (end > 0 && isSep(path[end - 1]))
        --end;
    if (end == 0)
        return {};
    size_t start = end;
    while (start > 0 && !isSep(path[start - 1]))
        --start;
    return std::basic_string<C>(path + start, end - start);
}

} // namespace

std::string &toLower(std::string &text) { return lowerInPlace(text); }
std::wstring &toLower(std::wstring &text) { return lowerInPlace(text); }
std::string toLower(const std::string &text)
{
    std::string copy = text;
    return lowerInPlace(copy);
}
std::wstring toLower(const std::wstring &text)
{
    std::wstring copy = text;
    return lowerInPlace(copy);
}
std::string &toUpper(std::string &text) { return upperInPlace(text); }
std::wstring &toUpper(std::wstring &text) { return upperInPlace(text); }
std::string toUpper(const std::string &text)
{
    std::string copy = text;
    return upperInPlace(copy);
}
std::wstring toUpper(const std::wstring &text)
{
    std::wstring copy = text;
    return upperInPlace(copy);
}

int vfprintf(FILE *stream, const char *fmt, va_list args)
{
    if (!stream || !fmt)
        return -1;
    return std::vfprintf(stream, fmt, args);
}

int fprintf(FILE *stream, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    const int r = utils::vfprintf(stream, fmt, args);
    va_end(args);
    return r;
}

int vsscanf(const char *input, const char *fmt, va_list args)
{
    return boundedScan(input, fmt, args);
}

int sscanf(const char *input, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    const int r = boundedScan(input, fmt, args);
    va_end(args);
    return r;
}

int vswscanf(const wchar_t *input, const wchar_t *fmt, va_list args)
{
    return boundedScan(input, fmt, args);
}

int swscanf(const wchar_t *input, const wchar_t *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    const int r = boundedScan(input, fmt, args);
    va_end(args);
    return r;
}

int vscprintf(const char *fmt, va_list args)
{
    if (!fmt)
        return -1;
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    return n < 0 ? -1 : n;
}

int scprintf(const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    const int r = vscprintf(fmt, args);
    va_end(args);
    return r;
}

int vscwprintf(const wchar_t *fmt, va_list args)
{
    if (!fmt)
        return -1;
    // The wide formatter cannot measure without a buffer: grow one until the
    // text fits.
    for (size_t size = 256; size <= (size_t(1) << 24); size *= 2) {
        std::vector<wchar_t> buffer(size);
        va_list copy;
        va_copy(copy, args);
        const int n = std::vswprintf(buffer.data(), size, fmt, copy);
        va_end(copy);
        if (n >= 0)
            return n;
    }
    return -1;
}

int scwprintf(const wchar_t *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    const int r = vscwprintf(fmt, args);
    va_end(args);
    return r;
}

int vsprintf(char *buffer, size_t size, const char *fmt, va_list args)
{
    if (!buffer || size == 0)
        return -1;
    if (!fmt) {
        buffer[0] = '\0';
        return -1;
    }
    const int n = std::vsnprintf(buffer, size, fmt, args);
    if (n < 0 || static_cast<size_t>(n) >= size) {
        buffer[0] = '\0';
        return -1;
    }
    return n;
}

int sprintf(char *buffer, size_t size, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    const int r = utils::vsprintf(buffer, size, fmt, args);
    va_end(args);
    return r;
}

int vswprintf(wchar_t *buffer, size_t size, const wchar_t *fmt, va_list args)
{
    if (!buffer || size == 0)
        return -1;
    if (!fmt) {
        buffer[0] = L'\0';
        return -1;
    }
    const int n = std::vswprintf(buffer, size, fmt, args);
    if (n < 0) {
        buffer[0] = L'\0';
        return -1;
    }
    return n;
}

int swprintf(wchar_t *buffer, size_t size, const wchar_t *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    const int r = utils::vswprintf(buffer, size, fmt, args);
    va_end(args);
    return r;
}

int strcmp(const char *a, const char *b) { return compareUnits(a, b); }
int wcscmp(const wchar_t *a, const wchar_t *b) { return compareUnits(a, b); }

int strncmp(const char *a, const char *b, size_t count, bool caseSensitive)
{
    return caseSensitive ? std::strncmp(a, b, count) : ::strncasecmp(a, b, count);
}

int wcsncmp(const wchar_t *a, const wchar_t *b, size_t count, bool caseSensitive)
{
    return caseSensitive ? std::wcsncmp(a, b, count) : ::wcsncasecmp(a, b, count);
}

char *strncpy(char *dest, size_t destSize, const char *src, size_t maxCount)
{
    return boundedCopy(dest, destSize, src, maxCount);
}

wchar_t *wcsncpy(wchar_t *dest, size_t destSize, const wchar_t *src, size_t maxCount)
{
    return boundedCopy(dest, destSize, src, maxCount);
}

const char *find(const char *text, size_t length, const char *pattern, size_t patternLength)
{
    return findIn(text, length, pattern, patternLength);
}

const wchar_t *find(const wchar_t *text, size_t length, const wchar_t *pattern,
                    size_t patternLength)
{
    return findIn(text, length, pattern, patternLength);
}

size_t count(const char *text, size_t length, char c)
{
    size_t n = 0;
    for (size_t i = 0; text && i < length; ++i)
        n += text[i] == c;
    return n;
}

size_t count(const wchar_t *text, size_t length, wchar_t c)
{
    size_t n = 0;
    for (size_t i = 0; text && i < length; ++i)
        n += text[i] == c;
    return n;
}

size_t count(const char *text, size_t length, const char *pattern, size_t patternLength)
{
    return countIn(text, length, pattern, patternLength);
}

size_t count(const wchar_t *text, size_t length, const wchar_t *pattern, size_t patternLength)
{
    return countIn(text, length, pattern, patternLength);
}

std::string format(const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    const int length = vscprintf(fmt, args);
    std::string result;
    if (length > 0) {
        std::vector<char> buffer(static_cast<size_t>(length) + 8);
        if (utils::vsprintf(buffer.data(), buffer.size(), fmt, args) >= 0)
            result.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(args);
    return result;
}

std::wstring format(const wchar_t *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    va_list measure;
    va_copy(measure, args);
    const int length = vscwprintf(fmt, measure);
    va_end(measure);
    std::wstring result;
    if (length > 0) {
        std::vector<wchar_t> buffer(static_cast<size_t>(length) + 8);
        if (utils::vswprintf(buffer.data(), buffer.size(), fmt, args) >= 0)
            result.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(args);
    return result;
}

std::string dumpToHexString(const void *data, size_t count, char separator)
{
    static const char digits[] = "0123456789ABCDEF";
    if (!data || count == 0)
        return {};
    const auto *bytes = static_cast<const unsigned char *>(data);
    std::string out;
    out.reserve(3 * count - 1);
    for (size_t i = 0; i < count; ++i) {
        if (i > 0)
            out.push_back(separator);
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0x0F]);
    }
    return out;
}

std::vector<char> dumpFromHexString(const char *text, size_t length)
{
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    std::vector<char> out;
    if (!text)
        return out;
    if (length > 1)
        out.reserve(length / 2);
    for (size_t i = 0; i < length;) {
        const int high = digit(text[i]);
        if (high < 0) {
            ++i;
            continue;
        }
        if (i + 1 == length)
            break; // a lone last digit is dropped
        const int low = digit(text[i + 1]);
        if (low >= 0)
            out.push_back(static_cast<char>((high << 4) | low));
        i += 2;
    }
    out.shrink_to_fit();
    return out;
}

bool stringPatternMatch(const char *pattern, size_t patternLength, const char *text,
                        size_t textLength, bool ignoreCase)
{
    if ((!pattern && patternLength) || (!text && textLength))
        return false;
    return patternMatch(pattern, patternLength, text, textLength, ignoreCase);
}

bool stringPatternMatch(const wchar_t *pattern, size_t patternLength, const wchar_t *text,
                        size_t textLength, bool ignoreCase)
{
    if ((!pattern && patternLength) || (!text && textLength))
        return false;
    return patternMatch(pattern, patternLength, text, textLength, ignoreCase);
}

bool startWith(const char *text, size_t length, const char *prefix, size_t prefixLength,
               bool caseSensitive)
{
    if (!text || !prefix || length < prefixLength)
        return false;
    return utils::strncmp(text, prefix, prefixLength, caseSensitive) == 0;
}

bool startWith(const wchar_t *text, size_t length, const wchar_t *prefix, size_t prefixLength,
               bool caseSensitive)
{
    if (!text || !prefix || length < prefixLength)
        return false;
    return utils::wcsncmp(text, prefix, prefixLength, caseSensitive) == 0;
}

bool endWith(const char *text, size_t length, const char *suffix, size_t suffixLength,
             bool caseSensitive)
{
    if (!text || !suffix || length < suffixLength)
        return false;
    return utils::strncmp(text + length - suffixLength, suffix, suffixLength, caseSensitive) == 0;
}

bool endWith(const wchar_t *text, size_t length, const wchar_t *suffix, size_t suffixLength,
             bool caseSensitive)
{
    if (!text || !suffix || length < suffixLength)
        return false;
    return utils::wcsncmp(text + length - suffixLength, suffix, suffixLength, caseSensitive) == 0;
}

size_t getUTF8Letter(const char *text, size_t length, size_t &position)
{
    auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    size_t i = position;
    while (text && i < length && continuation(text[i]))
        ++i;
    if (!text || i >= length) {
        position = length;
        return 0;
    }
    size_t letter = static_cast<unsigned char>(text[i]);
    size_t last = i;
    while (last + 1 < length && continuation(text[last + 1])) {
        ++last;
        letter = (letter << 8) | static_cast<unsigned char>(text[last]);
    }
    position = last;
    return letter;
}

size_t getCurrentTimeString(char *buffer, size_t size, const char *fmt)
{
    if (!buffer || size == 0)
        return 0;
    const std::string text = TimeDate().format(fmt ? fmt : "");
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n;
}

std::string extractFolderFromPath(const char *path, size_t length)
{
    return folderOf(path, length);
}

std::wstring extractFolderFromPath(const wchar_t *path, size_t length)
{
    return folderOf(path, length);
}

const char *extractFolderFromPath(char *path, size_t length)
{
    return folderInPlace(path, length, "");
}

const wchar_t *extractFolderFromPath(wchar_t *path, size_t length)
{
    return folderInPlace(path, length, L"");
}

std::string extractFilenameFromPath(const char *path, size_t length)
{
    return filenameOf(path, length);
}

std::wstring extractFilenameFromPath(const wchar_t *path, size_t length)
{
    return filenameOf(path, length);
}

} // namespace utils
