#include "geometry/join/duplicatefinder.h"

#include "tests/model/shapes/pathfixtures.h"
#include "tests/model/shapes/shapetestsupport.h"
#include "tests/support/fakeprogressdialogs.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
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

    // A line on one point, then primitives without vertices at the same
    // (empty) bounds: compared, never matched, nothing read past the list.
    auto point = std::make_unique<PathShape>();
    point->verts.append(Vert(0, 0));
    point->prims.append(line(0, 0));
    auto hollow = std::make_unique<PathShape>();
    hollow->prims.append(line(0, 0));
    finder.inputShapes = {point.get(), hollow.get()};
    finder.find(0.025f, &matches);
    EXPECT_TRUE(finder.duplicates.isEmpty());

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

// The search as the Part writes it: sorted entries, the inner loop ended by
// x, each candidate compared through PathShape::isDuplicateOf.
void plainFind(const QList<Shape *> &input, float tolerance, QList<Shape *> &dups, QList<Shape *> &matches)
{
    struct E
    {
        Rect2 box;
        Shape *shape;
    };
    std::vector<E> entries;
    for (Shape *s : input) {
        const Rect2 b = s->bounds();
        if (std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.width) && std::isfinite(b.height))
            entries.push_back({b, s});
    }
    std::sort(entries.begin(), entries.end(), [](const E &a, const E &b) {
        if (a.box.x != b.box.x)
            return a.box.x > b.box.x;
        if (a.box.y != b.box.y)
            return a.box.y > b.box.y;
        if (a.box.width != b.box.width)
            return a.box.width > b.box.width;
        return a.box.height > b.box.height;
    });
    const float span = 2.0f * tolerance;
    for (size_t i = 0; i + 1 < entries.size(); ++i)
        for (size_t j = i + 1; j < entries.size(); ++j) {
            const E &a = entries[i], &b = entries[j];
            if (std::abs(a.box.x - b.box.x) >= span)
                break;
            if (std::abs(a.box.y - b.box.y) >= span
                || Point2(a.box.width - b.box.width, a.box.height - b.box.height).length() >= span)
                continue;
            PathShape *pa = a.shape->toPath(), *pb = b.shape->toPath();
            if (!pa || !pb || !pa->isDuplicateOf(pb, tolerance))
                continue;
            dups.append(b.shape);
            matches.append(a.shape);
            entries.erase(entries.begin() + std::ptrdiff_t(j--));
        }
}

// Copies exact, within and beyond the tolerance, run backwards, started
// elsewhere, moved by a transform instead of their vertices, curved, and
// look-alikes with the same bounds: the search pairs them exactly as the
// plain one does.
TEST_F(DuplicateFinderTest, MatchesThePlainSearchOnRandomShapes)
{
    std::mt19937 rng(3);
    for (int round = 0; round < 6; ++round) {
        std::vector<std::unique_ptr<Shape>> owned;
        std::uniform_int_distribution<int> lattice(0, 12);
        for (int i = 0; i < 150 + 50 * round; ++i) {
            const float x = float(lattice(rng)), y = float(lattice(rng)), size = float(1 + rng() % 3);
            PathPtr p;
            switch (rng() % 4) {
            case 0:
                p = squarePath(x, y, size, rng() % 2 == 0);
                break;
            case 1:
                p = polyPath({{x, y}, {x + size, y + size}, {x, y + size}, {x + size, y}}, true); // a cross
                break;
            case 2:
                p = polyPath({{x, y}, {x + size, y}, {x, y + size}}, rng() % 2 == 0);
                break;
            default:
                p = std::make_unique<PathShape>();
                appendCubic(*p, {x, y}, {x + 1, y + size}, {x + size, y + 1}, {x + size, y + size});
                break;
            }
            const int copies = int(rng() % 3);
            for (int c = 0; c < copies; ++c) {
                PathPtr q(p->clone());
                const float nudge = (rng() % 3) * 0.01f; // 0, 0.01 or 0.02 against 0.025
                switch (rng() % 4) {
                case 0:
                    for (Vert &v : q->verts) {
                        v.x += nudge;
                        v.c0x += nudge;
                        v.c1x += nudge;
                    }
                    break;
                case 1:
                    q->reverse();
                    break;
                case 2:
                    if (q->prims.size() > 1)
                        q->rotateStartTo(1);
                    break;
                default:
                    for (Vert &v : q->verts) {
                        v.x -= 1.0f;
                        v.c0x -= 1.0f;
                        v.c1x -= 1.0f;
                    }
                    q->setTransform(Matrix2::fromTranslation(Point2(1.0f + nudge, 0.0f)));
                    break;
                }
                owned.push_back(std::move(q));
            }
            owned.push_back(std::move(p));
        }
        owned.push_back(std::make_unique<PathShape>()); // nothing to compare
        std::shuffle(owned.begin(), owned.end(), rng);
        QList<Shape *> input;
        for (const auto &s : owned)
            input.append(s.get());
        for (float tolerance : {0.025f, 0.005f}) {
            QList<Shape *> plainDups, plainMatches, matches;
            plainFind(input, tolerance, plainDups, plainMatches);
            DuplicateFinder finder;
            finder.inputShapes = input;
            finder.find(tolerance, &matches);
            EXPECT_FALSE(plainDups.isEmpty());
            EXPECT_EQ(finder.duplicates, plainDups) << "round " << round << " tolerance " << tolerance;
            EXPECT_EQ(matches, plainMatches) << "round " << round;
        }
    }
}

