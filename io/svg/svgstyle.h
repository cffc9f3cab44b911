#pragma once

// The style-sheet helpers of the SVG import that need no translator state.

#include <QMap>
#include <QString>

class QDomElement;

// The selector list from pos up to the next "{" (pos is left on it, or at the
// end), with CSS hexadecimal escapes decoded.
QString readCssSelector(const QString &text, qsizetype &pos);
// Property -> value of the "style" attributes of the element and all its
// ancestors; the nearest element wins.
QMap<QString, QString> collectStyleProperties(const QDomElement &element);
