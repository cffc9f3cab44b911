#pragma once

// The Cut Shapes command: the selection's last shape cuts the others, which
// are replaced by an "Inside" and an "Outside" group in one undo step.

#include <QList>

class Shape;

// The command's texts, shown through the status-text hook.
inline constexpr const char *kCutShapesNeedTwo =
    "You need to select at least one shape to be cut, and one shape as the cutter";
inline constexpr const char *kCutShapesBadCutter =
    "The cutting shape must be a single, closed path, not a group, bitmap, or text";

// selection: top-level shapes of the open document, the cutter last. True
// when it recorded the "Cut Shapes" step; when nothing would be added it
// changes nothing.
bool cutShapes(const QList<Shape *> &selection);
