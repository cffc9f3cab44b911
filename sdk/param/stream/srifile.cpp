// Bounded reads over a property stream; lengths taken from the data are
// checked against the bytes that remain before anything is allocated.

#include "param/stream/srifile.h"

#include <cstring>
#include <limits>
#include <new>

namespace {

const SriFile::Delimiters kShortDelimiters{"{", "}", ","};
const SriFile::Delimiters kLongDelimiters{"{:*j", "}!~p", ",8^+"};

} // namespace

// emptyText writes two bytes without growing the buffer, and ReadSizeEx counts on an even size, so
// the initial size must be even and at least 2.
SriFile::SriFile() : m_text(kInitialTextBytes, 0) {}

bool SriFile::readFromStream(const char* data, size_t size)
{
    // The bytes are not copied: data must stay valid for as long as anything is read from this
    // object.
    m_data = data;
    m_size = data ? size : 0;
    m_pos = 0;
    uint32_t magic = 0;
    int8_t version = 0;
    if (m_state == NoError && m_size >= kHeaderSize) {
        std::memcpy(&magic, m_data, sizeof(magic));
        std::memcpy(&version, m_data + 4, sizeof(version));
        m_pos = kHeaderSize;
    }
    // The state isn't reset, so an object that has already failed refuses new data too.
    if (m_state != NoError || magic != kMagic) {
        m_state = BadFormat;
        return false;
    }
    // The version byte is signed, so negative values also select the short delimiters.
    m_delimiters = version < 2 ? kShortDelimiters : kLongDelimiters;
    return true;
}

size_t SriFile::Size() const { return m_size; }

void SriFile::SetPos(int32_t offset, bool absolute)
{
    if (m_state != NoError)
        return;
    // Positions are counted from the end of the header, matching GetPos. A negative offset becomes
    // a large unsigned value whose addition wraps round to a subtraction. Nothing is checked here;
    // a position past the end is caught by fits at the next read.
    if (absolute)
        m_pos = kHeaderSize + static_cast<uint64_t>(static_cast<int64_t>(offset));
    else
        m_pos += static_cast<uint64_t>(static_cast<int64_t>(offset));
}

uint64_t SriFile::GetPos() const
{
    if (m_state != NoError)
        return std::numeric_limits<uint64_t>::max();
    return m_pos - kHeaderSize;
}

void SriFile::RCurSeek(int64_t offset) { m_pos += static_cast<uint64_t>(offset); }

bool SriFile::IsOk() const { return m_state == NoError; }

const std::string& SriFile::GetError() const { return m_error; }

void SriFile::WriteErr(const std::string& text)
{
    m_error += text;
    m_error += "::";
}

// Testing m_pos first keeps the subtraction from wrapping, and subtracting avoids the overflow
// that m_pos + n could have. With 10 bytes and position 8, n = 2 fits and n = 3 doesn't.
bool SriFile::fits(size_t n) const { return m_pos <= m_size && n <= m_size - m_pos; }

bool SriFile::delimiterAt(const std::string& delimiter) const
{
    return !delimiter.empty() && fits(delimiter.size())
        && std::memcmp(m_data + m_pos, delimiter.data(), delimiter.size()) == 0;
}

void SriFile::ReadStart()
{
    if (m_state != NoError)
        return;
    const std::string& start = m_delimiters.start;
    if (!fits(start.size())) {
        m_state = EndOfData;
        return;
    }
    if (std::memcmp(m_data + m_pos, start.data(), start.size()) != 0) {
        m_state = BadFormat;
        return;
    }
    m_pos += start.size();
}

int SriFile::ReadSplit()
{
    if (m_state != NoError)
        return 0;
    // One slice as long as the split delimiter is compared with both split and end, which works
    // because the delimiters of a set have equal lengths. The result is 1 when another property
    // follows, 2 at the object's end and 0 on failure.
    const size_t n = m_delimiters.split.size();
    if (!fits(n)) {
        m_state = EndOfData;
        return 0;
    }
    const char* at = m_data + m_pos;
    m_pos += n;
    if (std::memcmp(at, m_delimiters.split.data(), n) == 0)
        return 1;
    if (m_delimiters.end.size() >= n && std::memcmp(at, m_delimiters.end.data(), n) == 0)
        return 2;
    m_state = BadSplit;
    return 0;
}

