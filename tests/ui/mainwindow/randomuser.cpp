// The random user's steps, each as a user takes it: the form's actions and
// buttons, pointer drags and clicks on the canvas, keys, and the dialogs
// answered through their own controls.

#include "randomuser.h"

#include "actionskit.h"
#include "canvaskit.h"
#include "standingkit.h"

#include "model/document/appprefs.h"
#include "model/document/artlibrary.h"
#include "model/shapes/bitmapshape.h"
#include "tests/support/waitfor.h"
#include "ui/alerts/alertbox.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/uitool.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/dialogs/properties/barcodewidget.h"
#include "ui/dialogs/properties/offsetdialog.h"
#include "ui/dialogs/shapes/gridarraydialog.h"
#include "ui/dialogs/shapes/radialarraydialog.h"
#include "ui/dialogs/shapes/traceimagedialog.h"
#include "ui/docks/artbrowser.h"
#include "ui/docks/artlibraryui.h"
#include "ui/docks/shapepropertieswidget.h"
#include "ui/layerlistcommands.h"
#include "ui/layerlistpanel.h"
#include "ui/text/edittextdialog.h"
#include "ui/text/vttextedit.h"
#include "ui/text/qtextoptions.h"
#include "ui/text/qtextoptionsform.h"
#include "ui/tools/transform/controlgridtool.h"
#include "ui/widgets/qnumentry.h"

#include "ui_mainwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QDropEvent>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <array>
#include <memory>

