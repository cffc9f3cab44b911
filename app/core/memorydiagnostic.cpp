/*
 * Fills heap blocks with a known word and rereads them from a worker thread to find writes that do
 * not belong there. Each pass scans the watch list under the mutex, then signals the owner, whose
 * loopComplete slot grows or renews the pools in its own thread. failureTime is both time stamp
 * and mark: once set, a block is not logged as a new failure again. The watch list holds raw
 * pointers while the pools own the blocks, so an entry must leave the list before its last owner
 * lets go.
 */
#include "app/core/memorydiagnostic.h"

#include <QDateTime>
#include <QDebug>
#include <QMutexLocker>
#include <QRandomGenerator64>

#include <algorithm>

namespace {

void log(const QString &text)
{
    // noquote keeps QDebug from escaping the quotes and backslashes that describe() puts in its
    // text.
    qDebug().noquote() << text;
}

} // namespace

MemoryDiagnosticEntry::MemoryDiagnosticEntry(std::string entryName)
    : block(std::make_unique<uint32_t[]>(kWords)), name(std::move(entryName))
{
    std::fill(block.get(), block.get() + kWords, kSentinel);
}

int MemoryDiagnosticEntry::changedWords() const
{
    if (!block)
        return 0;
    return int(std::count_if(block.get(), block.get() + kWords, [this](uint32_t w) { return w != sentinel; }));
}

bool MemoryDiagnosticEntry::isChanged() const
{
    // Stops at the first differing word, so a full scan is the cost of an intact block;
    // changedWords() reads them all.
    return block && std::any_of(block.get(), block.get() + kWords, [this](uint32_t w) { return w != sentinel; });
}

void MemoryDiagnosticEntry::logFailure() const
{
    QString text = QStringLiteral("memory block failed integrity check:") + QString::fromStdString(name);
    // Counts 32-bit words, whatever the text says.
    if (const int count = changedWords())
        text += QLatin1Char(' ') + QString::number(count) + QStringLiteral(" bytes different");
    log(text);
}

QString MemoryDiagnosticEntry::describe(int columns) const
{
    if (!block || columns <= 0)
        return QString();
    // Words per map character: 32 columns give 1024 / 32 = 32. The floor of 1 keeps the modulo
    // below from dividing by zero when columns exceeds kWords.
    const int group = std::max(1, kWords / columns);
    QString map, detail;
    int count = 0;
    bool previous = false, groupChanged = false;
    for (int i = 0; i < kWords; ++i) {
        const uint32_t w = block[size_t(i)];
        const bool changed = w != sentinel;
        if (changed) {
            ++count;
            groupChanged = true;
            // A run opens with the index of its first word and closes at the next intact word or
            // after the loop. If word 5 alone becomes 0x41, the detail reads 5:"A\x00\x00\x00" and
            // the map is one star and 31 dots.
            if (!previous)
                detail += QString::number(i) + QStringLiteral(":\"");
            // Lowest byte first, which is memory order on a little-endian machine, so overwritten
            // text stays readable.
            for (int b = 0; b < 4; ++b) {
                const uint32_t byte = (w >> (8 * b)) & 0xff;
                if (byte >= 32 && byte <= 126)
                    detail += QLatin1Char(char(byte));
                else
                    detail += QStringLiteral("\\x") + QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
            }
        } else if (previous) {
            detail += QStringLiteral("\" ");
        }
        previous = changed;
        if ((i + 1) % group == 0 || i == kWords - 1) {
            map += groupChanged ? QLatin1Char('*') : QLatin1Char('.');
            groupChanged = false;
        }
    }
    if (previous)
        detail += QStringLiteral("\" ");
    return map + QStringLiteral(" (diff ") + QString::number(count) + QStringLiteral(") ") + detail;
}

