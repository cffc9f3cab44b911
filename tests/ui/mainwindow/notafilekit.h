#pragma once

// Paths that name no regular file, made in a folder of the test's own: a
// FIFO, a link to /dev/zero, a folder, a socket, and a sparse file one byte
// over the import limit. A watchdog says whether anything ever opened the
// FIFO for reading (such a reader would have waited for a writer forever;
// the watchdog is that writer, so the test ends all the same).

#include "io/importlimits.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

class NotAFile
{
public:
    // Every kind with the given suffix ("vtrn2", "svg", ...).
    explicit NotAFile(const QString &suffix)
    {
        const QString fifo = path("fifo", suffix);
        EXPECT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString zero = path("zero", suffix);
        EXPECT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
        const QString folder = path("folder", suffix);
        EXPECT_TRUE(QDir().mkpath(folder));
        const QString socket = path("socket", suffix);
        m_server = std::make_unique<QLocalServer>();
        EXPECT_TRUE(m_server->listen(socket));
        const QString big = path("big", suffix);
        QFile file(big);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(ImportLimits::MaxFileBytes + 1));
        kinds = {{"FIFO", fifo}, {"link to /dev/zero", zero}, {"folder", folder}, {"socket", socket},
                 {"over the limit", big}};
        m_watchdog = std::thread([this, name = QFile::encodeName(fifo)] {
            while (!m_done) {
                // Succeeds only while a reader holds the FIFO open.
                const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    m_fifoOpened = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~NotAFile()
    {
        m_done = true;
        m_watchdog.join();
    }
    NotAFile(const NotAFile &) = delete;
    NotAFile &operator=(const NotAFile &) = delete;

    bool fifoWasOpened() const { return m_fifoOpened; }

    std::vector<std::pair<const char *, QString>> kinds;

private:
    QString path(const char *base, const QString &suffix) const
    {
        return m_dir.filePath(QString::fromLatin1(base) + QLatin1Char('.') + suffix);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<QLocalServer> m_server;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_fifoOpened{false};
    std::thread m_watchdog;
};
