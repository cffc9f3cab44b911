// Building and refreshing the layer list's rows from the layers in use,
// and turning edits in its cells into undo commands.

#include "ui/layerlistpanel.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/appprefs.h"
#include "model/document/layeruse.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/shape.h"
#include "ui/cutcheckbox.h"
#include "ui/cutcombobox.h"
#include "ui/cutsettingtreeitem.h"
#include "ui/widgets/qdragtreewidget.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QToolBar>

#include <algorithm>
#include <cmath>

// Fills a tree widget with rows for the layers in use and keeps them in step with the layer
// records. A full rebuild first numbers the layers' priorities from 0 without gaps and creates the
// rows in that order, so a priority is also a row number. The refresh of a single row finds its
// item by that number, checks that the item still holds the same layer and rewrites its cells. A
// flag mutes the selection slot during a rebuild, while check boxes and combos carry their own
// flag for values set from code. Changes are passed on through the quick settings callback and
// layer list events.
QString mwText(const char *text, const char *disambiguation)
{
    return QCoreApplication::translate("MainWindow", text, disambiguation);
}

// The result both chooses the kind of mode cell and serves as the index in the mode combo, so a
// layer without sub-layers still needs a usable type.
qint32 firstType(const CutSetting *layer)
{
    return layer->subLayerCount() > 0 ? layer->subLayer(0).type : CutType_Line;
}

namespace {

QString modeToolTip()
{
    return mwText("Choose whether shapes on this layer are traced along the line, filled in, or both");
}

QString frameToolTip()
{
    return mwText("Enable/Disable including this layer when computing the\norigin location for framing operations");
}

QString outputToolTip()
{
    return mwText("Enable/Disable sending this layer to the laser");
}

QString showToolTip()
{
    return mwText("Enable/Disable showing this layer in the edit window");
}

// Starting widths, one per column of the table. A rebuild later fits columns 0 to 5 to their
// contents.
const int kColumnWidths[7] = {30, 50, 56, 66, 50, 50, 50};

// The layer shared by all leaves of a group: false when they disagree.
bool sharedGroupLayer(GroupShape *group, CutSetting *&found)
{
    // True with a null result means that no leaf has a layer, so callers must test both. Leaves on
    // A, none and A give true with A; leaves on A and B give false, and the result must then be
    // ignored.
    found = nullptr;
    bool any = false;
    for (Shape *c = group->firstChild(); c; c = GroupShape::nextSibling(c)) {
        CutSetting *layer = c->layer;
        if (c->type() == ShapeType::Group) {
            // The recursion overwrites the layer variable, so what counts is the layer shared
            // inside the nested group and not the one set on the group object itself.
            if (!sharedGroupLayer(static_cast<GroupShape *>(c), layer))
                return false;
        }
        // A leaf without a layer, or a nested group that has none, neither agrees nor disagrees.
        if (!layer)
            continue;
        if (!any) {
            found = layer;
            any = true;
        } else if (layer != found) {
            return false;
        }
    }
    return true;
}

} // namespace

// Works on the value as displayed, after any unit conversion: 9 is shown as 9.0, 12.5 as 12.5 and
// 25.4 as 25.
int speedPowerDecimals(float value)
{
    if (value >= 20.0f)
        return 0;
    if (value < 10.0f)
        return 1;
    // Rounding to whole tenths first hides small remainders: 12.04 becomes 120 tenths and shows as
    // 12, while 12.5 becomes 125 and keeps its decimal.
    return std::lround(10.0 * double(value)) % 10 != 0 ? 1 : 0;
}

// The table's selection and clicks reach the panel through the main
// window's slots.
LayerListPanel::LayerListPanel(QDragTreeWidget *table, QObject *parent) : QObject(parent), tvCutSettings(table) {}

LayerListPanel::~LayerListPanel() = default;

QStringList LayerListPanel::buildLayerHeaderLabels()
{
    // The position in this list is the column number that the other methods write as a plain
    // figure: 2 mode, 3 speed/power or frame, 4 output, 5 show, 6 air. Reordering the labels means
    // changing those figures too.
    return {QStringLiteral(" # "),
            mwText("Layer", "cut layer"),
            mwText("Mode", "cut type"),
            mwText("Spd/Pwr", "speed/power"),
            mwText("Output", "enable layer output?"),
            mwText("Show", "show layer?"),
            mwText("Air", "air assist?")};
}

