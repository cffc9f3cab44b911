#pragma once

// A protocol's message callback for tests: every text and level it posts,
// from whichever thread, and the questions the G-code tests ask of them.

#include "CoreGui/laser/protocol.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

namespace gcodetest {

struct Messages : ProtocolMsgCallback
{
    void postMessage(const QString &text, int level) override
    {
        QMutexLocker lock(&mutex);
        texts.append(text);
        levels.append(level);
    }
    bool has(const QString &text)
    {
        QMutexLocker lock(&mutex);
        return texts.contains(text);
    }
    int count(const QString &text)
    {
        QMutexLocker lock(&mutex);
        return int(texts.count(text));
    }
    // The level of the first such text; -99 when none came.
    int levelOf(const QString &text)
    {
        QMutexLocker lock(&mutex);
        const qsizetype i = texts.indexOf(text);
        return i < 0 ? -99 : levels[i];
    }
    // The texts from the first one starting with from.
    QStringList since(const QString &from)
    {
        QMutexLocker lock(&mutex);
        for (qsizetype i = 0; i < texts.size(); ++i)
            if (texts[i].startsWith(from))
                return texts.mid(i);
        return {};
    }
    // A stream has reported its end: its time when it ran to its end, else
    // what ended it.
    bool completed()
    {
        QMutexLocker lock(&mutex);
        for (const QString &t : texts)
            if (t.startsWith(QLatin1String("Stream completed in")) || t.startsWith(QLatin1String("Job halted after"))
                || t.startsWith(QLatin1String("Connection lost after")))
                return true;
        return false;
    }
    QMutex mutex;
    QStringList texts;
    QList<int> levels;
};

} // namespace gcodetest
