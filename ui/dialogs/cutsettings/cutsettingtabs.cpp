// The tabs group of both editors. Its fields act at once on the document
// layer's live tab copy, which the canvas draws while the editor is open;
// the layer's own tab settings change only with OK.

#include "ui/dialogs/cutsettings/cutsettingedit.h"

#include "ui/dialogs/cutsettings/cutsettingfields.h"
#include "ui_cutsettingedit.h"
#include "ui_cutsettingeditgalvo.h"

#include "app/core/laserevent.h"
#include "model/document/projectdocument.h"
#include "model/shapes/shape.h"
#include "ui/alerts/alertbox.h"

using namespace cutsettings;

namespace {

// The document layer of the current row, whose live copy the fields edit.
template <class Dialog>
CutSetting *documentLayer(const Dialog &d)
{
    // Rows of layerTargets match the rows of the palette. A current row outside the list, such as
    // -1, gives null, and the callers test for that before they write.
    return d.currentLayer >= 0 && d.currentLayer < d.layerTargets.size() ? d.layerTargets.at(d.currentLayer)
                                                                          : nullptr;
}

// Gives an empty list when there is no document or no layer, so callers can loop over the result
// without a test of their own.
QList<Shape *> shapesOf(const CutSetting *layer)
{
    const ProjectDocument *doc = appState().document;
    return doc && layer ? doc->shapesOnLayer(layer->paletteEntry) : QList<Shape *>();
}

// Used when a change to the live tab settings affects the shapes of a layer. Does nothing without
// a document or a layer.
void markShapesChanged(const CutSetting *layer)
{
    if (ProjectDocument *doc = appState().document; doc && layer)
        doc->markLayerShapesChanged(layer->paletteEntry);
}

void repaint()
{
    LaserEvent::send(RepaintCanvas);
}

// Sets which tab widgets can be used, from the state of the buttons alone. It changes no settings,
// so it may be called after any step that moved a button.
template <class Dialog>
void updateTabsUi(Dialog &d)
{
    auto *f = d.form;
    // With the group unchecked the widgets keep the state they had; they are brought up to date by
    // the next call with the group checked.
    if (!f->grp_Tabs->isChecked())
        return;
    const bool manual = f->rbTabsManual->isChecked();
    const bool spacing = f->rbTabUseSpacing->isChecked();
    // Spacing needs automatic tabs placed by spacing. With automatic, spacing chosen and the limit
    // unchecked, the spacing box is on and the maximum box off; choosing manual turns both off.
    f->sbTabSpacing->setEnabled(!manual && spacing);
    for (QWidget *w : {static_cast<QWidget *>(f->sbTabCount), static_cast<QWidget *>(f->rbTabUseSpacing),
                       static_cast<QWidget *>(f->rbTabUseCount), static_cast<QWidget *>(f->cbSkipInner)})
        w->setEnabled(!manual);
    f->cbTabsLimitMax->setEnabled(!manual && spacing);
    f->sbTabCountMax->setEnabled(!manual && spacing && f->cbTabsLimitMax->isChecked());
    // With even spacing the count is a minimum per shape.
    f->lblMinTabs->setText(spacing ? Dialog::tr("Min Tabs") : Dialog::tr("Tab Count"));
}

// Spacing from the tab size plus one unit up to its row's most, in the display unit;
// the value shown stays within the new range.
template <class Form>
void updateTabLimits(Form *f)
{
    const Units &u = displayUnits();
    // Read before the range changes, because a spin box pulls its value into a new range and the
    // user's figure would be lost.
    const double shown = f->sbTabSpacing->value();
    // Dividing by the length factor turns the displayed size into millimetres, the unit of the
    // limits. A tab of 2 mm asks for a spacing of at least 3 mm.
    const double sizeMm = f->sbTabSize->value() / double(u.lengthFactor);
    const CutFieldBounds row = boxBounds(CutEditor_Laser | CutEditor_Galvo, f->sbTabSpacing);
    const CutFieldBounds b = narrowedTo(row, {sizeMm + 1.0, row.high});
    u.setupLengthSpinBox(f->sbTabSpacing, b.low, b.high, 1.0, 2);
    // Putting the value back must not run the spacing slot from here. tabSizeChanged looks at the
    // box afterwards and stores a raised spacing itself.
    const QSignalBlocker block(f->sbTabSpacing);
    f->sbTabSpacing->setValue(shown);
}

// Copies the widgets for automatic tabs into the live settings in one go. It serves several
// controls, so it reads all of them and does not need to know which one was used.
template <class Dialog>
void tabsTypeChanged(Dialog &d)
{
    if (d.updating)
        return;
    auto *f = d.form;
    if (CutSetting *layer = documentLayer(d)) {
        TabSettings &live = layer->editingTabSettings;
        live.skipInnerTabs = f->cbSkipInner->isChecked();
        live.tabsUseSpacing = f->rbTabUseSpacing->isChecked();
        live.tabCount = f->sbTabCount->value();
        live.tabCountMax = f->sbTabCountMax->value();
        live.tabSpacing = float(f->sbTabSpacing->value() / double(displayUnits().lengthFactor));
        // The limit switch goes the other way, from the live settings to the box, since
        // limitMaxClicked is what changes it. Signals are blocked so that showing it sets off no
        // slot.
        const QSignalBlocker block(f->cbTabsLimitMax);
        f->cbTabsLimitMax->setChecked(live.limitMaxTabs);
        markShapesChanged(layer);
    }
    d.UpdateTabsUI();
    repaint();
}

// Switches between automatic and manual tabs. fromTool tells that the call does not come from the
// form's own buttons: the live settings and the shapes are then left alone and only the buttons
// are moved to manual.
template <class Dialog>
void tabGenChanged(Dialog &d, bool enabled, bool manual, bool fromTool)
{
    if (d.updating)
        return;
    auto *f = d.form;
    CutSetting *layer = documentLayer(d);
    const QList<Shape *> shapes = shapesOf(layer);
    if (!manual) {
        bool placed = false;
        // Only tabs placed by hand count. Automatic ones can be worked out again, so they need no
        // question.
        for (Shape *s : shapes)
            placed = placed || (s->activeTabsManual() && !s->activeTabs().isEmpty());
        // The question is asked only if there is something to lose; with no placed tabs the
        // right-hand side is not evaluated and no dialog appears.
        if (placed
            && !showAlertWarning(
                Dialog::tr("Switch to Automatic Tabs"),
                Dialog::tr("You already have manually placed tabs. Switching to automatic will remove them. Are you "
                           "sure?"),
                true, false, &d)) {
            // A refusal puts the button back to manual and leaves before any live setting or shape
            // has been touched.
            f->rbTabsManual->setChecked(true);
            return;
        }
        // Going automatic first brings spacing, counts and the skip switch into the live settings,
        // so the tabs are generated from what the form shows.
        d.TabsTypeChanged();
    }
    if (!fromTool) {
        if (layer) {
            layer->editingTabSettings.tabsEnabled = enabled;
            layer->editingTabSettings.manualTabs = manual;
        }
        for (Shape *s : shapes)
            s->setTabsEnabled(!manual);
    } else {
        const QSignalBlocker blockAuto(f->rbTabsAuto);
        const QSignalBlocker blockManual(f->rbTabsManual);
        // Both signals are blocked because these changes only show the new state and must not come
        // back in as a user's choice.
        f->rbTabsAuto->setChecked(false);
        f->rbTabsManual->setChecked(true);
    }
    d.UpdateTabsUI();
    repaint();
}

template <class Dialog>
void tabSizeChanged(Dialog &d, double value)
{
    if (d.updating)
        return;
    CutSetting *layer = documentLayer(d);
    const double L = double(displayUnits().lengthFactor);
    if (layer)
        layer->editingTabSettings.tabSize = float(value / L);
    // The limits are worked out from the size box, so this has to run before the spacing is
    // compared below.
    d.TabsUpdateLimits();
    // A size that passes the spacing lifts the spacing shown; the canvas
    // must not keep drawing the spacing below it.
    if (layer) {
        const float spacing = float(d.form->sbTabSpacing->value() / L);
        // Only a raised spacing is taken over. With a spacing of 4 mm and a new size of 5 mm the
        // box is lifted to 6 mm, and the live spacing follows from 4 to 6.
        if (spacing > layer->editingTabSettings.tabSpacing) {
            layer->editingTabSettings.tabSpacing = spacing;
            markShapesChanged(layer);
        }
    }
    repaint();
}

template <class Dialog>
void tabSpacingChanged(Dialog &d, double value)
{
    if (d.updating)
        return;
    if (CutSetting *layer = documentLayer(d)) {
        // The box shows display units, the live settings hold millimetres, hence the division.
        layer->editingTabSettings.tabSpacing = float(value / double(displayUnits().lengthFactor));
        markShapesChanged(layer);
    }
    repaint();
}

template <class Dialog>
void tabCountChanged(Dialog &d, int value)
{
    if (d.updating)
        return;
    if (CutSetting *layer = documentLayer(d)) {
        TabSettings &live = layer->editingTabSettings;
        live.tabCount = value;
        // The count must not pass the maximum while the limit is on: a count of 6 with a maximum
        // of 4 raises the maximum to 6. With the limit off the maximum is left alone.
        if (live.limitMaxTabs && value > live.tabCountMax) {
            live.tabCountMax = value;
            // Blocked so that the new maximum does not call tabCountMaxChanged in return.
            const QSignalBlocker block(d.form->sbTabCountMax);
            d.form->sbTabCountMax->setValue(value);
        }
        markShapesChanged(layer);
    }
    repaint();
}

template <class Dialog>
void tabCountMaxChanged(Dialog &d, int value)
{
    if (d.updating)
        return;
    if (CutSetting *layer = documentLayer(d)) {
        TabSettings &live = layer->editingTabSettings;
        live.tabCountMax = value;
        // The mirror of tabCountChanged: here the count gives way. A maximum of 3 with a count of
        // 5 lowers the count to 3, in the live settings and in the box.
        if (value < live.tabCount) {
            live.tabCount = value;
            const QSignalBlocker block(d.form->sbTabCount);
            d.form->sbTabCount->setValue(value);
        }
        markShapesChanged(layer);
    }
    repaint();
}

// Also while loading: the load sets the box from the layer.
template <class Dialog>
void limitMaxClicked(Dialog &d, bool checked)
{
    if (CutSetting *layer = documentLayer(d)) {
        TabSettings &live = layer->editingTabSettings;
        live.limitMaxTabs = checked;
        // Switching the limit on lifts a maximum below the count: count 5 and maximum 2 give 5 for
        // both. Switching it off leaves both numbers as they are.
        if (checked && live.tabCountMax <= live.tabCount) {
            live.tabCountMax = live.tabCount;
            const QSignalBlocker block(d.form->sbTabCountMax);
            d.form->sbTabCountMax->setValue(live.tabCount);
        }
        markShapesChanged(layer);
    }
    // The maximum box is usable only with the limit checked, so the widget states are renewed
    // after each click.
    d.UpdateTabsUI();
    repaint();
}

template <class Dialog>
void tabsGroupClicked(Dialog &d)
{
    if (d.updating)
        return;
    // Stored first, because the switch is then read from the working copy and not from the group
    // box. For a linked layer, whose group cannot be checked, this yields the stored switch.
    d.SaveSettings();
    const int i = d.currentSubLayer >= 0 && d.currentSubLayer < d.workingCopy.subLayerCount() ? d.currentSubLayer : 0;
    const bool on = d.workingCopy.subLayer(i).tabsEnabled;
    if (CutSetting *layer = documentLayer(d))
        layer->editingTabSettings.tabsEnabled = on;
    d.UpdateTabsUI();
    // May ask before removing placed tabs. The live switch has been set already, so a refusal
    // there does not undo it.
    d.TabGenChanged(on, d.form->rbTabsManual->isChecked(), false);
    d.UpdateTabPreview();
    repaint();
}

// Removes the tabs from the shapes of the current layer, after asking. False means only that the
// user refused; having nothing to clear counts as success.
template <class Dialog>
bool clearTabs(Dialog &d)
{
    CutSetting *layer = documentLayer(d);
    const QList<Shape *> shapes = shapesOf(layer);
    bool any = false;
    for (Shape *s : shapes)
        any = any || !s->activeTabs().isEmpty();
    // Without a layer the list of shapes is empty and the method ends here, so layer is not null
    // in the lines below.
    if (!any)
        return true;
    if (!showAlertWarning(Dialog::tr("Clear All Tabs"),
                          Dialog::tr("This will clear all existing tabs on this layer. Are you sure?"), true, false, &d))
        return false;
    // Notes on the document layer that its tabs were cleared in this session. Opening the editor
    // on a layer sets the mark back to false.
    layer->tabsResetPending = true;
    layer->editingTabSettings.manualTabs = true;
    for (Shape *s : shapes)
        s->clearTabs();
    // During a load only the layer and the shapes are cleared; the buttons are left to the load.
    if (!d.updating) {
        auto *f = d.form;
        const QSignalBlocker blockAuto(f->rbTabsAuto);
        const QSignalBlocker blockManual(f->rbTabsManual);
        f->rbTabsAuto->setChecked(false);
        f->rbTabsManual->setChecked(true);
        d.UpdateTabsUI();
        repaint();
    }
    return true;
}

// Only the shown row's layer previews its tabs, and only while the shown
// sub-layer is a line with tabs on.
template <class Dialog>
void updateTabPreview(Dialog &d)
{
    // An index out of range shows the first sub-layer, as in the store, but here the dialog's own
    // index is not corrected.
    const int i = d.currentSubLayer >= 0 && d.currentSubLayer < d.workingCopy.subLayerCount() ? d.currentSubLayer : 0;
    const CutSubLayer &sub = d.workingCopy.subLayer(i);
    const bool preview = sub.type == CutType_Line && sub.tabsEnabled;
    // Goes over all rows and not just the current one, so the row shown before loses its snapshot
    // when another is selected.
    for (int row = 0; row < d.layerTargets.size(); ++row) {
        CutSetting *layer = d.layerTargets.at(row);
        if (!layer)
            continue;
        if (row == d.currentLayer && preview)
            layer->takeTabSnapshot(true);
        else
            layer->resetTabSnapshot();
    }
}

} // namespace

