#pragma once

// Path text rules (the classic Boost.Filesystem v3 rules of Windows, with
// both "/" and "\" as separators), on wide text.
#include <cwctype>
#include <string>
#include <vector>

namespace utils::pathgrammar {

using Str = std::wstring;
constexpr Str::size_type npos = Str::npos;

inline bool isSep(wchar_t c)
{
    return c == L'/' || c == L'\\';
}
inline bool isLetter(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

inline Str::size_type findLastSep(const Str &s, Str::size_type end)
{
    for (Str::size_type i = end; i-- > 0;)
        if (isSep(s[i]))
            return i;
    return npos;
}

inline Str::size_type findFirstSep(const Str &s, Str::size_type from)
{
    for (Str::size_type i = from; i < s.size(); ++i)
        if (isSep(s[i]))
            return i;
    return npos;
}

inline Str::size_type filenamePos(const Str &s, Str::size_type end)
{
    if (end == 2 && isSep(s[0]) && isSep(s[1]))
        return 0;
    if (end && isSep(s[end - 1]))
        return end - 1;
    Str::size_type pos = findLastSep(s, end);
    if (pos == npos && end > 1) {
        pos = npos;
        for (Str::size_type i = end - 1; i-- > 0;)
            if (s[i] == L':') {
                pos = i;
                break;
            }
    }
    return (pos == npos || (pos == 1 && isSep(s[0]))) ? 0 : pos + 1;
}

inline bool isRootSeparator(const Str &s, Str::size_type pos)
{
    while (pos > 0 && isSep(s[pos - 1]))
        --pos;
    if (pos == 0)
        return true;
    if (pos == 2 && isLetter(s[0]) && s[1] == L':')
        return true;
    if (pos < 3 || !isSep(s[0]) || !isSep(s[1]))
        return false;
    return findFirstSep(s, 2) == pos;
}

inline Str::size_type rootDirectoryStart(const Str &s, Str::size_type size)
{
    if (size > 2 && s[1] == L':' && isSep(s[2]))
        return 2;
    if (size == 2 && isSep(s[0]) && isSep(s[1]))
        return npos;
    if (size > 4 && isSep(s[0]) && isSep(s[1]) && s[2] == L'?' && isSep(s[3])) {
        const auto pos = findFirstSep(s, 4);
        return pos < size ? pos : npos;
    }
    if (size > 3 && isSep(s[0]) && isSep(s[1]) && !isSep(s[2])) {
        const auto pos = findFirstSep(s, 2);
        return pos < size ? pos : npos;
    }
    if (size > 0 && isSep(s[0]))
        return 0;
    return npos;
}

inline Str fileName(const Str &s)
{
    if (s.empty())
        return Str();
    const auto pos = filenamePos(s, s.size());
    if (pos && isSep(s[pos]) && !isRootSeparator(s, pos))
        return L".";
    return s.substr(pos);
}

inline Str extension(const Str &s)
{
    const Str name = fileName(s);
    if (name == L"." || name == L"..")
        return Str();
    const auto pos = name.rfind(L'.');
    return pos == npos ? Str() : name.substr(pos);
}

inline Str parentPath(const Str &s)
{
    if (s.empty())
        return Str();
    auto e = filenamePos(s, s.size());
    const bool filenameWasSep = isSep(s[e]);
    const auto r = rootDirectoryStart(s, e);
    while (e > 0 && e - 1 != r && isSep(s[e - 1]))
        --e;
    return (e == 1 && r == 0 && filenameWasSep) ? Str() : s.substr(0, e);
}

inline Str join(const Str &base, const Str &child, wchar_t separator)
{
    if (child.empty())
        return base;
    Str out = base;
    Str::size_type sepPos = 0;
    if (!out.empty() && out.back() != L':' && !isSep(out.back())) {
        sepPos = out.size();
        out += separator;
    }
    out += child;
    if (sepPos && sepPos + 1 < out.size() && isSep(out[sepPos + 1]))
        out.erase(sepPos, 1);
    return out;
}

// Suffix match of the folder listing and the file-type filters: pieces cut at
// ';' (no empty last piece), leading '*' removed, compared without case.
template <class S>
std::vector<S> filterPieces(const S &filter)
{
    std::vector<S> pieces;
    typename S::size_type start = 0;
    while (start < filter.size()) {
        auto semi = filter.find(typename S::value_type(';'), start);
        if (semi == S::npos)
            semi = filter.size();
        S piece = filter.substr(start, semi - start);
        piece.erase(0, piece.find_first_not_of(typename S::value_type('*')) == S::npos
                           ? piece.size()
                           : piece.find_first_not_of(typename S::value_type('*')));
        pieces.push_back(piece);
        start = semi + 1;
    }
    return pieces;
}

} // namespace utils::pathgrammar
