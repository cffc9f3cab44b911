/*
 * Exercises a grid array that repeats its source shapes in columns and rows, from the settings
 * through to the generated copies. Each test links boxes to an array, sets the grid, and reads the
 * result as copies, cell matrices or bounds. The sources stay owned by the test and point back to
 * their array, so several tests follow that link as sources are moved, swapped, removed or cloned.
 * Generated copies belong to the caller and are released by a small wrapper. A replaceable mirror
 * state stands in for the machine's switches, and live shape counts show whether copies are freed.
 */
#include "model/shapes/arrayshape.h"

#include "model/layers/cutsetting.h"
#include "model/shapes/arraybuilder.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/rectshape.h"
#include "shapetestsupport.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Kept at namespace scope because testMirror takes no arguments and has to find the state a test
// has set.
ArrayMirrorState g_mirror;

ArrayMirrorState testMirror()
{
    return g_mirror;
}

// Every array test sees the mirror switches it sets, and they start off.
class ArrayTest : public ShapeTest
{
protected:
    void SetUp() override
    {
        // Clears switches left on by an earlier test, as the state outlives each fixture.
        g_mirror = ArrayMirrorState();
        ArrayShape::setMirrorStateReader(&testMirror);
    }
    void TearDown() override
    {
        // Takes the reader out again so that later tests outside this fixture do not see this
        // state.
        ArrayShape::setMirrorStateReader(nullptr);
        ShapeTest::TearDown();
    }
};

// A 10 x 4 box centred at (cx, cy).
std::unique_ptr<RectShape> box(float cx = 0.0f, float cy = 0.0f)
{
    auto r = std::make_unique<RectShape>();
    r->halfWidth = 5.0f;
    r->halfHeight = 2.0f;
    // The position lives only in the transform, so a copy's e and f can be read directly as the
    // centre of its box.
    r->setTransform(Matrix2(1, 0, 0, 1, cx, cy));
    return r;
}

// Owns what generatedShapes hands out.
struct Copies
{
    explicit Copies(QList<Shape *> l) : list(std::move(l)) {}
    // Runs at the end of the scope, also when an ASSERT leaves the test early. The list must hold
    // only shapes that nobody else deletes.
    ~Copies() { qDeleteAll(list); }
    QList<Shape *> list;
};

// Reads the translation alone; rotation and mirroring do not show up here.
QList<Point2> offsets(const QList<Shape *> &copies)
{
    QList<Point2> out;
    for (const Shape *s : copies)
        out.append(Point2(s->transform.e, s->transform.f));
    return out;
}

void expectOffsets(const QList<Shape *> &copies, const QList<Point2> &want)
{
    const QList<Point2> got = offsets(copies);
    // Stops before the loop indexes want with a different length. It leaves only this helper, so
    // the calling test carries on.
    ASSERT_EQ(got.size(), want.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        EXPECT_FLOAT_EQ(got[i].x, want[i].x) << "copy " << i;
        EXPECT_FLOAT_EQ(got[i].y, want[i].y) << "copy " << i;
    }
}

} // namespace

TEST_F(ArrayTest, ThreeByTwoOfATenByFourBoxInCopyOrder)
{
    // Declared before the array, here and in the tests below, so that the array is destroyed
    // first, while its sources are still alive.
    auto src = box();
    ArrayShape array;
    array.settings.numCols = 3;
    array.settings.numRows = 2;
    array.addSourceShapes({src.get()});
    EXPECT_EQ(src->owningArray, &array);

    Copies copies(array.generatedShapes());
    // The steps are the box size plus the default gap of 5: 10 + 5 = 15 across and 4 + 5 = 9 up.
    // Copies come row by row, and the source's own place at (0, 0) is left out.
    expectOffsets(copies.list, {{15, 0}, {30, 0}, {0, 9}, {15, 9}, {30, 9}});
    EXPECT_TRUE(array.settings.copies.isEmpty());

    // Unlike the copy list, the cells include the source's own place, which holds the identity, so
    // there are two rows of three.
    const QList<QList<Matrix2>> cells = array.cellList();
    ASSERT_EQ(cells.size(), 2);
    ASSERT_EQ(cells[0].size(), 3);
    EXPECT_TRUE(cells[0][0].isIdentity());

    // The box reaches 5 and 2 from its centre, so the last copy at (30, 9) ends at 35 and 11.
    const Rect2 b = array.bounds();
    EXPECT_FLOAT_EQ(b.x, -5);
    EXPECT_FLOAT_EQ(b.y, -2);
    EXPECT_FLOAT_EQ(b.right(), 35);
    EXPECT_FLOAT_EQ(b.top(), 11);
}

