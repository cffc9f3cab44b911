/*
 * Keeps a path behind a private implementation pointer and hands it out in two text forms. Names
 * ending in A return std::string; those ending in W, and the plain getters that forward to them,
 * return std::wstring. Taking a path apart or joining yields new values, while assignment,
 * setPath, replaceFilename and rename are the calls that may change the object itself. Most file
 * queries also exist as static overloads on text, which need no path object.
 */
#pragma once

// The SDK's one path type. The text is kept verbatim as wide characters;
// both "/" and "\" count as separators when it is taken apart, so paths read
// from files written on Windows still split the same way, and joining inserts
// this platform's "/".
#include "utils/functional/enumflags.h"
#include "utils/utils_global.h"

#include <cstdint>
#include <string>
#include <vector>

namespace utils {

// Each kind is a separate bit, so kinds can be combined in one number: File and Folder give 1 | 2
// = 3.
enum class FilePathType : uint32_t { File = 1, Folder = 2, Link = 4, Other = 8 };

struct pathImpl;

class UTILS_API path {
public:
    path();
    path(const std::string &text);
    path(const char *text);
    path(const std::wstring &text);
    path(const wchar_t *text);
    // Explicit, so that an implementation pointer never turns into a path unnoticed, as text does
    // through the constructors above.
    explicit path(pathImpl *impl);
    path(const path &other);
    path(path &&other) noexcept;
    path &operator=(const path &other);
    path &operator=(path &&other) noexcept;
    ~path();

    static path currentFolder();
    static path fromPath(const std::string &text);
    static path fromPath(const std::wstring &text);

    const void *getImpl() const;
    void setPath(const std::string &text);
    void setPath(const std::wstring &text);
    bool empty() const;

    // Equal ignores the case of letters; ordering does not.
    bool operator==(const path &o) const;
    bool operator!=(const path &o) const;
    // Because equality ignores case and ordering does not, "A" and "a" compare equal and yet one
    // sorts before the other. A std::map keyed by path therefore keeps both as separate entries.
    bool operator<(const path &o) const;
    bool operator<=(const path &o) const;
    bool operator>(const path &o) const;
    bool operator>=(const path &o) const;

    std::string getPathA() const;
    std::wstring getPathW() const;
    std::wstring getPath() const { return getPathW(); }
    std::string getFileNameA() const;
    std::wstring getFileNameW() const;
    std::wstring getFileName() const { return getFileNameW(); }
    std::string getExtensionA() const;
    std::wstring getExtensionW() const;
    std::wstring getExtension() const { return getExtensionW(); }
    std::string getDirNameA() const;
    std::wstring getDirNameW() const;
    std::wstring getDirName() const { return getDirNameW(); }
    std::string parentPathA() const;
    std::wstring parentPathW() const;
    std::wstring parentPath() const { return parentPathW(); }
    path parent() const;

    path join(const std::string &child) const;
    path join(const std::wstring &child) const;
    path &replaceFilename(const std::string &name);
    path &replaceFilename(const std::wstring &name);

    bool isExist() const;
    bool isFile() const;
    bool isFolder() const;
    bool isLink() const;
    uint32_t type() const;
    uint64_t fileSize() const;
    // Not static, unlike the text overloads of the checks below, so a path object is needed to
    // call it.
    uint64_t fileSize(const std::string &text) const;
    uint64_t fileSize(const std::wstring &text) const;
    bool isReadable() const;
    bool isWritable() const;

    static bool isExist(const std::string &text);
    static bool isExist(const std::wstring &text);
    static bool isFile(const std::string &text);
    static bool isFile(const std::wstring &text);
    static bool isFolder(const std::string &text);
    static bool isFolder(const std::wstring &text);
    static bool isLink(const std::string &text);
    static bool isLink(const std::wstring &text);
    static bool isReadable(const std::string &text);
    static bool isReadable(const std::wstring &text);
    static bool isWritable(const std::string &text);
    static bool isWritable(const std::wstring &text);

    bool mkdir() const;
    bool touch() const;
    bool rm() const;
    static bool move(const path &from, const path &to);
    bool rename(const std::string &newName);
    bool rename(const std::wstring &newName);

    // A single kind converts by itself. FilePathType has no | operator of its own, so to combine
    // kinds wrap the first one: EnumFlags<FilePathType>(FilePathType::File) |
    // FilePathType::Folder.
    std::vector<path> getChildrenPaths(EnumFlags<FilePathType> flags) const;
    std::vector<path> getChildrenPaths(const std::string &filter) const;

private:
    pathImpl *m_impl = nullptr;
};

} // namespace utils
