// The layer commands behind the palette, the buttons under the layer list
// and its context menus, each turned into undo steps.

#include "ui/layerlistcommands.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/appprefs.h"
#include "model/document/layeruse.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/shape.h"
#include "model/undo/undochangecutsetting.h"
#include "model/undo/undodeletelistofshapes.h"
#include "model/undo/undohooks.h"
#include "model/undo/undolayercommands.h"
#include "ui/alerts/alertbox.h"
#include "ui/canvas/editcommandgate.h"
#include "ui/canvas/editwindow.h"
#include "ui/dialogs/cutsettings/cutsettingedit.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/cutsettingtreeitem.h"
#include "ui/formobject.h"
#include "ui/layerlistpanel.h"
#include "ui/machine/keyboardmodifiers.h"
#include "ui/widgets/qdragtreewidget.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QDebug>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {
// Runs the layer editor of the machine's kind on copies of layers; the
// edited copies come back only when the user accepted.
template <class Editor>
bool runLayerEditor(QWidget *parent, const QList<CutSetting *> &layers, int start, Protocol *protocol,
                    QList<CutSetting> &copies)
{
    // The editor lives on the heap under a unique_ptr, so both the refused and the accepted return
    // destroy it. That is why the copies are taken out by value before the function ends.
    std::unique_ptr<Editor> editor = makeDialog<Editor>(parent);
    editor->SetCutSettingList(layers, start, protocol);
    // On a refusal copies stays as the caller passed it. The double-click handler passes an empty
    // list and compares its size with the number of layers before it pairs the two by index.
    if (execDialog(*editor) != QDialog::Accepted)
        return false;
    copies = editor->layerCopies;
    return true;
}


// Ids the editor's result turns into commands of their own.
bool hasFieldCommand(qint32 id)
{
    // Built once, on the first call. An id belongs here when UndoChangeCutSetting::fromRecord is
    // meant to carry it; needsWholeRecord sends ids outside this list, CutProp_TabsReset aside, to
    // a replacement of the whole record.
    static const QList<qint32> ids = {
        // floats
        2, 3, 5, 6, 8, 10, 11, 12, 13, 24, 25, 32, 33, 35, 36, 40, 43, 44,
        // switches
        4, 7, 9, 17, 18, 19, 20, 21, 22, 23, 26, 28, 29, 30, 34, 37, 38, 41, 42, 51,
        // integers and texts
        0, 14, 31, 39, 45, 1, 54};
    return ids.contains(id);
}

// The per-field commands act on sub-layer 0 with values of the copy's first
// sub-layer: a difference in a later sub-layer needs the whole record.
bool laterSubLayersDiffer(const CutSetting &a, const CutSetting &b)
{
    const int n = std::min(a.subLayerCount(), b.subLayerCount());
    // Starts at 1 because sub-layer 0 is covered by the field commands, and stops at the smaller
    // count so that both records have a sub-layer k. With 3 sub-layers against 2, just k = 1 is
    // compared here.
    for (int k = 1; k < n; ++k) {
        if (!a.subLayer(k).diffFields(b.subLayer(k)).isEmpty())
            return true;
    }
    return false;
}

// Decides between one command for each changed field and a single UndoReplaceCutSetting. Tab
// fields and the general field force the replacement, as do more than six differences: six changed
// floats become six commands, a seventh turns them into one replacement.
bool needsWholeRecord(const QList<qint32> &diff, const CutSetting &layer, const CutSetting &copy)
{
    if (diff.contains(CutProp_General) || diff.contains(CutProp_ManualTabs) || diff.contains(CutProp_TabGroup)
        || diff.contains(CutProp_TabsEnabled) || diff.size() > 6)
        return true;
    // Without a command of its own a change would be applied by the
    // assignment alone, and undo would not bring it back.
    for (qint32 id : diff) {
        if (id != CutProp_TabsReset && !hasFieldCommand(id))
            return true;
    }
    // Reached when the changed fields could be written one by one. What remains is a change in a
    // second or later sub-layer, which those commands would leave out of the undo step.
    return laterSubLayersDiffer(layer, copy);
}

// Coarse order of the sort: filled and image layers first, tool layers last, and every other type,
// cuts among them, in between. Layers that share a rank are ordered further by type in
// sortCutsLast.
int sortRank(qint32 type)
{
    switch (type) {
    case CutType_Fill:
    case CutType_OffsetFill:
    case CutType_Image:
        return 0;
    case CutType_Tool:
        return 2;
    default:
        return 1;
    }
}

