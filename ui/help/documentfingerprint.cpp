/*
 * Reduces a text to a short ASCII key; equal texts give equal keys.
 */
#include "ui/help/documentfingerprint.h"

#include <QCryptographicHash>

QByteArray documentFingerprint(const QString &text)
{
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toBase64();
}
