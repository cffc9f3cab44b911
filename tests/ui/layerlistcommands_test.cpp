/*
 * Runs the layer list's commands through palette actions, context menus, buttons and the layer
 * editor, then checks shapes, layers and the undo stack. Questions the commands ask are collected
 * in questions and answered from answer, where 0 means no and 1 means yes. LayerCommandsTest adds
 * access to the palette, and LayerEditorTest builds on it with a fixed set of layers and a handler
 * that plays the user of the editor. Rows are built from the layers in use, so a test adds its
 * shapes and calls rebuild() before it looks up a row.
 */
#include "layerwindowkit.h"
#include "tests/support/layerusecheck.h"
#include "tests/support/waitfor.h"

#include "model/document/appprefs.h"
#include "model/shapes/groupshape.h"
#include "model/undo/undochangecutsetting.h"
#include "model/undo/undolayercommands.h"
#include "ui/canvas/editwindow.h"
#include "ui_cutsettingedit.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

// Separators come out as "-", so a comparison also covers how the entries are grouped.
QStringList menuTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

// Matches the whole text and gives null when no entry has it. The tests trigger the result
// directly, so the text passed must equal the menu's to the letter.
QAction *menuAction(QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

} // namespace

class LayerCommandsTest : public LayerWindowTest
{
protected:
    // The palette position is also the layer number: 5 belongs to vec(5), and 30 and 31 are tool
    // layers.
    QAction *paletteAction(int i) const { return panel->paletteActions.at(i); }
};

// The click is recorded even without shapes: one command with an empty shape list, which carries
// the change of the current layer.
TEST_F(LayerCommandsTest, PaletteClickWithNothingSelectedOnlyChangesTheCurrentLayer)
{
    RectShape *r = addRect(vec(0));
    rebuild();
    paletteAction(3)->trigger();
    ASSERT_EQ(undoCount(), 1);
    auto *change = dynamic_cast<UndoChangeCutIndex *>(newestUndo());
    ASSERT_NE(change, nullptr);
    EXPECT_TRUE(change->shapes.isEmpty());
    EXPECT_EQ(appState().currentLayerIndex, 3);
    EXPECT_TRUE(paletteAction(3)->isChecked());
    EXPECT_FALSE(paletteAction(0)->isChecked());
    EXPECT_EQ(r->layer, vec(0));
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(LayerCommandsTest, PaletteClickMovesTheSelectedShapesAndSelectsTheirRow)
{
    RectShape *a = addRect(vec(0));
    RectShape *locked = addRect(vec(0));
    // A locked shape may be part of the selection, but the move passes over it.
    locked->setLocked(true);
    rebuild();
    selection.add(a);
    selection.add(locked);
    paletteAction(5)->trigger();
    EXPECT_EQ(a->layer, vec(5));
    EXPECT_EQ(locked->layer, vec(0));
    // Moving shapes changes which layers are in use, so the use records are compared with the
    // shapes after the move and again after its undo.
    EXPECT_EQ(layerUseMismatches(), "");
    undo().undo();
    EXPECT_EQ(a->layer, vec(0));
    EXPECT_EQ(layerUseMismatches(), "");

    // With the locked shape still selected, the selection would be spread over layers 0 and 6.
    // Without it the whole selection lands on 6, and that row becomes the selected one.
    selection.remove(locked);
    paletteAction(6)->trigger();
    EXPECT_EQ(panel->selectedCutSetting(), vec(6));
}

// One bitmap in the selection stops the whole move: the rectangle, which could go to a tool layer
// by itself, stays on layer 0 too.
TEST_F(LayerCommandsTest, ToolLayerRefusesBitmapsAndPutsTheCheckMarkBack)
{
    RectShape *r = addRect(vec(0));
    BitmapShape *b = addBitmap(img(0));
    rebuild();
    selection.add(r);
    selection.add(b);
    paletteAction(30)->trigger(); // checks T1 as a tool bar click would
    EXPECT_EQ(undoCount(), 0);
    EXPECT_EQ(r->layer, vec(0));
    // trigger() has already moved the check mark when the command refuses, so the refusal must set
    // it back to the current layer.
    EXPECT_FALSE(paletteAction(30)->isChecked());
    EXPECT_TRUE(paletteAction(0)->isChecked());
    EXPECT_EQ(appState().currentLayerIndex, 0);
}

TEST_F(LayerCommandsTest, ManualTabsQuestionNoChangesNothingYesIsOneUndoableStep)
{
    RectShape *r = addRect(vec(0));
    r->appendTab(Point2(1, 2), true);
    // The question needs both sides: a shape with manual tabs and a target layer that places its
    // tabs automatically.
    vec(2)->manualTabs = false;
    rebuild();
    selection.add(r);
    // Kept as a copy, to compare with the tabs after the refusal and after the undo.
    const QList<Point2> tabsBefore = r->activeTabs();

    answer = 0;
    paletteAction(2)->trigger();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0].title, "Switch to Automatic Tabs");
    EXPECT_EQ(questions[0].text,
              "You already have manually placed tabs in the selected shapes and the new cut layer uses automatic "
              "tabs. You will lose the manually placed tabs. Are you sure?");
    EXPECT_TRUE(questions[0].ask);
    EXPECT_EQ(undoCount(), 0);
    EXPECT_EQ(r->layer, vec(0));
    EXPECT_EQ(r->activeTabs(), tabsBefore);
    EXPECT_TRUE(paletteAction(0)->isChecked());
    EXPECT_FALSE(paletteAction(2)->isChecked());
    // A refused change must not leave a tab snapshot behind on the old layer.
    EXPECT_FALSE(vec(0)->tabSnapshotValid);

    answer = 1;
    paletteAction(2)->trigger();
    EXPECT_EQ(undoCount(), 1);
    EXPECT_EQ(undo().undoName(), "Select new cut index");
    EXPECT_EQ(r->layer, vec(2));
    // One undo brings back the layer, the tab positions and the fact that the tabs were placed by
    // hand.
    undo().undo();
    EXPECT_EQ(r->layer, vec(0));
    EXPECT_EQ(r->activeTabs(), tabsBefore);
    EXPECT_TRUE(r->activeTabsManual());
}

