// Every action of the window's form, triggered as a user triggers it, on a
// small selected design with a connected recording machine behind the
// window: each enabled action must change something a user can see or
// get back (the document, the undo list, a dialog shown, a command to the
// machine, a file, an address or a program handed to the desktop), or be
// one of the few view toggles, whose check state and view change. Dialogs
// of the factory are answered Cancel; any other modal window or popup is
// closed by a guard, and fails the row unless the row expects it.

#include "ui/mainwindow/mainwindow.h"

#include "actionskit.h"
#include "canvaskit.h"
#include "devicewindowkit.h"

#include "app/core/debuglog.h"
#include "app/core/onlineaddresses.h"
#include "geometry/printcut/printcutregistration.h"
#include "tests/support/envguard.h"
#include "tests/support/layerusecheck.h"
#include "tests/support/waitfor.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/uitool.h"
#include "ui/docks/shapepropertieswidget.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/help/desktopurl.h"
#include "ui/help/supportdataprovider.h"
#include "ui/layerlistcommands.h"
#include "ui/layerlistpanel.h"
#include "ui/profiles/profiles.h"

#include "ui_mainwindow.h"

#include <QBuffer>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace {

// The modal windows and popups not made by the dialog factory, closed as
// soon as they show, by class name and title.
class ForeignWindowGuard : public QObject
{
public:
    ForeignWindowGuard()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, this, &ForeignWindowGuard::closeForeign);
        m_timer.start();
    }
    void closeForeign()
    {
        for (QWidget *w : {QApplication::activePopupWidget(), QApplication::activeModalWidget()}) {
            if (!w)
                continue;
            closed << QString::fromLatin1(w->metaObject()->className()) + QStringLiteral(" \"") + w->windowTitle() +
                          QStringLiteral("\"");
            if (auto *dialog = qobject_cast<QDialog *>(w))
                dialog->reject();
            else
                w->close();
        }
    }
    QStringList closed;

private:
    QTimer m_timer;
};

QByteArray documentBytes()
{
    ProjectDocument *doc = appState().document;
    if (!doc)
        return {};
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    doc->writeProject(&buffer);
    return QCryptographicHash::hash(buffer.data(), QCryptographicHash::Sha1);
}

// The system clipboard's contents and the window's own clipboard.
QByteArray clipboardDigest()
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (const QMimeData *mime = QGuiApplication::clipboard()->mimeData()) {
        for (const QString &format : mime->formats()) {
            hash.addData(format.toUtf8());
            hash.addData(mime->data(format));
        }
    }
    return hash.result();
}

// Files under a folder, by path, with a digest of their contents.
std::map<QString, QByteArray> filesUnder(const QString &folder)
{
    std::map<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        QByteArray digest = "?";
        if (file.open(QIODevice::ReadOnly))
            digest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
        out[path] = digest;
    }
    return out;
}

// What one row can change, read before and after the trigger.
struct Snapshot
{
    ProjectDocument *document = nullptr;
    QByteArray documentDigest;
    int undoSteps = 0, redoSteps = 0;
    bool modified = false;
    QList<Shape *> selection;
    qsizetype dialogsMade = 0, dialogsRun = 0, boxes = 0, fileDialogs = 0, urls = 0, programs = 0;
    qsizetype machineCalls = 0;
    QByteArray clipboard;
    QList<Shape *> privateClipboard;
    bool firstTarget = false, secondTarget = false;
    std::map<QString, QByteArray> files;
    QStringList visibleWindows;
    // View state.
    int tool = 0;
    float zoom = 0;
    Point2 centre;
    std::map<QString, bool> checked, panels;
    QImage canvas;
    bool windowShown = false;
};

