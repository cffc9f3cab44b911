/*
 * Reaches the partner and the serial offset of a shape through a switch on its type, so callers
 * need not know which class holds them. A null shape or a type without a case reads as no partner
 * and ignores changes.
 */
#include "model/shapelinks.h"

#include "model/groupshape.h"
#include "model/textshape.h"

// Barcode and image shapes add their cases to these switches; until then
// only texts have a partner and a serial offset.

Shape *linkedShape(const Shape *user)
{
    if (!user)
        return nullptr;
    switch (user->type()) {
    case ShapeType::Text:
        return static_cast<const TextShape *>(user)->path;
    default:
        return nullptr;
    }
}

// Changes the text's pointer alone; the document's link table is not updated here.
void setLinkedShape(Shape *user, Shape *target)
{
    if (!user)
        return;
    switch (user->type()) {
    case ShapeType::Text:
        static_cast<TextShape *>(user)->path = target;
        break;
    default:
        break;
    }
}

void advanceVariableTextOffset(Shape *shape, int step)
{
    if (!shape || step == 0)
        return;
    switch (shape->type()) {
    case ShapeType::Group: {
        auto *group = static_cast<GroupShape *>(shape);
        // Every member gets the same step, through nested groups too: offsets 0 and 3 with step 2
        // become 2 and 5.
        for (Shape *c = group->firstChild(); c; c = GroupShape::nextSibling(c))
            advanceVariableTextOffset(c, step);
        break;
    }
    case ShapeType::Text:
        static_cast<TextShape *>(shape)->variableOffset += step;
        break;
    default:
        break;
    }
}

int variableTextMode(const Shape *shape)
{
    if (!shape)
        return 0;
    switch (shape->type()) {
    default:
        return 0;
    }
}
