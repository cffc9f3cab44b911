#pragma once

// A Pause/Resume button's press on the running job, for the window and the
// dialogs that carry one: the request the machine state asks for, then the
// state read back once the machine applied it, so the caption shows what
// the machine did and a press never undoes the one before.

class Protocol;
class QWidget;

// How long a press waits for the machine to show the change, and how often
// it looks (the protocol's worker applies the request meanwhile).
inline constexpr int kPauseReadBackLimitMs = 1000;
inline constexpr int kPauseReadBackStepMs = 5;

// Pauses when the machine reads not paused, resumes when it reads paused.
// true when it now reads the other way (the caption changes); pausedNow is
// how it reads. A request the protocol did not take is said over parent; one
// it took but did not show within the limit changes nothing.
bool pressPauseButton(Protocol &protocol, bool &pausedNow, QWidget *parent);

// The word for a pause (or resume) the machine did not take.
void sayPauseNotTaken(bool resume, QWidget *parent);
