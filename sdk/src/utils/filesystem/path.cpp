// The path type's text work (through pathgrammar) and its disk work (through
// Boost.Filesystem, failures logged); a default path is the program's folder.

#include "utils/filesystem/path.h"

#include "utils/filesystem/pathgrammar.h"
#include "utils/string/codec.h"
#include "utils/log/logger.h"
#include "utils/string/stringutils.h"

#include <boost/filesystem.hpp>
#include <boost/locale/encoding_utf.hpp>

#include <cassert>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cwctype>
#include <fstream>
#include <unistd.h>

namespace fs = boost::filesystem;
namespace pg = utils::pathgrammar;

namespace utils {

struct pathImpl {
    std::wstring text;
};

namespace {

constexpr wchar_t kSeparator = L'/';

// readlink neither adds a null nor reports that it cut the text, so a result that fills the whole
// buffer counts as cut and is refused. On failure the text is empty, and default paths are then
// empty too.
std::wstring readProgramFolder()
{
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf));
    if (n <= 0 || static_cast<size_t>(n) >= sizeof(buf))
        return std::wstring();
    std::wstring exe;
    if (codec::utf82Unicode(buf, static_cast<size_t>(n), exe) != SdkError::Success)
        return std::wstring();
    return pg::parentPath(exe);
}

// Set while the library is being loaded, read-only afterwards.
const std::wstring g_programFolder = readProgramFolder();

// Narrow input that is not valid UTF-8 makes an empty path: dropping the bad
// bytes would name another file, which is worse for rm and move.
std::wstring fromUtf8(const std::string &text)
{
    try {
        return boost::locale::conv::utf_to_utf<wchar_t>(text, boost::locale::conv::stop);
    } catch (const std::exception &e) {
        Logger(LogLevel::Error, "Utils", "(%s:%d) utils::path: %s, src(hex) = %s",
               "filesystem/path", __LINE__, e.what(),
               dumpToHexString(text.data(), std::min<size_t>(text.size(), 100), ' ').c_str());
        return std::wstring();
    }
}

std::string toUtf8(const std::wstring &text)
{
    return codec::unicode2Utf8(text);
}

fs::path osPath(const std::wstring &text)
{
    return fs::path(toUtf8(text));
}

std::string messageOf(const boost::system::error_code &ec)
{
    std::string msg = ec.message();
    if (msg.empty())
        msg = "Unknown error (" + std::to_string(ec.value()) + ")";
    // Takes off line ends first, then one full stop, so "Denied.\r\n" becomes "Denied" and fits
    // into a log line.
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == '\r'))
        msg.pop_back();
    if (!msg.empty() && msg.back() == '.')
        msg.pop_back();
    return msg;
}

void logFailure(int line, const char *op, const boost::system::error_code &ec)
{
    Logger(LogLevel::Error, "Utils", "(%s:%d) utils::path::%s failed: %s", "filesystem/path", line,
           op, messageOf(ec).c_str());
}

// The second code covers a path such as "a/b" where "a" is a file: nothing can exist there either.
bool absent(const boost::system::error_code &ec)
{
    return ec == boost::system::errc::no_such_file_or_directory ||
           ec == boost::system::errc::not_a_directory;
}

// Links are followed, so a link whose target is missing does not exist by this test. A path that
// cannot be examined, for instance for lack of rights on a parent folder, gives false too, without
// a log line.
bool queryExist(const std::wstring &text)
{
    boost::system::error_code ec;
    const auto st = fs::status(osPath(text), ec);
    return !ec && st.type() != fs::status_error && st.type() != fs::file_not_found;
}

// isFile / isFolder / isLink: an absent path is no error; others are logged.
fs::file_type queryType(int line, const char *op, const std::wstring &text, bool followLinks)
{
    boost::system::error_code ec;
    const auto st =
        followLinks ? fs::status(osPath(text), ec) : fs::symlink_status(osPath(text), ec);
    if (ec) {
        if (!absent(ec))
            logFailure(line, op, ec);
        // status_error equals none of the types the callers compare with, so each of them answers
        // false.
        return fs::status_error;
    }
    return st.type();
}

bool queryFile(const std::wstring &t)
{
    return queryType(__LINE__, "isFile", t, true) == fs::regular_file;
}
bool queryFolder(const std::wstring &t)
{
    return queryType(__LINE__, "isFolder", t, true) == fs::directory_file;
}
// The link itself has to be examined; following it would give the type of its target.
bool queryLink(const std::wstring &t)
{
    return queryType(__LINE__, "isLink", t, false) == fs::symlink_file;
}

