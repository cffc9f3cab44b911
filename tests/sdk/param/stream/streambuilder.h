#pragma once

// Builds property streams byte by byte for the reader tests, and opens the
// cursor's state to them.

#include "param/stream/srifile.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

struct SriFileTestAccess {
    static int32_t state(const SriFile& file) { return file.m_state; }
    static size_t textBytes(const SriFile& file) { return file.m_text.size(); }
};

class StreamBuilder
{
public:
    explicit StreamBuilder(int8_t version = 2, uint32_t magic = SriFile::kMagic)
        : m_data(SriFile::kHeaderSize, '\0'), m_long(version >= 2)
    {
        std::memcpy(m_data.data(), &magic, 4);
        m_data[4] = static_cast<char>(version);
    }

    StreamBuilder& start() { return raw(m_long ? "{:*j" : "{"); }
    StreamBuilder& end() { return raw(m_long ? "}!~p" : "}"); }
    StreamBuilder& split() { return raw(m_long ? ",8^+" : ","); }
    StreamBuilder& raw(const std::string& bytes)
    {
        m_data += bytes;
        return *this;
    }
    template <typename T> StreamBuilder& value(T v)
    {
        char bytes[sizeof(T)];
        std::memcpy(bytes, &v, sizeof(T));
        m_data.append(bytes, sizeof(T));
        return *this;
    }
    // Every length word is remembered, for tests that overwrite them.
    StreamBuilder& length(int32_t n)
    {
        m_lengths.push_back(m_data.size());
        return value(n);
    }
    StreamBuilder& name(const std::string& text)
    {
        length(static_cast<int32_t>(text.size()));
        return raw(text);
    }
    StreamBuilder& wide(const std::u16string& text)
    {
        length(static_cast<int32_t>(text.size() * 2));
        return raw(std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2));
    }

    const std::string& bytes() const { return m_data; }
    const std::vector<size_t>& lengthOffsets() const { return m_lengths; }

private:
    std::string m_data;
    bool m_long;
    std::vector<size_t> m_lengths;
};

// The stream in a heap block of exactly its size, so a read past its end is
// caught by the address sanitizer.
struct ExactCopy {
    explicit ExactCopy(const std::string& bytes, size_t n)
        : data(new char[n ? n : 1]), size(n)
    {
        std::memcpy(data.get(), bytes.data(), n);
    }
    std::unique_ptr<char[]> data;
    size_t size;
};
