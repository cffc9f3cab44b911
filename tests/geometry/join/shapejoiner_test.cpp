#include "geometry/join/shapejoiner.h"

#include "model/layers/cutsetting.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/groupshape.h"
#include "tests/model/undo/undocommandfixture.h"
#include "tests/support/fakeprogressdialogs.h"

#include <functional>
#include <random>
#include <limits>

namespace {

class JoinTest : public UndoCommandTest
{
protected:
    void SetUp() override
    {
        UndoCommandTest::SetUp();
        red.setPaletteEntry(&redEntry);
        blue.setPaletteEntry(&blueEntry);
    }

    PathShape *addLine(Point2 a, Point2 b, CutSetting *layer = nullptr)
    {
        PathShape *p = makePath({{a.x, a.y}, {b.x, b.y}}, {line(0, 1)});
        p->layer = layer;
        document->addShape(p, true);
        return p;
    }

    // Three sides of a 10 mm square and a fourth that stops `gap` short of
    // the start, as four loose lines.
    QList<Shape *> openSquare(float gap)
    {
        return {addLine({0, 0}, {10, 0}), addLine({10, 0}, {10, 10}), addLine({10, 10}, {0, 10}),
                addLine({0, 10}, {0, gap})};
    }

    // The vertex positions along the primitives of a one-part path.
    static QList<Point2> chain(Shape *s)
    {
        PathShape *p = s->toPath();
        QList<Point2> out;
        for (qsizetype i = 0; i < p->prims.size(); ++i) {
            if (i == 0)
                out.append(p->vertexPoint(p->prims.at(i).start));
            out.append(p->vertexPoint(p->prims.at(i).end));
        }
        return out;
    }

    static bool run(const QList<Shape *> &shapes, float tolerance)
    {
        ShapeJoiner joiner;
        joiner.tolerance = tolerance;
        joiner.setShapes(shapes);
        return joiner.joinShapes();
    }

    LayerPaletteEntry redEntry, blueEntry;
    CutSetting red, blue;
};

} // namespace

TEST_F(JoinTest, LinesEndToEndBecomeOnePathInOneUndoStep)
{
    // Listed so that the first join's result must be joined again at once.
    PathShape *a = addLine({0, 0}, {10, 0});
    PathShape *c = addLine({20.01f, 0.01f}, {20, 10});
    PathShape *b = addLine({10.02f, 0}, {20, 0});
    const QList<Shape *> before = order();
    EXPECT_TRUE(run({a, c, b}, 0.05f));

    const QList<Shape *> now = order();
    ASSERT_EQ(now.size(), 1);
    PathShape *joined = now.first()->toPath();
    EXPECT_EQ(joined->prims.size(), 3);
    EXPECT_FALSE(joined->isClosed());
    EXPECT_EQ(selection.shapes, now);
    EXPECT_EQ(history().undoName(), "Join shapes");
    EXPECT_EQ(childNames(static_cast<UndoNode *>(history().undoList.head)),
              (QStringList{"Delete selection", "Add new shapes", "Select object"}));

    history().undo();
    EXPECT_EQ(order(), before);
    EXPECT_EQ(chain(b), (QList<Point2>{{10.02f, 0}, {20, 0}}));
    history().redo();
    EXPECT_EQ(order().size(), 1);
}

TEST_F(JoinTest, AShapeListedTwiceIsMergedOnce)
{
    PathShape *a = addLine({0, 0}, {10, 0});
    PathShape *b = addLine({10, 0}, {20, 0});
    EXPECT_TRUE(run({a, b, a}, 0.25f));
    ASSERT_EQ(order().size(), 1);
    EXPECT_EQ(order().first()->toPath()->prims.size(), 2);
    history().undo();
    EXPECT_EQ(order(), (QList<Shape *>{a, b}));
}

