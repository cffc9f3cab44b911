#pragma once

// The process-wide instance lock of utils::load, taken when the start-up
// parameters name one, so that a second holder of the name is refused.

#include <string>

#include "utils/error/sdkerror.h"

namespace utils {

// An exclusive flock on "<name>.lock" in the user's runtime folder. The
// kernel drops it when the holder ends, however it ends, so a crash never
// leaves a stale lock.
class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock() { release(); }
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // InUse when another holder has it (also another InstanceLock of this
    // process) or the file cannot be made; InvalidArgument for a name that
    // is not a plain file name. A lock held before is given up only once the
    // new one is taken.
    SdkError take(const std::string &name);
    void release();
    bool held() const { return m_fd >= 0; }

    // The folder the lock files live in.
    static std::string folder();
    static bool isPlainName(const std::string &name);

private:
    int m_fd = -1;
    std::string m_path;
};

} // namespace utils
