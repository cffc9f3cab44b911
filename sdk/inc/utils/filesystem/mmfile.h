#pragma once

// Whole-file mappings: read-only with a line reader, and fixed-size writable.
#include "utils/error/sdkerror.h"
#include "utils/filesystem/path.h"
#include "utils/string/codec.h"
#include "utils/utils_global.h"

#include <cstddef>
#include <cstdint>

namespace utils {

struct MappedFile;

class UTILS_API ro_mmfile {
public:
    ro_mmfile();
    ro_mmfile(const path &p, uint64_t offset = 0, uint64_t length = 0, char separator = '\n');
    ro_mmfile(const ro_mmfile &) = delete;
    ro_mmfile &operator=(const ro_mmfile &) = delete;
    ro_mmfile(ro_mmfile &&other) noexcept;
    ro_mmfile &operator=(ro_mmfile &&other) noexcept; // keeps its own separator
    ~ro_mmfile();

    // The whole file is mapped; offset and length are accepted for callers'
    // sake and not used.
    SdkError open(const path &p, uint64_t offset = 0, uint64_t length = 0);
    bool isOpen() const;
    const char *data() const;
    uint64_t size() const;
    void setSeperator(char separator);
    void setReadAtBegin();
    bool isEOF() const;
    uint64_t lineCount() const;
    SdkError readLine(const char *&line, uint64_t &length);
    void close();

private:
    MappedFile *m_map = nullptr;
    const char *m_pos = nullptr;
    char m_separator = '\n';
};

class UTILS_API wo_mmfile {
public:
    wo_mmfile();
    wo_mmfile(const path &p, uint64_t size);
    wo_mmfile(const wo_mmfile &) = delete;
    wo_mmfile &operator=(const wo_mmfile &) = delete;
    wo_mmfile(wo_mmfile &&other) noexcept;
    wo_mmfile &operator=(wo_mmfile &&other) noexcept;
    ~wo_mmfile();

    // A size above 0 creates the file anew with exactly that many zero bytes,
    // replacing any file of that name; size 0 opens an existing file as it is.
    SdkError open(const path &p, uint64_t size);
    bool isOpen() const;
    char *data() const;
    uint64_t size() const;
    SdkError write(const void *src, uint64_t length);
    SdkError write(const void *src, uint64_t length, uint64_t offset);
    // Unmaps; SdkError::WriteFailed when the written bytes did not reach the
    // file.
    SdkError close();

private:
    MappedFile *m_map = nullptr;
};

// Encoding of a file's content, by the buffer rules; the size has no effect.
UTILS_API CodecType encodeDetect(const path &p, size_t size);

} // namespace utils