TEST_F(JoinTest, TheStraightestContinuationWinsAtEqualDistance)
{
    PathShape *a = addLine({0, 0}, {10, 0});
    PathShape *turn = addLine({10, 0}, {10, 10});
    PathShape *straight = addLine({10, 0}, {20, 0});
    EXPECT_TRUE(run({a, turn, straight}, 0.25f));
    const QList<Shape *> now = order();
    ASSERT_EQ(now.size(), 2);
    EXPECT_TRUE(now.contains(turn));
    Shape *joined = now.at(now.indexOf(turn) == 0 ? 1 : 0);
    QList<Point2> points = chain(joined);
    if (points.first() != Point2(0, 0))
        std::reverse(points.begin(), points.end());
    EXPECT_EQ(points, (QList<Point2>{{0, 0}, {10, 0}, {20, 0}}));
}

TEST_F(JoinTest, AFullTieGoesToTheEarlierPathOfTheList)
{
    // Both continue straight on from the same point: equal distance and
    // score, so only the list order can decide, and it must do so the same
    // way every time.
    for (const bool longFirst : {true, false}) {
        SCOPED_TRACE(longFirst ? "long line listed first" : "short line listed first");
        auto *a = makePath({{0, 0}, {10, 0}}, {line(0, 1)});
        auto *longer = makePath({{10, 0}, {30, 0}}, {line(0, 1)});
        auto *shorter = makePath({{10, 0}, {15, 0}}, {line(0, 1)});
        ShapeJoiner joiner;
        joiner.recordUndo = false;
        joiner.showProgress = false;
        joiner.tolerance = 0.01f;
        joiner.setShapes(longFirst ? QList<Shape *>{a, longer, shorter}
                                   : QList<Shape *>{a, shorter, longer});
        EXPECT_TRUE(joiner.joinShapes());
        ASSERT_EQ(joiner.resultList.size(), 2);
        Shape *left = longFirst ? shorter : longer;
        ASSERT_TRUE(joiner.resultList.contains(left));
        Shape *joined = joiner.resultList.at(joiner.resultList.indexOf(left) == 0 ? 1 : 0);
        QList<Point2> points = chain(joined);
        if (points.first() != Point2(0, 0))
            std::reverse(points.begin(), points.end());
        EXPECT_EQ(points, (QList<Point2>{{0, 0}, {10, 0}, {longFirst ? 30.0f : 15.0f, 0}}));
        qDeleteAll(joiner.resultList);
    }
}

TEST_F(JoinTest, NothingToJoinChangesNothingAndRecordsNothing)
{
    struct Case
    {
        const char *what;
        std::function<QList<Shape *>()> make;
        float tolerance = 0.25f;
    };
    const Case cases[] = {
        {"empty", [] { return QList<Shape *>{}; }},
        {"different layers",
         [this] { return QList<Shape *>{addLine({0, 0}, {10, 0}, &red), addLine({10, 0}, {20, 0}, &blue)}; }},
        {"too far apart", [this] { return QList<Shape *>{addLine({0, 0}, {10, 0}), addLine({10.3f, 0}, {20, 0})}; }},
        {"closed paths", [this] {
             PathShape *sq = addSquare(0);
             return QList<Shape *>{sq, addSquare(0.5f)};
         }},
        {"locked", [this] {
             PathShape *p = addLine({0, 0}, {10, 0});
             p->setLocked(true);
             return QList<Shape *>{p, addLine({10, 0}, {20, 0})};
         }},
        {"tolerance not a number",
         [this] {
             // Its gap is far too long, but NaN compares false with every length.
             PathShape *open = makePath({{10, 0}, {20, 0}, {0, 5}}, {line(0, 1), line(1, 2)});
             document->addShape(open, true);
             return QList<Shape *>{addLine({0, 0}, {10, 0}), open};
         },
         std::numeric_limits<float>::quiet_NaN()},
    };
    for (const Case &c : cases) {
        const QList<Shape *> shapes = c.make();
        const QList<Shape *> before = order();
        QList<qsizetype> prims;
        for (Shape *s : before)
            prims.append(s->toPath()->prims.size());
        EXPECT_TRUE(run(shapes, c.tolerance)) << c.what;
        EXPECT_EQ(order(), before) << c.what;
        EXPECT_FALSE(history().canUndo()) << c.what;
        for (qsizetype k = 0; k < before.size(); ++k)
            EXPECT_EQ(before.at(k)->toPath()->prims.size(), prims.at(k)) << c.what;
        document.reset(new ProjectDocument);
        appState().document = document.get();
    }
}

