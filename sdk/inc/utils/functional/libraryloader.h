#pragma once

// Loads a shared library and resolves its entry points once each. The static
// side hands out one shared loader per library path.
#include "utils/error/sdkerror.h"
#include "utils/filesystem/path.h"
#include "utils/thread/shared_mutex.h"
#include "utils/utils_global.h"

#include <map>
#include <memory>
#include <string>

namespace utils {

class UTILS_API LibraryLoader {
public:
    LibraryLoader();
    explicit LibraryLoader(const path &file); // not open when loading fails
    ~LibraryLoader();
    // Owns its module handle and cache alone.
    LibraryLoader(const LibraryLoader &) = delete;
    LibraryLoader &operator=(const LibraryLoader &) = delete;

    SdkError open(const path &file);
    void close();
    bool isOpen() const;
    // Null for a missing entry point; the null is cached like any address.
    void *getFuncAddress(const char *name) const;

    // One loader per path, loaded on first use; failures are not cached.
    static std::shared_ptr<LibraryLoader> loadLibrary(const path &file, SdkError &err);
    static void *getFuncAddress(const path &file, const char *name, SdkError &err);

private:
    void *m_module = nullptr;
    mutable SharedMutex m_lock;
    mutable std::map<std::string, void *> m_entries;
};

} // namespace utils
