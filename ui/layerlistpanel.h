#pragma once

// The layer list beside the canvas, with the small helpers its commands
// share (texts, speed/power decimals, a layer's kind).

#include <QList>
#include <QString>
#include <QStringList>
#include <QObject>

#include <functional>

class CutCheckBox;
class CutComboBox;
class CutSetting;
class QAction;
class QDragTreeWidget;
class QToolBar;
class QTreeWidgetItem;
class Shape;

// Decimals of a speed or power in the layer list: none from 20 up, one below
// 10, and between them one only when the tenths are not zero.
int speedPowerDecimals(float value);
// The layer list and its commands show the main window's translations.
QString mwText(const char *text, const char *disambiguation = nullptr);
// A layer's kind in the list: its first sub-layer's type, a line when it has
// none.
qint32 firstType(const CutSetting *layer);

// The layer list beside the canvas: one row per layer in use, in output
// order, with the mode, speed/power, output, show and air cells. The rows
// follow the layers only through the change events the commands send; every
// user edit in a cell is one undo command. It works on the main window's
// form table tvCutSettings, which must outlive it.
class LayerListPanel : public QObject
{
    Q_OBJECT
public:
    LayerListPanel(QDragTreeWidget *table, QObject *parent = nullptr);
    ~LayerListPanel() override;

    // One-time set-up: the table, the palette file of settingsFolder and the
    // default layers built from the palette tool bar (only when the program's
    // palette does not exist yet).
    void setupLayerList(QToolBar *paletteBar, const QString &settingsFolder);
    static QStringList buildLayerHeaderLabels();

    // Renumbers the used layers' priorities (repairing unused and duplicate
    // ones) and rebuilds every row.
    void rebuildLayerTree();
    void refreshLayerRow(CutSetting *layer);
    CutSetting *selectedCutSetting() const;
    void selectFirstLayerRow();
    // Selects the row of the layer that all the given shapes share.
    void selectLayerOfSelection(const QList<Shape *> &selection);

    void setSpeedPowerText(CutSetting *layer, QTreeWidgetItem *item);
    CutComboBox *createModeCombo(QTreeWidgetItem *item);
    void removeModeCombo(QTreeWidgetItem *item);
    CutCheckBox *addLayerCheckBox(QTreeWidgetItem *item, int column, const QString &text, const QString &toolTip,
                                  bool checked, bool hide);
    void setLayerCheckBox(QTreeWidgetItem *item, int column, bool checked);
    // The check box of a cell, or null.
    CutCheckBox *layerCheckBox(QTreeWidgetItem *item, int column) const;
    CutComboBox *modeCombo(QTreeWidgetItem *item) const;

    void checkLayerUseCounts();
    void recountLayerUse();
    void resetLayerUseAndRebuild();

    void setPaletteButtonToolTip(int index);
    void updatePaletteToolTips();

    // Column 6 (air) is hidden while the active device is a galvo device.
    void setAirColumnVisible(bool visible);

    QDragTreeWidget *const tvCutSettings; // the form's
    QToolBar *tbCutPalette = nullptr;         // the main window's
    QList<QAction *> paletteActions;          // palette order, 0-31

    bool rebuildingLayerList = false;
    bool updatingQuickSettings = false;
    // State of the quick settings under the list: the shown sub-layer tab,
    // and the tab-move flag during which row refreshes are skipped.
    int currentSubLayerTab = 0;
    bool quickTabMoved = false;
    // Installed by the quick settings; redraws them for the selected layer.
    std::function<void()> redrawQuickSettings;

signals:
    // The header's context menu was asked for at pos (header coordinates).
    void headerContextMenuRequested(const QPoint &pos);

public slots:
    void on_tvCutSettings_itemSelectionChanged();
    void on_tvCutSettings_itemClicked(QTreeWidgetItem *item, int column);

private:
    void redrawQuick();
    void fillModeCell(QTreeWidgetItem *item, CutSetting *shown, bool linked);
    QString airToolTip() const;
};
