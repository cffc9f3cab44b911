#pragma once

// The system timer resolution. Linux timers (steady_clock, precise QTimer)
// are already fine-grained, so loading finds no library to load and the
// resolution request only keeps its count.
void loadTimerLibrary();
void unloadTimerLibrary();
bool timerLibraryLoaded();

// Reference-counted: true asks for the fine period, false releases one request.
void useFineTimerResolution(bool enable);
int fineTimerResolutionRequests();
