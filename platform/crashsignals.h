#pragma once

// Fatal-signal catching and stack symbolising for the crash report, which
// installs the callback that decides what is written and shown.

#include <QtGlobal>

#include <string>
#include <vector>

// One frame of a crashed thread's stack, symbolised.
struct CrashFrame {
    quintptr pc = 0;
    std::string function; // undecorated name, empty when not found
    unsigned line = 0;    // 0 when no line information was found
};
using CrashFrameList = std::vector<CrashFrame>;

// Called on the crashing thread with the stack from the faulting frame
// outwards; its result is the exit code the process ends with.
using CrashCallback = int (*)(int signalNumber, const CrashFrameList &frames);

// Installs handlers for SIGSEGV, SIGABRT, SIGFPE, SIGILL and SIGBUS on an
// alternate stack (so a stack overflow is still reported). At most maxFrames
// frames are handed to the callback.
void installCrashSignalHandlers(CrashCallback callback, int maxFrames = 17);

// Symbolises program counters. firstIsExact: the first address is the
// faulting instruction itself; the others are return addresses.
CrashFrameList symbolizeFrames(const std::vector<quintptr> &pcs, bool firstIsExact);

// The calling thread's stack, starting at the caller.
CrashFrameList currentStackFrames(int maxFrames);