TEST_F(LayerCommandsTest, ToolLayerAsksOncePerShapeWithManualTabs)
{
    RectShape *a = addRect(vec(0));
    RectShape *b = addRect(vec(0));
    RectShape *plain = addRect(vec(0));
    a->appendTab(Point2(1, 1), true);
    // Puts b inside a group, so that its tabs can only be found by looking into the selected group
    // and not just at the selected shapes themselves.
    auto *group = new GroupShape;
    doc()->removeShape(b, true);
    group->addChild(b, true);
    doc()->addShape(group, true);
    b->appendTab(Point2(2, 2), true);
    rebuild();
    selection.add(a);
    selection.add(group);
    selection.add(plain);

    answer = 1;
    paletteAction(31)->trigger();
    // One question for a and one for b inside the group; plain has no tabs and causes none.
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions[0].title, "Switch to Tool layer");
    EXPECT_EQ(questions[0].text, "You have manually placed tabs on the selected shapes and switching to a Tool "
                                 "layer will cause those tabs to be lost. Are you sure?");
    EXPECT_EQ(plain->layer, vec(31));
    EXPECT_EQ(b->layer, vec(31));

    // The undo gives a and b their manual tabs back, so the same click has something to ask about
    // again.
    undo().undo();
    questions.clear();
    answer = 0;
    paletteAction(31)->trigger();
    EXPECT_EQ(questions.size(), 1); // the first no ends it
    EXPECT_EQ(plain->layer, vec(0));
    // The first switch is undone and the refused one records nothing, which leaves no step to
    // undo.
    EXPECT_EQ(undoCount(), 0);
}

