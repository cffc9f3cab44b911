/*
 * Drives the layer list of a real main window and checks what its rows show and store. The fixture
 * builds a window per test, so a test first puts shapes on palette layers, then calls a rebuild or
 * row refresh, then reads cells, undo count and layer fields. User input is played by clicking the
 * cell widgets or sending them events, and results come back through the undo manager and the
 * window's own events. Much of the state lives in the program-wide appState(), so TearDown has to
 * undo what a test leaves there.
 */
#include "ui/layerlistpanel.h"

#include "layerwindowkit.h"

#include "CoreGui/laser/protocol_stubs.h"
#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/rectshape.h"
#include "model/undo/undochangecutsetting.h"
#include "model/undo/undolayercommands.h"
#include "tests/model/shapes/shapetestsupport.h"
#include "ui/cutcheckbox.h"
#include "ui/cutcombobox.h"
#include "ui/cutsettingtreeitem.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/widgets/qdragtreewidget.h"

#include "ui_mainwindow.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QToolBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include "tests/support/settingsfolderguard.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A device with the answers a test asks for.
class FakeProtocol : public PlaceholderProtocol
{
public:
    FakeProtocol() : PlaceholderProtocol(QString()) {}
    QString name() const override { return typeName; }
    int laserCount() const override { return lasers; }
    bool supportsDefaultSpeed() const override { return defaultSpeed; }
    bool supportsDefaultPower() const override { return defaultPower; }
    int controllerModelNumber() const override { return model; }
    bool isGalvo() const override { return galvo; }

    // Public and writable, so a test can change the device's answers between two refreshes of the
    // same row.
    QString typeName;
    int lasers = 1;
    bool defaultSpeed = false;
    bool defaultPower = false;
    int model = 0;
    bool galvo = false;
};

// Counts the event types the main window receives.
class EventTap : public QObject
{
public:
    // Notes the event and lets it through, so the window reacts as it would without the tap.
    bool eventFilter(QObject *, QEvent *e) override
    {
        // Stored as the offset from QEvent::User plus 1000: User + 18 is kept as 1018. Types
        // outside User + 1 to User + 40 are not recorded.
        if (e->type() >= QEvent::User + 1 && e->type() <= QEvent::User + 40)
            types.append(int(e->type()) - QEvent::User + 1000);
        // Returning true would swallow the event and keep the window from handling it.
        return false;
    }
    QList<int> types;
};

// The main window with its own freshly built layers; the program-wide lists
// are put back afterwards.
class LayerListTest : public ::testing::Test
{
protected:
    // The lists are cleared before the window exists, so that it starts from empty ones. The tap
    // goes in last and therefore misses the events sent while the window is being built.
    void SetUp() override
    {
        savedLists.saveAndClear();
        window = std::make_unique<MainWindow>();
        panel = window->layerList();
        tv = panel->tvCutSettings;
        window->installEventFilter(&tap);
    }

    // The order matters: the undo commands go while the document their shapes belong to still
    // exists, and the old lists return after the window that used the test's layers is gone. The
    // shape count comes last, when nothing should hold a shape any more.
    void TearDown() override
    {
        AppState &s = appState();
        s.undoManager->clear();
        // A test may have put the address of a local device here, which has ended by now; the
        // window must not reach it while closing.
        s.protocol = nullptr;
        setCutLibraryFinder(nullptr);
        window.reset();
        savedLists.restore();
        EXPECT_EQ(Shape::liveShapeCount, 0);
    }

    static CutSetting *vec(int i) { return appState().defaultVectorCuts.at(i); }
    static CutSetting *img(int i) { return appState().defaultImageCuts.at(i); }
    static ProjectDocument *doc() { return appState().document; }

    // Sets the layer before adding, so the shape arrives in the document already on it. The
    // document owns the shape from then on; a test deletes one itself after taking it out with
    // removeShape.
    RectShape *addRect(CutSetting *layer)
    {
        auto *r = new RectShape;
        r->layer = layer;
        doc()->addShape(r, true);
        return r;
    }

    // The cast is unchecked and relies on the panel filling the table with CutSettingTreeItem
    // rows. An index past the end gives null. Fetch the row again after a rebuild instead of
    // keeping the pointer.
    CutSettingTreeItem *row(int i) const { return static_cast<CutSettingTreeItem *>(tv->topLevelItem(i)); }

