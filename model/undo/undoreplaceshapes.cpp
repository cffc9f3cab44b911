// The exchange itself: each new shape takes the old one's place in the list,
// in the selection and in its array.

#include "model/undo/undoreplaceshapes.h"

#include "app/core/appstate.h"
#include "model/document/projectdocument.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/selection.h"
#include "model/undo/undohooks.h"

UndoReplaceShapes::UndoReplaceShapes(const QList<Shape *> &oldShapes, const QList<Shape *> &newShapes,
                                     const QString &label)
    : oldShapes(oldShapes), newShapes(newShapes), label(label)
{
    redo();
}

UndoReplaceShapes::~UndoReplaceShapes()
{
    qDeleteAll(replaced ? oldShapes : newShapes);
}

void UndoReplaceShapes::swap(const QList<Shape *> &from, const QList<Shape *> &to)
{
    ProjectDocument *doc = appState().document;
    const qsizetype n = qMin(from.size(), to.size());
    for (qsizetype i = 0; i < n; ++i) {
        Shape *before = static_cast<Shape *>(from[i]->prev);
        if (doc) {
            doc->removeShape(from[i], false);
            doc->insertShapeAfter(to[i], false, before);
        }
        if (from[i]->isSelected()) {
            if (Selection *sel = undoSelection())
                sel->replace(from[i], to[i]);
        }
        if (ArrayShape *array = from[i]->owningArray)
            array->replaceSourceShape(from[i], to[i], true);
    }
}

void UndoReplaceShapes::redo()
{
    swap(oldShapes, newShapes);
    replaced = true;
}

void UndoReplaceShapes::undo()
{
    swap(newShapes, oldShapes);
    replaced = false;
}