// access() tests the rights of the real user id at this moment, so opening the file can still fail
// later.
bool queryAccess(const std::wstring &text, int mode)
{
    const std::string p = toUtf8(text);
    return !p.empty() && ::access(p.c_str(), mode) == 0;
}

// Compares character by character with towlower under the current C locale, so texts of different
// length never match. The size check also keeps the index into b in range.
bool sameIgnoringCase(const std::wstring &a, const std::wstring &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i])))
            return false;
    return true;
}

bool endsWithIgnoringCase(const std::wstring &text, const std::wstring &suffix)
{
    // The size test comes first, as the subtraction would wrap for a text shorter than the suffix.
    // For "notes.TXT" and ".txt" the comparison starts at 9 - 4 = 5. An empty suffix matches any
    // text.
    return text.size() >= suffix.size() &&
           sameIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

} // namespace

path::path() : m_impl(new pathImpl{g_programFolder}) {}
path::path(const std::string &text) : m_impl(new pathImpl{fromUtf8(text)}) {}
// Null gives an empty path, not the program's folder; only the default constructor gives that one.
path::path(const char *text) : m_impl(new pathImpl{text ? fromUtf8(text) : std::wstring()}) {}
path::path(const std::wstring &text) : m_impl(new pathImpl{text}) {}
path::path(const wchar_t *text) : m_impl(new pathImpl{text ? std::wstring(text) : std::wstring()})
{
}
// Takes ownership of impl, which the destructor deletes.
path::path(pathImpl *impl) : m_impl(impl) {}
path::path(const path &other)
    : m_impl(new pathImpl{other.m_impl ? other.m_impl->text : std::wstring()})
{
}
// The source is left without an impl: it can be destroyed, assigned to or copied as an empty path,
// but the text getters assert on it.
path::path(path &&other) noexcept : m_impl(other.m_impl)
{
    other.m_impl = nullptr;
}

path &path::operator=(const path &other)
{
    if (this != &other && other.m_impl) {
        if (m_impl)
            m_impl->text = other.m_impl->text;
        else
            m_impl = new pathImpl{other.m_impl->text};
    }
    return *this;
}

path &path::operator=(path &&other) noexcept
{
    if (this != &other) {
        delete m_impl;
        m_impl = other.m_impl;
        other.m_impl = nullptr;
    }
    return *this;
}

path::~path()
{
    delete m_impl;
}

// This is the folder of the running executable, not the working directory of the process.
path path::currentFolder()
{
    return path();
}
path path::fromPath(const std::string &text)
{
    return path(text);
}
path path::fromPath(const std::wstring &text)
{
    return path(text);
}

const void *path::getImpl() const
{
    return m_impl;
}

void path::setPath(const std::string &text)
{
    assert(m_impl);
    m_impl->text = fromUtf8(text);
}

void path::setPath(const std::wstring &text)
{
    assert(m_impl);
    m_impl->text = text;
}

bool path::empty() const
{
    assert(m_impl);
    return m_impl->text.empty();
}

bool path::operator==(const path &o) const
{
    assert(m_impl && o.m_impl);
    // Only the texts are compared, with nothing resolved on disk: "a/./b" and "a/b" are different
    // paths.
    return sameIgnoringCase(m_impl->text, o.m_impl->text);
}
bool path::operator!=(const path &o) const
{
    return !(*this == o);
}
bool path::operator<(const path &o) const
{
    return m_impl->text < o.m_impl->text;
}
bool path::operator<=(const path &o) const
{
    return m_impl->text <= o.m_impl->text;
}
bool path::operator>(const path &o) const
{
    return m_impl->text > o.m_impl->text;
}
bool path::operator>=(const path &o) const
{
    return m_impl->text >= o.m_impl->text;
}

// The narrow getters convert the result of their wide twins to UTF-8, so a change to a rule
// belongs in the wide one.
std::string path::getPathA() const
{
    return toUtf8(getPathW());
}
std::wstring path::getPathW() const
{
    assert(m_impl);
    return m_impl->text;
}
std::string path::getFileNameA() const
{
    return toUtf8(getFileNameW());
}
std::wstring path::getFileNameW() const
{
    assert(m_impl);
    return pg::fileName(m_impl->text);
}
std::string path::getExtensionA() const
{
    return toUtf8(getExtensionW());
}
std::wstring path::getExtensionW() const
{
    assert(m_impl);
    std::wstring ext = pg::extension(m_impl->text);
    // Callers can compare the extension with a lower-case literal; the other getters keep the case
    // of the text.
    return toLower(ext);
}
std::string path::getDirNameA() const
{
    return toUtf8(getDirNameW());
}
std::wstring path::getDirNameW() const
{
    assert(m_impl);
    // The last part of the parent's path, not the whole parent path.
    return pg::fileName(pg::parentPath(m_impl->text));
}
std::string path::parentPathA() const
{
    return toUtf8(parentPathW());
}
std::wstring path::parentPathW() const
{
    assert(m_impl);
    return pg::parentPath(m_impl->text);
}
path path::parent() const
{
    return path(parentPathW());
}

