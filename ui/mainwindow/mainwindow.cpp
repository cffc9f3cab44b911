// Builds the stand-in window on its form: the layer list on the form's
// layer dock and palette bar, the canvas in the form's middle; routes the
// commands' change events to the layer list and the quick settings.

#include "ui/mainwindow/mainwindow.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "app/core/appversion.h"
#include "app/core/laserevent.h"
#include "app/core/mainwindowobject.h"
#include "geometry/dock/dockmessages.h"
#include "geometry/nest/nestjob.h"
#include "geometry/printcut/printcutregistration.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/shxfontfolder.h"
#include "app/core/debuglog.h"
#include "model/undo/undodeleteshapes.h"
#include "model/undo/undohooks.h"
#include "model/undo/undomanager.h"
#include "model/undo/undotransformcommands.h"
#include "platform/displaystate.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/uitool.h"
#include "ui/dialogs/properties/measuretooldialog.h"
#include "ui/dialogs/properties/qtextoptions.h"
#include "ui/layerlistcommands.h"
#include "ui/layerlistpanel.h"
#include "ui/machine/core_machinecontrol.h"
#include "ui/mainwindow/windowgeometry.h"
#include "ui/quicklayersettings.h"
#include "ui/tools/measure/measuretool.h"

#include "ui_mainwindow.h"

#include <QAction>
#include <QDebug>
#include <QDialog>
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

namespace {

// The commands whose owners have not landed yet say that they were asked.
void notYetBuilt(const char *what)
{
    if (debugLogFlag)
        qDebug() << "MainWindow stand-in:" << what << "is not built yet";
}

} // namespace

void MainWindow::createCanvas()
{
    setUndoSelection(&m_selection);
    m_textOptions = std::make_unique<QTextOptions>();
    // Enabled while the canvas holds a background capture.
    ui->actionSave_Background_Capture->setEnabled(false);

    m_positionLabel = new QLabel(this);
    m_positionLabel->setObjectName(QStringLiteral("positionLabel"));
    m_highlitLabel = new QLabel(this);
    m_highlitLabel->setObjectName(QStringLiteral("highlitLabel"));
    statusBar()->addWidget(m_positionLabel);
    statusBar()->addWidget(m_highlitLabel, 1);

    m_canvas = ui->ewEdit;
    m_canvas->setHost(this);
    m_canvas->gesturesEnabled = appState().prefs->useGestures;
    setProgramCanvas(m_canvas);
    selectTool(ToolSelection);
}

void MainWindow::selectTool(int id)
{
    if (m_toolId == ToolMeasure && m_measureDialog)
        m_measureDialog->reject();
    m_toolId = id;
    m_canvas->setTool(id);
    if (id == ToolMeasure) {
        auto *dialog = new MeasureToolDialog(this);
        // The tool gets the dialog only once the window took it.
        if (showModelessDialog(dialog, [](int) {})) {
            m_measureDialog = dialog;
            if (auto *tool = dynamic_cast<MeasureTool *>(m_canvas->tool.get()))
                tool->setDialog(dialog);
        } else {
            delete dialog;
        }
    }
}

MeasureToolDialog *MainWindow::measureDialog() const
{
    return m_measureDialog.data();
}

void MainWindow::setTextToolFlag(bool on)
{
    m_canvas->setTextEditing(on);
}

TextShape *MainWindow::createTextShape()
{
    return m_textOptions->createTextShape();
}

void MainWindow::setTextShape(TextShape *text, bool existing)
{
    m_textOptions->setTextShape(text, existing);
}

bool MainWindow::showModelessDialog(QDialog *dialog, std::function<void(int)> closed)
{
    if (!dialog || m_modelessDialog)
        return false;
    m_modelessDialog = dialog;
    m_modelessClosed = std::move(closed);
    connect(dialog, &QDialog::finished, this, &MainWindow::modeless_closed);
    // Only the direct children: the canvas in the central widget stays usable.
    for (QObject *child : children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (widget && widget != centralWidget() && widget != dialog)
            widget->setEnabled(false);
    }
    dialog->show();
    return true;
}