void SriFile::ReadInt(int32_t* out)
{
    ReadSize(out, sizeof(*out));
}

void SriFile::ReadSize(void* target, size_t count)
{
    if (m_state != NoError || !target || count == 0)
        return;
    // A read is all or nothing: when too few bytes remain, neither the target nor the position
    // changes.
    if (!fits(count)) {
        m_state = EndOfData;
        return;
    }
    std::memcpy(target, m_data + m_pos, count);
    m_pos += count;
}

bool SriFile::grow(size_t bytes)
{
    if (bytes <= m_text.size())
        return true;
    if (bytes > std::numeric_limits<size_t>::max() / 2)
        return false;
    try {
        // Doubling keeps the size even, as the text terminator needs: a request for 11 bytes gives
        // 22. The old contents are discarded, so pointers returned earlier no longer hold.
        m_text.assign(bytes * 2, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void SriFile::CheckSize(size_t n)
{
    if (n <= std::numeric_limits<size_t>::max() - 2)
        grow(n + 2);
}

const char* SriFile::emptyText()
{
    // Two zero bytes read as an empty string both as char and as one 16-bit unit.
    m_text[0] = 0;
    m_text[1] = 0;
    return m_text.data();
}

const char* SriFile::ReadSizeEx()
{
    if (m_state != NoError)
        return emptyText();
    int32_t length = 0;
    ReadInt(&length);
    if (m_state != NoError)
        return emptyText();
    // This must come before the cast, which would turn a negative length into an enormous one.
    if (length < 0) {
        m_state = BadFormat;
        return emptyText();
    }
    const size_t n = static_cast<size_t>(length);
    // The length is the data's word: it must fit in what is left before any
    // room is made for it.
    if (!fits(n) || !grow(n + 2)) {
        m_state = EndOfData;
        return emptyText();
    }
    if (n > 0)
        std::memcpy(m_text.data(), m_data + m_pos, n);
    m_pos += n;
    // Two zero bytes end the text; an odd length gets a third so the last
    // 16-bit unit seen by ReadWString is whole zero too. The buffer's size is
    // always even, so that byte is there.
    m_text[n] = 0;
    m_text[n + 1] = 0;
    // For length 5, bytes 5 and 6 are zeroed above, but the unit in bytes 4 and 5 still holds
    // text; byte 7 completes a zero unit in bytes 6 and 7. Room for 7 bytes in an even-sized
    // buffer means at least 8.
    if (n % 2 == 1)
        m_text[n + 2] = 0;
    // The text lives in the shared buffer and the next text read overwrites it, so callers copy it
    // first, as SriBase::Read does.
    return m_text.data();
}

const char* SriFile::ReadString() { return ReadSizeEx(); }

// The stored length counts bytes here as well, not 16-bit units.
const char16_t* SriFile::ReadWString() { return reinterpret_cast<const char16_t*>(ReadSizeEx()); }

void SriFile::MoveToDataEnd()
{
    if (m_state != NoError)
        return;
    // Depth counts the nested objects that are open. With the short delimiters, "{a,b}," passes
    // the inner comma at depth 1, returns to 0 at the brace and stops on the last comma without
    // consuming it.
    int depth = 0;
    while (fits(1)) {
        if (delimiterAt(m_delimiters.start)) {
            m_pos += m_delimiters.start.size();
            ++depth;
        } else if (delimiterAt(m_delimiters.end)) {
            if (depth == 0)
                return;
            m_pos += m_delimiters.end.size();
            --depth;
        } else if (depth == 0 && delimiterAt(m_delimiters.split)) {
            return;
        } else {
            ++m_pos;
        }
    }
    // The data ran out before a delimiter at the outer level was found.
    m_state = EndOfData;
}
