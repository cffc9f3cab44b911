#pragma once

#include <csignal>

#include <sys/resource.h>

// Caps the size of the files this process writes, a stand-in for a full
// disk that holds for root too: a write past the cap fails with EFBIG
// (SIGXFSZ is ignored meanwhile). The test's own output to a file is capped
// as well, so the cap covers the one call under test and is lifted at once.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        if (getrlimit(RLIMIT_FSIZE, &m_saved) != 0)
            return;
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_saved;
        small.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &small) == 0;
        m_held = true;
    }
    ~FileSizeLimit() { lift(); }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool active() const { return m_active; }
    void lift()
    {
        if (!m_held)
            return;
        m_held = false;
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_saved{};
    void (*m_handler)(int) = SIG_DFL;
    bool m_held = false;
    bool m_active = false;
};
