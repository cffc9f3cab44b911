// The walk's single step, keeping only pending siblings on its stack so that
// it grows with the nesting depth, not with the size of the groups.

#include "model/shapes/shapeiterator.h"

#include "model/shapes/groupshape.h"

bool ShapeIterator::next(bool descend)
{
    if (m_current) {
        if (descend && m_current->type() == ShapeType::Group) {
            // Only real siblings go on the stack, so it is as deep as the
            // nesting and an empty group falls through to its sibling.
            if (Shape *sibling = GroupShape::nextSibling(m_current))
                m_pending.append(sibling);
            m_current = static_cast<GroupShape *>(m_current)->firstChild();
        } else {
            m_current = GroupShape::nextSibling(m_current);
        }
        if (m_current)
            return true;
    }
    if (!m_pending.isEmpty())
        m_current = m_pending.takeLast();
    return m_current != nullptr;
}