// passes x power / speed of the first sub-layer; a zero or unusable speed
// sorts last instead of breaking the order.
double sortEnergy(const CutSetting *c)
{
    // A layer without sub-layers has nothing to measure, and subLayer(0) must not be read for it,
    // so it goes to the end of its type.
    if (c->subLayerCount() == 0)
        return std::numeric_limits<double>::infinity();
    const CutSubLayer &s = c->subLayer(0);
    // Power comes from the first laser when it is enabled, otherwise from the second. Two passes
    // at 60 and speed 10 give 12, one pass at 80 and speed 100 gives 0.8, so the second layer
    // sorts first.
    const double power = s.enableLaser1 ? s.maxPower : s.maxPower2;
    const double e = double(s.numPasses) * power / double(s.speed);
    // Returning infinity for NaN matters to std::stable_sort: a NaN compares false with everything
    // and would break the ordering the algorithm requires. Several infinities count as equal and
    // keep their order.
    return std::isnan(e) || s.speed <= 0.0f ? std::numeric_limits<double>::infinity() : e;
}


// Tabs count here when they are both manual and present; a shape set to manual tabs but holding
// none has nothing to lose, so no question is asked for it.
bool hasManualTabs(Shape *s)
{
    return s->activeTabsManual() && !s->activeTabs().isEmpty();
}

} // namespace

// The shapes that point at exactly this layer record. Without a layer or an open document the list
// is empty, so callers may loop over it unchecked.
QList<Shape *> shapesOfLayerRecord(const CutSetting *layer)
{
    ProjectDocument *document = appState().document;
    if (!layer || !document)
        return {};
    QList<Shape *> shapes = document->shapesOnLayer(layer->paletteEntry);
    // The palette entry alone is too wide a key: the image row and the vector row of one colour
    // share it. Comparing the record pointer keeps the shapes of the other row out.
    shapes.removeIf([layer](const Shape *s) { return s->layer != layer; });
    return shapes;
}

LayerListCommands::LayerListCommands(LayerListPanel *panel, QWidget *window, QObject *parent)
    : QObject(parent), m_panel(panel), m_window(window)
{
    // The modifier state is read through this replaceable member, so the delete command asks
    // whatever is installed here whether Shift is held.
    keyboardModifiers = heldKeyboardModifiers;
    bindForm();
    // The form's widgets and the palette reach these commands through the
    // main window's slots; only the header's menu has no slot of its own.
    connect(m_panel, &LayerListPanel::headerContextMenuRequested, this,
            &LayerListCommands::cutSettingsHeader_customContextMenuRequested);
}

LayerListCommands::~LayerListCommands() = default;

// Looks up the window's actions and buttons by object name, so renaming one in the form means
// renaming it here. It has to run before a context menu is built, because the menus insert these
// same actions.
void LayerListCommands::bindForm()
{
    const QObject *form = m_window;
    auto action = [form](const char *name) { return formObject<QAction>(form, name); };
    auto button = [form](const char *name) { return formObject<QPushButton>(form, name); };
    actionEnable_all_cut_layers = action("actionEnable_all_cut_layers");
    actionDisable_all_cut_layers = action("actionDisable_all_cut_layers");
    actionInvert_enabled_cut_layers = action("actionInvert_enabled_cut_layers");
    actionShow_all_cut_layers = action("actionShow_all_cut_layers");
    actionHide_all_cut_layers = action("actionHide_all_cut_layers");
    actionInvert_visible_cut_layers = action("actionInvert_visible_cut_layers");
    actionEnable_all_air = action("actionEnable_all_air");
    actionDisable_all_air = action("actionDisable_all_air");
    actionInvert_all_air = action("actionInvert_all_air");
    actionSort_Cuts_Last = action("actionSort_Cuts_Last");
    actionMove_Selected_Layer_Down = action("actionMove_Selected_Layer_Down");
    actionMove_Selected_Layer_Up = action("actionMove_Selected_Layer_Up");
    actionSelect_layer_vectors = action("actionSelect_layer_vectors");
    actionFlash_layer_shapes = action("actionFlash_layer_shapes");
    pbDecPriority = button("pbDecPriority");
    pbIncPriority = button("pbIncPriority");
    pbDeleteLayer = button("pbDeleteLayer");
    pbCopyCut = button("pbCopyCut");
    pbPasteCut = button("pbPasteCut");
}

