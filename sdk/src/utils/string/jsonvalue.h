#pragma once

// Reading and storing single values, shared by JsonObject and JsonArray.
#include "utils/error/sdkerror.h"
#include "utils/string/codec.h"

#include <boost/json.hpp>

#include <cstring>
#include <cwchar>
#include <string>
#include <type_traits>
#include <utility>

namespace utils::jsonvalue {

namespace json = boost::json;

// The wrapper state of JsonObject and JsonArray: a value and whether the
// wrapper owns it.
template <class V>
void releaseValue(V *&value, bool &owned)
{
    if (owned)
        delete value;
    value = nullptr;
    owned = false;
}

template <class V>
void takeValue(V *&value, bool &owned, V *&from, bool &fromOwned)
{
    value = std::exchange(from, nullptr);
    owned = std::exchange(fromOwned, false);
}

// Integers in range, doubles in range without a fraction; floating targets
// take any number. Everything else is the wrong type.
template <class T>
SdkError readNumber(const json::value &v, T &out)
{
    if constexpr (std::is_same_v<T, bool>) {
        if (!v.is_bool())
            return SdkError::WrongType;
        out = v.get_bool();
        return SdkError::Success;
    } else {
        boost::system::error_code ec;
        const T t = v.to_number<T>(ec);
        if (ec)
            return SdkError::WrongType;
        out = t;
        return SdkError::Success;
    }
}

inline SdkError readString(const json::value &v, std::string &out)
{
    if (!v.is_string())
        return SdkError::WrongType;
    const auto &s = v.get_string();
    out.assign(s.data(), s.size());
    return SdkError::Success;
}

inline SdkError readWString(const json::value &v, std::wstring &out)
{
    if (!v.is_string())
        return SdkError::WrongType;
    const auto &s = v.get_string();
    out = codec::utf82Unicode(s.data(), s.size());
    return SdkError::Success;
}

template <class T>
json::value makeNumber(T v)
{
    if constexpr (std::is_same_v<T, bool>)
        return json::value(v);
    else if constexpr (std::is_floating_point_v<T>)
        return json::value(static_cast<double>(v));
    else if constexpr (std::is_signed_v<T>)
        return json::value(static_cast<int64_t>(v));
    else
        return json::value(static_cast<uint64_t>(v));
}

inline json::value makeString(const char *data, size_t length)
{
    return json::value(json::string_view(data ? data : "", data ? length : 0));
}

inline json::value makeWString(const wchar_t *data, size_t length)
{
    std::string utf8;
    if (data && length && codec::unicode2Utf8(data, length, utf8) != SdkError::Success)
        utf8.clear();
    return json::value(json::string_view(utf8));
}

} // namespace utils::jsonvalue
