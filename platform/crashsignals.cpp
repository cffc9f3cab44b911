// The fatal-signal handler on its own stack and the symboliser: dladdr for the
// module, then one addr2line run per module for names and line numbers.

#define BOOST_STACKTRACE_LINK
#include "platform/crashsignals.h"

#include <boost/core/demangle.hpp>
#include <boost/stacktrace.hpp>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>

#include <dlfcn.h>
#include <fcntl.h>
#include <elf.h>
#include <link.h>
#include <poll.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

// Turns a fatal signal, or the current call stack on request, into a list of frames with function
// names and line numbers. Installing stores the callback and frame limit in globals that the
// handler reads later. The handler collects addresses from the faulting instruction outwards, has
// symbolizeFrames name them, passes them to the callback and exits with the code it returns.
// currentStackFrames uses the same symboliser without a signal.
CrashCallback g_callback = nullptr;
int g_maxFrames = 17;
std::atomic<bool> g_inHandler{false};
constexpr size_t kAltStackSize = 1 << 20;

std::string selfExePath()
{
    char buf[4096];
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0)
        return {};
    return std::string(buf, size_t(n));
}

// Runs addr2line and returns its standard output; empty after 10 s or on failure.
std::string runAddr2line(const std::string &module, const std::vector<std::string> &addresses)
{
    // With -f each address yields two lines, the function and then the location; symbolizeFrames
    // relies on those pairs and on the order of the addresses.
    std::vector<std::string> args = {"addr2line", "-C", "-f", "-e", module};
    args.insert(args.end(), addresses.begin(), addresses.end());
    // argv points into the strings of args, so args must not change from here until exec.
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return {};
    }
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        const int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0)
            ::dup2(devnull, STDERR_FILENO);
        ::execv("/usr/bin/addr2line", argv.data());
        ::execvp("addr2line", argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string out;
    char buf[4096];
    int waitedMs = 0;
    // Only idle time counts: 100 polls of 100 ms without data reach the limit. The parent has
    // closed its write end, so read returns 0 once the child's end is closed too.
    while (waitedMs < 10000) {
        pollfd p{fds[0], POLLIN, 0};
        const int r = ::poll(&p, 1, 100);
        if (r < 0 && errno == EINTR)
            continue;
        if (r == 0) {
            waitedMs += 100;
            continue;
        }
        const ssize_t n = ::read(fds[0], buf, sizeof(buf));
        if (n <= 0)
            break;
        out.append(buf, size_t(n));
    }
    ::close(fds[0]);
    // Killed first, since waitpid would otherwise block on a child that is still running. Output
    // read before the limit is still returned.
    if (waitedMs >= 10000)
        ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return out;
}

unsigned parseLine(const std::string &location)
{
    // "file.cpp:42", "file.cpp:42 (discriminator 3)" or "??:0"
    const size_t colon = location.rfind(':');
    if (colon == std::string::npos)
        return 0;
    return unsigned(std::strtoul(location.c_str() + colon + 1, nullptr, 10));
}

void onCrashSignal(int sig, siginfo_t *, void *context)
{
    // A second entry, such as a different fault raised while reporting, ends the process instead
    // of starting another report.
    if (g_inHandler.exchange(true))
        ::_exit(1);

    quintptr faultPc = 0;
#if defined(__x86_64__)
    if (context)
        faultPc = quintptr(static_cast<ucontext_t *>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    if (context)
        faultPc = quintptr(static_cast<ucontext_t *>(context)->uc_mcontext.pc);
#endif

    // The trace begins inside the handler, so the loop drops everything before the faulting
    // address. With handler, trampoline, P, A, B and a fault at P, start is 2 and the report is P,
    // A, B.
    const boost::stacktrace::stacktrace trace(0, 128);
    std::vector<quintptr> pcs;
    size_t start = trace.size();
    for (size_t i = 0; i < trace.size(); ++i) {
        if (quintptr(trace[i].address()) == faultPc) {
            start = i;
            break;
        }
    }
    bool exact = true;
    if (start == trace.size()) {
        // The unwinder did not pass the faulting frame: begin with the
        // context's instruction pointer, then the frames past this handler.
        pcs.push_back(faultPc);
        start = trace.size() > 2 ? 2 : trace.size();
        // A zero address, as after a call through a null function pointer, keeps its place in the
        // list but cannot be looked up.
        exact = faultPc != 0;
    }
    for (size_t i = start; i < trace.size() && int(pcs.size()) < g_maxFrames; ++i)
        pcs.push_back(quintptr(trace[i].address()));

    const CrashFrameList frames = symbolizeFrames(pcs, exact);
    // _exit skips exit handlers and static destructors, which could touch state the crash left
    // broken.
    const int code = g_callback ? g_callback(sig, frames) : 1;
    ::_exit(code);
}

} // namespace

