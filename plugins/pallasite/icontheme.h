#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>

// The colours an icon is drawn in for each role and icon mode. Icons are
// painted in one marker colour per role; recolouring swaps each marker for
// the theme's colour of that role in the mode being drawn.
class IconTheme
{
public:
    enum Role { Base, Foreground, Highlight, Info, Question, Warning, Critical, Success };
    static constexpr int kRoleCount = 8;
    static constexpr int kModeCount = 4;

    IconTheme();

    QColor color(int role, QIcon::Mode mode) const;
    void setColor(int role, QIcon::Mode mode, const QColor &color);
    // The eight role colours of one mode, in role order.
    void setColors(QIcon::Mode mode, const QList<QColor> &colors);
    bool isBaseTheme() const;

    static QColor markerColor(int role);
    static QString roleKey(int role);
    static QString modeKey(QIcon::Mode mode);

private:
    QColor m_colors[kRoleCount][kModeCount];
};

// Per channel; alpha is not compared.
inline constexpr int kMarkerTolerance = 3;

// The theme the program chose (the pointer file and the theme file it
// names), or the base theme for the application palette.
IconTheme _generateBaseTheme();

// The one theme of the process, shared by every engine. It holds the
// default record until the first engine loads it.
const IconTheme &currentIconTheme();
bool hasCurrentIconTheme();
void setCurrentIconTheme(const IconTheme &theme);

// Recolours image (32-bit ARGB, not premultiplied) in place.
void recolorImage(QImage &image, QIcon::Mode mode, const IconTheme &theme);

// A copy of pixmap with every marker-coloured pixel in theme's colours for
// mode; Selected icons take the Normal colours.
QPixmap recolorPixmap(const QPixmap &pixmap, QIcon::Mode mode, const IconTheme &theme);
