#pragma once

// The Faelite machines' card console played on the fake firmware: files
// printed with "cat", written with "upbin" (hexadecimal text ended by 0x1A)
// and "upload" (raw bytes ended by 0x1A), the job folder ("ls /jobs",
// "mkdir", "rm", "mv", "M23"), "reset", the files a test puts on the card,
// the refusal of a command the test names, the replies a test scripts for
// other commands and a failing card write.
// Everything else is left to the fake GRBL. Header-only: the SDK tests take
// every source beside the fakes.

#include "fakes/fakegrbl.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <optional>

class FakeFaeliteCard
{
public:
    void install(FakeGrbl &grbl)
    {
        grbl.console = [this](const QByteArray &line) { return answer(line); };
        grbl.statusReport = [this] { return statusReport(); };
    }

    // The Faelite Pro's machine state ("MSTA") in its status reports, as
    // "<MPOS:x,y,z|MSTA:state|LTMP:t|MLID:1>"; empty (at first) leaves the
    // fake GRBL's report, which has no such field.
    void reportState(const QByteArray &state)
    {
        QMutexLocker lock(&m_mutex);
        m_state = state;
    }
    QByteArray state() const
    {
        QMutexLocker lock(&m_mutex);
        return m_state;
    }
    // The state a job file's "M23" puts the card in while it plays (none:
    // the state stays).
    void playState(const QByteArray &state)
    {
        QMutexLocker lock(&m_mutex);
        m_playState = state;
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
    void put(const QByteArray &path, const QByteArray &content)
    {
        QMutexLocker lock(&m_mutex);
        m_files.insert(path, content);
    }
    std::optional<QByteArray> file(const QByteArray &path) const
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_files.constFind(path);
        if (it == m_files.cend())
            return std::nullopt;
        return it.value();
    }
    QList<QByteArray> paths() const
    {
        QMutexLocker lock(&m_mutex);
        return m_files.keys();
    }
    // The end of the next transfers answers an error, and nothing is stored.
    std::atomic<bool> failWrites{false};
    // Status queries get no answer at all.
    std::atomic<bool> silentStatus{false};
    std::atomic<int> resets{0};

    // This command line, word for word, answers an error; empty refuses nothing.
    void refuse(const QByteArray &command)
    {
        QMutexLocker lock(&m_mutex);
        m_refused = command;
    }
    // A command line beginning with prefix is answered with reply (then
    // "ok"), as the machine's network commands answer in a status line;
    // an empty reply takes the script back.
    void script(const QByteArray &prefix, const QByteArray &reply)
    {
        QMutexLocker lock(&m_mutex);
        if (reply.isEmpty())
            m_scripts.remove(prefix);
        else
            m_scripts.insert(prefix, reply);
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
        if (!m_receiving.isEmpty())
            return receive(raw);
        const QByteArray line = raw.trimmed();
        if (line.isEmpty())
            return std::nullopt;
        m_commands.append(line);
        if (!m_refused.isEmpty() && line == m_refused)
            return QByteArrayLiteral("error:refused\r\n");
        for (auto it = m_scripts.cbegin(); it != m_scripts.cend(); ++it)
            if (line.startsWith(it.key()))
                return it.value() + "\r\nok\r\n";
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
        if (word == "cat") {
            const auto it = m_files.constFind(rest);
            if (it == m_files.cend())
                return "File not found: " + rest + "\r\nok\r\n";
            QByteArray out = it.value();
            if (!out.isEmpty() && !out.endsWith('\n'))
                out += "\r\n";
            return out + "ok\r\n";
        }
        if (word == "upbin" || word == "upload") {
            m_receiving = rest;
            m_hex = word == "upbin";
            m_content.clear();
            // "upbin" answers its command, "upload" only the end of the file.
            return m_hex ? QByteArrayLiteral("ok\r\n") : QByteArray();
        }
        if (word == "reset") {
            ++resets;
            return QByteArrayLiteral("ok\r\n");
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
            // Like the card's own file system, it never overwrites.
            if (paths.size() != 2 || !m_files.contains(paths[0]) || m_files.contains(paths[1]))
                return QByteArrayLiteral("error:Could not rename\r\n");
            m_files.insert(paths[1], m_files.take(paths[0]));
            return QByteArrayLiteral("ok\r\n");
        }
        if (word == "M23") {
            if (!m_files.contains(rest))
                return "error:Could not open " + rest + "\r\n";
            if (rest.startsWith("/jobs/") && !m_playState.isEmpty())
                m_state = m_playState;
            return QByteArrayLiteral("ok\r\n");
        }
        if (word == "M25" && !m_playState.isEmpty() && (m_state == m_playState || m_state == "PAUSED"))
            m_state = "Idle"; // the stop ends the card's job, paused or not
        return std::nullopt;
    }

    std::optional<QByteArray> statusReport() const
    {
        QMutexLocker lock(&m_mutex);
        if (silentStatus)
            return QByteArray();
        if (m_state.isEmpty())
            return std::nullopt;
        return "<MPOS:0.000,0.000,0.000|MSTA:" + m_state + "|LTMP:25.5|MLID:1>";
    }

    // One line of a transfer; the byte 0x1A ends it.
    std::optional<QByteArray> receive(const QByteArray &raw)
    {
        if (!raw.endsWith('\x1a')) {
            m_content += raw + (m_hex ? "" : "\n");
            return QByteArray();
        }
        m_content += raw.chopped(1);
        const QByteArray path = m_receiving;
        m_receiving.clear();
        if (m_hex) {
            const QByteArray decoded = QByteArray::fromHex(m_content);
            if (decoded.toHex() != m_content)
                return QByteArrayLiteral("error:bad hex\r\n");
            m_content = decoded;
        }
        if (failWrites)
            return QByteArrayLiteral("error:write failed\r\n");
        m_files.insert(path, m_content);
        return QByteArrayLiteral("ok\r\n");
    }

    mutable QMutex m_mutex;
    QByteArray m_receiving; // the path a transfer goes to
    bool m_hex = false;
    QByteArray m_content;
    QMap<QByteArray, QByteArray> m_files; // path to content
    QByteArray m_refused;
    QList<QByteArray> m_commands;
    QMap<QByteArray, QByteArray> m_scripts; // command prefix to reply
    QByteArray m_state;     // "MSTA" of the status report; empty: none
    QByteArray m_playState; // what a job's "M23" switches it to
};
