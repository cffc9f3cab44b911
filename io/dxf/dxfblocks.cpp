// DXF block definitions and the INSERT records that place them: placeholders
// for inserts inside definitions, their resolution pass by pass, and the
// release of definitions that are dropped or replaced.

#include "io/dxf/dxftranslator.h"

#include "app/core/debuglog.h"
#include "app/core/matrix2.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"

#include <QDebug>
#include <QHash>

namespace {

// Gathers the shapes of each block definition in a group, keeps finished definitions by name and
// places clones of them where INSERT records ask. beginBlock makes a new group the target for
// shapes, and closeBlock files or drops it. An insert inside a definition may name a block that is
// not complete yet, so readInsert leaves an empty placeholder there, which resolveBlockInserts
// later swaps for a clone. That has to happen before inserts outside definitions are read, because
// those clone a definition just as it stands. Clones are charged to the import budget before they
// are made.
constexpr float kInsertDegToRad = -0.017453292f;

// Relaxed order is enough: the flag only switches debug output and guards no other data.
bool debugOn()
{
    return debugLogFlag.load(std::memory_order_relaxed);
}

// base brings the shift that closeBlock gave the group, so the order of the calls matters: scale
// and rotation first, the position last. The negative factor reverses the turn, 90 degrees
// becoming about -1.5708 radians.
Matrix2 insertTransform(const Matrix2 &base, const Point2 &position, float sx, float sy,
                        float angle)
{
    Matrix2 m = base;
    m.scale(Point2(sx, sy));
    m.rotate(angle * kInsertDegToRad);
    m.translate(position);
    return m;
}

} // namespace

// Counts the tree with a stack of its own, so deep nesting uses no call stack. A group of three
// paths with four vertices each gives 4 shapes, 12 vertices and a depth of 2, to which depth adds
// the levels above the copy. Vertices are charged only if the shapes were accepted.
bool DXFTranslator::chargeCopy(const Shape *tree, int depth)
{
    qint64 shapes = 0;
    qint64 vertices = 0;
    int deepest = 0;
    QList<std::pair<const Shape *, int>> pending{{tree, 1}};
    while (!pending.isEmpty()) {
        const auto [s, d] = pending.takeLast();
        ++shapes;
        deepest = std::max(deepest, d);
        if (s->type() == ShapeType::Group) {
            const auto *g = static_cast<const GroupShape *>(s);
            for (const Shape *c = g->firstChild(); c; c = GroupShape::nextSibling(c))
                pending.append({c, d + 1});
        } else if (s->type() == ShapeType::Path) {
            vertices += static_cast<const PathShape *>(s)->verts.size();
        }
        if (shapes + budget.shapes() > ImportLimits::MaxShapes)
            break; // enough to know
    }
    if (deepest + depth > ImportLimits::MaxGroupDepth)
        budget.exceed(ImportLimit::GroupDepth);
    return budget.addShapes(shapes) && budget.addVertices(vertices);
}

void DXFTranslator::beginBlock()
{
    blockBase = Point2();
    int code = 0;
    QByteArray value;
    while (recordPair(code, value)) {
        switch (code) {
        case 2:
            if (currentBlock) {
                // A second name in one record: the first definition is empty.
                releaseBlock(currentBlock);
            }
            currentBlock = new DxfBlock;
            // Built from pointer and size to get a copy of the bytes, independent of the buffer
            // value may refer to.
            currentBlock->name = QByteArray(value.constData(), value.size());
            currentBlock->group = new GroupShape;
            targetGroup = currentBlock->group;
            inBlock = true;
            if (debugOn())
                qDebug() << " " << value;
            break;
        case 10: blockBase.x = toMmX(real(value)); break;
        case 20: blockBase.y = toMmY(real(value)); break;
        default: break;
        }
    }
    // With one coordinate bad, both fall back to zero instead of shifting the block along one
    // axis. The flag is cleared because placeShape would otherwise discard the shapes that follow.
    if (badNumber)
        blockBase = Point2();
    badNumber = false;
}

