// Where the installed progress window comes from.

#include "CoreGui/laser/dsp/dspprogress.h"

namespace {
// Holds the one factory that progress windows come from and opens and closes windows through it.
// Being a function-local static, it is constructed on first use, whatever the start-up order.
DspProgressFactory &progressFactory()
{
    static DspProgressFactory factory;
    return factory;
}
} // namespace

void setDspProgressFactory(DspProgressFactory factory) { progressFactory() = std::move(factory); }

std::unique_ptr<DspProgress> makeDspProgress()
{
    // Calling an empty std::function would throw, so null is returned instead.
    if (!progressFactory())
        return nullptr;
    return progressFactory()();
}

void openDspProgress(std::unique_ptr<DspProgress> &window, int maximum, const QString &label,
                     bool cancellable, int showDelayMs)
{
    window = makeDspProgress();
    if (window)
        window->open(maximum, label, cancellable, showDelayMs);
}

void closeDspProgress(std::unique_ptr<DspProgress> &window, int maximum)
{
    if (window) {
        window->setValue(maximum);
        window->close();
    }
    window.reset();
}