    // Names from top to bottom, so one comparison covers which layers have a row and in what
    // order.
    QStringList rowNames() const
    {
        QStringList names;
        for (int i = 0; i < tv->topLevelItemCount(); ++i)
            names << row(i)->text(0);
        return names;
    }

    // Tests compare this before and after an action: one user action should add exactly one, a
    // refresh nothing.
    int undoCount() const { return appState().undoManager->undoList.count; }

    // A settings folder of the test's own: a window saves its preferences,
    // the default layers among them, when it goes, and the next window
    // would read them.
    QTemporaryDir settingsDir;
    // Must stay below settingsDir, whose path it takes when constructed; members are destroyed in
    // reverse, so the guard also ends before the directory is deleted.
    ScopedSettingsFolder settingsFolder{settingsDir.path()};
    SavedLayerLists savedLists;
    std::unique_ptr<MainWindow> window;
    LayerListPanel *panel = nullptr;
    QDragTreeWidget *tv = nullptr;
    EventTap tap;
};

} // namespace

TEST_F(LayerListTest, SetUpGivesTheTableItsColumnsAndStyle)
{
    EXPECT_EQ(tv->columnCount(), 7);
    const QList<int> widths = {30, 50, 56, 66, 50, 50, 50};
    // The last column stretches over the rest of the dock's width.
    EXPECT_GE(tv->columnWidth(6), widths.at(6));
    EXPECT_EQ(LayerListPanel::buildLayerHeaderLabels(),
              (QStringList{" # ", "Layer", "Mode", "Spd/Pwr", "Output", "Show", "Air"}));
    EXPECT_EQ(tv->headerItem()->text(3), "Spd/Pwr");
    EXPECT_EQ(tv->styleSheet(),
              "QCheckBox{ min-height: 1.5em; }\nQCheckBox::indicator { width: 22px; height: 20px; }\n");
    EXPECT_FALSE(tv->rootIsDecorated());
    EXPECT_FALSE(tv->itemsExpandable());
    EXPECT_EQ(tv->dragDropMode(), QAbstractItemView::InternalMove);
    EXPECT_EQ(tv->header()->minimumSectionSize(), 30);
    EXPECT_EQ(tv->header()->defaultSectionSize(), 40);
    EXPECT_EQ(appState().currentLayerIndex, 0);
    EXPECT_EQ(panel->paletteActions.size(), 32);
    // One more than the palette buttons: index 32, the layer for virtual arrays, has none.
    EXPECT_EQ(appState().defaultVectorCuts.size(), 33);

    // The set-up widths stand until the first rebuild, which the window's
    // preference set-up has already run; a table of its own shows them.
    QDragTreeWidget table;
    LayerListPanel fresh(&table);
    fresh.setupLayerList(nullptr, appState().settingsFolder);
    // Stops before column 6, whose width depends on the stretch and not on the set-up value.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(table.columnWidth(i), widths.at(i)) << i;
}

// In these cases a value below 10 keeps one decimal, even 5 and 0. From 10 up the decimal stays
// only if it would not read as .0: 15.5 keeps it, while 10.04 would round to 10.0 and 19.95 to
// 20.0, so both lose it.
TEST(SpeedPowerDecimals, OneDecimalOnlyWhereItSays)
{
    struct Case
    {
        float value;
        int decimals;
    };
    const Case cases[] = {{100.0f, 0}, {20.0f, 0}, {19.95f, 0}, {15.5f, 1}, {15.0f, 0},
                          {10.0f, 0},  {10.04f, 0}, {9.99f, 1}, {5.0f, 1},  {0.0f, 1}};
    for (const Case &c : cases)
        EXPECT_EQ(speedPowerDecimals(c.value), c.decimals) << c.value;
}