void CutSettingEdit::UpdateTabsUI()
{
    updateTabsUi(*this);
}

void CutSettingEditGalvo::UpdateTabsUI()
{
    updateTabsUi(*this);
}

void CutSettingEdit::TabsUpdateLimits()
{
    updateTabLimits(form);
}

void CutSettingEditGalvo::TabsUpdateLimits()
{
    updateTabLimits(form);
}

void CutSettingEdit::TabsTypeChanged()
{
    tabsTypeChanged(*this);
}

void CutSettingEditGalvo::TabsTypeChanged()
{
    tabsTypeChanged(*this);
}

void CutSettingEdit::TabGenChanged(bool enabled, bool manual, bool fromTool)
{
    tabGenChanged(*this, enabled, manual, fromTool);
}

void CutSettingEditGalvo::TabGenChanged(bool enabled, bool manual, bool fromTool)
{
    tabGenChanged(*this, enabled, manual, fromTool);
}

// The form without fromTool counts as a choice made in the dialog, so it changes the live settings
// and the shapes.
void CutSettingEdit::TabGenChanged(bool enabled, bool manual)
{
    tabGenChanged(*this, enabled, manual, false);
}

void CutSettingEditGalvo::TabGenChanged(bool enabled, bool manual)
{
    tabGenChanged(*this, enabled, manual, false);
}