path path::join(const std::string &child) const
{
    return join(fromUtf8(child));
}
path path::join(const std::wstring &child) const
{
    assert(m_impl);
    return path(pg::join(m_impl->text, child, kSeparator));
}

path &path::replaceFilename(const std::string &name)
{
    return replaceFilename(fromUtf8(name));
}
path &path::replaceFilename(const std::wstring &name)
{
    assert(m_impl);
    // The new text is complete before it is assigned, so an exception leaves the old name in
    // place.
    try {
        m_impl->text = pg::join(pg::parentPath(m_impl->text), name, kSeparator);
    } catch (...) {
    }
    return *this;
}

bool path::isExist() const
{
    return queryExist(getPathW());
}
bool path::isFile() const
{
    return queryFile(getPathW());
}
bool path::isFolder() const
{
    return queryFolder(getPathW());
}
bool path::isLink() const
{
    return queryLink(getPathW());
}

// The order decides. isFile and isFolder follow links, so a link to a file is reported as File;
// Link remains for a link whose target is neither, for instance a missing one. An absent path is
// Other.
uint32_t path::type() const
{
    if (isFile())
        return static_cast<uint32_t>(FilePathType::File);
    if (isFolder())
        return static_cast<uint32_t>(FilePathType::Folder);
    if (isLink())
        return static_cast<uint32_t>(FilePathType::Link);
    return static_cast<uint32_t>(FilePathType::Other);
}

uint64_t path::fileSize() const
{
    boost::system::error_code ec;
    const fs::path p = osPath(getPathW());
    const auto size = fs::file_size(p, ec);
    if (ec) {
        // Boost reports a folder as "not implemented"; say what it is.
        boost::system::error_code sec;
        if (fs::is_directory(p, sec))
            ec = boost::system::errc::make_error_code(boost::system::errc::is_a_directory);
        logFailure(__LINE__, "fileSize", ec);
        // 0 stands for a failure as well as for an empty file; only the log tells them apart.
        return 0;
    }
    return size;
}

uint64_t path::fileSize(const std::string &text) const
{
    return fileSize(fromUtf8(text));
}
// Measures the path passed in, not the one this object holds, and gives 0 on failure without
// logging.
uint64_t path::fileSize(const std::wstring &text) const
{
    boost::system::error_code ec;
    const auto size = fs::file_size(osPath(text), ec);
    return ec ? 0 : size;
}

bool path::isReadable() const
{
    return queryAccess(getPathW(), R_OK);
}
bool path::isWritable() const
{
    return queryAccess(getPathW(), W_OK);
}

// In the static narrow overloads, text that is not valid UTF-8 becomes an empty path, so the
// answer is false.
bool path::isExist(const std::string &t)
{
    return queryExist(fromUtf8(t));
}
bool path::isExist(const std::wstring &t)
{
    return queryExist(t);
}
bool path::isFile(const std::string &t)
{
    return queryFile(fromUtf8(t));
}
bool path::isFile(const std::wstring &t)
{
    return queryFile(t);
}
bool path::isFolder(const std::string &t)
{
    return queryFolder(fromUtf8(t));
}
bool path::isFolder(const std::wstring &t)
{
    return queryFolder(t);
}
bool path::isLink(const std::string &t)
{
    return queryLink(fromUtf8(t));
}
bool path::isLink(const std::wstring &t)
{
    return queryLink(t);
}
bool path::isReadable(const std::string &t)
{
    return queryAccess(fromUtf8(t), R_OK);
}
bool path::isReadable(const std::wstring &t)
{
    return queryAccess(t, R_OK);
}
bool path::isWritable(const std::string &t)
{
    return queryAccess(fromUtf8(t), W_OK);
}
bool path::isWritable(const std::wstring &t)
{
    return queryAccess(t, W_OK);
}

