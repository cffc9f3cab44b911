/*
 * Checks the text of a log line, then the Qt message handler that writes such lines to a file
 * while the log is on. Each fixture test runs with the handler chained in front of a recorder, so
 * a message can be looked for in two places: the file and g_passedOn. Switching the log on or off
 * decides only whether the file gets the message; the recorder is expected to get it either way.
 */
#include "app/core/debuglog.h"

#include "app/core/appversion.h"
#include "support/envguard.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace {

QStringList g_passedOn;
// Qt calls a message handler on the thread that logs, so the threaded test appends to the list
// from several threads at once. The tests that read the list start no threads and read it without
// the lock.
std::mutex g_passedOnMutex;

void recordingHandler(QtMsgType, const QMessageLogContext &, const QString &text)
{
    std::lock_guard<std::mutex> guard(g_passedOnMutex);
    g_passedOn << text;
}

// Installs the log handler in front of a recording one, with HOME in a
// temporary folder so the log lands there.
class DebugLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        homeGuard = std::make_unique<EnvGuard>("HOME", home.path().toUtf8());
        cfgGuard = std::make_unique<EnvGuard>("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
        g_passedOn.clear();
        // The environment is redirected before this point, so nothing logged through the handler
        // can reach the real home folder. Both the installed handler and the one behind it are
        // saved, because TearDown has to put back each of them.
        saved = qInstallMessageHandler(debugMessageHandler);
        savedPrevious = previousMessageHandler();
        setPreviousMessageHandler(recordingHandler);
    }
    void TearDown() override
    {
        // Switches the log off even when a failed ASSERT left a test early, and does so before the
        // members, and with them the temporary folder, are destroyed.
        enableDebugLog(false);
        qInstallMessageHandler(saved);
        setPreviousMessageHandler(savedPrevious);
    }
    QString logText() const
    {
        QFile f(debugLogPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }

    QTemporaryDir home;
    std::unique_ptr<EnvGuard> homeGuard, cfgGuard;
    QtMessageHandler saved = nullptr;
    QtMessageHandler savedPrevious = nullptr;
};

} // namespace

TEST(DebugLogFormat, LevelLettersAndLineForms)
{
    // The last row is a value outside the enum, which must fall back to 'I'.
    const struct {
        QtMsgType type;
        char letter;
    } letters[] = {{QtDebugMsg, 'D'}, {QtWarningMsg, 'W'}, {QtCriticalMsg, 'C'},
                   {QtFatalMsg, 'F'}, {QtInfoMsg, 'I'},    {QtMsgType(42), 'I'}};
    for (const auto &c : letters)
        EXPECT_EQ(debugLevelLetter(c.type), c.letter) << int(c.type);

    EXPECT_EQ(debugTimeStamp(QTime(7, 5, 3, 9)), QByteArray("07:05:03.009"));

    const QMessageLogContext none;
    // A default context has no function name, so the line ends after the text without a bracketed
    // suffix.
    EXPECT_EQ(formatDebugLogLine("07:05:03.009", QtWarningMsg, none, "disk full"),
              QByteArray("07:05:03.009  W: disk full\n"));
    // The context contributes the function name and line, not the file.
    const QMessageLogContext withContext("job.cpp", 42, "void Job::run()", "default");
    EXPECT_EQ(formatDebugLogLine("23:59:59.999", QtDebugMsg, withContext, "start"),
              QByteArray("23:59:59.999  D: start (void Job::run():42)\n"));
}

TEST_F(DebugLogTest, WritesLinesWhileOnAndPassesEveryMessageOn)
{
    qDebug("before");
    EXPECT_FALSE(QFile::exists(debugLogPath()));

    ASSERT_TRUE(enableDebugLog(true));
    EXPECT_EQ(debugLogPath(), home.path() + "/Documents/VantorLog.txt");
    EXPECT_TRUE(debugLogFlag.load());
    qWarning("while on");
    QMessageLogger("x.cpp", 7, "void f()").info("with context");
    enableDebugLog(false);
    EXPECT_FALSE(debugLogFlag.load());
    qDebug("after");

    const QStringList lines = logText().split('\n', Qt::SkipEmptyParts);
    // Switching on writes a title line of its own, so two messages make three lines. "before" and
    // "after" fall outside the switched-on span and must be missing here.
    ASSERT_EQ(lines.size(), 3) << logText().toStdString();
    const QRegularExpression stamp(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d  "));
    for (const QString &l : lines)
        EXPECT_TRUE(stamp.match(l).hasMatch()) << l.toStdString();
    // Every build carries the function and line of a message.
    const QRegularExpression context(QStringLiteral(" \\([^()]*(\\([^()]*\\))?:\\d+\\)$"));
    // The pattern allows one inner pair of brackets, for the parameter list in a suffix such as "
    // (void f():7)". Removing the suffix leaves the message text at the end of the line, where it
    // can be compared.
    EXPECT_TRUE(QString(lines[0]).remove(context).endsWith(
        QStringLiteral("D: ") + programTitle() + ' ' + QDate::currentDate().toString(Qt::TextDate)))
        << lines[0].toStdString();
    EXPECT_TRUE(context.match(lines[1]).hasMatch()) << lines[1].toStdString();
    EXPECT_TRUE(QString(lines[1]).remove(context).endsWith(QStringLiteral("  W: while on")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("  I: with context (void f():7)")))
        << lines[2].toStdString();

    EXPECT_TRUE(g_passedOn.contains("before"));
    EXPECT_TRUE(g_passedOn.contains("while on"));
    EXPECT_TRUE(g_passedOn.contains("after"));
}

TEST_F(DebugLogTest, ReopeningAppendsAndNeverTruncates)
{
    ASSERT_TRUE(enableDebugLog(true));
    qDebug("first run");
    enableDebugLog(false);
    ASSERT_TRUE(enableDebugLog(true));
    qDebug("second run");
    enableDebugLog(false);
    const QString text = logText();
    EXPECT_TRUE(text.contains("first run"));
    EXPECT_TRUE(text.contains("second run"));
}

TEST_F(DebugLogTest, UnwritableFolderLeavesTheLogOff)
{
    // A file where the documents folder should be.
    QFile blocker(home.path() + "/Documents");
    // A plain file holding the name "Documents" keeps a folder of that name from being made, so
    // switching on has to fail.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(enableDebugLog(true));
    EXPECT_FALSE(debugLogFlag.load());
    qDebug("still passed on");
    EXPECT_TRUE(g_passedOn.contains("still passed on"));
}

TEST_F(DebugLogTest, ThreadsWriteWholeLinesAndCloseIsSafeAgainstLateWriters)
{
    ASSERT_TRUE(enableDebugLog(true));
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([t, &stop] {
            for (int i = 0; i < 2000 && !stop.load(); ++i)
                qDebug("thread %d line %d with some padding text", t, i);
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Up to 8000 messages come from four threads, and the file is closed somewhere among them.
    // Messages after that point may only be passed on, not written.
    enableDebugLog(false); // while the writers still run
    stop = true;
    for (auto &w : writers)
        w.join();
    // A line torn or mixed with another thread's would not match from start to end. The suffix is
    // matched loosely because the signature of a lambda can hold more brackets than the stricter
    // pattern above allows. The second alternative is for the title line.
    const QRegularExpression line(
        QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d  D: (thread \\d line \\d+ with some padding text|Vantor .*) \\(.*:\\d+\\)$"));
    for (const QString &l : logText().split('\n', Qt::SkipEmptyParts))
        ASSERT_TRUE(line.match(l).hasMatch()) << l.toStdString();
}
