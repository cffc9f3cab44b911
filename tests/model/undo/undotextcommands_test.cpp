/*
 * Checks the undo commands that edit text shapes: single properties, fonts, bends, path links,
 * stored outlines, baked variable text and whole edits. A typical test builds a command, which may
 * already change the shape and send events while it is constructed, pushes it on the shared
 * history and compares the shape after undo and redo. Event numbers come from takeEvents, which
 * also empties the record, so a call before the step under test discards what the setup sent.
 * Commands that are not pushed are destroyed by the test itself.
 */
#include "model/undo/undotextcommands.h"

#include "model/shapes/barcodeshape.h"
#include "model/shapes/textshape.h"
#include "model/shapes/variabletext.h"
#include "undocommandfixture.h"

#include <QtMath>

namespace {

// The texts here are never added to the document, so its teardown would not free them. They live
// in `owned` instead.
class TextCommandTest : public UndoCommandTest
{
protected:
    TextShape *newText(const QString &s = QStringLiteral("abc"))
    {
        auto *t = new TextShape;
        t->setText(s);
        t->height = 10.0f;
        owned.append(t);
        return t;
    }

    // Commands hold plain pointers to the texts, so the history is emptied while the texts still
    // exist. The base teardown comes last because the fixture expects no shape to be alive by
    // then.
    void TearDown() override
    {
        history().clear();
        qDeleteAll(owned);
        owned.clear();
        UndoCommandTest::TearDown();
    }