// The shapes arrive as 5, 1, 1, 9, yet the new priorities follow the palette order: C01 gets 0,
// C05 gets 1, C09 gets 2. Two shapes on one layer still make one row, and -1 marks a layer without
// a place in the order.
TEST_F(LayerListTest, UnusedLayersGetPrioritiesInListOrder)
{
    addRect(vec(5));
    addRect(vec(1));
    addRect(vec(1));
    addRect(vec(9));
    // A layer whose last shape went keeps no row.
    RectShape *gone = addRect(vec(12));
    doc()->removeShape(gone, true);
    // Removal hands the shape back to the caller; left alone, it would fail the live shape count
    // in TearDown.
    delete gone;
    panel->rebuildLayerTree();
    EXPECT_EQ(rowNames(), (QStringList{"C01", "C05", "C09"}));
    EXPECT_EQ(vec(1)->priority, 0);
    EXPECT_EQ(vec(5)->priority, 1);
    EXPECT_EQ(vec(9)->priority, 2);
    EXPECT_EQ(vec(12)->priority, -1);
    EXPECT_EQ(row(0)->cutSetting, vec(1));
    EXPECT_EQ(layerOfItem(row(1)), vec(5));
    EXPECT_EQ(row(1)->toolTip(0), "C05");
    EXPECT_FALSE(row(1)->icon(1).isNull());
    // Equal cache keys mean the row shares the palette's icon and not merely one that looks alike.
    EXPECT_EQ(row(1)->icon(1).cacheKey(), appState().paletteIcons.at(5).cacheKey());
}

TEST_F(LayerListTest, DuplicatePrioritiesAreRepairedAndLogged)
{
    addRect(vec(2));
    addRect(vec(3));
    addRect(vec(4));
    auto *bitmap = new BitmapShape;
    bitmap->layer = img(2);
    doc()->addShape(bitmap, true);
    vec(2)->priority = 1;
    vec(3)->priority = 0;
    vec(4)->priority = 1;
    img(2)->priority = 1; // same palette layer and priority as C02's vector record
    // Has to exist before the rebuild, which writes the messages while it repairs the order.
    DebugCapture capture;
    panel->rebuildLayerTree();
    // Three records claim priority 1. The first, C02, keeps it; C04 and the image record each
    // clash once and are moved to 2 and 3, hence two messages.
    EXPECT_EQ(capture.lines().count("Found two cut settings with same priority"), 2);
    // C04 and the image of C02 move after all others, in collection order.
    ASSERT_EQ(tv->topLevelItemCount(), 4);
    EXPECT_EQ(row(0)->cutSetting, vec(3));
    EXPECT_EQ(row(1)->cutSetting, vec(2));
    EXPECT_EQ(row(2)->cutSetting, vec(4));
    EXPECT_EQ(row(3)->cutSetting, img(2));
    EXPECT_EQ(row(3)->text(2), "Image");
    EXPECT_EQ(img(2)->priority, 3);
}

TEST_F(LayerListTest, ToolMultiAndLinkedRows)
{
    addRect(vec(30));
    CutSetting *multi = vec(6);
    // With several sub-layers there is no single mode or speed to show, so both cells read "Multi"
    // and the row gets no mode box.
    multi->subLayers.append(CutSubLayer());
    multi->subLayers.append(CutSubLayer());
    addRect(multi);
    CutSetting *linked = vec(7);
    linked->linkPath = "Wood > 3mm > Cut";
    addRect(linked);
    // Static because the finder hands out its address and stays installed after this test body
    // ends, until TearDown removes it.
    static CutSetting library;
    // Differs from the layer's own air setting, which starts switched on. An unchecked box
    // therefore proves that the row reads the library's setting.
    library.subLayer(0).runBlower = false;
    setCutLibraryFinder([](const QString &path) {
        CutLibraryHit hit;
        if (path == "Wood > 3mm > Cut") {
            hit.entry = reinterpret_cast<CutLibraryEntry *>(&library);
            hit.setting = &library;
        }
        return hit;
    });
    vec(32)->useCount = 1; // the array layer, as virtual arrays use it
    panel->rebuildLayerTree();
    ASSERT_EQ(rowNames(), (QStringList{"C06", "C07", "T1", "VirtArray"}));
    EXPECT_TRUE(row(3)->icon(1).isNull());
    EXPECT_EQ(row(3)->toolTip(0), "");
    EXPECT_EQ(row(3)->text(2), "Tool");

    CutSettingTreeItem *multiRow = row(0);
    EXPECT_EQ(multiRow->text(2), "Multi");
    EXPECT_EQ(multiRow->text(3), "Multi");
    EXPECT_EQ(panel->modeCombo(multiRow), nullptr);

    CutSettingTreeItem *linkedRow = row(1);
    ASSERT_NE(panel->modeCombo(linkedRow), nullptr);
    // A linked row shows the library's values but locks them, so the widgets exist and are
    // disabled.
    EXPECT_FALSE(panel->modeCombo(linkedRow)->isEnabled());
    EXPECT_FALSE(panel->layerCheckBox(linkedRow, 6)->isEnabled());
    EXPECT_FALSE(panel->layerCheckBox(linkedRow, 6)->isChecked()); // the library's air
    EXPECT_EQ(panel->modeCombo(linkedRow)->count(), 3);
    EXPECT_EQ(panel->modeCombo(linkedRow)->itemText(2), "Offset Fill");
    EXPECT_EQ(panel->modeCombo(linkedRow)->toolTip(),
              "Choose whether shapes on this layer are traced along the line, filled in, or both");

    CutSettingTreeItem *toolRow = row(2);
    EXPECT_EQ(toolRow->text(2), "Tool");
    EXPECT_EQ(toolRow->toolTip(0), "T1");
    // A tool layer has no speed or power to show, so column 3 holds the Frame box instead.
    CutCheckBox *frame = panel->layerCheckBox(toolRow, 3);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->text(), "Frame");
    EXPECT_TRUE(frame->isChecked());
    const int before = undoCount();
    frame->click();
    EXPECT_EQ(undoCount(), before + 1);
    EXPECT_FALSE(vec(30)->frame);
    EXPECT_EQ(frame->toolTip(), "Enable/Disable including this layer when computing the\norigin location for "
                                "framing operations");
    // These boxes exist but are hidden. isHidden() is asked because the fixture does not show the
    // window, and isVisible() would then be false for a box whatever its own state.
    EXPECT_TRUE(panel->layerCheckBox(toolRow, 4)->isHidden());
    EXPECT_TRUE(panel->layerCheckBox(toolRow, 6)->isHidden());
    EXPECT_FALSE(panel->layerCheckBox(toolRow, 5)->isHidden());
    EXPECT_EQ(panel->layerCheckBox(toolRow, 4)->toolTip(), "Enable/Disable sending this layer to the laser");
    EXPECT_EQ(panel->layerCheckBox(toolRow, 5)->toolTip(), "Enable/Disable showing this layer in the edit window");
    EXPECT_EQ(panel->layerCheckBox(toolRow, 6)->toolTip(), "Enable/Disable air assist for this layer");
}

