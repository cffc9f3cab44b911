// The icon colour record's defaults and its guarded access.

#include "ui/theme/icontheme.h"

#include <QImage>

namespace {
// Keeps a table of icon colours by role and mode, and turns pixmaps to the opposite lightness.
// Reads and writes of the table pass one range check, so a bad index falls back on a read and is
// ignored on a write. The pixmap function stands apart and uses no theme state.
bool inRange(int role, int mode)
{
    return role >= 0 && role < kIconRoleCount && mode >= 0 && mode < kIconModeCount;
}
} // namespace

IconTheme::IconTheme()
{
    // Normal, Disabled, Active, Selected.
    const QRgb defaults[kIconRoleCount][kIconModeCount] = {
        {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}, // Base
        {0x000000, 0x666666, 0x000000, 0x000000}, // Foreground
        {0x00E1FF, 0x00E1FF, 0x00E1FF, 0x00E1FF}, // Highlight
        {0x00FF00, 0x66AA66, 0x00FF00, 0x00FF00}, // Info
        {0x170000, 0x333388, 0x333388, 0x333388}, // Question
        {0xDB9B11, 0x8B8B61, 0xDB9B11, 0xDB9B11}, // Warning
        {0xFF0000, 0xAA6666, 0xFF0000, 0xFF0000}, // Critical
        {0x00B61D, 0x34B24E, 0x00B61D, 0x00B61D}, // Success
    };
    // Written straight to the table, not through setColor, so a new record does not count as
    // changed.
    for (int r = 0; r < kIconRoleCount; ++r)
        for (int m = 0; m < kIconModeCount; ++m)
            m_colors[size_t(r)][size_t(m)] = QColor(defaults[r][m] | 0xFF000000u);
}

QColor IconTheme::color(int role, int mode) const
{
    if (!inRange(role, mode))
        return m_colors[Base][Active];
    return m_colors[size_t(role)][size_t(mode)];
}

void IconTheme::setColor(int role, int mode, const QColor &color)
{
    if (!inRange(role, mode))
        return;
    m_colors[size_t(role)][size_t(mode)] = color;
    m_changed = true;
}

QPixmap invertPixmapLightness(QPixmap pixmap)
{
    // This format keeps colour unmultiplied by alpha in 32 bits, which the QRgb access below
    // relies on.
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) <= 5)
                continue;
            float h = 0, s = 0, l = 0, a = 0;
            QColor::fromRgba(line[x]).getHslF(&h, &s, &l, &a);
            // Lightness 0.2 becomes 0.8, and black becomes white; a grey's hue of -1 passes
            // through unchanged.
            line[x] = QColor::fromHslF(h, s, 1.0f - l, a).rgba();
        }
    }
    return QPixmap::fromImage(image);
}
