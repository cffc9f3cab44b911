// Unpacking a support data report.

#include "app/core/supportdatadecoder.h"

#include <QDebug>

QByteArray decodeSupportData(const QString &reportText)
{
    const QByteArray raw = QByteArray::fromBase64(reportText.toUtf8());
    if (raw.size() > 2 && raw.startsWith("{\""))
        return {};
    return qUncompress(raw);
}

void logSupportDataLoadFailure()
{
    qDebug() << "Unable to load Support Data JSON!";
}
