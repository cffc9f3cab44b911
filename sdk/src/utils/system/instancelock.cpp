// InstanceLock's folder, name check and flock, retried when the file locked
// was unlinked by a holder letting go.

#include "utils/system/instancelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <boost/filesystem/operations.hpp>

#include "utils/log/utilslog.h"

namespace utils {

namespace {
constexpr const char *kSource = "system/instancelock";
constexpr int kAttempts = 8;
} // namespace

std::string InstanceLock::folder()
{
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st{};
    if (runtime && runtime[0] == '/' && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode))
        return runtime;
    boost::system::error_code ec;
    const std::string temp = boost::filesystem::temp_directory_path(ec).string();
    return ec || temp.empty() ? std::string("/tmp") : temp;
}

// The name picks a lock, never a file elsewhere.
bool InstanceLock::isPlainName(const std::string &name)
{
    return !name.empty() && name != "." && name != ".."
        && name.find('/') == std::string::npos && name.find('\0') == std::string::npos
        && name.find("..") == std::string::npos;
}

SdkError InstanceLock::take(const std::string &name)
{
    if (!isPlainName(name)) {
        UTILS_LOG(LogLevel::Error, kSource)
            .printf("instance lock name \"%s\" is not a plain name.", name.c_str());
        return SdkError::InvalidArgument;
    }
    const std::string path = folder() + "/" + name + ".lock";
    // A holder that lets go unlinks the file while still holding it; a
    // waiter that locked such an orphan sees the path point elsewhere and
    // tries again.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return SdkError::InUse;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return SdkError::InUse;
        }
        struct stat mine{}, named{};
        if (::fstat(fd, &mine) == 0 && ::stat(path.c_str(), &named) == 0
            && mine.st_dev == named.st_dev && mine.st_ino == named.st_ino) {
            release();
            m_fd = fd;
            m_path = path;
            return SdkError::Success;
        }
        ::close(fd);
    }
    return SdkError::InUse;
}

void InstanceLock::release()
{
    if (m_fd < 0)
        return;
    ::unlink(m_path.c_str());
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

} // namespace utils
