/*
 * Chooses the colours of the icon theme and paints them into icons. A theme comes from the file
 * the program's pointer file names or, failing that, from the brightness of the application
 * palette. One theme is kept for the whole process and replaced through setCurrentIconTheme.
 * Recolouring is separate from that state: it works on the theme passed in, compares each visible
 * pixel with the marker colours and swaps the matches for that theme's colours. The tables here
 * are indexed by role and by QIcon::Mode value, so their order must follow those enums.
 */
#include "icontheme.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPalette>
#include <QStandardPaths>

namespace {

// These equal the Normal column of kDefaults, which is why a default IconTheme counts as the base
// theme. Two markers must differ by more than twice kMarkerTolerance in some channel, or one pixel
// could match both; the closest pair, black and (23, 0, 0), is 23 apart in red.
const QRgb kMarkers[IconTheme::kRoleCount] = {
    qRgb(255, 255, 255), qRgb(0, 0, 0),     qRgb(0, 225, 255),  qRgb(0, 255, 0),
    qRgb(23, 0, 0),      qRgb(219, 155, 17), qRgb(255, 0, 0),   qRgb(0, 182, 29),
};

// Object names inside "IconTheme" in the theme file, in Role order.
const char *const kRoleKeys[IconTheme::kRoleCount] = {
    "Base", "Foreground", "Highlight", "Info", "Question", "Warning", "Critical", "Success",
};

const char *const kModeKeys[IconTheme::kModeCount] = {"Normal", "Disabled", "Active", "Selected"};

// Columns Normal, Disabled, Active, Selected.
const QRgb kDefaults[IconTheme::kRoleCount][IconTheme::kModeCount] = {
    {qRgb(255, 255, 255), qRgb(255, 255, 255), qRgb(255, 255, 255), qRgb(255, 255, 255)},
    {qRgb(0, 0, 0), qRgb(102, 102, 102), qRgb(0, 0, 0), qRgb(0, 0, 0)},
    {qRgb(0, 225, 255), qRgb(0, 225, 255), qRgb(0, 225, 255), qRgb(0, 225, 255)},
    {qRgb(0, 255, 0), qRgb(102, 170, 102), qRgb(0, 255, 0), qRgb(0, 255, 0)},
    {qRgb(23, 0, 0), qRgb(51, 51, 136), qRgb(51, 51, 136), qRgb(51, 51, 136)},
    {qRgb(219, 155, 17), qRgb(139, 139, 97), qRgb(219, 155, 17), qRgb(219, 155, 17)},
    {qRgb(255, 0, 0), qRgb(170, 102, 102), qRgb(255, 0, 0), qRgb(255, 0, 0)},
    {qRgb(0, 182, 29), qRgb(52, 178, 78), qRgb(0, 182, 29), qRgb(0, 182, 29)},
};

// Must stay in step with kModeKeys, since readChosenTheme uses one index for both.
const QIcon::Mode kModes[IconTheme::kModeCount] = {QIcon::Normal, QIcon::Disabled, QIcon::Active,
                                                    QIcon::Selected};

bool validRole(int role) { return role >= 0 && role < IconTheme::kRoleCount; }
bool validMode(int mode) { return mode >= 0 && mode < IconTheme::kModeCount; }

// Holds the default colours until set; g_hasCurrent tells that state from a default theme set on
// purpose.
IconTheme g_current;
bool g_hasCurrent = false;

QString pointerFilePath()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // Pre-release builds keep their own theme choice beside the release's.
    const QString folder = QCoreApplication::applicationDirPath();
    const QString display = QGuiApplication::applicationDisplayName();
    const bool preRelease = folder.contains(QLatin1String("PreRelease"))
                            || folder.contains(QLatin1String("Dev"))
                            || display.contains(QLatin1String("PreRelease"))
                            || display.contains(QLatin1String("Dev"));
    // The suffix extends the name of the config folder itself: ~/.config/App becomes
    // ~/.config/App_PreRelease/themes/theme.ini.
    return config + (preRelease ? QStringLiteral("_PreRelease/themes/theme.ini")
                                : QStringLiteral("/themes/theme.ini"));
}

