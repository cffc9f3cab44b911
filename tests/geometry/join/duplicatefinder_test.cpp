#include "geometry/join/duplicatefinder.h"

#include "tests/model/shapes/pathfixtures.h"
#include "tests/model/shapes/shapetestsupport.h"
#include "tests/support/fakeprogressdialogs.h"

#include <limits>
#include <memory>
#include <vector>

namespace {

using DuplicateFinderTest = ShapeTest;

// Counts the geometric comparisons it takes part in.
class CountingPath : public PathShape
{
public:
    PathShape *toPath() override
    {
        ++compared;
        return this;
    }
    int compared = 0;
};

std::unique_ptr<CountingPath> countingSquare(float x, float y, float size)
{
    auto p = std::make_unique<CountingPath>();
    for (const Point2 &q : {Point2(x, y), Point2(x + size, y), Point2(x + size, y + size), Point2(x, y + size)})
        p->verts.append(Vert(q.x, q.y));
    for (int i = 0; i < 4; ++i)
        p->prims.append(Prim(Prim::Line, i, (i + 1) % 4));
    return p;
}

QList<Shape *> raw(const std::vector<PathPtr> &paths)
{
    QList<Shape *> out;
    for (const PathPtr &p : paths)
        out.append(p.get());
    return out;
}

} // namespace

TEST_F(DuplicateFinderTest, CopiesPairWithTheFirstOfTheirKind)
{
    FakeProgressDialogs fake;
    std::vector<PathPtr> shapes;
    shapes.push_back(squarePath(0, 0, 10));
    shapes.push_back(squarePath(0, 0, 10, false)); // the same square the other way round
    shapes.push_back(squarePath(20, 0, 10));
    shapes.push_back(squarePath(0.01f, 0, 10));    // within the tolerance
    DuplicateFinder finder;
    finder.inputShapes = raw(shapes);
    QList<Shape *> matches;
    finder.find(0.025f, &matches);
    ASSERT_EQ(finder.duplicates.size(), 2);
    ASSERT_EQ(matches.size(), 2);
    EXPECT_EQ(matches.at(0), matches.at(1));
    EXPECT_FALSE(finder.duplicates.contains(matches.at(0)));
    EXPECT_NE(matches.at(0), shapes.at(2).get());
    for (Shape *d : std::as_const(finder.duplicates))
        EXPECT_NE(d, shapes.at(2).get());

    ASSERT_EQ(fake.dialogs.size(), 1u);
    const FakeDialogRecord &d = fake.dialogs.front();
    EXPECT_EQ(d.label, "Comparing shapes...");
    EXPECT_FALSE(d.cancelButton);
    EXPECT_EQ(d.minimum, 0);
    EXPECT_EQ(d.maximum, 0); // 4 / 8
    EXPECT_EQ(d.minimumWidth, 300);
    EXPECT_EQ(d.minimumDurationMs, 200);

    // Without a matches list only the duplicates come back.
    finder.find(0.025f);
    EXPECT_EQ(finder.duplicates.size(), 2);
}

TEST_F(DuplicateFinderTest, NothingMatchesWithoutTheSameGeometry)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A rectangle and its diagonal cross (four lines from the centre) have
    // the same bounds and the same number of primitives.
    std::vector<PathPtr> shapes;
    shapes.push_back(squarePath(0, 0, 10));
    shapes.push_back(PathPtr(makePath({{5, 5}, {0, 0}, {10, 0}, {10, 10}, {0, 10}},
                                      {line(0, 1), line(0, 2), line(0, 3), line(0, 4)})));
    shapes.push_back(polyPath({{nan, 0}, {1, 1}}, false)); // left out of the sort
    shapes.push_back(polyPath({{nan, 0}, {1, 1}}, false));
    DuplicateFinder finder;
    finder.inputShapes = raw(shapes);
    finder.inputShapes.append(nullptr);
    QList<Shape *> matches;
    finder.find(0.025f, &matches);
    EXPECT_TRUE(finder.duplicates.isEmpty());
    EXPECT_TRUE(matches.isEmpty());

    finder.inputShapes.clear();
    finder.find(0.025f, &matches);
    EXPECT_TRUE(finder.duplicates.isEmpty());
    // A tolerance that is not a number finds nothing and ends.
    finder.inputShapes = raw(shapes);
    finder.find(nan, &matches);
    EXPECT_TRUE(finder.duplicates.isEmpty());
}

TEST_F(DuplicateFinderTest, ShapesTwoTolerancesApartInXAreNeverCompared)
{
    // Tolerance 0.25: span 0.5, exact in binary.
    struct Case
    {
        float dx;
        bool compared;
    };
    const Case cases[] = {{0.5f, false}, {0.4f, true}, {0.0f, true}};
    for (const Case &c : cases) {
        auto a = countingSquare(0, 0, 10);
        auto b = countingSquare(c.dx, 0, 10);
        DuplicateFinder finder;
        finder.inputShapes = {a.get(), b.get()};
        finder.find(0.25f);
        EXPECT_EQ(a->compared > 0, c.compared) << c.dx;
        EXPECT_EQ(finder.duplicates.size(), c.dx == 0.0f ? 1 : 0) << c.dx;
    }
}

TEST_F(DuplicateFinderTest, DialogFollowsTheShrinkingList)
{
    FakeProgressDialogs fake;
    std::vector<PathPtr> shapes;
    for (int i = 0; i < 48; ++i)
        shapes.push_back(squarePath(float(i) * 20, 0, 10));
    for (int i = 0; i < 8; ++i)
        shapes.push_back(squarePath(float(i) * 20, 0, 10));
    DuplicateFinder finder;
    finder.inputShapes = raw(shapes);
    finder.find(0.025f);
    EXPECT_EQ(finder.duplicates.size(), 8);
    ASSERT_EQ(fake.dialogs.size(), 1u);
    const FakeDialogRecord &d = fake.dialogs.front();
    EXPECT_EQ(d.maximum, 56 / 8);
    // One new maximum per copy removed: 55 / 8 ... 48 / 8.
    EXPECT_EQ(d.maximumChanges, (std::vector<int>{6, 6, 6, 6, 6, 6, 6, 6}));
    // A value every 16 shapes (the 48th is compared while 49 are left),
    // then the end.
    EXPECT_EQ(d.values, (std::vector<int>{0, 2, 4, 6, 6}));
}
