#pragma once

// Stand-in for the main window until it lands: the roles start-up relies on
// (preferences, open document, event receiver) and the Cuts / Layers dock.

#include "CoreGui/laser/protocolmessages.h"
#include "geometry/dock/dockshapes.h"

#include <QMainWindow>
#include <QString>

class LayerListCommands;
class PrintCutRegistration;
class QAction;
class LayerListPanel;
class QuickLayerSettings;
class QToolBar;

// A plain window titled with the program title. Protocols post their
// messages to it from any thread.
class MainWindow : public QMainWindow, public ProtocolMsgCallback
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Opens a project or imports another format; the stand-in only records
    // the request.
    void loadProjectFile(const QString &path, bool addToRecent, bool showErrors, bool keepDevice);
    QString lastRequestedFile() const { return m_lastRequested; }

    // The layer list in the "Cuts / Layers" dock and the palette tool bar
    // whose actions pick the layers (actionCut_0-29, actionToolCut_1/2).
    LayerListPanel *layerList() const { return m_layerList; }
    QToolBar *tbCutPalette = nullptr;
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

    // Print and cut: "Set First Target Position" and "Set Second Target
    // Position", checked while their pair of the registration is valid.
    QAction *actionSet_First_Target_Position = nullptr;
    QAction *actionSet_Second_Target_Position = nullptr;
    // Resets the registration, unchecks both target actions and refreshes.
    void resetPrintCut(PrintCutRegistration &registration);

    // Trimmed and queued under a mutex; the status timer takes them on the
    // GUI thread (showing them comes with the full window).
    void postMessage(const QString &text, int kind) override { m_protocolMessages.postMessage(text, kind); }
    QList<QPair<QString, int>> takeProtocolMessages() { return m_protocolMessages.takeAll(); }

protected:
    bool event(QEvent *event) override;

private:
    void createLayerList();
    void createPrintCutActions();

    QString m_lastRequested;
    LayerListPanel *m_layerList = nullptr;
    LayerListCommands *m_layerCommands = nullptr;
    QuickLayerSettings *m_quickSettings = nullptr;
    bool m_builtLayers = false; // this window made the program's layers
    bool m_shxFolderMissing = false;
    ProtocolMessageQueue m_protocolMessages;
};
