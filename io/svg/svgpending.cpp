// Stand-ins for the readers of use references, embedded images and text,
// which are not built yet: each reads nothing, so such elements are skipped
// like unknown ones.

#include "io/svgtranslator.h"

#include <QDomElement>

void SVGTranslator::importUse(const QDomElement &, const Matrix2 &, GroupShape *, QColor)
{
}

void SVGTranslator::importImage(const QDomElement &, const Matrix2 &, GroupShape *, QColor)
{
}

void SVGTranslator::readText(const QDomElement &, const Matrix2 &, GroupShape *, QColor)
{
}
