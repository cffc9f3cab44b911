#pragma once

// A camera's modes: one entry per frame size and pixel format, with the frame
// rates the camera offers for it and the worker's format index of each rate.

#include <QList>
#include <QMap>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

struct Mode
{
    // The nearest rate (first of the smallest differences) and its format
    // index; -1 (difference and rate 0) when the mode has no rates.
    int formatForFps(float fps, float *diffOut = nullptr, float *fpsOut = nullptr) const;

    QString name; // "1920x1080 NV12"
    QSize size;
    QString format;
    float maxFps = 0;
    QList<float> fps; // in the order added
    QMap<float, int> formatIndex;
};

class ModeList
{
public:
    ModeList() = default;
    ModeList(const ModeList &) = delete;
    ModeList &operator=(const ModeList &) = delete;

    Mode *add(int formatIndex, QSize size, const QString &format, float fps, bool isCurrent);
    void clear();
    // Largest frame area first; equal areas in no set order.
    void sortByArea();
    // The largest mode, and among equal areas the one whose nearest rate is
    // closest to fps; -1 (rate 0) with no modes.
    int bestModeForFps(float fps, float *fpsOut = nullptr) const;
    // The rates of every mode of exactly this size, without near repeats.
    QList<float> fpsForSize(QSize size) const;

    std::vector<std::unique_ptr<Mode>> modes;
    QMap<QString, Mode *> byName;
    QList<float> allFps; // every distinct rate, in the order first seen
    Mode *current = nullptr;
};