namespace {

// Commands on the design a user finds in the menus and tool bars; only an
// enabled one is taken.
constexpr std::array kCommands = {
    "actionSelect_All", "actionInvert_Selection", "actionCut", "actionCopy", "actionDuplicate", "actionPaste",
    "actionPaste_in_place", "actionDelete", "actionConvert_to_Path", "actionClose_Path",
    "actionAuto_Join_selected_shapes", "actionDelete_Duplicate_Shapes", "actionDelete_Overlapping_Lines",
    "actionSelect_open_vectors", "actionSelect_layer_vectors", "actionSelect_Contained_Shapes",
    "actionSelect_shapes_smaller_than_selected", "actionWeld_Shapes", "actionUnion", "actionSubtract",
    "actionIntersection", "actionCut_Shapes", "actionApply_Path_to_Text", "actionGroup", "actionUngroup",
    "actionAuto_Group", "actionFlip_Horizontal", "actionFlip_Vertical", "actionMirror_Across_Line",
    "actionRotate_90_Clockwise", "actionRotate_90_Counter_Clockwise", "actionBreak_apart",
    "actionPush_forward_in_draw_order", "actionPush_backward_in_draw_order", "actionPush_to_front",
    "actionPush_to_back", "actionLock_Selected_Shapes", "actionUnlock_Selected_Shapes", "actionAlign_Centers",
    "actionAlign_Left", "actionAlign_Right", "actionAlign_Top", "actionAlign_Bottom",
    "actionAlign_Horizontal_Centers", "actionAlign_Vertical_Centers", "actionDistribute_Horizontal_Spaced",
    "actionDistribute_Vertical_Centered", "actionMove_H_Together", "actionMove_V_Together", "actionDock_Left",
    "actionDock_Up", "actionMove_to_Page_Center", "actionMove_to_Upper_Left", "actionMove_to_Lower_Right",
    "actionMake_same_width", "actionMake_same_height", "actionConvert_to_cut",
    "actionRubber_band_outline_from_selection", "actionFlatten_Array", "actionExit_Array", "actionDuplicate_Array",
    "actionRemove_From_Array", "actionCopy_Along_Path", "actionHide_all_cut_layers", "actionShow_all_cut_layers",
    "actionDisable_all_cut_layers", "actionEnable_all_cut_layers", "actionSort_Cuts_Last",
    "actionRemove_Backup_Path", "actionMove_Selected_Layer_Up", "actionMove_Selected_Layer_Down", "actionZoom_In",
    "actionZoom_Out", "actionZoom_to_Page", "actionToggle_Wireframe_Filled", "actionConvert_to_Bitmap",
};

// The canvas tools the user drags with.
constexpr std::array kTools = {
    "actionSelect",   "actionSelect",    "actionRectangle",   "actionEllipse",       "actionTriangle",
    "actionStar",     "actionDualStar",  "actionDraw_Lines",  "actionEditNodes",     "actionEditText",
    "actionWarp_Selection", "actionDeform_Selection", "actionCreate_BarCode", "actionAddTabs",
    "actionRound_Corners",
};

// The modeless tool dialogs' openers.
constexpr std::array kToolDialogs = {"actionOffset", "actionGrid_Array", "actionCircularArray", "actionEdit_Text",
                                     "actionEdit_BarCode", "actionEdit_Array"};

QAction *actionNamed(MainWindow &window, const char *name)
{
    return window.findChild<QAction *>(QLatin1String(name));
}

// Modal windows and popups nobody scripted are closed as soon as they show.
class ForeignWindowCloser : public QObject
{
public:
    ForeignWindowCloser()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, this, [] {
            for (QWidget *w : {QApplication::activePopupWidget(), QApplication::activeModalWidget()}) {
                if (auto *dialog = qobject_cast<QDialog *>(w))
                    dialog->reject();
                else if (w)
                    w->close();
            }
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

} // namespace

RandomUser::RandomUser(MainWindow &window, std::uint32_t seed, const QString &folder)
    : m_window(window), m_random(seed), m_folder(folder)
{
    if (AppPrefs *prefs = appState().prefs)
        prefs->autoSaveSeconds = 0;
    m_window.stopAutoSaveTimer();
    // Boxes: a project is discarded rather than saved, any other box gets
    // its first button or Escape.
    setAlertHandler([this](const AlertBoxRequest &box) {
        if (box.title == QLatin1String("Save Project?"))
            return 1;
        return chance(50) ? 0 : kAlertEscaped;
    });
    // Save dialogs get a new file of the folder, open dialogs the last one
    // saved.
    setFileDialogHandler([this](const FileDialogRequest &request, int &) {
        if (request.mode == FileDialogSaveFile)
            return QStringList{m_folder + QStringLiteral("/saved%1.vtrn2").arg(++m_saves)};
        if (request.caption.contains(QLatin1String("Art Library")))
            return QStringList{m_library};
        return m_lastSaved.isEmpty() ? QStringList() : QStringList{m_lastSaved};
    });
    // A library of two graphics for the Art Library's steps.
    installArtLibraryUi();
    m_library = m_folder + QStringLiteral("/parts.vtart");
    ArtLibrary library;
    if (library.createEmpty(m_library)) {
        PathShape *triangle = linePath(appState().defaultVectorCuts.at(3), {{0, 0}, {12, 0}, {0, 7}}, true);
        PathShape *square = squareAt(0, 0, 8, appState().defaultVectorCuts.at(4));
        library.addShapes({triangle}, QStringLiteral("triangle"));
        library.addShapes({square}, QStringLiteral("square"));
        delete triangle;
        delete square;
        library.save();
    }
}

RandomUser::~RandomUser()
{
    setAlertHandler(nullptr);
    setFileDialogHandler({});
    ArtLibrary::unloadAll();
    setArtLibraryUi(nullptr);
}

int RandomUser::pick(int n)
{
    return n <= 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(m_random);
}

bool RandomUser::chance(int percent)
{
    return pick(100) < percent;
}

Point2 RandomUser::somewhereOnThePage()
{
    return Point2(float(5 + pick(190)), float(5 + pick(140)));
}

std::string RandomUser::play(int steps)
{
    ForeignWindowCloser closer;
    ScriptedDialogs dialogs;
    // A trace gives one small square.
    dialogs.answer("TraceImageDialog", [](QDialog &d) {
        static_cast<TraceImageDialog &>(d).tracedShapes = {squareAt(0, 0, 4)};
        return int(QDialog::Accepted);
    });
    for (int i = 0; i < steps; ++i) {
        step();
        // Some controls act a moment later (the priority buttons, 10 ms).
        processFor(15);
        std::string fault = checkAfterStep();
        if (fault.empty() && roundTripEvery > 0 && (i + 1) % roundTripEvery == 0)
            fault = roundTrip();
        if (!fault.empty())
            return "step " + std::to_string(i + 1) + " (" + log.constLast().toStdString() + "): " + fault +
                   "\nsteps: " + log.join(QStringLiteral(", ")).toStdString() + "\nhistory, oldest first: " +
                   m_history;
    }
    return {};
}

std::string RandomUser::checkAfterStep()
{
    return heldShapeFaults(m_window);
}

// The tool left and the tool dialog cancelled, as a user does before the
// file is saved: then the history down and up must give the same file.
std::string RandomUser::roundTrip()
{
    if (QDialog *dialog = m_window.openModelessDialog())
        dialog->reject();
    m_window.selectTool(ToolSelection);
    processFor(5);
    if (std::string f = heldShapeFaults(m_window); !f.empty())
        return "before the round trip: " + f;
    const QByteArray before = designBytes();
    QStringList history;
    for (MinNode *n = appState().undoManager->undoList.tail; n; n = n->prev)
        history << static_cast<UndoNode *>(n)->name();
    m_history = history.join(QStringLiteral(", ")).toStdString();
    if (std::string f = undoAllAndRedo(m_window, m_window.ui->actionUndo, m_window.ui->actionRedo); !f.empty())
        return "round trip: " + f;
    if (const QByteArray after = designBytes(); after != before) {
        // For the one who replays the seed: both files, when asked for.
        if (const QString dump = qEnvironmentVariable("VT_RANDOM_USER_DUMP"); !dump.isEmpty()) {
            for (const auto &[name, bytes] : {std::pair{"before.vtrn", before}, std::pair{"after.vtrn", after}}) {
                QFile file(dump + QLatin1Char('/') + QLatin1String(name));
                if (file.open(QIODevice::WriteOnly))
                    file.write(bytes);
            }
        }
        return "round trip: the design written after Undo all and Redo all differs, " +
               firstDifference(before, after);
    }
    return {};
}

void RandomUser::step()
{
    // Weights out of 100.
    const int roll = pick(100);
    if (roll < 18)
        formCommand();
    else if (roll < 34)
        toolDrag();
    else if (roll < 40)
        canvasClick();
    else if (roll < 48)
        typeKeys();
    else if (roll < 54)
        paletteButton();
    else if (roll < 61)
        layerList();
    else if (roll < 65)
        artLibrary();
    else if (roll < 69)
        shapeProperties();
    else if (roll < 72)
        textBar();
    else if (roll < 74)
        cameraTrace();
    else if (roll < 84)
        toolDialog();
    else if (roll < 97)
        undoOrRedo();
    else
        saveAndReopen();
}

template <size_t N>
QAction *RandomUser::pickEnabled(const std::array<const char *, N> &names)
{
    QList<QAction *> enabled;
    for (const char *name : names) {
        QAction *a = actionNamed(m_window, name);
        if (a && a->isEnabled())
            enabled << a;
    }
    return enabled.isEmpty() ? nullptr : enabled.at(pick(int(enabled.size())));
}

void RandomUser::formCommand()
{
    QAction *a = pickEnabled(kCommands);
    log << (a ? a->objectName() : QStringLiteral("no command"));
    if (a)
        a->trigger();
}

void RandomUser::toolDrag()
{
    QAction *tool = actionNamed(m_window, kTools.at(size_t(pick(int(kTools.size())))));
    if (tool && tool->isEnabled() && chance(70))
        tool->trigger();
    EditWindow *canvas = m_window.canvas();
    Point2 from = somewhereOnThePage();
    // Warp and deform: a visible control point as often as not.
    if (auto *grid = dynamic_cast<ControlGridTool *>(canvas->tool.get()); grid && !grid->points.isEmpty() && chance(70))
        from = grid->points.at(pick(int(grid->points.size())));
    const Point2 to = from + Point2(float(pick(61) - 30), float(pick(61) - 30));
    log << QStringLiteral("drag with tool %1").arg(m_window.currentToolId());
    if (m_window.currentToolId() == ToolLine) {
        for (const Point2 &p : {from, to, somewhereOnThePage()}) {
            QTest::mouseClick(canvas, Qt::LeftButton, {}, canvasPixel(canvas, p));
            processFor(1);
        }
        QTest::mouseDClick(canvas, Qt::LeftButton, {}, canvasPixel(canvas, to));
        return;
    }
    dragOnCanvas(canvas, canvasPixel(canvas, from), canvasPixel(canvas, to));
}

void RandomUser::canvasClick()
{
    EditWindow *canvas = m_window.canvas();
    const Point2 at = somewhereOnThePage();
    const Qt::KeyboardModifiers keys = chance(20) ? Qt::ShiftModifier : Qt::NoModifier;
    log << QStringLiteral("click with tool %1").arg(m_window.currentToolId());
    QTest::mouseClick(canvas, Qt::LeftButton, keys, canvasPixel(canvas, at));
}

void RandomUser::typeKeys()
{
    EditWindow *canvas = m_window.canvas();
    // Mostly into a text with the text tool; now and then a text is begun.
    if (m_window.currentToolId() != ToolText && chance(60)) {
        actionNamed(m_window, "actionEditText")->trigger();
        QTest::mouseClick(canvas, Qt::LeftButton, {}, canvasPixel(canvas, somewhereOnThePage()));
    }
    const int key = pick(10);
    log << QStringLiteral("keys %1 with tool %2").arg(key).arg(m_window.currentToolId());
    switch (key) {
    case 0: QTest::keyClick(canvas, Qt::Key_Backspace); break;
    case 1: QTest::keyClick(canvas, Qt::Key_Delete); break;
    case 2: QTest::keyClick(canvas, Qt::Key_Return); break;
    case 3: QTest::keyClick(canvas, Qt::Key_Tab); break;
    case 4: QTest::keyClick(canvas, Qt::Key_Escape); break;
    case 5: QTest::keyClick(canvas, Qt::Key_Left); break;
    case 6: QTest::keyClick(canvas, Qt::Key_Home); break;
    default: QTest::keyClicks(canvas, QStringLiteral("Wq7").left(1 + pick(3))); break;
    }
}

void RandomUser::paletteButton()
{
    const int index = pick(32);
    log << QStringLiteral("palette %1").arg(index);
    LayerListPanel *panel = m_window.layerList();
    QWidget *button = m_window.ui->tbCutPalette->widgetForAction(panel->paletteActions.at(index));
    if (button && button->isEnabled())
        QTest::mouseClick(button, Qt::LeftButton);
}

void RandomUser::layerList()
{
    LayerListPanel *panel = m_window.layerList();
    LayerListCommands *commands = m_window.layerCommands();
    QTreeWidget *tv = panel->tvCutSettings;
    if (!tv->isEnabled() || tv->topLevelItemCount() == 0) {
        log << QStringLiteral("no layer row");
        return;
    }
    const int row = pick(tv->topLevelItemCount());
    tv->clearSelection();
    tv->topLevelItem(row)->setSelected(true);
    m_window.updateActionStates();
    const int what = pick(6);
    log << QStringLiteral("layer row %1, %2").arg(row).arg(what);
    switch (what) {
    case 0: {
        const auto keys =
            std::exchange(commands->keyboardModifiers, [] { return Qt::KeyboardModifiers(Qt::ShiftModifier); });
        QTest::mouseClick(commands->pbDeleteLayer, Qt::LeftButton);
        commands->keyboardModifiers = keys;
        break;
    }
    case 1: QTest::mouseClick(commands->pbIncPriority, Qt::LeftButton); break;
    case 2: QTest::mouseClick(commands->pbDecPriority, Qt::LeftButton); break;
    case 3:
        QTest::mouseClick(commands->pbCopyCut, Qt::LeftButton);
        QTest::mouseClick(commands->pbPasteCut, Qt::LeftButton);
        break;
    default: {
        std::unique_ptr<QMenu> menu(commands->buildRowContextMenu(row));
        if (!menu)
            break;
        QList<QAction *> entries;
        for (QAction *a : menu->actions())
            if (!a->isSeparator() && a->isEnabled())
                entries << a;
        if (!entries.isEmpty())
            entries.at(pick(int(entries.size())))->trigger();
        break;
    }
    }
    processFor(20); // the priority buttons act 10 ms later
}

void RandomUser::artLibrary()
{
    auto *browser = m_window.findChild<ArtBrowser *>();
    if (!browser || !browser->isEnabled()) {
        log << QStringLiteral("no art library");
        return;
    }
    if (browser->lwContent->count() == 0)
        QTest::mouseClick(browser->pbLoadLibrary, Qt::LeftButton);
    if (browser->lwContent->count() == 0) {
        log << QStringLiteral("art library not loaded");
        return;
    }
    const int row = pick(browser->lwContent->count());
    browser->lwContent->setCurrentRow(row);
    const int how = pick(3);
    log << QStringLiteral("art library %1, %2").arg(row).arg(how);
    if (how == 0) {
        QTest::mouseClick(browser->pbAddToProject, Qt::LeftButton);
    } else if (how == 1) {
        const QRect item = browser->lwContent->visualItemRect(browser->lwContent->item(row));
        QTest::mouseClick(browser->lwContent->viewport(), Qt::LeftButton, {}, item.center());
        QTest::mouseDClick(browser->lwContent->viewport(), Qt::LeftButton, {}, item.center());
    } else {
        const auto sourceBefore = std::exchange(ArtBrowser::dragSourceReader,
                                                [browser](const QDropEvent &) { return browser->lwContent; });
        const QModelIndex index = browser->lwContent->model()->index(row, 0);
        std::unique_ptr<QMimeData> data(browser->lwContent->model()->mimeData({index}));
        EditWindow *canvas = m_window.canvas();
        const QPoint at = canvas->mapTo(&m_window, canvasPixel(canvas, somewhereOnThePage()));
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&m_window, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&m_window, &drop);
        ArtBrowser::dragSourceReader = sourceBefore;
    }
}

void RandomUser::shapeProperties()
{
    auto *dock = m_window.findChild<ShapePropertiesWidget *>();
    if (!dock || dock->rows().isEmpty() || !dock->isEnabled()) {
        log << QStringLiteral("no shape properties");
        return;
    }
    const ShapePropertiesWidget::Row &row = dock->rows().at(pick(int(dock->rows().size())));
    log << QStringLiteral("shape property %1").arg(row.index);
    if (auto *box = qobject_cast<QCheckBox *>(row.editor))
        box->click();
    else if (auto *spin = qobject_cast<QSpinBox *>(row.editor))
        spin->setValue(spin->value() + 1 + pick(3));
    else if (auto *real = qobject_cast<QDoubleSpinBox *>(row.editor))
        real->setValue(real->value() + 1.0 + pick(5));
}

void RandomUser::textBar()
{
    QTextOptions *bar = m_window.textOptions();
    if (!bar || !bar->isEnabled()) {
        log << QStringLiteral("no text bar");
        return;
    }
    Ui::QTextOptions *form = bar->form();
    const int what = pick(4);
    log << QStringLiteral("text bar %1").arg(what);
    switch (what) {
    case 0: form->cbBold->click(); break;
    case 1: form->cbForceUpperCase->click(); break;
    case 2: form->cbHAlign->setCurrentIndex((form->cbHAlign->currentIndex() + 1) % form->cbHAlign->count()); break;
    default: form->cbVAlign->setCurrentIndex((form->cbVAlign->currentIndex() + 1) % form->cbVAlign->count()); break;
    }
}

void RandomUser::cameraTrace()
{
    // The camera dock's Trace hands the window the captured bed picture.
    EditWindow *canvas = m_window.canvas();
    if (!canvas->backgroundCapture)
        canvas->backgroundCapture = capturedBed();
    log << QStringLiteral("camera trace");
    m_window.traceBitmap(canvas->backgroundCapture);
}

void RandomUser::toolDialog()
{
    QPointer<QDialog> open = m_window.openModelessDialog();
    if (!open) {
        QAction *a = pickEnabled(kToolDialogs);
        log << (a ? QStringLiteral("open ") + a->objectName() : QStringLiteral("no tool dialog"));
        if (a)
            a->trigger();
        return;
    }
    const int what = pick(5);
    log << QStringLiteral("%1 answered %2").arg(QString::fromLatin1(open->metaObject()->className())).arg(what);
    if (what == 0) {
        // OK, once an offset preview is in.
        if (auto *offset = qobject_cast<OffsetDialog *>(open.data()))
            processUntil([&] { return !open || !offset->previewPending(); }, 60000);
        if (open)
            if (auto *box = open->findChild<QDialogButtonBox *>())
                if (QPushButton *ok = box->button(QDialogButtonBox::Ok))
                    ok->click();
    } else if (what == 1) {
        if (auto *box = open->findChild<QDialogButtonBox *>())
            if (QPushButton *cancel = box->button(QDialogButtonBox::Cancel))
                cancel->click();
    } else if (what == 2) {
        // A control changed: the preview follows.
        if (auto *radial = qobject_cast<RadialArrayDialog *>(open.data()))
            radial->sbCopies->setValue(2 + pick(6));
        else if (auto *grid = qobject_cast<GridArrayDialog *>(open.data()))
            grid->sbCols->setValue(1 + pick(4));
        else if (auto *editor = qobject_cast<EditTextDialog *>(open.data()))
            QTest::keyClicks(editor->textEdit, QStringLiteral("x"));
        else if (auto *barcode = qobject_cast<BarCodeWidget *>(open.data()))
            QTest::keyClicks(barcode->findChild<QPlainTextEdit *>(), QStringLiteral("5"));
        else if (auto *offset = qobject_cast<OffsetDialog *>(open.data()))
            offset->rbBoth->click();
    }
    // Else left open.
}

void RandomUser::undoOrRedo()
{
    QAction *a = chance(65) ? m_window.ui->actionUndo : m_window.ui->actionRedo;
    log << a->objectName() + (a->isEnabled() ? QString() : QStringLiteral(" (off)"));
    if (a->isEnabled())
        a->trigger();
}

void RandomUser::saveAndReopen()
{
    QAction *saveAs = m_window.ui->actionSave_As;
    if (!saveAs->isEnabled()) {
        log << QStringLiteral("no save");
        return;
    }
    log << QStringLiteral("save and reopen");
    const int savesBefore = m_saves;
    saveAs->trigger();
    if (m_saves == savesBefore)
        return;
    m_lastSaved = m_folder + QStringLiteral("/saved%1.vtrn2").arg(m_saves);
    if (chance(70))
        m_window.ui->action_Open->trigger();
}
