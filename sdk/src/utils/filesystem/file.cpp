// file and wfile over one fstream core written once as templates; the wide
// stream converts to and from UTF-8 through Boost.Locale.

#include "utils/filesystem/file.h"

#include <boost/locale/utf8_codecvt.hpp>

#include <fstream>
#include <locale>
#include <new>
#include <sys/stat.h>

namespace utils {

// State shared by both file classes, with C as the character type. An object exists only after a
// successful open, so a null pointer to it means closed.
template <class C>
struct BasicFileImpl {
    // The low two bits give the direction (1 read, 2 write, 3 append) and 0x80 marks text: 129 is
    // text reading, 131 text append.
    uint32_t mode = 0;
    // Disk size at open when reading or appending in binary, otherwise 0; writeImpl then adds to
    // it.
    uint64_t size = 0;
    std::basic_fstream<C> stream;

    bool reading() const { return (mode & 3) == 1; }
    bool text() const { return (mode & 0x80) != 0; }
};

struct fileImplEx : BasicFileImpl<char> {};
struct wfileImplEx : BasicFileImpl<wchar_t> {};

namespace {

// The UTF-8 conversion of wide files, made once for the library.
const std::locale &utf8Locale()
{
    // A function-local static is initialised once even with several threads, and the locale owns
    // the facet and deletes it. Basing it on the classic locale changes nothing but the character
    // conversion.
    static const std::locale loc(std::locale::classic(),
                                 new boost::locale::utf8_codecvt<wchar_t>());
    return loc;
}

bool openFlags(uint32_t mode, std::ios::openmode &flags)
{
    using std::ios;
    // Only these six combinations are valid. With any other value flags stays unset, so the caller
    // must test the result before using it.
    switch (mode & 0xFF) {
    case 1: flags = ios::in | ios::ate | ios::binary; return true;
    case 2: flags = ios::out | ios::trunc | ios::binary; return true;
    case 3: flags = ios::out | ios::app | ios::ate | ios::binary; return true;
    case 129: flags = ios::in | ios::ate; return true;
    case 130: flags = ios::out | ios::trunc; return true;
    case 131: flags = ios::out | ios::app; return true;
    default: return false;
    }
}

uint64_t diskSize(const std::string &p)
{
    struct stat st {};
    // A file that can't be examined counts as size 0, the same as an empty one.
    return ::stat(p.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

// Builds and checks the new stream before giving up the current one, so a bad mode, lack of memory
// or a failed open leaves the object with the file it had.
template <class Impl>
SdkError openImpl(Impl *&current, const path &p, FileMode mode, bool wide)
{
    std::ios::openmode flags;
    const uint32_t m = static_cast<uint32_t>(mode) & 0xFF;
    if (!openFlags(m, flags))
        return SdkError::InvalidArgument;
    Impl *impl = new (std::nothrow) Impl;
    if (!impl)
        return SdkError::NoSpace;
    const std::string name = p.getPathA();
    // The conversion has to be in place before the file is opened, because changing it after input
    // or output has begun is not reliable.
    if (wide)
        impl->stream.imbue(utf8Locale());
    // With an empty name nothing is opened, and the is_open test below turns that into NotOpen.
    if (!name.empty())
        impl->stream.open(name, flags);
    if (!impl->stream || !impl->stream.is_open()) {
        delete impl;
        return SdkError::NotOpen;
    }
    impl->mode = m;
    if (impl->reading()) {
        impl->size = diskSize(name);
        // The read flags include ate, which leaves the position at the end, so reading must be set
        // back to the start.
        impl->stream.seekg(0, std::ios::beg);
    } else if (m == 3) {
        impl->size = diskSize(name);
    } else {
        impl->size = 0; // truncated, or text append (which reports position 0)
    }
    // Deleting the old object also closes its file, as the stream's destructor does that.
    delete current;
    current = impl;
    return SdkError::Success;
}

// Takes the pointer by reference and clears it, so a second close, or the destructor after a
// close, finds null and does nothing.
template <class Impl>
void closeImpl(Impl *&impl)
{
    if (!impl)
        return;
    if (impl->stream.is_open()) {
        impl->stream.flush();
        impl->stream.close();
    }
    delete impl;
    impl = nullptr;
}

template <class Impl>
bool isOpenImpl(const Impl *impl)
{
    return impl && impl->stream.is_open();
}

// Counts separators from the current read position to the end and adds one for the last line: from
// the start, "a\nb" gives 2 and "a\nb\n" gives 3. An empty file, or one not open for reading,
// gives 0.
template <class C, class Impl>
uint64_t lineCountImpl(const Impl *cimpl, C separator)
{
    if (!cimpl || !cimpl->reading() || cimpl->size == 0)
        return 0;
    // Dropping const is acceptable here because the position is put back before returning.
    auto *impl = const_cast<Impl *>(cimpl);
    using Traits = std::char_traits<C>;
    // Working on the buffer rather than the stream leaves the stream's end and failure flags
    // untouched, so counting doesn't alter what isEOF reports.
    auto *sb = impl->stream.rdbuf();
    const auto pos = sb->pubseekoff(0, std::ios::cur, std::ios::in);
    if (pos == typename Traits::pos_type(typename Traits::off_type(-1)))
        return 0;
    uint64_t n = 0;
    // In text mode with a newline separator, "\r\n", a lone "\r" and "\n" each count as one line
    // end. With another separator, or in binary mode, characters are compared as they are.
    const bool lineEnds = impl->text() && separator == C('\n');
    for (auto c = sb->sbumpc(); !Traits::eq_int_type(c, Traits::eof()); c = sb->sbumpc()) {
        if (lineEnds && Traits::to_char_type(c) == C('\r')) {
            ++n;
            // Peeks before consuming, so only a newline that belongs to this carriage return is
            // swallowed.
            if (Traits::eq_int_type(sb->sgetc(), Traits::to_int_type(C('\n'))))
                sb->sbumpc();
        } else if (Traits::to_char_type(c) == separator) {
            ++n;
        }
    }
    sb->pubseekpos(pos, std::ios::in);
    return n + 1;
}

// Fills the buffer with exactly count characters or fails. On failure count keeps its old value
// although the buffer may already hold some data, so callers must go by the result.
template <class C, class Impl>
SdkError readImpl(Impl *impl, C *buffer, uint64_t &count)
{
    if (!isOpenImpl(impl))
        return SdkError::NotOpen;
    if (!impl->reading())
        return SdkError::WrongMode;
    using Traits = std::char_traits<C>;
    if (!impl->text()) {
        impl->stream.read(buffer, static_cast<std::streamsize>(count));
        // A read that comes up short sets the fail flag, so asking for 10 characters where 4
        // remain gives ReadFailed.
        if (!impl->stream)
            return SdkError::ReadFailed;
        count = static_cast<uint64_t>(impl->stream.gcount());
        return SdkError::Success;
    }
    if (impl->stream.fail())
        return SdkError::ReadFailed;
    auto *sb = impl->stream.rdbuf();
    // Here count means characters after line ends are folded: with count 3, the file text "a\r\nb"
    // fills the buffer with 'a', '\n', 'b' and consumes four.
    for (uint64_t i = 0; i < count; ++i) {
        auto c = sb->sbumpc();
        if (Traits::eq_int_type(c, Traits::eof())) {
            // The buffer was read directly, so the stream doesn't know it has ended. Setting the
            // flags makes isEOF true and further reads fail.
            impl->stream.setstate(std::ios::eofbit | std::ios::failbit);
            return SdkError::ReadFailed;
        }
        if (Traits::to_char_type(c) == C('\r')) {
            if (Traits::eq_int_type(sb->sgetc(), Traits::to_int_type(C('\n'))))
                sb->sbumpc();
            c = Traits::to_int_type(C('\n'));
        }
        buffer[i] = Traits::to_char_type(c);
    }
    return SdkError::Success;
}

// Returns the next line without its line end; the configured separator plays no part. The caller's
// string is replaced only on success.
template <class C, class Impl>
SdkError readLineImpl(Impl *impl, std::basic_string<C> &line)
{
    if (!isOpenImpl(impl))
        return SdkError::NotOpen;
    if (!impl->reading())
        return SdkError::WrongMode;
    // Tested before the fail flag, so once the end has been recorded the answer is EndOfData
    // rather than ReadFailed.
    if (impl->stream.eof())
        return SdkError::EndOfData;
    std::basic_string<C> tmp;
    if (!impl->text()) {
        // Binary mode cuts at "\n" alone, so a "\r" before it stays in the line.
        std::getline(impl->stream, tmp, C('\n'));
    } else if (!impl->stream.fail()) {
        using Traits = std::char_traits<C>;
        auto *sb = impl->stream.rdbuf();
        bool any = false;
        for (;;) {
            const auto c = sb->sbumpc();
            if (Traits::eq_int_type(c, Traits::eof())) {
                // Follows std::getline: a last line without a line end still succeeds, and only an
                // attempt that finds no character fails. For "a\n" the calls give "a", then
                // ReadFailed, then EndOfData; for "a\nb" they give "a", "b", then EndOfData.
                impl->stream.setstate(any ? std::ios::eofbit
                                          : std::ios::eofbit | std::ios::failbit);
                break;
            }
            any = true;
            const C ch = Traits::to_char_type(c);
            if (ch == C('\n'))
                break;
            if (ch == C('\r')) {
                if (Traits::eq_int_type(sb->sgetc(), Traits::to_int_type(C('\n'))))
                    sb->sbumpc();
                break;
            }
            tmp += ch;
        }
    }
    if (impl->stream.fail())
        return SdkError::ReadFailed;
    line = std::move(tmp);
    return SdkError::Success;
}

template <class C, class Impl>
SdkError writeImpl(Impl *impl, const C *data, uint64_t count)
{
    if (!isOpenImpl(impl))
        return SdkError::NotOpen;
    if (impl->reading())
        return SdkError::WrongMode;
    impl->stream.write(data, static_cast<std::streamsize>(count));
    if (!impl->stream)
        return SdkError::WriteFailed;
    // Flushing after each write makes a disk error show up in this call's result instead of being
    // lost at close. It also makes many tiny writes slow.
    impl->stream.flush();
    if (!impl->stream)
        return SdkError::WriteFailed;
    impl->size += count;
    return SdkError::Success;
}

std::ios::seekdir seekDir(FilePosition from)
{
    switch (from) {
    case FilePosition::Current: return std::ios::cur;
    case FilePosition::End: return std::ios::end;
    default: return std::ios::beg;
    }
}

} // namespace

// file

file::file() = default;
// A constructor can't return the result of open, so callers have to check isOpen afterwards.
file::file(const path &p, FileMode mode, char separator) : m_separator(separator)
{
    open(p, mode);
}
file::file(file &&o) noexcept : m_impl(o.m_impl), m_separator(o.m_separator)
{
    // Clearing the source keeps two objects from deleting the same stream.
    o.m_impl = nullptr;
}
file &file::operator=(file &&o) noexcept
{
    // Moving onto itself would otherwise close the file it is meant to keep.
    if (this != &o) {
        close();
        m_impl = o.m_impl;
        m_separator = o.m_separator;
        o.m_impl = nullptr;
    }
    return *this;
}
file::~file()
{
    close();
}

SdkError file::open(const path &p, FileMode mode)
{
    return openImpl(m_impl, p, mode, false);
}
void file::close()
{
    closeImpl(m_impl);
}
bool file::isOpen() const
{
    return isOpenImpl(m_impl);
}
void file::setSeperator(char separator)
{
    // Ignored while a file is open, so the separator stays the same for as long as that file is in
    // use.
    if (!isOpen())
        m_separator = separator;
}

void file::seek(int64_t offset, FilePosition from)
{
    if (!isOpen())
        return;
    // The mode decides which position moves, the read or the write one. Nothing is reported back,
    // and a closed file is ignored.
    if (m_impl->reading())
        m_impl->stream.seekg(offset, seekDir(from));
    else
        m_impl->stream.seekp(offset, seekDir(from));
}

uint64_t file::tell() const
{
    if (!isOpen())
        return UINT64_MAX;
    const auto pos = m_impl->reading() ? m_impl->stream.tellg() : m_impl->stream.tellp();
    // UINT64_MAX stands for "no position", both when closed and when the stream can't tell; 0 is a
    // valid position.
    return pos == std::streampos(-1) ? UINT64_MAX : static_cast<uint64_t>(std::streamoff(pos));
}

void file::setReadAtBegin()
{
    if (isOpen() && m_impl->reading())
        m_impl->stream.seekg(0, std::ios::beg);
}
bool file::isEOF() const
{
    // True also for a closed file and for one opened for writing. When reading, it turns true once
    // a read has met the end, not when the position merely reaches it.
    return !isOpen() || !m_impl->reading() || m_impl->stream.eof();
}
uint64_t file::size() const
{
    return isOpen() ? m_impl->size : 0;
}
uint64_t file::lineCount() const
{
    // Counts from the current read position, so call it before reading, or after setReadAtBegin,
    // to cover the whole file.
    return isOpen() ? lineCountImpl<char>(m_impl, m_separator) : 0;
}
SdkError file::read(char *buffer, uint64_t &count)
{
    return readImpl<char>(m_impl, buffer, count);
}
SdkError file::readLine(std::string &line)
{
    return readLineImpl<char>(m_impl, line);
}
SdkError file::write(const char *data, uint64_t count)
{
    return writeImpl<char>(m_impl, data, count);
}
SdkError file::write(char c)
{
    return writeImpl<char>(m_impl, &c, 1);
}

// wfile

wfile::wfile() = default;
wfile::wfile(const path &p, FileMode mode, wchar_t separator) : m_separator(separator)
{
    // As with file, the outcome of opening is seen only through isOpen.
    open(p, mode);
}
wfile::wfile(wfile &&o) noexcept : m_impl(o.m_impl), m_separator(o.m_separator)
{
    o.m_impl = nullptr;
}
wfile &wfile::operator=(wfile &&o) noexcept
{
    if (this != &o) {
        close();
        m_impl = o.m_impl;
        m_separator = o.m_separator;
        o.m_impl = nullptr;
    }
    return *this;
}
wfile::~wfile()
{
    close();
}

SdkError wfile::open(const path &p, FileMode mode)
{
    // The last argument selects the UTF-8 conversion; apart from it and the character type,
    // opening works as for file.
    return openImpl(m_impl, p, mode, true);
}
void wfile::close()
{
    closeImpl(m_impl);
}
bool wfile::isOpen() const
{
    return isOpenImpl(m_impl);
}
void wfile::setSeperator(wchar_t separator)
{
    if (!isOpen())
        m_separator = separator;
}
void wfile::setReadAtBegin()
{
    if (isOpen() && m_impl->reading())
        m_impl->stream.seekg(0, std::ios::beg);
}
bool wfile::isEOF() const
{
    return !isOpen() || !m_impl->reading() || m_impl->stream.eof();
}
uint64_t wfile::size() const
{
    // When reading, this is the byte count on disk, not a number of characters: a file holding
    // only "é" in UTF-8 gives 2.
    return isOpen() ? m_impl->size : 0;
}
uint64_t wfile::lineCount() const
{
    return isOpen() ? lineCountImpl<wchar_t>(m_impl, m_separator) : 0;
}
SdkError wfile::read(wchar_t *buffer, uint64_t &count)
{
    // The count is in wchar_t units, so the buffer needs count times sizeof(wchar_t) bytes.
    return readImpl<wchar_t>(m_impl, buffer, count);
}
SdkError wfile::readLine(std::wstring &line)
{
    return readLineImpl<wchar_t>(m_impl, line);
}
SdkError wfile::write(const wchar_t *data, uint64_t count)
{
    return writeImpl<wchar_t>(m_impl, data, count);
}
SdkError wfile::write(wchar_t c)
{
    return writeImpl<wchar_t>(m_impl, &c, 1);
}

} // namespace utils