void CutSettingEdit::on_rbTabsAuto_clicked(bool checked)
{
    // The automatic button reports its own state, so it is inverted: checked gives manual = false.
    // Clicking either button also passes tabs as enabled.
    tabGenChanged(*this, true, !checked, false);
}

void CutSettingEditGalvo::on_rbTabsAuto_clicked(bool checked)
{
    tabGenChanged(*this, true, !checked, false);
}

void CutSettingEdit::on_rbTabsManual_clicked(bool checked)
{
    tabGenChanged(*this, true, checked, false);
}

void CutSettingEditGalvo::on_rbTabsManual_clicked(bool checked)
{
    tabGenChanged(*this, true, checked, false);
}

void CutSettingEdit::on_rbTabUseSpacing_clicked()
{
    tabsTypeChanged(*this);
}

void CutSettingEditGalvo::on_rbTabUseSpacing_clicked()
{
    tabsTypeChanged(*this);
}

void CutSettingEdit::on_rbTabUseCount_clicked()
{
    // Takes the same path as the spacing button, as tabsTypeChanged reads from the buttons which
    // of the two is chosen.
    tabsTypeChanged(*this);
}

void CutSettingEditGalvo::on_rbTabUseCount_clicked()
{
    tabsTypeChanged(*this);
}

void CutSettingEdit::on_cbSkipInner_clicked(bool)
{
    tabsTypeChanged(*this);
}

