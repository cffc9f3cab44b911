// The mappings on mmap, guarded by flock: readers share a file, a writer has
// it alone, and a lock held elsewhere fails the open at once.

#include "utils/filesystem/mmfile.h"

#include "utils/log/logger.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <new>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace utils {

// One mapping and the descriptor that holds its lock: readers share the
// file, a writer has it alone, as the mapping's sharing rules ask.
struct MappedFile {
    int fd = -1;
    char *base = nullptr;
    uint64_t length = 0;

    // Each step is undone only if it was reached, so a half-built mapping can simply be deleted.
    // Closing the descriptor is also what gives up the flock, so it has to stay open as long as
    // the mapping is in use.
    ~MappedFile()
    {
        if (base)
            ::munmap(base, length);
        if (fd >= 0)
            ::close(fd);
    }
    bool isOpen() const { return fd >= 0; }
};

namespace {

// err is an errno value whose text is appended; 0 means no system error is to be named and the
// message stands alone.
void logFailure(int line, const char *what, int err)
{
    if (err)
        Logger(LogLevel::Error, "Utils", "(%s:%d) %s, %s", "filesystem/mmfile", line, what,
               std::strerror(err));
    else
        Logger(LogLevel::Error, "Utils", "(%s:%d) %s", "filesystem/mmfile", line, what);
}

} // namespace

ro_mmfile::ro_mmfile() = default;

ro_mmfile::ro_mmfile(const path &p, uint64_t offset, uint64_t length, char separator)
    : m_separator(separator)
{
    open(p, offset, length);
}

// m_pos can be taken over as it is: it points into the mapping, which keeps its address when the
// owner changes. The source is left not open.
ro_mmfile::ro_mmfile(ro_mmfile &&other) noexcept
    : m_map(other.m_map), m_pos(other.m_pos), m_separator(other.m_separator)
{
    other.m_map = nullptr;
    other.m_pos = nullptr;
}

ro_mmfile &ro_mmfile::operator=(ro_mmfile &&other) noexcept
{
    if (this != &other) {
        close();
        m_map = other.m_map;
        m_pos = other.m_pos;
        other.m_map = nullptr;
        other.m_pos = nullptr;
    }
    return *this;
}

ro_mmfile::~ro_mmfile()
{
    close();
}

SdkError ro_mmfile::open(const path &p, uint64_t, uint64_t)
{
    if (!p.isExist())
        return SdkError::NotFound;
    if (p.fileSize(p.getPathW()) == 0)
        return SdkError::SystemError;
    MappedFile *map = new (std::nothrow) MappedFile;
    if (!map)
        return SdkError::NoSpace;
    // From here on each early return deletes the map through owner, which closes the descriptor
    // and releases the lock.
    std::unique_ptr<MappedFile> owner(map);

    map->fd = ::open(p.getPathA().c_str(), O_RDONLY | O_CLOEXEC);
    if (map->fd < 0) {
        logFailure(__LINE__, "ro_mmfile::open failed", errno);
        return SdkError::SystemError;
    }
    if (::flock(map->fd, LOCK_SH | LOCK_NB) != 0) {
        logFailure(__LINE__, "ro_mmfile::open failed", errno);
        return SdkError::SystemError;
    }
    // The size is taken from the locked descriptor, because the file may have changed since the
    // checks by path. mmap would also refuse a length of 0.
    struct stat st {};
    if (::fstat(map->fd, &st) != 0 || st.st_size <= 0) {
        logFailure(__LINE__, "ro_mmfile::open failed", st.st_size <= 0 ? 0 : errno);
        return SdkError::SystemError;
    }
    void *base =
        ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_SHARED, map->fd, 0);
    if (base == MAP_FAILED) {
        logFailure(__LINE__, "ro_mmfile::open failed", errno);
        return SdkError::SystemError;
    }
    map->base = static_cast<char *>(base);
    map->length = static_cast<uint64_t>(st.st_size);

    // The old mapping is dropped only now, so a failed open leaves the file that was open, and the
    // position in it, untouched.
    close();
    m_map = owner.release();
    m_pos = m_map->base;
    return SdkError::Success;
}

bool ro_mmfile::isOpen() const
{
    return m_map && m_map->isOpen();
}
const char *ro_mmfile::data() const
{
    return isOpen() ? m_map->base : nullptr;
}
uint64_t ro_mmfile::size() const
{
    return isOpen() ? m_map->length : 0;
}
void ro_mmfile::setSeperator(char separator)
{
    m_separator = separator;
}
void ro_mmfile::setReadAtBegin()
{
    m_pos = isOpen() ? m_map->base : nullptr;
}

bool ro_mmfile::isEOF() const
{
    if (!isOpen())
        return false;
    return m_pos >= m_map->base + m_map->length;
}

// Counts the lines readLine would give from the start: a last line without a separator counts, an
// empty rest after the final separator does not, so "a\nb" and "a\nb\n" both give 2. Each call
// scans the whole file and leaves the read position alone.
uint64_t ro_mmfile::lineCount() const
{
    if (!isOpen() || m_map->length == 0)
        return 0;
    const char *b = m_map->base, *e = b + m_map->length;
    uint64_t n = 0;
    for (const char *c = b; c < e; ++c)
        if (*c == m_separator)
            ++n;
    if (e[-1] != m_separator)
        ++n;
    return n;
}