void DXFTranslator::releaseBlock(DxfBlock *block)
{
    // Placeholders that wait for this name stand in other definitions too; they are taken out and
    // freed here.
    const auto own = pendingInserts.find(block->name);
    if (own != pendingInserts.end()) {
        for (const PendingInsert &r : std::as_const(*own)) {
            r.group->removeChild(r.placeholder, true);
            delete r.placeholder;
        }
        pendingInserts.erase(own);
    }
    // Entries whose placeholder stands inside this block must go before its group is deleted, or
    // resolveBlockInserts would use a dangling group. The list is walked backwards so that a
    // removal shifts no index still to be visited.
    for (auto it = pendingInserts.begin(); it != pendingInserts.end();) {
        QList<PendingInsert> &list = *it;
        for (qsizetype i = list.size() - 1; i >= 0; --i) {
            if (list.at(i).group == block->group)
                list.removeAt(i);
        }
        if (list.isEmpty())
            it = pendingInserts.erase(it);
        else
            ++it;
    }
    // The colour map refers to shapes by address, so it has to forget them while they still exist.
    for (Shape *c = block->group->firstChild(); c; c = GroupShape::nextSibling(c))
        colorMap.forgetShape(c);
    delete block->group;
    delete block;
}

void DXFTranslator::endBlock()
{
    int code = 0;
    QByteArray value;
    while (recordPair(code, value)) {
    }
    closeBlock();
}

void DXFTranslator::closeBlock()
{
    // The reading state is reset before any return, so shapes that follow cannot land in a closed
    // definition.
    DxfBlock *block = currentBlock;
    currentBlock = nullptr;
    targetGroup = nullptr;
    inBlock = false;
    if (!block)
        return;
    // A nameless or empty definition is not kept. One that holds nothing but inserts is, since its
    // placeholders count as children.
    if (block->name.isEmpty() || block->group->childCount() == 0) {
        releaseBlock(block);
        return;
    }
    const auto earlier = blocks.constFind(block->name);
    if (earlier != blocks.constEnd()) {
        // Inserts of the name stay pending for the new definition, so only
        // what the earlier definition holds goes.
        DxfBlock *old = *earlier;
        // Taken out first, because releaseBlock deletes every placeholder still listed under the
        // name.
        QList<PendingInsert> waiting = pendingInserts.take(old->name);
        // Inserts standing in the earlier definition itself go with it.
        waiting.removeIf([old](const PendingInsert &r) { return r.group == old->group; });
        blocks.remove(old->name);
        releaseBlock(old);
        if (!waiting.isEmpty())
            pendingInserts.insert(block->name, waiting);
    }
    blocks.insert(block->name, block);
    // Moves the base point to the origin: with a base of (10, 5) the group shifts by (-10, -5),
    // and an insert position then says where the base point lands.
    block->group->translate(Point2(-blockBase.x, -blockBase.y));
}