TEST_F(LayerCommandsTest, DisableAllButThisOneIsOneStepAndLeavesToolLayersAlone)
{
    addRect(vec(0));
    addRect(vec(1));
    addRect(vec(30));
    // The layer the menu is opened on starts switched off, so the command has to switch it on as
    // well as switch the others off.
    vec(0)->doOutput = false;
    vec(30)->doOutput = false;
    rebuild();
    QMenu *menu = commands->buildRowContextMenu(rowOf(vec(0)));
    ASSERT_NE(menu, nullptr);
    menuAction(menu, "Disable all layers but this one")->trigger();
    // The builder hands the menu over to its caller, who must delete it.
    delete menu;
    EXPECT_EQ(undoCount(), 1);
    EXPECT_EQ(undo().undoName(), "Disable all cut layers");
    EXPECT_TRUE(vec(0)->doOutput);
    EXPECT_FALSE(vec(1)->doOutput);
    EXPECT_FALSE(vec(30)->doOutput);
    // The single step covers both directions: layer 0 goes back to off and layer 1 back to on.
    undo().undo();
    EXPECT_FALSE(vec(0)->doOutput);
    EXPECT_TRUE(vec(1)->doOutput);

    menu = commands->buildRowContextMenu(rowOf(vec(1)));
    menuAction(menu, "Hide all layers but this one")->trigger();
    delete menu;
    EXPECT_FALSE(vec(1)->hide);
    EXPECT_TRUE(vec(0)->hide);
    // Hiding does include tool layers, unlike the output commands.
    EXPECT_TRUE(vec(30)->hide);
}

TEST_F(LayerCommandsTest, RowMenusOfferWhatTheLayerNeeds)
{
    addRect(vec(0));
    addRect(vec(30));
    // Hidden and switched off, so the first entries must offer the opposite: Enable and Show.
    vec(0)->hide = true;
    vec(0)->doOutput = false;
    rebuild();
    std::unique_ptr<QMenu> menu(commands->buildRowContextMenu(rowOf(vec(0))));
    EXPECT_EQ(menuTexts(menu.get()),
              (QStringList{"Enable this layer", "Disable all layers but this one", "-", "Show this layer",
                           "Hide all layers but this one", "-", "Select All Shapes in Current Layer",
                           "Flash Shapes in Current Layer"}));
    // A tool layer gets no entries for output, only those for visibility and shapes.
    menu.reset(commands->buildRowContextMenu(rowOf(vec(30))));
    EXPECT_EQ(menuTexts(menu.get()),
              (QStringList{"Hide this layer", "Hide all layers but this one", "-",
                           "Select All Shapes in Current Layer", "Flash Shapes in Current Layer"}));
    menuAction(menu.get(), "Hide this layer")->trigger();
    EXPECT_TRUE(vec(30)->hide);
    // Only two rows exist, so row 5 is out of range and yields null instead of an empty menu.
    EXPECT_EQ(commands->buildRowContextMenu(5), nullptr);

    menu.reset(commands->buildHeaderContextMenu());
    EXPECT_EQ(menuTexts(menu.get()),
              (QStringList{"Enable All Layers", "Disable all layers", "Invert enabled layers", "-",
                           "Show all layers", "Hide all layers", "Invert visible layers", "-",
                           "Enable All Air Assist", "Disable all air assist", "Invert all air assist", "-",
                           "Sort Cuts Last"}));
    // The air assist entries depend on this flag, which is read each time the menu is built.
    commands->nonGalvoDevice = false;
    menu.reset(commands->buildHeaderContextMenu());
    EXPECT_FALSE(menuTexts(menu.get()).contains("Enable All Air Assist"));
}

TEST_F(LayerCommandsTest, HeaderMenuNeedsRows)
{
    // No shape was added, so no layer is in use and the list is empty.
    EXPECT_EQ(commands->buildHeaderContextMenu(), nullptr);
}

