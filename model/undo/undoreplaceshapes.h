#pragma once

// The in-place exchange of top-level shapes for new ones, pair by pair, under
// the label of the tool that built the new ones.

#include "model/undo/undomanager.h"

#include <QList>
#include <QString>

class Shape;

// Layer use is not recounted: each new shape takes the layer of the one it
// replaces.
class UndoReplaceShapes : public UndoNode
{
public:
    UndoReplaceShapes(const QList<Shape *> &oldShapes, const QList<Shape *> &newShapes, const QString &label);
    // Frees whichever list is out of the document.
    ~UndoReplaceShapes() override;

    QString name() const override { return label; }
    void undo() override;
    void redo() override;

    QList<Shape *> oldShapes;
    QList<Shape *> newShapes;
    QString label;
    bool replaced = false;

private:
    static void swap(const QList<Shape *> &from, const QList<Shape *> &to);
};
