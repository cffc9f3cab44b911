#include "geometry/boolean/shapecut.h"

#include "model/shapes/pathshape.h"
#include "tests/model/shapes/pathfixtures.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// The joining rule as written: scan the pairs (i, j), i before j, join the
// first pair that joins into place i, drop j, and scan again from the start
// until a whole scan joins nothing.
void joinByScanningEveryPair(QList<PathShape *> &pieces)
{
    for (bool joined = true; joined;) {
        joined = false;
        for (qsizetype i = 0; i < pieces.size() && !joined; ++i)
            for (qsizetype j = i + 1; j < pieces.size() && !joined; ++j) {
                PathShape *both = pieces.at(i)->joinWith(pieces.at(j), ShapeCut::kJoinGap, ShapeCut::kJoinClose);
                if (!both)
                    continue;
                delete pieces.at(i);
                delete pieces.at(j);
                pieces[i] = both;
                pieces.removeAt(j);
                joined = true;
            }
    }
}

using Polyline = std::vector<Point2>;

QList<PathShape *> piecesOf(const std::vector<Polyline> &runs)
{
    QList<PathShape *> out;
    for (const Polyline &run : runs) {
        auto *p = new PathShape;
        for (const Point2 &q : run)
            p->verts.append(Vert(q.x, q.y));
        for (int i = 0; i + 1 < int(run.size()); ++i)
            p->prims.append(Prim(Prim::Line, i, i + 1));
        out.append(p);
    }
    return out;
}

// Vertices in primitive order with the primitives' vertex numbers: two
// lists are the same pieces when these agree exactly.
QString describe(const QList<PathShape *> &pieces)
{
    QString out;
    for (const PathShape *p : pieces) {
        out += QStringLiteral("[");
        for (const Prim &q : p->prims) {
            const Vert &a = p->verts.at(q.start);
            const Vert &b = p->verts.at(q.end);
            out += QStringLiteral("%1:(%2,%3)-%4:(%5,%6) ")
                       .arg(q.start)
                       .arg(double(a.x), 0, 'g', 9)
                       .arg(double(a.y), 0, 'g', 9)
                       .arg(q.end)
                       .arg(double(b.x), 0, 'g', 9)
                       .arg(double(b.y), 0, 'g', 9);
        }
        out += QStringLiteral("]\n");
    }
    return out;
}

void expectSamePieces(const std::vector<Polyline> &runs)
{
    QList<PathShape *> indexed = piecesOf(runs);
    QList<PathShape *> scanned = piecesOf(runs);
    ShapeCut::joinPieces(indexed);
    joinByScanningEveryPair(scanned);
    EXPECT_EQ(describe(indexed), describe(scanned));
    qDeleteAll(indexed);
    qDeleteAll(scanned);
}

} // namespace

// Which pair joins first decides where a joined piece starts and which way
// it runs, so each case is laid out to make the order show.
TEST(ShapeCutJoin, JoinsThePairsInTheOrderOfAScanOverEveryPair)
{
    const struct
    {
        const char *name;
        std::vector<Polyline> runs;
    } cases[] = {
        {"nothing meets", {{{0, 0}, {1, 0}}, {{2, 0}, {3, 0}}, {{4, 0}, {5, 1}}}},
        {"a chain listed backwards",
         {{{3, 0}, {4, 0}}, {{2, 0}, {3, 0}}, {{1, 0}, {2, 0}}, {{0, 0}, {1, 0}}}},
        {"the first piece meets a later one before its neighbour",
         {{{0, 0}, {1, 0}}, {{5, 0}, {6, 0}}, {{1, 0}, {5, 0}}, {{6, 0}, {7, 3}}}},
        {"ends meet start to start and end to end",
         {{{1, 0}, {0, 0}}, {{1, 0}, {2, 2}}, {{3, 3}, {2, 2}}, {{3, 3}, {4, 0}}}},
        {"three pieces close into a loop, which joins nothing more",
         {{{0, 0}, {4, 0}}, {{4, 4}, {0, 0}}, {{4, 0}, {4, 4}}, {{4.002f, 4}, {8, 8}}}},
        {"two partners at one end: the earlier place wins",
         {{{0, 0}, {1, 0}}, {{1, 0}, {1, 5}}, {{1.003f, 0}, {2, -5}}}},
        {"ends just inside and just outside the gap",
         {{{0, 0}, {1, 0}}, {{1.0049f, 0}, {2, 0}}, {{2.0051f, 0}, {3, 0}}}},
        {"a T of three ends at one point", {{{0, 0}, {1, 0}}, {{1, 0}, {2, 0}}, {{1, 0}, {1, 1}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        expectSamePieces(c.runs);
    }
}

// Many short runs whose ends fall onto a few shared points, in random
// order: chains, loops, branches and reversals all at once.
TEST(ShapeCutJoin, RandomTanglesJoinAsTheScanJoinsThem)
{
    std::mt19937 random(124);
    std::uniform_int_distribution<int> pick(0, 24);
    std::uniform_real_distribution<float> nudge(-0.002f, 0.002f);
    for (int round = 0; round < 20; ++round) {
        std::vector<Polyline> runs;
        for (int k = 0; k < 60; ++k) {
            const int a = pick(random);
            const int b = pick(random);
            const Point2 from(float(a % 5) * 3.0f + nudge(random), float(a / 5) * 3.0f + nudge(random));
            const Point2 to(float(b % 5) * 3.0f + nudge(random), float(b / 5) * 3.0f + nudge(random));
            runs.push_back({from, Point2(from.x + 0.7f, from.y + 1.1f), to});
        }
        SCOPED_TRACE(round);
        expectSamePieces(runs);
    }
}