TEST_F(LayerListTest, SpeedAndPowerTextFollowsTheDevice)
{
    CutSetting *layer = vec(3);
    CutSubLayer &s = layer->subLayer(0);
    s.speed = 15.5f;
    s.maxPower = 100.0f;
    s.maxPower2 = 5.0f;
    addRect(layer);
    panel->rebuildLayerTree();
    EXPECT_EQ(row(0)->text(3), "15.5 / 100");

    // The default flags alone change nothing: the numbers stay until the device also says that it
    // supports defaults.
    s.defaultSpeed = true;
    s.defaultPower1 = true;
    FakeProtocol device; // a G-code-like device has no default speed
    appState().protocol = &device;
    panel->refreshLayerRow(layer);
    EXPECT_EQ(row(0)->text(3), "15.5 / 100");

    device.typeName = "Ruida";
    device.defaultSpeed = true;
    device.defaultPower = true;
    panel->refreshLayerRow(layer);
    EXPECT_EQ(row(0)->text(3), "--- / ---");

    // Laser 2 alone on a two-source device shows laser 2's power.
    s.enableLaser1 = false;
    s.enableLaser2 = true;
    device.lasers = 2;
    panel->refreshLayerRow(layer);
    EXPECT_EQ(row(0)->text(3), "--- / 5.0");

    // The text is in display units: 15.5 times 60 is 930, which needs no decimal. The layer itself
    // keeps 15.5.
    appState().uiUnits.speedFactor = 60.0f;
    s.defaultSpeed = false;
    panel->refreshLayerRow(layer);
    EXPECT_EQ(row(0)->text(3), "930 / 5.0");
    // The units are program-wide and TearDown does not reset them, so a factor left at 60 would
    // reach later tests.
    appState().uiUnits.speedFactor = 1.0f;

    // The air tool tip has a high/low form on Ruida models 6 and 7.
    for (const int model : {5, 6, 7}) {
        device.model = model;
        panel->rebuildLayerTree();
        EXPECT_EQ(panel->layerCheckBox(row(0), 6)->toolTip(),
                  model == 5 ? "Enable/Disable air assist for this layer" : "Set high/low air assist for this layer")
            << model;
    }
}

