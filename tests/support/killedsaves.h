#pragma once

// A program killed in the middle of a save: a child process saves over and
// over and is ended with SIGKILL at a different moment each time, so that
// the kills fall on every step of a save. The test then looks at what the
// child left on disk.

#include <functional>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

// Runs save(0), save(1), … in a child (at most kMaxSaves of them) and kills
// it a varying 0 to 3 ms after its first save; check(k) follows kill k.
// Answers how many of the kills found the child still saving.
inline int killDuringSaves(int kills, const std::function<void(int)> &save, const std::function<void(int)> &check)
{
    constexpr int kMaxSaves = 200000;
    int landed = 0;
    for (int k = 0; k < kills; ++k) {
        int ready[2];
        if (::pipe(ready) != 0)
            return landed;
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            for (int i = 0; i < kMaxSaves; ++i) {
                save(i);
                if (i == 0 && ::write(ready[1], "1", 1) != 1)
                    ::_exit(2);
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        if (child < 0) {
            ::close(ready[0]);
            return landed;
        }
        // The first save is whole before the kill is timed (60 s bound for a
        // loaded machine).
        pollfd first{ready[0], POLLIN, 0};
        if (::poll(&first, 1, 60000) == 1) {
            const long us = (long(k) * 7919) % 3000;
            const timespec pause{0, us * 1000};
            ::nanosleep(&pause, nullptr);
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(ready[0]);
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            ++landed;
        check(k);
    }
    return landed;
}
