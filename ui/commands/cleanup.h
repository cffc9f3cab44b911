#pragma once

// Removing what an imported drawing carries twice: whole duplicate shapes,
// and line segments that lie on other segments. Both search the selection,
// or the whole document without one, children of groups included, ask
// before deleting and record the deletion as one undo step.

#include <QList>

class CommandHost;
class Shape;

// The selection, else the top-level shapes, with every group replaced by
// its leaf shapes.
QList<Shape *> cleanupSearchList(CommandHost &host);

void deleteDuplicateShapes(CommandHost &host);
void deleteOverlappingLines(CommandHost &host);
