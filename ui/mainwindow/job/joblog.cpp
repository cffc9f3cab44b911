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
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    if (!existed && file.write(kJobLogHeader) < 0)
        return false;
    return file.write(row) == row.size();
}
