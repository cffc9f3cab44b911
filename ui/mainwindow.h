#pragma once

// Stand-in for the main window until it lands: the roles start-up relies on
// (preferences, open document, event receiver) and the Cuts / Layers dock.

#include <QMainWindow>
#include <QString>

class LayerListCommands;
class LayerListPanel;
class QuickLayerSettings;
class QToolBar;

// A plain window titled with the program title.
class MainWindow : public QMainWindow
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

protected:
    bool event(QEvent *event) override;

private:
    void createLayerList();

    QString m_lastRequested;
    LayerListPanel *m_layerList = nullptr;
    LayerListCommands *m_layerCommands = nullptr;
    QuickLayerSettings *m_quickSettings = nullptr;
    bool m_builtLayers = false; // this window made the program's layers
};