TEST_F(LayerCommandsTest, BulkCommandsSkipToolLayersAndPushOneStep)
{
    addRect(vec(0));
    addRect(vec(1));
    addRect(vec(30));
    vec(1)->subLayer(0).runBlower = false;
    rebuild();
    // Layer 0 goes from on to off and layer 1 from off to on, while tool layer 30 keeps its value.
    commands->actionInvert_all_air->trigger();
    EXPECT_EQ(undo().undoName(), "Invert all air assist");
    EXPECT_FALSE(vec(0)->subLayer(0).runBlower);
    EXPECT_TRUE(vec(1)->subLayer(0).runBlower);
    EXPECT_TRUE(vec(30)->subLayer(0).runBlower);

    const int before = undoCount();
    commands->actionEnable_all_air->trigger(); // only C00 needs it: one command, no group
    EXPECT_EQ(undoCount(), before + 1);
    EXPECT_EQ(undo().undoName(), "Set cut run blower flag");
    commands->actionEnable_all_air->trigger(); // nothing to do: nothing recorded
    EXPECT_EQ(undoCount(), before + 1);

    // Remembered instead of assumed, since only the fact that it stays the same matters here.
    const bool toolOutput = vec(30)->doOutput;
    commands->actionInvert_enabled_cut_layers->trigger();
    EXPECT_FALSE(vec(0)->doOutput);
    EXPECT_FALSE(vec(1)->doOutput);
    EXPECT_EQ(vec(30)->doOutput, toolOutput);
    // Visibility commands take tool layers along, so layer 30 is hidden here and shown again by
    // the next command.
    commands->actionInvert_visible_cut_layers->trigger();
    EXPECT_TRUE(vec(30)->hide);
    commands->actionShow_all_cut_layers->trigger();
    EXPECT_FALSE(vec(0)->hide || vec(1)->hide || vec(30)->hide);
}

TEST_F(LayerCommandsTest, PriorityMovesStopAtTheEndsAndRunThroughTheTimer)
{
    addRect(vec(0));
    addRect(vec(1));
    rebuild();
    // Both moves would leave the list, so they must end without recording a step.
    selectRow(vec(1));
    commands->IncLayerPriority(); // last row down
    selectRow(vec(0));
    commands->DecLayerPriority(); // first row up
    EXPECT_EQ(undoCount(), 0);

    // The button acts on the row selected last, the one of layer 0.
    commands->pbIncPriority->click();
    EXPECT_EQ(undoCount(), 0); // queued, not yet run
    // The move runs from a short timer; a loaded machine may take longer.
    ASSERT_TRUE(processUntil([&] { return undoCount() == 1; }, kHangMs));
    // Layer 0 moved from priority 0 to 1 and so stands in the second row.
    EXPECT_EQ(vec(0)->priority, 1);
    EXPECT_EQ(row(1)->cutSetting, vec(0));

    // Moving the row in the list itself also ends in a priority command, which puts layer 0 back
    // on top.
    tv->moveTopLevelRow(1, 0);
    EXPECT_EQ(undo().undoName(), "Change cut priority");
    EXPECT_EQ(vec(0)->priority, 0);
}

// Expected order: fill, image, the cut lines from light to heavy, and the tool layer at the end.
// The shapes are added in a different order, so the sort has real work to do.
TEST_F(LayerCommandsTest, SortCutsLastOrdersByKindThenEnergy)
{
    addRect(vec(30));   // tool
    addRect(vec(0));    // line, heavy
    addRect(vec(1));    // fill
    addRect(vec(2));    // line, light
    addBitmap(img(3)); // image
    vec(1)->subLayer(0).type = CutType_Fill;
    // Energy grows with passes and power and falls with speed: three passes at 20 over speed 100
    // give 0.6.
    vec(0)->subLayer(0).numPasses = 3;
    vec(2)->subLayer(0).speed = 400.0f;
    // With the first laser off, the second one's power counts: 80 over speed 400 gives 0.2, so
    // this line sorts before the heavy one.
    vec(2)->subLayer(0).enableLaser1 = false;
    vec(2)->subLayer(0).maxPower2 = 80.0f; // 80/400 < 3*20/100
    rebuild();

    commands->actionSort_Cuts_Last->trigger();
    ASSERT_EQ(undoCount(), 1);
    EXPECT_EQ(undo().undoName(), "Sort Layer Order");
    rebuild();
    QList<CutSetting *> order;
    for (int i = 0; i < tv->topLevelItemCount(); ++i)
        order << row(i)->cutSetting;
    EXPECT_EQ(order, (QList<CutSetting *>{vec(1), img(3), vec(2), vec(0), vec(30)}));

    // The layers are already in order, so a second sort records nothing.
    commands->sortCutsLast();
    EXPECT_EQ(undoCount(), 1);
}

