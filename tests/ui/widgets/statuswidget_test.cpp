/*
 * Checks how a status message and its level reach the widget's two labels. A level from 0 to 4
 * picks an icon, drawn at 20 by 20, while a level outside that range leaves the icon as it was and
 * replaces the text. Both tests set a status, then read the labels back and compare icons as whole
 * images.
 */
#include "ui/widgets/statuswidget.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

// The icon as the label shows it, for comparing two levels.
QImage shownIcon(const StatusWidget &status)
{
    return status.iconLabel()->pixmap().toImage();
}

// Scales with the same size, aspect and smooth mode as the expected display, because the images
// are compared pixel by pixel.
QImage iconOf(const char *resource)
{
    return QPixmap(QString::fromLatin1(resource))
        .scaled(20, 20, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        .toImage();
}

TEST(StatusWidget, StartsEmptyAndShowsTheIconOfEachLevel)
{
    StatusWidget status;
    EXPECT_TRUE(status.iconLabel()->pixmap().isNull());
    EXPECT_TRUE(status.textLabel()->text().isEmpty());
    EXPECT_EQ(status.textLabel()->styleSheet(), QStringLiteral("font-weight: bold; padding: 2px;"));

    // The position in this array is the level, so the order matters: 0 is information and 4 is the
    // tick.
    const char *const icons[] = {":/res/icons/icoAlertInformation64.png", ":/res/icons/icoAlertQuestion64.png",
                                 ":/res/icons/icoAlertWarning64.png", ":/res/icons/icoAlertCritical64.png",
                                 ":/res/icons/icoAlertTick64.png"};
    for (int level = 0; level < 5; ++level) {
        SCOPED_TRACE(level);
        status.setStatus(QStringLiteral("Invalid IP Address/Hostname"), level);
        const QImage shown = shownIcon(status);
        // Two null images compare equal, so this size check is what catches an icon resource that
        // did not load.
        EXPECT_EQ(shown.size(), QSize(20, 20));
        EXPECT_EQ(shown, iconOf(icons[level]));
        EXPECT_EQ(status.textLabel()->text(), QStringLiteral("Invalid IP Address/Hostname"));
    }
}

TEST(StatusWidget, ALevelOutsideTheTableChangesOnlyTheText)
{
    StatusWidget status;
    status.setStatus(QStringLiteral("first"), 7);
    EXPECT_TRUE(status.iconLabel()->pixmap().isNull());
    EXPECT_EQ(status.textLabel()->text(), QStringLiteral("first"));

    // Puts a real icon in place first, so the loop can show that -1 and 5, the values just past
    // either end, keep it.
    status.setStatus(QStringLiteral("warned"), 2);
    const QImage warning = shownIcon(status);
    for (int level : {-1, 5}) {
        SCOPED_TRACE(level);
        status.setStatus(QStringLiteral("later"), level);
        EXPECT_EQ(shownIcon(status), warning);
        EXPECT_EQ(status.textLabel()->text(), QStringLiteral("later"));
    }
}

} // namespace
