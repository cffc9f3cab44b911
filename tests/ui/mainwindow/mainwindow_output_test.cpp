/*
 * Checks what the main window hands over for a job: collectOutputShapes() on small documents of
 * squares, a group and arrays, with and without "Cut Selected". When nothing is collected, the
 * tests look at the box that explains why and at what its answer does to the check box. The last
 * test covers the buttons and actions that depend on there being shapes or a selected layer. The
 * shape helpers work on the document of the current ActionsFixture, so the fixture has to exist
 * before a shape is made.
 */
#include "ui/mainwindow/mainwindow.h"

#include "actionskit.h"

#include "ui_mainwindow.h"

#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Two layers the test owns: one set to output, one switched off. They
// outlive the window whose document points at them.
struct OutputLayers
{
    // The layer called on relies on a new CutSetting being set to output, so just the other one is
    // changed.
    OutputLayers() { off.doOutput = false; }
    CutSetting on;
    CutSetting off;
};

} // namespace

TEST(MainWindowOutput, CollectsTopLevelShapesOnOutputLayersAndClearsEveryArrayFlag)
{
    OutputLayers layers;
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    // A group that outputs goes as one shape, also with a member on a layer
    // that is off: the builder decides about the members.
    GroupShape *group = groupOf({squareAt(0, 0, 10, &layers.on), squareAt(0, 20, 10, &layers.off)});
    PathShape *hidden = squareAt(20, 0, 10, &layers.off);
    PathShape *source = squareAt(40, 0, 10, &layers.on);
    addToDocument({hidden, source});
    ArrayShape *array = arrayOver({source});
    // An earlier selected-only run left the flag set.
    array->selectedOnly = true;

    QList<Shape *> shapes;
    EXPECT_TRUE(window.collectOutputShapes(shapes));
    // The list holds whole top-level shapes in the order they were added: the group stands once
    // for both members, and the square on the switched-off layer is left out.
    EXPECT_EQ(shapes, (QList<Shape *>{group, source, array}));
    EXPECT_FALSE(array->selectedOnly);
}

TEST(MainWindowOutput, CutSelectedTakesTheSelectionAndFlagsTheArraysOfItsSources)
{
    OutputLayers layers;
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    PathShape *a = squareAt(0, 0, 10, &layers.on);
    PathShape *b = squareAt(20, 0, 10, &layers.on);
    PathShape *loose = squareAt(40, 0, 10, &layers.on);
    addToDocument({a, b, loose});
    ArrayShape *array = arrayOver({a, b});
    window.ui->cbCutSelected->setChecked(true);
    window.setSelectionAndNotify({a});

    QList<Shape *> shapes;
    EXPECT_TRUE(window.collectOutputShapes(shapes));
    // The array was not selected itself but comes along because a is one of its sources. Its other
    // source b and the loose square stay out, and the flag tells the array that it is cut for a
    // selection.
    EXPECT_EQ(shapes, (QList<Shape *>{a, array}));
    EXPECT_TRUE(array->selectedOnly);
}

// Nothing collected: which box comes, and what it does to "Cut Selected".
TEST(MainWindowOutput, AnEmptyOutputExplainsWhyAndOnlyTheSecondButtonTurnsCutSelectedOff)
{
    struct Case
    {
        const char *name;
        bool cutSelected;
        bool selectOffShape;
        int answer; // 0 "&Ok", 1 the second button
        const char *title;
        bool cutSelectedAfter;
    };
    // The selection decides which box comes. In the second row a shape is selected, so the layers
    // are to blame and the check box stays on; in the last two nothing is selected, and answer 1
    // unchecks the box while answer 0 leaves it.
    const Case cases[] = {
        {"everything on layers that are off", false, false, 0, "No Layers set to Output", false},
        {"a selection on layers that are off", true, true, 0, "No Layers set to Output", true},
        {"nothing selected, OK", true, false, 0, "Nothing Selected", true},
        {"nothing selected, turned off", true, false, 1, "Nothing Selected", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OutputLayers layers;
        ActionsFixture fixture;
        MainWindow &window = fixture.window;
        PathShape *offShape = squareAt(0, 0, 10, &layers.off);
        addToDocument({offShape});
        window.ui->cbCutSelected->setChecked(c.cutSelected);
        if (c.selectOffShape)
            window.setSelectionAndNotify({offShape});

        AlertRecorder boxes(c.answer);
        QList<Shape *> shapes;
        EXPECT_FALSE(window.collectOutputShapes(shapes));
        EXPECT_TRUE(shapes.isEmpty());
        // An assertion, because the checks below take the first text from the list. It also rules
        // out a second box.
        ASSERT_EQ(boxes.titles, QStringList{c.title});
        if (QString(c.title) == "Nothing Selected") {
            EXPECT_EQ(boxes.texts.first(), "You have 'Cut Selected Graphics' enabled, but have not selected anything.");
            EXPECT_EQ(boxes.captions, QStringList{"Turn off Cut Selected"});
        } else {
            EXPECT_EQ(boxes.texts.first(), "You have no layers in your project set to output.");
        }
        EXPECT_EQ(window.ui->cbCutSelected->isChecked(), c.cutSelectedAfter);
    }
}

TEST(MainWindowOutput, TheJobButtonsNeedAShapeAndTheLayerActionsASelectedLayer)
{
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    Ui::MainWindow &f = *window.ui;
    const QList<QWidget *> buttons{f.pbStart, f.pbSendFile, f.pbSaveToUFile, f.pbFrame, f.pbOFrame};

    window.updateOutputButtons();
    for (QWidget *b : buttons)
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(f.actionSave_cut_file->isEnabled());

    addToDocument({squareAt(0, 0)});
    window.updateOutputButtons();
    for (QWidget *b : buttons)
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(f.actionSave_cut_file->isEnabled());

    f.tvCutSettings->clearSelection();
    // clearSelection() leaves the current item in place, so that is reset separately to reach a
    // state with no layer chosen.
    f.tvCutSettings->setCurrentItem(nullptr);
    window.updateOutputButtons();
    EXPECT_FALSE(f.actionSelect_layer_vectors->isEnabled());
    EXPECT_FALSE(f.actionFlash_layer_shapes->isEnabled());
}