TEST_F(JoinTest, GroupMembersAreNotReplaced)
{
    auto *group = new GroupShape;
    PathShape *member = makePath({{10, 0}, {20, 0}}, {line(0, 1)});
    group->addChild(member, true);
    document->addShape(group, true);
    PathShape *loose = addLine({0, 0}, {10, 0});
    EXPECT_TRUE(run({group, loose}, 0.25f));
    EXPECT_EQ(order(), (QList<Shape *>{group, loose}));
    EXPECT_EQ(group->firstChild(), member);
    EXPECT_FALSE(history().canUndo());
}

TEST_F(JoinTest, RemainingGapsClose)
{
    // Ends within 0.0025 after joining: the join itself closes the path.
    // Farther, but within the tolerance: the gap closing adds a line.
    struct Case
    {
        float gap;
        qsizetype prims;
    };
    for (const Case &c : {Case{0.001f, 4}, Case{0.01f, 5}}) {
        EXPECT_TRUE(run(openSquare(c.gap), 0.05f));
        const QList<Shape *> now = order();
        ASSERT_EQ(now.size(), 1) << c.gap;
        EXPECT_TRUE(now.first()->isClosed()) << c.gap;
        EXPECT_EQ(now.first()->toPath()->prims.size(), c.prims) << c.gap;
        history().undo();
        EXPECT_EQ(order().size(), 4) << c.gap;
        history().clear();
        document.reset(new ProjectDocument);
        appState().document = document.get();
    }

    // A path that joins nothing still has its gap closed, undoably.
    PathShape *p = makePath({{0, 0}, {10, 0}, {10, 10}, {0, 0.01f}},
                            {line(0, 1), line(1, 2), line(2, 3)});
    document->addShape(p, true);
    EXPECT_TRUE(run({p}, 0.05f));
    EXPECT_TRUE(p->isClosed());
    EXPECT_EQ(history().undoName(), "Join shapes");
    history().undo();
    EXPECT_FALSE(p->isClosed());
    EXPECT_EQ(p->prims.size(), 3);
    history().redo();
    EXPECT_TRUE(p->isClosed());
}

TEST_F(JoinTest, CopiesAreJoinedInBatchesOfTheirOwn)
{
    // Two copies of a line and a third line at its end. The copy goes alone,
    // its original with the third line; the final pass joins the copy to
    // that result, so the path starts at the copy's far end.
    PathShape *l1 = addLine({0, 0}, {10, 0});
    PathShape *l2 = addLine({0, 0}, {10, 0});
    PathShape *l3 = addLine({10, 0}, {20, 0});
    EXPECT_TRUE(run({l1, l2, l3}, 0.25f));
    const QList<Shape *> now = order();
    ASSERT_EQ(now.size(), 1);
    EXPECT_EQ(chain(now.first()), (QList<Point2>{{10, 0}, {0, 0}, {10, 0}, {20, 0}}));
}

