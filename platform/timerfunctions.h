#pragma once

// The system timer resolution. Linux timers (steady_clock, precise QTimer)
// are already fine-grained, so linking finds nothing to load and the
// resolution request only keeps its count.
void linkTimerFunctions();
void unlinkTimerFunctions();
bool timerFunctionsLinked();

// Reference-counted: true asks for the fine period, false releases one request.
void useFineTimerResolution(bool enable);
int fineTimerResolutionRequests();