void LayerListPanel::setupLayerList(QToolBar *paletteBar, const QString &settingsFolder)
{
    AppState &state = appState();
    state.currentLayerIndex = -1;
    rebuildingLayerList = false;
    updatingQuickSettings = false;
    tbCutPalette = paletteBar;

    QTreeWidget *tv = tvCutSettings;
    tv->setColumnCount(7);
    tv->setRootIsDecorated(false);
    tv->setItemsExpandable(false);
    tv->header()->setMinimumSectionSize(30);
    tv->header()->setDefaultSectionSize(40);
    tv->setContextMenuPolicy(Qt::CustomContextMenu);
    tv->setDragEnabled(false);
    tv->setDragDropMode(QAbstractItemView::InternalMove);
    tv->setStyleSheet(
        QStringLiteral("QCheckBox{ min-height: 1.5em; }\nQCheckBox::indicator { width: 22px; height: 20px; }\n"));
    tv->setHeaderLabels(buildLayerHeaderLabels());
    for (int i = 0; i < 7; ++i)
        tv->setColumnWidth(i, kColumnWidths[i]);

    // A null tool bar gives an empty action list; the palette tool tip methods then find no button
    // and return.
    const QList<QAction *> barActions = paletteBar ? paletteBar->actions() : QList<QAction *>();
    if (state.palette.isEmpty()) {
        applyPaletteFile(settingsFolder);
        paletteActions = buildDefaultLayers(state, barActions);
        buildPaletteIcons(state, barActions, tvCutSettings->font(), state.prefs && state.prefs->showPaletteLabels);
    } else {
        // The layers outlive a window; only the actions are new.
        paletteActions.clear();
        // Separators are left out so that an action's position equals its palette index.
        // setPaletteButtonToolTip uses one index for the action and the layer.
        for (QAction *a : barActions) {
            if (a && !a->isSeparator())
                paletteActions.append(a);
        }
    }

    currentSubLayerTab = 0;
    redrawQuick();
    LaserEvent::send(LayerListSelectionChanged);

    // The header is a widget of its own, so it needs this policy besides the table's. Its request
    // is passed on as this panel's signal, with the position still in header coordinates.
    tv->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tv->header(), &QWidget::customContextMenuRequested, this,
            &LayerListPanel::headerContextMenuRequested);
}

void LayerListPanel::redrawQuick()
{
    // Calling an empty std::function throws, so nothing happens until the quick settings have
    // installed their callback.
    if (redrawQuickSettings)
        redrawQuickSettings();
}

QString LayerListPanel::airToolTip() const
{
    // The protocol is looked up at each call, but refreshLayerRow leaves the tip alone. After a
    // change of device the rows show the right tip only once they are rebuilt.
    const Protocol *p = appState().protocol;
    if (p && p->name() == QLatin1String("Ruida")
        && (p->controllerModelNumber() == 6 || p->controllerModelNumber() == 7))
        return mwText("Set high/low air assist for this layer");
    return mwText("Enable/Disable air assist for this layer");
}

