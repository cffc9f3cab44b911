#pragma once
// Hooks the floors above install.
using Hook = void (*)();
void setLogHook(Hook hook);
void setStatusHook(Hook hook);
void setClockHook(Hook hook);
