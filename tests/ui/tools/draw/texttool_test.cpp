/*
 * Sends mouse, key and input-method events to a canvas running the text tool, then reads back the
 * shapes, the undo stack, the caret and the cursor. The fixture builds a fresh rig per test and
 * supplies blank texts through the host's factory. Two paths are told apart: a text placed by a
 * click stays off the undo stack until its edit ends, while a text already in the document gets
 * undo entries as it is changed. Escape, a click elsewhere or a tool switch ends an edit.
 */
#include "ui/tools/draw/drawrig.h"

#include "model/shapes/texttestsupport.h"
#include "model/undo/undohooks.h"
#include "model/undo/undotextcommands.h"
#include "ui/tools/draw/texttool.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The text tool on the canvas, new texts in DejaVu Sans at 10 mm, the
// recent-font hook recorded.
class TextToolTest : public TextFixture
{
protected:
    // The base setup may skip the test, and a skip there returns only from the base method, hence
    // the check. The rig then stays null, which the reset in TearDown accepts.
    void SetUp() override
    {
        TextFixture::SetUp();
        if (IsSkipped())
            return;
        rig = std::make_unique<DrawRig>(ToolText);
        // Ownership leaves the unique_ptr here: the caller gets a raw pointer to a new, empty
        // text. The lambda captures the fixture and may run only while the fixture lives.
        rig->host->textFactory = [this] { return make(QString()).release(); };
        setRecentFontRecorder([this](const FontEntry &f) { recentFonts << f.family; });
    }
    void TearDown() override
    {
        // Some tests end with an edit still open, so the rig goes first, while the hook and the
        // base fixture are in place. The hook captures this fixture and must be cleared before the
        // fixture dies.
        rig.reset();
        setRecentFontRecorder({});
        TextFixture::TearDown();
    }

    // An unchecked cast, valid only while the rig's current tool is the text tool.
    TextTool *tool() const { return static_cast<TextTool *>(rig->tool()); }
    QList<TextShape *> texts() const
    {
        QList<TextShape *> out;
        for (Shape *s : rig->shapes())
            if (s->type() == ShapeType::Text)
                out.append(static_cast<TextShape *>(s));
        return out;
    }
    // An existing text "AB" at (100, 100), 10 mm high.
    TextShape *existingText(const QString &s = QStringLiteral("AB"))
    {
        // The document gets the raw pointer, and adding with false leaves no undo entry, so tests
        // can count from 0. A test that takes the text out again deletes it itself.
        TextShape *t = make(s).release();
        t->layer = rig->currentLayer();
        Matrix2 m;
        m.setTranslation(Point2(100, 100));
        t->setTransform(m);
        t->invalidate();
        appState().document->addShape(t, false);
        return t;
    }
    // A key as the keyboard sends it: Ctrl combinations carry a control
    // character, not a letter.
    void key(int k, Qt::KeyboardModifiers mods = {}, const QString &text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, k, mods, text);
        QApplication::sendEvent(&rig->canvas, &press);
        QKeyEvent release(QEvent::KeyRelease, k, mods, text);
        QApplication::sendEvent(&rig->canvas, &release);
    }
    // One press and release per character, so "CD" reaches the tool as two separate edits.
    void type(const QString &s) { QTest::keyClicks(&rig->canvas, s); }

    std::unique_ptr<DrawRig> rig;
    QStringList recentFonts;
};

TEST_F(TextToolTest, ANewTypedTextBecomesOneCreateTextStepWhenTheEditEnds)
{
    EXPECT_STREQ(tool()->name(), "Text");
    // Selected beforehand so that the undo at the end can show the earlier selection coming back.
    PathShape *before = rig->rect(300, 200, 20, 20);
    rig->select({before});

    rig->click(Point2(100, 100));
    ASSERT_EQ(texts().size(), 1);
    EXPECT_TRUE(rig->host->textToolFlag);
    EXPECT_TRUE(rig->canvas.textEditing);
    EXPECT_TRUE(textQuickPreview);
    EXPECT_EQ(rig->undoCount(), 0); // not an entry while it is typed
    EXPECT_EQ(texts().first()->layer, rig->currentLayer());
    type(QStringLiteral("AB"));
    EXPECT_EQ(texts().first()->text, QStringLiteral("AB"));
    EXPECT_EQ(rig->undoCount(), 0);

    // A click elsewhere ends it and places the next, empty text; Escape
    // drops that one.
    rig->click(Point2(300, 100));
    key(Qt::Key_Escape);
    EXPECT_FALSE(rig->canvas.textEditing);
    EXPECT_FALSE(textQuickPreview);
    ASSERT_EQ(texts().size(), 1);
    TextShape *made = texts().first();
    EXPECT_EQ(made->text, QStringLiteral("AB"));
    EXPECT_EQ(rig->selected(), QList<Shape *>{made});
    ASSERT_EQ(rig->undoCount(), 1);
    EXPECT_EQ(rig->newestUndo()->name(), QStringLiteral("Create Text"));
    // One entry although two texts were placed: the empty one that Escape dropped is not recorded.
    EXPECT_EQ(recentFonts, QStringList{s_family});
    EXPECT_EQ(rig->host->count(QStringLiteral("selectTool 1")), 0);

    // With nothing in progress Escape is the canvas's: back to tool 1.
    key(Qt::Key_Escape);
    EXPECT_EQ(rig->host->count(QStringLiteral("selectTool 1")), 1);

    appState().undoManager->undo();
    EXPECT_TRUE(texts().isEmpty());
    EXPECT_EQ(rig->selected(), QList<Shape *>{before});
}

