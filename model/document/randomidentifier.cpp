// Random identifiers of devices and bundles.

#include "model/document/randomidentifier.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>

// Cuts a random ten-character piece out of the filtered Base64 text of a fresh UUID, and tests
// whether a given text has that same form.
QString newRandomIdentifier()
{
    static const QRegularExpression notAlphanumeric(QStringLiteral("[^A-Za-z0-9]+"));
    QString id = QString::fromLatin1(QUuid::createUuid().toString(QUuid::WithBraces).toUtf8().toBase64());
    id.remove(notAlphanumeric);
    // bounded() excludes its limit, so with 51 characters left the offset runs from 0 to 40 and
    // the piece is ten long.
    if (id.size() > RandomIdentifierLength)
        id = id.mid(QRandomGenerator::global()->bounded(int(id.size()) - RandomIdentifierLength),
                    RandomIdentifierLength);
    return id;
}

bool isRandomIdentifierForm(const QString &text)
{
    if (text.size() != RandomIdentifierLength)
        return false;
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
    });
}
