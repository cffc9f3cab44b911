#pragma once

// The job log: one CSV row per job started on the machine and per job
// stored in the controller's memory, in "VantorJobs.csv" of the documents
// folder. Fields are written as they are, without quoting, so a comma in a
// name or path gives the row more fields.

#include <QByteArray>
#include <QDateTime>
#include <QString>

inline constexpr char kJobLogHeader[] = "Timestamp,Device,Project,Sent File\n";

QString jobLogPath(const QString &documentsFolder);
// "time,device,project,sent file\n" with the local time in ISO form.
QByteArray jobLogRow(const QDateTime &when, const QString &device, const QString &project,
                     const QString &sentFile);
// Appends the row, the header first when the file did not exist; false
// when the file cannot be opened or written. A row goes in whole or not at
// all: a short write is cut back to the old length.
bool appendJobLogRow(const QString &path, const QByteArray &row);
