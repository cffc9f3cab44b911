#pragma once

#include <QMainWindow>
#include <QString>

class LayerListPanel;
class QToolBar;

// Stand-in for the main window until it lands: a plain window titled with
// the program title that takes the roles start-up relies on (preferences,
// open document, event receiver).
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
    // Set while the quick settings' interval entry commits; row refreshes
    // for a layer (1017) wait until it is done.
    bool intervalCommitting = false;

protected:
    bool event(QEvent *event) override;

private:
    void createLayerList();

    QString m_lastRequested;
    LayerListPanel *m_layerList = nullptr;
    bool m_builtLayers = false; // this window made the program's layers
};