CrashFrameList symbolizeFrames(const std::vector<quintptr> &pcs, bool firstIsExact)
{
    // One result per address, in the same order; what cannot be resolved keeps its default values.
    // Addresses are grouped by module to start addr2line once for each, and Pending.index leads
    // every answer back to its frame.
    CrashFrameList frames(pcs.size());
    struct Pending {
        size_t index;
        std::string address;
    };
    std::map<std::string, std::vector<Pending>> byModule;
    const std::string exe = selfExePath();

    for (size_t i = 0; i < pcs.size(); ++i) {
        frames[i].pc = pcs[i];
        if (pcs[i] == 0)
            continue;
        // A return address points past the call; look up the call itself.
        const quintptr lookup = (i == 0 && firstIsExact) ? pcs[i] : pcs[i] - 1;
        Dl_info info{};
        if (!::dladdr(reinterpret_cast<void *>(lookup), &info) || !info.dli_fbase)
            continue;
        // A first answer from the dynamic symbols, replaced below only if addr2line knows a name.
        if (info.dli_sname)
            frames[i].function = boost::core::demangle(info.dli_sname);
        std::string module = info.dli_fname ? info.dli_fname : "";
        // The main program may be reported by the relative name it was started with, which depends
        // on the working directory, so the resolved executable path is used.
        if (module.empty() || module[0] != '/')
            module = exe;
        // Position-independent modules are looked up by offset, fixed ones by address.
        const auto *header = static_cast<const ElfW(Ehdr) *>(info.dli_fbase);
        // With a base of 0x7f0000000000, a lookup at 0x7f0000001234 is passed as 0x1234.
        const quintptr rel = header->e_type == ET_EXEC ? lookup : lookup - quintptr(info.dli_fbase);
        char hex[32];
        std::snprintf(hex, sizeof(hex), "0x%llx", static_cast<unsigned long long>(rel));
        byModule[module].push_back({i, hex});
    }

    for (const auto &[module, pending] : byModule) {
        std::vector<std::string> addresses;
        for (const Pending &p : pending)
            addresses.push_back(p.address);
        const std::string out = runAddr2line(module, addresses);
        size_t pos = 0;
        // Reads two lines per address. If the output is empty or stops early, the remaining frames
        // keep their dladdr names.
        for (const Pending &p : pending) {
            const size_t e1 = out.find('\n', pos);
            if (e1 == std::string::npos)
                break;
            const std::string fn = out.substr(pos, e1 - pos);
            const size_t e2 = out.find('\n', e1 + 1);
            const std::string loc = out.substr(e1 + 1, e2 == std::string::npos ? std::string::npos : e2 - e1 - 1);
            pos = e2 == std::string::npos ? out.size() : e2 + 1;
            if (!fn.empty() && fn != "??")
                frames[p.index].function = fn;
            frames[p.index].line = parseLine(loc);
        }
    }
    return frames;
}

CrashFrameList currentStackFrames(int maxFrames)
{
    // Skips one frame, this function's own. The rest are return addresses, hence false for
    // firstIsExact.
    const boost::stacktrace::stacktrace trace(1, std::size_t(maxFrames));
    std::vector<quintptr> pcs;
    for (const auto &f : trace)
        pcs.push_back(quintptr(f.address()));
    return symbolizeFrames(pcs, false);
}

void installCrashSignalHandlers(CrashCallback callback, int maxFrames)
{
    g_callback = callback;
    // At least 1, so the faulting frame is always reported.
    g_maxFrames = maxFrames > 0 ? maxFrames : 1;

    // After a stack overflow the normal stack has no room for the handler. The block is allocated
    // once and never freed, because the kernel keeps using it. sigaltstack applies to the calling
    // thread only.
    static void *altStack = nullptr;
    if (!altStack) {
        altStack = std::malloc(kAltStackSize);
        stack_t ss{};
        ss.ss_sp = altStack;
        ss.ss_size = kAltStackSize;
        ss.ss_flags = 0;
        ::sigaltstack(&ss, nullptr);
    }

    struct sigaction sa {};
    sa.sa_sigaction = onCrashSignal;
    // SA_RESETHAND restores the default action on entry, so the same signal raised again does not
    // come back to this handler.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS})
        ::sigaction(sig, &sa, nullptr);
}
