#pragma once

// Keeping the desktop awake while a job runs: the screen saver's inhibit
// request over the session bus, and the fine timer period for the job.

// false when a job starts (once, however often it is called), true when it
// ends. Without a session bus only the timer period is held. Safe from any
// thread.
void holdSystemAwake(bool release);

// Whether an inhibit request is held, and the timer period flag, for tests.
bool systemAwakeHeld();