// Shapes at scattered places (short runs of equal x) around the origin, where
// the plain search meets: copies stacked a dozen deep, a fan of shapes whose x
// lie closer than the tolerance, paths longer than the search keeps at hand,
// and two squares at the origin. The search pairs them exactly as the plain one.
TEST_F(DuplicateFinderTest, MatchesThePlainSearchOnScatteredShapes)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> place(-20.0f, 20.0f);
    const auto polygon = [](float x, float y, int corners) {
        auto p = std::make_unique<PathShape>();
        for (int k = 0; k < corners; ++k) {
            const float a = 6.2831853f * float(k) / float(corners);
            p->verts.append(Vert(x + std::cos(a), y + std::sin(a)));
        }
        for (int k = 0; k < corners; ++k)
            p->prims.append(Prim(Prim::Line, k, (k + 1) % corners));
        return p;
    };
    for (int round = 0; round < 4; ++round) {
        std::vector<std::unique_ptr<Shape>> owned;
        const auto copies = [&](const PathShape &p, int count) {
            for (int c = 0; c < count; ++c) {
                PathPtr q(p.clone());
                if (rng() % 3 == 0)
                    q->reverse();
                owned.push_back(std::move(q));
            }
        };
        for (int i = 0; i < 300; ++i) {
            const float x = place(rng), y = place(rng);
            PathPtr p = rng() % 2 ? squarePath(x, y, 1.0f + float(rng() % 4)) : polygon(x, y, 3 + int(rng() % 5));
            copies(*p, int(rng() % 3));
            owned.push_back(std::move(p));
        }
        PathPtr stacked = squarePath(place(rng), place(rng), 2.0f);
        copies(*stacked, 12);
        owned.push_back(std::move(stacked));
        // 30 squares 0.001 apart in x, 3 mm apart in y: one long x window.
        const float fanX = place(rng);
        for (int k = 0; k < 30; ++k) {
            PathPtr p = squarePath(fanX + 0.001f * float(k), 3.0f * float(k), 1.0f);
            if (k % 5 == 0)
                copies(*p, 1);
            owned.push_back(std::move(p));
        }
        PathPtr round100 = polygon(place(rng), place(rng), 100);
        copies(*round100, 2);
        owned.push_back(std::move(round100));
        for (float zero : {0.0f, -0.0f})
            owned.push_back(squarePath(zero, zero, 1.0f));
        std::shuffle(owned.begin(), owned.end(), rng);
        QList<Shape *> input;
        for (const auto &s : owned)
            input.append(s.get());
        QList<Shape *> plainDups, plainMatches, matches;
        plainFind(input, 0.025f, plainDups, plainMatches);
        DuplicateFinder finder;
        finder.inputShapes = input;
        finder.find(0.025f, &matches);
        EXPECT_GT(plainDups.size(), 300 / 2) << round;
        EXPECT_EQ(finder.duplicates, plainDups) << "round " << round;
        EXPECT_EQ(matches, plainMatches) << "round " << round;
    }
}
