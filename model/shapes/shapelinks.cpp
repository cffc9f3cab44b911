// Texts (their path) and images (their mask) have a partner; texts and
// barcodes a serial offset. Each link is kept in both shapes and the host.

#include "model/shapes/shapelinks.h"

#include "model/shapes/barcodeshape.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/shapehost.h"
#include "model/shapes/textshape.h"

// Keeps the single partner pointer of a text or an image and builds the two-sided link on it.
// Linking and unlinking change the user's pointer and mark, then the target's back pointer and
// mark, and last the host's record, so a host that is called finds both shapes already updated.
// The serial offset functions stand apart from the links but follow the same pattern: the type is
// checked before a cast, and an unlisted type gives null, zero or no change.
Shape *linkedShape(const Shape *user)
{
    if (!user)
        return nullptr;
    switch (user->type()) {
    case ShapeType::Text:
        return static_cast<const TextShape *>(user)->path;
    case ShapeType::Bitmap:
        return static_cast<const BitmapShape *>(user)->maskShape;
    default:
        return nullptr;
    }
}

void setLinkedShape(Shape *user, Shape *target)
{
    if (!user)
        return;
    switch (user->type()) {
    case ShapeType::Text:
        static_cast<TextShape *>(user)->path = target;
        break;
    case ShapeType::Bitmap:
        static_cast<BitmapShape *>(user)->maskShape = target;
        break;
    default:
        break;
    }
}

void linkShapePair(Shape *user, Shape *target, ShapeHost *host)
{
    // Both shapes must be non-null: setLinkedShape tolerates a null user, but the lines after it
    // dereference user and target.
    setLinkedShape(user, target);
    user->flags.setState(ShapeFlags::UsesOther);
    target->usedBy = user;
    target->flags.setState(ShapeFlags::UsedByOther);
    if (host)
        host->linkShapes(user, target);
}

void unlinkShapePair(Shape *user, Shape *target, ShapeHost *host)
{
    if (user->type() == ShapeType::Bitmap)
        static_cast<BitmapShape *>(user)->clearMask();
    else
        setLinkedShape(user, nullptr);
    user->flags.setState(ShapeFlags::UsesOther, false);
    target->usedBy = nullptr;
    target->flags.setState(ShapeFlags::UsedByOther, false);
    if (host)
        host->removeShapeLink(user);
}

void advanceVariableTextOffset(Shape *shape, int step)
{
    // A step of 0 leaves here, before a barcode could be marked stale for an unchanged number.
    if (!shape || step == 0)
        return;
    switch (shape->type()) {
    case ShapeType::Group: {
        auto *group = static_cast<GroupShape *>(shape);
        // Nested groups are reached by recursion. With step 3, a text at offset 2 and a barcode at
        // 5 in an inner group end at 5 and 8.
        for (Shape *c = group->firstChild(); c; c = GroupShape::nextSibling(c))
            advanceVariableTextOffset(c, step);
        break;
    }
    case ShapeType::Text:
        static_cast<TextShape *>(shape)->variableOffset += step;
        break;
    case ShapeType::BarCode: {
        auto *barcode = static_cast<BarCodeShape *>(shape);
        barcode->variableOffset += step;
        // Another number is another symbol.
        barcode->flags.setCache(ShapeFlags::PathStaleMask);
        barcode->invalidate();
        break;
    }
    default:
        break;
    }
}

int variableTextMode(const Shape *shape)
{
    if (!shape)
        return 0;
    switch (shape->type()) {
    case ShapeType::Text:
        return static_cast<const TextShape *>(shape)->variableMode;
    case ShapeType::BarCode:
        return static_cast<const BarCodeShape *>(shape)->variableMode;
    default:
        return 0;
    }
}
