// Random identifiers of devices and bundles.

#include "model/document/randomidentifier.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUuid>

QString newRandomIdentifier()
{
    static const QRegularExpression notAlphanumeric(QStringLiteral("[^A-Za-z0-9]+"));
    QString id = QString::fromLatin1(QUuid::createUuid().toString(QUuid::WithBraces).toUtf8().toBase64());
    id.remove(notAlphanumeric);
    if (id.size() > 10)
        id = id.mid(QRandomGenerator::global()->bounded(int(id.size()) - 10), 10);
    return id;
}