// One entry for each top-level row, in row order. Rows without a layer stay in the list as null,
// so an index is also a row number, which exceptRow relies on; callers must test for null.
QList<CutSetting *> LayerListCommands::rowLayers() const
{
    QList<CutSetting *> layers;
    QTreeWidget *tv = m_panel->tvCutSettings;
    for (int i = 0; i < tv->topLevelItemCount(); ++i)
        layers.append(layerOfItem(tv->topLevelItem(i)));
    return layers;
}

// Puts the palette back after a refused change. With layer 2 current and 5 clicked, 5 is unchecked
// and 2 checked again.
void LayerListCommands::restorePaletteChecks(int index)
{
    const QList<QAction *> &actions = m_panel->paletteActions;
    // setChecked may bring control back into applyLayerToSelection; while this flag is set that
    // method returns at once, so restoring the checks does not apply a layer.
    applyingLayerChecks = true;
    if (index >= 0 && index < actions.size())
        actions.at(index)->setChecked(false);
    // Checking the current entry comes after unchecking the clicked one, so when both are the same
    // entry it ends up checked.
    const int current = appState().currentLayerIndex;
    if (current >= 0 && current < actions.size())
        actions.at(current)->setChecked(true);
    applyingLayerChecks = false;
}

// Moves the unlocked selected shapes to palette entry index and makes the change one undo step.
// Questions about manual tabs come before the first push, so a refusal leaves document and undo
// stack as they were. With nothing selected, or just locked shapes, the step is still pushed with
// an empty shape list and carries the old and new index.
void LayerListCommands::applyLayerToSelection(int index)
{
    if (applyingLayerChecks)
        return;
    AppState &state = appState();
    // The index is used in both lists below, so it must fit the shorter one as well.
    if (index < 0 || index >= state.palette.size() || index >= state.defaultVectorCuts.size())
        return;
    // Not on a tool's preview copies: the check stays on the current layer.
    if (!programEditCommandsAllowed()) {
        restorePaletteChecks(index);
        return;
    }
    const LayerPaletteEntry *entry = state.palette.at(index);
    const CutSetting *vectorLayer = state.defaultVectorCuts.at(index);
    QList<Shape *> shapes;
    for (Shape *s : currentSelection()) {
        if (s && !s->isLocked())
            shapes.append(s);
    }
    UndoManager &undo = *state.undoManager;

    // Kind 1 entries are ordinary layers and kind 2 entries tool layers; another kind is left
    // without effect.
    if (entry->kind == 1) {
        // Tab commands are collected first and stay owned by this function until they are pushed,
        // because the user may still refuse. Nothing is collected when the new layer uses manual
        // tabs itself.
        QList<UndoNode *> pending;
        if (!vectorLayer->manualTabs) {
            QList<CutSetting *> noted;
            bool manualShape = false;
            for (Shape *s : std::as_const(shapes)) {
                if (s->activeTabs().isEmpty())
                    continue;
                // Shapes with automatic tabs get a backup command too, but only manual ones raise
                // the question below.
                pending.append(new UndoChangeTabs(s, UndoChangeTabs::BackupTabs, Point2(), false));
                if (s->activeTabsManual()) {
                    manualShape = true;
                    // Several shapes can share a layer; the check keeps the snapshot to one for
                    // each layer.
                    if (s->layer && !noted.contains(s->layer))
                        noted.append(s->layer);
                }
            }
            if (manualShape) {
                for (CutSetting *l : std::as_const(noted))
                    l->takeTabSnapshot(false);
                const bool yes = showAlertWarning(
                    mwText("Switch to Automatic Tabs"),
                    mwText("You already have manually placed tabs in the selected shapes and the new cut layer "
                           "uses automatic tabs. You will lose the manually placed tabs. Are you sure?"),
                    true, false, m_window);
                // Runs before the answer is looked at, so both the yes and the no path pass
                // through the reset that matches takeTabSnapshot above.
                for (CutSetting *l : std::as_const(noted))
                    l->resetTabSnapshot();
                if (!yes) {
                    // These commands were not handed to the undo manager, so they have to be
                    // deleted here.
                    qDeleteAll(pending);
                    restorePaletteChecks(index);
                    return;
                }
            }
        }
        // Tab backups and the layer change must be undone together, hence the group. It takes the
        // name of the layer change, and the backups go in ahead of that change. Without backups
        // the single command needs no group.
        if (!pending.isEmpty()) {
            undo.beginGroup();
            auto *change = new UndoChangeCutIndex(state.currentLayerIndex, index, shapes, false);
            undo.setGroupName(change->name());
            for (UndoNode *c : std::as_const(pending))
                undo.push(c);
            undo.push(change);
            undo.endGroup();
        } else {
            undo.push(new UndoChangeCutIndex(state.currentLayerIndex, index, shapes, false));
        }
    } else if (entry->kind == 2) {
        for (Shape *s : std::as_const(shapes)) {
            // One bitmap in the selection refuses the whole move to a tool layer, including the
            // shapes before it in the list, since nothing has been pushed yet.
            if (s->type() == ShapeType::Bitmap) {
                restorePaletteChecks(index);
                return;
            }
            bool manual = false;
            // A group is judged by its leaf shapes, and one leaf with manual tabs is enough. The
            // question comes up once for each selected shape concerned, and a single no cancels
            // the move for the entire selection.
            if (s->type() == ShapeType::Group) {
                for (Shape *leaf : static_cast<GroupShape *>(s)->leafShapes())
                    manual = manual || hasManualTabs(leaf);
            } else {
                manual = hasManualTabs(s);
            }
            if (manual
                && !showAlertWarning(mwText("Switch to Tool layer"),
                                     mwText("You have manually placed tabs on the selected shapes and switching "
                                            "to a Tool layer will cause those tabs to be lost. Are you sure?"),
                                     true, false, m_window)) {
                restorePaletteChecks(index);
                return;
            }
        }
        undo.push(new UndoChangeCutIndex(state.currentLayerIndex, index, shapes, true));
    } else {
        return;
    }
    // The list's selected row follows the shapes to the layer they are on now. The refused paths
    // return earlier and leave the row alone.
    m_panel->selectLayerOfSelection(currentSelection());
}