// Copies of two lines that meet, the lines themselves and a far pair: the
// copies join in their batch, the lines in theirs, the far pair too, then
// the final pass. Cancelled in the second batch, before or after its first
// join, every path made so far goes; run to the end, undo puts every line
// back in its place and redo joins them again.
TEST_F(JoinTest, CopiesCancelledOrUndoneLeaveTheDocumentAsItWas)
{
    for (const int cancelAt : {2, 4, -1}) {
        addLine({0, 0}, {10, 0});
        addLine({10, 0}, {20, 0});
        addLine({0, 0}, {10, 0});
        addLine({10, 0}, {20, 0});
        addLine({50, 50}, {60, 50});
        addLine({60, 50}, {70, 50});
        const QList<Shape *> before = order();
        FakeProgressDialogs fake(cancelAt);
        ShapeJoiner joiner;
        joiner.progressIntervalMs = 0;
        joiner.setShapes(before);
        const bool finished = joiner.joinShapes();
        EXPECT_TRUE(joiner.newShapes.isEmpty()) << cancelAt;
        EXPECT_TRUE(joiner.consumedShapes.isEmpty()) << cancelAt;
        if (cancelAt >= 0) {
            EXPECT_FALSE(finished) << cancelAt;
            EXPECT_EQ(order(), before) << cancelAt;
            EXPECT_FALSE(history().canUndo()) << cancelAt;
            EXPECT_EQ(Shape::liveShapeCount, 6) << cancelAt;
        } else {
            EXPECT_TRUE(finished);
            const QList<Shape *> joined = order();
            EXPECT_EQ(joined.size(), 2);
            history().undo();
            EXPECT_EQ(order(), before);
            history().redo();
            EXPECT_EQ(order(), joined);
        }
        history().clear();
        document.reset(new ProjectDocument);
        appState().document = document.get();
    }
}

TEST_F(JoinTest, DialogAndCancelling)
{
    PathShape *a = addLine({0, 0}, {10, 0});
    PathShape *b = addLine({10, 0}, {20, 0});
    PathShape *far = addLine({50, 50}, {60, 50});
    const QList<Shape *> before = order();

    // The first two are joined at index 0; the cancel comes at index 2, so
    // the joined path made so far must go again.
    FakeProgressDialogs fake(2);
    ShapeJoiner joiner;
    joiner.progressIntervalMs = 0;
    joiner.setShapes({a, b, far});
    EXPECT_FALSE(joiner.joinShapes());
    EXPECT_EQ(order(), before);
    EXPECT_FALSE(history().canUndo());
    EXPECT_TRUE(joiner.newShapes.isEmpty());
    EXPECT_TRUE(joiner.consumedShapes.isEmpty());
    EXPECT_EQ(Shape::liveShapeCount, 3);

    ASSERT_FALSE(fake.dialogs.empty());
    const FakeDialogRecord &d = fake.dialogs.back();
    EXPECT_EQ(d.context, "JoinShapes");
    EXPECT_EQ(d.label, "Join Lines");
    EXPECT_TRUE(d.cancelButton);
    EXPECT_EQ(d.minimum, 0);
    EXPECT_EQ(d.maximum, 3);
    EXPECT_EQ(d.minimumWidth, 300);
    EXPECT_EQ(d.minimumDurationMs, 100);
    EXPECT_EQ(d.values, (std::vector<int>{0, 0, 0, 2}));

    // Without show progress no dialog is asked for.
    FakeProgressDialogs quiet;
    ShapeJoiner silent;
    silent.showProgress = false;
    silent.setShapes({a, b});
    EXPECT_TRUE(silent.joinShapes());
    for (const FakeDialogRecord &r : quiet.dialogs)
        EXPECT_NE(r.label, "Join Lines");
}

TEST_F(JoinTest, WithoutUndoTheResultIsHandedBackAndMergedInputsDeleted)
{
    // The DXF import's form: the paths are the caller's, not the document's.
    auto *a = makePath({{0, 0}, {10, 0}}, {line(0, 1)});
    auto *b = makePath({{10, 0}, {20, 0}}, {line(0, 1)});
    auto *alone = makePath({{0, 5}, {10, 5}}, {line(0, 1)});
    ShapeJoiner joiner;
    joiner.recordUndo = false;
    joiner.showProgress = false;
    joiner.tolerance = 0.01f;
    joiner.setShapes({a, b, alone});
    EXPECT_TRUE(joiner.joinShapes());
    EXPECT_FALSE(history().canUndo());
    ASSERT_EQ(joiner.resultList.size(), 2);
    EXPECT_TRUE(joiner.resultList.contains(alone));
    EXPECT_EQ(Shape::liveShapeCount, 2); // a and b are gone
    EXPECT_TRUE(joiner.newShapes.isEmpty());
    qDeleteAll(joiner.resultList);
}

