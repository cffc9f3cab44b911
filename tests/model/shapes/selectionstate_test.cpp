/*
 * Checks the record computeSelectionState derives from a list of shapes. The fixture builds one
 * shape of each kind needed, compute runs the function and reads the result back from the
 * application state, and describe turns the record into one line of text. A table then pairs each
 * selection with the exact line expected, so a flag that is wrongly set fails a row just as a
 * missing one does.
 */
#include "model/shapes/selectionstate.h"

#include "app/core/appstate.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/rectshape.h"
#include "model/shapes/textshape.h"
#include "tests/model/shapes/pathfixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every true flag by name and both counts, so a row states the whole record.
QString describe(const SelectionState &s)
{
    // The order of this table is the order of the words in the expected strings, so the rows below
    // must list flags in the same order. A field of SelectionState that is not entered here goes
    // unchecked.
    const struct
    {
        const char *name;
        bool value;
    } flags[] = {
        {"hasSelection", s.hasSelection},
        {"hasSeveral", s.hasSeveral},
        {"hasExactlyTwo", s.hasExactlyTwo},
        {"hasMoreThanTwo", s.hasMoreThanTwo},
        {"lastIsStraightLine", s.lastIsStraightLine},
        {"lastIsStraightCurve", s.lastIsStraightCurve},
        {"allInOneArray", s.allInOneArray},
        {"allImmovable", s.allImmovable},
        {"anyLocked", s.anyLocked},
        {"anyUnlocked", s.anyUnlocked},
        {"anyBitmap", s.anyBitmap},
        {"anyMovableGroup", s.anyMovableGroup},
        {"anyConvertibleToPath", s.anyConvertibleToPath},
        {"anyNonBitmap", s.anyNonBitmap},
        {"noGroupOrBitmap", s.noGroupOrBitmap},
        {"allBitmaps", s.allBitmaps},
        {"refreshImageAllowed", s.refreshImageAllowed},
        {"replaceImageAllowed", s.replaceImageAllowed},
        {"replaceImageToFitAllowed", s.replaceImageToFitAllowed},
        {"severalOpenPaths", s.severalOpenPaths},
        {"anyOpenPath", s.anyOpenPath},
        {"textAndPathPair", s.textAndPathPair},
        {"twoWithPathLast", s.twoWithPathLast},
        {"allFillable", s.allFillable},
        {"twoClosedNonBitmaps", s.twoClosedNonBitmaps},
        {"closedLastOfSeveral", s.closedLastOfSeveral},
        {"singleClosedShape", s.singleClosedShape},
    };
    QStringList out;
    for (const auto &f : flags) {
        if (f.value)
            out << QLatin1String(f.name);
    }
    // The counts are written even when zero, so an empty selection still ends in movable=0
    // arrays=0.
    out << QStringLiteral("movable=%1").arg(s.movableCount)
        << QStringLiteral("arrays=%1").arg(s.arrayCount);
    return out.join(QLatin1Char(' '));
}

// A two-vertex cubic from (0, 0) to (10, 0) whose controls sit dy off the
// chord: the curve's middle lies 0.75 dy from it.
PathPtr cubicPath(float dy)
{
    auto p = std::make_unique<PathShape>();
    appendCubic(*p, {0, 0}, {3, dy}, {7, dy}, {10, 0});
    return p;
}

class SelectionStateTest : public ::testing::Test
{
protected:
    // Members are initialised before this body runs, so the paths made by their initialisers
    // already exist when their raw pointers are taken here.
    SelectionStateTest()
    {
        rect.halfWidth = rect.halfHeight = 5;
        lockedRect.halfWidth = lockedRect.halfHeight = 5;
        lockedRect.setLocked(true);
        // release gives up the pointer, so from here on the fixture no longer holds the child.
        group.addChild(polyPath({{0, 0}, {5, 0}, {5, 5}}, true).release(), true);
        openInGroup.addChild(polyPath({{0, 0}, {5, 0}, {5, 5}}, false).release(), true);
        // Texts with fixed outlines, so no font is laid out: a closed one,
        // one following a path, and one placed on a path with an open one.
        text.useBackupPath = 1;
        text.backupPath = squarePath(0, 0, 3);
        following.useBackupPath = 1;
        following.backupPath = squarePath(0, 0, 3);
        // This text has a path but no UsesOther flag, so it still counts as movable. textOnPath
        // below gets both, and is then counted as immovable without being locked.
        following.path = carrying.get();
        textOnPath.useBackupPath = 1;
        textOnPath.backupPath = polyPath({{0, 0}, {3, 0}}, false);
        textOnPath.path = carrying.get();
        textOnPath.flags.setState(ShapeFlags::UsesOther);
        // Marks the square as taken by a text, which keeps it from forming a textAndPathPair with
        // a free one.
        carrying->flags.setState(ShapeFlags::UsedByOther);
        // Only the back pointer is set. The paths are not added to the arrays, so array membership
        // in the rows rests on owningArray alone.
        inA1->owningArray = &arrayA;
        inA2->owningArray = &arrayA;
        inB->owningArray = &arrayB;
        // Straight in its own coordinates, 0.15 * 5 = 0.75 off its chord in
        // the design.
        stretched->transform = Matrix2(1, 0, 0, 5, 0, 0);
    }

