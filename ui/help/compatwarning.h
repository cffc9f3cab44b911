#pragma once

// The compatibility notice of ":/res/CompatWarning.html" and whether its
// current version was acknowledged ("CompatWarningHash"). It has no window.

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>

class CompatWarning : public QObject
{
    Q_OBJECT
public:
    explicit CompatWarning(QObject *parent = nullptr);

    bool isAcknowledged() const { return acknowledged; }
    const QString &noticeText() const { return text; }
    const QByteArray &noticeFingerprint() const { return fingerprint; }

private:
    bool acknowledged = false;
    QString text;
    QFile file;
    QByteArray fingerprint;
};