// Sets the hidden state of the rows as one undo step and gives exceptRow the opposite state. With
// hide true and exceptRow 3, row 3 is shown if it was hidden and the others are hidden. A negative
// exceptRow matches no row, so the whole list gets the same state.
void LayerListCommands::setAllLayersHidden(bool hide, int exceptRow)
{
    UndoManager &undo = *appState().undoManager;
    undo.beginGroup();
    undo.setGroupName(hide ? mwText("Hide all cut layers") : mwText("Show all cut layers"));
    const QList<CutSetting *> layers = rowLayers();
    for (int row = 0; row < layers.size(); ++row) {
        CutSetting *l = layers.at(row);
        if (!l)
            continue;
        if (row == exceptRow) {
            // Layers already in the wanted state get no command, which keeps the undo step down to
            // real changes.
            if (l->hide == hide)
                undo.push(new UndoChangeCutSetting(l, CutProp_Hide, !hide, 0));
        } else if (l->hide != hide) {
            undo.push(new UndoChangeCutSetting(l, CutProp_Hide, hide, 0));
        }
    }
    undo.endGroup();
}

// The output counterpart of setAllLayersHidden, with tool layers left out. exceptRow is still a
// row of the list with the tool rows counted; if it names a tool row, the remaining layers are
// switched and none is excepted.
void LayerListCommands::setAllLayersOutput(bool output, int exceptRow)
{
    UndoManager &undo = *appState().undoManager;
    undo.beginGroup();
    undo.setGroupName(output ? mwText("Enable all cut layers") : mwText("Disable all cut layers"));
    const QList<CutSetting *> layers = rowLayers();
    for (int row = 0; row < layers.size(); ++row) {
        CutSetting *l = layers.at(row);
        if (!l || l->isTool())
            continue;
        if (row == exceptRow) {
            if (l->doOutput == output)
                undo.push(new UndoChangeCutSetting(l, CutProp_DoOutput, !output, 0));
        } else if (l->doOutput != output) {
            undo.push(new UndoChangeCutSetting(l, CutProp_DoOutput, output, 0));
        }
    }
    undo.endGroup();
}

// Shared loop of the invert and air commands. value answers for one layer: a negative number
// leaves it alone, 0 sets the property to false, a positive number sets it to true.
void LayerListCommands::pushBulk(const QString &groupName, int property, bool skipTools,
                                 const std::function<int(CutSetting *)> &value)
{
    UndoManager &undo = *appState().undoManager;
    undo.beginGroup();
    undo.setGroupName(groupName);
    for (CutSetting *l : rowLayers()) {
        // Skipping layers without sub-layers is what lets the callbacks read subLayer(0) without a
        // check of their own.
        if (!l || (skipTools && l->isTool()) || l->subLayerCount() == 0)
            continue;
        const int v = value(l);
        if (v >= 0)
            undo.push(new UndoChangeCutSetting(l, property, v != 0, 0));
    }
    undo.endGroup();
}

