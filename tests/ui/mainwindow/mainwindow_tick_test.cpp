/*
 * Posts messages to the main window and checks where its ticks deliver them: the status line, and
 * for a G-code protocol also the console, depending on the kind. Posting only queues a record, so
 * the tests run the event loop until the last text appears. The protocol is a local object that
 * the application state points to, so the pointer is cleared before the test ends.
 */
#include "tests/ui/mainwindow/windowfixture.h"

#include "app/core/appstate.h"
#include "fakes/recordingprotocol.h"
#include "support/waitfor.h"
#include "ui/docks/consolewidget.h"

#include <QLabel>
#include <QTextEdit>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The recording fake, answering as a G-code controller does.
class GCodeRecordingProtocol : public RecordingProtocol
{
public:
    bool isGCodeDialect() const override { return true; }
};

QString statusText(MainWindow &window)
{
    return window.findChild<QLabel *>(QStringLiteral("statusLabel2"))->text();
}

} // namespace

using MainWindowTick = WindowTest;

// Posted from several threads at once, every record reaches the status
// line by the ticks; outside the G-code family nothing goes to the console.
TEST_F(MainWindowTick, DrainsMessagesFromSeveralThreads)
{
    RecordingProtocol protocol;
    appState().protocol = &protocol;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < 4; ++t) {
        // The number t is captured by value, as the loop changes it while the thread runs.
        threads.emplace_back(QThread::create([this, t] {
            for (int i = 0; i < 50; ++i)
                window().postMessage(QStringLiteral("thread %1 line %2 ").arg(t).arg(i), 0);
        }));
        threads.back()->start();
    }
    for (auto &thread : threads)
        ASSERT_TRUE(thread->wait(10000));
    // Posted after all threads have ended, so it stands behind their 200 records. Once it shows,
    // those have been drained too.
    window().postMessage(QStringLiteral("last"), 0);
    EXPECT_TRUE(processUntil([&] { return statusText(window()) == QLatin1String("last"); }, 5000));
    EXPECT_TRUE(window().takeProtocolMessages().isEmpty());
    auto *console = window().findChild<ConsoleWidget *>();
    ASSERT_NE(console, nullptr);
    EXPECT_TRUE(console->teConsole->toPlainText().isEmpty());
    appState().protocol = nullptr;
}

TEST_F(MainWindowTick, AGCodeControllersRecordsGoToTheConsoleByKind)
{
    GCodeRecordingProtocol protocol;
    appState().protocol = &protocol;
    auto *console = window().findChild<ConsoleWidget *>();
    ASSERT_NE(console, nullptr);
    // Hidden first, so the test can tell a console that only receives text from one that is
    // raised.
    console->hide();
    window().postMessage(QStringLiteral("ok"), 0);
    window().postMessage(QStringLiteral("Homing"), -1);
    // "Homing" was posted second, so "ok" has been handled by the time it shows. Kind 0 reaches
    // the console, kind -1 just the status line.
    EXPECT_TRUE(processUntil([&] { return statusText(window()) == QLatin1String("Homing"); }, 5000));
    const QString text = console->teConsole->toPlainText();
    EXPECT_TRUE(text.contains(QLatin1String("ok")));
    EXPECT_FALSE(text.contains(QLatin1String("Homing")));
    EXPECT_TRUE(console->isHidden());
    // An error raises the console.
    window().postMessage(QStringLiteral("error:9"), 2);
    EXPECT_TRUE(processUntil([&] { return console->teConsole->toPlainText().contains(QLatin1String("error:9")); }, 5000));
    EXPECT_FALSE(console->isHidden());
    appState().protocol = nullptr;
}
