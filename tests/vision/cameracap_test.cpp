#include "vision/cameracap.h"

#include "vision/sources/visiondevicesource.h"

#include <QEvent>

#include <gtest/gtest.h>

namespace {

struct CountedSource : VisionDeviceSource
{
    explicit CountedSource(int &alive) : alive(alive) { ++alive; }
    ~CountedSource() override { --alive; }
    QString sourceName() override { return QStringLiteral("Counted"); }
    void refresh() override {}
    int &alive;
};

} // namespace

// Counts the user events QObject::event hands on.
struct WatchedCap : CameraCap
{
    void customEvent(QEvent *) override { ++custom; }
    int custom = 0;
};

TEST(CameraCap, AcceptsTheWakeEventAndPassesOthersOn)
{
    WatchedCap cap;
    QEvent wake(QEvent::Type(QEvent::User + 22));
    EXPECT_EQ(int(wake.type()), 1022);
    EXPECT_TRUE(cap.event(&wake));
    EXPECT_EQ(cap.custom, 0);
    QEvent other(QEvent::Type(QEvent::User + 23));
    cap.event(&other);
    EXPECT_EQ(cap.custom, 1);
    QEvent unknown(QEvent::UpdateRequest);
    EXPECT_FALSE(cap.event(&unknown)); // QObject has no use for it
}

TEST(CameraCap, ClearSourcesDeletesEverySource)
{
    CameraCap cap;
    cap.clearSources();
    EXPECT_TRUE(cap.sources.isEmpty());

    int alive = 0;
    cap.sources.addSource(new CountedSource(alive));
    cap.sources.addSource(new CountedSource(alive));
    ASSERT_EQ(alive, 2);
    cap.clearSources();
    EXPECT_EQ(alive, 0);
    EXPECT_TRUE(cap.sources.isEmpty());
    cap.clearSources();
    EXPECT_TRUE(cap.sources.isEmpty());

    {
        CameraCap owner;
        owner.sources.addSource(new CountedSource(alive));
    }
    EXPECT_EQ(alive, 0); // the registry deletes what it still holds
}