void LayerListCommands::on_actionInvert_enabled_cut_layers_triggered()
{
    pushBulk(mwText("Invert enabled cut layers"), CutProp_DoOutput, true,
             [](CutSetting *l) { return l->doOutput ? 0 : 1; });
}

void LayerListCommands::on_actionInvert_visible_cut_layers_triggered()
{
    // Tool layers take part here, unlike in the output and air commands, since they can be hidden
    // too. A hidden layer yields 0, which clears CutProp_Hide and shows it.
    pushBulk(mwText("Invert visible cut layers"), CutProp_Hide, false, [](CutSetting *l) { return l->hide ? 0 : 1; });
}

void LayerListCommands::on_actionEnable_all_air_triggered()
{
    // Returns -1 where air is already on, so just the layers that really change enter the undo
    // step; the inverting command below has no such case.
    pushBulk(mwText("Enable all air assist"), CutProp_RunBlower, true,
             [](CutSetting *l) { return l->subLayer(0).runBlower ? -1 : 1; });
}

void LayerListCommands::on_actionDisable_all_air_triggered()
{
    pushBulk(mwText("Disable all air assist"), CutProp_RunBlower, true,
             [](CutSetting *l) { return l->subLayer(0).runBlower ? 0 : -1; });
}

void LayerListCommands::on_actionInvert_all_air_triggered()
{
    pushBulk(mwText("Invert all air assist"), CutProp_RunBlower, true,
             [](CutSetting *l) { return l->subLayer(0).runBlower ? 0 : 1; });
}

void LayerListCommands::IncLayerPriority()
{
    CutSetting *layer = m_panel->selectedCutSetting();
    // Priorities run from 0 to the row count less one. With four rows a layer at 3 stays, since 4
    // < 4 fails; one at 2 moves to 3.
    if (layer && layer->priority + 1 < m_panel->tvCutSettings->topLevelItemCount())
        appState().undoManager->push(new UndoChangeCutPriority(layer, layer->priority + 1));
}

void LayerListCommands::DecLayerPriority()
{
    CutSetting *layer = m_panel->selectedCutSetting();
    // A layer at priority 0 is already first and is left there, without an undo step.
    if (layer && layer->priority - 1 >= 0)
        appState().undoManager->push(new UndoChangeCutPriority(layer, layer->priority - 1));
}

void LayerListCommands::on_tvCutSettings_itemMoved(int oldRow, int newRow)
{
    // By the time of this call the tree already holds the item at newRow, so the layer is read
    // from there, and the row number becomes its priority.
    Q_UNUSED(oldRow)
    CutSetting *layer = layerOfItem(m_panel->tvCutSettings->topLevelItem(newRow));
    if (layer)
        appState().undoManager->push(new UndoChangeCutPriority(layer, newRow));
}

