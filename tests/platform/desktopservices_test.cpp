#include "platform/fontdatabase.h"
#include "platform/timerfunctions.h"

#include <QFile>
#include <QFontDatabase>
#include <QRawFont>

#include <thread>
#include <vector>

#include <gtest/gtest.h>

TEST(DesktopServices, FineTimerRequestsAreCountedFromManyThreads)
{
    const int before = fineTimerResolutionRequests();
    const auto hammer = [](bool acquire) {
        for (int i = 0; i < 1000; ++i)
            useFineTimerResolution(acquire);
    };
    std::thread a(hammer, true), b(hammer, true);
    a.join();
    b.join();
    EXPECT_EQ(fineTimerResolutionRequests(), before + 2000);
    std::thread c(hammer, false), d(hammer, false);
    c.join();
    d.join();
    EXPECT_EQ(fineTimerResolutionRequests(), before);

    loadTimerLibrary();
    EXPECT_TRUE(timerLibraryLoaded());
    unloadTimerLibrary();
    EXPECT_FALSE(timerLibraryLoaded());
}

TEST(DesktopServices, RefreshingTheFontListLeavesItAsItWas)
{
    const QStringList families = QFontDatabase::families();
    refreshFontDatabase();
    EXPECT_EQ(QFontDatabase::families(), families);
    // The resource font is a real face, but it is not left registered.
    QFile file(QStringLiteral(":/res/fonts/GarbageFont.ttf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QRawFont raw(file.readAll(), 12);
    ASSERT_TRUE(raw.isValid());
    EXPECT_TRUE(QFontDatabase::applicationFontFamilies(0).isEmpty());
}
