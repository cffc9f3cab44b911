// The Boolean Assistant and the Align Tools Helper driven through their
// buttons (clicks, presses and the pointer resting 200 ms), counting the
// steps each leaves in the history after OK, Cancel and runs of buttons.

#include "ui/dialogs/helpers/booleanalignhelpers.h"

#include "helperrig.h"

#include "ui/commands/arrange.h"
#include "ui/help/desktopurl.h"
#include "ui/machine/keyboardmodifiers.h"
#include "ui/widgets/clickablewidgets.h"

#include <QDialogButtonBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Two 20 x 20 squares that overlap in x from 10 to 20, selected A first. The union is 30 wide and
// starts at 0, the intersection covers 10..20, A without B covers 0..10 and B without A covers
// 20..30, so the bounds alone tell which operation ran.
struct BoolRig : HelperRig
{
    BoolRig()
    {
        a = rect(0, 0, 20, 20);
        b = rect(10, 0, 20, 20);
        select({a, b});
    }
    PathShape *a;
    PathShape *b;
};

// Runs the letters on the dialog: U I 1 2 R click a button, u i d e r let
// the pointer rest on it.
void play(BooleanHelper &dialog, const char *moves)
{
    for (const char *m = moves; *m; ++m) {
        switch (*m) {
        case 'U': QTest::mouseClick(dialog.pbUnion, Qt::LeftButton); break;
        case 'I': QTest::mouseClick(dialog.pbIntersection, Qt::LeftButton); break;
        case '1': QTest::mouseClick(dialog.pbDiff1, Qt::LeftButton); break;
        case '2': QTest::mouseClick(dialog.pbDiff2, Qt::LeftButton); break;
        case 'R': QTest::mouseClick(dialog.pbReset, Qt::LeftButton); break;
        case 'u': HelperRig::hover(dialog.pbUnion); break;
        case 'i': HelperRig::hover(dialog.pbIntersection); break;
        case 'd': HelperRig::hover(dialog.pbDiff1); break;
        case 'e': HelperRig::hover(dialog.pbDiff2); break;
        case 'r': HelperRig::hover(dialog.pbReset); break;
        // A letter without a case is skipped silently, so a mistyped moves string fails only
        // through the counts checked afterwards.
        default: break;
        }
    }
}

// Closes the dialog through its real button rather than accept() or reject(), so the wiring of the
// box is tested too. The box must hold both Ok and Cancel, as button() returns null for one it
// lacks.
void finish(QDialog &dialog, QDialogButtonBox *box, bool ok)
{
    QTest::mouseClick(box->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), ok ? QDialog::Accepted : QDialog::Rejected);
}

} // namespace

TEST(BooleanHelper, EachRunOfButtonsLeavesAtMostOneStepAndCancelNone)
{
    // A is 0..20 x 0..20, B is 10..30 x 0..20.
    struct Case
    {
        const char *moves;
        bool ok;
        int steps;       // left in the history
        int operations;  // booleanShapes calls
        Rect2 result;    // of the one result; empty with A and B back
        bool bThenA;     // the selection list ends B, A
    };
    // In "U1" the union is undone before the difference is computed: two calls, one step left, and
    // a result of 0..10 taken from the original squares. In "uu" and "uU" the second move finds
    // the union already applied and computes nothing. "2R" ends with no step even on OK, but the
    // selection comes back as B, A; cancelling after "2R1" gives A, B again.
    const Case cases[] = {
        {"u", true, 1, 1, {0, 0, 30, 20}, false},
        {"uu", true, 1, 1, {0, 0, 30, 20}, false},
        {"uU", true, 1, 1, {0, 0, 30, 20}, false},
        {"U1", true, 1, 2, {0, 0, 10, 20}, false},
        {"12", true, 1, 2, {20, 0, 10, 20}, false},
        {"iI", true, 1, 1, {10, 0, 10, 20}, false},
        {"2R", true, 0, 1, {}, true},
        {"U", false, 0, 1, {}, false},
        {"I2", false, 0, 2, {}, false},
        {"2R1", false, 0, 2, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.moves);
        // A new rig for each case starts with an empty history and call list. It stands before the
        // dialog so that the host outlives it.
        BoolRig rig;
        BooleanHelper dialog(nullptr, rig.host);
        dialog.show();
        play(dialog, c.moves);
        finish(dialog, dialog.buttonBox, c.ok);
        EXPECT_EQ(rig.depth(), c.steps);
        EXPECT_EQ(rig.host.calls.filter("booleanShapes").size(), c.operations);
        const QList<Shape *> left = rig.shapes();
        if (c.result.width > 0) {
            // The step has this name for all the operations, not just the union.
            EXPECT_EQ(rig.newestName(), "Weld shapes");
            ASSERT_EQ(left.size(), 1);
            EXPECT_TRUE(nearRect(left.first()->bounds(), c.result));
            // A single undo must bring back both operands as the same objects, which the pointers
            // kept in the rig can check.
            appState().undoManager->undo();
            EXPECT_TRUE(rig.inDocument(rig.a));
            EXPECT_TRUE(rig.inDocument(rig.b));
        } else {
            EXPECT_EQ(left, (QList<Shape *>{rig.a, rig.b}));
            const QList<Shape *> expected =
                c.bThenA ? QList<Shape *>{rig.b, rig.a} : QList<Shape *>{rig.a, rig.b};
            // List equality compares the order too, which is what tells the reset case from the
            // cancelled ones.
            EXPECT_EQ(rig.host.selectionList.shapes, expected);
        }
    }
}