TEST_F(LayerListTest, EachClickIsOneCommandAndProgramUpdatesNone)
{
    CutSetting *layer = vec(4);
    addRect(layer);
    panel->rebuildLayerTree();
    CutSettingTreeItem *item = row(0);

    struct Case
    {
        int column;
        // A pointer to member lets one loop check both flags through the same steps.
        bool CutSetting::*field;
        // True where the box shows the opposite of the field: Show is checked while hide is false.
        bool invert;
    };
    const Case cases[] = {{4, &CutSetting::doOutput, false}, {5, &CutSetting::hide, true}};
    for (const Case &c : cases) {
        const int before = undoCount();
        const bool was = layer->*c.field;
        panel->layerCheckBox(row(0), c.column)->click();
        EXPECT_EQ(undoCount(), before + 1) << c.column;
        EXPECT_NE(layer->*c.field, was) << c.column;
        // The refresh that followed the command shows the new state.
        EXPECT_EQ(panel->layerCheckBox(row(0), c.column)->isChecked(), (layer->*c.field) != c.invert);
        // Sets the box back to its earlier look from code. No command may follow, so the layer
        // keeps the value that the click gave it.
        panel->setLayerCheckBox(row(0), c.column, was != c.invert);
        EXPECT_EQ(undoCount(), before + 1) << c.column;
    }

    const int before = undoCount();
    panel->layerCheckBox(item, 6)->click();
    EXPECT_EQ(undoCount(), before + 1);
    // Air is stored in the sub-layer and not in the CutSetting, so it does not fit the table of
    // flags above.
    EXPECT_FALSE(layer->subLayer(0).runBlower);
    appState().undoManager->undo();
    EXPECT_TRUE(layer->subLayer(0).runBlower);
    EXPECT_TRUE(panel->layerCheckBox(row(0), 6)->isChecked());

    // The mode: a user's choice is one command; a refresh is none.
    CutComboBox *combo = panel->modeCombo(row(0));
    ASSERT_NE(combo, nullptr);
    // The undo above brought the count back to its starting value, so this choice makes it before
    // + 1 again.
    combo->setCurrentIndex(1);
    EXPECT_EQ(undoCount(), before + 1);
    EXPECT_EQ(layer->subLayer(0).type, CutType_Fill);
    panel->refreshLayerRow(layer);
    EXPECT_EQ(undoCount(), before + 1);
    EXPECT_EQ(panel->modeCombo(row(0))->currentIndex(), 1);
}

TEST_F(LayerListTest, TheWheelDoesNotChangeTheMode)
{
    addRect(vec(2));
    panel->rebuildLayerTree();
    CutComboBox *combo = panel->modeCombo(row(0));
    ASSERT_NE(combo, nullptr);
    const int before = undoCount();
    // The box starts at index 0, where scrolling up could not move it anyway; scrolling down is
    // the real trial. If both steps did take effect, the index would end at 0 again, and only the
    // undo count would show it.
    for (const int delta : {-120, 120}) {
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(combo, &wheel);
    }
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(undoCount(), before);
}

TEST_F(LayerListTest, CommandsDriveTheRowsThroughTheirEvents)
{
    RectShape *a = addRect(vec(1));
    addRect(vec(2));
    panel->rebuildLayerTree();
    row(1)->setSelected(true);
    ASSERT_EQ(panel->selectedCutSetting(), vec(2));

    // Moves the only shape of C01 to layer 8. C01 loses its row, C08 joins after C02, and layer 8
    // becomes the current one, with its palette button checked.
    appState().undoManager->push(new UndoChangeCutIndex(0, 8, {a}, false));
    EXPECT_EQ(rowNames(), (QStringList{"C02", "C08"}));
    EXPECT_EQ(panel->selectedCutSetting(), vec(2)); // the remembered row
    EXPECT_EQ(appState().currentLayerIndex, 8);
    EXPECT_TRUE(panel->paletteActions.at(8)->isChecked());
    EXPECT_FALSE(panel->paletteActions.at(0)->isChecked());
    // Undo gives C01 its place in the order back, first.
    appState().undoManager->undo();
    EXPECT_EQ(rowNames(), (QStringList{"C01", "C02"}));

    // Priority moves rebuild in the new order.
    appState().undoManager->push(new UndoChangeCutPriority(vec(2), 0));
    EXPECT_EQ(rowNames(), (QStringList{"C02", "C01"}));
}