class MainWindowActionTable : public DeviceWindowTest
{
protected:
    void SetUp() override
    {
        // Every folder the program writes into is one of the test's.
        home.emplace("HOME", homeDir.path().toLocal8Bit());
        config.emplace("XDG_CONFIG_HOME", homeDir.filePath(QStringLiteral(".config")).toLocal8Bit());
        data.emplace("XDG_DATA_HOME", homeDir.filePath(QStringLiteral(".local/share")).toLocal8Bit());
        for (const char *folder : {"Documents", "Downloads", "Desktop"})
            QDir(homeDir.path()).mkpath(QLatin1String(folder));
        // The program's entry installs the support report.
        setSupportDataProvider([] { return QStringLiteral("support report"); });
        // Nothing leaves this host: the online addresses answer on loopback
        // (a refused port), the desktop and new instances are recorded.
        savedAddresses = onlineAddresses();
        const QString refused = QStringLiteral("http://127.0.0.1:1/");
        OnlineAddresses &a = onlineAddresses();
        a.releaseServer = a.docsHome = a.docsIndexLocation = a.internetProbe = refused;
        a.partnerHome = a.partnerMaintenanceGuides = refused;
        a.updateHost = a.releaseFilesHost = QStringLiteral("127.0.0.1:1");
        setDesktopUrlOpener([this](const QUrl &url) {
            urls << url.toString();
            return true;
        });
        setInstanceStarter([this](const QString &program, const QStringList &) {
            programs << program;
            return true;
        });
        setFileDialogHandler([this](const FileDialogRequest &request, int &) {
            fileDialogs << request.caption;
            return QStringList();
        });
        exitBefore = std::exchange(MainWindow::exitProgram, [](int) {});
        debugLogWas = debugLogFlag.load();
        DeviceWindowTest::SetUp();
        // Every box answered with Escape (Cancel, No).
        setAlertHandler([this](const AlertBoxRequest &box) {
            boxes.append(box);
            return kAlertEscaped;
        });
        type.setUp([](RecordingProtocol &p) {
            p.initAnswer = true;
            p.canFire = true;
            p.userOriginAllowed = true;
            p.finishAllowed = true;
            p.machineSettingsPage = true;
            p.controllerInfoOffered = true;
            p.console = true;
            p.rubberBand = true;
            p.feeder = true;
            p.zAxis = true;
            p.userOriginKnown = true;
            p.controllerFiles = true;
            p.head = ToolPosition(100.0f, 100.0f);
        });
        firstLayer = *appState().defaultVectorCuts.at(0);
        secondLayer = *appState().defaultVectorCuts.at(1);
        device = addDevice(CapabilityDeviceType::kName, 10);
        device->setSettingBool("LaserFrame_Enable", true);
        activate(device, QString(), true);
        ASSERT_TRUE(window().machineConnected());
        window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        processFor(20);
    }
    void TearDown() override
    {
        window().setSelectionAndNotify({});
        appState().undoManager->clear();
        *appState().defaultVectorCuts.at(0) = firstLayer;
        *appState().defaultVectorCuts.at(1) = secondLayer;
        // The kept copies let go of their palette entries while the window,
        // which frees them, is still there.
        firstLayer.setPaletteEntry(nullptr);
        secondLayer.setPaletteEntry(nullptr);
        DeviceWindowTest::TearDown();
        putBackDebugLog();
        setFileDialogHandler({});
        setDesktopUrlOpener({});
        setInstanceStarter({});
        setSupportDataProvider({});
        onlineAddresses() = savedAddresses;
        MainWindow::exitProgram = exitBefore;
    }

    // The design every row starts from: a closed square holding a smaller
    // one, both selected, on the first layer, and an open path on the
    // second layer beside them; nothing to undo; the select tool.
    void freshDesign()
    {
        if (PrintCutRegistration *targets = printCutRegistration())
            targets->reset();
        emptyTheDesign(window());
        ProjectDocument *doc = appState().document;
        CutSetting *first = appState().defaultVectorCuts.at(0);
        CutSetting *second = appState().defaultVectorCuts.at(1);
        *first = firstLayer;
        *second = secondLayer;
        PathShape *outer = squareAt(20, 20, 60, first);
        PathShape *inner = squareAt(30, 30, 20, first);
        // Open, with its ends a tenth of a millimetre apart.
        PathShape *line = linePath(second, {{120, 20}, {150, 20}, {150, 40}, {120, 20.1f}}, false);
        for (Shape *s : {static_cast<Shape *>(outer), static_cast<Shape *>(inner), static_cast<Shape *>(line)})
            doc->addShape(s, true);
        shapes = {outer, inner, line};
        // The layer list shows the design's two layers, as after an import.
        window().rebuildLayerTree();
        window().setSelectionAndNotify({outer, inner});
        QGuiApplication::clipboard()->clear();
        doc->modified = false;
        window().updateActionStates();
        processFor(5);
    }