TEST_F(JoinTest, JoinedSourcesStayInTheirArray)
{
    PathShape *a = addLine({0, 0}, {10, 0});
    PathShape *b = addLine({10, 0}, {20, 0});
    auto *array = new ArrayShape;
    array->addSourceShapes({a, b});
    document->addShape(array, true);
    EXPECT_TRUE(run({a, b}, 0.25f));
    const QList<Shape *> sources = array->sourceShapes();
    ASSERT_EQ(sources.size(), 1);
    EXPECT_EQ(sources.first()->toPath()->prims.size(), 2);
    EXPECT_EQ(sources.first()->owningArray, array);
    history().undo();
    const QList<Shape *> restored = array->sourceShapes();
    EXPECT_EQ(QSet<Shape *>(restored.begin(), restored.end()), (QSet<Shape *>{a, b}));
    EXPECT_EQ(restored.size(), 2);
}

// Cells sized to a large batch find exactly the partners of the 64 x 64
// grid: the same random lines (on a lattice, so that ends meet, tie, sit
// at the tolerance and lie on top of each other, in two layers) join into
// the same paths, in the same order, either way.
TEST_F(JoinTest, CellsSizedToTheBatchJoinAsTheFixedGrid)
{
    std::mt19937 rng(5);
    for (int round = 0; round < 3; ++round) {
        const int count = 4500 + round * 1500; // more paths than 64 x 64 cells
        std::uniform_int_distribution<int> lattice(0, 120 + 60 * round);
        QList<Point2> ends;
        QList<int> layers;
        for (int i = 0; i < count; ++i) {
            const Point2 a(float(lattice(rng)) * 0.5f, float(lattice(rng)) * 0.5f);
            const float step = rng() % 4 == 0 ? 0.25f : 0.5f; // some gaps right at the tolerance
            const Point2 b(a.x + step * float(int(rng() % 5) - 2), a.y + step * float(int(rng() % 5) - 2));
            ends << a << b;
            layers << int(rng() % 2);
            if (rng() % 10 == 0) { // a copy on top
                ends << a << b;
                layers << layers.last();
            }
        }
        QList<QList<Point2>> joined[2];
        for (int fixed = 0; fixed < 2; ++fixed) {
            QList<Shape *> lines;
            for (qsizetype i = 0; i < layers.size(); ++i) {
                auto *p = makePath({{ends[2 * i].x, ends[2 * i].y}, {ends[2 * i + 1].x, ends[2 * i + 1].y}},
                                   {line(0, 1)});
                p->layer = layers[i] ? &red : &blue;
                lines.append(p);
            }
            ShapeJoiner joiner;
            joiner.recordUndo = false;
            joiner.showProgress = false;
            joiner.fixedEndGrid = fixed == 1;
            joiner.setShapes(lines);
            ASSERT_TRUE(joiner.joinShapes());
            for (Shape *s : std::as_const(joiner.resultList)) {
                QList<Point2> walk;
                for (const Prim &p : s->toPath()->prims)
                    walk << s->toPath()->vertexPoint(p.start) << s->toPath()->vertexPoint(p.end);
                joined[fixed].append(walk);
            }
            qDeleteAll(joiner.resultList);
        }
        EXPECT_LT(joined[0].size(), layers.size()); // lines were joined
        EXPECT_EQ(joined[0], joined[1]) << "round " << round;
    }
}