// Orders the used layers by rank, then by type within a rank, and pushes the new priorities as one
// command. The sorting works on a local list; the layers themselves are changed through the undo
// command.
void LayerListCommands::sortCutsLast()
{
    QList<CutSetting *> layers = usedLayers();
    std::stable_sort(layers.begin(), layers.end(), [](const CutSetting *a, const CutSetting *b) {
        return sortRank(firstType(a)) < sortRank(firstType(b));
    });
    // Within one rank only layers of the same type are compared; each type
    // is ordered among the places its layers already hold, so the order is
    // well defined even when fills and images share a rank.
    for (int start = 0; start < layers.size();) {
        // Finds the run of layers with equal rank, from start up to but not including end. The
        // layer at start matches itself, so end moves at least one place and the outer loop
        // advances.
        int end = start;
        while (end < layers.size() && sortRank(firstType(layers.at(end))) == sortRank(firstType(layers.at(start))))
            ++end;
        QList<qint32> types;
        for (int i = start; i < end; ++i) {
            if (!types.contains(firstType(layers.at(i))))
                types.append(firstType(layers.at(i)));
        }
        for (qint32 type : std::as_const(types)) {
            // Example for one type: a run of fill 5, image 2, fill 1 has fills at places 0 and 2.
            // Sorted by energy they return to those places, giving fill 1, image 2, fill 5; the
            // image keeps its place.
            QList<int> places;
            QList<CutSetting *> members;
            for (int i = start; i < end; ++i) {
                if (firstType(layers.at(i)) == type) {
                    places.append(i);
                    members.append(layers.at(i));
                }
            }
            // Tool layers are ordered by their palette index, since passes, power and speed are no
            // measure for them.
            if (type == CutType_Tool) {
                std::stable_sort(members.begin(), members.end(), [](const CutSetting *a, const CutSetting *b) {
                    return a->paletteIndex() < b->paletteIndex();
                });
            } else {
                std::stable_sort(members.begin(), members.end(), [](const CutSetting *a, const CutSetting *b) {
                    return sortEnergy(a) < sortEnergy(b);
                });
            }
            for (int k = 0; k < places.size(); ++k)
                layers[places.at(k)] = members.at(k);
        }
        start = end;
    }

    QList<CutSetting *> moved;
    QList<qint32> positions;
    for (int i = 0; i < layers.size(); ++i) {
        // The place in the sorted list is the new priority. Sorted layers with priorities 0, 2, 1
        // give two entries, at positions 1 and 2; a list already in order pushes nothing.
        if (layers.at(i)->priority != i) {
            moved.append(layers.at(i));
            positions.append(i);
        }
    }
    if (!moved.isEmpty())
        appState().undoManager->push(new UndoChangeCutPriority_Bulk(moved, positions));
}

void LayerListCommands::on_pbDeleteLayer_clicked()
{
    CutSetting *layer = m_panel->selectedCutSetting();
    ProjectDocument *document = appState().document;
    // The layer's shapes may be a tool's preview copies.
    if (!layer || !document || !programEditCommandsAllowed())
        return;
    // With Shift held the condition stops at its first part, so the question is not shown and
    // deletion goes ahead.
    if (!(keyboardModifiers() & Qt::ShiftModifier)
        && !showAlertWarning(mwText("Delete Layer"),
                             mwText("Are you sure you want to delete this layer and all its objects?\n(Hold Shift "
                                    "when clicking the delete button to bypass this)"),
                             true, false, m_window))
        return;
    // Only the row's own shapes: the images of a colour are a row of their
    // own, apart from its vector shapes.
    deleteLayerShapes(*document, layer->paletteEntry, layer);
    LaserEvent::send(TextOrLayerEdited);
}

void LayerListCommands::on_pbCopyCut_clicked()
{
    CutSetting *layer = m_panel->selectedCutSetting();
    if (!layer || layer->isTool())
        return;
    AppState &state = appState();
    // Image and vector settings have a slot each, so copying one kind does not overwrite what was
    // copied from the other.
    if (layer->isImage())
        *state.copiedImageCut = *layer;
    else
        *state.copiedVectorCut = *layer;
}

void LayerListCommands::on_pbPasteCut_clicked()
{
    CutSetting *layer = m_panel->selectedCutSetting();
    if (!layer || layer->isTool())
        return;
    AppState &state = appState();
    // The kind of the target row picks the slot, not what was copied last. After copying an image
    // layer, a paste on a vector layer still takes the last vector settings.
    const CutSetting &source = layer->isImage() ? *state.copiedImageCut : *state.copiedVectorCut;
    state.undoManager->push(new UndoReplaceCutSetting(layer, source, true));
}