void MainWindow::modeless_closed(int result)
{
    if (!m_modelessDialog)
        return;
    if (debugLogFlag)
        qDebug() << "Modeless Closed " << result;
    for (QObject *child : children()) {
        if (auto *widget = qobject_cast<QWidget *>(child))
            widget->setEnabled(true);
    }
    if (m_modelessClosed)
        m_modelessClosed(result);
    m_modelessDialog->deleteLater();
    m_modelessDialog = nullptr;
    m_modelessClosed = nullptr;
}

void MainWindow::CreateBarCode_CallBack(int result)
{
    // Arrange and selection commands: the barcode stays as the tool made it.
    if (debugLogFlag)
        qDebug() << "CreateBarCode_CallBack" << result;
}

void MainWindow::SetLaserPosition(const Point2 &position)
{
    if (appState().machineControl)
        appState().machineControl->SetLaserPosition(position);
}

void MainWindow::deleteSelection(bool cut)
{
    UITool *tool = m_canvas->tool.get();
    if (m_selection.shapes.isEmpty() || (tool && (tool->isBusy() || !tool->allowsEditCommands())))
        return;
    appState().undoManager->push(new UndoDeleteShapes(m_selection.shapes, cut, true));
}

void MainWindow::setPositionText(const QString &text)
{
    m_positionLabel->setText(text);
}

void MainWindow::showHighlitMessage(const QString &text, bool info)
{
    (void)info; // one style until the themes give the two their colours
    m_highlitLabel->setText(text);
}

void MainWindow::ClearHighlitMessage_Slot()
{
    m_highlitLabel->clear();
}

void MainWindow::rotateSelection(float radians)
{
    if (m_selection.shapes.isEmpty())
        return;
    const AppPrefs &prefs = *appState().prefs;
    if (prefs.mirrorX != prefs.mirrorY)
        radians = -radians;
    const Rect2 box = boundsOfShapes(m_selection.shapes);
    appState().undoManager->push(new UndoRotateShapes(
        m_selection.shapes, radians, Point2(box.x + box.width / 2.0f, box.y + box.height / 2.0f)));
}

void MainWindow::on_actionAlign_Bottom_triggered() { notYetBuilt("Align Bottom"); }
void MainWindow::on_actionAlign_Vertical_Centers_triggered() { notYetBuilt("Align Vertical Centers"); }
void MainWindow::on_actionAlign_Horizontal_Centers_triggered() { notYetBuilt("Align Horizontal Centers"); }
void MainWindow::on_actionFlip_Horizontal_triggered() { notYetBuilt("Flip Horizontal"); }
void MainWindow::on_actionAlign_Left_triggered() { notYetBuilt("Align Left"); }
void MainWindow::on_actionMove_to_Page_Center_triggered() { notYetBuilt("Move to Page Center"); }
void MainWindow::on_actionAlign_Right_triggered() { notYetBuilt("Align Right"); }
void MainWindow::on_actionAlign_Top_triggered() { notYetBuilt("Align Top"); }
void MainWindow::on_actionFlip_Vertical_triggered() { notYetBuilt("Flip Vertical"); }
void MainWindow::ShowEditTextDialog() { notYetBuilt("the text dialog"); }
void MainWindow::on_actionEditText_triggered() { notYetBuilt("Edit Text"); }
void MainWindow::on_actionEdit_BarCode_triggered() { notYetBuilt("Edit Bar Code"); }
void MainWindow::on_actionFrame_Selection_triggered() { notYetBuilt("Frame Selection"); }

void MainWindow::setSaveBackgroundCaptureEnabled(bool enabled)
{
    ui->actionSave_Background_Capture->setEnabled(enabled);
}

bool MainWindow::debugDrawing() const
{
    return ui->actionDebug_Drawing->isChecked();
}