namespace {

// The join of one batch as the Part writes it, without cells: at every
// index every live partner's ends are measured, the partners in list order.
// Lines only, no transform: the free ends are the chain's two ends, each
// facing along its own line.
QList<Shape *> plainJoin(const QList<Shape *> &input, float tolerance, QList<Shape *> &made)
{
    QList<Shape *> out = input;
    std::vector<char> closed;
    for (Shape *s : out)
        closed.push_back(s->isClosed() ? 1 : 0);
    struct End
    {
        Point2 point, toward;
    };
    auto endsOf = [](Shape *s, End e[2]) {
        PathShape *p = s->toPath();
        int first = 0, previous = 0;
        if (p->prims.isEmpty() || !p->findPartBreak(first, previous))
            return false;
        e[0] = {p->vertexPoint(p->prims.at(previous).end), p->vertexPoint(p->prims.at(previous).start)};
        e[1] = {p->vertexPoint(p->prims.at(first).start), p->vertexPoint(p->prims.at(first).end)};
        return true;
    };
    for (qsizetype i = 0; i < out.size();) {
        Shape *a = out.at(i);
        End ea[2];
        if (!a || closed[size_t(i)] || !endsOf(a, ea)) {
            ++i;
            continue;
        }
        double best = tolerance;
        float bestScore = 1e23f;
        qsizetype winner = -1;
        for (const End &end : ea) {
            Point2 along = end.point - end.toward;
            along.normalize();
            for (qsizetype j = 0; j < out.size(); ++j) {
                Shape *b = out.at(j);
                End eb[2];
                if (!b || j == i || b->layer != a->layer || !endsOf(b, eb))
                    continue;
                for (const End &other : eb) {
                    const double dx = double(end.point.x) - other.point.x;
                    const double dy = double(end.point.y) - other.point.y;
                    const double d = std::sqrt(dx * dx + dy * dy);
                    if (!(d <= best))
                        continue;
                    Point2 into = other.toward - other.point;
                    into.normalize();
                    const float score = 1.0f - (along.x * into.x + along.y * into.y);
                    if (d < best || score < bestScore) {
                        best = d;
                        bestScore = score;
                        winner = j;
                    }
                }
            }
        }
        PathShape *joined = winner < 0 ? nullptr
                                       : a->toPath()->joinWith(out.at(winner)->toPath(),
                                                               std::nextafter(float(best), 1e30f),
                                                               ShapeJoiner::kCloseTolerance);
        if (!joined) {
            ++i;
            continue;
        }
        made.append(joined);
        out[i] = joined;
        out[winner] = nullptr;
        closed[size_t(i)] = joined->isClosed() ? 1 : 0;
    }
    QList<Shape *> kept;
    for (Shape *s : std::as_const(out))
        if (s) {
            s->toPath()->closeGaps(tolerance, false);
            kept.append(s);
        }
    return kept;
}

QList<Point2> walkOf(Shape *s)
{
    QList<Point2> walk;
    for (const Prim &p : s->toPath()->prims)
        walk << s->toPath()->vertexPoint(p.start) << s->toPath()->vertexPoint(p.end);
    return walk;
}

} // namespace

// The joiner finds the partners the plain search of every path finds: random
// lines on a lattice (ends that meet, tie and sit at the tolerance, in two
// layers, none a copy of another) join into the same paths in the same order.
TEST_F(JoinTest, CellsJoinAsThePlainSearchOfEveryPath)
{
    std::mt19937 rng(9);
    for (int round = 0; round < 3; ++round) {
        const int count = 600 + round * 2300; // the last more than 64 x 64 cells
        std::uniform_int_distribution<int> lattice(0, 40 + 40 * round);
        std::vector<std::pair<Point2, Point2>> lines;
        QList<int> layers;
        QSet<QList<float>> seen;
        while (int(lines.size()) < count) {
            const Point2 a(float(lattice(rng)) * 0.5f, float(lattice(rng)) * 0.5f);
            const float step = rng() % 4 == 0 ? 0.25f : 0.5f;
            const Point2 b(a.x + step * float(int(rng() % 5) - 2), a.y + step * float(int(rng() % 5) - 2));
            // Copies would be set apart before joining; the plain search
            // does not do that.
            const bool forward = std::make_pair(a.x, a.y) < std::make_pair(b.x, b.y);
            const QList<float> key = forward ? QList<float>{a.x, a.y, b.x, b.y} : QList<float>{b.x, b.y, a.x, a.y};
            if (a == b || seen.contains(key))
                continue;
            seen.insert(key);
            lines.push_back({a, b});
            layers << int(rng() % 2);
        }
        QList<QList<Point2>> joined[2];
        for (int plain = 0; plain < 2; ++plain) {
            QList<Shape *> input;
            for (size_t i = 0; i < lines.size(); ++i) {
                auto *p = makePath({{lines[i].first.x, lines[i].first.y}, {lines[i].second.x, lines[i].second.y}},
                                   {line(0, 1)});
                p->layer = layers[qsizetype(i)] ? &red : &blue;
                input.append(p);
            }
            QList<Shape *> result;
            if (plain) {
                QList<Shape *> made;
                result = plainJoin(input, ShapeJoiner::kDefaultTolerance, made);
                for (Shape *s : std::as_const(input))
                    if (!result.contains(s))
                        delete s;
                for (Shape *s : std::as_const(made))
                    if (!result.contains(s))
                        delete s;
            } else {
                ShapeJoiner joiner;
                joiner.recordUndo = false;
                joiner.showProgress = false;
                joiner.setShapes(input);
                ASSERT_TRUE(joiner.joinShapes());
                result = joiner.resultList;
            }
            for (Shape *s : std::as_const(result))
                joined[plain].append(walkOf(s));
            qDeleteAll(result);
        }
        EXPECT_LT(joined[0].size(), qsizetype(lines.size())); // lines were joined
        EXPECT_EQ(joined[0], joined[1]) << "round " << round;
    }
}

