#pragma once

// What the user does with layers besides the list's cells and the quick
// settings: palette actions, bulk switches, output order, sorting, deleting,
// copying and pasting layer settings, context menus and the layer editor.

#include <QList>
#include <QModelIndex>
#include <QObject>

#include <functional>

class CutSetting;
class LayerListPanel;
class QAction;
class QMenu;
class QPushButton;
class QWidget;
class Shape;

// The buttons beside the list and the actions are the main window's form's,
// found by their names on window. Every change is an undo command.
class LayerListCommands : public QObject
{
    Q_OBJECT
public:
    // The panel and the window (the form, and the editor's parent) must
    // outlive this.
    LayerListCommands(LayerListPanel *panel, QWidget *window, QObject *parent = nullptr);
    ~LayerListCommands() override;

    void applyLayerToSelection(int index);
    void setAllLayersHidden(bool hide, int exceptRow);
    void setAllLayersOutput(bool output, int exceptRow);
    void sortCutsLast();
    // Null when no row with a layer is at row / when the list is empty. The
    // caller owns the menu.
    QMenu *buildRowContextMenu(int row);
    QMenu *buildHeaderContextMenu();

    // The keyboard state "at that moment" (Shift bypasses questions and
    // selects a layer's shapes); tests replace it.
    std::function<Qt::KeyboardModifiers()> keyboardModifiers;

    bool applyingLayerChecks = false;
    bool nonGalvoDevice = true;

    QPushButton *pbDecPriority = nullptr;
    QPushButton *pbIncPriority = nullptr;
    QPushButton *pbDeleteLayer = nullptr;
    QPushButton *pbCopyCut = nullptr;
    QPushButton *pbPasteCut = nullptr;

    QAction *actionShow_all_cut_layers = nullptr;
    QAction *actionHide_all_cut_layers = nullptr;
    QAction *actionEnable_all_cut_layers = nullptr;
    QAction *actionDisable_all_cut_layers = nullptr;
    QAction *actionInvert_enabled_cut_layers = nullptr;
    QAction *actionInvert_visible_cut_layers = nullptr;
    QAction *actionEnable_all_air = nullptr;
    QAction *actionDisable_all_air = nullptr;
    QAction *actionInvert_all_air = nullptr;
    QAction *actionSort_Cuts_Last = nullptr;
    QAction *actionMove_Selected_Layer_Down = nullptr;
    QAction *actionMove_Selected_Layer_Up = nullptr;
    QAction *actionSelect_layer_vectors = nullptr;
    QAction *actionFlash_layer_shapes = nullptr;

public slots:
    void IncLayerPriority();
    void DecLayerPriority();
    void on_tvCutSettings_itemMoved(int oldRow, int newRow);
    void on_pbDeleteLayer_clicked();
    void on_pbCopyCut_clicked();
    void on_pbPasteCut_clicked();
    void on_tvCutSettings_customContextMenuRequested(const QPoint &pos);
    void cutSettingsHeader_customContextMenuRequested(const QPoint &pos);
    void on_tvCutSettings_doubleClicked(const QModelIndex &index);
    void on_actionFlash_layer_shapes_triggered();
    void on_actionInvert_enabled_cut_layers_triggered();
    void on_actionInvert_visible_cut_layers_triggered();
    void on_actionEnable_all_air_triggered();
    void on_actionDisable_all_air_triggered();
    void on_actionInvert_all_air_triggered();

private:
    void bindForm();
    QList<CutSetting *> rowLayers() const;
    void restorePaletteChecks(int index);
    // Pushes one command per layer for which value answers a new value.
    void pushBulk(const QString &groupName, int property, bool skipTools,
                  const std::function<int(CutSetting *)> &value);

    LayerListPanel *m_panel;
    QWidget *m_window;
};

// The shapes whose layer is that record (the document's shapes on its
// palette layer, groups expanded, without the other kind's shapes).
QList<Shape *> shapesOfLayerRecord(const CutSetting *layer);
