#pragma once

// The search for shapes lying exactly on top of others: the joiner keeps
// copies apart with it, the duplicate check offers to delete them.

#include <QList>

class Shape;

// Built on the caller's stack. Borrows the shapes; changes and deletes none.
class DuplicateFinder
{
public:
    // The caller fills inputShapes with leaf shapes (groups replaced by their
    // members). duplicates gets every shape that copies an earlier one; with
    // matches given, matches[k] is the shape duplicates[k] copies.
    void find(float tolerance, QList<Shape *> *matches = nullptr);

    QList<Shape *> inputShapes;
    QList<Shape *> duplicates;
};

// The clean-up command's search: find over the finder's inputShapes with
// the tolerance 0.025 mm, and a copy of the duplicates found.
QList<Shape *> findDuplicateShapes(DuplicateFinder &finder);