    // The function returns nothing used here. Its result lands in the shared application state,
    // and this hands back a copy, so each row reads the record just computed for it.
    SelectionState compute(const std::vector<Shape *> &shapes)
    {
        computeSelectionState(QList<Shape *>(shapes.begin(), shapes.end()));
        return appState().selectionState;
    }

    RectShape rect, lockedRect;
    TextShape text, following, textOnPath;
    BitmapShape bitmap1, bitmap2;
    GroupShape group, emptyGroup, openInGroup;
    ArrayShape arrayA, arrayB;
    PathPtr square = squarePath(0, 0, 10);
    PathPtr carrying = squarePath(20, 0, 10);
    // Two primitives, so this open path is not a straight line, unlike the path named line.
    PathPtr open1 = polyPath({{0, 0}, {5, 5}, {9, 0}}, false);
    PathPtr open2 = polyPath({{0, 0}, {5, 5}, {9, 1}}, false);
    PathPtr open3 = polyPath({{1, 0}, {5, 5}, {9, 1}}, false);
    PathPtr line = polyPath({{0, 0}, {10, 0}}, false);
    // The controls are 0.2 off, so the middle is 0.75 * 0.2 = 0.15 off and the curve counts as
    // straight. At 0.4 the middle is 0.3 off and it does not.
    PathPtr straight = cubicPath(0.2f);  // 0.15 off
    PathPtr bulging = cubicPath(0.4f);   // 0.3 off
    // Has the same controls as straight. Only the transform set in the constructor tells them
    // apart, which shows that straightness is judged after the transform.
    PathPtr stretched = cubicPath(0.2f);
    PathPtr inA1 = squarePath(0, 0, 1);
    PathPtr inA2 = squarePath(2, 0, 1);
    PathPtr inB = squarePath(4, 0, 1);
};

} // namespace

