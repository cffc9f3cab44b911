// The job log's file name, row and append.

#include "ui/mainwindow/job/joblog.h"

#include "app/core/statictables.h"

#include <QFile>

QString jobLogPath(const QString &documentsFolder)
{
    return documentsFolder + QStringLiteral("/%1Jobs.csv").arg(productName());
}

QByteArray jobLogRow(const QDateTime &when, const QString &device, const QString &project,
                     const QString &sentFile)
{
    const QString row = when.toString(Qt::ISODate) + QLatin1Char(',') + device + QLatin1Char(',') + project
                        + QLatin1Char(',') + sentFile + QLatin1Char('\n');
    return row.toUtf8();
}

bool appendJobLogRow(const QString &path, const QByteArray &row)
{
    QFile file(path);
    const bool existed = file.exists();
    // Unbuffered, so a write that falls short shows at once and nothing is
    // left to go out later.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    const qint64 before = file.size();
    const QByteArray bytes = existed ? row : QByteArray(kJobLogHeader) + row;
    if (file.write(bytes) == bytes.size())
        return true;
    // Half a row without its line end would join the next job's row: the
    // file goes back to what it was, and a file this call made goes.
    file.resize(before);
    file.close();
    if (!existed)
        QFile::remove(path);
    return false;
}
