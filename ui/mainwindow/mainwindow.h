#pragma once

// Stand-in for the main window until it lands: the roles start-up relies on
// (preferences, open document, event receiver), the window's form with its
// menus, tool bars and docks, the layer list on the form's Cuts / Layers
// dock, and the canvas in the middle with the window's selection and the
// operations the canvas and its tools ask of the window.

#include "CoreGui/laser/protocolmessages.h"
#include "geometry/dock/dockshapes.h"
#include "model/shapes/selection.h"
#include "ui/canvas/canvashost.h"

#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class EditWindow;
class LayerListCommands;
class QLabel;
class PrintCutRegistration;
class LayerListPanel;
class MeasureToolDialog;
class QTextOptions;
class QuickLayerSettings;

namespace Ui {
class MainWindow;
}

// A plain window titled with the program title. Protocols post their
// messages to it from any thread.
class MainWindow : public QMainWindow, public ProtocolMsgCallback, public CanvasHost
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The form: one pointer per object of it, for the window's whole life.
    Ui::MainWindow *const ui;

    // Opens a project or imports another format; the stand-in only records
    // the request.
    void loadProjectFile(const QString &path, bool addToRecent, bool showErrors, bool keepDevice);
    QString lastRequestedFile() const { return m_lastRequested; }

    // The layer list in the form's "Cuts / Layers" dock, whose palette tool
    // bar's actions pick the layers (actionCut_0-29, actionToolCut_1/2).
    LayerListPanel *layerList() const { return m_layerList; }
    void rebuildLayerTree();
    // The layer commands' button row and actions, and the quick settings
    // under the list (whose interval entry holds back row refreshes while
    // it commits).
    LayerListCommands *layerCommands() const { return m_layerCommands; }
    QuickLayerSettings *quickSettings() const { return m_quickSettings; }
    // The active protocol's kind decides the galvo-only and non-galvo
    // controls of the layer list and quick settings.
    void applyDeviceCapabilities();

    // Loads the preferences' SHX folder into the font library and registry;
    // called at start-up and whenever the folder preference changes.
    void reloadShxFonts();
    // Set while the SHX folder of the preferences does not exist.
    bool shxFolderMissing() const { return m_shxFolderMissing; }

    // Dock Left, Right, Up or Down on the current selection.
    void dockSelection(DockCommand command);
    // Nest Selected: the selection, or every top-level shape when nothing
    // is selected, through the outside nesting service.
    void nestSelection();

    // Print and cut: the form's "Set First Target Position" and "Set Second
    // Target Position" are checked while their pair of the registration is
    // valid. Resets the registration, unchecks both and refreshes.
    void resetPrintCut(PrintCutRegistration &registration);

    // Trimmed and queued under a mutex; the status timer takes them on the
    // GUI thread (showing them comes with the full window).
    void postMessage(const QString &text, int kind) override { m_protocolMessages.postMessage(text, kind); }
    QList<QPair<QString, int>> takeProtocolMessages() { return m_protocolMessages.takeAll(); }

    // ---- the canvas ----
    EditWindow *canvas() const { return m_canvas; }
    int currentToolId() const { return m_toolId; }
    QLabel *positionLabel() const { return m_positionLabel; }
    QLabel *highlitLabel() const { return m_highlitLabel; }

    void selectTool(int id) override;
    void deleteSelection(bool cut) override;
    Selection &selection() override { return m_selection; }
    void setPositionText(const QString &text) override;
    void refreshSelectionPanels() override {}
    void showHighlitMessage(const QString &text, bool info) override;
    void ClearHighlitMessage_Slot() override;
    void rotateSelection(float radians) override;
    void on_actionAlign_Bottom_triggered() override;
    void on_actionAlign_Vertical_Centers_triggered() override;
    void on_actionAlign_Horizontal_Centers_triggered() override;
    void on_actionFlip_Horizontal_triggered() override;
    void on_actionAlign_Left_triggered() override;
    void on_actionMove_to_Page_Center_triggered() override;
    void on_actionAlign_Right_triggered() override;
    void on_actionAlign_Top_triggered() override;
    void on_actionFlip_Vertical_triggered() override;
    void ShowEditTextDialog() override;
    void on_actionEditText_triggered() override;
    void on_actionEdit_BarCode_triggered() override;
    void on_actionFrame_Selection_triggered() override;
    void setSaveBackgroundCaptureEnabled(bool enabled) override;
    void setToolButtonSize(int step) override { m_toolButtonStep = step; }
    // No valid item of the Start-from combo yet: absolute coordinates.
    int startFromMode() override { return 2; }
    bool outputBounds(Rect2 &) override { return false; }
    bool isGenerating() const override { return false; }
    bool isWindowActive() const override { return isActiveWindow(); }
    bool debugDrawing() const override;
    bool continuousJogAvailable() override;
    void JogXPos_pressed() override;
    void JogXNeg_pressed() override;
    void JogYPos_pressed() override;
    void JogYNeg_pressed() override;
    void JogXPos_released() override;
    void JogXNeg_released() override;
    void JogYPos_released() override;
    void JogYNeg_released() override;
    void JogXY(float dx, float dy) override;
    void setTextToolFlag(bool on) override;
    TextShape *createTextShape() override;
    void setTextShape(TextShape *text, bool existing) override;
    bool modelessDialogOpen() const override { return !m_modelessDialog.isNull(); }
    bool showModelessDialog(QDialog *dialog, std::function<void(int)> closed) override;
    void CreateBarCode_CallBack(int result) override;
    void SetLaserPosition(const Point2 &position) override;

    // The text options bar (a stand-in without controls until the window's
    // form lands) and the open modeless tool dialog.
    QTextOptions *textOptions() const { return m_textOptions.get(); }
    QDialog *modelessDialog() const { return m_modelessDialog.data(); }
    MeasureToolDialog *measureDialog() const;

public slots:
    // The modeless tool dialog finished: the window is enabled again, the
    // closing callback runs, the dialog goes later.
    void modeless_closed(int result);

    // The layout and dock visibility the user left, on the first show only.
    void restoreWindowGeometry();

protected:
    bool event(QEvent *event) override;

private:
    void createLayerList();
    void createPrintCutActions();
    void createCanvas();
    // What the canvas does on a change event.
    void canvasEvent(int type);

    QString m_lastRequested;
    LayerListPanel *m_layerList = nullptr;
    LayerListCommands *m_layerCommands = nullptr;
    QuickLayerSettings *m_quickSettings = nullptr;
    bool m_builtLayers = false; // this window made the program's layers
    bool m_shxFolderMissing = false;
    ProtocolMessageQueue m_protocolMessages;
    Selection m_selection{Selection::CanvasSelection};
    EditWindow *m_canvas = nullptr;
    int m_toolId = 0;
    int m_toolButtonStep = 0;
    QLabel *m_positionLabel = nullptr;
    QLabel *m_highlitLabel = nullptr;
    bool m_firstShow = true;
    std::unique_ptr<QTextOptions> m_textOptions;
    QPointer<QDialog> m_modelessDialog;
    std::function<void(int)> m_modelessClosed;
    QPointer<MeasureToolDialog> m_measureDialog;
};