// Makes the priorities unique and gapless, then builds the rows from the sorted list. Row i
// therefore shows the layer with priority i, which refreshLayerRow relies on. The priorities are
// written straight into the layer records, without an undo command.
void LayerListPanel::rebuildLayerTree()
{
    AppState &state = appState();
    checkLayerUseCounts();

    QList<CutSetting *> layers = usedLayers();
    // Starting at -1 gives the first layer number 0 when none has a priority yet. Priorities 2, -1
    // and 2 become 2, 3 and 4 in the two repair steps below, and finally 0, 1 and 2.
    qint32 highest = -1;
    for (const CutSetting *c : std::as_const(layers))
        highest = std::max(highest, c->priority);
    // A priority of -1 means that the layer has no place yet; it goes behind those that have one.
    for (CutSetting *c : std::as_const(layers)) {
        if (c->priority == -1)
            c->priority = ++highest;
    }
    // Of two equal priorities the earlier layer in the list keeps its place and the later one
    // moves to the end. The new number is above all the others, so it cannot cause another clash.
    for (qsizetype i = 0; i < layers.size(); ++i) {
        for (qsizetype j = i + 1; j < layers.size(); ++j) {
            if (layers.at(i)->priority == layers.at(j)->priority) {
                layers.at(j)->priority = ++highest;
                qDebug() << "Found two cut settings with same priority";
            }
        }
    }
    std::stable_sort(layers.begin(), layers.end(), [](const CutSetting *a, const CutSetting *b) {
        if (a->priority != b->priority)
            return a->priority < b->priority;
        return firstType(a) < firstType(b);
    });
    // Closes the gaps left by layers that dropped out of use or were moved to the end, so that
    // priority and row number agree.
    for (qsizetype i = 0; i < layers.size(); ++i)
        layers.at(i)->priority = qint32(i);

    // Must be read before the tree is cleared, because the selection goes with the old items. The
    // pointer is just compared below, so it need not belong to a layer that is still listed.
    CutSetting *remembered = selectedCutSetting();

    // Clearing the tree and selecting a row both change the selection. While this flag is set, the
    // selection slot ignores that and does not react to a half-built list.
    rebuildingLayerList = true;
    QTreeWidget *tv = tvCutSettings;
    tv->clear();
    tv->setIconSize(QSize(30, 20));
    const QString airTip = airToolTip();
    bool reselected = false;

    for (CutSetting *layer : std::as_const(layers)) {
        // For a linked layer, mode, speed, power and air come from the resolved settings, while
        // name, frame, output and show remain the layer's own.
        CutSetting *shown = layer->resolved();
        const bool linked = layer->hasValidLink();
        const bool tool = layer->isTool();
        auto *item = new CutSettingTreeItem;
        item->cutSetting = layer;
        // The item has to be in the tree before a cell widget can be set on it, since the view
        // finds the cell through the item's index.
        tv->addTopLevelItem(item);

        // Without an icon for this index the cell simply stays without one.
        const int icon = layer->paletteIndex();
        if (icon >= 0 && icon < state.paletteIcons.size())
            item->setIcon(1, state.paletteIcons.at(icon));
        fillModeCell(item, shown, linked);

        setLayerOfItem(item, layer);
        item->setText(0, layer->name);
        item->setToolTip(0, paletteLayerLabel(paletteIndexOfLayer(state, layer)));

        // Column 3 has two uses: a frame switch for tool layers, and the speed and power text for
        // the rest.
        if (shown->isTool())
            addLayerCheckBox(item, 3, mwText("Frame"), frameToolTip(), layer->frame, false);
        else
            setSpeedPowerText(shown, item);
        // For a tool layer the output and air boxes are created but hidden, so that later
        // refreshes still find a box in those cells.
        addLayerCheckBox(item, 4, QString(), outputToolTip(), layer->doOutput, tool);
        addLayerCheckBox(item, 5, QString(), showToolTip(), !layer->hide, false);
        const bool air = shown->subLayerCount() > 0 && shown->subLayer(0).runBlower;
        CutCheckBox *airBox = addLayerCheckBox(item, 6, QString(), airTip, air, tool);
        // The air state of a linked layer is taken from the settings it links to, so it cannot be
        // switched here.
        airBox->setEnabled(!linked);

        if (layer == remembered) {
            item->setSelected(true);
            reselected = true;
        }
    }

    rebuildingLayerList = false;
    for (int c = 0; c <= 5; ++c)
        tv->resizeColumnToContents(c);
    currentSubLayerTab = 0;
    redrawQuick();
    // The selection slot was muted during the rebuild, so a selection that was lost has to be
    // announced here. If the same layer is selected again, there is nothing to tell.
    if (!reselected)
        LaserEvent::send(LayerListSelectionChanged);
}

void LayerListPanel::fillModeCell(QTreeWidgetItem *item, CutSetting *shown, bool linked)
{
    // Tool and image are tested before the sub-layer count, so an image layer with several
    // sub-layers reads Image and not Multi.
    const qint32 type = firstType(shown);
    if (type == CutType_Tool) {
        item->setText(2, mwText("Tool", "type of cut"));
    } else if (type == CutType_Image) {
        item->setText(2, mwText("Image", "type of cut"));
    } else if (shown->subLayerCount() >= 2) {
        item->setText(2, mwText("Multi", "Multiple setting types are selected"));
    } else {
        item->setText(2, QString());
        CutComboBox *combo = createModeCombo(item);
        // Marks the index change as coming from code and not from the user.
        combo->updating = true;
        // The type is used directly as the index, which works because createModeCombo adds the
        // entries in type order.
        combo->setCurrentIndex(type);
        combo->setEnabled(!linked);
        combo->updating = false;
        tvCutSettings->setItemWidget(item, 2, combo);
    }
}

