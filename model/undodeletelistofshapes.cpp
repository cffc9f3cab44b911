#include "model/undodeletelistofshapes.h"

#include "app/appstate.h"
#include "model/groupshape.h"
#include "model/projectdocument.h"

UndoDeleteListOfShapes::UndoDeleteListOfShapes(const QList<Shape *> &shapes)
{
    for (Shape *s : shapes) {
        if (s)
            entries.append({s->parent, nullptr, s});
    }
    redo();
}

UndoDeleteListOfShapes::~UndoDeleteListOfShapes()
{
    if (!deleted)
        return;
    for (const DeletedListEntry &e : std::as_const(entries))
        delete e.shape;
}

QString UndoDeleteListOfShapes::name() const
{
    return QStringLiteral("Delete shapes");
}

void UndoDeleteListOfShapes::redo()
{
    if (deleted)
        return;
    ProjectDocument *doc = appState().document;
    for (DeletedListEntry &e : entries) {
        e.after = static_cast<Shape *>(e.shape->prev);
        if (e.parent)
            e.parent->removeChild(e.shape, true);
        else if (doc)
            doc->removeShape(e.shape, true);
        e.shape->setSelected(false);
    }
    deleted = true;
}

void UndoDeleteListOfShapes::undo()
{
    if (!deleted)
        return;
    ProjectDocument *doc = appState().document;
    // Back in reverse order, so every recorded neighbour is in place again.
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        const DeletedListEntry &e = entries.at(i);
        if (e.parent)
            e.parent->insertChild(e.shape, e.after, true);
        else if (doc)
            doc->insertShapeAfter(e.shape, true, e.after);
    }
    deleted = false;
}
