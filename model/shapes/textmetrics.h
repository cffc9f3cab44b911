#pragma once

// Font metrics, whole and fractional, for either kind of font: system fonts
// ask Qt, SHX fonts measure a copy of their record and so change nothing.

#include "model/shapes/fontentry.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QString>

#include <memory>

// Built on the stack for one measurement.
class TextMetrics
{
public:
    explicit TextMetrics(const FontEntry &fontEntry);
    TextMetrics(const TextMetrics &) = delete;
    TextMetrics &operator=(const TextMetrics &) = delete;

    // SHX: n < 1 measures the whole text; system fonts take n as Qt does.
    int horizontalAdvance(const QString &text, int n = -1) const;
    int horizontalAdvance(QChar c) const;
    int ascent() const;
    int descent() const;
    int height() const;
    int capHeight() const;
    int strikeOutPos() const;

    FontEntry entry;
    bool isShx = false;
    std::unique_ptr<QFontMetrics> metrics; // system fonts only
};

class TextMetricsF
{
public:
    explicit TextMetricsF(const FontEntry &fontEntry);
    TextMetricsF(const TextMetricsF &) = delete;
    TextMetricsF &operator=(const TextMetricsF &) = delete;

    // System fonts: -1 is the whole text, otherwise the first n characters
    // (0 measures nothing). SHX: n < 1 is the whole text.
    double horizontalAdvance(const QString &text, int n = -1) const;
    double horizontalAdvance(QChar c) const;
    double ascent() const;
    double capHeight() const;
    double strikeOutPos() const;
    // SHX: ascent and descent plus a leading of a tenth of both.
    double lineSpacing() const;
    double tightWidth(const QString &text, int n = -1) const;
    // SHX fonts have no left bearing here: left is 0.
    double tightWidth(const QString &text, double &left) const;

    FontEntry entry;
    bool isShx = false;
    std::unique_ptr<QFontMetricsF> metrics; // system fonts only
};