// A layer's priority doubles as its row number, so a refresh must make sure that the row really is
// that layer's. C05 has no row here: -1 gives the first message, 1 is the row of C02 and gives the
// second, and 9 lies past the two rows and is ignored.
TEST_F(LayerListTest, RowRefreshChecksTheRowNumber)
{
    addRect(vec(1));
    addRect(vec(2));
    panel->rebuildLayerTree();
    DebugCapture capture;
    vec(5)->priority = -1;
    panel->refreshLayerRow(vec(5));
    vec(5)->priority = 1;
    panel->refreshLayerRow(vec(5));
    vec(5)->priority = 9;
    panel->refreshLayerRow(vec(5)); // no such row: nothing
    panel->refreshLayerRow(nullptr);
    EXPECT_EQ(capture.lines(), (QStringList{"Found negative indexed cut item!", "Found incorrectly indexed cut item!"}));

    // A refresh follows a type change without a rebuild.
    vec(2)->subLayer(0).type = CutType_Tool;
    panel->refreshLayerRow(vec(2));
    EXPECT_EQ(row(1)->text(2), "Tool");
    EXPECT_NE(panel->layerCheckBox(row(1), 3), nullptr);
    vec(2)->subLayer(0).type = CutType_Line;
    panel->refreshLayerRow(vec(2));
    EXPECT_EQ(row(1)->text(2), "");
    EXPECT_NE(panel->modeCombo(row(1)), nullptr);
    EXPECT_EQ(row(1)->text(3), "100 / 20");
}

TEST_F(LayerListTest, UseCountsAreCheckedAndRecounted)
{
    auto *group = new GroupShape;
    auto *r = new RectShape;
    r->layer = vec(3);
    group->addChild(r, false);
    doc()->addShape(group, true);
    addRect(vec(3));
    // C04 has no shapes, so the check should calculate 0 against this 2.
    vec(4)->useCount = 2; // wrong on purpose
    DebugCapture capture;
    panel->checkLayerUseCounts();
    EXPECT_EQ(capture.lines(), (QStringList{"RefCount mismatch - Calc'd: 0 vs actual: 2"}));
    // The check leaves its own count in shapeTally: one shape inside the group and one outside. It
    // reports the wrong useCount without correcting it; recountLayerUse does that.
    EXPECT_EQ(vec(3)->shapeTally, 2);
    EXPECT_EQ(vec(4)->useCount, 2);
    panel->recountLayerUse();
    EXPECT_EQ(vec(4)->useCount, 0);
    EXPECT_EQ(vec(3)->useCount, 2);

    panel->resetLayerUseAndRebuild();
    EXPECT_EQ(tv->topLevelItemCount(), 0);
    // The reset emptied the counts although the shapes are still in the document; this makes both
    // agree again before TearDown.
    panel->recountLayerUse();
}

TEST_F(LayerListTest, SelectionPicksTheSharedLayerRow)
{
    RectShape *a = addRect(vec(1));
    RectShape *b = addRect(vec(2));
    auto *group = new GroupShape;
    auto *inner = new RectShape;
    inner->layer = vec(2);
    group->addChild(inner, false);
    doc()->addShape(group, true);
    panel->rebuildLayerTree();

    // A group counts by the shapes inside it, so b and the group share C02.
    panel->selectLayerOfSelection({b, group});
    EXPECT_EQ(panel->selectedCutSetting(), vec(2));
    // Both mixed selections in this test begin with a shape whose layer is not the selected one.
    // Simply taking the first shape's layer would therefore change the row and be noticed.
    panel->selectLayerOfSelection({a, b}); // no shared layer: unchanged
    EXPECT_EQ(panel->selectedCutSetting(), vec(2));
    panel->selectLayerOfSelection({a});
    EXPECT_EQ(panel->selectedCutSetting(), vec(1));
    EXPECT_EQ(tv->selectedItems().size(), 1);
    panel->selectLayerOfSelection({group, a});
    EXPECT_EQ(panel->selectedCutSetting(), vec(1));
}

