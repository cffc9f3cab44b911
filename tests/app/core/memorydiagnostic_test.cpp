// The memory diagnostic with its worker running (passes shortened by the
// test), its log lines caught from the message handler and compared as text
// worked out by hand from the blocks the test changes.

#include "app/core/memorydiagnostic.h"
#include "support/hangbound.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

QMutex g_lock;
QStringList *g_lines = nullptr;

void collect(QtMsgType, const QMessageLogContext &, const QString &text)
{
    QMutexLocker lock(&g_lock);
    if (g_lines)
        g_lines->append(text);
}

// The debug lines of both threads while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        QMutexLocker lock(&g_lock);
        g_lines = &m_lines;
        m_previous = qInstallMessageHandler(collect);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        QMutexLocker lock(&g_lock);
        g_lines = nullptr;
    }
    QStringList lines()
    {
        QMutexLocker lock(&g_lock);
        return m_lines;
    }
    void clear()
    {
        QMutexLocker lock(&g_lock);
        m_lines.clear();
    }
    int count(const QString &line) { return int(lines().count(line)); }

private:
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

// Runs the owner's events until done, at most limitMs.
bool processUntil(const std::function<bool()> &done, int limitMs = kHangMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

QString address(const MemoryDiagnosticEntry *e)
{
    return QString::number(quintptr(e), 16);
}

void corrupt(MemoryDiagnostic &d, MemoryDiagnosticEntry &e, int word, uint32_t value, bool markFailed = false)
{
    QMutexLocker lock(&d.checker().mutex);
    e.block[size_t(word)] = value;
    if (markFailed)
        e.failureTime = 1;
}

} // namespace

// One word changed: the count 1, one "*" in the 32-character map (words 0 to
// 31 form its first group), a run of the word's index and its four bytes
// lowest first; a byte outside 32..126 is written as \x and two digits, and
// a run still open at the last word is closed.
TEST(MemoryDiagnosticEntry, AChangedWordIsCountedMappedAndSpelt)
{
    LogCapture log;
    MemoryDiagnosticEntry e("guard");
    EXPECT_EQ(e.describe(32), QString(32, QLatin1Char('.')) + " (diff 0) ");
    e.block[5] = 0x41424344; // "DCBA" lowest byte first
    EXPECT_EQ(e.describe(32), "*" + QString(31, QLatin1Char('.')) + " (diff 1) 5:\"DCBA\" ");
    e.logFailure();
    e.block[6] = 0x0A7E201F;
    e.block[1023] = 0x00000000;
    EXPECT_EQ(e.describe(32), "*" + QString(30, QLatin1Char('.')) + "* (diff 3) 5:\"DCBA\\x1F ~\\x0A\" 1023:\"\\x00\\x00\\x00\\x00\" ");
    EXPECT_EQ(e.describe(4), "*..* (diff 3) 5:\"DCBA\\x1F ~\\x0A\" 1023:\"\\x00\\x00\\x00\\x00\" ");
    EXPECT_EQ(log.lines(), QStringList{"memory block failed integrity check:guard 1 bytes different"});
    EXPECT_EQ(e.line(true), "[  ok:" + address(&e) + " guard]") << "an intact entry has no description";
}

// The worker finds a block changed in one word, logs it and its report once,
// the owner adds the alarm line and another report; later passes skip the
// block; the summary follows at destruction although report-at-exit is off.
TEST(MemoryDiagnostic, AChangedBlockIsReportedOnceAndSummarisedAtExit)
{
    LogCapture log;
    auto d = std::make_unique<MemoryDiagnostic>(false, false);
    d->checker().passSleepMs = 1;
    ASSERT_TRUE(processUntil([&] { return d->initPool().size() >= 3; }));
    MemoryDiagnosticEntry &victim = *d->initPool()[1];
    EXPECT_EQ(victim.name, "autoguard init 1");
    log.clear();
    corrupt(*d, victim, 7, 0x41414141);
    const QString failed = QStringLiteral("memory block failed integrity check:autoguard init 1 1 bytes different");
    ASSERT_TRUE(processUntil([&] {
        return log.count("Memory Diagnostics have detected corrupt sentinel blocks") == 1;
    }));
    const int passes = d->checker().passes;
    ASSERT_TRUE(processUntil([&] { return d->checker().passes >= passes + 5; }));
    EXPECT_EQ(log.count(failed), 1);
    EXPECT_TRUE(d->failureSeen());
    const QString failLine = "[FAIL:" + address(&victim) + " autoguard init 1]  *" + QString(31, QLatin1Char('.'))
        + " (diff 1) 7:\"AAAA\" ";
    EXPECT_EQ(log.count(failLine), 2) << "in the worker's report and in the owner's";
    EXPECT_EQ(log.count("[  ok:" + address(d->initPool()[0].get()) + " autoguard init 0]"), 2);

    log.clear();
    const size_t entries = d->initPool().size() + d->activePool().size();
    d.reset();
    const QStringList lines = log.lines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("Memory Diagnostic (") && lines[0].endsWith("): ")) << lines[0].toStdString();
    EXPECT_GE(size_t(lines.size() - 1), entries);
    EXPECT_EQ(lines.count(failLine), 1);
    EXPECT_EQ(lines.filter("[FAIL:").size(), 1);
}

