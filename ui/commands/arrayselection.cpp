/*
 * Splits a selection in one pass into members of a virtual array and free shapes, then derives the
 * flags and the returned list from which of the two are empty.
 */
#include "ui/commands/arrayselection.h"

#include "model/shapes/arrayshape.h"

QList<Shape *> classifyArraySelection(const QList<Shape *> &selection, ArraySelectionInfo &info,
                                      QList<Shape *> *memberList)
{
    info = ArraySelectionInfo{};
    if (memberList)
        memberList->clear();
    QList<Shape *> members;
    QList<Shape *> freeShapes;
    for (Shape *shape : selection) {
        if (!shape)
            continue;
        if (ArrayShape *owner = shape->owningArray) {
            // A second owner ends the search at once; memberList was already cleared above, so the
            // caller sees it empty.
            if (info.array && owner != info.array) {
                info = ArraySelectionInfo{};
                return {};
            }
            info.array = owner;
            members.append(shape);
        } else {
            freeShapes.append(shape);
        }
    }
    // The array object itself is no loose shape: it cannot join itself.
    if (info.array)
        freeShapes.removeAll(info.array);
    // Selecting an array together with two of its members leaves no free shapes after the removal
    // above, so that counts as onlyMembers and not as mixed.
    info.inArray = info.array != nullptr;
    info.mixed = info.inArray && !freeShapes.isEmpty();
    info.onlyMembers = freeShapes.isEmpty() && !members.isEmpty();
    if (!info.inArray)
        info.array = nullptr;
    if (memberList)
        *memberList = members;
    if (info.mixed)
        return freeShapes;
    if (info.onlyMembers)
        return members;
    return {};
}
