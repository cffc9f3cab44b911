#pragma once

// The progress window long controller transfers show. The protocols live
// below the widgets, so they reach it through this interface; the widget
// layer installs a dialog at start-up and tests install a recorder.

#include <QString>

#include <functional>
#include <memory>

class DspProgress
{
public:
    virtual ~DspProgress() = default;
    // Modal, range 0..maximum, value 0, shown only after showDelayMs.
    virtual void open(int maximum, const QString &label, bool cancellable, int showDelayMs) = 0;
    virtual void setValue(int value) = 0;
    virtual void setLabel(const QString &label) = 0;
    virtual bool cancelled() const = 0;
    // Shows the maximum and lets the window go.
    virtual void close() = 0;
};

using DspProgressFactory = std::function<std::unique_ptr<DspProgress>()>;
void setDspProgressFactory(DspProgressFactory factory);
// Null when nothing is installed (the transfer then runs without a window).
std::unique_ptr<DspProgress> makeDspProgress();

// The open and close every DSP transfer does around its window; `window`
// stays null when nothing is installed.
void openDspProgress(std::unique_ptr<DspProgress> &window, int maximum, const QString &label,
                     bool cancellable, int showDelayMs);
void closeDspProgress(std::unique_ptr<DspProgress> &window, int maximum);