// The second click ends the first edit, drops its empty text and places another, which Escape
// drops in turn.
TEST_F(TextToolTest, ClicksWithoutTypingLeaveNoShapeAndNoUndoEntry)
{
    rig->click(Point2(100, 100));
    rig->click(Point2(200, 100));
    key(Qt::Key_Escape);
    EXPECT_TRUE(rig->shapes().isEmpty());
    EXPECT_EQ(rig->undoCount(), 0);
    // Spaces alone count as empty too.
    rig->click(Point2(100, 100));
    type(QStringLiteral("   "));
    key(Qt::Key_Escape);
    EXPECT_TRUE(rig->shapes().isEmpty());
    EXPECT_EQ(rig->undoCount(), 0);
}

TEST_F(TextToolTest, AnExistingTextChangesByOneStepPerKeyAndEmptyEditsOnlyRepaint)
{
    TextShape *t = existingText();
    const Rect2 b = t->bounds();
    rig->click(Point2(b.x + b.width / 2, b.y + b.height / 2));
    ASSERT_EQ(tool()->text, t);
    EXPECT_TRUE(tool()->existing);
    EXPECT_EQ(texts().size(), 1);

    key(Qt::Key_End);
    type(QStringLiteral("CD"));
    EXPECT_EQ(t->text, QStringLiteral("ABCD"));
    // One entry per typed character, where a newly placed text has none until its edit ends.
    EXPECT_EQ(rig->undoCount(), 2);
    EXPECT_NE(dynamic_cast<UndoChangeTextString *>(rig->newestUndo()), nullptr);

    key(Qt::Key_Delete); // at the end
    key(Qt::Key_Home);
    key(Qt::Key_Backspace); // at 0
    EXPECT_EQ(t->text, QStringLiteral("ABCD"));
    EXPECT_EQ(rig->undoCount(), 2);

    // Delete at 0 turns "ABCD" into "BCD" and Return puts a line break before it, so the caret
    // goes from 0 to 1 and the undo count from 2 to 4.
    key(Qt::Key_Delete);
    key(Qt::Key_Return);
    EXPECT_EQ(t->text, QStringLiteral("\nBCD"));
    EXPECT_EQ(rig->undoCount(), 4);
    EXPECT_EQ(tool()->caret, 1);
    key(Qt::Key_Escape);
    EXPECT_EQ(tool()->text, nullptr);
    // Ending the edit added no entry of its own, so undo takes back the Return and leaves the
    // Delete in force.
    appState().undoManager->undo();
    EXPECT_EQ(t->text, QStringLiteral("BCD"));
}

// The caret is an index into the string, not a screen position. In a right-to-left text the next
// character lies to the left, so Left takes 1 to 2 there and 1 to 0 otherwise.
TEST_F(TextToolTest, LeftAndRightSwapForRightToLeftTexts)
{
    struct Case
    {
        bool rtl;
        int afterLeft;  // from caret 1
        int afterRight; // from caret 1
    };
    for (const Case &c : {Case{false, 0, 2}, Case{true, 2, 0}}) {
        TextShape *t = existingText(QStringLiteral("ABC"));
        t->rtl = c.rtl;
        const Rect2 b = t->bounds();
        rig->click(Point2(b.x + b.width / 2, b.y + b.height / 2));
        ASSERT_EQ(tool()->text, t);
        // Set directly, so the result does not depend on where the click put the caret.
        tool()->caret = 1;
        key(Qt::Key_Left);
        EXPECT_EQ(tool()->caret, c.afterLeft) << c.rtl;
        tool()->caret = 1;
        key(Qt::Key_Right);
        EXPECT_EQ(tool()->caret, c.afterRight) << c.rtl;
        // The edit has to end before the text is deleted, or the tool would keep a pointer to
        // freed memory. The removal leaves the next case with a single text under the click.
        key(Qt::Key_Escape);
        appState().document->removeShape(t, false);
        delete t;
    }
}