TEST(BooleanHelper, TheAppliedButtonIsTheOnlyOneChecked)
{
    BoolRig rig;
    BooleanHelper dialog(nullptr, rig.host);
    dialog.show();
    play(dialog, "uU");
    EXPECT_TRUE(dialog.pbUnion->isChecked()); // the click does not toggle it off
    play(dialog, "2");
    EXPECT_FALSE(dialog.pbUnion->isChecked());
    EXPECT_TRUE(dialog.pbDiff2->isChecked());
    EXPECT_EQ(dialog.currentOperation, 4);
    play(dialog, "R");
    for (QPushButton *b : {dialog.pbUnion, dialog.pbIntersection, dialog.pbDiff1, dialog.pbDiff2})
        EXPECT_FALSE(b->isChecked());
    EXPECT_FALSE(dialog.applied);
}

TEST(BooleanHelper, AnOperationWithoutResultLeavesNothingAppliedAndNoButtonChecked)
{
    HelperRig rig;
    // Squares at 0..10 and 50..60 do not touch: their union still gives a result, while their
    // intersection is empty and fails.
    PathShape *a = rig.rect(0, 0, 10, 10);
    PathShape *b = rig.rect(50, 50, 10, 10);
    rig.select({a, b});
    BooleanHelper dialog(nullptr, rig.host);
    dialog.show();
    play(dialog, "UI");
    EXPECT_FALSE(dialog.applied);
    EXPECT_EQ(dialog.currentOperation, 0);
    for (QPushButton *button : {dialog.pbUnion, dialog.pbIntersection, dialog.pbDiff1, dialog.pbDiff2})
        EXPECT_FALSE(button->isChecked());
    // The union before the failure was undone, and the failure left nothing
    // for the next button to undo.
    EXPECT_EQ(rig.depth(), 0);
    // A minus a B it does not touch still counts as a result, so one step is recorded. Had the
    // failed intersection left the dialog believing something was applied, this button would first
    // undo a step that is not there.
    play(dialog, "1");
    EXPECT_EQ(rig.depth(), 1);
    finish(dialog, dialog.buttonBox, true);
    EXPECT_EQ(rig.depth(), 1);
}