    QList<TextShape *> owned;
};

// Only b starts out bold. Undo must give 0, 1, 0 back, which neither clearing the switch on all
// three texts nor toggling it would do.
TEST_F(TextCommandTest, SwitchUndoRestoresEachTextsOwnValue)
{
    TextShape *a = newText(), *b = newText(), *c = newText();
    b->bold = 1;
    history().push(new UndoChangeTextProperty({a, b, c}, true, TextProp_Bold));
    EXPECT_TRUE(a->bold && b->bold && c->bold);
    history().undo();
    EXPECT_EQ(a->bold, 0);
    EXPECT_EQ(b->bold, 1);
    EXPECT_EQ(c->bold, 0);
}

TEST_F(TextCommandTest, HeightChangesMergeOnlyOverTheSameListInTheSameOrder)
{
    TextShape *a = newText(), *b = newText();
    a->height = 3.0f;
    b->height = 4.0f;
    history().push(new UndoChangeTextProperty({a, b}, 5.0f, TextProp_Height));
    history().push(new UndoChangeTextProperty({a, b}, 6.0f, TextProp_Height));
    // The second change was folded into the first, and the single entry still holds the heights
    // from before both. Undo therefore gives 3 and 4, not the 5 in between.
    EXPECT_EQ(history().undoList.count, 1);
    history().undo();
    EXPECT_FLOAT_EQ(a->height, 3.0f);
    EXPECT_FLOAT_EQ(b->height, 4.0f);

    // The undo above left the undo list empty, so the count of 2 comes from these two pushes
    // alone: same texts, same property, but a different order.
    history().push(new UndoChangeTextProperty({a, b}, 7.0f, TextProp_Height));
    history().push(new UndoChangeTextProperty({b, a}, 8.0f, TextProp_Height));
    EXPECT_EQ(history().undoList.count, 2);

    // Alignment never merges.
    history().clear();
    history().push(new UndoChangeTextProperty({a}, 1, UndoChangeTextProperty::AlignH));
    history().push(new UndoChangeTextProperty({a}, 2, UndoChangeTextProperty::AlignH));
    EXPECT_EQ(history().undoList.count, 2);
}

// The constructor taking a bool serves the on/off properties. Given the evaluation kind it keeps
// no texts and changes nothing, yet it still has a name, sends its events and can be pushed and
// undone.
TEST_F(TextCommandTest, FormGivenAKindItDoesNotServeOnlySendsEvents)
{
    TextShape *a = newText();
    a->variableMode = 0;
    takeEvents();
    auto *cmd = new UndoChangeTextProperty({a}, true, TextProp_Eval);
    EXPECT_EQ(takeEvents(), (QList<int>{1012, 1006}));
    EXPECT_EQ(cmd->name(), QStringLiteral("Set text evaluation type"));
    EXPECT_TRUE(cmd->texts.isEmpty());
    history().push(cmd);
    takeEvents();
    history().undo();
    // The first two numbers repeat what the constructor sent. 1008 is the notice that an undo was
    // performed.
    EXPECT_EQ(takeEvents(), (QList<int>{1012, 1006, 1001, 1008}));
    EXPECT_EQ(a->variableMode, 0);
}

// Covers a sample of the kinds. 14 and -1 lie outside the labelled range on either side and must
// give an empty label.
TEST_F(TextCommandTest, LabelsByKind)
{
    const struct
    {
        int kind;
        const char *label;
    } cases[] = {{0, "Set text font"},          {1, "Set text height"},
                 {3, "Set line spacing"},       {5, "Set text V-align"},
                 {8, "Set text auto-weld"},     {10, "Set text force upper case"},
                 {12, "Set text variable offset"}, {13, "Set text Right-to-Left"},
                 {14, ""},                      {-1, ""}};
    for (const auto &c : cases)
        EXPECT_EQ(UndoChangeTextProperty::kindLabel(c.kind), QString::fromLatin1(c.label)) << c.kind;
}

TEST_F(TextCommandTest, FontUndoRestoresEachOwnFontAndNotesTheNewOne)
{
    QList<FontEntry> noted;
    // The recorder writes into a local list by reference, so it is taken out again at the end of
    // the test.
    setRecentFontRecorder([&noted](FontEntry f) { noted.append(f); });
    TextShape *a = newText(), *b = newText();
    a->font.family = QStringLiteral("A");
    a->font.flags = FontEntry::Shx;
    b->font.family = QStringLiteral("B");
    b->font.flags = FontEntry::Favourite;
    FontEntry chosen;
    chosen.family = QStringLiteral("C");
    history().push(new UndoChangeTextProperty({a, b}, chosen));
    EXPECT_EQ(a->font.family, QStringLiteral("C"));
    // One note for the command, not one for each of the two texts. The check is an ASSERT because
    // the next line indexes the list.
    ASSERT_EQ(noted.size(), 1);
    EXPECT_EQ(noted[0].family, QStringLiteral("C"));
    history().undo();
    EXPECT_EQ(a->font.family, QStringLiteral("A"));
    EXPECT_EQ(a->font.flags, FontEntry::Shx);
    EXPECT_EQ(b->font.family, QStringLiteral("B"));
    EXPECT_EQ(b->font.flags, FontEntry::Favourite);
    setRecentFontRecorder(nullptr);
}

// Undo has to bring back the point as well as the switch, even though the bend was off. The
// comparison is exact because the old point has to come back as it was, without rounding error.
TEST_F(TextCommandTest, BendCommandsMergeAndUndoToTheExactEarlierPoint)
{
    TextShape *a = newText();
    a->bend = 0;
    a->bendPoint = Point2(12.5f, 0.25f);
    history().push(new UndoChangeTextBend(a, true, Point2(10.0f, 3.0f)));
    history().push(new UndoChangeTextBend(a, true, Point2(10.0f, 4.0f)));
    EXPECT_EQ(history().undoList.count, 1);
    EXPECT_EQ(history().undoName(), QStringLiteral("Set text bend"));
    history().undo();
    EXPECT_EQ(a->bend, 0);
    EXPECT_EQ(a->bendPoint.x, 12.5f);
    EXPECT_EQ(a->bendPoint.y, 0.25f);

    a->bend = 1;
    // This command lives on the stack and is never pushed, so the history does not own it and undo
    // is called on it directly.
    UndoChangeTextBend clear(a, false, a->bendPoint);
    EXPECT_EQ(clear.name(), QStringLiteral("Clear text bend"));
    clear.undo();
    EXPECT_EQ(a->bend, 1);
}

// Applying a path drops the 30 degree rotation, so a becomes 1 and b becomes 0, but keeps the
// position (40, 25). Undo must restore the rotated matrix exactly.
TEST_F(TextCommandTest, ApplyPathToRotatedTextAndBack)
{
    TextShape *t = newText();
    Matrix2 m;
    m.setRotation(qDegreesToRadians(30.0f));
    m.e = 40.0f;
    m.f = 25.0f;
    t->setTransform(m);
    // The path belongs neither to the document nor to `owned`. The test deletes it at the end,
    // after clearing the history that refers to it.
    auto *path = makePath({{0, 0}, {100, 0}}, {line(0, 1)});
    takeEvents();
    history().push(new UndoApplyPathToText(t, path));
    EXPECT_EQ(takeEvents(), (QList<int>{1012, 1006, 1001, 1007}));
    EXPECT_EQ(history().undoName(), QStringLiteral("Apply Path to Text"));
    EXPECT_EQ(t->transform.a, 1.0f);
    EXPECT_EQ(t->transform.b, 0.0f);
    EXPECT_EQ(t->transform.e, 40.0f);
    EXPECT_EQ(t->transform.f, 25.0f);
    // The link is recorded in five places: a pointer and a state flag on each shape, and a pair in
    // the document keyed by the text. Undo has to clear them all, or one side would go on pointing
    // at a shape that no longer knows of it.
    EXPECT_EQ(t->path, path);
    EXPECT_TRUE(t->flags.hasState(ShapeFlags::UsesOther));
    EXPECT_EQ(path->usedBy, t);
    EXPECT_TRUE(path->flags.hasState(ShapeFlags::UsedByOther));
    EXPECT_EQ(document->linkPairs.value(t), path);

    history().undo();
    EXPECT_EQ(t->transform.c, m.c);
    EXPECT_EQ(t->transform.a, m.a);
    EXPECT_EQ(t->path, nullptr);
    EXPECT_FALSE(t->flags.hasState(ShapeFlags::UsesOther));
    EXPECT_EQ(path->usedBy, nullptr);
    EXPECT_FALSE(path->flags.hasState(ShapeFlags::UsedByOther));
    EXPECT_TRUE(document->linkPairs.isEmpty());
    history().clear();
    delete path;
}

// Builds a text that is drawn from its stored outline because its font is missing. The caller's
// list takes over the text, while the text itself owns the outline.
TextShape *textWithBackup(QList<TextShape *> &owned)
{
    auto *t = new TextShape;
    t->setText(QStringLiteral("x"));
    t->useBackupPath = 1;
    t->backupPath.reset(makePath({{0, 0}, {1, 1}}, {line(0, 1)}));
    t->missingFontName = QStringLiteral("Gone");
    t->missingFontFlags = 2;
    owned.append(t);
    return t;
}

TEST_F(TextCommandTest, RemovedBackupPathBelongsToWhoeverHasItInEffect)
{
    // Undone, then dropped: the text keeps its outline.
    TextShape *a = textWithBackup(owned);
    // Kept to show that undo hands back the very same outline object and not a copy.
    PathShape *saved = a->backupPath.get();
    history().push(new UndoRemoveBackupPath(a));
    EXPECT_EQ(a->useBackupPath, 0);
    EXPECT_EQ(a->backupPath, nullptr);
    EXPECT_TRUE(a->missingFontName.isEmpty());
    EXPECT_EQ(a->missingFontFlags, 0u);
    history().undo();
    // Destroys the undone command. The outline is back with the text at this point, so the command
    // must not free it.
    history().clearRedo();
    EXPECT_EQ(a->backupPath.get(), saved);
    EXPECT_EQ(a->useBackupPath, 1);
    EXPECT_EQ(a->missingFontName, QStringLiteral("Gone"));
    EXPECT_EQ(a->missingFontFlags, 2u);

    // In effect, then dropped: the command frees it (the leak check sees it).
    TextShape *b = textWithBackup(owned);
    history().push(new UndoRemoveBackupPath(b));
    history().clear();
    EXPECT_EQ(b->backupPath, nullptr);
}

TEST_F(TextCommandTest, DroppingARemovalNeverTouchesAnAlreadyFreedText)
{
    // A newer entry that owned the text (a deletion, an undone import) is
    // destroyed first; the removal's destructor must not read the text.
    TextShape *a = textWithBackup(owned);
    // Taken off the list because the test deletes the text itself; teardown would otherwise delete
    // it a second time.
    owned.removeOne(a);
    auto *removal = new UndoRemoveBackupPath(a);
    delete a;
    delete removal;

    TextShape *b = textWithBackup(owned);
    owned.removeOne(b);
    removal = new UndoRemoveBackupPath(b);
    // After the undo the outline belongs to the text again and dies with it on the next line. The
    // command has to know this from its own state, as it can no longer ask the text.
    removal->undo();
    delete b;
    delete removal;
}

TEST_F(TextCommandTest, BakeKeepsTheSwitchAndStoresTheEvaluatedText)
{
    TextShape *t = newText(QStringLiteral("abc"));
    t->variableMode = 3;
    t->forceCase = 1;
    TextShape *fixed = newText(QStringLiteral("plain"));
    // Baking needs the evaluated text whether or not variable text is switched on, so both
    // settings are tried, and the switch must come out as it went in. The upper case "ABC" is the
    // evaluated form of "abc" with forceCase set.
    for (const bool before : {false, true}) {
        variableTextEnabled = before;
        takeEvents();
        auto *bake = new UndoBakeVariableText({t, fixed});
        EXPECT_EQ(variableTextEnabled, before);
        EXPECT_EQ(takeEvents(), (QList<int>{1006, 1012}));
        EXPECT_EQ(t->text, QStringLiteral("ABC"));
        EXPECT_EQ(t->variableMode, 0);
        EXPECT_EQ(fixed->text, QStringLiteral("plain"));
        // Undo brings back the raw text and its mode, so the second round starts from the same
        // state as the first.
        bake->undo();
        EXPECT_EQ(t->text, QStringLiteral("abc"));
        EXPECT_EQ(t->variableMode, 3);
        delete bake;
    }
    // The switch is shared by the whole program and the last round left it on.
    variableTextEnabled = false;
}

TEST_F(TextCommandTest, BakedBarcodeKeepsTheValueOfItsConstruction)
{
    // The counter is shared too, so its value is saved here and put back at the end.
    const int32_t savedCurrent = variableText().current;
    variableText().current = 0;
    auto *b = new BarCodeShape;
    b->content = QByteArrayLiteral("d");
    b->variableMode = 3;
    b->variableOffset = 5;
    const QByteArray expected = b->evaluatedText();
    // If the evaluated content equalled the raw content, the checks below would pass without any
    // baking.
    ASSERT_NE(expected, QByteArrayLiteral("d"));
    takeEvents();
    auto *bake = new UndoBakeVariableText({b});
    EXPECT_EQ(takeEvents(), (QList<int>{1006, 1012}));
    EXPECT_EQ(b->content, expected);
    EXPECT_EQ(b->variableMode, 0);
    bake->undo();
    EXPECT_EQ(b->content, QByteArrayLiteral("d"));
    EXPECT_EQ(b->variableMode, 3);
    // Moves the counter between undo and redo. A redo that evaluated again would see 40, whereas
    // the content must be the one computed at 0 when the command was built.
    variableText().current = 40;
    bake->redo();
    EXPECT_EQ(b->content, expected);
    delete bake;
    delete b;
    variableText().current = savedCurrent;
}

TEST_F(TextCommandTest, EditTextShapeRestoresBothStates)
{
    TextShape *t = newText(QStringLiteral("before"));
    t->font.family = QStringLiteral("Old");
    t->transform.e = 5.0f;
    auto *edited = new TextShape;
    // Starts as a copy of t, so that only the string, the font family and the position differ.
    edited->copyFrom(*t);
    edited->setText(QStringLiteral("after"));
    edited->font.family = QStringLiteral("New");
    edited->transform.e = 9.0f;
    takeEvents();
    history().push(new UndoEditTextShape(t, *edited));
    // The command must have taken its own copy of the edited state: the redo further down needs it
    // long after this shape is gone.
    delete edited;
    EXPECT_EQ(takeEvents(), (QList<int>{1013, 1010, 1001, 1001, 1007}));
    EXPECT_EQ(t->text, QStringLiteral("after"));
    history().undo();
    EXPECT_EQ(t->text, QStringLiteral("before"));
    EXPECT_EQ(t->font.family, QStringLiteral("Old"));
    EXPECT_EQ(t->transform.e, 5.0f);
    history().redo();
    EXPECT_EQ(t->text, QStringLiteral("after"));
    EXPECT_EQ(t->font.family, QStringLiteral("New"));
    EXPECT_EQ(t->transform.e, 9.0f);
}

// The tab becomes a single space, so "a\tb" is stored as "a b". String edits do not merge, so two
// undos are needed to go from "a bc" over "a b" back to "ab".
TEST_F(TextCommandTest, StringChangeTurnsTabsIntoSpacesAndUndoes)
{
    TextShape *t = newText(QStringLiteral("ab"));
    history().push(new UndoChangeTextString(t, QStringLiteral("a\tb")));
    EXPECT_EQ(t->text, QStringLiteral("a b"));
    EXPECT_EQ(history().undoName(), QStringLiteral("Edit Text"));
    history().push(new UndoChangeTextString(t, QStringLiteral("a bc")));
    EXPECT_EQ(history().undoList.count, 2);
    history().undo();
    history().undo();
    EXPECT_EQ(t->text, QStringLiteral("ab"));
}

} // namespace