// Builds the menu for one row, or returns null when the row has no layer. The caller deletes the
// menu. The row number is stored in the connections, so the menu must be used before the rows
// change.
QMenu *LayerListCommands::buildRowContextMenu(int row)
{
    CutSetting *layer = layerOfItem(m_panel->tvCutSettings->topLevelItem(row));
    if (!layer)
        return nullptr;
    auto *menu = new QMenu(m_panel->tvCutSettings);
    UndoManager &undo = *appState().undoManager;
    if (!layer->isTool()) {
        QAction *output = menu->addAction(layer->doOutput ? mwText("Disable this layer") : mwText("Enable this layer"));
        // The label was fixed when the menu was built, but the toggle reads the layer again when
        // triggered. The captured reference is bound to the undo manager, not to a local object,
        // so it outlives this function.
        connect(output, &QAction::triggered, this, [layer, &undo] {
            undo.push(new UndoChangeCutSetting(layer, CutProp_DoOutput, !layer->doOutput, 0));
        });
        QAction *only = menu->addAction(mwText("Disable all layers but this one"));
        // Besides disabling the others, this enables the row itself if it was off; see exceptRow
        // in setAllLayersOutput.
        connect(only, &QAction::triggered, this, [this, row] { setAllLayersOutput(false, row); });
        menu->addSeparator();
    }
    QAction *show = menu->addAction(layer->hide ? mwText("Show this layer") : mwText("Hide this layer"));
    connect(show, &QAction::triggered, this,
            [layer, &undo] { undo.push(new UndoChangeCutSetting(layer, CutProp_Hide, !layer->hide, 0)); });
    QAction *hideOthers = menu->addAction(mwText("Hide all layers but this one"));
    connect(hideOthers, &QAction::triggered, this, [this, row] { setAllLayersHidden(true, row); });
    menu->addSeparator();
    // These two actions belong to the form. QMenu::addAction does not take ownership of an
    // existing action, so deleting the menu leaves them alive, while those created above with a
    // text go with it.
    menu->addAction(actionSelect_layer_vectors);
    menu->addAction(actionFlash_layer_shapes);
    return menu;
}

// Returns null for an empty list, which the caller takes as no menu to show. Otherwise the caller
// deletes the menu; the form's actions in it survive that.
QMenu *LayerListCommands::buildHeaderContextMenu()
{
    if (m_panel->tvCutSettings->topLevelItemCount() == 0)
        return nullptr;
    auto *menu = new QMenu(m_panel->tvCutSettings);
    menu->addAction(actionEnable_all_cut_layers);
    menu->addAction(actionDisable_all_cut_layers);
    menu->addAction(actionInvert_enabled_cut_layers);
    menu->addSeparator();
    menu->addAction(actionShow_all_cut_layers);
    menu->addAction(actionHide_all_cut_layers);
    menu->addAction(actionInvert_visible_cut_layers);
    menu->addSeparator();
    // The air assist entries, with their separator, appear for non-galvo devices only.
    if (nonGalvoDevice) {
        menu->addAction(actionEnable_all_air);
        menu->addAction(actionDisable_all_air);
        menu->addAction(actionInvert_all_air);
        menu->addSeparator();
    }
    menu->addAction(actionSort_Cuts_Last);
    return menu;
}

void LayerListCommands::on_tvCutSettings_customContextMenuRequested(const QPoint &pos)
{
    QTreeWidget *tv = m_panel->tvCutSettings;
    QTreeWidgetItem *item = tv->itemAt(pos);
    if (!item)
        return;
    QMenu *menu = buildRowContextMenu(tv->indexOfTopLevelItem(item));
    if (!menu)
        return;
    // exec blocks until the menu closes and the chosen action has been triggered, so the menu can
    // be deleted directly afterwards.
    menu->exec(QCursor::pos());
    delete menu;
}

void LayerListCommands::cutSettingsHeader_customContextMenuRequested(const QPoint &pos)
{
    Q_UNUSED(pos)
    QMenu *menu = buildHeaderContextMenu();
    if (!menu)
        return;
    menu->exec(QCursor::pos());
    delete menu;
}

void LayerListCommands::on_actionFlash_layer_shapes_triggered()
{
    if (EditWindow *canvas = programCanvas())
        canvas->setFlashLayer(m_panel->selectedCutSetting(), EditWindow::kFlashTicks);
}