TEST(BooleanHelper, LargeOperandsPreviewOnlyOnAClick)
{
    HelperRig rig;
    std::vector<Point2> ring;
    // The ring is closed, so 1490 points make 1490 lines. With the square's 4 that is 1494, which
    // still allows hover previews.
    for (int i = 0; i < 1490; ++i) {
        const double t = 2.0 * M_PI * i / 1490.0;
        ring.push_back({float(20 + 20 * std::cos(t)), float(20 + 20 * std::sin(t))});
    }
    PathShape *round = rig.path(ring, true);
    PathShape *square = rig.rect(30, 10, 10, 10); // 4 lines: 1494 in all
    rig.select({round, square});
    {
        BooleanHelper dialog(nullptr, rig.host);
        // Read without show(): the flag is already settled once the dialog is constructed for the
        // current selection, which is why the larger pair below needs a new dialog.
        EXPECT_TRUE(dialog.hoverPreviewsAllowed);
    }
    PathShape *bigger = rig.rect(35, 10, 10, 10);
    // Six more points make 1496 lines, and the second square brings the sum to 1500, where
    // hovering no longer previews.
    ring.push_back({40, 19});
    ring.push_back({40, 20});
    ring.push_back({40, 21});
    ring.push_back({40, 22});
    ring.push_back({40, 23});
    ring.push_back({40, 24});
    PathShape *round2 = rig.path(ring, true); // 1496 + 4
    rig.select({round2, bigger});
    BooleanHelper dialog(nullptr, rig.host);
    dialog.show();
    EXPECT_FALSE(dialog.hoverPreviewsAllowed);
    play(dialog, "uidr");
    EXPECT_TRUE(rig.host.calls.filter("booleanShapes").isEmpty());
    play(dialog, "U");
    EXPECT_EQ(rig.host.calls.filter("booleanShapes").size(), 1);
    EXPECT_TRUE(dialog.applied);
    finish(dialog, dialog.buttonBox, false);
    EXPECT_EQ(rig.depth(), 0);
}

TEST(BooleanHelper, FewerThanTwoShapesDoNothing)
{
    for (int count : {0, 1}) {
        HelperRig rig;
        PathShape *a = rig.rect(0, 0, 10, 10);
        rig.select(count ? QList<Shape *>{a} : QList<Shape *>{});
        BooleanHelper dialog(nullptr, rig.host);
        dialog.show();
        EXPECT_FALSE(dialog.hoverPreviewsAllowed);
        play(dialog, "UI12Ruider");
        // One shape closes with OK and none with Cancel, so both ways out are tried with nothing
        // applied.
        finish(dialog, dialog.buttonBox, count == 1);
        EXPECT_TRUE(rig.host.calls.filter("booleanShapes").isEmpty());
        EXPECT_EQ(rig.depth(), 0);
        EXPECT_TRUE(rig.inDocument(a));
    }
}

TEST(BooleanHelper, ThePlaceIsRestoredUnlessShiftOrOffScreenAndStoredOnClose)
{
    struct Case
    {
        QPoint stored;
        bool shift;
        bool moved;
    };
    // The first two cases store the same place and differ only in Shift. The third lies far
    // outside a usual screen, so it must be ignored without Shift.
    const Case cases[] = {
        {{137, 91}, false, true},
        {{137, 91}, true, false},
        {{50000, 50000}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.x());
        BoolRig rig;
        rig.prefs.boolHelpPosX = float(c.stored.x());
        rig.prefs.boolHelpPosY = float(c.stored.y());
        setKeyboardModifiersReader([&c] { return c.shift ? Qt::ShiftModifier : Qt::NoModifier; });
        BooleanHelper dialog(nullptr, rig.host);
        dialog.show();
        // The reader refers to the loop's case and would stay installed after the test, so it is
        // cleared as soon as show() has placed the dialog.
        setKeyboardModifiersReader({});
        EXPECT_EQ(dialog.pos() == c.stored, c.moved);
        // Moved to a place that no case stores, so the values checked below can only be written on
        // closing, here by Cancel.
        dialog.move(40, 30);
        finish(dialog, dialog.buttonBox, false);
        EXPECT_EQ(rig.prefs.boolHelpPosX, 40.0f);
        EXPECT_EQ(rig.prefs.boolHelpPosY, 30.0f);
    }
}

TEST(BooleanHelper, F1OpensTheHelpTopicAndEscapeCancels)
{
    BoolRig rig;
    QList<QUrl> opened;
    // Catches the address instead of opening a browser. It refers to the local list, so it is
    // removed right after the key press.
    setDesktopUrlOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    BooleanHelper dialog(nullptr, rig.host);
    dialog.show();
    play(dialog, "U");
    QTest::keyClick(&dialog, Qt::Key_F1);
    setDesktopUrlOpener({});
    EXPECT_EQ(opened.size(), 1);
    // Help leaves the dialog open with its union still applied; it is Escape that takes the step
    // back.
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(rig.depth(), 0);
}

// ---- the align helper ----

