#pragma once

// The icon colours of a theme: one colour per role (Base, Foreground,
// Highlight, Info, Question, Warning, Critical, Success) and icon mode
// (Normal, Disabled, Active, Selected). The icon plug-in reads the same
// values from the theme document with code of its own.

#include "ui/theme/themenames.h"

#include <QColor>
#include <QPixmap>

#include <array>

class IconTheme
{
public:
    enum Role { Base, Foreground, Highlight, Info, Question, Warning, Critical, Success };
    enum Mode { Normal, Disabled, Active, Selected };

    // The default colours, all opaque.
    IconTheme();

    // A mode (or role) out of range gives the Active mode's Base colour.
    QColor color(int role, int mode) const;
    // Stores the colour and marks the record changed; a mode (or role) out
    // of range stores nothing.
    void setColor(int role, int mode, const QColor &color);
    bool isChanged() const { return m_changed; }

private:
    std::array<std::array<QColor, kIconModeCount>, kIconRoleCount> m_colors;
    bool m_changed = false;
};

// The pixmap with every visible pixel (alpha above 5) at the same hue,
// saturation and alpha and the opposite HSL lightness: direction icons drawn
// for a light theme, made fit for a dark one.
QPixmap invertPixmapLightness(QPixmap pixmap);
