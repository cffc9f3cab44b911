// Shared libraries through dlopen and dlsym: each loader's entry-point cache,
// and the process-wide loader per path, which only ever grows.

#include "utils/functional/libraryloader.h"

#include "utils/log/utilslog.h"
#include "utils/thread/sharedlocks.h"
#include "utils/string/stringutils.h"

#include <dlfcn.h>

#include <cerrno>

namespace utils {

namespace {

const char *const kSource = "functional/libraryLoader";

struct LibraryCache {
    SharedMutex lock;
    std::map<path, std::shared_ptr<LibraryLoader>> loaders;
};

// Lives as long as the utils library; entries are only ever added.
LibraryCache &libraryCache()
{
    static LibraryCache cache;
    return cache;
}

} // namespace

LibraryLoader::LibraryLoader() = default;

LibraryLoader::LibraryLoader(const path &file)
{
    (void)open(file);
}

LibraryLoader::~LibraryLoader()
{
    close();
}

SdkError LibraryLoader::open(const path &file)
{
    close();
    if (!file.isExist()) {
        UTILS_LOG(LogLevel::Error, kSource).write("library load failed: path not found.");
        return SdkError::NotFound;
    }
    dlerror();
    errno = 0;
    void *module = ::dlopen(file.getPathA().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const int code = errno;
        const char *reason = dlerror();
        const std::string text =
            utils::format("Failed to load library: %d, %s\n", code, reason ? reason : "");
        UTILS_LOG(LogLevel::Error, kSource).write("library load failed: ").write(text);
        return SdkError::LoadFailed;
    }
    m_module = module;
    return SdkError::Success;
}

void LibraryLoader::close()
{
    if (!m_module)
        return;
    {
        ExclusiveLockGuard lock(m_lock);
        m_entries.clear();
    }
    ::dlclose(m_module);
    m_module = nullptr;
}

bool LibraryLoader::isOpen() const
{
    return m_module != nullptr;
}

void *LibraryLoader::getFuncAddress(const char *name) const
{
    if (!m_module) {
        UTILS_LOG(LogLevel::Error, kSource).write("library not loaded.");
        return nullptr;
    }
    if (!name)
        return nullptr;
    {
        SharedLockGuard lock(m_lock);
        const auto it = m_entries.find(name);
        if (it != m_entries.end())
            return it->second;
    }
    ExclusiveLockGuard lock(m_lock);
    const auto it = m_entries.find(name);
    if (it != m_entries.end())
        return it->second;
    void *address = ::dlsym(m_module, name);
    m_entries.emplace(name, address);
    return address;
}

std::shared_ptr<LibraryLoader> LibraryLoader::loadLibrary(const path &file, SdkError &err)
{
    LibraryCache &cache = libraryCache();
    {
        SharedLockGuard lock(cache.lock);
        const auto it = cache.loaders.find(file);
        if (it != cache.loaders.end()) {
            err = SdkError::Success;
            return it->second;
        }
    }
    ExclusiveLockGuard lock(cache.lock);
    const auto it = cache.loaders.find(file);
    if (it != cache.loaders.end()) {
        err = SdkError::Success;
        return it->second;
    }
    auto loader = std::make_shared<LibraryLoader>();
    err = loader->open(file);
    if (err != SdkError::Success)
        return {};
    cache.loaders.emplace(file, loader);
    return loader;
}

void *LibraryLoader::getFuncAddress(const path &file, const char *name, SdkError &err)
{
    const std::shared_ptr<LibraryLoader> loader = loadLibrary(file, err);
    return loader ? loader->getFuncAddress(name) : nullptr;
}

} // namespace utils