void LayerListPanel::refreshLayerRow(CutSetting *layer)
{
    // While a quick settings tab is being moved, row refreshes are skipped altogether, including
    // the redraw and the event at the end.
    if (quickTabMoved || !layer)
        return;
    const qint32 row = layer->priority;
    if (row < 0) {
        qDebug() << "Found negative indexed cut item!";
        return;
    }
    QTreeWidget *tv = tvCutSettings;
    // The layer may have been given a priority before the list was rebuilt with a row for it.
    if (row >= tv->topLevelItemCount())
        return;
    auto *item = static_cast<CutSettingTreeItem *>(tv->topLevelItem(row));
    // Priorities may have changed since the last rebuild. Without this check the values would be
    // written into another layer's row.
    if (item->cutSetting != layer) {
        qDebug() << "Found incorrectly indexed cut item!";
        return;
    }
    const int p = paletteIndexOfLayer(appState(), layer);
    const bool linked = layer->hasValidLink();
    const qint32 type = firstType(layer);

    // The combo covers the cell, so it must be removed before a plain text can be seen there.
    if (type == CutType_Image) {
        removeModeCombo(item);
        item->setText(2, mwText("Image", "type of cut"));
    } else if (type == CutType_Tool) {
        removeModeCombo(item);
        item->setText(2, mwText("Tool", "type of cut"));
    } else {
        if (layer->subLayerCount() < 2) {
            item->setText(2, QString());
            // A combo that is already there is reused, so that a refresh does not replace the
            // widget the user may be working with. A new one is needed when the row showed plain
            // text before.
            CutComboBox *combo = modeCombo(item);
            if (!combo) {
                combo = createModeCombo(item);
                tv->setItemWidget(item, 2, combo);
            }
            combo->updating = true;
            combo->setCurrentIndex(type);
            combo->updating = false;
            combo->setEnabled(!linked);
        } else {
            removeModeCombo(item);
            item->setText(2, mwText("Multi", "Multiple setting types are selected"));
        }
        setPaletteButtonToolTip(p);
    }

    item->setText(0, layer->name);
    item->setToolTip(0, paletteLayerLabel(p));

    if (type == CutType_Tool) {
        // An existing frame box is just updated; a layer that has become a tool layer since the
        // last rebuild gets a new one.
        if (layerCheckBox(item, 3))
            setLayerCheckBox(item, 3, layer->frame);
        else
            addLayerCheckBox(item, 3, mwText("Frame"), frameToolTip(), layer->frame, false);
    } else {
        // A layer that stopped being a tool layer loses its frame switch.
        if (tv->itemWidget(item, 3))
            tv->removeItemWidget(item, 3);
        setSpeedPowerText(layer, item);
    }

    const CutSetting *shown = layer->resolved();
    setLayerCheckBox(item, 4, layer->doOutput);
    setLayerCheckBox(item, 5, !layer->hide);
    setLayerCheckBox(item, 6, shown->subLayerCount() > 0 && shown->subLayer(0).runBlower);
    if (CutCheckBox *air = layerCheckBox(item, 6))
        air->setEnabled(!linked);

    tv->resizeColumnToContents(2);
    tv->resizeColumnToContents(3);
    redrawQuick();
    // Sent for whichever row was refreshed, selected or not, so receivers must not take it as
    // proof that the selection moved.
    LaserEvent::send(LayerListSelectionChanged);
}

