#pragma once

// A watch for stray heap writes: two pools of guard blocks filled with a
// sentinel, checked by a worker thread about ten times a second. A changed
// block is logged at once (which block, how many words, where and what) and
// kept for the report at destruction. Everything goes to the debug log; one
// pool is made once and kept, the other renewed one random block per pass.
// Nothing in the program creates one; whoever wants the watch owns it.

#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MemoryDiagnosticEntry
{
public:
    static constexpr int kWords = 1024; // 4096 bytes
    static constexpr uint32_t kSentinel = 42000042;

    explicit MemoryDiagnosticEntry(std::string entryName);

    // Words that differ from the sentinel.
    int changedWords() const;
    bool isChanged() const;
    void logFailure() const;
    // The change map of columns characters, the count and the changed runs.
    QString describe(int columns) const;
    // "[FAIL:<address> <name>]" or "[  ok:<address> <name>]", with the
    // description of a failed block when asked for.
    QString line(bool withDescription) const;

    std::unique_ptr<uint32_t[]> block;
    uint32_t sentinel = kSentinel;
    std::string name;
    int64_t failureTime = 0; // ms since the epoch; 0 while intact
};

class MemoryDiagnosticThread : public QThread
{
    Q_OBJECT
public:
    static constexpr int kPassSleepMs = 100;

    // Under the mutex: a new block on the watch list.
    std::shared_ptr<MemoryDiagnosticEntry> addEntry(const std::string &name);
    // Under the mutex: takes entry off the watch list (before it is freed).
    void removeEntry(const MemoryDiagnosticEntry *entry);
    // Under the mutex; true only when every block is intact.
    bool checkAll();
    // The caller holds the mutex.
    void printReport();
    void printReportLocked();
    void printSummary();

    std::vector<MemoryDiagnosticEntry *> watch; // not owned; in order of creation
    std::atomic<bool> running{false};
    std::atomic<int> passes{0};
    std::atomic<int> passSleepMs{kPassSleepMs};
    QMutex mutex;

signals:
    void loopComplete();
    void memoryFailure();

protected:
    void run() override;
};

class MemoryDiagnostic : public QObject
{
    Q_OBJECT
public:
    static constexpr int kSelfTestMs = 200;
    static constexpr int kPoolSize = 64;

    MemoryDiagnostic(bool reportAtExit, bool selfTest);
    ~MemoryDiagnostic() override;

    std::shared_ptr<MemoryDiagnosticEntry> addEntry(const std::string &name);

    MemoryDiagnosticThread &checker() { return m_thread; }
    const std::vector<std::shared_ptr<MemoryDiagnosticEntry>> &initPool() const { return m_initPool; }
    const std::vector<std::shared_ptr<MemoryDiagnosticEntry>> &activePool() const { return m_activePool; }
    const QTimer &selfTestTimer() const { return m_selfTest; }
    bool failureSeen() const { return m_failureSeen; }

public slots:
    void loopComplete();
    void memoryFailed();
    // The self-test: one random word of one random block overwritten.
    void injectCorruption();

private:
    MemoryDiagnosticThread m_thread;
    const int m_initSize = kPoolSize;
    const int m_activeSize = kPoolSize;
    uint64_t m_nextSerial = 0;
    std::vector<std::shared_ptr<MemoryDiagnosticEntry>> m_initPool;
    std::vector<std::shared_ptr<MemoryDiagnosticEntry>> m_activePool;
    QTimer m_selfTest;
    bool m_reportAtExit = false;
    bool m_failureSeen = false;
    QMetaObject::Connection m_loopConnection, m_failureConnection;
};