void DXFTranslator::readInsert()
{
    QByteArray name;
    double px = 0.0, py = 0.0;
    float sx = 1.0f, sy = 1.0f, angle = 0.0f;
    int code = 0;
    QByteArray value;
    while (recordPair(code, value)) {
        switch (code) {
        case 2: name = QByteArray(value.constData(), value.size()); break;
        case 10: px = real(value); break;
        case 20: py = real(value); break;
        case 41: sx = float(real(value)); break;
        case 42: sy = float(real(value)); break;
        case 50: angle = float(real(value)); break;
        default: break;
        }
    }
    if (name.isEmpty() || badNumber || budget.exceeded())
        return;
    if (debugOn())
        qDebug() << " " << name;
    const Point2 position(toMmX(px), toMmY(py));
    if (!inBlock) {
        const DxfBlock *block = blocks.value(name);
        if (!block || !targetGroup)
            return;
        // The copy lies one level below the target group, hence depth 1. The charge comes before
        // the clone, so a huge definition is refused before memory is spent on it.
        if (!chargeCopy(block->group, 1))
            return;
        Shape *copy = block->group->clone();
        copy->tag = shapeCounter++;
        copy->setTransform(insertTransform(copy->transform, position, sx, sy, angle));
        if (!inDrawingRange(copy)) {
            delete copy;
            return;
        }
        targetGroup->addChild(copy, false);
        colorMap.restoreShape(copy);
        return;
    }
    // The definition now waits for this name and is not cloned into others until the name is
    // removed again.
    currentBlock->unresolvedRefs.insert(QString::fromUtf8(name));
    auto *placeholder = new PathShape;
    placeholder->tag = shapeCounter++;
    targetGroup->addChild(placeholder, false);
    PendingInsert r;
    r.blockName = QString::fromUtf8(name);
    r.placeholder = placeholder;
    r.group = targetGroup;
    r.position = position;
    r.scaleX = sx;
    r.scaleY = sy;
    r.angle = angle;
    // Keyed by the raw bytes, the same form in which blocks keeps its names.
    pendingInserts[name].append(r);
}

void DXFTranslator::resolveBlockInserts()
{
    // Placeholders stand only in kept definitions' groups (a dropped
    // definition takes its entries with it), so the blocks that wait for a
    // name are the owners of its entries' groups.
    QHash<const GroupShape *, DxfBlock *> owners;
    for (DxfBlock *b : std::as_const(blocks))
        owners.insert(b->group, b);
    // Each pass places the definitions that wait for nothing. If A inserts B and B inserts C, C
    // goes into B first, which frees B to go into A. If A and B insert each other, both keep
    // waiting, a pass makes no progress and the loop ends.
    bool progress = true;
    while (!pendingInserts.isEmpty() && progress && !budget.exceeded()) {
        progress = false;
        const QList<QByteArray> names = pendingInserts.keys();
        for (const QByteArray &k : names) {
            DxfBlock *block = blocks.value(k);
            if (!block || !block->unresolvedRefs.isEmpty())
                continue;
            const QList<PendingInsert> list = pendingInserts.take(k);
            for (const PendingInsert &r : list) {
                // A copy inside a definition lies one level deeper once the
                // definition is placed in turn.
                if (!budget.exceeded() && chargeCopy(block->group, 2)) {
                    Shape *copy = block->group->clone();
                    // The copy takes over the placeholder's number and its place among the
                    // siblings, so the order of the file is kept.
                    copy->tag = r.placeholder->tag;
                    copy->setTransform(
                        insertTransform(copy->transform, r.position, r.scaleX, r.scaleY, r.angle));
                    if (shapeNumbersFinite(copy)) {
                        r.group->insertChild(copy, r.placeholder, false);
                        colorMap.restoreShape(copy);
                    } else {
                        budget.noteOutOfRange();
                        delete copy;
                    }
                }
                // The placeholder goes even when no copy was made, so an exceeded budget leaves no
                // empty paths behind.
                r.group->removeChild(r.placeholder, false);
                delete r.placeholder;
                // Two inserts of one name in the same definition remove it twice, which is
                // harmless: the whole list is done before another block is looked at.
                if (DxfBlock *owner = owners.value(r.group))
                    owner->unresolvedRefs.remove(r.blockName);
            }
            progress = true;
        }
    }
    if (pendingInserts.isEmpty())
        return;
    if (!budget.exceeded())
        qDebug().noquote() << "Not all block insert references could be fixed - possible circular?";
    // What is left names an undefined block or hangs on a cycle; its placeholders are removed
    // without a replacement.
    for (const QList<PendingInsert> &list : std::as_const(pendingInserts)) {
        for (const PendingInsert &r : list) {
            if (!budget.exceeded())
                qDebug().noquote() << QStringLiteral("=> ") + r.blockName;
            r.group->removeChild(r.placeholder, false);
            delete r.placeholder;
        }
    }
    pendingInserts.clear();
}