TEST_F(LayerListTest, SelectionChangesAndShiftClicks)
{
    addRect(vec(1));
    addRect(vec(2));
    panel->rebuildLayerTree();
    int redraws = 0;
    panel->redrawQuickSettings = [&redraws] { ++redraws; };
    // A tab other than the first, so that the return to 0 on a new selection can be seen.
    panel->currentSubLayerTab = 2;
    // Drops what the set-up steps sent, so the check below sees events from the selection alone.
    tap.types.clear();
    row(1)->setSelected(true);
    EXPECT_EQ(panel->currentSubLayerTab, 0);
    EXPECT_GE(redraws, 1);
    EXPECT_TRUE(tap.types.contains(1018));

    tap.types.clear();
    // Calls the slot directly as a plain click, which must not send event User + 36.
    panel->on_tvCutSettings_itemClicked(row(1), 0);
    EXPECT_FALSE(tap.types.contains(1036));

    // A loaded project rebuilds the list and selects its first row.
    tv->clearSelection();
    LaserEvent::send(ProjectReplaced);
    EXPECT_EQ(panel->selectedCutSetting(), vec(1));
}

TEST_F(LayerListTest, PaletteToolTipsShowEscapedLayerNames)
{
    // Qt shows a tool tip that looks like HTML as rich text. Unescaped, this name would appear in
    // bold without its tags.
    vec(3)->name = "<b>Cut</b> & mark";
    panel->updatePaletteToolTips();
    // The tip is set on the tool bar's button and not on the action, so the button has to be
    // looked up.
    QWidget *button = window->ui->tbCutPalette->widgetForAction(panel->paletteActions.at(3));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), "&lt;b&gt;Cut&lt;/b&gt; &amp; mark");
    panel->setPaletteButtonToolTip(32); // outside the palette: nothing
    panel->setPaletteButtonToolTip(-1);

    panel->setAirColumnVisible(false);
    EXPECT_TRUE(tv->isColumnHidden(6));
}

// Rows run from 0 to 2. Moving 0 to 2 succeeds and leaves C01 at index 2; a move onto itself or to
// row 3 is refused and must not emit the signal.
TEST_F(LayerListTest, DraggingARowReportsBothRows)
{
    addRect(vec(1));
    addRect(vec(2));
    addRect(vec(3));
    panel->rebuildLayerTree();
    QList<QPair<int, int>> moves;
    QObject::connect(tv, &QDragTreeWidget::itemMoved, [&moves](int from, int to) { moves.append({from, to}); });
    EXPECT_TRUE(tv->moveTopLevelRow(0, 2));
    EXPECT_FALSE(tv->moveTopLevelRow(1, 1));
    EXPECT_FALSE(tv->moveTopLevelRow(0, 3));
    EXPECT_EQ(moves, (QList<QPair<int, int>>{{0, 2}}));
    EXPECT_EQ(row(2)->cutSetting, vec(1));
}

// The cells on the form's table: the wheel scrolls the list, a cleared mode
// box changes nothing, and the Show box stores the hide flag inverted.
TEST_F(LayerListTest, FormCellsScrollAndStoreTheirFields)
{
    // Enough rows to overflow the dock. The window must also be shown and its events processed,
    // since the scroll bar has no range before the layout is done.
    for (int i = 0; i < 30; ++i)
        addRect(vec(i));
    panel->rebuildLayerTree();
    window->show();
    QApplication::processEvents();
    QScrollBar *scroll = tv->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 0);
    const int before = undoCount();
    CutComboBox *combo = panel->modeCombo(row(0));
    QWheelEvent wheel(QPointF(5, 5), combo->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // As the wheel sends it, so that the application passes it on to the
    // list when the box refuses it.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    // Calls notify directly because sendEvent would clear the spontaneous flag just set.
    qApp->notify(combo, &wheel);
    EXPECT_GT(scroll->value(), 0);
    EXPECT_EQ(combo->currentIndex(), 0);

    const QString modeText = row(0)->text(2);
    // Clearing moves the current index to -1, which must not be stored as a mode the user chose.
    combo->clear();
    EXPECT_EQ(undoCount(), before);
    EXPECT_EQ(row(0)->text(2), modeText);

    CutCheckBox *show = panel->layerCheckBox(row(1), 5);
    ASSERT_TRUE(show->isChecked());
    for (const bool hide : {true, false}) {
        show->click();
        // The head of the list is the command the click just pushed. The dynamic_cast gives null
        // if it is of another kind, which the assertion below catches.
        auto *change = dynamic_cast<UndoChangeCutSetting *>(
            static_cast<UndoNode *>(appState().undoManager->undoList.head));
        ASSERT_NE(change, nullptr);
        EXPECT_EQ(change->property, CutProp_Hide);
        EXPECT_EQ(vec(1)->hide, hide);
        // Fetched again because the refresh after the command may have replaced the box.
        show = panel->layerCheckBox(row(1), 5);
    }
}