// The keypad jogs through the machine-control service, which looks up the
// active protocol itself on every call.
bool MainWindow::continuousJogAvailable() { return ::continuousJogAvailable(); }
void MainWindow::JogXPos_pressed() { appState().machineControl->JogXPos_pressed(); }
void MainWindow::JogXNeg_pressed() { appState().machineControl->JogXNeg_pressed(); }
void MainWindow::JogYPos_pressed() { appState().machineControl->JogYPos_pressed(); }
void MainWindow::JogYNeg_pressed() { appState().machineControl->JogYNeg_pressed(); }
void MainWindow::JogXPos_released() { appState().machineControl->JogXPos_released(); }
void MainWindow::JogXNeg_released() { appState().machineControl->JogXNeg_released(); }
void MainWindow::JogYPos_released() { appState().machineControl->JogYPos_released(); }
void MainWindow::JogYNeg_released() { appState().machineControl->JogYNeg_released(); }
void MainWindow::JogXY(float dx, float dy) { appState().machineControl->JogXY(dx, dy, true); }

void MainWindow::canvasEvent(int type)
{
    m_canvas->laserEvent(type);
    if (type == SelectDefaultTool)
        selectTool(ToolSelection);
}

void MainWindow::dockSelection(DockCommand command)
{
    const AppPrefs &prefs = *appState().prefs;
    dockShapes(currentSelection(), dockCommandDirection(command, prefs), prefs);
}

void MainWindow::nestSelection()
{
    QList<Shape *> shapes = currentSelection();
    if (shapes.isEmpty())
        for (Shape *s = appState().document->firstShape(); s; s = GroupShape::nextSibling(s))
            shapes.append(s);
    NestJob job;
    nestShapes(job, shapes);
}

void MainWindow::reloadShxFonts()
{
    m_shxFolderMissing =
        reloadShxFontFolder(appState().prefs->shxFontFolder) == ShxFolderResult::Missing;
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

void MainWindow::applyDeviceCapabilities()
{
    const Protocol *protocol = appState().protocol;
    const bool nonGalvo = !(protocol && protocol->isGalvo());
    m_layerCommands->nonGalvoDevice = nonGalvo;
    m_quickSettings->nonGalvoDevice = nonGalvo;
    // Also shows or hides the list's Air column.
    m_quickSettings->updateDeviceLayerControls();
}

void MainWindow::rebuildLayerTree()
{
    m_layerList->rebuildLayerTree();
}

bool MainWindow::event(QEvent *event)
{
    if (m_canvas && event->type() > QEvent::User && event->type() < QEvent::MaxUser)
        canvasEvent(int(event->type()));
    // A moved or deleted print-and-cut target invalidates its registration.
    switch (int(event->type())) {
    case ShapesTransformed:
    case ShapesAddedOrRemoved:
    case ShapesEdited:
    case UndoPerformed:
    case ProjectReplaced:
        if (PrintCutRegistration *registration = printCutRegistration())
            registration->validate();
        break;
    default:
        break;
    }
    // Before the layer list exists and while the window closes, the list
    // has nothing to show.
    if (!m_layerList)
        return QMainWindow::event(event);
    switch (int(event->type())) {
    case ProjectReplaced:
        m_layerList->rebuildLayerTree();
        m_layerList->selectFirstLayerRow();
        return true;
    case LayersChanged:
        m_layerList->rebuildLayerTree();
        return true;
    case LayerSettingsChanged:
        if (!m_quickSettings || !m_quickSettings->intervalCommitting) {
            if (auto *e = dynamic_cast<LaserEvent_Arg *>(event))
                m_layerList->refreshLayerRow(static_cast<CutSetting *>(e->arg));
        }
        return true;
    case LayerSelectionChanged: {
        CutSetting *selected = m_layerList->selectedCutSetting();
        m_layerList->refreshLayerRow(selected);
        if (m_layerCommands) {
            m_layerCommands->actionSelect_layer_vectors->setEnabled(selected);
            m_layerCommands->actionFlash_layer_shapes->setEnabled(selected);
        }
        return true;
    }
    case TextOrLayerEdited:
    case ShapePropertiesChanged:
        m_layerList->selectLayerOfSelection(currentSelection());
        return true;
    default:
        return QMainWindow::event(event);
    }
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
    // The form's objects go with the window; only the record is ours.
    delete ui;
}

void MainWindow::restoreWindowGeometry()
{
    ::restoreWindowGeometry(*this, m_firstShow);
}

void MainWindow::loadProjectFile(const QString &path, bool addToRecent, bool showErrors, bool keepDevice)
{
    (void)addToRecent;
    (void)showErrors;
    (void)keepDevice;
    m_lastRequested = path;
}