void CutSettingEditGalvo::on_cbSkipInner_clicked(bool)
{
    tabsTypeChanged(*this);
}

void CutSettingEdit::on_sbTabSize_valueChanged(double value)
{
    tabSizeChanged(*this, value);
}

void CutSettingEditGalvo::on_sbTabSize_valueChanged(double value)
{
    tabSizeChanged(*this, value);
}

void CutSettingEdit::on_sbTabSpacing_valueChanged(double value)
{
    tabSpacingChanged(*this, value);
}

void CutSettingEditGalvo::on_sbTabSpacing_valueChanged(double value)
{
    tabSpacingChanged(*this, value);
}

void CutSettingEdit::on_sbTabCount_valueChanged(int value)
{
    tabCountChanged(*this, value);
}

void CutSettingEditGalvo::on_sbTabCount_valueChanged(int value)
{
    tabCountChanged(*this, value);
}

void CutSettingEdit::on_sbTabCountMax_valueChanged(int value)
{
    tabCountMaxChanged(*this, value);
}

void CutSettingEditGalvo::on_sbTabCountMax_valueChanged(int value)
{
    tabCountMaxChanged(*this, value);
}

void CutSettingEdit::on_cbTabsLimitMax_clicked(bool checked)
{
    limitMaxClicked(*this, checked);
}

void CutSettingEditGalvo::on_cbTabsLimitMax_clicked(bool checked)
{
    limitMaxClicked(*this, checked);
}

void CutSettingEdit::on_grp_Tabs_clicked(bool)
{
    // The click's own argument is ignored; the state is read back after the store.
    tabsGroupClicked(*this);
}

void CutSettingEditGalvo::on_grp_Tabs_clicked(bool)
{
    tabsGroupClicked(*this);
}

bool CutSettingEdit::ClearTabs()
{
    return clearTabs(*this);
}

bool CutSettingEditGalvo::ClearTabs()
{
    return clearTabs(*this);
}

void CutSettingEdit::on_pbClearAllTabs_clicked()
{
    // The answer is not needed here, since a refusal simply leaves everything as it was.
    clearTabs(*this);
}

void CutSettingEditGalvo::on_pbClearAllTabs_clicked()
{
    clearTabs(*this);
}

void CutSettingEdit::UpdateTabPreview()
{
    updateTabPreview(*this);
}

void CutSettingEditGalvo::UpdateTabPreview()
{
    updateTabPreview(*this);
}