TEST_F(LayerCommandsTest, DeleteLayerAsksUnlessShiftAndKeepsTheOtherKindsShapes)
{
    RectShape *keep = addRect(vec(1));
    addRect(vec(5));
    addRect(vec(5));
    // It has the same palette number as the layer to delete but is of the image kind, so it must
    // survive.
    BitmapShape *image = addBitmap(img(5));
    rebuild();
    selectRow(vec(5));

    // The modifier keys come from a replaceable function, so the test does not depend on a real
    // keyboard.
    commands->keyboardModifiers = [] { return Qt::KeyboardModifiers(); };
    answer = 0;
    commands->pbDeleteLayer->click();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0].title, "Delete Layer");
    EXPECT_EQ(questions[0].text, "Are you sure you want to delete this layer and all its objects?\n(Hold Shift "
                                 "when clicking the delete button to bypass this)");
    EXPECT_EQ(doc()->shapeCount(), 4);

    commands->keyboardModifiers = [] { return Qt::KeyboardModifiers(Qt::ShiftModifier); };
    // answer is still 0, so a question asked here would stop the deletion. Of the four shapes only
    // the two rectangles on vec(5) go.
    commands->pbDeleteLayer->click();
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(undoCount(), 1);
    EXPECT_EQ(doc()->shapeCount(), 2);
    EXPECT_TRUE(doc()->containsShape(keep));
    EXPECT_TRUE(doc()->containsShape(image));
    EXPECT_EQ(layerUseMismatches(), "");
    undo().undo();
    EXPECT_EQ(doc()->shapeCount(), 4);
    EXPECT_EQ(layerUseMismatches(), "");
    // Deleting, undoing and redoing each change the layers in use, so the records are compared
    // after all three.
    undo().redo();
    EXPECT_EQ(layerUseMismatches(), "");
}

TEST_F(LayerCommandsTest, CopyAndPasteUseTheBufferOfTheLayersKind)
{
    addBitmap(img(1));
    addBitmap(img(2));
    addRect(vec(3));
    addRect(vec(30));
    img(1)->dpi = 300.0f;
    img(1)->subLayer(0).speed = 77.0f;
    rebuild();

    selectRow(img(1));
    commands->pbCopyCut->click();
    EXPECT_EQ(appState().copiedImageCut->dpi, 300.0f);
    // Written straight into the vector buffer as a mark: if the tool layer were copied, the 11
    // would be overwritten.
    appState().copiedVectorCut->subLayer(0).speed = 11.0f;
    selectRow(vec(30));
    commands->pbCopyCut->click(); // tool layers are not copied
    EXPECT_EQ(appState().copiedVectorCut->subLayer(0).speed, 11.0f);
    // The tool layer is still selected, and pasting onto it does nothing either.
    commands->pbPasteCut->click();
    EXPECT_EQ(undoCount(), 0);

    selectRow(img(2));
    commands->pbPasteCut->click();
    EXPECT_EQ(img(2)->dpi, 300.0f);
    EXPECT_EQ(img(2)->subLayer(0).speed, 77.0f);
    // A paste takes over the settings but not the identity: the layer keeps its own number 2, not
    // the 1 of its source.
    EXPECT_EQ(img(2)->paletteIndex(), 2);
    selectRow(vec(3));
    commands->pbPasteCut->click();
    EXPECT_EQ(vec(3)->subLayer(0).speed, 11.0f);
    undo().undo();
    EXPECT_EQ(vec(3)->subLayer(0).speed, 100.0f);
}

TEST_F(LayerCommandsTest, FlashSetsTheCanvasFlashLayer)
{
    addRect(vec(4));
    rebuild();
    selectRow(vec(4));
    EditWindow canvas;
    setProgramCanvas(&canvas);
    commands->actionFlash_layer_shapes->trigger();
    // Taken back before the local canvas goes out of scope, so that the program does not keep a
    // pointer to it.
    setProgramCanvas(nullptr);
    EXPECT_EQ(canvas.flashLayer, vec(4));
    EXPECT_EQ(canvas.flashTicks, 10);
}

namespace {
// Replaces a spin box's text as a user types it.
void typeInto(QAbstractSpinBox *box, const QString &text)
{
    box->setFocus();
    // Ctrl+A selects the old text, so the first key typed replaces it instead of adding to it.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
}
} // namespace