// Opens the layer editor on the clicked row and turns its accepted result into one undo step. The
// editor gets the non-tool layers together, so a change to a neighbouring layer made in the same
// session is part of that step.
void LayerListCommands::on_tvCutSettings_doubleClicked(const QModelIndex &index)
{
    AppState &state = appState();
    Protocol *protocol = state.protocol;
    if (!protocol) {
        showAlertWarning(mwText("No device selected"),
                         mwText("You cannot change layer settings without a device selected"), false, false,
                         m_window);
        return;
    }
    QTreeWidget *tv = m_panel->tvCutSettings;
    CutSetting *clicked = layerOfItem(tv->topLevelItem(index.row()));
    // The result may change the tabs of the layers' shapes, which may be a
    // tool's preview copies.
    if (!clicked || clicked->isTool() || !programEditCommandsAllowed())
        return;

    QList<CutSetting *> layers;
    // Runs parallel to layers: entry i holds the shapes of layer i. It is gathered before the
    // editor opens and used again for the commands afterwards.
    QList<QList<Shape *>> layerShapes;
    QList<Shape *> allShapes;
    for (CutSetting *l : rowLayers()) {
        if (!l || l->isTool())
            continue;
        layers.append(l);
        layerShapes.append(shapesOfLayerRecord(l));
        allShapes += layerShapes.last();
    }
    // The start position counts within the filtered list, not the rows. With rows A, tool, B and a
    // double click on B, the row is 2 but start is 1.
    const int start = int(layers.indexOf(clicked));
    // Read once, so that switching the tab editing mode on and off again depends on the same value
    // even if the preference changes while the editor is open.
    const bool simpleMode = state.prefs && state.prefs->simpleMode;
    if (!simpleMode) {
        for (Shape *s : std::as_const(allShapes))
            s->setEditingTabMode(true, true);
    }

    QList<CutSetting> copies;
    const bool accepted = protocol->isGalvo() ? runLayerEditor<CutSettingEditGalvo>(m_window, layers, start, protocol, copies)
                                              : runLayerEditor<CutSettingEdit>(m_window, layers, start, protocol, copies);

    // Snapshots and tab editing mode are ended before the result is examined, so a cancelled
    // editor leaves neither behind.
    for (CutSetting *l : std::as_const(layers))
        l->resetTabSnapshot();
    if (!simpleMode) {
        for (Shape *s : std::as_const(allShapes))
            s->setEditingTabMode(false, false);
    }
    if (!accepted || copies.size() != layers.size())
        return;
    // This pass looks for a difference before the group is opened; accepting the editor without a
    // change therefore adds no undo step.
    bool anyChange = false;
    for (int i = 0; i < layers.size() && !anyChange; ++i)
        anyChange = !layers.at(i)->diffFields(copies.at(i)).isEmpty();
    if (!anyChange)
        return;

    UndoManager &undo = *state.undoManager;
    undo.beginGroup();
    undo.setGroupName(QStringLiteral("Change cut settings"));
    for (int i = 0; i < layers.size(); ++i) {
        CutSetting *layer = layers.at(i);
        // A copy of its own, because updateTabsFlag may alter it below, and the closing comparison
        // must use the record as it was pushed.
        CutSetting copy = copies.at(i);
        // Taken before the first push and kept: the commands can change the layer, yet the tab and
        // event decisions further down need to know what the user changed.
        const QList<qint32> diff = layer->diffFields(copy);
        if (diff.isEmpty())
            continue;
        const QList<Shape *> &shapes = layerShapes.at(i);
        for (Shape *s : shapes)
            s->markChanged();
        if (needsWholeRecord(diff, *layer, copy)) {
            copy.updateTabsFlag();
            undo.push(new UndoReplaceCutSetting(layer, copy, false));
        } else {
            for (qint32 id : diff) {
                // needsWholeRecord has already diverted the other ids without a command, so
                // CutProp_TabsReset is the one that can end up here; the removal of tabs below
                // deals with it.
                if (!hasFieldCommand(id)) {
                    qDebug() << "CutSetting undo gen - shouldn't get here : prop:" << id;
                    continue;
                }
                undo.push(UndoChangeCutSetting::fromRecord(layer, id, copy, 0));
            }
        }
        if (diff.contains(CutProp_TabsReset)) {
            for (Shape *s : shapes)
                undo.push(new UndoChangeTabs(s, UndoChangeTabs::RemoveAllTabs, Point2(), false));
        }
        if (diff.contains(CutProp_ManualTabs)) {
            undo.push(new UndoChangeTabType(shapes, !layer->manualTabs));
        } else if (diff.contains(CutProp_TabGroup)) {
            for (Shape *s : shapes)
                s->markChanged();
        }
        // The tab commands may have changed the layer on the way (removing
        // all tabs switches its tabs off): the step ends on the edited
        // record, on redo as well.
        QList<qint32> left = layer->diffFields(copy);
        // The reset is carried out by the RemoveAllTabs commands, so a difference in that field
        // alone must not cause another replacement of the record.
        left.removeAll(CutProp_TabsReset);
        if (!left.isEmpty())
            undo.push(new UndoReplaceCutSetting(layer, copy, false));
        *layer = copy;
        // A different number of sub-layers is announced as a change of the layer list as a whole;
        // other edits name just the layer concerned.
        if (diff.contains(CutProp_SubLayerCount))
            LaserEvent::send(LayersChanged);
        else
            LaserEvent_Arg::send(LayerSettingsChanged, layer);
    }
    undo.endGroup();
}
