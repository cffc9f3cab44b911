#pragma once

// The cursor over a property stream held in memory: the 256-byte header, the
// delimiters its version selects, bounded reads and the error state with its
// text trail. Bad data never throws; it sets the error state, after which
// every read does nothing.

#include "param/param_global.h"
#include "param/stream/wcharadapter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class PARAM_API SriFile
{
public:
    enum ErrorState : int32_t {
        NoError = 0,
        BadFormat = 2,     // header, start delimiter or a negative length
        BadSplit = 4,      // neither split nor end delimiter where one must stand
        EndOfData = 5,     // a read or skip would pass the end of the data
    };

    static constexpr uint32_t kMagic = 0xD097ADF2u;
    static constexpr size_t kHeaderSize = 256;
    static constexpr size_t kInitialTextBytes = 1024;

    struct Delimiters {
        std::string start;
        std::string end;
        std::string split;
    };

    SriFile();

    // Takes the stream (not copied: the caller keeps it alive while reading)
    // and picks the delimiters from the version byte. False, and error state,
    // for a stream without the header's magic number.
    bool readFromStream(const char* data, size_t size);
    size_t Size() const;

    void SetPos(int32_t offset, bool absolute);
    // Offset from the end of the header; all bits set in error state.
    uint64_t GetPos() const;
    void RCurSeek(int64_t offset);

    bool IsOk() const;
    const std::string& GetError() const;
    void WriteErr(const std::string& text);

    void ReadStart();
    // 1 split delimiter, 2 end delimiter, 0 neither (error state).
    int ReadSplit();
    void ReadInt(int32_t* out);
    void ReadSize(void* target, size_t count);

    // A 32-bit length, then that many bytes with two zero bytes appended.
    // Empty text in error state. Valid until the next read of this kind.
    const char* ReadSizeEx();
    const char* ReadString();
    const char16_t* ReadWString();

    // Skips a value whose kind is not known, up to the split or end
    // delimiter that closes it.
    void MoveToDataEnd();
    // Makes room for a length-prefixed value of n bytes.
    void CheckSize(size_t n);

private:
    friend struct SriFileTestAccess;

    bool fits(size_t n) const;
    bool delimiterAt(const std::string& delimiter) const;
    bool grow(size_t bytes);
    const char* emptyText();

    std::string m_error;
    Delimiters m_delimiters;
    WcharAdapter m_adapter; // for callers' wide text; the reader copies units as they stand
    int32_t m_state = NoError;
    std::vector<char> m_text;
    const char* m_data = nullptr;
    size_t m_size = 0;
    // Wraps like the stream offsets it is moved by; every read checks it
    // against the size, so a position seeked outside the data reads nothing.
    uint64_t m_pos = 0;
};