// Plays the user of the layer editor: a handler receives the dialog and the working copies,
// changes them and returns the dialog's result.
class LayerEditorTest : public LayerCommandsTest
{
protected:
    // Runs the editor on the row of layer with edit applied to the copies.
    void editLayers(const CutSetting *layer, std::function<void(QList<CutSetting> &)> edit, bool accept = true)
    {
        // The handler stays installed after this function returns, so edit and accept are captured
        // by value. A reference to them would dangle at a later double click.
        answerLayerEditor([this, edit, accept](QDialog &, QList<CutSetting> &copies, bool galvo) {
            galvoEditor = galvo;
            editedNames.clear();
            for (const CutSetting &c : copies)
                editedNames << c.name;
            edit(copies);
            return accept ? QDialog::Accepted : QDialog::Rejected;
        });
        commands->on_tvCutSettings_doubleClicked(tv->model()->index(rowOf(layer), 0));
    }

    void SetUp() override
    {
        // The base class must set up first, since the helpers below need its document and list.
        // The result is four rows: three for cuts and images and one for a tool layer.
        LayerCommandsTest::SetUp();
        addRect(vec(0));
        addRect(vec(1));
        addRect(vec(30));
        addBitmap(img(0));
        rebuild();
    }

    bool galvoEditor = false;
    QStringList editedNames;
};

TEST_F(LayerEditorTest, WithoutDeviceOnlyWarns)
{
    // Without a protocol the double click must stop at a notice. The handler only notes whether
    // the editor was reached.
    appState().protocol = nullptr;
    bool ran = false;
    answerLayerEditor([&ran](QDialog &, QList<CutSetting> &, bool) { ran = true; return int(QDialog::Accepted); });
    commands->on_tvCutSettings_doubleClicked(tv->model()->index(0, 0));
    EXPECT_FALSE(ran);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0].title, "No device selected");
    EXPECT_EQ(questions[0].text, "You cannot change layer settings without a device selected");
    EXPECT_FALSE(questions[0].ask);
}

TEST_F(LayerEditorTest, ListsEveryNonToolRowAndPicksTheVariant)
{
    editLayers(vec(1), [](QList<CutSetting> &) {});
    // Layers 0 and 1 and the image layer; tool layer 30 is not offered for editing.
    EXPECT_EQ(editedNames.size(), 3);
    EXPECT_FALSE(galvoEditor);
    // The editor was accepted, but copies equal to the layers record nothing.
    EXPECT_EQ(undoCount(), 0);
    protocol.galvo = true;
    editLayers(vec(1), [](QList<CutSetting> &) {});
    EXPECT_TRUE(galvoEditor);

    bool ran = false;
    answerLayerEditor([&ran](QDialog &, QList<CutSetting> &, bool) { ran = true; return int(QDialog::Accepted); });
    commands->on_tvCutSettings_doubleClicked(tv->model()->index(rowOf(vec(30)), 0));
    EXPECT_FALSE(ran);
}

