// Selection and lock commands over the window's selection.

#include "ui/commands/selectioncommands.h"

#include "app/core/appstate.h"
#include "model/document/projectdocument.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/selection.h"
#include "model/shapes/shapeiterator.h"
#include "model/undo/undogroupshapes.h"
#include "model/undo/undomanager.h"
#include "model/undo/undoselectioncommands.h"
#include "ui/alerts/alertbox.h"
#include "ui/commands/commandhost.h"
#include "ui/widgets/qnumentry.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QSpinBox>

#include <memory>

namespace {

// These are free functions without a QObject's own tr(), so the context name is given here;
// translations are looked up under exactly this name.
QString tr(const char *text)
{
    return QCoreApplication::translate("SelectionCommands", text);
}

// Exactly these classes: a subclass of a spin box is not taken for a plain
// number field.
QLineEdit *focusedNumberField()
{
    // A spin box keeps the keyboard focus itself, not its inner editor, so the text field is
    // looked up as a direct child at the end.
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return nullptr;
    // Comparing meta-object addresses matches the exact class, where qobject_cast would let
    // subclasses through.
    const QMetaObject *meta = focus->metaObject();
    if (meta != &QNumEntry::staticMetaObject && meta != &QDoubleSpinBox::staticMetaObject
        && meta != &QSpinBox::staticMetaObject)
        return nullptr;
    return focus->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
}

// Callers run this before they collect shapes, so their list reflects the document as it stands
// once the tool action has ended.
void finishToolAndSelect(CommandHost &host)
{
    host.finishToolAction();
    host.selectTool(1);
}

// Callers pass the plain source text; it is translated here, under the same context as the title.
void warnIncompatible(CommandHost &host, const char *text)
{
    showAlertWarning(tr("Not a compatible shape"), tr(text), false, false, host.commandParent());
}

// The selection change, after lifting the shapes that sit in groups out of
// them: one step under name when both are recorded.
void selectLiftingGroupMembers(const QList<Shape *> &shapes, const QList<Shape *> &insideGroups,
                               const QString &name)
{
    // With no group members the selection change is pushed alone and is the whole step, so name
    // goes unused.
    UndoManager &undo = *appState().undoManager;
    const bool grouped = !insideGroups.isEmpty();
    if (grouped) {
        undo.beginGroup();
        undo.setGroupName(name);
        // The lift must come before the selection command is built, because building that command
        // already changes the selection; the other way round, shapes would be selected while still
        // inside their groups.
        undo.push(new UndoUngroupSingleShapes(insideGroups));
    }
    undo.push(new UndoChangeSelection(shapes));
    // Tested with the same flag as beginGroup(), so the two calls stay paired.
    if (grouped)
        undo.endGroup();
}

} // namespace

QList<Shape *> topLevelShapes()
{
    const ProjectDocument *doc = appState().document;
    return doc ? doc->topLevelShapes() : QList<Shape *>();
}

bool documentHasShapes()
{
    // Asking for the first shape avoids building a list just to test for emptiness. Shapes on
    // hidden layers count here too.
    const ProjectDocument *doc = appState().document;
    return doc && doc->firstShape();
}

namespace {

// What Select All takes, and Invert Selection of what is not selected: no
// shape of a hidden layer, and so no virtual array object (it reads as on a
// hidden layer), which a command would take for a loose shape.
bool selectableByAll(const Shape *s)
{
    return !s->isLayerHidden();
}

} // namespace

void selectAllShapes(CommandHost &host)
{
    // The field test comes before the document test and the tool switch, so selecting a number's
    // text works without a document and leaves the current tool alone.
    if (QLineEdit *field = focusedNumberField()) {
        field->selectAll();
        return;
    }
    if (!documentHasShapes())
        return;
    finishToolAndSelect(host);
    QList<Shape *> shapes;
    // Visibility is the sole test, so locked shapes are taken as well. If every shape is on a
    // hidden layer, the command gets an empty list.
    for (Shape *s : topLevelShapes())
        if (selectableByAll(s))
            shapes.append(s);
    appState().undoManager->push(new UndoChangeSelection(shapes));
}

void invertSelection(CommandHost &host)
{
    if (!documentHasShapes())
        return;
    finishToolAndSelect(host);
    // The list must be complete before the command is built, since building it changes the
    // selected flags read in this loop. With A selected, B not selected and C on a hidden layer,
    // the result is B alone.
    QList<Shape *> shapes;
    for (Shape *s : topLevelShapes())
        if (!s->isSelected() && selectableByAll(s))
            shapes.append(s);
    appState().undoManager->push(new UndoChangeSelection(shapes));
}

