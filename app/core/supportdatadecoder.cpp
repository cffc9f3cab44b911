// Unpacking a support data report.

#include "app/core/supportdatadecoder.h"

#include "app/core/inflate.h"

#include <QDebug>

namespace {

// qCompress puts the expected length, 4 bytes, before the zlib stream. The
// length is not trusted: anyone can write a report.
constexpr qsizetype kLengthPrefix = 4;

} // namespace

QByteArray decodeSupportData(const QString &reportText, bool *tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    const QByteArray raw = QByteArray::fromBase64(reportText.toUtf8());
    if (raw.size() > 2 && raw.startsWith("{\""))
        return {};
    if (raw.size() <= kLengthPrefix)
        return {};
    QByteArray json;
    bool capHit = false;
    if (!inflateBytes(raw.constData() + kLengthPrefix, raw.size() - kLengthPrefix, json, kMaxSupportDataBytes,
                      &capHit)) {
        if (capHit && tooLarge)
            *tooLarge = true;
        return {};
    }
    return json;
}

void logSupportDataLoadFailure()
{
    qDebug() << "Unable to load Support Data JSON!";
}
