// The random user's steps, each as a user takes it: the form's actions and
// buttons, pointer drags and clicks on the canvas, keys, and the dialogs
// answered through their own controls.

#include "randomuser.h"

#include "actionskit.h"
#include "canvaskit.h"
#include "standingkit.h"

#include "model/document/appprefs.h"
#include "model/document/artlibrary.h"
#include "model/document/laserdevice.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/textshape.h"
#include "tests/support/waitfor.h"
#include "ui/alerts/alertbox.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/uitool.h"
#include "ui/dialogs/cutsettings/cutsettingedit.h"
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
#include "ui/widgets/qdevicecombobox.h"
#include "ui/widgets/qnumentry.h"

#include "ui_cutsettingedit.h"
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
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <array>
#include <cstdio>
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
    "actionRound_Corners", "actionStart_Points", "actionScissors", "actionTwo_Point_Rotate_Scale",
    "actionMeasure",
};

// The tools that draw a shape with a drag.
bool drawsWithADrag(int tool)
{
    // The range takes in both ends and everything the enum puts between ToolRect and ToolDualStar,
    // so a tool inserted there counts as a drawing tool too. toolDrag uses the answer to decide
    // whether a drag may raise drawingDrags.
    return (tool >= ToolRect && tool <= ToolDualStar) || tool == ToolBarCode;
}

// Two G-code machines of different beds to switch between; the tests list
// no serial port, so neither connects.
struct RandomMachine
{
    // Becomes the device's displayName and is the text looked up in the device list, so the two
    // names have to differ.
    const char *name;
    // The bed's size, copied to the LaserDevice; the page takes this size once the machine is
    // chosen.
    float width;
    float height;
};
// The constructor selects the first entry, so every run begins on the 200 x 150 bed.
constexpr RandomMachine kMachines[] = {{"Random User A", 200.0f, 150.0f}, {"Random User B", 300.0f, 220.0f}};

// Replaces a spin box's text as a user types it.
void typeInto(QAbstractSpinBox *box, const QString &text)
{
    // The box takes the focus first, then Ctrl+A marks the old value, so the typed characters
    // replace it. Without the selection, "45" typed into a box holding "100" would be added to the
    // old digits.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
}

// The modeless tool dialogs' openers.
constexpr std::array kToolDialogs = {"actionOffset", "actionGrid_Array", "actionCircularArray", "actionEdit_Text",
                                     "actionEdit_BarCode", "actionEdit_Array"};

// Null when the form has no action of that name. pickEnabled, toolDrag and heldButtonHistory check
// for that; typeKeys, textToolOverSelection and importFile use the result directly, so
// "actionEditText" and "actionImport" have to exist.
QAction *actionNamed(MainWindow &window, const char *name)
{
    return window.findChild<QAction *>(QLatin1String(name));
}