bool path::mkdir() const
{
    std::wstring text = getPathW();
    // "a/b/." and "a/b/.." create their parent.
    for (std::wstring name = pg::fileName(text); !text.empty() && (name == L"." || name == L"..");
         name = pg::fileName(text))
        text = pg::parentPath(text);
    boost::system::error_code ec;
    if (text.empty()) {
        ec = boost::system::errc::make_error_code(boost::system::errc::invalid_argument);
        logFailure(__LINE__, "mkdir", ec);
        return false;
    }
    const fs::path p = osPath(text);
    const auto st = fs::status(p, ec);
    // The result says whether something was created, so a folder that is already there gives
    // false, without a log line.
    if (!ec && st.type() == fs::directory_file)
        return false;
    if (!ec && st.type() != fs::file_not_found) {
        logFailure(__LINE__, "mkdir",
                   boost::system::errc::make_error_code(boost::system::errc::file_exists));
        return false;
    }
    // status may have left its not-found error here. Other errors of status also reach this point,
    // and create_directories then reports its own.
    ec.clear();
    const bool created = fs::create_directories(p, ec);
    if (ec) {
        logFailure(__LINE__, "mkdir", ec);
        return false;
    }
    return created;
}

bool path::touch() const
{
    const std::string p = getPathA();
    if (!p.empty()) {
        // trunc creates a missing file and empties an existing one. The stream closes at the end
        // of this block, before the check below.
        std::ofstream out(p, std::ios::out | std::ios::binary | std::ios::trunc);
    }
    return isExist();
}

bool path::rm() const
{
    boost::system::error_code ec;
    // Takes a file, an empty folder or a link itself, not its target. A folder with entries in it
    // fails and is logged, while an absent path gives false quietly.
    const bool removed = fs::remove(osPath(getPathW()), ec);
    if (ec) {
        if (!absent(ec))
            logFailure(__LINE__, "rm", ec);
        return false;
    }
    return removed;
}

bool path::move(const path &from, const path &to)
{
    const fs::path src = osPath(from.getPathW());
    const fs::path dst = osPath(to.getPathW());
    if (src.empty() || dst.empty())
        return false;
    boost::system::error_code ec;
    // Within one file system this is a single step that replaces an existing target file.
    fs::rename(src, dst, ec);
    if (!ec)
        return true;
    if (ec != boost::system::errc::cross_device_link)
        return false;
    // Another file system: copy, then delete the source only once the copy is whole.
    ec.clear();
    if (fs::is_directory(src, ec)) {
        fs::copy(src, dst, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    } else {
        fs::copy_file(src, dst, fs::copy_options::overwrite_existing, ec);
    }
    // The source is still whole here, but the target may hold part of the copy.
    if (ec)
        return false;
    fs::remove_all(src, ec);
    // False can also mean that the copy is complete and the source could not be removed entirely.
    return !ec;
}

bool path::rename(const std::string &newName)
{
    return rename(fromUtf8(newName));
}
bool path::rename(const std::wstring &newName)
{
    // The new name is set on a copy, so the entry stays in its folder and this object keeps the
    // old text.
    path target(*this);
    target.replaceFilename(newName);
    return move(*this, target);
}

namespace {

// A folder that cannot be read gives the entries read so far.
template <class F>
void forEachEntry(const path &folder, F &&visit)
{
    boost::system::error_code ec;
    // Visits direct children only. The error_code forms report failures without throwing, which ++
    // would not, and a folder that cannot be opened gives no entries.
    fs::directory_iterator it(osPath(folder.getPathW()), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // A name that isn't UTF-8 can't be held by a path without changing it.
        const std::string name = it->path().filename().string();
        std::wstring wide;
        try {
            wide = boost::locale::conv::utf_to_utf<wchar_t>(name, boost::locale::conv::stop);
        } catch (const std::exception &) {
            continue;
        }
        visit(folder.join(wide));
    }
}

} // namespace

std::vector<path> path::getChildrenPaths(EnumFlags<FilePathType> flags) const
{
    std::vector<path> out;
    if (!isFolder())
        return out;
    const uint32_t wanted = flags.value() & 0xF;
    forEachEntry(*this, [&](path child) {
        // type() follows links, so a link to a folder is picked when folders are wanted.
        if (child.type() & wanted)
            out.push_back(std::move(child));
    });
    return out;
}

std::vector<path> path::getChildrenPaths(const std::string &filter) const
{
    std::vector<path> out;
    if (!isFolder())
        return out;
    const auto patterns = pg::filterPieces(fromUtf8(filter));
    forEachEntry(*this, [&](const path &child) {
        // The pieces of the filter are plain endings compared with the whole path text, case
        // ignored, without wildcards. The type is not tested, so folders can match as well as
        // files.
        const std::wstring text = child.getPathW();
        for (const auto &p : patterns)
            if (endsWithIgnoringCase(text, p))
                out.push_back(child);
    });
    return out;
}

} // namespace utils

Logger &Logger::write(const utils::path &p)
{
    return write(p.getPathW());
}