// Some rows are there for a single contrast. An inA1, square, inA2 selection leaves allInOneArray
// off although first and last share an array, and arrays counts distinct arrays, so it is 1 there
// and 2 for inA1 with inB. The flags about the last shape ignore the earlier ones: a straight
// cubic followed by a rectangle does not set lastIsStraightCurve.
TEST_F(SelectionStateTest, EveryFieldForEachKindOfSelection)
{
    // With nothing selected the flags starting with "all" hold, since no shape speaks against
    // them, but noGroupOrBitmap is off. An empty group counts as closed and fillable by the same
    // reasoning, while one open member makes a group neither. That open member does not set
    // anyOpenPath, which the open paths selected directly do.
    const struct
    {
        // Shown by SCOPED_TRACE when the row fails.
        const char *what;
        // Order matters, since several flags look at the last shape. In these rows twoWithPathLast
        // is set for every pair, also when a text or a bitmap comes last.
        std::vector<Shape *> shapes;
        // The whole line describe must return. For the locked rectangle with a text on a path,
        // both anyLocked and anyUnlocked appear: the text is not locked, yet neither can move, so
        // allImmovable is set and movable is 0. Its open outline also keeps closedLastOfSeveral
        // off, though allFillable stays on.
        const char *state;
    } rows[] = {
        {"empty", {}, "allInOneArray allImmovable allBitmaps allFillable movable=0 arrays=0"},
        {"a straight cubic last", {straight.get()},
         "hasSelection lastIsStraightCurve anyUnlocked anyNonBitmap noGroupOrBitmap anyOpenPath "
         "movable=1 arrays=0"},
        {"then a rectangle last", {straight.get(), &rect},
         "hasSelection hasSeveral hasExactlyTwo anyUnlocked anyConvertibleToPath anyNonBitmap "
         "noGroupOrBitmap anyOpenPath twoWithPathLast closedLastOfSeveral movable=2 arrays=0"},
        {"a cubic 0.3 off", {bulging.get()},
         "hasSelection anyUnlocked anyNonBitmap noGroupOrBitmap anyOpenPath movable=1 arrays=0"},
        {"straight only locally", {stretched.get()},
         "hasSelection anyUnlocked anyNonBitmap noGroupOrBitmap anyOpenPath movable=1 arrays=0"},
        {"a line", {line.get()},
         "hasSelection lastIsStraightLine anyUnlocked anyNonBitmap noGroupOrBitmap anyOpenPath "
         "movable=1 arrays=0"},
        {"a line of two primitives", {open1.get()},
         "hasSelection anyUnlocked anyNonBitmap noGroupOrBitmap anyOpenPath movable=1 arrays=0"},
        {"text then closed path", {&text, square.get()},
         "hasSelection hasSeveral hasExactlyTwo anyUnlocked anyConvertibleToPath anyNonBitmap "
         "noGroupOrBitmap textAndPathPair twoWithPathLast allFillable twoClosedNonBitmaps "
         "closedLastOfSeveral movable=2 arrays=0"},
        {"the path carries a text already", {&text, carrying.get()},
         "hasSelection hasSeveral hasExactlyTwo anyUnlocked anyConvertibleToPath anyNonBitmap "
         "noGroupOrBitmap twoWithPathLast allFillable twoClosedNonBitmaps closedLastOfSeveral "
         "movable=2 arrays=0"},
        {"path first, free text last", {square.get(), &text},
         "hasSelection hasSeveral hasExactlyTwo anyUnlocked anyConvertibleToPath anyNonBitmap "
         "noGroupOrBitmap textAndPathPair twoWithPathLast allFillable twoClosedNonBitmaps "
         "closedLastOfSeveral movable=2 arrays=0"},
        {"path first, a text following a path last", {square.get(), &following},
         "hasSelection hasSeveral hasExactlyTwo anyUnlocked anyConvertibleToPath anyNonBitmap "
         "noGroupOrBitmap twoWithPathLast allFillable twoClosedNonBitmaps closedLastOfSeveral "
         "movable=2 arrays=0"},
        {"two of one array", {inA1.get(), inA2.get()},
         "hasSelection hasSeveral hasExactlyTwo allInOneArray anyUnlocked anyNonBitmap "
         "noGroupOrBitmap twoWithPathLast allFillable twoClosedNonBitmaps closedLastOfSeveral "
         "movable=2 arrays=1"},
        {"one outside the array", {inA1.get(), square.get()},
         "hasSelection hasSeveral hasExactlyTwo anyUnlocked anyNonBitmap noGroupOrBitmap "
         "twoWithPathLast allFillable twoClosedNonBitmaps closedLastOfSeveral movable=2 arrays=1"},
        {"out of the array and back in", {inA1.get(), square.get(), inA2.get()},
         "hasSelection hasSeveral hasMoreThanTwo anyUnlocked anyNonBitmap noGroupOrBitmap "
         "allFillable closedLastOfSeveral movable=3 arrays=1"},
        {"two arrays", {inA1.get(), inB.get()},
         "hasSelection hasSeveral hasExactlyTwo anyUnlocked anyNonBitmap noGroupOrBitmap "
         "twoWithPathLast allFillable twoClosedNonBitmaps closedLastOfSeveral movable=2 arrays=2"},
        {"an empty group counts as closed", {&emptyGroup, square.get()},
         "hasSelection hasSeveral hasExactlyTwo anyUnlocked anyMovableGroup anyNonBitmap "
         "twoWithPathLast allFillable twoClosedNonBitmaps closedLastOfSeveral movable=2 arrays=0"},
        {"a group with an open member is open", {&openInGroup, square.get()},
         "hasSelection hasSeveral hasExactlyTwo anyUnlocked anyMovableGroup anyNonBitmap "
         "twoWithPathLast closedLastOfSeveral movable=2 arrays=0"},
        {"open paths: the count stops at two", {open1.get(), open2.get(), open3.get()},
         "hasSelection hasSeveral hasMoreThanTwo anyUnlocked anyNonBitmap noGroupOrBitmap "
         "severalOpenPaths anyOpenPath movable=3 arrays=0"},
        {"bitmaps only", {&bitmap1, &bitmap2},
         "hasSelection hasSeveral hasExactlyTwo anyUnlocked anyBitmap allBitmaps "
         "refreshImageAllowed replaceImageAllowed replaceImageToFitAllowed twoWithPathLast "
         "closedLastOfSeveral movable=2 arrays=0"},
        {"locked and a text on a path", {&lockedRect, &textOnPath},
         "hasSelection hasSeveral hasExactlyTwo allImmovable anyLocked anyUnlocked "
         "anyConvertibleToPath anyNonBitmap noGroupOrBitmap twoWithPathLast allFillable movable=0 "
         "arrays=0"},
        {"one closed group", {&group},
         "hasSelection anyUnlocked anyMovableGroup anyNonBitmap allFillable movable=1 arrays=0"},
        {"one closed rectangle", {&rect},
         "hasSelection anyUnlocked anyConvertibleToPath anyNonBitmap noGroupOrBitmap allFillable "
         "singleClosedShape movable=1 arrays=0"},
        {"a locked rectangle", {&lockedRect},
         "hasSelection allImmovable anyLocked anyNonBitmap noGroupOrBitmap allFillable "
         "singleClosedShape movable=0 arrays=0"},
    };
    // The shapes are shared by all rows, so a row relies on computeSelectionState leaving them as
    // the constructor set them up.
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        // Compares the text itself, so a failure prints both lines in full and the differing flag
        // can be read off by name.
        EXPECT_EQ(describe(compute(r.shapes)).toStdString(), r.state);
    }
}
