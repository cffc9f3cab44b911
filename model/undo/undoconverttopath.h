#pragma once

// Convert to Path as an undo step: a shape replaced by the path (or, for an
// outline of several parts, the paths) of its geometry.

#include "model/undo/undomanager.h"

#include <QList>
#include <QString>

class ArrayShape;
class CutSetting;
class GroupShape;
class PathShape;
class Shape;

// The paths keep the shape's place in the drawing order (among the
// document's shapes or its group's children), in the selection and in its
// array. A text laid on the shape moves onto the new path when there is
// exactly one.
class UndoConvertToPath : public UndoNode
{
public:
    explicit UndoConvertToPath(Shape *source);
    // Frees whichever side is out of the document: the source after redo,
    // the new paths after undo.
    ~UndoConvertToPath() override;

    QString name() const override { return QStringLiteral("Convert to Path"); }
    void undo() override;
    void redo() override;

    Shape *source;
    GroupShape *parent = nullptr; // null at the top level of the document
    Shape *predecessor = nullptr; // the shape before source, null when first
    QList<CutSetting *> layers;   // one entry: the source's layer
    Shape *textPath = nullptr;    // the path a text source sits on
    Shape *usedBy = nullptr;      // the text or image that uses the source
    ArrayShape *array = nullptr;  // the source's array, noted by redo
    QList<PathShape *> newPaths;
    int selectionIndex = -1;
    bool sourceDetached = false;
    bool newShapesDetached = false;

private:
    void buildPaths();
    void place(Shape *shape);
    void take(Shape *shape);
};
