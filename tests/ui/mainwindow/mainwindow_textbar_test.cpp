// The text options bar on the real window: a text selected on the canvas
// loads the bar in the text tool bar, and a height typed there is one step.

#include "ui/mainwindow/mainwindow.h"

#include "tests/ui/mainwindow/canvaskit.h"
#include "tests/ui/mainwindow/projectskit.h"
#include "tests/ui/mainwindow/windowfixture.h"

#include "app/core/appstate.h"
#include "model/document/projectdocument.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/selection.h"
#include "model/shapes/textshape.h"
#include "model/undo/undomanager.h"
#include "ui/canvas/editwindow.h"
#include "ui/text/qtextoptions.h"
#include "ui/text/qtextoptionsform.h"
#include "ui/widgets/qnumentry.h"

#include "ui_mainwindow.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Follows one text through the window: typed on the canvas, framed with a drag, changed twice from
// the bar, then undone twice. Each stage needs the state the one before it left.
TEST(MainWindowTextBar, ASelectedTextTakesATypedHeightAsOneStep)
{
    if (!qEnvironmentVariableIsSet("FONTCONFIG_FILE"))
        GTEST_SKIP() << "runs under the pinned font set (PinnedFonts.ChooserDelegateAndTextBar)";
    WindowFixture fixture;
    MainWindow &window = *fixture.window;
    runFirstShowChecks(window);
    // The workspace is reached through appState() and not through the window, so the bed size is
    // saved here and put back in the last line.
    const Point2 savedBed = appState().workspace.bedSize;
    appState().workspace.setBedSize(Point2(300.0f, 200.0f));
    window.newProject();
    window.resize(1200, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    appState().undoManager->clear();
    EditWindow *canvas = window.ui->ewEdit;
    // Brings the canvas mapping up to date after the resize and the show; the clicks below turn
    // document points into pixels through it.
    canvas->updateTransform();
    const auto pixelOf = [canvas](const Point2 &p) { return canvasPixel(canvas, p); };
    QTextOptions *bar = window.textOptions();
    ASSERT_TRUE(window.ui->tbText->isAncestorOf(bar));

    // The text tool makes its text from the bar.
    window.selectTool(ToolText);
    // The bar is enabled with nothing selected, because the text tool is active. Under the
    // selection tool an empty selection disables it, as the end of the test checks.
    EXPECT_TRUE(bar->isEnabled());
    // The click sets where the text starts and the keys then go to the canvas itself. Changing to
    // the selection tool ends the typing and leaves the finished shape in the document.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, pixelOf(Point2(50, 50)));
    QTest::keyClicks(canvas, QStringLiteral("Hi"));
    window.selectTool(ToolSelection);
    TextShape *text = nullptr;
    // The loop keeps the last text it meets. The project is new and one text was typed, so that is
    // the one.
    for (Shape *s = appState().document->firstShape(); s; s = GroupShape::nextSibling(s))
        if (s->type() == ShapeType::Text)
            text = static_cast<TextShape *>(s);
    ASSERT_NE(text, nullptr);
    EXPECT_FLOAT_EQ(text->height, bar->height);
    EXPECT_EQ(text->font.family, bar->font.family);

    // Selected with a frame dragged round it on the canvas, the text loads
    // the bar.
    window.setSelectionAndNotify({});
    // The selection was emptied just above, so a text found in the bar afterwards can come only
    // from the drag.
    const Rect2 box = boundsOfShapes({text});
    // The frame lies 5 units outside the bounds on each side, so the text is wholly inside it: a
    // box from x 50 to 70 is framed from 45 to 75.
    const QPoint from = pixelOf(Point2(box.x - 5, box.y - 5));
    const QPoint to = pixelOf(Point2(box.x + box.width + 5, box.y + box.height + 5));
    dragOnCanvas(canvas, from, to);
    ASSERT_EQ(bar->textShapes, QList<TextShape *>{text});
    EXPECT_TRUE(bar->isEnabled());

    // Making the text may have left steps of its own, so the count is compared with this value and
    // not with a fixed number.
    const int before = appState().undoManager->undoList.count;
    const float made = text->height;
    QNumEntry *height = bar->form()->sbHeight;
    height->setFocus();
    // With the old number selected, the typed digits replace it; otherwise 31 would be inserted
    // into the old digits.
    height->findChild<QLineEdit *>()->selectAll();
    QTest::keyClicks(height->findChild<QLineEdit *>(), QStringLiteral("31"));
    QTest::keyClick(height->findChild<QLineEdit *>(), Qt::Key_Return);
    EXPECT_FLOAT_EQ(text->height, 31.0f);
    // Two digits were typed, yet one step is expected: a step for 3 and another for 31 would give
    // before + 2.
    EXPECT_EQ(appState().undoManager->undoList.count, before + 1);
    EXPECT_EQ(appState().undoManager->undoName(), QStringLiteral("Set text height"));
    // The click goes near the left edge, where the check mark is. The default is the middle of the
    // widget, which can miss the box and its label when the layout stretches it.
    QTest::mouseClick(bar->form()->cbBold, Qt::LeftButton, {}, QPoint(6, bar->form()->cbBold->height() / 2));
    EXPECT_EQ(text->bold, 1);
    EXPECT_EQ(appState().undoManager->undoName(), QStringLiteral("Set text bold"));
    // Steps come back in reverse order: the first undo takes away the bold, the second the height.
    window.ui->actionUndo->trigger();
    window.ui->actionUndo->trigger();
    EXPECT_FLOAT_EQ(text->height, made);
    EXPECT_EQ(text->bold, 0);
    window.setSelectionAndNotify({});
    EXPECT_FALSE(bar->isEnabled());
    appState().undoManager->clear();
    appState().workspace.setBedSize(savedBed);
}

// The variable-text offset typed digit by digit is one edit: one step, and
// one Undo gives the old offset back.
TEST(MainWindowTextBar, ATypedVariableOffsetIsOneStep)
{
    if (!qEnvironmentVariableIsSet("FONTCONFIG_FILE"))
        GTEST_SKIP() << "runs under the pinned font set (PinnedFonts.ChooserDelegateAndTextBar)";
    WindowFixture fixture;
    MainWindow &window = *fixture.window;
    runFirstShowChecks(window);
    window.newProject();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTextOptions *bar = window.textOptions();
    // The text is built directly, without the text tool, and its variable offset is left at the
    // default of 0 that the last undo has to bring back.
    auto *text = new TextShape;
    text->text = QStringLiteral("SN");
    text->font = bar->font;
    text->height = 10.0f;
    appState().document->addShape(text, true);
    window.setSelectionAndNotify({text});
    ASSERT_EQ(bar->textShapes, QList<TextShape *>{text});
    // Cleared after the text is added, so the counts below are exact: 1 after the typing, 2 after
    // the arrow key, and nothing to undo at the end.
    appState().undoManager->clear();

    QSpinBox *offset = bar->form()->sbVariableOffset;
    ASSERT_TRUE(offset->isVisible());
    offset->setFocus();
    QLineEdit *line = offset->findChild<QLineEdit *>();
    line->selectAll();
    // While typing, the field passes through 1 and 12 before 123. These must not become steps of
    // their own.
    QTest::keyClicks(line, QStringLiteral("123"));
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(text->variableOffset, 123);
    EXPECT_EQ(appState().undoManager->undoList.count, 1);
    // An arrow step is an edit of its own.
    QTest::keyClick(line, Qt::Key_Up);
    EXPECT_EQ(text->variableOffset, 124);
    EXPECT_EQ(appState().undoManager->undoList.count, 2);

    // The first undo takes back just the arrow step, 124 to 123. The second goes straight to 0,
    // without stopping at 12 or 1.
    window.ui->actionUndo->trigger();
    EXPECT_EQ(text->variableOffset, 123);
    window.ui->actionUndo->trigger();
    EXPECT_EQ(text->variableOffset, 0);
    EXPECT_FALSE(appState().undoManager->canUndo());
    window.setSelectionAndNotify({});
    appState().undoManager->clear();
}

} // namespace