// The road a user takes: a double click on the row in the window's layer
// list opens the editor through the dialog factory; the user moves through
// the palette and presses OK or Cancel on the editor's button box.
TEST_F(LayerEditorTest, ADoubleClickOpensTheEditorAndOkAppliesEveryChangeAsOneStep)
{
    window->show();
    // Cancel runs first and must leave the layers untouched, so the OK round starts from the same
    // values.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        QString shownFirst;
        RectShape *r = static_cast<RectShape *>(doc()->firstShape());
        bool previewDuring = false;
        answerLayerEditor([&](QDialog &d, QList<CutSetting> &, bool) {
            auto &editor = static_cast<CutSettingEdit &>(d);
            previewDuring = r->flags.hasState(ShapeFlags::EditingTabsActive);
            shownFirst = editor.workingCopy.name;
            editor.show();
            typeInto(editor.form->sbSpeed, "250");
            QListWidget *palette = editor.form->lwPalette;
            // The palette lists the layers in the order of layerTargets, so the index found there
            // is also the item to click.
            const int row = int(editor.layerTargets.indexOf(vec(0)));
            QTest::mouseClick(palette->viewport(), Qt::LeftButton, {},
                              palette->visualItemRect(palette->item(row)).center());
            typeInto(editor.form->sbNumPasses, "3");
            QDialogButtonBox *box = editor.form->buttonBox;
            QTest::mouseClick(box->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
            // The button box has closed the dialog by now, and its own result tells the caller
            // whether OK or Cancel was pressed.
            return d.result();
        });
        const float speed = vec(1)->subLayer(0).speed;
        const int passes = vec(0)->subLayer(0).numPasses;
        const QModelIndex index = tv->model()->index(rowOf(vec(1)), 0);
        const QPoint at = tv->visualRect(index).center();
        // The first click of the two selects the row (and may rebuild the
        // list); the second arrives as the double click.
        QTest::mouseClick(tv->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tv->viewport(), Qt::LeftButton, {}, at);
        ASSERT_EQ(dialogs->made(), QList<QByteArray>{"CutSettingEdit"});
        // The list of dialogs made is emptied so that the next round again finds exactly one.
        dialogFactory().made.clear();
        EXPECT_EQ(shownFirst, vec(1)->name);
        EXPECT_TRUE(previewDuring);
        EXPECT_FALSE(r->flags.hasState(ShapeFlags::EditingTabsActive));
        if (!ok) {
            EXPECT_EQ(undoCount(), 0);
            EXPECT_FLOAT_EQ(vec(1)->subLayer(0).speed, speed);
            EXPECT_EQ(vec(0)->subLayer(0).numPasses, passes);
            continue;
        }
        // The speed was typed on layer 1 and the passes on layer 0, yet both changes share one
        // step.
        ASSERT_EQ(undoCount(), 1);
        EXPECT_EQ(undo().undoName(), "Change cut settings");
        EXPECT_FLOAT_EQ(vec(1)->subLayer(0).speed, 250.0f);
        EXPECT_EQ(vec(0)->subLayer(0).numPasses, 3);
        undo().undo();
        EXPECT_FLOAT_EQ(vec(1)->subLayer(0).speed, speed);
        EXPECT_EQ(vec(0)->subLayer(0).numPasses, passes);
    }
}

TEST_F(LayerEditorTest, SpeedOfTheFirstSubLayerIsOneFieldCommand)
{
    // The row number also serves as the index into the copies. This holds only while no tool layer
    // stands above the row, because tool layers are left out of the copies.
    const int at = rowOf(vec(1));
    editLayers(vec(1), [at](QList<CutSetting> &l) { l[at].subLayer(0).speed = 250.0f; });
    ASSERT_EQ(undoCount(), 1);
    auto *command = dynamic_cast<UndoChangeCutSetting *>(newestUndo());
    ASSERT_NE(command, nullptr);
    // A single changed field uses the small command that names its property, not the replacement
    // of the whole layer.
    EXPECT_EQ(command->property, CutProp_Speed);
    EXPECT_EQ(vec(1)->subLayer(0).speed, 250.0f);
    undo().undo();
    EXPECT_EQ(vec(1)->subLayer(0).speed, 100.0f);
}

TEST_F(LayerEditorTest, CancelledOrUnchangedRecordsNothing)
{
    const int at = rowOf(vec(1));
    // The edit reaches only the copies; with a rejected dialog they are dropped and the layer
    // keeps its speed of 100.
    editLayers(vec(1), [at](QList<CutSetting> &l) { l[at].subLayer(0).speed = 250.0f; }, false);
    EXPECT_EQ(undoCount(), 0);
    EXPECT_EQ(vec(1)->subLayer(0).speed, 100.0f);
}

