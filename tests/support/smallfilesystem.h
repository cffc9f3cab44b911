#pragma once

// A disk that really fills: a child process mounts a tmpfs of a few KiB in a
// private mount namespace of its own (root only) and runs the test's body
// there, so a write that crashes on a full disk ends the child, not the test
// program, and nothing outside the child ever sees the mount.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

struct SmallFileSystemRun
{
    bool mounted = false; // false: no namespace or mount could be made here
    bool exited = false;
    int code = -1;   // the body's answer when exited
    int signal = 0;  // the signal that ended the child otherwise
};

// Fills the file system that holds folder until a write fails for lack of
// room; answers whether it ended so.
inline bool fillFileSystem(const std::string &folder)
{
    const std::string name = folder + "/filler";
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    char block[512] = {};
    bool full = false;
    for (int i = 0; i < 1 << 20 && !full; ++i) {
        if (::write(fd, block, sizeof block) < 0)
            full = errno == ENOSPC;
    }
    // The last partial block too, byte by byte.
    for (int i = 0; i < 512 && full; ++i) {
        if (::write(fd, block, 1) < 0)
            break;
    }
    ::close(fd);
    return full;
}

inline SmallFileSystemRun runOnSmallFileSystem(const char *size, const std::function<int(const std::string &)> &body)
{
    constexpr int kNoMount = 125;
    SmallFileSystemRun run;
    char folder[] = "/tmp/vt-smallfs-XXXXXX";
    if (!::mkdtemp(folder))
        return run;
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            ::_exit(kNoMount);
        const std::string options = std::string("size=") + size;
        if (::mount("tmpfs", folder, "tmpfs", 0, options.c_str()) != 0)
            ::_exit(kNoMount);
        const int code = body(folder);
        std::fflush(nullptr);
        ::_exit(code);
    }
    if (child < 0) {
        ::rmdir(folder);
        return run;
    }
    // A hung child is ended; 60 s is far beyond any body's work.
    int status = 0;
    pid_t got = 0;
    for (int i = 0; i < 6000 && got == 0; ++i) {
        got = ::waitpid(child, &status, WNOHANG);
        if (got == 0) {
            const timespec pause{0, 10'000'000};
            ::nanosleep(&pause, nullptr);
        }
    }
    if (got == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    ::rmdir(folder);
    if (WIFEXITED(status)) {
        run.mounted = WEXITSTATUS(status) != kNoMount;
        run.exited = true;
        run.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        run.mounted = true;
        run.signal = WTERMSIG(status);
    }
    return run;
}
