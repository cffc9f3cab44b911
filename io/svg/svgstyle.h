#pragma once

// Helpers of the SVG import that need no translator state: element names,
// style declarations and style sheets.

#include <QMap>
#include <QString>

class QDomElement;

// The element's name without any namespace prefix.
QString svgLocalName(const QDomElement &element);
// The value of one property in a declaration list ("a:b;c:d"), trimmed; the
// last declaration of the name wins. False when there is none.
bool styleDeclaration(const QString &declarations, QStringView property, QString &value);

// The selector list from pos up to the next "{" (pos is left on it, or at the
// end), with CSS hexadecimal escapes decoded.
QString readCssSelector(const QString &text, qsizetype &pos);
// Property -> value of the "style" attributes of the element and all its
// ancestors; the nearest element wins.
QMap<QString, QString> collectStyleProperties(const QDomElement &element);