// The whole layer is replaced when many fields differ, but also for a single change outside the
// one-field commands, such as the frequency, the repeat count or a later sub-layer.
TEST_F(LayerEditorTest, ManyFieldsOrTabSettingsAreOneWholeRecordReplace)
{
    struct Case
    {
        const char *what;
        std::function<void(CutSetting &)> edit;
    };
    const Case cases[] = {
        {"seven fields",
         [](CutSetting &c) {
             CutSubLayer &s = c.subLayer(0);
             s.speed = 1;
             s.maxPower = 2;
             s.minPower = 3;
             s.kerf = 0.2f;
             s.numPasses = 4;
             s.zOffset = 1;
             s.overcut = 2;
         }},
        {"tabs switched on", [](CutSetting &c) { c.setTabsEnabled(true); }},
        {"speed of a later sub-layer", [](CutSetting &c) { c.subLayer(1).speed = 33.0f; }},
        {"frequency only", [](CutSetting &c) { c.subLayer(0).frequency = 30000; }},
        {"repeat count only", [](CutSetting &c) { c.globalRepeat = 3; }},
    };
    // Gives layer 0 a second sub-layer, which the case that edits subLayer(1) needs.
    CutSubLayer second;
    second.type = CutType_Fill;
    vec(0)->subLayers.append(second);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with an empty stack, so that a count of 1 means this case's own step.
        undo().clear();
        const CutSetting before = *vec(0);
        const int at = rowOf(vec(0));
        editLayers(vec(0), [&c, at](QList<CutSetting> &l) { c.edit(l[at]); });
        ASSERT_EQ(undoCount(), 1);
        EXPECT_NE(dynamic_cast<UndoReplaceCutSetting *>(newestUndo()), nullptr);
        // The differences must be there after the edit and gone after the undo; otherwise a
        // command that changed nothing would pass.
        EXPECT_FALSE(vec(0)->diffFields(before).isEmpty());
        undo().undo();
        EXPECT_TRUE(vec(0)->diffFields(before).isEmpty()) << vec(0)->diffFields(before).size();
    }
}

TEST_F(LayerEditorTest, RemovedTabsAndTheEditedLayerComeBackTogetherOnRedo)
{
    RectShape *r = static_cast<RectShape *>(doc()->firstShape());
    ASSERT_EQ(r->layer, vec(0));
    vec(0)->setTabsEnabled(true);
    r->setTabs({Point2(1, 1)}, true);
    // Taken after the tabs are switched on, so the comparisons below expect a layer with tabs
    // enabled.
    const CutSetting before = *vec(0);
    // The editor removed the layer's tabs and kept its tabs switched on.
    editLayers(vec(0), [](QList<CutSetting> &) { vec(0)->tabsResetPending = true; });
    // The handler raised the flag on the layer itself and not on a copy, so the test lowers it
    // again.
    vec(0)->tabsResetPending = false;
    // No field of the copies changed; the pending removal of the tabs is enough for a step.
    ASSERT_EQ(undoCount(), 1);
    EXPECT_TRUE(r->activeTabs().isEmpty());
    EXPECT_TRUE(vec(0)->hasTabsEnabled());

    undo().undo();
    EXPECT_TRUE(vec(0)->diffFields(before).isEmpty());
    EXPECT_EQ(r->activeTabs(), (QList<Point2>{Point2(1, 1)}));
    // The redo must remove the tabs again while the layer's settings stay as they were.
    undo().redo();
    EXPECT_TRUE(r->activeTabs().isEmpty());
    EXPECT_TRUE(vec(0)->hasTabsEnabled());
    EXPECT_TRUE(vec(0)->diffFields(before).isEmpty());
}

TEST_F(LayerEditorTest, TabPreviewIsOnWhileEditingUnlessSimpleMode)
{
    RectShape *r = static_cast<RectShape *>(doc()->firstShape());
    bool during = false;
    answerLayerEditor([&](QDialog &, QList<CutSetting> &, bool) {
        during = r->flags.hasState(ShapeFlags::EditingTabsActive);
        return int(QDialog::Rejected);
    });
    commands->on_tvCutSettings_doubleClicked(tv->model()->index(rowOf(vec(0)), 0));
    EXPECT_TRUE(during);
    // The preview ends with the editor, even when the dialog was rejected.
    EXPECT_FALSE(r->flags.hasState(ShapeFlags::EditingTabsActive));
    appState().prefs->simpleMode = true;
    // The same handler runs again. during is still true from the first round, so it can only turn
    // false if the editor really opened without the preview.
    commands->on_tvCutSettings_doubleClicked(tv->model()->index(rowOf(vec(0)), 0));
    EXPECT_FALSE(during);
}