// Without a failure, destruction logs nothing unless the exit report is on.
TEST(MemoryDiagnostic, AnIntactRunEndsSilentlyWithoutTheExitReport)
{
    for (bool reportAtExit : {false, true}) {
        SCOPED_TRACE(reportAtExit);
        LogCapture log;
        auto d = std::make_unique<MemoryDiagnostic>(reportAtExit, false);
        d->checker().passSleepMs = 1;
        ASSERT_TRUE(processUntil([&] { return d->initPool().size() >= 2; }));
        d.reset();
        const QStringList lines = log.lines();
        if (!reportAtExit) {
            EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
            continue;
        }
        ASSERT_GE(lines.size(), 3);
        EXPECT_TRUE(lines[0].startsWith("Memory Diagnostic ("));
        EXPECT_TRUE(lines[1].startsWith("[  ok:"));
        EXPECT_TRUE(lines[1].endsWith(" autoguard init 0]"));
        EXPECT_TRUE(lines.filter("FAIL").isEmpty());
    }
}

// Two failed blocks far apart: each shown between its intact neighbours,
// "..." for the stretches between.
TEST(MemoryDiagnostic, TheReportShowsNeighboursAroundEachFailure)
{
    LogCapture log;
    // Declared first: the entries outlive the watch list that points at them.
    std::vector<std::shared_ptr<MemoryDiagnosticEntry>> entries;
    MemoryDiagnostic d(false, false);
    for (int i = 0; i < 10; ++i)
        entries.push_back(d.addEntry("e" + std::to_string(i)));
    // Marked failed with the change, so the worker leaves them alone.
    corrupt(d, *entries[2], 0, 0x31313131, true);
    corrupt(d, *entries[7], 1023, 0x32323232, true);
    // The worker's queued passes stay unprocessed, so no pool entries join.
    log.clear();
    d.checker().printReportLocked();
    auto ok = [&](int i) { return "[  ok:" + address(entries[size_t(i)].get()) + " e" + QString::number(i) + "]"; };
    auto fail = [&](int i, const QString &map, const QString &run) {
        return "[FAIL:" + address(entries[size_t(i)].get()) + " e" + QString::number(i) + "]  " + map + " (diff 1) "
            + run;
    };
    const QStringList lines = log.lines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines[0].startsWith("Memory Diagnostic:(")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(") entries:10"));
    EXPECT_EQ(lines.mid(1), (QStringList{ok(1), fail(2, "*" + QString(31, '.'), "0:\"1111\" "), ok(3), "...", ok(6),
                                         fail(7, QString(31, '.') + "*", "1023:\"2222\" "), ok(8), "..."}));
}

// The pools fill to 64 and 64 on the first 128 passes, then every pass
// retires one random block of the renewed pool for a new one.
TEST(MemoryDiagnostic, ThePoolsFillAndThenRenewOneBlockPerPass)
{
    MemoryDiagnostic d(false, false);
    d.checker().passSleepMs = 5;
    for (int i = 0; i < 128; ++i)
        d.loopComplete();
    ASSERT_EQ(d.initPool().size(), 64u);
    ASSERT_EQ(d.activePool().size(), 64u);
    EXPECT_EQ(d.initPool()[63]->name, "autoguard init 63");
    EXPECT_EQ(d.activePool()[63]->name, "autoguard active 63");
    d.loopComplete();
    d.loopComplete();
    EXPECT_EQ(d.initPool().size(), 64u);
    ASSERT_EQ(d.activePool().size(), 64u);
    // Each pass retired one random block (the second may take the first's
    // new one) and added its own at the end: 64 of the 66 made remain.
    EXPECT_EQ(d.activePool()[63]->name, "autoguard active 65");
    std::set<std::string> names;
    for (const auto &e : d.activePool()) {
        const int serial = std::stoi(e->name.substr(std::string("autoguard active ").size()));
        EXPECT_TRUE(serial >= 0 && serial <= 65) << e->name;
        names.insert(e->name);
    }
    EXPECT_EQ(names.size(), 64u);
    QMutexLocker lock(&d.checker().mutex);
    EXPECT_EQ(d.checker().watch.size(), 128u);
    for (const auto &e : d.activePool())
        EXPECT_NE(std::find(d.checker().watch.begin(), d.checker().watch.end(), e.get()), d.checker().watch.end());
}

// The self-test waits for two blocks, then overwrites one word (never the
// last) of one of them; its timer runs every 200 ms.
TEST(MemoryDiagnostic, TheSelfTestNeedsTwoBlocksAndChangesOneWord)
{
    LogCapture log;
    std::shared_ptr<MemoryDiagnosticEntry> a, b;
    MemoryDiagnostic d(false, true);
    EXPECT_TRUE(d.selfTestTimer().isActive());
    EXPECT_EQ(d.selfTestTimer().interval(), MemoryDiagnostic::kSelfTestMs);
    EXPECT_EQ(MemoryDiagnostic::kSelfTestMs, 200);
    a = d.addEntry("a");
    d.injectCorruption();
    EXPECT_EQ(a->changedWords(), 0);
    b = d.addEntry("b");
    for (int round = 0; round < 20; ++round) {
        {
            QMutexLocker lock(&d.checker().mutex);
            std::fill(a->block.get(), a->block.get() + MemoryDiagnosticEntry::kWords, MemoryDiagnosticEntry::kSentinel);
            std::fill(b->block.get(), b->block.get() + MemoryDiagnosticEntry::kWords, MemoryDiagnosticEntry::kSentinel);
            a->failureTime = b->failureTime = 1; // kept from the worker
        }
        d.injectCorruption();
        QMutexLocker lock(&d.checker().mutex);
        EXPECT_EQ(a->changedWords() + b->changedWords(), 1);
        EXPECT_EQ(a->block[1023], MemoryDiagnosticEntry::kSentinel);
        EXPECT_EQ(b->block[1023], MemoryDiagnosticEntry::kSentinel);
    }
}
