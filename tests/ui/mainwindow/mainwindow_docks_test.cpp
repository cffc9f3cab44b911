/*
 * Drives two dock panels inside a real main window and checks that what is entered there reaches
 * the document, the undo stack and the modified flag. The first test selects shapes, types into a
 * property row found by its label, then undoes the edit. The second moves the variable text
 * sequence, once through the window and once through the dock's button. That sequence lives in a
 * record shared beyond the window, so the test saves it first and puts it back at the end.
 */
#include "ui/mainwindow/mainwindow.h"

#include "actionskit.h"

#include "model/shapes/rectshape.h"
#include "model/shapes/textshape.h"
#include "model/shapes/variabletext.h"
#include "ui/docks/shapepropertieswidget.h"
#include "ui/docks/variabletextwidget.h"

#include "ui_mainwindow.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Takes the full width and a power in percent, but the shape stores half sizes and a fraction: 20
// and 50 become 10 and 0.5.
RectShape *rectOf(float width, float power)
{
    auto *r = new RectShape;
    r->halfWidth = width / 2;
    r->halfHeight = 5.0f;
    r->powerScale = power / 100.0f;
    return r;
}

// Gives null when no row has that label and also when its editor is not a QDoubleSpinBox, so
// callers check the result.
QDoubleSpinBox *floatRow(ShapePropertiesWidget *panel, const QString &name)
{
    for (const auto &row : panel->rows()) {
        if (row.label->text() == name)
            return qobject_cast<QDoubleSpinBox *>(row.editor);
    }
    return nullptr;
}

void type(QAbstractSpinBox *box, const QString &text)
{
    // Selected first so that the keys replace the old number instead of being inserted into it;
    // Return then commits the entry.
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

} // namespace

TEST(MainWindowDocks, APropertyRowEditsTheWindowsSelectionAsOneUndoStep)
{
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    auto *panel = window.findChild<ShapePropertiesWidget *>();
    ASSERT_NE(panel, nullptr);
    RectShape *a = rectOf(20.0f, 50.0f);
    RectShape *b = rectOf(30.0f, 70.0f);
    addToDocument({a, b});

    struct Case
    {
        const char *name;
        QList<Shape *> selection;
        const char *step;
    };
    const Case cases[] = {{"one shape", {a}, "Edit Value"}, {"two shapes", {a, b}, "Edit Shape Properties"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        window.setSelectionAndNotify(c.selection);
        // Looked up again after each selection change, because the rows depend on what is
        // selected.
        QDoubleSpinBox *power = floatRow(panel, QStringLiteral("Power Scale"));
        ASSERT_NE(power, nullptr);
        appState().document->modified = false;
        // Compared relatively, since the stack may already hold steps; two shapes edited together
        // must still add just one.
        const int depth = undoDepth();

        type(power, QStringLiteral("25"));
        EXPECT_EQ(undoDepth(), depth + 1);
        EXPECT_EQ(appState().undoManager->undoName(), c.step);
        for (Shape *s : c.selection)
            EXPECT_FLOAT_EQ(s->powerScale, 0.25f);
        EXPECT_TRUE(appState().document->modified);

        // The window's Undo puts the values back, and the row shows them.
        window.ui->actionUndo->trigger();
        EXPECT_EQ(undoDepth(), depth);
        EXPECT_FLOAT_EQ(a->powerScale, 0.5f);
        // Checked in the first round too, where b is not selected and must keep its 0.7.
        EXPECT_FLOAT_EQ(b->powerScale, 0.7f);
        // An edited row follows the first shape.
        EXPECT_DOUBLE_EQ(power->value(), 50.0);
    }
    window.setSelectionAndNotify({});
    EXPECT_TRUE(panel->rows().isEmpty());
}

TEST(MainWindowDocks, TheVariableTextDockShowsTheAdvanceAndItsStepsModifyTheProject)
{
    const VariableText saved = variableText();
    {
        CutSetting layer; // outlives the window's document
        ActionsFixture fixture;
        MainWindow &window = fixture.window;
        auto *dock = window.findChild<VariableTextWidget *>();
        ASSERT_NE(dock, nullptr);
        VariableText &record = variableText();
        // From the start the dock shows the record, not the form's defaults.
        EXPECT_EQ(dock->cbAutoAdvance->isChecked(), record.autoAdvance);
        EXPECT_EQ(dock->sbEnd->value(), record.end);
        // Starts from a known state: 4 becomes 5 by the advance, then 6 by the Next button.
        record.reset();
        record.current = 4;
        record.autoAdvance = true;
        auto *text = new TextShape;
        text->setText(QStringLiteral("d"));
        text->variableMode = 3;
        text->layer = &layer;
        addToDocument({text});

        // A job sent with auto-advance on moves the sequence; the dock follows.
        ASSERT_TRUE(window.advanceVariableText());
        EXPECT_EQ(record.current, 5);
        EXPECT_EQ(dock->sbCurrent->value(), 5);
        // Cleared so that the check below sees the effect of Next alone, not of the earlier steps.
        appState().document->modified = false;
        dock->pbNext->click();
        EXPECT_EQ(record.current, 6);
        EXPECT_TRUE(appState().document->modified);
    }
    // Put back once the inner scope has destroyed the window and its dock.
    variableText() = saved;
}
