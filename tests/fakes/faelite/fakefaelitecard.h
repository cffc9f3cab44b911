#pragma once

// The Faelite machines' card console played on the fake firmware: the job
// folder ("ls /jobs", "mkdir", "rm", "mv", "M23"), the files a test puts on
// the card, and the refusal of a command the test names. Everything else is
// left to the fake GRBL. Header-only: the SDK tests take every source beside
// the fakes.

#include "fakes/fakegrbl.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>

#include <optional>

class FakeFaeliteCard
{
public:
    void install(FakeGrbl &grbl)
    {
        grbl.console = [this](const QByteArray &line) { return answer(line); };
    }

    void setJobs(const QList<QByteArray> &names)
    {
        QMutexLocker lock(&m_mutex);
        for (auto it = m_files.begin(); it != m_files.end();)
            it = it.key().startsWith("/jobs/") ? m_files.erase(it) : std::next(it);
        for (const QByteArray &n : names)
            m_files.insert("/jobs/" + n + ".gcode", QByteArray());
    }
    // The job names, without folder and ending, in the listing's order.
    QList<QByteArray> jobs() const
    {
        QMutexLocker lock(&m_mutex);
        QList<QByteArray> out;
        for (auto it = m_files.cbegin(); it != m_files.cend(); ++it)
            if (it.key().startsWith("/jobs/") && it.key().endsWith(".gcode"))
                out.append(it.key().mid(6).chopped(6));
        return out;
    }
    // This command line, word for word, answers an error; empty refuses nothing.
    void refuse(const QByteArray &command)
    {
        QMutexLocker lock(&m_mutex);
        m_refused = command;
    }
    // Every non-empty line the console saw.
    QList<QByteArray> commands() const
    {
        QMutexLocker lock(&m_mutex);
        return m_commands;
    }

private:
    std::optional<QByteArray> answer(const QByteArray &raw)
    {
        QMutexLocker lock(&m_mutex);
        const QByteArray line = raw.trimmed();
        if (line.isEmpty())
            return std::nullopt;
        m_commands.append(line);
        if (!m_refused.isEmpty() && line == m_refused)
            return QByteArrayLiteral("error:refused\r\n");
        const qsizetype blank = line.indexOf(' ');
        const QByteArray word = blank < 0 ? line : line.left(blank);
        const QByteArray rest = blank < 0 ? QByteArray() : line.mid(blank + 1);
        if (line == "ls /jobs") {
            QByteArray out;
            for (auto it = m_files.cbegin(); it != m_files.cend(); ++it)
                if (it.key().startsWith("/jobs/"))
                    out += it.key().mid(6) + "\n";
            return out + "ok\r\n";
        }
        if (word == "mkdir")
            return QByteArrayLiteral("ok\r\n");
        if (word == "rm") {
            if (m_files.remove(rest) == 0)
                return "error:Could not delete " + rest + "\r\n";
            return QByteArrayLiteral("ok\r\n");
        }
        if (word == "mv") {
            const QList<QByteArray> paths = rest.split(' ');
            if (paths.size() != 2 || !m_files.contains(paths[0]))
                return QByteArrayLiteral("error:Could not rename\r\n");
            m_files.insert(paths[1], m_files.take(paths[0]));
            return QByteArrayLiteral("ok\r\n");
        }
        if (word == "M23") {
            if (!m_files.contains(rest))
                return "error:Could not open " + rest + "\r\n";
            return QByteArrayLiteral("ok\r\n");
        }
        return std::nullopt;
    }

    mutable QMutex m_mutex;
    QMap<QByteArray, QByteArray> m_files; // path to content
    QByteArray m_refused;
    QList<QByteArray> m_commands;
};