// A part that ends on a vertex of its own, lying where the path starts: the
// path's free ends are both that point (its parts break between those two
// vertices), it is found there and joined there, whichever path searches
// first, and no vertex of either path moves except onto the join.
TEST_F(JoinTest, APathWhosePartsMeetOnCoincidentVerticesJoinsAtThatPoint)
{
    // (0,0)->(10,0), then (20,0)->(0,0) on a vertex of its own.
    auto twoParts = [] { return makePath({{0, 0}, {10, 0}, {20, 0}, {0, 0}}, {line(0, 1), line(2, 3)}); };
    auto segment = [](Point2 a, Point2 b) { return makePath({{a.x, a.y}, {b.x, b.y}}, {line(0, 1)}); };
    // The same along y: two paths whose free ends all lie at (0,0).
    auto upright = [] { return makePath({{0, 0}, {0, 10}, {0, 20}, {0, 0}}, {line(0, 1), line(2, 3)}); };
    struct Case
    {
        const char *name;
        std::function<QList<Shape *>()> input;
        QList<Point2> walk; // start and end of each primitive
    };
    const Case cases[] = {
        // The line searches first: the two-part path follows it as it is.
        {"line then two parts", [&] { return QList<Shape *>{segment({-5, 0}, {0, 0}), twoParts()}; },
         {{-5, 0}, {0, 0}, {0, 0}, {10, 0}, {20, 0}, {0, 0}}},
        // The two-part path searches first, from its start: it is reversed,
        // ending at (0,0), and the line follows reversed from there.
        {"two parts then line", [&] { return QList<Shape *>{twoParts(), segment({-5, 0}, {0, 0})}; },
         {{0, 0}, {20, 0}, {10, 0}, {0, 0}, {0, 0}, {-5, 0}}},
        // Two such paths: each has its ends only at (0,0).
        {"two such paths", [&] { return QList<Shape *>{twoParts(), upright()}; },
         {{0, 0}, {20, 0}, {10, 0}, {0, 0}, {0, 0}, {0, 10}, {0, 20}, {0, 0}}},
    };
    for (const Case &c : cases) {
        ShapeJoiner joiner;
        joiner.recordUndo = false;
        joiner.showProgress = false;
        joiner.setShapes(c.input());
        ASSERT_TRUE(joiner.joinShapes()) << c.name;
        EXPECT_EQ(joiner.resultList.size(), 1) << c.name;
        if (!joiner.resultList.isEmpty()) {
            EXPECT_EQ(walkOf(joiner.resultList.first()), c.walk) << c.name;
        }
        qDeleteAll(joiner.resultList);
    }
}
