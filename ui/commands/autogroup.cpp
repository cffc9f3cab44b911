// Auto Group over the containment tree the job builder also uses.

#include "ui/commands/autogroup.h"

#include "app/core/appstate.h"
#include "app/core/progress.h"
#include "model/shapes/pathtree.h"
#include "model/shapes/selection.h"
#include "model/shapes/shape.h"
#include "model/undo/undogroupshapes.h"
#include "model/undo/undomanager.h"
#include "model/undo/undoselectioncommands.h"
#include "ui/commands/commandhost.h"
#include "ui/commands/selectioncommands.h"

#include <QDebug>
#include <QHash>
#include <QSet>

namespace {

// Top-level shapes with an outline that belong to nothing else: no groups,
// no arrays or their members, no text path or crop path.
QList<Shape *> autoGroupCandidates()
{
    QList<Shape *> candidates;
    for (Shape *s : topLevelShapes()) {
        const ShapeType type = s->type();
        if (type == ShapeType::Group || type == ShapeType::VirtualArray || s->owningArray
            || s->flags.hasState(ShapeFlags::UsedByOther))
            continue;
        if (s->toPath())
            candidates.append(s);
    }
    return candidates;
}

// The outermost node of the group a node joins; with a selection the climb
// stops below the first unselected node.
PathTreeNode *keyNode(PathTreeNode *node, const QSet<Shape *> &selected)
{
    PathTreeNode *current = node;
    while (current->parent) {
        if (!selected.isEmpty() && !selected.contains(current->shape))
            break;
        current = current->parent;
    }
    return current;
}

} // namespace

void autoGroupShapes(CommandHost &host)
{
    const QList<Shape *> candidates = autoGroupCandidates();
    if (candidates.isEmpty())
        return;
    const QList<Shape *> &selection = host.selection().shapes;
    const QSet<Shape *> selected(selection.begin(), selection.end());

    ProgressDialogRequest request;
    request.context = "MainWindow";
    request.label = "Computing Inner/Outer shapes...";
    request.minimum = 0;
    request.maximum = 1000;
    request.minimumWidth = 300;
    request.minimumDurationMs = 200;
    request.cancelButton = false;
    std::unique_ptr<Progress> progress = openProgressDialog(request);

    PathTree tree;
    tree.build(candidates, false, false, true, progress.get(), 0, 1000);

    // Keys in the order first met, so the groups come in a stable order.
    QList<PathTreeNode *> keys;
    QHash<PathTreeNode *, QList<Shape *>> members;
    for (PathTreeNode *node : std::as_const(tree.nodes)) {
        if (node->depth == 0 && node->children.isEmpty())
            continue;
        PathTreeNode *key = node->depth == 0 ? node : keyNode(node, selected);
        if (!selected.isEmpty() && !selected.contains(key->shape))
            continue;
        if (!node->shape) {
            qDebug().noquote() << QStringLiteral("AutoGroup: PathToShape not found - is this possible?");
            continue;
        }
        auto it = members.find(key);
        if (it == members.end()) {
            keys.append(key);
            it = members.insert(key, {});
        }
        it->append(node->shape);
    }
    progress.reset();
    if (keys.isEmpty())
        return;

    UndoManager &undo = *appState().undoManager;
    const bool several = keys.size() >= 2;
    if (several) {
        undo.beginGroup();
        // Named, as the manager would otherwise take its newest child's label.
        undo.setGroupName(QStringLiteral("Group shapes"));
    }
    QList<Shape *> groups;
    for (PathTreeNode *key : std::as_const(keys)) {
        undo.push(new UndoGroupShapes(members.value(key)));
        if (!host.selection().shapes.isEmpty())
            groups.append(host.selection().shapes.first());
    }
    if (several) {
        undo.push(new UndoChangeSelection(groups));
        undo.endGroup();
    }
}