// Modal windows and popups nobody scripted are closed as soon as they show.
class ForeignWindowCloser : public QObject
{
public:
    // A modal dialog or a menu runs an event loop of its own and holds up the step that opened it.
    // The timer still fires inside that loop, so within about 5 ms the window is closed and the
    // step goes on.
    ForeignWindowCloser()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, this, [] {
            // Both windows are looked up before either is closed. A dialog is rejected, so its
            // caller gets the same result as from Cancel; any other window is simply closed.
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

// Sets the whole stage before the first step: handlers, import drawing, machines, page and
// library. The handlers capture this object, so it must stay where it is until the destructor
// takes them out again. All choices come from m_random, which is why the seed is what a replay
// needs.
RandomUser::RandomUser(MainWindow &window, std::uint32_t seed, const QString &folder)
    : m_window(window), m_random(seed), m_folder(folder)
{
    // The preference is cleared and the timer stopped as well, so neither the setting nor a timer
    // already started brings in a save that no step asked for.
    if (AppPrefs *prefs = appState().prefs)
        prefs->autoSaveSeconds = 0;
    m_window.stopAutoSaveTimer();
    // Boxes: a project is discarded rather than saved, any other box gets
    // its first button or Escape.
    setAlertHandler([this](const AlertBoxRequest &box) {
        // The answer is a button index, so 1 is the second button.
        if (box.title == QLatin1String("Save Project?"))
            return 1;
        // Each box that gets here uses up one random number. A change in the program that shows
        // one box more or fewer therefore shifts every later choice of the same seed.
        return chance(50) ? 0 : kAlertEscaped;
    });
    // Save dialogs get a new file of the folder, open dialogs the last one
    // saved.
    setFileDialogHandler([this](const FileDialogRequest &request, int &) {
        // The counter goes up before the name is built, so the first file is saved1.vtrn2 and no
        // name comes twice. saveAndReopen watches m_saves to learn whether the dialog was asked at
        // all.
        if (request.mode == FileDialogSaveFile)
            return QStringList{m_folder + QStringLiteral("/saved%1.vtrn2").arg(++m_saves)};
        // The path is read when the dialog is asked, not when the handler is installed, so it may
        // be filled in further down. The test for saving comes first, so a save dialog gets a new
        // file whatever its caption says.
        if (request.caption.contains(QLatin1String("Art Library")))
            return QStringList{m_library};
        if (request.caption.contains(QLatin1String("Import")))
            return QStringList{m_import};
        // Before the first save there is nothing to open, and the empty list stands for a
        // cancelled dialog.
        return m_lastSaved.isEmpty() ? QStringList() : QStringList{m_lastSaved};
    });
    // A drawing to import: a square and a circle.
    m_import = m_folder + QStringLiteral("/parts.svg");
    // The view box has the same numbers as the size in mm, so one unit is one mm: a 12 mm square
    // and a circle 16 mm across. The file is closed when the if statement ends, before any step
    // can import it.
    if (QFile svg(m_import); svg.open(QIODevice::WriteOnly)) {
        svg.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40mm\" height=\"30mm\" viewBox=\"0 0 40 30\">"
                  "<rect x=\"2\" y=\"2\" width=\"12\" height=\"12\" fill=\"none\" stroke=\"black\"/>"
                  "<circle cx=\"28\" cy=\"15\" r=\"8\" fill=\"none\" stroke=\"red\"/></svg>");
    }
    // The two machines in the device list, the first one chosen as a user
    // chooses it: its bed is the page.
    if (AppPrefs *prefs = appState().prefs) {
        // Both devices share the name "GRBL" and differ in display name and bed, so switching
        // between them changes the page.
        for (const RandomMachine &m : kMachines) {
            auto *device = new LaserDevice;
            device->name = QStringLiteral("GRBL");
            device->displayName = QString::fromLatin1(m.name);
            device->connectionTypeId = 0;
            device->width = m.width;
            device->height = m.height;
            prefs->devices.append(device);
        }
        QComboBox *list = m_window.ui->cbDeviceList;
        {
            // QComboBox signals a change only when the index really changes. The list is filled
            // and set to -1 in silence, so the choice below is a change even if refreshDevices had
            // already picked that row.
            const QSignalBlocker quiet(list);
            m_window.ui->cbDeviceList->refreshDevices();
            list->setCurrentIndex(-1);
        }
        // The blocker is gone by now, so this choice is signalled just as a user's would be.
        list->setCurrentIndex(list->findText(QString::fromLatin1(kMachines[0].name)));
    }
    // The page may have changed its size with the machine, so the view is fitted to it before any
    // point is turned into a pixel.
    m_window.ui->actionZoom_to_Page->trigger();
    // A library of two graphics for the Art Library's steps.
    installArtLibraryUi();
    m_library = m_folder + QStringLiteral("/parts.vtart");
    ArtLibrary library;
    // When the file cannot be made, the library part is skipped and the Art Library steps find
    // nothing to load.
    if (library.createEmpty(m_library)) {
        // The two shapes use different entries of defaultVectorCuts, so placing both graphics
        // brings in two layers; the list needs at least five entries for this. The function owns
        // both shapes and deletes them itself.
        PathShape *triangle = linePath(appState().defaultVectorCuts.at(3), {{0, 0}, {12, 0}, {0, 7}}, true);
        PathShape *square = squareAt(0, 0, 8, appState().defaultVectorCuts.at(4));
        library.addShapes({triangle}, QStringLiteral("triangle"));
        library.addShapes({square}, QStringLiteral("square"));
        delete triangle;
        delete square;
        library.save();
    }
}

// The handlers call into this object, so they are taken out before its members go. The library is
// unloaded before its UI is removed, the reverse of the order in which the constructor set them
// up.
RandomUser::~RandomUser()
{
    setAlertHandler(nullptr);
    setFileDialogHandler({});
    ArtLibrary::unloadAll();
    setArtLibraryUi(nullptr);
}

// A number from 0 to n - 1. For n of 1 or less the answer is 0 and no random number is used, so a
// caller indexing a list must rule out the empty one itself. The standard leaves the
// distribution's method open, so a seed replays the same steps only with the same standard
// library.
int RandomUser::pick(int n)
{
    return n <= 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(m_random);
}

// The roll is 0 to 99: chance(70) holds for 0 to 69, chance(0) never holds and chance(100) always
// does.
bool RandomUser::chance(int percent)
{
    return pick(100) < percent;
}

Point2 RandomUser::somewhereOnThePage()
{
    const Point2 page = appState().workspace.activeSize;
    // Keeps a margin of about 5 mm: on a page 200 wide, x is 5 + pick(190), so 5 to 194. A page of
    // 10 or less gives pick(1), which is 0, and the coordinate stays at 5.
    return Point2(float(5 + pick(std::max(1, int(page.x) - 10))), float(5 + pick(std::max(1, int(page.y) - 10))));
}

Point2 RandomUser::onThePage(const Point2 &p) const
{
    // A point outside moves to the nearest edge, and the edge itself counts as on the page: on the
    // 200 x 150 page, (225, -4) becomes (200, 0). std::clamp needs a page size that is not
    // negative.
    const Point2 page = appState().workspace.activeSize;
    return Point2(std::clamp(p.x, 0.0f, page.x), std::clamp(p.y, 0.0f, page.y));
}

Point2 RandomUser::somewhereOnAShape()
{
    const ProjectDocument *doc = appState().document;
    const Point2 page = appState().workspace.activeSize;
    QList<Shape *> shapes;
    // Those a user sees on the page.
    for (Shape *s : doc ? doc->topLevelShapes() : QList<Shape *>()) {
        const Rect2 b = s->bounds();
        // Any overlap of the bounds with the page will do, even a touching edge. A shape at x =
        // -10 with width 4 ends at -6 and is left out; with width 10 it ends at 0 and is kept.
        if (b.x <= page.x && b.y <= page.y && b.x + b.width >= 0.0f && b.y + b.height >= 0.0f)
            shapes << s;
    }
    // Also the way out when there is no document, since the loop then ran over an empty list.
    if (shapes.isEmpty())
        return somewhereOnThePage();
    const Rect2 box = shapes.at(pick(int(shapes.size())))->bounds();
    // One of the four corners or the middle of the bounds, each as likely as the others. The point
    // is then clamped: a box from x = 190 to 220 on a page 200 wide gives 200 for its right
    // corners.
    switch (pick(5)) {
    case 0: return onThePage(Point2(box.x, box.y));
    case 1: return onThePage(Point2(box.x + box.width, box.y));
    case 2: return onThePage(Point2(box.x + box.width, box.y + box.height));
    case 3: return onThePage(Point2(box.x, box.y + box.height));
    default: return onThePage(Point2(box.x + box.width / 2.0f, box.y + box.height / 2.0f));
    }
}

// Turns a page point in mm into a canvas pixel for a mouse event. If earlier zooming has moved the
// point out of view, the page is fitted to the canvas and the pixel worked out afresh.
QPoint RandomUser::onCanvas(const Point2 &p)
{
    EditWindow *canvas = m_window.canvas();
    QPoint at = canvasPixel(canvas, p);
    if (!canvas->rect().contains(at)) {
        m_window.ui->actionZoom_to_Page->trigger();
        at = canvasPixel(canvas, p);
    }
    // Counts every pixel asked for, whether or not it ended up on the canvas.
    ++canvasSteps;
    // Still off the canvas after the zoom. The first such message is kept until checkAfterStep
    // reports it; the pixel is returned all the same and the step carries on.
    if (!canvas->rect().contains(at) && m_offCanvas.empty()) {
        m_offCanvas = "a press at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") mm landed at pixel (" +
                      std::to_string(at.x()) + ", " + std::to_string(at.y()) + "), off the " +
                      std::to_string(canvas->width()) + " x " + std::to_string(canvas->height()) + " canvas\n";
    }
    return at;
}

// Plays up to the given number of steps and stops at the first fault. An empty string means that
// none was found; otherwise the text holds the failing step, the list of steps so far and the undo
// history.
std::string RandomUser::play(int steps)
{
    // Lives as long as the whole run, as do the scripted answers below, so windows opened while
    // the loop runs between steps are covered as well.
    ForeignWindowCloser closer;
    ScriptedDialogs dialogs;
    // A trace gives one small square.
    dialogs.answer("TraceImageDialog", [](QDialog &d) {
        // The cast relies on the class name given to answer(). The square is put in as the
        // finished result, so no real tracing takes place.
        static_cast<TraceImageDialog &>(d).tracedShapes = {squareAt(0, 0, 4)};
        return int(QDialog::Accepted);
    });
    // The layer editor: a value typed and OK, or Cancel.
    dialogs.answer("CutSettingEdit", [this](QDialog &d) {
        // This cast too relies on the name given to answer().
        auto &editor = static_cast<CutSettingEdit &>(d);
        // Shown first, because the typing needs a box that can take the focus and the click below
        // goes to a visible button.
        editor.show();
        // 0 types a speed from 20 to 219, 1 types 1 to 3 passes, and 2 changes nothing and
        // cancels.
        const int how = pick(3);
        if (how == 0)
            typeInto(editor.form->sbSpeed, QString::number(20 + pick(200)));
        else if (how == 1)
            typeInto(editor.form->sbNumPasses, QString::number(1 + pick(3)));
        QDialogButtonBox *box = editor.form->buttonBox;
        QTest::mouseClick(box->button(how == 2 ? QDialogButtonBox::Cancel : QDialogButtonBox::Ok), Qt::LeftButton);
        // The dialog's own result, not a fixed one: if the click on OK did not accept the editor,
        // the caller is not told that it did.
        return d.result();
    });
    // A seed that crashes leaves no fault to print: its steps as they go.
    const bool trace = qEnvironmentVariableIsSet("VT_RANDOM_USER_TRACE");
    for (int i = 0; i < steps; ++i) {
        // Every kind of step adds at least one entry to the log, and the code below reads the last
        // one as the name of this step. A new kind of step must do the same on each of its ways
        // out.
        step();
        // Written when the step has returned but before the loop runs, so a crash in delayed work
        // comes after the line of the step that caused it. A crash inside the step itself leaves
        // the step before as the last line.
        if (trace)
            fprintf(stderr, "random user step %d: %s\n", i + 1, qPrintable(log.constLast()));
        // Some controls act a moment later (the priority buttons, 10 ms);
        // a real loop deletes what closed.
        runLoopFor(15);
        std::string fault = checkAfterStep();
        // Left out when the step already showed a fault, and switched off by a roundTripEvery of 0
        // or less. With 10 it runs after steps 10, 20 and so on, as i counts from 0.
        if (fault.empty() && roundTripEvery > 0 && (i + 1) % roundTripEvery == 0)
            fault = roundTrip();
        // m_history dates from the latest round trip. For a fault found by checkAfterStep it is
        // therefore an older state, or empty if no round trip has run yet.
        if (!fault.empty())
            return "step " + std::to_string(i + 1) + " (" + log.constLast().toStdString() + "): " + fault +
                   "\nsteps: " + log.join(QStringLiteral(", ")).toStdString() + "\nhistory, oldest first: " +
                   m_history;
    }
    return {};
}

std::string RandomUser::checkAfterStep()
{
    // The off-canvas message is taken and cleared in one go, so it is reported once and the next
    // step starts with none.
    std::string faults = std::exchange(m_offCanvas, std::string()) + heldShapeFaults(m_window);
    // A tool dialog that closed is gone by the next step, as in the running
    // program (one closed as the last loop ended may still be on its way).
    QList<QPointer<QDialog>> closed;
    for (QDialog *d : m_window.findChildren<QDialog *>()) {
        // What remains is a hidden tool dialog that the window no longer treats as its open one,
        // which means it was closed and should be on its way out.
        if (!MainWindow::toolDialogHoldsShapes(d) || d == m_window.openModelessDialog() || d->isVisible())
            continue;
        // Found closed at the previous check and still here now. The list holds QPointers, which
        // turn null when a dialog is deleted, so a new dialog at the same address is not mistaken
        // for the old one.
        if (m_closedDialogs.contains(d))
            faults += std::string("a closed ") + d->metaObject()->className() + " still lives\n";
        // First seen closed: it has until the next check to disappear.
        closed << d;
    }
    m_closedDialogs = closed;
    return faults;
}

// The tool left and the tool dialog cancelled, as a user does before the
// file is saved: then the history down and up must give the same file.
std::string RandomUser::roundTrip()
{
    // Open dialogs and active tools can hold changes of their own to the design, so both are ended
    // before the bytes are taken for comparison.
    if (QDialog *dialog = m_window.openModelessDialog())
        dialog->reject();
    m_window.selectTool(ToolSelection);
    runLoopFor(5);
    // Checked before the history is touched, so a fault already present is not blamed on undo or
    // redo.
    if (std::string f = heldShapeFaults(m_window); !f.empty())
        return "before the round trip: " + f;
    // The reference for the comparison below; nothing may change the design between here and the
    // undoing except the undoing itself.
    const QByteArray before = designBytes();
    QStringList history;
    // Walks from the tail to the front, which gives the oldest entry first. The cast needs every
    // node in undoList to be an UndoNode.
    for (MinNode *n = appState().undoManager->undoList.tail; n; n = n->prev)
        history << static_cast<UndoNode *>(n)->name();
    // Stored before the undoing starts, so the report has the names even if the undoing fails.
    m_history = history.join(QStringLiteral(", ")).toStdString();
    if (std::string f = undoAllAndRedo(m_window, m_window.ui->actionUndo, m_window.ui->actionRedo); !f.empty())
        return "round trip: " + f;
    // Compared byte for byte, so writing the same design twice must give the same bytes; a changed
    // order alone would count as a difference.
    if (const QByteArray after = designBytes(); after != before) {
        // For the one who replays the seed: both files, when asked for.
        if (const QString dump = qEnvironmentVariable("VT_RANDOM_USER_DUMP"); !dump.isEmpty()) {
            // The dump folder has to exist already. A file that cannot be opened is passed over,
            // and the difference is reported in any case.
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
    struct Road
    {
        // The share of the 100 rolls that this kind of step gets.
        int weight;
        void (RandomUser::*play)();
    };
    // The weights add up to exactly 100, which must stay so when one is changed. With a smaller
    // sum the highest rolls would play nothing and log nothing; with a larger one the last entries
    // would come up less often or not at all.
    static constexpr Road roads[] = {
        {15, &RandomUser::formCommand},   {14, &RandomUser::toolDrag},
        {5, &RandomUser::canvasClick},    {7, &RandomUser::typeKeys},
        {5, &RandomUser::paletteButton},  {6, &RandomUser::layerList},
        {3, &RandomUser::artLibrary},     {3, &RandomUser::shapeProperties},
        {4, &RandomUser::textBar},        {2, &RandomUser::cameraTrace},
        {9, &RandomUser::toolDialog},     {11, &RandomUser::undoOrRedo},
        {5, &RandomUser::heldButtonHistory}, {3, &RandomUser::textToolOverSelection},
        {2, &RandomUser::switchDevice},   {2, &RandomUser::layerEditor},
        {1, &RandomUser::importFile},     {1, &RandomUser::newProject},
        {2, &RandomUser::saveAndReopen},
    };
    // Each weight passed over is taken off the roll. A roll of 31 becomes 16 after formCommand and
    // 2 after toolDrag, and 2 is less than 5, so canvasClick is played.
    int roll = pick(100);
    for (const Road &road : roads) {
        if (roll < road.weight) {
            (this->*road.play)();
            return;
        }
        roll -= road.weight;
    }
}

// Picks evenly among the actions enabled at this moment. Names the form does not have are passed
// over without a word; null means that none can be taken.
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
    // Logged before the action runs, because triggering it can open windows and run loops before
    // it returns.
    log << (a ? a->objectName() : QStringLiteral("no command"));
    if (a)
        a->trigger();
}

void RandomUser::toolDrag()
{
    // "actionSelect" stands twice among the 19 entries, so it is picked twice as often as any
    // other tool.
    QAction *tool = actionNamed(m_window, kTools.at(size_t(pick(int(kTools.size())))));
    // Otherwise the drag goes on with whatever tool is active, so one tool also gets several drags
    // in a row.
    if (tool && tool->isEnabled() && chance(70))
        tool->trigger();
    EditWindow *canvas = m_window.canvas();
    Point2 from = chance(50) ? somewhereOnAShape() : somewhereOnThePage();
    // Warp and deform: a visible control point as often as not.
    if (auto *grid = dynamic_cast<ControlGridTool *>(canvas->tool.get()); grid && !grid->points.isEmpty() && chance(70))
        from = grid->points.at(pick(int(grid->points.size())));
    // A control point can lie outside the page, so the start is clamped whichever way it was
    // chosen.
    from = onThePage(from);
    // Up to 30 mm each way on both axes, since pick(61) - 30 runs from -30 to 30. It can be 0 on
    // both, and then the drag has no length.
    const Point2 to = onThePage(from + Point2(float(pick(61) - 30), float(pick(61) - 30)));
    // Asked of the window, not taken from the action picked above, as that action may have been
    // greyed or skipped.
    const int toolId = m_window.currentToolId();
    log << QStringLiteral("drag with tool %1").arg(toolId);
    // The line tool gets single clicks at three points and a double click after them, not a drag.
    // Such steps do not count towards drawingDrags.
    if (toolId == ToolLine) {
        for (const Point2 &p : {from, to, somewhereOnThePage()}) {
            QTest::mouseClick(canvas, Qt::LeftButton, {}, onCanvas(p));
            runLoopFor(1);
        }
        QTest::mouseDClick(canvas, Qt::LeftButton, {}, onCanvas(to));
        return;
    }
    // The count tells afterwards whether the drag really drew something. The document is looked up
    // anew after the drag rather than kept in a pointer across it.
    const int before = appState().document ? appState().document->shapeCount() : 0;
    dragOnCanvas(canvas, onCanvas(from), onCanvas(to));
    if (drawsWithADrag(toolId) && appState().document && appState().document->shapeCount() > before)
        ++drawingDrags;
}

void RandomUser::canvasClick()
{
    EditWindow *canvas = m_window.canvas();
    // Drawn even when a point on a shape is used in its place.
    const Point2 at = somewhereOnThePage();
    const Qt::KeyboardModifiers keys = chance(20) ? Qt::ShiftModifier : Qt::NoModifier;
    log << QStringLiteral("click with tool %1").arg(m_window.currentToolId());
    QTest::mouseClick(canvas, Qt::LeftButton, keys, onCanvas(chance(50) ? somewhereOnAShape() : at));
}

void RandomUser::typeKeys()
{
    EditWindow *canvas = m_window.canvas();
    // Mostly into a text with the text tool; now and then a text is begun.
    if (m_window.currentToolId() != ToolText && chance(60)) {
        // Logged further down, after the switch, so the log names the tool that really gets the
        // key.
        actionNamed(m_window, "actionEditText")->trigger();
        QTest::mouseClick(canvas, Qt::LeftButton, {}, onCanvas(somewhereOnThePage()));
    }
    const int key = pick(10);
    log << QStringLiteral("keys %1 with tool %2").arg(key).arg(m_window.currentToolId());
    // Seven of the ten rolls press a single key; 7 to 9 type "W", "Wq" or "Wq7". The keys go
    // straight to the canvas, whatever widget has the focus.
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
    // paletteActions must hold at least 32 entries, as at() does not allow an index past the end.
    const int index = pick(32);
    log << QStringLiteral("palette %1").arg(index);
    LayerListPanel *panel = m_window.layerList();
    // The click goes to the tool bar's button for the action, as a user's does. Without such a
    // button the step is only logged.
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
    // Leaves exactly one row selected. The action states are then refreshed by hand, so the
    // buttons clicked below match this row.
    tv->clearSelection();
    tv->topLevelItem(row)->setSelected(true);
    m_window.updateActionStates();
    // 0 deletes, 1 and 2 change the priority, 3 copies and pastes, and 4 and 5 both go to the
    // context menu, which so gets a third of the rolls.
    const int what = pick(6);
    log << QStringLiteral("layer row %1, %2").arg(row).arg(what);
    switch (what) {
    case 0: {
        // The commands ask this function for the keys held down, so for one click it reports
        // Shift. It has to be put back afterwards, or later steps would run as if Shift were still
        // held.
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
        // The menu belongs to this step and is deleted at the end of the case. It is not shown: an
        // enabled entry is triggered directly, and separators and greyed entries are left out.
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
    runLoopFor(20); // the priority buttons act 10 ms later
}

void RandomUser::artLibrary()
{
    auto *browser = m_window.findChild<ArtBrowser *>();
    if (!browser || !browser->isEnabled()) {
        log << QStringLiteral("no art library");
        return;
    }
    // Loads the library the first time round: the file dialog handler answers a caption with "Art
    // Library" in it with m_library. The count is then read again, since the load may have brought
    // nothing.
    if (browser->lwContent->count() == 0)
        QTest::mouseClick(browser->pbLoadLibrary, Qt::LeftButton);
    if (browser->lwContent->count() == 0) {
        log << QStringLiteral("art library not loaded");
        return;
    }
    const int row = pick(browser->lwContent->count());
    browser->lwContent->setCurrentRow(row);
    // 0 uses the button, 1 a double click on the item, and 2 drops it on the canvas.
    const int how = pick(3);
    log << QStringLiteral("art library %1, %2").arg(row).arg(how);
    if (how == 0) {
        QTest::mouseClick(browser->pbAddToProject, Qt::LeftButton);
    } else if (how == 1) {
        // The item's rectangle is in viewport coordinates, so the mouse events go to the viewport
        // and not to the list itself.
        const QRect item = browser->lwContent->visualItemRect(browser->lwContent->item(row));
        QTest::mouseClick(browser->lwContent->viewport(), Qt::LeftButton, {}, item.center());
        QTest::mouseDClick(browser->lwContent->viewport(), Qt::LeftButton, {}, item.center());
    } else {
        // No real drag is running, so the events cannot name their source. The reader is replaced
        // for these two events to name the list, and restored right after.
        const auto sourceBefore = std::exchange(ArtBrowser::dragSourceReader,
                                                [browser](const QDropEvent &) { return browser->lwContent; });
        const QModelIndex index = browser->lwContent->model()->index(row, 0);
        // mimeData() hands over a new object that the caller must delete. The events keep a bare
        // pointer to it, so it has to outlive both.
        std::unique_ptr<QMimeData> data(browser->lwContent->model()->mimeData({index}));
        EditWindow *canvas = m_window.canvas();
        // The events are sent to the main window, so the canvas pixel is mapped to the window's
        // coordinates.
        const QPoint at = canvas->mapTo(&m_window, onCanvas(somewhereOnThePage()));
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
    // The editor's type decides the change: a check box is toggled, a whole number goes up by 1 to
    // 3, a real one by 1 to 5. The spin boxes hold the value at their maximum, and any other kind
    // of editor is left as it is.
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
    // Steps to the next entry and wraps at the end: with three entries, index 2 goes to (2 + 1) %
    // 3 = 0.
    case 2: form->cbHAlign->setCurrentIndex((form->cbHAlign->currentIndex() + 1) % form->cbHAlign->count()); break;
    default: form->cbVAlign->setCurrentIndex((form->cbVAlign->currentIndex() + 1) % form->cbVAlign->count()); break;
    }
}

void RandomUser::cameraTrace()
{
    // The camera dock's Trace hands the window the captured bed picture.
    EditWindow *canvas = m_window.canvas();
    // Made once and then left on the canvas, so later traces use the same picture.
    if (!canvas->backgroundCapture)
        canvas->backgroundCapture = capturedBed();
    log << QStringLiteral("camera trace");
    // The trace dialog is answered by the script set up in play(), so this step depends on running
    // from there.
    m_window.traceBitmap(canvas->backgroundCapture);
}

void RandomUser::toolDialog()
{
    // A QPointer, because the dialog can be deleted while the loop runs in the wait below.
    QPointer<QDialog> open = m_window.openModelessDialog();
    // With nothing open, this step just opens a dialog and leaves it. The steps that follow run
    // with it open, until a later toolDialog step answers it or something else closes it.
    if (!open) {
        QAction *a = pickEnabled(kToolDialogs);
        log << (a ? QStringLiteral("open ") + a->objectName() : QStringLiteral("no tool dialog"));
        if (a)
            a->trigger();
        return;
    }
    // 0 is OK, 1 is Cancel, 2 changes a control, and 3 and 4 leave the dialog open.
    const int what = pick(5);
    log << QStringLiteral("%1 answered %2").arg(QString::fromLatin1(open->metaObject()->className())).arg(what);
    if (what == 0) {
        // OK, once an offset preview is in.
        if (auto *offset = qobject_cast<OffsetDialog *>(open.data()))
            runLoopUntil([&] { return !open || !offset->previewPending(); }, 60000);
        // The wait ends when the preview is in, when the dialog is gone or after 60 seconds, so
        // the dialog has to be checked again before its button is sought.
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
    // Undo is the likelier of the two at 65 in 100, so there is often something left to redo.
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
    // An unchanged counter means that the save dialog was not asked and no new name was given out,
    // so m_lastSaved keeps the earlier file.
    if (m_saves == savesBefore)
        return;
    // Builds the same name as the file dialog handler; the two patterns have to change together.
    // The handler gives this path to the open dialog below.
    m_lastSaved = m_folder + QStringLiteral("/saved%1.vtrn2").arg(m_saves);
    if (chance(70))
        m_window.ui->action_Open->trigger();
}

void RandomUser::heldButtonHistory()
{
    QAction *tool = actionNamed(m_window, kTools.at(size_t(pick(int(kTools.size())))));
    if (tool && tool->isEnabled())
        tool->trigger();
    EditWindow *canvas = m_window.canvas();
    const Point2 from = chance(70) ? somewhereOnAShape() : somewhereOnThePage();
    // A short way of at most 10 mm on each axis.
    const Point2 to = onThePage(from + Point2(float(pick(21) - 10), float(pick(21) - 10)));
    // 0 is Ctrl+Z, 1 is Ctrl+Shift+Z, 2 the undo action and 3 the redo action.
    const int how = pick(4);
    log << QStringLiteral("held with tool %1, %2").arg(m_window.currentToolId()).arg(how);
    const QPoint a = onCanvas(from);
    const QPoint b = onCanvas(to);
    QTest::mousePress(canvas, Qt::LeftButton, {}, a);
    // A move with the button held: no button changed, so the event's own button is NoButton, while
    // the left one is listed as down.
    auto moveTo = [canvas](const QPoint &at) {
        QMouseEvent drag(QEvent::MouseMove, QPointF(at), canvas->mapToGlobal(QPointF(at)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &drag);
    };
    // Half the way first, so that undo or redo arrives in the middle of the drag and not before it
    // begins.
    moveTo((a + b) / 2);
    // The shortcuts as the keyboard gives them, or the actions a menu
    // would run, even when they are greyed.
    QAction *undo = m_window.ui->actionUndo;
    QAction *redo = m_window.ui->actionRedo;
    switch (how) {
    case 0: QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier); break;
    case 1: QTest::keyClick(canvas, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); break;
    default: {
        QAction *a2 = how == 2 ? undo : redo;
        // QAction ignores trigger() while disabled, so the action is switched on first.
        // updateUndoRedoActions() afterwards brings the enabled states back in line with the
        // history.
        a2->setEnabled(true);
        a2->trigger();
        m_window.updateUndoRedoActions();
        break;
    }
    }
    // The drag goes on after the history has changed, so the tool has to cope with shapes that
    // undo or redo may have replaced or removed.
    moveTo(b);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, b);
}

void RandomUser::textToolOverSelection()
{
    const ProjectDocument *doc = appState().document;
    TextShape *text = nullptr;
    const Point2 page = appState().workspace.activeSize;
    if (doc) {
        // One the user sees on the page.
        for (Shape *s : doc->topLevelShapes()) {
            // The middle must lie on the page, because that is where the click goes; overlapping
            // the page is not enough. Of several such texts the last in the list is used.
            const Rect2 b = s->bounds();
            const Point2 centre(b.x + b.width / 2.0f, b.y + b.height / 2.0f);
            if (s->type() == ShapeType::Text && centre.x >= 0.0f && centre.y >= 0.0f && centre.x <= page.x
                && centre.y <= page.y)
                text = static_cast<TextShape *>(s);
        }
    }
    log << QStringLiteral("text tool over %1").arg(text ? QStringLiteral("a text") : QStringLiteral("nothing"));
    QAction *select = m_window.ui->actionSelect;
    if (!text || !select->isEnabled())
        return;
    // The text chosen with the Select tool, then the Text tool. Where it
    // lies is read first: leaving the Text tool may take away a text still
    // empty.
    const Rect2 box = text->bounds();
    // Kept as a plain point, so the text itself is not needed once the tool changes.
    const Point2 centre(box.x + box.width / 2.0f, box.y + box.height / 2.0f);
    select->trigger();
    QTest::mouseClick(m_window.canvas(), Qt::LeftButton, {}, onCanvas(centre));
    actionNamed(m_window, "actionEditText")->trigger();
}

void RandomUser::switchDevice()
{
    QComboBox *list = m_window.ui->cbDeviceList;
    if (!list->isEnabled() || list->count() < 2) {
        log << QStringLiteral("no device list");
        return;
    }
    // May be the row already chosen; QComboBox then signals nothing and the step has no effect
    // beyond its log entry.
    const int row = pick(list->count());
    log << QStringLiteral("device row %1").arg(row);
    list->setCurrentIndex(row);
}

void RandomUser::layerEditor()
{
    QTreeWidget *tv = m_window.layerList()->tvCutSettings;
    if (!tv->isEnabled() || tv->topLevelItemCount() == 0) {
        log << QStringLiteral("no layer to edit");
        return;
    }
    const int row = pick(tv->topLevelItemCount());
    log << QStringLiteral("layer editor on row %1").arg(row);
    // In viewport coordinates, so the clicks below go to the viewport. The editor that the double
    // click opens is answered by the script in play().
    const QPoint at = tv->visualItemRect(tv->topLevelItem(row)).center();
    // The first click selects the row; the second arrives as the double click.
    QTest::mouseClick(tv->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tv->viewport(), Qt::LeftButton, {}, at);
}

void RandomUser::importFile()
{
    QAction *import = actionNamed(m_window, "actionImport");
    log << QStringLiteral("import") + (import->isEnabled() ? QString() : QStringLiteral(" (off)"));
    // The file dialog handler answers a caption containing "Import" with the drawing made in the
    // constructor.
    if (import->isEnabled())
        import->trigger();
}

void RandomUser::newProject()
{
    QAction *fresh = m_window.ui->action_New;
    log << QStringLiteral("new") + (fresh->isEnabled() ? QString() : QStringLiteral(" (off)"));
    // If the program asks whether to save first, the box handler picks the second button, so the
    // old project is dropped.
    if (fresh->isEnabled())
        fresh->trigger();
}