void LayerListPanel::setSpeedPowerText(CutSetting *layer, QTreeWidgetItem *item)
{
    if (!layer || !item)
        return;
    // An image layer is shown with the values of its first sub-layer, even when it has several.
    if (layer->subLayerCount() > 1 && firstType(layer) != CutType_Image) {
        item->setText(3, mwText("Multi", "Multiple setting types are selected"));
        return;
    }
    // Without a sub-layer there are no values to show, and the text already in the cell stays.
    if (layer->subLayerCount() == 0)
        return;
    const CutSubLayer &s = layer->subLayer(0);
    const Protocol *device = appState().protocol;
    const QLocale locale;
    // The number of decimals follows from the value passed in, so the speed is converted to the
    // user's unit first: with a factor of 60, a stored 0.25 becomes 15 and is shown without
    // decimals. The separator follows the default locale.
    const auto format = [&locale](float v) {
        return locale.toString(double(v), 'f', speedPowerDecimals(v));
    };

    QString speed;
    // The dashes need both the sub-layer's wish for the default and a device that supports it.
    // Otherwise the stored number is shown.
    if (s.defaultSpeed && device && device->supportsDefaultSpeed())
        speed = QStringLiteral("---");
    else
        speed = format(s.speed * appState().uiUnits.speedFactor);

    // The second laser's power is shown when it is the one laser enabled and the device has more
    // than one. With both enabled, or without a device, the first laser's values are used.
    const bool laser2 = !s.enableLaser1 && s.enableLaser2 && device && device->laserCount() > 1;
    const bool defaultPower = laser2 ? s.defaultPower2 : s.defaultPower1;
    const float power = laser2 ? s.maxPower2 : s.maxPower;
    QString powerText;
    if (defaultPower && device && device->supportsDefaultPower())
        powerText = QStringLiteral("---");
    else
        powerText = format(power);

    // Both parts are filled in by one call, giving a text such as 300 / 12.5.
    item->setText(3, QStringLiteral("%1 / %2").arg(speed, powerText));
}

// The combo is created without a parent. The caller has to pass it to setItemWidget, which takes
// ownership.
CutComboBox *LayerListPanel::createModeCombo(QTreeWidgetItem *item)
{
    auto *combo = new CutComboBox;
    combo->item = item;
    combo->column = 2;
    combo->updating = true;
    // Entries must follow the type numbers without gaps, because callers pass a type as the combo
    // index.
    for (qint32 type = CutType_Line; type <= CutType_OffsetFill; ++type)
        combo->addItem(QCoreApplication::translate("MainWindow", cutTypeDisplayName(type).toUtf8().constData(),
                                                   "type of cut"));
    combo->setToolTip(modeToolTip());
    combo->setMinimumWidth(56);
    combo->updating = false;
    return combo;
}

CutComboBox *LayerListPanel::modeCombo(QTreeWidgetItem *item) const
{
    // Null when the cell shows plain text instead of a combo.
    return qobject_cast<CutComboBox *>(tvCutSettings->itemWidget(item, 2));
}

void LayerListPanel::removeModeCombo(QTreeWidgetItem *item)
{
    // The view takes the widget away and deletes it.
    if (tvCutSettings->itemWidget(item, 2))
        tvCutSettings->removeItemWidget(item, 2);
}

CutCheckBox *LayerListPanel::addLayerCheckBox(QTreeWidgetItem *item, int column, const QString &text,
                                              const QString &toolTip, bool checked, bool hide)
{
    // The view takes ownership of the container once it is set as the cell's widget, and the
    // container owns the layout and the box.
    auto *container = new QWidget;
    // The layout must be created before the box: layerCheckBox expects the layout as the
    // container's first child and the box as its second.
    auto *layout = new QHBoxLayout(container);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->setContentsMargins(6, 0, 6, 0);
    auto *box = new CutCheckBox(container);
    layout->addWidget(box);
    box->item = item;
    box->column = column;
    box->updating = true;
    box->setChecked(checked);
    box->setText(text);
    box->setToolTip(toolTip);
    tvCutSettings->setItemWidget(item, column, container);
    if (hide)
        box->hide();
    box->updating = false;
    return box;
}

CutCheckBox *LayerListPanel::layerCheckBox(QTreeWidgetItem *item, int column) const
{
    QWidget *container = tvCutSettings->itemWidget(item, column);
    if (!container)
        return nullptr;
    // The container's first child is its layout.
    const QObjectList &children = container->children();
    return children.size() > 1 ? qobject_cast<CutCheckBox *>(children.at(1)) : nullptr;
}

void LayerListPanel::setLayerCheckBox(QTreeWidgetItem *item, int column, bool checked)
{
    // A cell without a box is skipped, so callers need not check first.
    CutCheckBox *box = layerCheckBox(item, column);
    if (!box)
        return;
    box->updating = true;
    box->setChecked(checked);
    box->updating = false;
}

CutSetting *LayerListPanel::selectedCutSetting() const
{
    const QList<QTreeWidgetItem *> items = tvCutSettings->selectedItems();
    if (items.isEmpty())
        return nullptr;
    // With several rows selected, the first in Qt's list counts. The cast requires that the table
    // holds CutSettingTreeItem rows and no others.
    return static_cast<CutSettingTreeItem *>(items.first())->cutSetting;
}

