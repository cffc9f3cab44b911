// Builds the window on its form: the canvas in the middle, the layer list on
// the Cuts dock and palette bar, and the hooks the lower floors call; tears it
// down in the order that keeps every hook's target alive while it is set.

#include "ui/mainwindow/mainwindow.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "app/core/appversion.h"
#include "app/core/debuglog.h"
#include "app/core/laserevent.h"
#include "app/core/mainwindowobject.h"
#include "geometry/dock/dockmessages.h"
#include "geometry/printcut/printcutregistration.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/layers/layerpalette.h"
#include "model/undo/undohooks.h"
#include "platform/displaystate.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/uitool.h"
#include "ui/dialogs/properties/qtextoptions.h"
#include "ui/layerlistcommands.h"
#include "ui/layerlistpanel.h"
#include "ui/machine/core_machinecontrol.h"
#include "ui/quicklayersettings.h"

#include "ui_mainwindow.h"

#include <QAction>
#include <QLabel>
#include <QStatusBar>

#include <utility>

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), ui(new Ui::MainWindow)
{
    ui->setupUi(this);
    setWindowTitle(programTitle());
    AppState &state = appState();
    state.prefs = new AppPrefs;
    state.document = new ProjectDocument;
    setMainWindowObject(this);
    LaserEvent::setReceiver(this);
    state.machineControl = new Core_MachineControl(this);
    registerDisplayStateNotification(quintptr(this));
    createCanvas();
    createLayerList();
    createPrintCutActions();
    reloadShxFonts();
    setDockMessageHook([this](const QString &text, int kind) { postMessage(text, kind); });
}

void MainWindow::createCanvas()
{
    setUndoSelection(&m_selection);
    m_textOptions = new QTextOptions;
    // Enabled while the canvas holds a background capture.
    ui->actionSave_Background_Capture->setEnabled(false);

    m_statusLabel1 = new QLabel(this);
    m_statusLabel1->setObjectName(QStringLiteral("statusLabel1"));
    m_statusLabel3 = new QLabel(this);
    m_statusLabel3->setObjectName(QStringLiteral("statusLabel3"));
    statusBar()->addWidget(m_statusLabel1);
    statusBar()->addWidget(m_statusLabel3, 1);

    m_canvas = ui->ewEdit;
    m_canvas->setHost(this);
    m_canvas->gesturesEnabled = appState().prefs->useGestures;
    setProgramCanvas(m_canvas);
    selectTool(ToolSelection);
}

void MainWindow::createLayerList()
{
    AppState &state = appState();
    m_builtLayers = state.palette.isEmpty();
    m_layerList = new LayerListPanel(ui->tvCutSettings, this);
    m_layerList->setupLayerList(ui->tbCutPalette, state.settingsFolder);
    setPaletteIndexSetter([this](int index) {
        setCurrentPaletteIndex(appState(), m_layerList->paletteActions, index);
    });
    setCurrentPaletteIndex(state, m_layerList->paletteActions, 0);

    m_layerCommands = new LayerListCommands(m_layerList, this, this);
    m_quickSettings = new QuickLayerSettings(m_layerList, this, this);
    m_layerList->redrawQuickSettings = [this] {
        if (m_quickSettings)
            m_quickSettings->RedrawQuickCutSettings();
    };
    applyDeviceCapabilities();
    m_quickSettings->RedrawQuickCutSettings();
}

void MainWindow::createPrintCutActions()
{
    PrintCutWindowHooks hooks;
    hooks.showTargetState = [this](bool firstValid, bool secondValid) {
        ui->actionSet_First_Target_Position->setChecked(firstValid);
        ui->actionSet_Second_Target_Position->setChecked(secondValid);
    };
    hooks.resetPrintCut = [this](PrintCutRegistration &registration) { resetPrintCut(registration); };
    setPrintCutWindowHooks(std::move(hooks));
}

void MainWindow::resetPrintCut(PrintCutRegistration &registration)
{
    registration.reset();
    ui->actionSet_First_Target_Position->setChecked(false);
    ui->actionSet_Second_Target_Position->setChecked(false);
    LaserEvent::send(RepaintCanvas);
}

MainWindow::~MainWindow()
{
    // The canvas and its tool go while the document and the window's
    // services still stand.
    if (programCanvas() == m_canvas)
        setProgramCanvas(nullptr);
    m_canvas->setTool(0);
    // Cleared first: the window hears of its child's removal while it goes.
    delete std::exchange(m_canvas, nullptr);
    m_selection.clear();
    if (undoSelection() == &m_selection)
        setUndoSelection(nullptr);
    setPrintCutWindowHooks({});
    setPaletteIndexSetter(nullptr);
    setDockMessageHook({});
    // The layer rows point into the layer lists: the rows go first, after
    // the classes that work on them.
    delete m_quickSettings;
    m_quickSettings = nullptr;
    delete m_layerCommands;
    m_layerCommands = nullptr;
    delete m_layerList;
    m_layerList = nullptr;
    ui->tvCutSettings->clear();
    unregisterDisplayStateNotification();
    AppState &state = appState();
    // The service itself goes with this window's children.
    if (state.machineControl && state.machineControl->parent() == this)
        state.machineControl = nullptr;
    delete state.document;
    state.document = nullptr;
    // The devices' stored layers point at the palette's entries, so the
    // preferences that own them go before the palette does.
    if (state.prefs && state.prefs->devices.items().contains(state.device))
        state.device = nullptr;
    delete state.prefs;
    state.prefs = nullptr;
    if (m_builtLayers)
        freeDefaultLayers(state);
    if (mainWindowObject() == this)
        setMainWindowObject(nullptr);
    if (LaserEvent::receiver() == this)
        LaserEvent::setReceiver(nullptr);
    delete m_textOptions;
    m_textOptions = nullptr;
    // The form's objects go with the window; only the record is ours.
    delete ui;
}