void selectContainedShapes(CommandHost &host)
{
    const QList<Shape *> &selected = host.selection().shapes;
    if (selected.isEmpty())
        return;
    // The first selected shape is the outline. Other selected shapes drop out of the selection
    // unless they lie inside it.
    Shape *outline = selected.first();
    // Groups and bitmaps are turned away by type first, so they get their own message instead of
    // the one about compound or open shapes.
    if (outline->type() == ShapeType::Group || outline->type() == ShapeType::Bitmap) {
        warnIncompatible(host, "The selected object is either a group or bitmap\nYou must select a basic closed path.");
        return;
    }
    PathShape *path = outline->toPath();
    // The null test must stay first, as isMultiPart() is called through path.
    if (!path || path->isMultiPart() || !outline->isClosed()) {
        warnIncompatible(host,
                         "The selected object is either a compound shape or an open shape\nYou must select a basic closed path.");
        return;
    }
    // The converted outline is a temporary owned here and freed on return, while the selection
    // receives the original shape. If the conversion yields nothing or something other than a
    // path, the command ends without a message and the selection stays.
    std::unique_ptr<Shape> world(Shape::toWorldPath(outline, outputTolerance()));
    if (!world || world->type() != ShapeType::Path)
        return;
    // The type test above is what makes this cast valid; worldPath borrows from world and must not
    // outlive it.
    auto *worldPath = static_cast<PathShape *>(world.get());
    // The outline goes in first and is skipped in the loop, so it stays selected and is listed
    // once.
    QList<Shape *> shapes{outline};
    for (Shape *s : topLevelShapes()) {
        if (s == outline)
            continue;
        // Shapes that give no path cannot be tested and are left out. Neither layer visibility nor
        // locks are considered here.
        PathShape *p = s->toPath();
        if (p && worldPath->containsPath(p))
            shapes.append(s);
    }
    appState().undoManager->push(new UndoChangeSelection(shapes));
}

void selectLayerShapes(CommandHost &host)
{
    CutSetting *layer = host.selectedCutSetting();
    if (!layer || !documentHasShapes())
        return;
    QList<Shape *> shapes;
    QList<Shape *> insideGroups;
    // Fills both lists in one call; insideGroups names the shapes that have to be lifted before
    // they can be selected.
    appState().document->topShapesOnLayer(layer, shapes, &insideGroups);
    // A layer without shapes leaves the current selection as it is instead of clearing it.
    if (shapes.isEmpty())
        return;
    selectLiftingGroupMembers(shapes, insideGroups, QStringLiteral("Select layer shapes"));
}

void selectSmallerShapes(CommandHost &host)
{
    const QList<Shape *> &selected = host.selection().shapes;
    if (selected.size() != 1 || !documentHasShapes())
        return;
    const Rect2 reference = selected.first()->bounds();
    // Areas are compared, not widths or heights. Against a 30 by 20 reference (600), a 40 by 15
    // shape (600) is taken although it is wider, and a 25 by 25 one (625) is not. Bounds with a
    // zero side have area 0 and pass the size test whatever their length.
    const double area = double(reference.width) * double(reference.height);
    QList<Shape *> shapes;
    QList<Shape *> insideGroups;
    // documentHasShapes() above guarantees both the document and a first shape to start from.
    ShapeIterator it(appState().document->firstShape());
    while (Shape *s = it.current()) {
        const ShapeType type = s->type();
        // A group is not taken as a whole; its members are judged one by one. The reference shape
        // goes through the same tests, so it drops out of the selection if it is locked or on a
        // hidden layer.
        if (!s->isLayerHidden() && !s->isLocked() && type != ShapeType::VirtualArray && type != ShapeType::Group) {
            const Rect2 b = s->bounds();
            if (double(b.width) * double(b.height) <= area) {
                shapes.append(s);
                if (s->parent)
                    insideGroups.append(s);
            }
        }
        // Advances past rejected shapes too; otherwise the loop would stay on the first of them.
        it.next(true);
    }
    selectLiftingGroupMembers(shapes, insideGroups, QStringLiteral("Select smaller shapes"));
}

void setSelectionLocked(CommandHost &host, bool lock)
{
    const QList<Shape *> &selected = host.selection().shapes;
    bool anyChange = false;
    // One differing shape is enough, and the command then gets the whole selection. Locking one
    // locked and one unlocked shape records a step; locking two locked ones, or an empty
    // selection, does not.
    for (const Shape *s : selected)
        anyChange = anyChange || s->isLocked() != lock;
    if (anyChange)
        appState().undoManager->push(new UndoChangeShapeLocks(selected, lock));
}