    Snapshot snap()
    {
        Snapshot s;
        s.document = appState().document;
        s.documentDigest = documentBytes();
        s.undoSteps = appState().undoManager->undoList.count;
        s.redoSteps = appState().undoManager->redoList.count;
        s.modified = s.document && s.document->modified;
        s.selection = window().canvas()->selectedShapes();
        s.dialogsMade = dialogs.made().size();
        s.dialogsRun = dialogs.run().size();
        s.boxes = boxes.size();
        s.fileDialogs = fileDialogs.size();
        s.urls = urls.size();
        s.programs = programs.size();
        if (RecordingProtocol *p = CapabilityDeviceType::last())
            s.machineCalls = p->calls.size() + p->frames.size() + p->sent.size() + p->uploaded.size();
        for (Shape *c : window().privateClipboard().shapes)
            s.privateClipboard << c;
        s.clipboard = clipboardDigest();
        // The target marks show the print-and-cut registration.
        s.firstTarget = window().ui->actionSet_First_Target_Position->isChecked();
        s.secondTarget = window().ui->actionSet_Second_Target_Position->isChecked();
        s.files = filesUnder(homeDir.path());
        for (const auto &[path, digest] : filesUnder(fixture->folder.path()))
            s.files[path] = digest;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != &window() && w->isVisible() && !qobject_cast<QMenu *>(w))
                s.visibleWindows << QString::fromLatin1(w->metaObject()->className());
        s.visibleWindows.sort();
        s.tool = window().currentToolId();
        s.zoom = window().canvas()->zoom;
        s.centre = window().canvas()->viewCenter;
        for (QAction *a : formActions())
            if (a->isCheckable())
                s.checked[a->objectName()] = a->isChecked();
        for (QDockWidget *d : window().findChildren<QDockWidget *>())
            s.panels[d->objectName()] = d->isVisible();
        for (QToolBar *t : window().findChildren<QToolBar *>())
            s.panels[t->objectName()] = t->isVisible();
        s.canvas = window().canvas()->grab().toImage();
        s.windowShown = window().isVisible();
        return s;
    }

    // What changed between the two, as short words.
    static QStringList effects(const Snapshot &a, const Snapshot &b, QStringList &view)
    {
        QStringList out;
        if (a.document != b.document)
            out << "new document";
        else if (a.documentDigest != b.documentDigest)
            out << "document";
        if (a.undoSteps != b.undoSteps || a.redoSteps != b.redoSteps)
            out << "undo list";
        if (a.modified != b.modified)
            out << "modified";
        if (a.selection != b.selection)
            out << "selection";
        if (a.dialogsRun != b.dialogsRun || a.dialogsMade != b.dialogsMade)
            out << "dialog";
        if (a.boxes != b.boxes)
            out << "message box";
        if (a.firstTarget != b.firstTarget || a.secondTarget != b.secondTarget)
            out << "print-and-cut target";
        if (a.fileDialogs != b.fileDialogs)
            out << "file dialog";
        if (a.urls != b.urls)
            out << "address opened";
        if (a.programs != b.programs)
            out << "program started";
        if (a.machineCalls != b.machineCalls)
            out << "machine";
        if (a.clipboard != b.clipboard || a.privateClipboard != b.privateClipboard)
            out << "clipboard";
        if (a.files != b.files)
            out << "file";
        if (a.visibleWindows != b.visibleWindows)
            out << "window shown";
        if (a.windowShown != b.windowShown)
            out << "window closed";
        if (a.tool != b.tool)
            out << "tool";
        if (a.zoom != b.zoom || !(a.centre == b.centre))
            view << "zoom";
        if (a.checked != b.checked)
            view << "checked";
        if (a.panels != b.panels)
            view << "panels";
        if (a.canvas != b.canvas)
            view << "canvas";
        return out;
    }

    // The form's actions: the window's own children named "action…" (the
    // run-time entries of the menus have no such name) and the two turns
    // the canvas holds for its own keys.
    QList<QAction *> formActions()
    {
        QList<QAction *> out;
        for (QObject *owner : {static_cast<QObject *>(&window()), static_cast<QObject *>(window().ui->ewEdit)})
            for (QAction *a : owner->findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly))
                if (a->objectName().startsWith(QLatin1String("action")))
                    out << a;
        return out;
    }

    // Windows a row left open (modeless dialogs and panels it showed) close.
    void closeLeftWindows()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != &window() && w->isVisible())
                w->close();
        processFor(5);
        if (!window().isVisible()) {
            window().show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&window()));
        }
    }

    QTemporaryDir homeDir;
    std::optional<EnvGuard> home, config, data;
    OnlineAddresses savedAddresses;
    QStringList urls, programs, fileDialogs;
    void (*exitBefore)(int) = nullptr;
    bool debugLogWas = false;
    // The row of Enable Debug Log opens the log in this test's home: closed,
    // a later row or test opens its own there.
    void putBackDebugLog()
    {
        if (!debugLogWas)
            enableDebugLog(false);
        debugLogFlag = debugLogWas;
    }
    CapabilityDeviceType type;
    LaserDevice *device = nullptr;
    CutSetting firstLayer, secondLayer;
    // The fresh design: the outer square, the inner one, the line.
    QList<Shape *> shapes;
    void select(std::initializer_list<int> which)
    {
        QList<Shape *> chosen;
        for (int i : which)
            chosen << shapes.at(i);
        window().setSelectionAndNotify(chosen);
    }
    ScriptedDialogs dialogs;
};