void LayerListPanel::selectFirstLayerRow()
{
    if (QTreeWidgetItem *first = tvCutSettings->topLevelItem(0))
        first->setSelected(true);
}

// Leaves the selection alone when the shapes are on different layers or none of them has a layer.
void LayerListPanel::selectLayerOfSelection(const QList<Shape *> &selection)
{
    CutSetting *found = nullptr;
    for (Shape *s : selection) {
        if (!s)
            continue;
        if (s->type() == ShapeType::Group) {
            CutSetting *groupLayer = nullptr;
            if (!sharedGroupLayer(static_cast<GroupShape *>(s), groupLayer))
                return;
            // A group without a layer on its leaves has no say, and the search goes on with the
            // next shape.
            if (!groupLayer)
                continue;
            if (found && groupLayer != found)
                return;
            found = groupLayer;
            continue;
        }
        if (found && s->layer != found)
            return;
        found = s->layer;
    }
    if (!found)
        return;
    QTreeWidget *tv = tvCutSettings;
    // The other rows are deselected first, so two layers are not selected at the same time. If the
    // shared layer has no row, the list ends up with no selection.
    for (int i = 0; i < tv->topLevelItemCount(); ++i) {
        auto *item = static_cast<CutSettingTreeItem *>(tv->topLevelItem(i));
        if (item->cutSetting != found)
            item->setSelected(false);
    }
    for (int i = 0; i < tv->topLevelItemCount(); ++i) {
        auto *item = static_cast<CutSettingTreeItem *>(tv->topLevelItem(i));
        if (item->cutSetting == found) {
            item->setSelected(true);
            break;
        }
    }
}

void LayerListPanel::checkLayerUseCounts()
{
    // The tally must run first because the comparison reads its result. A mismatch is logged and
    // nothing is corrected.
    tallyLayerUse();
    forEachLayer([](const CutSetting *c) {
        if (c->shapeTally != c->useCount)
            qDebug() << "RefCount mismatch - Calc'd:" << c->shapeTally << "vs actual:" << c->useCount;
    });
}

void LayerListPanel::recountLayerUse()
{
    if (appState().document)
        setLayerUse(true);
}

void LayerListPanel::resetLayerUseAndRebuild()
{
    setLayerUse(false);
    rebuildLayerTree();
}

void LayerListPanel::setPaletteButtonToolTip(int index)
{
    // The index has to fit the palette, the actions and, below, the layers, as these lists can
    // differ in length.
    if (index < 0 || index >= paletteSize() || index >= paletteActions.size() || !tbCutPalette)
        return;
    const QList<CutSetting *> &layers = appState().defaultVectorCuts;
    if (index >= layers.size() || !layers.at(index))
        return;
    QAction *action = paletteActions.at(index);
    // The tool bar answers null for an action it does not show, in which case there is no button
    // to label.
    QWidget *button = action ? tbCutPalette->widgetForAction(action) : nullptr;
    if (!button)
        return;
    // Layer names come from files; a tool tip that looks like markup would
    // be rendered as rich text.
    button->setToolTip(layers.at(index)->name.toHtmlEscaped());
}

void LayerListPanel::updatePaletteToolTips()
{
    for (int i = 0; i < paletteActions.size(); ++i)
        setPaletteButtonToolTip(i);
}

void LayerListPanel::setAirColumnVisible(bool visible)
{
    // The column is hidden and not removed, so that the other columns keep their numbers.
    tvCutSettings->setColumnHidden(6, !visible);
}

void LayerListPanel::on_tvCutSettings_itemSelectionChanged()
{
    // Selection changes made during a rebuild are skipped; rebuildLayerTree redraws and sends the
    // event itself when it is done.
    if (rebuildingLayerList)
        return;
    // A tab number from the layer selected before may not exist in the new one, so it is reset
    // before the redraw.
    currentSubLayerTab = 0;
    redrawQuick();
    LaserEvent::send(LayerListSelectionChanged);
}

void LayerListPanel::on_tvCutSettings_itemClicked(QTreeWidgetItem *item, int column)
{
    // The event is sent without the clicked row, so its receiver has to find the layer by other
    // means.
    Q_UNUSED(item)
    Q_UNUSED(column)
    if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)
        LaserEvent::send(SelectLayerShapes);
}
