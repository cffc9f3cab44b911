// The Material Library dock: the tree of materials, thicknesses and entries
// and the actions on entries.

#include "ui/docks/cutlibrary/cutlibrarywidget.h"

#include "ui_cutlibrarywidget.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutlibrary.h"
#include "model/undo/undolayercommands.h"
#include "model/undo/undomanager.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/cutsettings/cutsettingedit.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/docks/cutlibrary/cutlibraryhost.h"
#include "ui/machine/keyboardmodifiers.h"

#include <QColor>
#include <QPalette>
#include <QTreeWidget>

#include <cmath>

namespace {

// Dereferences the shared library pointer without testing it, so a library must be present.
// rebuildTree and selectedEntry test the pointer first because they can run when there is none.
CutLibrary &current()
{
    return *appState().cutLibrary;
}

int firstType(const CutSetting &setting)
{
    // The first sublayer stands for the whole setting. A setting with no sublayers counts as a
    // line, so callers get a type without testing for that case.
    return setting.subLayerCount() > 0 ? setting.subLayer(0).type : CutType_Line;
}

QString noThicknessText(const CutLibraryEntry *entry)
{
    // This text is the label of a no-thickness item and also the key findOrCreateItem searches by.
    // Entries of one material with different titles therefore get separate items, and untitled
    // ones share one.
    return entry->noThickTitle.isEmpty() ? CutLibraryWidget::tr("(no thickness)") : entry->noThickTitle;
}

// Binary search over [first, last) of parent's children (the top level for
// a null parent); answers the position where an item compared equal, or
// where one would be inserted, and whether it was found.
template <class Less, class Equal>
int searchChildren(QTreeWidget *tree, QTreeWidgetItem *parent, int first, int last, Less less, Equal equal,
                   bool &found)
{
    // Both callbacks must follow the order the children already stand in, or the halving below
    // skips the wrong side.
    auto at = [&](int i) { return parent ? parent->child(i) : tree->topLevelItem(i); };
    found = false;
    int lo = first;
    int hi = last;
    // With children at 1, 3 and 6 and a search for 4: mid is 1 and 3 is less, so lo becomes 2;
    // then mid is 2 and 6 is not less, so hi becomes 2. The answer is 2, not found, and inserting
    // there puts 4 between 3 and 6.
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        QTreeWidgetItem *item = at(mid);
        if (equal(item)) {
            found = true;
            return mid;
        }
        if (less(item))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

bool hasFloat(const QTreeWidgetItem *item)
{
    // The type of the user data tells the levels apart: thickness items hold a float, entry items
    // an int id, and material items nothing.
    const QVariant data = item->data(0, Qt::UserRole);
    return data.isValid() && data.typeId() == QMetaType::Float;
}

bool isNoThicknessItem(const QTreeWidgetItem *item)
{
    // A negative thickness means "none"; such items sort ahead of the real thicknesses under their
    // material.
    return hasFloat(item) && item->data(0, Qt::UserRole).toFloat() < 0.0f;
}

} // namespace

// ---- texts ----

QString CutLibraryWidget::formatInchFraction(double value)
{
    // Whole inches are tested first, so 2.0 gives "2 in". The tolerance absorbs float rounding
    // left from converting millimetres.
    const double whole = std::round(value);
    if (std::fabs(value - whole) < 1e-6)
        return QString::asprintf("%d in", int(whole));
    // Rising denominators make the first match the one in lowest terms: 0.25 fails at 1/2 and
    // matches 1/4 before 2/8 is tried. Numerators stay below the denominator, so 1.5 matches
    // nothing and the caller falls back to decimals.
    for (int denominator : {2, 4, 8, 16, 32, 64}) {
        for (int numerator = 1; numerator < denominator; ++numerator) {
            if (std::fabs(value - double(numerator) / denominator) < 1e-6)
                return QString::asprintf("%d/%d in", numerator, denominator);
        }
    }
    return QString();
}

QString CutLibraryWidget::thicknessText(float thickness)
{
    const Units &units = appState().uiUnits;
    const double value = double(thickness) * double(units.lengthFactor);
    // Modes 0 and 1 are shown as millimetres and higher modes as inches; setThicknessRanges splits
    // them the same way. 3 mm reads "3.00mm", while 0.1 inch, which is no 64th, reads "0.1000 in".
    if (units.mode <= 1)
        return QString::asprintf("%1.2fmm", value);
    const QString fraction = formatInchFraction(value);
    return fraction.isEmpty() ? QString::asprintf("%1.4f in", value) : fraction;
}

// ---- the tree ----

QTreeWidgetItem *CutLibraryWidget::findOrCreateItem(QTreeWidgetItem *parent, const CutLibraryEntry *entry, int level,
                                                    bool create, bool expand)
{
    // Level 0 matches the material, 1 the thickness and any other the description. Lookup and
    // insertion share the same comparisons, which keeps the siblings sorted as the binary search
    // needs. Changing a comparison for one purpose only would make existing items unfindable.
    QTreeWidget *tree = form->twCuts;
    const int count = parent ? parent->childCount() : tree->topLevelItemCount();
    auto at = [&](int i) { return parent ? parent->child(i) : tree->topLevelItem(i); };
    int position = 0;
    bool found = false;
    QString text;

    if (level == 0) {
        text = entry->material;
        position = searchChildren(
            tree, parent, 0, count, [&](QTreeWidgetItem *item) { return item->text(0) < text; },
            [&](QTreeWidgetItem *item) { return item->text(0) == text; }, found);
    } else if (level == 1) {
        // Thickness siblings form two sorted runs: no-thickness items by title, then real
        // thicknesses by value. For "etch", "through", 3 mm, 6 mm, leading is 2, so titles are
        // searched in positions 0 to 1 and values in 2 to 3. One search over both runs would
        // compare unlike keys.
        int leading = 0;
        while (leading < count && isNoThicknessItem(at(leading)))
            ++leading;
        if (entry->thickness < 0.0f) {
            text = noThicknessText(entry);
            position = searchChildren(
                tree, parent, 0, leading, [&](QTreeWidgetItem *item) { return item->text(0) < text; },
                [&](QTreeWidgetItem *item) { return item->text(0) == text; }, found);
        } else {
            // Values are compared in stored millimetres, not as shown. 3.001 and 3.002 both read
            // "3.00mm" yet keep separate items, and a change of display units leaves the order
            // valid. Exact equality works because an item holds the very float of the entry that
            // created it.
            const float thickness = entry->thickness;
            text = thicknessText(thickness);
            position = searchChildren(
                tree, parent, leading, count,
                [&](QTreeWidgetItem *item) { return item->data(0, Qt::UserRole).toFloat() < thickness; },
                [&](QTreeWidgetItem *item) { return item->data(0, Qt::UserRole).toFloat() == thickness; }, found);
        }
    } else {
        // Within one thickness the description is the only key. Inserting an entry whose material,
        // thickness and description are already in the tree reuses that row.
        text = entry->description;
        position = searchChildren(
            tree, parent, 0, count, [&](QTreeWidgetItem *item) { return item->text(0) < text; },
            [&](QTreeWidgetItem *item) { return item->text(0) == text; }, found);
    }

    if (found)
        return at(position);
    if (!create)
        return nullptr;
    // A new item carries only its text. The caller must add the user data, because later searches
    // and selectedEntry read it.
    auto *item = new QTreeWidgetItem;
    item->setText(0, text);
    if (parent)
        parent->insertChild(position, item);
    else
        tree->insertTopLevelItem(position, item);
    // Qt applies the expanded state only to an item already in a tree, so this follows the
    // insertion. Items that were found rather than created keep the state the user gave them.
    item->setExpanded(expand);
    return item;
}

QIcon CutLibraryWidget::entryIcon(const CutLibraryEntry *entry) const
{
    // Types other than line and image share the fill icon.
    switch (firstType(entry->settings)) {
    case CutType_Line:
        return m_iconLine;
    case CutType_Image:
        return m_iconImage;
    default:
        return m_iconFill;
    }
}

void CutLibraryWidget::setEntryItem(QTreeWidgetItem *item, const CutLibraryEntry *entry)
{
    if (entry->locked) {
        const QColor window = form->twCuts->palette().color(QPalette::Window);
        item->setBackground(0, window.darker(106));
    } else {
        // Items are reused, so the background has to be reset when the entry is not locked.
        item->setBackground(0, QBrush());
    }
    item->setText(0, entry->description);
    // The cast makes the stored variant an Int, the type selectedEntry tests for to recognise an
    // entry row.
    item->setData(0, Qt::UserRole, int(entry->id));
    item->setIcon(0, entryIcon(entry));
}

QTreeWidgetItem *CutLibraryWidget::insertEntryItem(CutLibraryEntry *entry, bool select, bool expand)
{
    if (!entry)
        return nullptr;
    QTreeWidgetItem *material = findOrCreateItem(nullptr, entry, 0, true, expand);
    QTreeWidgetItem *thickness = findOrCreateItem(material, entry, 1, true, expand);
    // Set only on a fresh item, and before any sibling is searched for: findOrCreateItem reads
    // this value to tell the two runs apart and to order the second one.
    if (!thickness->data(0, Qt::UserRole).isValid())
        thickness->setData(0, Qt::UserRole, entry->thickness);
    QTreeWidgetItem *item = findOrCreateItem(thickness, entry, 2, true, expand);
    setEntryItem(item, entry);
    item->setSelected(select);
    return item;
}

QTreeWidgetItem *CutLibraryWidget::findEntryItem(const CutLibraryEntry *entry) const
{
    if (!entry)
        return nullptr;
    // The search goes by the entry's present material, thickness and description, not its id, so
    // call this before any of them change. The const_cast changes nothing in the tree, since
    // create is false at each level.
    auto *self = const_cast<CutLibraryWidget *>(this);
    QTreeWidgetItem *material = self->findOrCreateItem(nullptr, entry, 0, false, false);
    QTreeWidgetItem *thickness = material ? self->findOrCreateItem(material, entry, 1, false, false) : nullptr;
    return thickness ? self->findOrCreateItem(thickness, entry, 2, false, false) : nullptr;
}

void CutLibraryWidget::rebuildTree(bool expanded)
{
    QTreeWidget *tree = form->twCuts;
    // Clearing and refilling would otherwise refresh the buttons for half-built states. The
    // earlier blocking state is put back, not simply switched off, and the refresh is then made
    // once by hand.
    const bool blocked = tree->blockSignals(true);
    tree->clear();
    if (appState().cutLibrary) {
        for (CutLibraryEntry *entry : current().entries())
            insertEntryItem(entry, false, expanded);
    }
    tree->blockSignals(blocked);
    on_twCuts_itemSelectionChanged();
}

void CutLibraryWidget::pruneEmptyItems()
{
    QTreeWidget *tree = form->twCuts;
    // Both loops run backwards because deleting an item takes it out of its parent and shifts
    // those after it. Thicknesses go first, so a material that loses its last one is removed in
    // the same pass.
    for (int m = tree->topLevelItemCount() - 1; m >= 0; --m) {
        QTreeWidgetItem *material = tree->topLevelItem(m);
        for (int t = material->childCount() - 1; t >= 0; --t) {
            if (material->child(t)->childCount() == 0)
                delete material->child(t);
        }
        if (material->childCount() == 0)
            delete material;
    }
}

void CutLibraryWidget::refreshThicknessTexts()
{
    QTreeWidget *tree = form->twCuts;
    for (int m = 0; m < tree->topLevelItemCount(); ++m) {
        QTreeWidgetItem *material = tree->topLevelItem(m);
        for (int t = 0; t < material->childCount(); ++t) {
            QTreeWidgetItem *item = material->child(t);
            // No-thickness items show a title, which does not depend on the units, so they are
            // left alone. Only texts change here; the stored millimetres, and with them the order,
            // stay.
            if (hasFloat(item) && item->data(0, Qt::UserRole).toFloat() >= 0.0f)
                item->setText(0, thicknessText(item->data(0, Qt::UserRole).toFloat()));
        }
    }
}

void CutLibraryWidget::setThicknessRanges()
{
    QNumEntry *entry = form->neThickness;
    // Each unit mode gets its own range, 0 to 300 and 0 to 12, before the mode is chosen below.
    entry->setRange(0.0f, 300.0f, 1.0f, 2, 0);
    entry->setRange(0.0f, 12.0f, 0.125f, 4, 1);
    entry->setUnitMode(appState().uiUnits.mode > 1 ? 1 : 0);
}

void CutLibraryWidget::applyUnits()
{
    // The tree is relabelled in place instead of rebuilt, so selection and expanded items survive
    // a change of units.
    setThicknessRanges();
    form->lblUnits->setText(appState().uiUnits.lengthAbbrev);
    refreshThicknessTexts();
}

CutLibraryEntry *CutLibraryWidget::selectedEntry() const
{
    if (!appState().cutLibrary)
        return nullptr;
    const QList<QTreeWidgetItem *> selected = form->twCuts->selectedItems();
    if (selected.isEmpty())
        return nullptr;
    // Only entry rows hold an Int. A selected material has no data and a selected thickness holds
    // a float, so both answer null.
    const QVariant data = selected.first()->data(0, Qt::UserRole);
    if (data.typeId() != QMetaType::Int)
        return nullptr;
    // The tree stores ids rather than pointers, so the entry is looked up afresh on each call.
    return current().entryById(data.toInt());
}

// ---- button states ----

void CutLibraryWidget::on_twCuts_itemSelectionChanged()
{
    CutSetting *layer = m_host ? m_host->selectedCutSetting() : nullptr;
    // A tool layer is treated like no layer at all, which disables Create, Assign and Link
    // together.
    if (layer && firstType(*layer) == CutType_Tool)
        layer = nullptr;
    form->pbCreate->setEnabled(layer != nullptr);
    const CutLibraryEntry *entry = selectedEntry();
    const bool editable = entry && !entry->locked;
    // Image goes only with image, but the other kinds mix: a line layer with a fill entry compares
    // false with false and is compatible. A locked entry can still be assigned, linked and
    // duplicated; only changing or deleting it is barred.
    const bool compatible =
        layer && entry && ((firstType(*layer) == CutType_Image) == (firstType(entry->settings) == CutType_Image));
    form->pbAssign->setEnabled(compatible);
    form->pbLink->setEnabled(compatible);
    form->pbEditDesc->setEnabled(editable);
    form->pbEditMat->setEnabled(editable);
    form->pbDelete->setEnabled(editable);
    form->pbDuplicate->setEnabled(entry != nullptr);
}

// ---- creating and editing names ----

void CutLibraryWidget::on_pbCreate_clicked()
{
    CutSetting *layer = m_host ? m_host->selectedCutSetting() : nullptr;
    if (!layer || firstType(*layer) == CutType_Tool)
        return;
    // The settings are copied now, so choosing another layer while the names are typed does not
    // change what finishCreate stores.
    pendingSettings = *layer;
    editMode = 1;
    form->swPanes->setCurrentWidget(form->pgEdit);
    // Images and fills start out without a thickness, other layers with one. The user can still
    // change the check box before pressing OK.
    const bool noThickness = firstType(*layer) == CutType_Image || layer->hasFill();
    form->cbNoThickness->setChecked(noThickness);
    if (noThickness)
        form->neThickness->setValueInUnits(-1.0f, 0);
    form->neThickness->setEnabled(!noThickness);
    setTitleEnabled(noThickness);
}

void CutLibraryWidget::on_cbNoThickness_clicked(bool checked)
{
    form->neThickness->setEnabled(!checked);
    setTitleEnabled(checked);
}

// Only an entry without thickness has a title (it stands where the thickness
// would); the greyed field says so, and keeps what was typed for when No
// Thickness is checked again.
void CutLibraryWidget::setTitleEnabled(bool on)
{
    form->leNoThickTitle->setEnabled(on);
    form->lblNoThickTitle->setEnabled(on);
    form->leNoThickTitle->setPlaceholderText(on ? QString() : tr("Only with No Thickness"));
    const QString why = tr("A title is shown in place of the thickness: check No Thickness to give one.");
    form->leNoThickTitle->setToolTip(on ? tr("Short description of the cut (light etch, cut through, etc)") : why);
    form->lblNoThickTitle->setToolTip(on ? QString() : why);
}

void CutLibraryWidget::on_pbEditDesc_clicked()
{
    CutLibraryEntry *entry = selectedEntry();
    if (!entry || entry->locked)
        return;
    // No entry is remembered here; on_pbOK_clicked asks for the selected one again when the edit
    // is confirmed.
    editMode = 2;
    form->leMaterial->setText(entry->material);
    const bool noThickness = entry->thickness < 0.0f;
    form->cbNoThickness->setChecked(noThickness);
    form->neThickness->setEnabled(!noThickness);
    form->neThickness->setValueInUnits(entry->thickness, 0);
    setTitleEnabled(noThickness);
    form->leNoThickTitle->setText(entry->noThickTitle);
    form->leDescription->setText(entry->description);
    form->swPanes->setCurrentWidget(form->pgEdit);
}

void CutLibraryWidget::finishCreate()
{
    const QString name = form->leMaterial->text().trimmed();
    float thickness = form->neThickness->valueInUnits(0, false);
    QString title;
    // The check box overrules the number field: -1 is the stored mark for no thickness, and a
    // title is taken only in that case.
    if (form->cbNoThickness->isChecked()) {
        thickness = -1.0f;
        title = form->leNoThickTitle->text().trimmed();
    }
    const QString description = form->leDescription->text().trimmed();
    // Both names need at least two characters after trimming, so " A " counts as one and is
    // refused.
    if (name.size() >= 2 && description.size() >= 2) {
        CutLibraryEntry *entry = current().addEntry(name, thickness, description, title, pendingSettings, false);
        insertEntryItem(entry, false, true);
        if (!current().path.isEmpty())
            saveLibrary(false);
        finishEdit();
        return;
    }
    // Accepting returns with the edit page, its mode and the pending settings untouched, so typing
    // can go on. Declining closes the page without adding an entry.
    if (showAlertWarning(tr("Missing name or description"),
                         tr("You have skipped either the material name or description. We need both.\nWould you like "
                            "to go back and fill in the missing info?"),
                         true, true, this))
        return;
    finishEdit();
}

void CutLibraryWidget::on_pbOK_clicked()
{
    if (editMode == 1) {
        finishCreate();
        return;
    }
    if (editMode == 2) {
        const QString name = form->leMaterial->text().trimmed();
        const QString description = form->leDescription->text().trimmed();
        const QString title = form->leNoThickTitle->text().trimmed();
        // Names that are too short leave the edit page open, with nothing changed and no message.
        if (name.size() < 2 || description.size() < 2)
            return;
        // The tree stays usable meanwhile: the entry selected now is renamed,
        // unless it is locked.
        CutLibraryEntry *entry = selectedEntry();
        if (entry && !entry->locked) {
            // The row must go before refileEntry runs, because findEntryItem searches by the old
            // names and could not find it afterwards. The entry was fetched earlier, since
            // deleting its row also drops the selection.
            delete findEntryItem(entry);
            float thickness = -1.0f;
            QString newTitle = title;
            if (!form->cbNoThickness->isChecked()) {
                thickness = form->neThickness->valueInUnits(0, false);
                // An entry with a thickness has no title, so whatever remains in the greyed field
                // is not stored.
                newTitle.clear();
            }
            current().refileEntry(entry, name, thickness, description, newTitle);
            // Inserting again puts the row at its new sorted place. A material or thickness
            // emptied by the move is removed by finishEdit.
            insertEntryItem(entry, false, true);
        }
    }
    finishEdit();
}

void CutLibraryWidget::on_leDescription_returnPressed()
{
    on_pbOK_clicked();
}

void CutLibraryWidget::finishEdit()
{
    form->swPanes->setCurrentWidget(form->pgButtons);
    editMode = 0;
    // Pruning waits until the entry has been inserted again, so parents it still uses are not
    // deleted and rebuilt, which would lose their expanded state.
    pruneEmptyItems();
    CutLibrary &library = current();
    library.modified = true;
    library.saveToOwnFile();
    // A library without a path is not passed to saveLibrary; its edits stay in memory, marked as
    // modified.
    if (!library.path.isEmpty())
        saveLibrary(false);
}

void CutLibraryWidget::on_pbCancel_clicked()
{
    // The typed names reach the library only on OK, so leaving the page is enough to drop them. An
    // entry made by Duplicate was added before the page opened, and it stays.
    form->swPanes->setCurrentWidget(form->pgButtons);
    editMode = 0;
}

// ---- cut settings, duplicates, deleting ----

void CutLibraryWidget::on_pbEditMat_clicked()
{
    CutLibraryEntry *entry = selectedEntry();
    if (!entry || entry->locked)
        return;
    Protocol *protocol = appState().protocol;
    CutSetting edited;
    bool accepted = false;
    // The protocol picks the editor class; with no protocol the standard editor is used. In both
    // branches the result is copied out of workingCopy before the dialog goes out of scope.
    if (protocol && protocol->isGalvo()) {
        auto editor = makeDialog<CutSettingEditGalvo>(this);
        editor->hideLayerButtons = true;
        editor->SetCutSetting(&entry->settings, protocol);
        accepted = execDialog(*editor) == QDialog::Accepted;
        if (accepted)
            edited = editor->workingCopy;
    } else {
        auto editor = makeDialog<CutSettingEdit>(this);
        editor->hideLayerButtons = true;
        editor->SetCutSetting(&entry->settings, protocol);
        accepted = execDialog(*editor) == QDialog::Accepted;
        if (accepted)
            edited = editor->workingCopy;
    }
    if (!accepted)
        return;
    // The entry keeps what makes it an entry: its own path as link path.
    entry->settings = edited;
    // The assignment above replaced the whole setting, link path included. applyEntryToLayer
    // copies this path to a layer when linking, so it has to name this entry again.
    entry->settings.linkPath = entry->path();
    // Output is switched on whatever the editor left, so a layer given this entry does not take
    // over a disabled state.
    entry->settings.doOutput = true;
    CutLibrary &library = current();
    library.modified = true;
    library.saveToOwnFile();
    const QList<QTreeWidgetItem *> selected = form->twCuts->selectedItems();
    // The edit may have changed the first sublayer's type, for example from line to fill, and the
    // icon follows that type. The names are unchanged, so the row stays where it is.
    if (!selected.isEmpty())
        selected.first()->setIcon(0, entryIcon(entry));
    if (!library.path.isEmpty())
        saveLibrary(false);
    LaserEvent::send(LayersChanged);
}

void CutLibraryWidget::on_twCuts_itemDoubleClicked(QTreeWidgetItem *, int)
{
    // The clicked item is ignored in favour of the selection. On a material or thickness row there
    // is no selected entry, so no editor opens.
    const CutLibraryEntry *entry = selectedEntry();
    if (entry && !entry->locked)
        on_pbEditMat_clicked();
}

void CutLibraryWidget::on_pbDuplicate_clicked()
{
    CutLibraryEntry *entry = selectedEntry();
    if (!entry)
        return;
    CutLibrary &library = current();
    // The copy is in the library before it is named: "Cut" becomes "Cut_copy", and cancelling the
    // edit page that follows does not remove it.
    CutLibraryEntry *copy = library.addEntry(entry->material, entry->thickness, entry->description + QStringLiteral("_copy"),
                                             entry->noThickTitle, entry->settings, false);
    // selectedEntry takes the first selected row, so the old selection must be cleared before the
    // copy is selected. Otherwise the edit page could open on the original.
    form->twCuts->clearSelection();
    insertEntryItem(copy, true, true);
    on_pbEditDesc_clicked();
    pruneEmptyItems();
    if (!library.path.isEmpty())
        saveLibrary(false);
}

void CutLibraryWidget::on_pbDelete_clicked()
{
    CutLibraryEntry *entry = selectedEntry();
    if (!entry || entry->locked)
        return;
    const bool shift = heldKeyboardModifiers().testFlag(Qt::ShiftModifier);
    if (shift
        || showAlertWarning(tr("Delete Library Entry"),
                            tr("Are you sure you want to delete this entry? (press Shift to bypass this message)"), true,
                            false, this)) {
        // The row is removed while the entry still exists, because findEntryItem reads its names.
        // After removeEntry the pointer must not be used.
        delete findEntryItem(entry);
        CutLibrary &library = current();
        library.removeEntry(entry->id);
        library.modified = true;
        library.saveToOwnFile();
        pruneEmptyItems();
        if (!library.path.isEmpty())
            saveLibrary(false);
    }
    LaserEvent::send(ShapesAddedOrRemoved);
    LaserEvent::send(LayersChanged);
}

// ---- assign and link ----

void CutLibraryWidget::applyEntryToLayer(bool link)
{
    CutLibraryEntry *entry = selectedEntry();
    CutSetting *layer = m_host ? m_host->selectedCutSetting() : nullptr;
    if (!entry || !layer || firstType(*layer) == CutType_Tool)
        return;
    // Repeats the pairing rule of the buttons: both sides are images or neither is. A fill entry
    // passes for a line layer, an image entry does not.
    const bool layerImage = firstType(*layer) == CutType_Image;
    const int entryType = firstType(entry->settings);
    if (!layerImage && entryType == CutType_Image)
        return;
    if (layerImage && entryType != firstType(*layer))
        return;
    // Works on a copy, so clearing the link path for Assign leaves the library entry's own path
    // intact. With Link the path stays, and it is what ties the layer to the entry.
    CutSetting settings(entry->settings);
    if (!link)
        settings.linkPath.clear();

    UndoManager *undo = appState().undoManager;
    // The change is made only through undo commands, so without an undo manager the layer is left
    // as it was.
    if (!undo)
        return;
    // Grouping makes the new settings and the material height a single undo step. Each path after
    // this point must reach endGroup.
    undo->beginGroup();
    // Named for the whole step: unnamed, it would take the height's name.
    undo->setGroupName(link ? tr("Link with cut library") : tr("Assign from cut library"));
    undo->push(new UndoReplaceCutSetting(layer, settings, true));
    // An entry without thickness leaves the document's material height alone. Otherwise the old
    // height is read before the command is pushed, so that undo can restore it; it is 0 when there
    // is no document.
    if (entry->thickness != -1.0f) {
        const ProjectDocument *document = appState().document;
        const float oldHeight = document ? document->materialHeight : 0.0f;
        undo->push(new UndoEditMaterialHeight(entry->thickness, oldHeight));
    }
    undo->endGroup();
}

void CutLibraryWidget::on_pbAssign_clicked()
{
    applyEntryToLayer(false);
}

void CutLibraryWidget::on_pbLink_clicked()
{
    applyEntryToLayer(true);
}

// The merge is in cutlibrarywidget_merge.cpp.
