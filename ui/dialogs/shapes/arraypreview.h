#pragma once

// What the dialogs that preview copies (grid and circular arrays, Copy
// Along Path) share: how many copied shapes a preview makes before it draws
// the copies' boxes instead, that stand-in, and the refusal of more copies
// than a design can hold.

#include "app/core/matrix2.h"
#include "app/core/rect2.h"

#include <QList>
#include <QtGlobal>

class CutSetting;
class PathShape;
class QWidget;

namespace arraypreview {

// A preview of more copied shapes than this draws each copy's box.
constexpr qint64 kMaxPreviewShapes = 20000;

// One path holding the box at every placement, on layer; the caller owns it.
PathShape *standIn(const QList<Matrix2> &placements, const Rect2 &box, CutSetting *layer);

// More shapes than a design can hold (ArrayBuilder::kMaxCopies): says so
// with the number and answers true.
bool refuseTooMany(qint64 shapes, QWidget *parent);
// The copies could not be made for want of memory: says so.
void reportNoMemory(qint64 shapes, QWidget *parent);

} // namespace arraypreview
