#pragma once

// A byte range read as if it went on forever with one fill byte, so the AES
// cipher can pad plaintext and keys without copying them.

#include <cstddef>

namespace utils {

class paddingView
{
public:
    paddingView(const unsigned char* data, size_t size, unsigned char fill)
        : m_data(data), m_size(data ? size : 0), m_fill(fill)
    {
    }

    unsigned char operator[](size_t i) const { return i < m_size ? m_data[i] : m_fill; }

    // offset never exceeds size() at the call sites.
    paddingView sub(size_t offset) const
    {
        return offset >= m_size ? paddingView(nullptr, 0, m_fill)
                                : paddingView(m_data + offset, m_size - offset, m_fill);
    }

    size_t size() const { return m_size; }

private:
    const unsigned char* m_data;
    size_t m_size;
    unsigned char m_fill;
};

} // namespace utils