QString MemoryDiagnosticEntry::line(bool withDescription) const
{
    QString text = QLatin1Char('[') + (failureTime ? QStringLiteral("FAIL:") : QStringLiteral("  ok:"))
        + QString::number(quintptr(this), 16) + QLatin1Char(' ') + QString::fromStdString(name) + QLatin1Char(']');
    if (withDescription && failureTime)
        text += QStringLiteral("  ") + describe(32);
    return text;
}

std::shared_ptr<MemoryDiagnosticEntry> MemoryDiagnosticThread::addEntry(const std::string &name)
{
    // The block is filled before the lock is taken, so the checker can never see it half written.
    auto entry = std::make_shared<MemoryDiagnosticEntry>(name);
    QMutexLocker lock(&mutex);
    watch.push_back(entry.get());
    return entry;
}

void MemoryDiagnosticThread::removeEntry(const MemoryDiagnosticEntry *entry)
{
    // Waits for a pass in progress; once this returns, the checker no longer reaches the entry and
    // it may be freed.
    QMutexLocker lock(&mutex);
    watch.erase(std::remove(watch.begin(), watch.end(), entry), watch.end());
}

bool MemoryDiagnosticThread::checkAll()
{
    QMutexLocker lock(&mutex);
    bool intact = true;
    for (MemoryDiagnosticEntry *e : watch) {
        if (e->failureTime) {
            intact = false;
            continue;
        }
        if (e->isChanged()) {
            e->failureTime = QDateTime::currentMSecsSinceEpoch();
            e->logFailure();
            intact = false;
        }
    }
    return intact;
}

void MemoryDiagnosticThread::printReport()
{
    const std::vector<MemoryDiagnosticEntry *> snapshot = watch;
    log(QStringLiteral("Memory Diagnostic:(%1) entries:%2").arg(passes.load()).arg(snapshot.size()));
    // Prints failed blocks with their neighbours and an ellipsis for what follows. If only block 4
    // of 10 failed, the output is 3, 4, 5 and "...". contextPrinted also stops a neighbour shared
    // by two failures from appearing twice.
    bool previousFailed = true, contextPrinted = false;
    for (size_t i = 0; i < snapshot.size(); ++i) {
        MemoryDiagnosticEntry *e = snapshot[i];
        if (!e->failureTime && e->isChanged()) {
            e->failureTime = QDateTime::currentMSecsSinceEpoch();
            e->logFailure();
        }
        if (e->failureTime) {
            if (!contextPrinted && i != 0)
                log(snapshot[i - 1]->line(false));
            log(e->line(true));
            previousFailed = contextPrinted = true;
        } else {
            if (previousFailed && i != 0) {
                log(e->line(false));
                contextPrinted = true;
            } else if (contextPrinted) {
                log(QStringLiteral("..."));
                contextPrinted = false;
            }
            previousFailed = false;
        }
    }
}

void MemoryDiagnosticThread::printReportLocked()
{
    QMutexLocker lock(&mutex);
    printReport();
}

void MemoryDiagnosticThread::printSummary()
{
    QMutexLocker lock(&mutex);
    const std::vector<MemoryDiagnosticEntry *> snapshot = watch;
    log(QStringLiteral("Memory Diagnostic (") + QString::number(passes.load()) + QStringLiteral("): "));
    for (const MemoryDiagnosticEntry *e : snapshot)
        log(e->line(true));
}

void MemoryDiagnosticThread::run()
{
    while (running) {
        {
            // Held for the scan but released before the sleep, so that entries can be added and
            // removed between passes.
            QMutexLocker lock(&mutex);
            for (MemoryDiagnosticEntry *e : watch) {
                if (e->failureTime || !e->block || !e->isChanged())
                    continue;
                // Set before printReport(), which would otherwise take this block for a new
                // failure and log it a second time.
                e->failureTime = QDateTime::currentMSecsSinceEpoch();
                e->logFailure();
                printReport();
                // Emitted with the mutex held. The slot locks it too, so it must run queued in the
                // owner's thread; a direct call would deadlock.
                emit memoryFailure();
            }
        }
        ++passes;
        emit loopComplete();
        QThread::msleep(unsigned(std::max(0, passSleepMs.load())));
    }
}

