#pragma once

// Depth-first pre-order walk over a shape list without recursion, for the
// document's searches that reach into nested groups.

#include <QList>

class Shape;

// A group comes before its members, its next sibling after its last member.
// Nothing may be removed from the lists while a walk stands on it.
class ShapeIterator
{
public:
    explicit ShapeIterator(Shape *first) : m_current(first) {}

    Shape *current() const { return m_current; }
    // With descend, the members of a group are visited next.
    bool next(bool descend);

private:
    Shape *m_current = nullptr;
    QList<Shape *> m_pending; // next siblings still to visit
};