TEST_F(ArrayTest, NothingToPlaceGivesNoCopiesAndTheSourceBounds)
{
    auto src = box(3, 4);
    ArrayShape single;
    single.addSourceShapes({src.get()});
    // One column and one row leave only the source itself, which is reported as false, not as an
    // empty success.
    EXPECT_FALSE(ArrayShape::computeCopies(single.settings));
    EXPECT_TRUE(single.generatedShapes().isEmpty());
    EXPECT_TRUE(single.cellList().isEmpty());
    EXPECT_EQ(single.bounds(), src->bounds());

    // A grid whose only source is a dependency has nothing to copy either.
    ArrayShape onlyDependency;
    onlyDependency.settings.numCols = 3;
    // The last argument marks the source as a dependency: it is measured for the bounds but not
    // copied.
    onlyDependency.addSourceShape(src.get(), true, true);
    EXPECT_TRUE(onlyDependency.generatedShapes().isEmpty());
    EXPECT_EQ(onlyDependency.bounds(), src->bounds());

    ArrayShape empty;
    empty.settings.numCols = 3;
    EXPECT_TRUE(empty.isClosed());
    EXPECT_EQ(empty.bounds(), Rect2());
}

TEST_F(ArrayTest, SpacingShiftsAndDirections)
{
    struct Case
    {
        const char *name;
        void (*setup)(GridArraySettings &);
        QList<Point2> want;
    };
    const Case cases[] = {
        {"spacing from centre",
         [](GridArraySettings &s) {
             // Here 12 is the distance between centres, so the steps are 12 and 24. Taken as a
             // gap, it would give 10 + 12 = 22.
             s.numCols = 3;
             s.colSpace = 12;
             s.colSpaceFromCenter = true;
         },
         {{12, 0}, {24, 0}}},
        {"reversed columns",
         [](GridArraySettings &s) {
             s.numCols = 3;
             s.colReverseDir = true;
         },
         {{-15, 0}, {-30, 0}}},
        {"reversed rows keep a positive shift",
         [](GridArraySettings &s) {
             // Only the row step changes sign: the second row goes down to -9 while its shift
             // stays +2, giving x values of 2 and 15 + 2 = 17.
             s.numRows = 2;
             s.numCols = 2;
             s.rowShift = 2;
             s.rowReverseDir = true;
         },
         {{15, 0}, {2, -9}, {17, -9}}},
        {"odd rows shifted by half the column pitch",
         [](GridArraySettings &s) {
             // Half of the column step of 15 moves the second row to 7.5 and 22.5.
             s.numRows = 2;
             s.numCols = 2;
             s.rowShiftByHalf = true;
         },
         {{15, 0}, {7.5f, 9}, {22.5f, 9}}},
        {"odd columns shifted by half the row pitch",
         [](GridArraySettings &s) {
             // Half of the row step of 9 lifts the second column, to 4.5 in the first row and 9 +
             // 4.5 = 13.5 in the second.
             s.numRows = 2;
             s.numCols = 2;
             s.colShiftByHalf = true;
         },
         {{15, 4.5f}, {0, 9}, {15, 13.5f}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new box and array, because generating writes back into the settings.
        auto src = box();
        ArrayShape array;
        c.setup(array.settings);
        array.addSourceShapes({src.get()});
        Copies copies(array.generatedShapes());
        expectOffsets(copies.list, c.want);
        if (array.settings.rowShiftByHalf) {
            // Stored in the record and kept across generations.
            Copies again(array.generatedShapes());
            EXPECT_FLOAT_EQ(array.settings.rowShift, 7.5f);
        }
    }
}

TEST_F(ArrayTest, MirrorMemoryInvertsTheReverseSwitchOnce)
{
    auto src = box();
    ArrayShape array;
    array.settings.numCols = 2;
    array.settings.colReverseDir = true;
    array.addSourceShapes({src.get()});
    {
        Copies copies(array.generatedShapes());
        expectOffsets(copies.list, {{-15, 0}});
    }

    g_mirror.mirrorX = true;
    // In the first pass the remembered state, 0, differs from the switch, so the reverse flag is
    // inverted and the memory set to 1. Mirroring now supplies the direction, and the copy stays
    // at -15. In the second pass memory and switch agree, so the flag must not flip back.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        Copies copies(array.generatedShapes());
        EXPECT_FALSE(array.settings.colReverseDir);
        EXPECT_EQ(array.mirrorXMemory, 1);
        expectOffsets(copies.list, {{-15, 0}});
    }

    // Made while the machine mirrors X, with the switch off: also towards -X.
    ArrayShape fresh;
    fresh.settings.numCols = 2;
    // The memory already matches the switch, so nothing is inverted and the mirror alone turns the
    // direction.
    fresh.mirrorXMemory = 1;
    fresh.addSourceShapes({src.get()});
    Copies copies(fresh.generatedShapes());
    expectOffsets(copies.list, {{-15, 0}});
    EXPECT_FALSE(fresh.settings.colReverseDir);
}

TEST_F(ArrayTest, OddColumnsMirrorAboutTheCentreOfTheSources)
{
    // Mirroring about the centre at 10 leaves the span at 5 to 15, and the step of 15 then moves
    // it to 20 to 30. Mirrored about the origin, it would end at 0 to 10 instead.
    auto src = box(10, 0); // spans 5..15
    ArrayShape array;
    array.settings.numCols = 2;
    array.settings.colXMirror = true;
    array.addSourceShapes({src.get()});
    Copies copies(array.generatedShapes());
    ASSERT_EQ(copies.list.size(), 1);
    // The x axis is flipped and the y axis is not.
    const Matrix2 &m = copies.list[0]->transform;
    EXPECT_FLOAT_EQ(m.a, -1);
    EXPECT_FLOAT_EQ(m.d, 1);
    const Rect2 b = copies.list[0]->bounds();
    EXPECT_FLOAT_EQ(b.x, 20);
    EXPECT_FLOAT_EQ(b.right(), 30);
}

TEST_F(ArrayTest, SeededRotationsRepeatAndFollowTheRowSeed)
{
    auto src = box();
    // All arrays built here share the one box and differ only in row count and seed.
    auto makeArray = [&src](int rows, int seed) {
        auto a = std::make_unique<ArrayShape>();
        a->settings.numCols = 3;
        a->settings.numRows = rows;
        a->settings.randomRotation = true;
        a->settings.randomSeed = seed;
        a->addSourceShapes({src.get()});
        return a;
    };
    auto two = makeArray(2, 7);
    const QList<QList<Matrix2>> first = two->cellList();
    // Regenerating has to restart the random sequence; continuing it would give other angles.
    two->regenerate(true);
    EXPECT_EQ(two->cellList(), first);

    // Row 1 draws from the seed 65536 + 7, starting with column 0. The box is
    // centred on the origin, so the angle alone sets the linear part.
    const quint32 seed = 65536u + 7u;
    QRandomGenerator random(&seed, 1);
    Matrix2 want;
    want.rotate(float(random.generateDouble() * 6.2831855f));
    const Matrix2 &got = first[1][0];
    EXPECT_FLOAT_EQ(got.a, want.a);
    EXPECT_FLOAT_EQ(got.b, want.b);
    // The rotation leaves the row step alone: 4 + 5 = 9.
    EXPECT_FLOAT_EQ(got.f, 9.0f);
    // Row 0 draws from the seed itself, its first draw going to column 1.
    const quint32 rowZero = 7u;
    QRandomGenerator random0(&rowZero, 1);
    Matrix2 want0;
    want0.rotate(float(random0.generateDouble() * 6.2831855f));
    EXPECT_FLOAT_EQ(first[0][1].a, want0.a);
    EXPECT_FLOAT_EQ(first[0][1].b, want0.b);

    // Row 0 does not depend on how many rows follow, so a single-row array with the same seed
    // matches it.
    auto one = makeArray(1, 7);
    EXPECT_EQ(one->cellList()[0], first[0]);
    auto other = makeArray(2, 8);
    // Column 0 of row 0 takes no draw, so column 1 is the first cell in which another seed can
    // show.
    EXPECT_NE(other->cellList()[0][1], first[0][1]);
}

TEST_F(ArrayTest, DependencySourcesCountForBoundsButAreNotCopied)
{
    auto a = box();
    auto dep = box(100, 0);
    ArrayShape array;
    array.settings.numCols = 2;
    array.addSourceShapes({a.get()});
    array.addSourceShape(dep.get(), true, true);
    EXPECT_TRUE(dep->flags.hasMark(ShapeFlags::ArrayDependency));
    {
        Copies copies(array.generatedShapes());
        EXPECT_EQ(copies.list.size(), 1);
    }
    // The dependency reaches 100 + 5 = 105 and is also measured one column on. That step is 15,
    // from the ordinary box's width of 10 plus 5; the distant dependency does not widen it.
    EXPECT_FLOAT_EQ(array.bounds().right(), 105.0f + 15.0f);

    // Added again as an ordinary source, it is copied too.
    array.addSourceShape(dep.get(), true, false);
    EXPECT_FALSE(dep->flags.hasMark(ShapeFlags::ArrayDependency));
    EXPECT_EQ(array.sourceShapes().size(), 2);
    Copies copies(array.generatedShapes());
    EXPECT_EQ(copies.list.size(), 2);
}

TEST_F(ArrayTest, GeneratedShapesHandsOutIndependentCopies)
{
    auto src = box();
    ArrayShape array;
    array.settings.numCols = 3;
    array.addSourceShapes({src.get()});
    Copies first(array.generatedShapes());
    // Both lists are deleted at the end of the test, so a shape present in both would be freed
    // twice.
    Copies second(array.generatedShapes());
    ASSERT_EQ(first.list.size(), 2);
    ASSERT_EQ(second.list.size(), 2);
    for (Shape *s : first.list)
        EXPECT_FALSE(second.list.contains(s));
    EXPECT_TRUE(array.settings.copies.isEmpty());

    // Copies the array still holds go with it.
    auto held = std::make_unique<ArrayShape>();
    held->settings.numCols = 3;
    held->addSourceShapes({src.get()});
    held->regenerate(true);
    // Called directly, rebuild leaves its copies in the settings, where the array owns them.
    ASSERT_TRUE(ArrayBuilder::rebuild(held->settings, false));
    EXPECT_EQ(held->settings.copies.size(), 2);
    held.reset();
    // Left are the box, the first array and two copies in each of the two lists, six in all. The
    // two held copies have gone with their array.
    EXPECT_EQ(Shape::liveShapeCount, 1 + 1 + 2 + 2);
}

TEST_F(ArrayTest, SelectedOnlyCopiesAndMeasuresTheSelectedSources)
{
    // Declared before the boxes because they keep a plain pointer to it.
    CutSetting layer;
    auto a = box();
    auto b = box(0, 50);
    a->layer = &layer;
    b->layer = &layer;
    a->setSelected(true);
    ArrayShape array;
    array.settings.numCols = 2;
    array.addSourceShapes({a.get(), b.get()});
    array.selectedOnly = true;
    Copies copies(array.generatedShapes());
    ASSERT_EQ(copies.list.size(), 1);

    Rect2 out;
    bool valid = false;
    array.addToOutputBounds(Matrix2(), out, valid, false, false);
    ASSERT_TRUE(valid);
    // The unselected box at y = 50 would raise this to 52. The selected one ends at 2, and its
    // copy, 15 further on, ends at x = 20.
    EXPECT_FLOAT_EQ(out.top(), 2.0f);
    EXPECT_FLOAT_EQ(out.right(), 5.0f + 15.0f);
    array.releaseSources();
}

TEST_F(ArrayTest, NeverHitNeverFilledOutputFollowsTheSources)
{
    CutSetting off;
    off.doOutput = false;
    CutSetting on;
    auto a = box();
    auto b = box();
    a->layer = &off;
    b->layer = &off;
    ArrayShape array;
    array.addSourceShapes({a.get(), b.get()});
    Shape *hit = nullptr;
    // The rectangle encloses both boxes completely and still does not count as a hit.
    EXPECT_FALSE(array.intersectsRect(Rect2(-100, -100, 200, 200), true));
    EXPECT_FALSE(array.isNearOutline(Point2(0, 0), 10, &hit, true));
    EXPECT_FALSE(array.isFillable());
    EXPECT_TRUE(array.isLayerHidden());
    EXPECT_EQ(array.toPath(), nullptr);
    EXPECT_FALSE(array.isLayerOutput());
    // One source on an output layer is enough for the array to be output.
    b->layer = &on;
    EXPECT_TRUE(array.isLayerOutput());
    array.releaseSources();
}

TEST_F(ArrayTest, SourceChangesMarkTheArrayDirty)
{
    auto a = box();
    auto b = box();
    ArrayShape array;
    array.settings.numCols = 2;
    array.addSourceShapes({a.get()});
    // Generating clears the mark, so the check after the move shows that the moved source set it
    // again.
    array.regenerate(false);
    EXPECT_FALSE(array.dirty);
    a->translate(Point2(1, 0));
    EXPECT_TRUE(array.dirty);

    array.regenerate(false);
    // The first argument is the source to replace. b is not a source yet, so the call is refused.
    EXPECT_FALSE(array.replaceSourceShape(b.get(), a.get(), true));
    EXPECT_TRUE(array.replaceSourceShape(a.get(), b.get(), false));
    EXPECT_EQ(a->owningArray, nullptr);
    EXPECT_EQ(b->owningArray, &array);
    EXPECT_EQ(array.sourceShapes(), QList<Shape *>{b.get()});
    EXPECT_TRUE(array.dirty); // b's invalidation reached the array
}

TEST_F(ArrayTest, RemovedSourceNoLongerReachesTheArray)
{
    auto removed = box();
    auto kept = box();
    // Held by pointer so that the array can be destroyed while both boxes are still in use.
    auto array = std::make_unique<ArrayShape>();
    array->settings.numCols = 2;
    array->addSourceShapes({kept.get()});
    array->addSourceShape(removed.get(), true, true);
    array->claimSources();
    ASSERT_EQ(removed->owningArray, array.get());
    EXPECT_TRUE(array->removeSourceShape(removed.get(), true));
    EXPECT_EQ(removed->owningArray, nullptr);
    EXPECT_FALSE(removed->flags.hasMark(ShapeFlags::ArrayDependency));
    EXPECT_FALSE(array->removeSourceShape(kept.get(), false));
    EXPECT_FALSE(array->removeSourceShape(kept.get(), false));
    array->addSourceShapes({kept.get()});

    array.reset();
    // Under AddressSanitizer a link left behind is a use after free here.
    EXPECT_EQ(kept->owningArray, nullptr);
    removed->translate(Point2(1, 1));
    kept->translate(Point2(1, 1));
}

TEST_F(ArrayTest, ClonesShareSourcesAndCopyParameters)
{
    auto src = box();
    ArrayShape array;
    array.settings.numCols = 3;
    array.settings.randomSeed = 5;
    // Disagrees with the mirror state, which is off here, so regenerating has something to
    // realign.
    array.mirrorYMemory = 1;
    array.addSourceShapes({src.get()});
    array.regenerate(true);
    // Gives the original copies of its own, so the empty list in the clone shows that they are not
    // taken over.
    ASSERT_TRUE(ArrayBuilder::rebuild(array.settings, false));

    RecordingCloneObserver observer;
    std::unique_ptr<ArrayShape> copy(array.clone(&observer));
    EXPECT_EQ(copy->sourceShapes(), array.sourceShapes());
    EXPECT_EQ(copy->settings.randomSeed, 5);
    EXPECT_EQ(copy->mirrorYMemory, 0); // the original realigned it when it regenerated
    EXPECT_TRUE(copy->settings.copies.isEmpty());
    EXPECT_EQ(copy->settings.placements.size(), 1);
    // The clone lists the same source, but the source still points back to the original.
    EXPECT_EQ(src->owningArray, &array);
    ASSERT_EQ(observer.copies.size(), 1);
    EXPECT_EQ(observer.sources[0], &array);

    std::unique_ptr<ArrayShape> bare(array.cloneWithoutSources());
    EXPECT_TRUE(bare->sourceShapes().isEmpty());
    EXPECT_EQ(bare->settings.numCols, 3);
    EXPECT_EQ(bare->mirrorYMemory, 0);
    // Destroying the clone must not clear the source's link, because that link belongs to the
    // original.
    copy.reset();
    EXPECT_EQ(src->owningArray, &array);
}

TEST_F(ArrayTest, CloneObserverSeesTheCopiesOnlyWithCopyOperations)
{
    auto src = box();
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        // Declared before the array, whose settings keep its address.
        RecordingCloneObserver observer;
        ArrayShape array;
        array.settings.numCols = 3;
        array.settings.cloneObserver = &observer;
        array.settings.copyOperations = on;
        array.addSourceShapes({src.get()});
        Copies copies(array.generatedShapes());
        // The observer must see the very shapes handed to the caller, in the same order, and
        // nothing when the switch is off.
        EXPECT_EQ(observer.copies, on ? copies.list : QList<Shape *>());
        if (on) {
            // Three columns give two copies, both reported as made from the one box.
            EXPECT_EQ(observer.sources, QList<const Shape *>(2, src.get()));
        }
    }
}