// The toggles of view state, with the part of the view each changes.
const std::map<QString, const char *> kViewToggles = {
    {"actionZoom_In", "zoom"},
    {"actionZoom_Out", "zoom"},
    {"actionZoom_to_Page", "zoom"},
    {"actionFrame_Selection", "zoom"},
    {"actionView_Wireframe_Coarse", "checked"},
    {"actionView_Wireframe_Smooth", "checked"},
    {"actionView_Filled_Coarse", "checked"},
    {"actionView_Filled_Smooth", "checked"},
    {"actionToggle_Wireframe_Filled", "checked"},
    {"actionDebug_Drawing", "checked"},
    {"actionDebug_BezierPoints", "checked"},
    {"actionDebug_BoundingBox", "checked"},
    {"actionDebug_ClosingPrim", "checked"},
    {"actionLock_Aspect", "checked"},
    {"actionToggle_Side_Panels", "panels"},
    {"actionShow_Properties", "panels"},
    {"actionReset_to_Default_Layout", "panels"},
    {"actionFlash_layer_shapes", "canvas"},
};

// Actions the form gives no command: the code that uses them reads them.
const QStringList kNoCommand = {
    "actionDrag_View",           "actionRecent_Files",         "actionModeless_Test",
    "actionEdit_Model_DepthMap", "actionEdit_Model_WireFrame", "actionEdit_Model_3D",
};

// Windows not made by the dialog factory that a row opens on purpose.
const std::map<QString, const char *> kOwnWindows = {
    {"actionPrint", "QPrintDialog"},
    {"actionPrint_Color", "QPrintDialog"},
    // The tool bar's choice menus.
    {"actionAlign_Horizontally", "QMenu"},
    {"actionAlign_Vertically", "QMenu"},
    {"actionMove_Selection", "QMenu"},
    {"actionDistribute_Horizontally", "QMenu"},
    {"actionDistribute_Vertically", "QMenu"},
};

} // namespace

