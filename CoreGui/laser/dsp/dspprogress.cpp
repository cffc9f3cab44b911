// Where the installed progress window comes from.

#include "CoreGui/laser/dsp/dspprogress.h"

namespace {
DspProgressFactory &progressFactory()
{
    static DspProgressFactory factory;
    return factory;
}
} // namespace

void setDspProgressFactory(DspProgressFactory factory) { progressFactory() = std::move(factory); }

std::unique_ptr<DspProgress> makeDspProgress()
{
    if (!progressFactory())
        return nullptr;
    return progressFactory()();
}