namespace {

struct AlignRig : HelperRig
{
    AlignRig()
    {
        s1 = rect(0, 0, 10, 10);
        s2 = rect(30, 5, 10, 10);
        ref = rect(15, 40, 20, 10); // the last selected: the others align to it
        select({s1, s2, ref});
    }
    PathShape *s1;
    PathShape *s2;
    PathShape *ref;
};

void press(AlignToolsHelper &d, const char *moves)
{
    for (const char *m = moves; *m; ++m) {
        switch (*m) {
        case 'L': QTest::mouseClick(d.pbAlignLeft, Qt::LeftButton); break;
        case 'R': QTest::mouseClick(d.pbAlignRight, Qt::LeftButton); break;
        case 'T': QTest::mouseClick(d.pbAlignTop, Qt::LeftButton); break;
        case 'B': QTest::mouseClick(d.pbAlignBottom, Qt::LeftButton); break;
        case 'C': QTest::mouseClick(d.pbAlignCenter, Qt::LeftButton); break;
        case 'V': QTest::mouseClick(d.pbAlignVCenter, Qt::LeftButton); break;
        case 'H': QTest::mouseClick(d.pbAlignHCenter, Qt::LeftButton); break;
        case 'l': HelperRig::hover(d.pbAlignLeft); break;
        case 't': HelperRig::hover(d.pbAlignTop); break;
        default: break;
        }
    }
}

} // namespace

TEST(AlignToolsHelper, EachRunOfButtonsLeavesTheLastAlignmentOnceAndCancelNone)
{
    // s1 is 0..10 x 0..10; the reference 15..35 x 40..50.
    struct Case
    {
        const char *moves;
        bool ok;
        int steps;
        // Records each alignment carried out, including those undone later, so "LR" lists two
        // commands but leaves one step.
        QStringList commands; // as the host recorded them
        Point2 s1At;          // s1's lower left corner afterwards
    };
    // Left moves s1 from 0 to 15. Right puts its right edge on 35, so x is 25, and centring on 25
    // gives 20. Since s1 and the reference are both 10 high, top, bottom and middle all give y =
    // 40, and only the recorded command tells them apart.
    const Case cases[] = {
        {"L", true, 1, {"L"}, {15, 0}},
        {"LL", true, 1, {"L"}, {15, 0}},
        {"lL", true, 1, {"L"}, {15, 0}},
        {"LR", true, 1, {"L", "R"}, {25, 0}},
        {"t", true, 1, {"T"}, {0, 40}},
        {"TB", true, 1, {"T", "B"}, {0, 40}},
        {"C", true, 1, {"AlignCenters"}, {20, 40}},
        {"V", true, 1, {"C"}, {20, 0}},
        {"H", true, 1, {"E"}, {0, 40}},
        {"LRT", false, 0, {"L", "R", "T"}, {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.moves);
        AlignRig rig;
        AlignToolsHelper dialog(nullptr, rig.host);
        dialog.show();
        press(dialog, c.moves);
        finish(dialog, dialog.buttonBox, c.ok);
        EXPECT_EQ(rig.depth(), c.steps);
        EXPECT_EQ(rig.host.calls, c.commands);
        const Rect2 box = rig.s1->bounds();
        EXPECT_NEAR(box.x, c.s1At.x, 0.01f);
        EXPECT_NEAR(box.y, c.s1At.y, 0.01f);
        if (c.steps) {
            EXPECT_TRUE(rig.newestName().startsWith("Align")) << rig.newestName().toStdString();
        }
    }
}

TEST(AlignToolsHelper, AnAlignmentThatRecordedNothingIsNeverUndone)
{
    AlignRig rig;
    // An earlier step of the user's: s1's left onto the reference.
    alignHorizontal({rig.s1, rig.ref}, 0, QStringLiteral("lefts"));
    ASSERT_EQ(rig.depth(), 1);
    rig.select({rig.s1}); // one shape: nothing to align
    AlignToolsHelper dialog(nullptr, rig.host);
    dialog.show();
    // None of the three presses records a step. If the helper undid one before each new alignment
    // or on Cancel regardless, it would take the user's step: the depth would drop to 0 and s1
    // return to x = 0.
    press(dialog, "LRT");
    EXPECT_FALSE(dialog.applied);
    finish(dialog, dialog.buttonBox, false);
    EXPECT_EQ(rig.depth(), 1);
    EXPECT_NEAR(rig.s1->bounds().x, 15.0f, 0.01f);
}