TEST_F(MainWindowActionTable, EveryEnabledActionDoesSomething)
{
    const QList<QAction *> actions = formActions();
    EXPECT_EQ(actions.size(), 308);
    // What a row needs first so that its command has something to do.
    std::map<QString, std::function<void()>> before = {
        {"actionSelect", [&] { window().selectTool(ToolRect); }},
        {"actionEnable_all_cut_layers", [] { appState().defaultVectorCuts.at(0)->doOutput = false; }},
        {"actionShow_all_cut_layers", [] { appState().defaultVectorCuts.at(0)->hide = true; }},
        {"actionEnable_all_air", [] { appState().defaultVectorCuts.at(0)->subLayer(0).runBlower = false; }},
        {"actionSelect_open_shapes_set_to_scan",
         [] { appState().defaultVectorCuts.at(1)->subLayer(0).type = CutType_Fill; }},
        {"actionMove_Selected_Layer_Up", [] { appState().defaultVectorCuts.at(0)->priority = 1; }},
        // A fill after the cut, for the sort to put before it.
        {"actionSort_Cuts_Last", [] { appState().defaultVectorCuts.at(1)->subLayer(0).type = CutType_Fill; }},
        {"actionZoom_to_Page", [&] { window().ui->actionZoom_In->trigger(); }},
        {"actionPaste", [&] { window().ui->actionCopy->trigger(); }},
        {"actionUndo", [&] { window().ui->actionFlip_Horizontal->trigger(); }},
        {"actionRedo",
         [&] {
             window().ui->actionFlip_Horizontal->trigger();
             window().ui->actionUndo->trigger();
         }},
        {"actionUngroup", [&] { window().ui->actionGroup->trigger(); }},
        {"actionUnlock_Selected_Shapes", [&] { window().ui->actionLock_Selected_Shapes->trigger(); }},
        {"actionSelect_Contained_Shapes", [&] { select({0}); }},
        {"actionSelect_shapes_smaller_than_selected", [&] { select({0}); }},
        {"actionSet_First_Target_Position", [&] { select({0}); }},
        {"actionClose_Path", [&] { select({2}); }},
        {"actionClose_selected_shapes_with_tolerance", [&] { select({2}); }},
        {"actionMirror_Across_Line", [&] { select({0, 2}); }},
        {"actionPaste_in_place", [&] { window().ui->actionCopy->trigger(); }},
    };
    for (const char *name : {"actionDistribute_Horizontally", "actionDistribute_Vertically",
                             "actionDistribute_Horizontal_Spaced", "actionDistribute_Horizontal_Centered",
                             "actionDistribute_Vertical_Spaced", "actionDistribute_Vertical_Centered"})
        before[QLatin1String(name)] = [&] { select({0, 1, 2}); };
    int triggered = 0;
    QStringList disabled;
    for (QAction *action : actions) {
        const QString name = action->objectName();
        if (name == QLatin1String("actionExit"))
            continue; // last, below
        freshDesign();
        if (const auto it = before.find(name); it != before.end()) {
            it->second();
            window().updateActionStates();
            processFor(5);
        }
        if (!action->isEnabled()) {
            disabled << name;
            continue;
        }
        ++triggered;
        const Snapshot was = snap();
        QStringList foreign;
        {
            ForeignWindowGuard guard;
            action->trigger();
            processFor(50);
            guard.closeForeign();
            foreign = guard.closed;
        }
        const Snapshot now = snap();
        QStringList view;
        const QStringList changed = effects(was, now, view);
        const std::string row = name.toStdString() + ": " + changed.join(", ").toStdString() + " | view: " +
                                view.join(", ").toStdString();

        if (const auto own = kOwnWindows.find(name); own != kOwnWindows.end()) {
            EXPECT_EQ(foreign.size(), 1) << row;
            EXPECT_TRUE(!foreign.isEmpty() && foreign.first().startsWith(QLatin1String(own->second)))
                << row << " opened " << foreign.join(", ").toStdString();
        } else {
            EXPECT_TRUE(foreign.isEmpty()) << row << " opened a window the factory did not make: "
                                           << foreign.join(", ").toStdString();
            if (const auto toggle = kViewToggles.find(name); toggle != kViewToggles.end()) {
                EXPECT_TRUE(view.contains(QLatin1String(toggle->second))) << row;
            } else if (!kNoCommand.contains(name)) {
                EXPECT_FALSE(changed.isEmpty()) << row << " does nothing";
            }
        }
        closeLeftWindows();
    }
    // Most of the form is offered for this design and machine; the floor
    // catches a set-up that would leave the table nearly empty.
    EXPECT_GE(triggered, 250) << "off: " << disabled.join(", ").toStdString();

    // Exit closes the window, asking nothing of an unmodified design.
    freshDesign();
    {
        ForeignWindowGuard guard;
        window().ui->actionExit->trigger();
        processFor(20);
        EXPECT_TRUE(guard.closed.isEmpty()) << guard.closed.join(", ").toStdString();
    }
    EXPECT_FALSE(window().isVisible());
}

// The shapes as the commands see them: each top-level shape by identity,
// with its kind, layer, lock, place and members, and the selection.
QString shapesFingerprint(MainWindow &window)
{
    QString out;
    QTextStream text(&out);
    const std::function<void(Shape *)> describe = [&](Shape *s) {
        const Rect2 b = s->bounds();
        text << static_cast<const void *>(s) << ' ' << int(s->type()) << ' ' << static_cast<const void *>(s->layer)
             << ' ' << s->isLocked() << ' ' << b.x << ' ' << b.y << ' ' << b.width << ' ' << b.height;
        if (s->type() == ShapeType::Group) {
            text << " [";
            for (Shape *c = static_cast<GroupShape *>(s)->firstChild(); c; c = GroupShape::nextSibling(c))
                describe(c);
            text << "]";
        }
        text << "; ";
    };
    if (ProjectDocument *doc = appState().document)
        for (Shape *s : doc->topLevelShapes())
            describe(s);
    text << "| selected:";
    for (Shape *s : window.selection().shapes)
        text << ' ' << static_cast<const void *>(s);
    return out;
}

