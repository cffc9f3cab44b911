#pragma once
// Hooks the floors above install.
using Hook = void (*)();
void setLogHook(Hook hook);
void setStatusHook(Hook hook);
void setClockHook(Hook hook);
void setTraceHook(Hook hook);
// A plain value, no hook: the map need not list it.
void setVerbose(bool on);
