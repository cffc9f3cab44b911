// Widening and narrowing of wide-character arrays for the property streams.

#include "param/stream/wcharadapter.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Units are stored with memcpy so the buffer's bytes may be read back as
// either unit type.
size_t widen(const char16_t* source, size_t count, unsigned char* dest)
{
    for (size_t i = 0; i < count; ++i) {
        const wchar_t unit = static_cast<wchar_t>(static_cast<uint16_t>(source[i]));
        std::memcpy(dest + i * sizeof(wchar_t), &unit, sizeof(unit));
    }
    return count * sizeof(wchar_t);
}

size_t narrow(const wchar_t* source, size_t count, unsigned char* dest)
{
    for (size_t i = 0; i < count; ++i) {
        const char16_t unit = static_cast<char16_t>(static_cast<uint32_t>(source[i]) & 0xFFFFu);
        std::memcpy(dest + i * sizeof(char16_t), &unit, sizeof(unit));
    }
    return count * sizeof(char16_t);
}

} // namespace

WcharAdapter::WcharAdapter() : m_buffer(kInitialBytes, 0) {}

bool WcharAdapter::prepare(size_t bytes)
{
    size_t capacity = m_buffer.size();
    while (capacity < bytes) {
        if (capacity > std::numeric_limits<size_t>::max() / 2)
            return false;
        capacity *= 2;
    }
    try {
        if (capacity != m_buffer.size())
            m_buffer.assign(capacity, 0);
        else
            std::memset(m_buffer.data(), 0, m_buffer.size());
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

const wchar_t* WcharAdapter::Win2Linux(const char16_t* source, size_t count)
{
    if (!source || count > std::numeric_limits<size_t>::max() / sizeof(wchar_t)
        || !prepare(count * sizeof(wchar_t)))
        return nullptr;
    widen(source, count, m_buffer.data());
    return reinterpret_cast<const wchar_t*>(m_buffer.data());
}

const char16_t* WcharAdapter::Linux2Win(const wchar_t* source, size_t count)
{
    if (!source || count > std::numeric_limits<size_t>::max() / sizeof(char16_t)
        || !prepare(count * sizeof(char16_t)))
        return nullptr;
    narrow(source, count, m_buffer.data());
    return reinterpret_cast<const char16_t*>(m_buffer.data());
}

size_t WcharAdapter::Win2Linux(const char16_t* source, size_t count, wchar_t* dest, size_t destBytes)
{
    if (!dest)
        return kFailed;
    std::memset(dest, 0, destBytes);
    if (!source || count > destBytes / sizeof(wchar_t))
        return kFailed;
    return widen(source, count, reinterpret_cast<unsigned char*>(dest));
}

size_t WcharAdapter::Linux2Win(const wchar_t* source, size_t count, char16_t* dest, size_t destBytes)
{
    if (!dest)
        return kFailed;
    std::memset(dest, 0, destBytes);
    if (!source || count > destBytes / sizeof(char16_t))
        return kFailed;
    return narrow(source, count, reinterpret_cast<unsigned char*>(dest));
}
