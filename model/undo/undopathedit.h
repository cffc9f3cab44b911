#pragma once

// The node-editing steps on a path's vertices and primitives (move, add, break,
// delete, split, reverse), and the refresh each of them ends with.

#include "model/shapes/pathlist.h"
#include "model/undo/undomanager.h"

#include <QList>
#include <QString>

#include <cstdint>

class PathShape;

// One vertex value with the place it belongs to.
struct VertEdit
{
    Vert vert;
    int32_t index = 0;
    PathShape *path = nullptr;
};

// One primitive value with the place it belongs to.
struct PrimEdit
{
    Prim prim;
    int32_t index = 0;
    PathShape *path = nullptr;
};

// Exchanges the listed vertices with the path's; built with the new values,
// it then holds the old ones. Quick repeats on the same vertices merge.
class UndoEditVerts : public UndoNode
{
public:
    explicit UndoEditVerts(const QList<VertEdit> &edits);
    QString name() const override { return QStringLiteral("Edit Vertices"); }
    void undo() override { swap(); }
    void redo() override { swap(); }
    int mergeId() const override { return UndoMerge_EditVerts; }
    bool mergeWith(UndoNode *previous) override;

    QList<VertEdit> edits;
    qint32 timestamp = 0;

private:
    void swap();
};

class UndoEditPrims : public UndoNode
{
public:
    explicit UndoEditPrims(const QList<PrimEdit> &edits);
    QString name() const override { return QStringLiteral("Edit Prims"); }
    void undo() override { swap(); }
    void redo() override { swap(); }

    QList<PrimEdit> edits;

private:
    void swap();
};

// Appends one vertex and the primitive that reaches it.
class UndoAddLinePoint : public UndoNode
{
public:
    UndoAddLinePoint(PathShape *path, const Vert &vert, int32_t primType);
    QString name() const override;
    void undo() override;
    void redo() override;

    PathShape *path;
    Vert vert;
    int32_t primType;
};

// Opens the path at vertex b: a ring becomes one chain from b round to b.
class UndoBreakPath : public UndoNode
{
public:
    UndoBreakPath(PathShape *path, int32_t b);
    QString name() const override { return QStringLiteral("Break path"); }
    void undo() override;
    void redo() override;

    PathShape *path;
    int32_t breakVertex;
    bool ring = false;
    VertList savedVerts;
    PrimList savedPrims;
    int32_t savedStart = -1;
};

class UndoDeletePrim : public UndoNode
{
public:
    UndoDeletePrim(PathShape *path, int32_t prim, int32_t startVertex);
    QString name() const override { return QStringLiteral("Delete Line"); }
    void undo() override;
    void redo() override;

    PathShape *path;
    int32_t primIndex;
    Prim deleted;
    bool delta = true;
    int32_t removedVertex = -1;
    Vert removed;
    int32_t rotation = 0;
    int32_t vertexShift = 0;
    int32_t startVertex;
    bool wasClosed = false;
    VertList savedVerts;
    PrimList savedPrims;

private:
    void shiftVertices(int32_t shift);
};

class UndoDeleteVertex : public UndoNode
{
public:
    UndoDeleteVertex(PathShape *path, int32_t vertex, int32_t startVertex);
    QString name() const override { return QStringLiteral("Delete Vertex"); }
    void undo() override;
    void redo() override;

    PathShape *path;
    int32_t vertex;
    int incoming = -1;
    int outgoing = -1;
    Vert removed;
    QList<Prim> removedPrims;
    int32_t startVertex;
};

// Inserts a vertex on primitive i at parameter t.
class UndoSplitPrimitive : public UndoNode
{
public:
    UndoSplitPrimitive(PathShape *path, int32_t prim, float t);
    QString name() const override { return QStringLiteral("Insert shape vertex"); }
    void undo() override;
    void redo() override;

    PathShape *path;
    int32_t primIndex;
    float t;
    Prim prim;
    Vert startVert;
    Vert endVert;
    int32_t inserted = -1;
    int32_t savedStart = -1;
};

// Runs the path the other way; its own inverse.
class UndoReversePath : public UndoNode
{
public:
    explicit UndoReversePath(PathShape *path);
    QString name() const override;
    void undo() override { apply(); }
    void redo() override { apply(); }

    PathShape *path;

private:
    void apply();
};

// Stale closedness, continuity and outline, then the change notices.
void pathLightRefresh(PathShape *path);
