#pragma once

// Two program-wide flags that stop the JCZ job end from driving its
// end-of-job outputs and announcing the finished job: one for the lifetime of
// an advanced framing dialog, one while repeat marking or a rotary run
// marks a series of jobs. Two rules, so two flags. Safe from any thread.

// Set by the advanced framing dialog's constructor, cleared by its destructor.
bool advancedFrameOpen();
void setAdvancedFrameOpen(bool open);

// Set and cleared by the runners of job series.
bool jobSeriesActive();
void setJobSeriesActive(bool active);