TEST_F(TextToolTest, CtrlVPastesTheClipboardAndCtrlShiftVDoesNot)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("xy"));
    rig->click(Point2(100, 100));
    ASSERT_NE(tool()->text, nullptr);
    // Ctrl+V arrives with this control character as its text. With Shift added the key must
    // neither paste nor insert the character, so the string stays "xy".
    const QString ctrlV(QChar(0x16));
    key(Qt::Key_V, Qt::ControlModifier, ctrlV);
    EXPECT_EQ(tool()->text->text, QStringLiteral("xy"));
    key(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier, ctrlV);
    EXPECT_EQ(tool()->text->text, QStringLiteral("xy"));

    // Committed input-method text goes in at the caret.
    key(Qt::Key_Home);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("é"));
    QApplication::sendEvent(&rig->canvas, &commit);
    EXPECT_EQ(tool()->text->text, QStringLiteral("éxy"));
    EXPECT_EQ(tool()->caret, 1);
}

TEST_F(TextToolTest, ALockedTextOrOneWithAMissingFontStartsNoEdit)
{
    for (const bool locked : {true, false}) {
        TextShape *t = existingText();
        if (locked)
            t->setLocked(true);
        else
            t->missingFontName = QStringLiteral("Gone Sans");
        const Rect2 b = t->bounds();
        rig->click(Point2(b.x + b.width / 2, b.y + b.height / 2));
        EXPECT_EQ(tool()->text, nullptr) << locked;
        EXPECT_EQ(texts().size(), 1) << locked; // and no new text either
        type(QStringLiteral("Z"));
        EXPECT_EQ(t->text, QStringLiteral("AB"));
        EXPECT_EQ(rig->undoCount(), 0);
        appState().document->removeShape(t, false);
        delete t;
    }
}

TEST_F(TextToolTest, TheHoverShowsTheIBeamNearAText)
{
    TextShape *t = existingText();
    const Rect2 b = t->bounds();
    rig->moveTo(Point2(b.x + b.width / 2, b.y + b.height / 2));
    EXPECT_EQ(rig->canvas.cursor().shape(), Qt::IBeamCursor);
    rig->moveTo(Point2(300, 250));
    EXPECT_EQ(rig->canvas.cursor().shape(), Qt::ArrowCursor);
}

// The caret is drawn in (255, 0, 255): at the text's left edge before the
// first character and at its right edge after the last.
TEST_F(TextToolTest, TheCaretStandsAtTheTextsEdges)
{
    TextShape *t = existingText(QStringLiteral("HH"));
    const Rect2 b = t->bounds();
    rig->click(Point2(b.x + b.width / 2, b.y + b.height / 2));
    ASSERT_EQ(tool()->text, t);
    // Draws just the tool's overlay on a white image, so no glyph pixels mix with the caret. The
    // result is -1 if no pixel has the exact caret colour; on a tie the leftmost column wins,
    // since a later one must hold strictly more.
    auto caretColumn = [&] {
        QImage image(rig->canvas.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        tool()->drawOverlay(&painter, rig->canvas.viewTransform);
        painter.end();
        // The column holding the most caret pixels.
        int best = -1;
        int most = 0;
        for (int x = 0; x < image.width(); ++x) {
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                n += image.pixel(x, y) == qRgb(255, 0, 255);
            if (n > most) {
                most = n;
                best = x;
            }
        }
        return best;
    };
    // "H" has side bearings of about 1 mm at this height.
    key(Qt::Key_Home);
    EXPECT_NEAR(caretColumn(), rig->px(Point2(b.x, 0)).x(), 2);
    key(Qt::Key_End);
    EXPECT_NEAR(caretColumn(), rig->px(Point2(b.x + b.width, 0)).x(), 2);
}

} // namespace

namespace {

TEST_F(TextToolTest, LeavingTheToolMidEditCommitsTheText)
{
    rig->click(Point2(100, 100));
    type(QStringLiteral("AB"));
    // Switching tools ends the edit as a commit, not as a cancel. From here on tool() must not be
    // used, as its cast assumes the text tool.
    rig->canvas.setTool(ToolSelection);
    ASSERT_EQ(texts().size(), 1);
    EXPECT_EQ(texts().first()->text, QStringLiteral("AB"));
    EXPECT_FALSE(rig->canvas.textEditing);
    ASSERT_EQ(rig->undoCount(), 1);
    EXPECT_EQ(rig->newestUndo()->name(), QStringLiteral("Create Text"));
    appState().undoManager->undo();
    EXPECT_TRUE(texts().isEmpty());
}

} // namespace