// The theme file the pointer file names, when every colour is present.
bool readChosenTheme(IconTheme &theme)
{
    QFile pointer(pointerFilePath());
    if (!pointer.exists() || !pointer.open(QIODevice::ReadOnly))
        return false;
    // The program writes the path alone; a line break would be part of it.
    const QString path = QString::fromUtf8(pointer.readLine());
    pointer.close();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonValue iconTheme = document.object().value(QLatin1String("IconTheme"));
    if (!iconTheme.isObject())
        return false;
    const QJsonObject roles = iconTheme.toObject();
    // Filled apart from the caller's theme, so a file that turns out incomplete halfway leaves
    // that theme unchanged.
    IconTheme read;
    for (int role = 0; role < IconTheme::kRoleCount; ++role) {
        const QJsonValue modesValue = roles.value(QLatin1String(kRoleKeys[role]));
        if (!modesValue.isObject())
            return false;
        const QJsonObject modes = modesValue.toObject();
        for (int mode = 0; mode < IconTheme::kModeCount; ++mode) {
            const QString key = QLatin1String(kModeKeys[mode]);
            // All 8 x 4 entries must be there; a single missing one rejects the whole file, and
            // the palette decides instead.
            if (!modes.contains(key))
                return false;
            // Not a string: an empty name, so an invalid colour.
            read.setColor(role, kModes[mode], QColor(modes.value(key).toString()));
        }
    }
    theme = read;
    return true;
}

IconTheme paletteBaseTheme()
{
    const QColor window = QGuiApplication::palette().color(QPalette::Active, QPalette::Window);
    // The weights add up to 1, so a grey window has its own level as luminance: 131 of 255 gives
    // 0.514 and counts as light, 130 gives 0.5098 and counts as dark.
    const float luminance = 0.3f * window.redF() + 0.6f * window.greenF() + 0.1f * window.blueF();
    IconTheme theme;
    // A light window keeps the default colours, whose Normal column is the markers themselves.
    if (luminance > 0.51f)
        return theme;
    const QColor normal[IconTheme::kRoleCount] = {
        QColor(0, 0, 0, 0),    QColor(250, 250, 250), QColor(20, 184, 166), QColor(59, 130, 246),
        QColor(14, 165, 233),  QColor(245, 158, 11),  QColor(239, 68, 68),  QColor(34, 197, 94),
    };
    for (int role = 0; role < IconTheme::kRoleCount; ++role) {
        const QColor &n = normal[role];
        // Greys have hue -1, which fromHsl accepts, so Foreground stays grey in each mode: 250
        // when normal, 100 when disabled.
        const int hue = n.hslHue();
        theme.setColor(role, QIcon::Normal, n);
        // Fixed low saturation and lightness make disabled icons equally dull whatever the role;
        // Selected keeps the lightness and sets a strong saturation.
        theme.setColor(role, QIcon::Disabled, QColor::fromHsl(hue, 30, 100));
        theme.setColor(role, QIcon::Selected, QColor::fromHsl(hue, 220, n.lightness()));
        theme.setColor(role, QIcon::Active, QColor::fromHsl(hue, n.hslSaturation(), n.lightness()));
    }
    return theme;
}

bool withinTolerance(QRgb pixel, QRgb marker)
{
    // Each channel is checked by itself: (3, 3, 3) still matches the black marker, (4, 0, 0) does
    // not.
    return qAbs(qRed(pixel) - qRed(marker)) <= kMarkerTolerance
           && qAbs(qGreen(pixel) - qGreen(marker)) <= kMarkerTolerance
           && qAbs(qBlue(pixel) - qBlue(marker)) <= kMarkerTolerance;
}

} // namespace

IconTheme::IconTheme()
{
    for (int role = 0; role < kRoleCount; ++role)
        for (int mode = 0; mode < kModeCount; ++mode)
            m_colors[role][mode] = QColor::fromRgb(kDefaults[role][mode]);
}

