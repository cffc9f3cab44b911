// The protocols' shared small services: the done flag and its wait, the
// failed-transfer event, the libusb log lines.

#include "CoreGui/laser/protocolsupport.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/appprefs.h"
#include "support/hangbound.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>
#include <QThread>

#include <future>

namespace {

QStringList g_logged;

// A message handler is a plain function with no object behind it, so the lines go to a global
// list, which the test clears before use.
void capture(QtMsgType, const QMessageLogContext &, const QString &text) { g_logged << text; }

// Stands in as the event receiver: it notes the type of every event delivered to it and reports it
// handled, so nothing is passed on.
struct EventSink : QObject
{
    bool event(QEvent *e) override
    {
        types << int(e->type());
        return true;
    }
    QList<int> types;
};

} // namespace

TEST(ProtocolSupport, FlagWaitIsBounded)
{
    MutexFlag flag;
    QElapsedTimer t;
    t.start();
    // Nobody sets the flag, so the wait must use up its 100 ms and then give up. The upper limit
    // is loose to leave room for a slow machine.
    EXPECT_FALSE(waitForFlag(flag, 100));
    EXPECT_GE(t.elapsed(), 100);
    EXPECT_LT(t.elapsed(), 2000);

    // The flag is set from another thread about 50 ms on, so the wait normally begins on a clear
    // flag and has to notice the change midway. The long bound only keeps a failure from hanging.
    auto setter = std::async(std::launch::async, [&] {
        QThread::msleep(50);
        flag.set();
    });
    EXPECT_TRUE(waitForFlag(flag, kHangMs));
    setter.wait();
    t.restart();
    // Waiting does not use the flag up: it stays set until clear is called, so a second wait
    // succeeds as well.
    EXPECT_TRUE(waitForFlag(flag, kHangMs));
    EXPECT_LT(t.elapsed(), 500); // set already: no poll
    flag.clear();
    EXPECT_FALSE(flag.isSet());
}

TEST(ProtocolSupport, FailedTransferSoundFollowsThePreference)
{
    EventSink sink;
    QObject *const oldReceiver = LaserEvent::receiver();
    AppPrefs *const oldPrefs = appState().prefs;
    AppPrefs prefs;
    appState().prefs = &prefs;
    LaserEvent::setReceiver(&sink);

    // Nothing was set on the fresh preferences, so the event expected here also pins the default:
    // the sound is on.
    playFailedTransferSound();
    QCoreApplication::processEvents();
    EXPECT_EQ(sink.types, QList<int>{1032});
    prefs.playFailedTransferSound = false;
    playFailedTransferSound();
    QCoreApplication::processEvents();
    // Still the one event from the first call; the second call posted nothing.
    EXPECT_EQ(sink.types.size(), 1);

    // Both the sink and the preferences are locals of this test, so the old pointers must go back
    // before they die.
    LaserEvent::setReceiver(oldReceiver);
    appState().prefs = oldPrefs;
}

TEST(ProtocolSupport, LibusbErrorLines)
{
    g_logged.clear();
    const QtMessageHandler old = qInstallMessageHandler(capture);
    logLibusbError("Claim interface returned failure:", -6);
    // The handler goes back before the first ASSERT, which would leave the test early and keep the
    // capture installed.
    qInstallMessageHandler(old);
    ASSERT_EQ(g_logged.size(), 2);
    EXPECT_EQ(g_logged[0], QStringLiteral("Claim interface returned failure: -6"));
    EXPECT_TRUE(g_logged[1].startsWith(QStringLiteral("   ")));
    // Together with the line before, this fixes the indent at exactly three spaces.
    EXPECT_NE(g_logged[1][3], QLatin1Char(' '));
}

namespace {

// A worker that leaves only when the test lets it, whatever quit says.
class StubbornWorker : public QThread
{
public:
    std::atomic<bool> quit{false};
    std::atomic<bool> letGo{false};

protected:
    void run() override
    {
        while (!letGo)
            QThread::msleep(2);
    }
};

} // namespace

// A worker that ends on quit is waited for and deleted; one that does not
// is let go at the bound and deleted once it ends.
TEST(ProtocolSupport, ReleasedWorkersAreDeletedOnceTheyEnd)
{
    auto *prompt = new StubbornWorker;
    prompt->start();
    QPointer<QThread> promptAlive(prompt);
    // Let go before the release, because this worker ignores quit. It then ends within a few
    // milliseconds, well inside the 5 s, and the null pointer right after the call shows the
    // deletion happened before it returned.
    prompt->letGo = true;
    releaseWorker(prompt, prompt->quit, 5000);
    EXPECT_TRUE(promptAlive.isNull());

    auto *stuck = new StubbornWorker;
    stuck->start();
    QPointer<QThread> stuckAlive(stuck);
    QElapsedTimer t;
    t.start();
    releaseWorker(stuck, stuck->quit, 100);
    EXPECT_GE(t.elapsed(), 100);
    EXPECT_LT(t.elapsed(), 2000);
    // Quit was raised but the thread runs on, so the object must still exist and is counted as
    // running. Deleting a QThread that still runs would abort the program.
    EXPECT_TRUE(stuck->quit);
    EXPECT_FALSE(stuckAlive.isNull());
    EXPECT_EQ(releasedWorkersRunning(), 1);
    stuck->letGo = true;
    QElapsedTimer reap;
    reap.start();
    // Events are processed while waiting so that a deletion which depends on this thread's event
    // queue can take place. The 5 s limit turns a missing one into a failure, not a hang.
    while (!stuckAlive.isNull() && reap.elapsed() < 5000) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    EXPECT_TRUE(stuckAlive.isNull());
    EXPECT_EQ(releasedWorkersRunning(), 0);
}
