#pragma once

#include "CoreGui/laser/protocol_stubs.h"
#include "app/core/appstate.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/rectshape.h"
#include "model/shapes/selection.h"
#include "model/undo/undohooks.h"
#include "model/undo/undomanager.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/cutsettings/cutsettingedit.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/cutsettingtreeitem.h"
#include "ui/layerlistcommands.h"
#include "ui/layerlistpanel.h"
#include "ui/mainwindow/mainwindow.h"
#include "app/core/instanceport.h"
#include "ui/widgets/qdragtreewidget.h"
#include "ui/quicklayersettings.h"

#include "tests/support/settingsfolderguard.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A device with the answers a test asks for.
class KitProtocol : public PlaceholderProtocol
{
public:
    KitProtocol() : PlaceholderProtocol(QStringLiteral("Kit")) {}
    bool isGalvo() const override { return galvo; }
    int laserCount() const override { return lasers; }
    int laserOutputMode() const override { return mask; }
    bool supportsMinPower() const override { return minPower; }
    bool supportsQPulseWidth() const override { return pulseWidth; }

    bool galvo = false;
    int lasers = 1;
    int mask = 1;
    bool minPower = true;
    bool pulseWidth = false;
};

// The program-wide layer lists, emptied for a test and put back afterwards.
struct SavedLayerLists
{
    void saveAndClear()
    {
        AppState &s = appState();
        palette = s.palette;
        vector = s.defaultVectorCuts;
        image = s.defaultImageCuts;
        s.palette.clear();
        s.defaultVectorCuts.clear();
        s.defaultImageCuts.clear();
    }

    void restore() const
    {
        AppState &s = appState();
        s.palette = palette;
        s.defaultVectorCuts = vector;
        s.defaultImageCuts = image;
    }

    QList<LayerPaletteEntry *> palette;
    QList<CutSetting *> vector;
    QList<CutSetting *> image;
};

// One asked warning question.
struct AskedQuestion
{
    QString title;
    QString text;
    bool ask = false;
};

// The main window with freshly built layers, a canvas selection, a device
// and scripted answers to the warning questions; the program-wide lists are
// put back afterwards.
class LayerWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedLists.saveAndClear();
        AppState &s = appState();
        // The steps are counted from none: a window test before may have
        // left its own.
        s.undoManager->clear();
        // answer non-zero presses Yes (or OK), 0 No.
        setAlertHandler([this](const AlertBoxRequest &box) {
            EXPECT_EQ(box.icon, AlertBoxIcon::Warning);
            if (box.yesNo) {
                EXPECT_EQ(box.defaultIndex, 1); // No
            }
            questions.append({box.title, box.text, box.yesNo});
            return answer ? 0 : 1;
        });
        // The window starts with no active protocol; the test's comes after.
        MainWindow::setCommandPort(0);
        window = std::make_unique<MainWindow>();
        s.protocol = &protocol;
        s.device = &device;
        window->refreshDeviceLayerColumns();
        // The commands under test work on this list rather than the window's.
        setUndoSelection(&selection);
        panel = window->layerList();
        commands = window->layerCommands();
        quick = window->quickSettings();
        tv = panel->tvCutSettings;
    }

    void TearDown() override
    {
        AppState &s = appState();
        selection.clear();
        setUndoSelection(nullptr);
        setAlertHandler(nullptr);
        dialogs.reset();
        setCutLibraryFinder(nullptr);
        s.undoManager->clear();
        window.reset();
        MainWindow::setCommandPort(kInstancePort);
        s.protocol = nullptr;
        s.device = nullptr;
        savedLists.restore();
        EXPECT_EQ(Shape::liveShapeCount, 0);
    }

    static CutSetting *vec(int i) { return appState().defaultVectorCuts.at(i); }
    static CutSetting *img(int i) { return appState().defaultImageCuts.at(i); }
    static ProjectDocument *doc() { return appState().document; }
    static UndoManager &undo() { return *appState().undoManager; }
    static int undoCount() { return appState().undoManager->undoList.count; }
    static UndoNode *newestUndo() { return static_cast<UndoNode *>(appState().undoManager->undoList.head); }

    RectShape *addRect(CutSetting *layer)
    {
        auto *r = new RectShape;
        r->layer = layer;
        doc()->addShape(r, true);
        return r;
    }

    BitmapShape *addBitmap(CutSetting *layer)
    {
        auto *b = new BitmapShape;
        b->layer = layer;
        doc()->addShape(b, true);
        return b;
    }

    CutSettingTreeItem *row(int i) const { return static_cast<CutSettingTreeItem *>(tv->topLevelItem(i)); }

    int rowOf(const CutSetting *layer) const
    {
        for (int i = 0; i < tv->topLevelItemCount(); ++i) {
            if (row(i)->cutSetting == layer)
                return i;
        }
        return -1;
    }

    void selectRow(const CutSetting *layer)
    {
        tv->clearSelection();
        tv->topLevelItem(rowOf(layer))->setSelected(true);
    }

    void rebuild() { panel->rebuildLayerTree(); }

    // A settings folder of the test's own: a window saves its preferences,
    // the default layers among them, when it goes, and the next window
    // would read them.
    QTemporaryDir settingsDir;
    ScopedSettingsFolder settingsFolder{settingsDir.path()};
    SavedLayerLists savedLists;
    KitProtocol protocol;
    LaserDevice device;
    Selection selection;
    QList<AskedQuestion> questions;
    int answer = 1;
    std::unique_ptr<MainWindow> window;
    LayerListPanel *panel = nullptr;
    LayerListCommands *commands = nullptr;
    QuickLayerSettings *quick = nullptr;

    // Answers the layer editor, laser or galvo, through the dialog factory:
    // script gets the dialog, its layer copies and whether it is the galvo
    // editor, and returns the result code.
    using LayerEditorScript = std::function<int(QDialog &dialog, QList<CutSetting> &copies, bool galvo)>;
    void answerLayerEditor(LayerEditorScript script)
    {
        if (!dialogs)
            dialogs = std::make_unique<ScriptedDialogs>();
        dialogs->answer("CutSettingEdit", [script](QDialog &d) {
            return script(d, static_cast<CutSettingEdit &>(d).layerCopies, false);
        });
        dialogs->answer("CutSettingEditGalvo", [script](QDialog &d) {
            return script(d, static_cast<CutSettingEditGalvo &>(d).layerCopies, true);
        });
    }
    std::unique_ptr<ScriptedDialogs> dialogs;
    QDragTreeWidget *tv = nullptr;
};