// On success line points into the mapping: it has no terminating null and is valid only until the
// file is closed or replaced. On failure neither argument is written.
SdkError ro_mmfile::readLine(const char *&line, uint64_t &length)
{
    if (!isOpen())
        return SdkError::NotOpen;
    const char *end = m_map->base + m_map->length;
    if (m_pos >= end)
        return SdkError::EndOfData;
    const char *start = m_pos;
    uint64_t n = 0;
    // With '\n' as the separator a "\r\n" pair ends a line too: in "ab\r\ncd" the first call gives
    // length 2 and moves m_pos by 4, the second gives "cd". A '\r' with no '\n' after it stays in
    // the text.
    if (m_separator == '\n') {
        while (m_pos < end) {
            if (*m_pos == '\n') {
                ++m_pos;
                break;
            }
            if (*m_pos == '\r' && m_pos + 1 < end && m_pos[1] == '\n') {
                m_pos += 2;
                break;
            }
            ++n;
            ++m_pos;
        }
    } else {
        while (m_pos < end) {
            if (*m_pos++ == m_separator)
                break;
            ++n;
        }
    }
    line = start;
    length = n;
    return SdkError::Success;
}

void ro_mmfile::close()
{
    delete m_map;
    m_map = nullptr;
    m_pos = nullptr;
}

wo_mmfile::wo_mmfile() = default;
wo_mmfile::wo_mmfile(const path &p, uint64_t size)
{
    open(p, size);
}
wo_mmfile::wo_mmfile(wo_mmfile &&other) noexcept : m_map(other.m_map)
{
    other.m_map = nullptr;
}

wo_mmfile &wo_mmfile::operator=(wo_mmfile &&other) noexcept
{
    if (this != &other) {
        close();
        m_map = other.m_map;
        other.m_map = nullptr;
    }
    return *this;
}

wo_mmfile::~wo_mmfile()
{
    close();
}

SdkError wo_mmfile::open(const path &p, uint64_t size)
{
    // Size 0 opens an existing file without changing it, so the file has to be there; any other
    // size creates or replaces it. With size 0 nothing is mapped: isOpen() is true while data() is
    // null and size() is 0.
    if (!p.isExist() && size == 0)
        return SdkError::InvalidArgument;
    MappedFile *map = new (std::nothrow) MappedFile;
    if (!map)
        return SdkError::NoSpace;
    std::unique_ptr<MappedFile> owner(map);

    // Truncation waits for the lock, so an open reader or writer keeps its bytes.
    map->fd = ::open(p.getPathA().c_str(), O_RDWR | O_CLOEXEC | (size ? O_CREAT : 0), 0666);
    if (map->fd < 0) {
        logFailure(__LINE__, "wo_mmfile::open failed", errno);
        return SdkError::SystemError;
    }
    if (::flock(map->fd, LOCK_EX | LOCK_NB) != 0) {
        logFailure(__LINE__, "wo_mmfile::open failed", errno);
        return SdkError::SystemError;
    }
    if (size) {
        // Cutting to 0 first drops the old content, so the new mapping starts out as all zeros.
        if (::ftruncate(map->fd, 0) != 0) {
            logFailure(__LINE__, "wo_mmfile::open failed", errno);
            return SdkError::SystemError;
        }
        // Every block is reserved before the mapping is written: a page the
        // disk cannot back would otherwise end the process with SIGBUS at the
        // first write into it. A full disk is an open that failed.
        const int reserved = ::posix_fallocate(map->fd, 0, static_cast<off_t>(size));
        // posix_fallocate returns the error number instead of setting errno, so its result is what
        // gets logged.
        if (reserved != 0) {
            ::ftruncate(map->fd, 0); // give back what was reserved
            logFailure(__LINE__, "wo_mmfile::open failed", reserved);
            return SdkError::SystemError;
        }
        void *base = ::mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED,
                            map->fd, 0);
        if (base == MAP_FAILED) {
            logFailure(__LINE__, "wo_mmfile::open failed", errno);
            return SdkError::SystemError;
        }
        map->base = static_cast<char *>(base);
        map->length = size;
    }

    close();
    m_map = owner.release();
    return SdkError::Success;
}

bool wo_mmfile::isOpen() const
{
    return m_map && m_map->isOpen();
}
char *wo_mmfile::data() const
{
    return isOpen() ? m_map->base : nullptr;
}
uint64_t wo_mmfile::size() const
{
    return isOpen() ? m_map->length : 0;
}

SdkError wo_mmfile::write(const void *src, uint64_t length)
{
    return write(src, length, 0);
}

SdkError wo_mmfile::write(const void *src, uint64_t length, uint64_t offset)
{
    if (!src)
        return SdkError::InvalidArgument;
    if (!isOpen())
        return SdkError::NotOpen;
    const uint64_t mapped = m_map->length;
    // A write never grows the file. In a mapping of 10 bytes, 4 bytes at offset 6 end at 10 and
    // fit; at offset 7 they would end at 11 and are refused.
    if (length > mapped || offset > mapped || length + offset > mapped)
        return SdkError::OutOfRange;
    if (length)
        std::memcpy(m_map->base + offset, src, static_cast<size_t>(length));
    return SdkError::Success;
}

SdkError wo_mmfile::close()
{
    SdkError rc = SdkError::Success;
    // MS_SYNC waits for the pages to be written, so a disk error shows up here; the mapping is
    // released either way. The destructor and the move assignment drop this result, so a caller
    // who needs it has to call close() itself.
    if (m_map && m_map->base && ::msync(m_map->base, m_map->length, MS_SYNC) != 0) {
        logFailure(__LINE__, "wo_mmfile::close failed", errno);
        rc = SdkError::WriteFailed;
    }
    delete m_map;
    m_map = nullptr;
    return rc;
}

CodecType encodeDetect(const path &p, size_t size)
{
    ro_mmfile file;
    // An empty file ends here as well, since open refuses it.
    if (file.open(p, 0, size) != SdkError::Success)
        return CodecType::Unknown;
    return encodeDetect(file.data(), static_cast<size_t>(file.size()));
}

} // namespace utils
