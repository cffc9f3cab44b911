// Mode list building and the searches the front end runs over it.

#include "vision/device/modelist.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// In 64 bits: a network camera's configuration may name any size, and a
// 32-bit product of such a size overflows.
int64_t area(QSize size)
{
    return int64_t(size.width()) * int64_t(size.height());
}

} // namespace

int Mode::formatForFps(float wanted, float *diffOut, float *fpsOut) const
{
    if (fps.isEmpty()) {
        if (diffOut)
            *diffOut = 0;
        if (fpsOut)
            *fpsOut = 0;
        return -1;
    }
    float best = fps.first();
    float bestDiff = std::fabs(best - wanted);
    for (float rate : fps) {
        const float diff = std::fabs(rate - wanted);
        if (diff < bestDiff) {
            best = rate;
            bestDiff = diff;
        }
    }
    if (diffOut)
        *diffOut = bestDiff;
    if (fpsOut)
        *fpsOut = best;
    return formatIndex.value(best, -1);
}

Mode *ModeList::add(int index, QSize size, const QString &format, float fps, bool isCurrent)
{
    const QString name =
        QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height())
        + QLatin1Char(' ') + format;
    if (!allFps.contains(fps))
        allFps.append(fps);
    Mode *mode = byName.value(name);
    if (mode) {
        mode->formatIndex[fps] = index;
        if (fps > mode->maxFps)
            mode->maxFps = fps;
        mode->fps.append(fps);
    } else {
        auto made = std::make_unique<Mode>();
        made->name = name;
        made->size = size;
        made->format = format;
        made->maxFps = fps;
        made->fps = {fps};
        made->formatIndex = {{fps, index}};
        mode = made.get();
        byName.insert(name, mode);
        modes.push_back(std::move(made));
    }
    if (isCurrent)
        current = mode;
    return mode;
}

void ModeList::clear()
{
    current = nullptr;
    byName.clear();
    allFps.clear();
    modes.clear();
}

void ModeList::sortByArea()
{
    std::stable_sort(modes.begin(), modes.end(),
                     [](const std::unique_ptr<Mode> &a, const std::unique_ptr<Mode> &b) {
                         return area(a->size) > area(b->size);
                     });
}

int ModeList::bestModeForFps(float fps, float *fpsOut) const
{
    int best = -1;
    float bestDiff = 0;
    float bestFps = 0;
    for (int i = 0; i < int(modes.size()); ++i) {
        float diff = 0;
        float rate = 0;
        modes[i]->formatForFps(fps, &diff, &rate);
        if (best < 0 || area(modes[i]->size) > area(modes[best]->size)
            || (area(modes[i]->size) == area(modes[best]->size) && diff < bestDiff)) {
            best = i;
            bestDiff = diff;
            bestFps = rate;
        }
    }
    if (fpsOut)
        *fpsOut = best < 0 ? 0 : bestFps;
    return best;
}

QList<float> ModeList::fpsForSize(QSize size) const
{
    QList<float> out;
    for (const auto &mode : modes) {
        if (mode->size != size)
            continue;
        for (float rate : mode->fps) {
            const bool near = std::any_of(out.begin(), out.end(), [rate](float seen) {
                return std::fabs(seen - rate) <= 0.001f;
            });
            if (!near)
                out.append(rate);
        }
    }
    return out;
}
