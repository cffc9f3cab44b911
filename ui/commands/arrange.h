#pragma once

// The arrange commands over the selection list, in its own order: align,
// distribute, same size and move together against a reference shape; moves
// to the page and to or from the laser head; flip, rotate, mirror across a
// line, group, drawing order and break apart. Each command is one undo step
// (a named group of single-shape steps, or one step); locked shapes are
// never moved, at most they are the reference. The label arguments are the
// plain untranslated words the group names are built from.

#include <QList>
#include <QString>

class CommandHost;
class Shape;

// ---- the operand rules ----
// The unlocked shapes, in selection order.
QList<Shape *> unlockedShapes(const QList<Shape *> &selection);
// The unlocked shapes, then the one locked shape when there is exactly one;
// two or more locked shapes all stay out.
QList<Shape *> alignmentOperands(const QList<Shape *> &selection);
// A locked first shape first (lead), the unlocked shapes, then a locked last
// shape of a selection of two or more (trail).
QList<Shape *> orderedOperands(const QList<Shape *> &selection, bool lead, bool trail);

// A reference smaller than this on an axis scales nothing on it; an operand
// that small takes the reference's size.
constexpr float kArrangeMinSize = 0.0001f;

// ---- align, distribute, same size, move together ----
// edge 0 left (bottom), 1 centre, 2 right (top), against the last operand.
void alignHorizontal(const QList<Shape *> &selection, int edge, const QString &label);
void alignVertical(const QList<Shape *> &selection, int edge, const QString &label);
void alignCentres(const QList<Shape *> &selection);
// mode 0 on centres, 1 with equal gaps; axis 0 X, 1 Y.
void distributeShapes(int mode, const QList<Shape *> &selection, const QString &label, int axis);
// Shift held scales the other axis by the same factor.
void makeSameWidth(const QList<Shape *> &selection);
void makeSameHeight(const QList<Shape *> &selection);
// direction 'h' or 'v': packs the others against the last operand's edges.
void moveTogether(const QList<Shape *> &selection, char direction);

// ---- the page and the laser head ----
// ax, ay: -1 left/bottom, 0 middle, 1 right/top. The shapes move to that
// point of the page, or (laser, or Ctrl held) the head goes to that point of
// the selection. An edge move changes only the axis whose anchor is not 0.
void moveToPagePosition(CommandHost &host, const QList<Shape *> &selection, float ax, float ay, bool laser);
void moveToPageEdge(CommandHost &host, const QList<Shape *> &selection, float ax, float ay, bool laser);
// The selection's point that the edit origin names goes to the head (the
// active area's centre while the head's place is unknown).
void moveToLaserPosition(CommandHost &host, const QList<Shape *> &selection);

// ---- flip, rotate, mirror, group, order, break apart ----
// About the centre of the whole selection's bounds, locked shapes included.
void flipSelection(const QList<Shape *> &selection, float sx, float sy);
// Radians, clockwise for a positive angle; negated when exactly one axis of
// the device is mirrored, so the turn looks the same on the mirrored view.
void rotateSelection(const QList<Shape *> &selection, float radians);
constexpr float kQuarterTurn = 1.5707964f;
// Adds mirror images of the other operands across the last one, a line or
// a nearly straight cubic (within 0.25 of its chord).
void mirrorAcrossLine(const QList<Shape *> &selection);
void groupSelection(const QList<Shape *> &selection);
void ungroupSelection(const QList<Shape *> &selection);
// forward: towards the front; toEnd: all the way.
void changeDrawOrder(const QList<Shape *> &selection, bool forward, bool toEnd);
// Every unlocked shape of more than one primitive becomes one path per
// primitive, which are then selected.
void breakApartSelection(const QList<Shape *> &selection);