MemoryDiagnostic::MemoryDiagnostic(bool reportAtExit, bool selfTest) : m_reportAtExit(reportAtExit)
{
    m_loopConnection = connect(&m_thread, &MemoryDiagnosticThread::loopComplete, this, &MemoryDiagnostic::loopComplete);
    m_failureConnection =
        connect(&m_thread, &MemoryDiagnosticThread::memoryFailure, this, &MemoryDiagnostic::memoryFailed);
    // The flag has to be true before the thread starts, or run() would leave its loop at once.
    if (!m_thread.running.exchange(true))
        m_thread.start(QThread::InheritPriority);
    if (selfTest) {
        connect(&m_selfTest, &QTimer::timeout, this, &MemoryDiagnostic::injectCorruption);
        m_selfTest.start(kSelfTestMs);
    }
}

MemoryDiagnostic::~MemoryDiagnostic()
{
    m_selfTest.stop();
    disconnect(m_loopConnection);
    disconnect(m_failureConnection);
    m_thread.running = false;
    // Joined without holding the mutex, which the worker may need to finish its pass. Afterwards
    // nothing else scans the blocks, and the raw pointers are cleared before the pools release
    // them.
    m_thread.wait();
    // A block found changed only now still earns the summary.
    if (!m_thread.checkAll())
        m_failureSeen = true;
    if (m_reportAtExit || m_failureSeen)
        m_thread.printSummary();
    {
        QMutexLocker lock(&m_thread.mutex);
        m_thread.watch.clear();
    }
    m_activePool.clear();
    m_initPool.clear();
}

std::shared_ptr<MemoryDiagnosticEntry> MemoryDiagnostic::addEntry(const std::string &name)
{
    return m_thread.addEntry(name);
}

void MemoryDiagnostic::loopComplete()
{
    // One block per pass: the first 64 passes fill the permanent pool, the next 64 the active one,
    // and from then on each pass swaps one.
    if (int(m_initPool.size()) < m_initSize) {
        m_initPool.push_back(addEntry("autoguard init " + std::to_string(m_initPool.size())));
        return;
    }
    while (int(m_activePool.size()) >= m_activeSize) {
        const auto index = size_t(QRandomGenerator64::global()->bounded(quint64(m_activePool.size())));
        // Off the watch list first, since the erase below may free the block.
        m_thread.removeEntry(m_activePool[index].get());
        m_activePool.erase(m_activePool.begin() + qsizetype(index));
    }
    m_activePool.push_back(addEntry("autoguard active " + std::to_string(m_nextSerial++)));
}

void MemoryDiagnostic::memoryFailed()
{
    log(QStringLiteral("Memory Diagnostics have detected corrupt sentinel blocks"));
    m_thread.printReportLocked();
    // Makes the destructor print the summary even when no report at exit was asked for.
    m_failureSeen = true;
}

void MemoryDiagnostic::injectCorruption()
{
    QMutexLocker lock(&m_thread.mutex);
    const size_t count = m_thread.watch.size();
    if (count < 2)
        return;
    // Three fresh 32-bit values, scaled into their ranges.
    QRandomGenerator64 *random = QRandomGenerator64::global();
    const uint64_t r1 = uint32_t(random->generate()), r2 = uint32_t(random->generate()),
                   r3 = uint32_t(random->generate());
    // Multiplying a 32-bit value by n in 64 bits and keeping the upper half gives 0 to n - 1: with
    // 128 entries, 0x80000000 picks entry 64. The word index therefore runs from 0 to 1022.
    const size_t e = size_t((r1 * count) >> 32);
    const size_t w = size_t((r2 * 1023u) >> 32);
    const uint32_t v = uint32_t((r3 * 2147483647u) >> 32);
    if (MemoryDiagnosticEntry *entry = m_thread.watch[e]; entry->block)
        entry->block[w] = v;
}