QColor IconTheme::color(int role, QIcon::Mode mode) const
{
    // Roles arrive as plain ints, so a bad one yields an invalid colour instead of a read outside
    // the array.
    if (!validRole(role) || !validMode(mode))
        return QColor();
    return m_colors[role][mode];
}

void IconTheme::setColor(int role, QIcon::Mode mode, const QColor &color)
{
    if (validRole(role) && validMode(mode))
        m_colors[role][mode] = color;
}

void IconTheme::setColors(QIcon::Mode mode, const QList<QColor> &colors)
{
    // A short list leaves the remaining roles as they were, and extra entries are ignored.
    for (int role = 0; role < kRoleCount && role < colors.size(); ++role)
        setColor(role, mode, colors.at(role));
}

bool IconTheme::isBaseTheme() const
{
    // Only the Normal column counts; a theme with other Disabled or Active colours is still a base
    // theme.
    for (int role = 0; role < kRoleCount; ++role)
        if (m_colors[role][QIcon::Normal] != QColor::fromRgb(kMarkers[role]))
            return false;
    return true;
}

QColor IconTheme::markerColor(int role)
{
    return validRole(role) ? QColor::fromRgb(kMarkers[role]) : QColor();
}

QString IconTheme::roleKey(int role)
{
    return validRole(role) ? QString::fromLatin1(kRoleKeys[role]) : QString();
}

QString IconTheme::modeKey(QIcon::Mode mode)
{
    return validMode(mode) ? QString::fromLatin1(kModeKeys[mode]) : QString();
}

IconTheme _generateBaseTheme()
{
    IconTheme theme;
    if (readChosenTheme(theme))
        return theme;
    return paletteBaseTheme();
}

// Returns a reference to the shared theme, so a caller holding it sees later changes.
const IconTheme &currentIconTheme() { return g_current; }

bool hasCurrentIconTheme() { return g_hasCurrent; }

void setCurrentIconTheme(const IconTheme &theme)
{
    g_current = theme;
    g_hasCurrent = true;
}

void recolorImage(QImage &image, QIcon::Mode mode, const IconTheme &theme)
{
    if (image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    // Selected icons use the Normal colours, so the theme's Selected column has no effect here.
    const QIcon::Mode colorMode = mode == QIcon::Selected ? QIcon::Normal : mode;
    QRgb targets[IconTheme::kRoleCount];
    // An invalid colour reads as black, which is what a theme entry that is not a string draws as.
    for (int role = 0; role < IconTheme::kRoleCount; ++role)
        targets[role] = theme.color(role, colorMode).rgb();
    for (int y = 0; y < image.height(); ++y) {
        // scanLine detaches shared pixel data, so other copies of the image keep their colours.
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            // A fully transparent pixel is often stored as black and would match the Foreground
            // marker for no visible gain.
            if (qAlpha(pixel) == 0)
                continue;
            for (int role = 0; role < IconTheme::kRoleCount; ++role) {
                if (withinTolerance(pixel, kMarkers[role])) {
                    const QRgb to = targets[role];
                    // Only red, green and blue are replaced; keeping the pixel's alpha preserves
                    // smooth edges.
                    line[x] = qRgba(qRed(to), qGreen(to), qBlue(to), qAlpha(pixel));
                    break;
                }
            }
        }
    }
}

QPixmap recolorPixmap(const QPixmap &pixmap, QIcon::Mode mode, const IconTheme &theme)
{
    const QIcon::Mode colorMode = mode == QIcon::Selected ? QIcon::Normal : mode;
    // Each marker would be swapped for itself, so the pixmap is returned as it is. Disabled and
    // Active are recoloured even for a base theme.
    if (colorMode == QIcon::Normal && theme.isBaseTheme())
        return pixmap;
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    recolorImage(image, mode, theme);
    QPixmap result = QPixmap::fromImage(image);
    // Keeps the drawn size: 64 pixels at ratio 2 still cover 32.
    result.setDevicePixelRatio(pixmap.devicePixelRatio());
    return result;
}