// Inside Warp and inside Deform the preview copies are the selection: every
// action of the form (forced on, as a direct call would reach it), a palette
// button and the layer list's commands run there, after a corner drag that
// stands in one tool and after one taken back with Undo in the other. Then the tool ends and
// everything is undone and redone: no step may hold a copy the tool freed
// (the sanitizer build reports any), the design comes back exactly, and the
// layers' use counts equal their shapes at every step.
// The rows are run in shards, one tool each, so that every part stays well
// within a test's time also in the sanitizer build.
constexpr int kToolRowShards = 8;

class MainWindowActionTableInTool : public MainWindowActionTable,
                                    public testing::WithParamInterface<std::tuple<int, int>>
{
};

TEST_P(MainWindowActionTableInTool, NoCommandLeavesAStepOnThePreviewCopies)
{
    const auto [toolIndex, shard] = GetParam();
    struct Row
    {
        QString name;
        std::function<void()> run;
    };
    QList<Row> rows;
    for (QAction *action : formActions()) {
        // Exit closes the window; the tools' own actions only restart them.
        if (action->objectName() == QLatin1String("actionExit"))
            continue;
        rows.append({action->objectName(), [action] {
                         action->setEnabled(true);
                         action->trigger();
                     }});
    }
    LayerListPanel *panel = window().layerList();
    LayerListCommands *layerCommands = window().layerCommands();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(layerCommands, nullptr);
    // The row of the selected shapes' layer, chosen as a user clicks it.
    const auto selectFirstRow = [&] {
        QTreeWidget *tv = panel->tvCutSettings;
        ASSERT_GT(tv->topLevelItemCount(), 0);
        tv->clearSelection();
        tv->topLevelItem(0)->setSelected(true);
    };
    rows.append({"palette button", [&] {
                     QWidget *button = window().ui->tbCutPalette->widgetForAction(panel->paletteActions.at(9));
                     ASSERT_NE(button, nullptr);
                     QTest::mouseClick(button, Qt::LeftButton);
                 }});
    rows.append({"Delete Layer with Shift", [&] {
                     selectFirstRow();
                     const auto keys = std::exchange(layerCommands->keyboardModifiers,
                                                     [] { return Qt::KeyboardModifiers(Qt::ShiftModifier); });
                     QTest::mouseClick(layerCommands->pbDeleteLayer, Qt::LeftButton);
                     layerCommands->keyboardModifiers = keys;
                 }});
    for (const char *button : {"pbCopyCut", "pbPasteCut", "pbIncPriority", "pbDecPriority"}) {
        rows.append({QLatin1String(button), [&, button] {
                         selectFirstRow();
                         auto *b = window().findChild<QPushButton *>(QLatin1String(button));
                         ASSERT_NE(b, nullptr);
                         b->setEnabled(true);
                         QTest::mouseClick(b, Qt::LeftButton);
                         processFor(30); // the priority buttons act 10 ms later
                     }});
    }
    for (int entry = 0; entry < 6; ++entry) {
        rows.append({QStringLiteral("layer row menu entry %1").arg(entry), [&, entry] {
                         std::unique_ptr<QMenu> menu(layerCommands->buildRowContextMenu(0));
                         ASSERT_TRUE(menu);
                         QList<QAction *> choices;
                         for (QAction *a : menu->actions())
                             if (!a->isSeparator())
                                 choices << a;
                         if (entry < choices.size())
                             choices.at(entry)->trigger();
                     }});
    }
    // The docks that edit the selection, as a user types into them.
    rows.append({"Shape Properties dock", [&] {
                     auto *dock = window().findChild<ShapePropertiesWidget *>();
                     ASSERT_NE(dock, nullptr);
                     QDoubleSpinBox *box = nullptr;
                     for (const ShapePropertiesWidget::Row &r : dock->rows())
                         if (r.label->text() == QLatin1String("Power Scale"))
                             box = qobject_cast<QDoubleSpinBox *>(r.editor);
                     ASSERT_NE(box, nullptr);
                     box->selectAll();
                     QTest::keyClicks(box, QStringLiteral("37"));
                     QTest::keyClick(box, Qt::Key_Return);
                 }});
    rows.append({"layer editor", [&] {
                     QTreeWidget *tv = panel->tvCutSettings;
                     layerCommands->on_tvCutSettings_doubleClicked(tv->model()->index(0, 0));
                 }});

    struct Tool
    {
        const char *name;
        QAction *action;
        int id;
    };
    const Tool tools[] = {{"Warp", window().ui->actionWarp_Selection, ToolWarp},
                          {"Deform", window().ui->actionDeform_Selection, ToolDeform}};
    const QStringList ownHistory = {QStringLiteral("actionUndo"), QStringLiteral("actionRedo")};
    EditWindow *canvas = window().canvas();
    window().resize(1200, 800);
    processFor(20);
    UndoManager &undo = *appState().undoManager;
    // Each row runs after a drag that stands in one tool and after a drag
    // taken back in the other.
    {
        const Tool &tool = tools[toolIndex];
        for (qsizetype r = shard; r < rows.size(); r += kToolRowShards) {
            const Row &row = rows.at(r);
            const bool dragStands = (r + (tool.id == ToolWarp ? 0 : 1)) % 2 == 0;
            {
                // A row before may have switched the debug log on.
                putBackDebugLog();
                SCOPED_TRACE(std::string(tool.name) + (dragStands ? ", drag" : ", drag undone") + ", " +
                             row.name.toStdString());
                freshDesign();
                const QByteArray start = documentBytes();
                tool.action->trigger();
                ASSERT_EQ(window().currentToolId(), tool.id);
                // The outer square's lower-left corner, dragged away, on a
                // view of the whole page (a row may have zoomed).
                window().ui->actionZoom_to_Page->trigger();
                canvas->updateTransform();
                const QPoint corner = canvasPixel(canvas, Point2(20, 20));
                ASSERT_TRUE(canvas->rect().contains(corner) && canvas->rect().contains(corner + QPoint(-30, 20)))
                    << corner.x() << ", " << corner.y() << " in " << canvas->width() << " x " << canvas->height();
                dragOnCanvas(canvas, corner, corner + QPoint(-30, 20));
                ASSERT_EQ(undo.undoName(), tool.id == ToolWarp ? QStringLiteral("Move Warp Points")
                                                               : QStringLiteral("Move Deform Points"));
                if (!dragStands)
                    window().ui->actionUndo->trigger();
                ProjectDocument *document = appState().document;
                const QString copies = shapesFingerprint(window());
                const QPointer<UITool> inside(canvas->tool.get()); // null once the tool ends
                {
                    ForeignWindowGuard guard;
                    row.run();
                    processFor(5);
                    guard.closeForeign();
                }
                closeLeftWindows();
                // Refused while the tool is current: only the tool's own Undo
                // and Redo, or a command that ended the tool, may have changed
                // the shapes or the selection.
                if (inside && appState().document == document) {
                    if (!ownHistory.contains(row.name)) {
                        EXPECT_EQ(shapesFingerprint(window()).toStdString(), copies.toStdString())
                            << "inside the tool";
                    }
                    EXPECT_EQ(layerUseMismatches(), "") << "after the command";
                }
                window().selectTool(ToolSelection);
                processFor(5);
                canvas->repaint();
                EXPECT_EQ(layerUseMismatches(), "") << "after leaving the tool";
                if (appState().document != document)
                    continue; // a new design: the history went with the old one
                const QByteArray end = documentBytes();
                int steps = 0;
                for (; undo.canUndo() && steps < 50; ++steps) {
                    window().ui->actionUndo->setEnabled(true);
                    window().ui->actionUndo->trigger();
                    canvas->repaint();
                    ASSERT_EQ(layerUseMismatches(), "") << "after undo " << steps + 1;
                }
                EXPECT_EQ(documentBytes(), start) << "after undoing everything";
                // As many as were undone: a dialog cancelled inside may have
                // left a redo entry of its own.
                for (int redone = 0; undo.canRedo() && redone < steps; ++redone) {
                    window().ui->actionRedo->setEnabled(true);
                    window().ui->actionRedo->trigger();
                    canvas->repaint();
                    ASSERT_EQ(layerUseMismatches(), "") << "after redo " << redone + 1;
                }
                EXPECT_EQ(documentBytes(), end) << "after redoing everything";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(WarpAndDeform, MainWindowActionTableInTool,
                         testing::Combine(testing::Values(0, 1), testing::Range(0, kToolRowShards)));
