#pragma once

// One call of the score step, shared by its two source files: the placement
// loop with the scorer (cutoptimizer_score.cpp) and the bounded search over
// the ready candidates (cutoptimizer_search.cpp).

#include "job/order/cutoptimizer.h"

#include "app/core/rect2.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

struct PathTreeNode;

// Terms of the score that the search bounds as well.
namespace scoreterms {
constexpr float kBacklashPenalty = 1500.0f;
constexpr float kBacklashNearAxis = 2.0f;
constexpr float kBacklashNearPenalty = 50.0f;

inline float signOf(float v)
{
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

// Point2::length and Point2::normalize in the same float steps, so with
// the same results, but inline: the scorer calls them at every vertex.
inline float lengthOf(float x, float y)
{
    const float sq = x * x + y * y;
    return double(sq) < 1e-11 ? 0.0f : std::sqrt(sq);
}

inline Point2 unitOf(const Point2 &v)
{
    const float sq = v.x * v.x + v.y * v.y;
    const float len = std::sqrt(sq);
    if (!(double(sq) >= 1e-11 && double(len) > 1e-9))
        return v;
    return {v.x / len, v.y / len};
}

// The weighted travel from the head to a.
inline float travelTo(const CutOptimizer &o, const Point2 &a)
{
    return lengthOf((a.x - o.position.x) * o.weightX, (a.y - o.position.y) * o.weightY);
}

// 1500 for each axis on which the approach signs differ from want.
inline float backlashPenalty(float sx, float sy, const Point2 &want)
{
    return (sx != want.x ? kBacklashPenalty : 0.0f) + (sy != want.y ? kBacklashPenalty : 0.0f);
}
} // namespace scoreterms

class CutOptimizer::ScoreRun
{
public:
    ScoreRun(CutOptimizer &o, int first, int last);
    ~ScoreRun();
    void run();

    // Taken off a path in whose entry scan no corner was met.
    static constexpr float kNoCornerBonus = 500.0f;
    // The corner test of the entry scan at v, reached from prev and left
    // towards next: true for a corner, else the penalty for entering there.
    static bool cornerAt(const Point2 &prev, const Point2 &v, const Point2 &next, float &penalty);
    // pathEntryExitSigns at every primitive, (exit, entry) each. A path
    // narrower than the 2 mm step on an axis never finds one, and its signs
    // follow at once.
    static void entryExitSignsOfAll(const PathShape *path, std::vector<std::pair<Point2, Point2>> &signs);

    struct Choice
    {
        int pos = -1;
        int k = 0;
        bool reversed = false;
        float score = kNoScore;
        // The largest bounding-box bound the full scan holds against its
        // best so far; -inf where none applies (a NaN bound never skips).
        float gate = -std::numeric_limits<float>::infinity();
    };

private:
    // ---- the scorer (cutoptimizer_score.cpp) ----

    // The candidate's score for the current position; false when it is
    // skipped. best is the score so far, which only the full scan's own
    // bounding-box bounds read: the search passes +inf and compares
    // Choice::gate itself.
    bool evaluate(int pos, float best, Choice &out);
    // evaluate with no bound, remembered until the next placement.
    bool evaluateOnce(int pos, Choice &out);
    // The most a vertex's bend bonus can take off its score.
    double bonusReach() const;
    bool isReady(const void *key) const;
    void markReady(const void *key);
    bool plainScan(Choice &choice);
    bool firstReady(Choice &choice);
    void place(const Choice &choice);
    void release();

    // What the scorer reads of a path that never changes before the path is
    // placed: per primitive j its start point, the corner test and penalty
    // of the entry scan, the unit direction along it and its entry and exit
    // signs. Worked out at the start, and only by the search: the full scan
    // reads the path itself, so the two stay comparable. Packed small: a
    // large section's facts outgrow the caches.
    struct VertexFacts
    {
        Point2 v;
        Point2 alongUnit;
        uint8_t signs = 0x55; // exit x, exit y, entry x, entry y: 2 bits each, sign + 1
        uint8_t penaltySteps = 0; // in steps of 250
        bool corner = false;
        bool alongLong = false;
        Point2 exitSigns() const { return {signAt(0), signAt(2)}; }
        Point2 entrySigns() const { return {signAt(4), signAt(6)}; }
        float penalty() const { return float(penaltySteps) * 250.0f; }
        void setSigns(const Point2 &exit, const Point2 &entry);
        void setPenalty(float p);

    private:
        float signAt(int shift) const { return float(int((signs >> shift) & 3u) - 1); }
    };
    const VertexFacts *vertexFacts(int pos);
    // What the scorer reads of a candidate before its vertex walk, noted at
    // the start for the search (see evaluate).
    struct Candidate
    {
        Rect2 bounds;
        Point2 entry, lastEnd; // the entry before the walk; the last end
        int32_t s = -1;
        int k = 0;
        int n = 0;
        bool path = false, fill = false, closed = false, reversed = false, manyVerts = false;
    };
    void setUpCandidates();
    std::vector<Candidate> m_candidate;
    void entrySignsAt(int pos, int k, Point2 &exitSigns, Point2 &entrySigns);

    // Inner paths still waiting under a candidate. The full scan asks the
    // path tree, which it edits at every placement; the search keeps counts
    // over the tree as it was at the start and edits the tree once at the
    // end, in the same order.
    bool holdsReadyInner(int pos, const PathTreeNode *node) const;
    void setUpInnerCounts();
    void countReadyInner(int treeNode);
    void takeOutOfTree(int pos);
    int remainingParent(int treeNode);

    // ---- the bounded search (cutoptimizer_search.cpp) ----

    // An axis-aligned box in floats; the bounds it gives are computed with
    // the scorer's own float formulas.
    struct Box
    {
        float x0, y0, x1, y1;
        void grow(const Box &o)
        {
            x0 = std::min(x0, o.x0);
            y0 = std::min(y0, o.y0);
            x1 = std::max(x1, o.x1);
            y1 = std::max(y1, o.y1);
        }
    };
    // The least a candidate's score can hold beyond its travel and direction
    // terms; for a node, the least over the candidates below it.
    struct Floor
    {
        // What the corner choice may add: offset in general (-500 where the
        // entry scan may meet no corner), tightOffset while the bend bonus
        // stays below threshold (see floorOf).
        float offset = 0.0f;
        float tightOffset = 0.0f;
        float threshold = std::numeric_limits<float>::infinity();
        int bendTerms = 0; // direction-change bonuses it may take (0 to 2)
        float direction = 0.0f; // the least direction term over the box
        bool nearAxis = false; // the entry scan's near-axis 50 at every vertex
        // The least backlash penalty for each pair of approach signs,
        // (sx + 1) * 3 + (sy + 1).
        uint16_t backlash[9] = {};
        void merge(const Floor &o);
        // Equal in all but the terms that follow the position (direction,
        // threshold).
        bool sameKind(const Floor &o) const;
        bool operator==(const Floor &o) const;
    };
    struct Item
    {
        int pos;
        Box box; // every point the score may measure to
        Floor floor;
    };
    struct Node
    {
        Box box;
        Floor floor;
        int minPos;
        int active;
        int parent;
        int left, right;  // children; -1 for a leaf
        int first, count; // a leaf's items in m_items
        // The bound for the search of boundStamp: the search and a replay
        // after it ask for the same nodes.
        uint32_t boundStamp;
        double bound;
    };

    void buildSearch();
    int buildNodes(int lo, int hi, int parent);
    void setActive(int pos, bool on);
    // While set, setActive only marks; coverAll then sets every node's cover.
    bool m_coverLater = false;
    void coverAll();
    bool boundsUsable() const;
    double lowerBound(const Box &box, const Floor &floor) const;
    double nodeBound(int at);
    Floor floorOf(int pos, const Box &box, bool scansEntries, bool backlash, bool closed, bool fill);
    bool fastSearch(Choice &choice);
    bool nearestFirst(Choice &best);
    // 1: found; 0: the window was too narrow; -1: no choice.
    int replay(float window, bool everything, Choice &choice, float &wider);

    CutOptimizer &m_o;
    const int m_first;
    const int m_last;
    const bool m_plain;
    std::vector<Shape *> m_cands;
    std::vector<char> m_alive;
    std::vector<char> m_ready;
    // Tree nodes of the candidates, looked up once: only placed paths lose
    // theirs.
    std::vector<const PathTreeNode *> m_node;
    QHash<const void *, int> m_posOf;
    QSet<const void *> m_readyOutside;
    float m_bendWeight;
    std::vector<const void *> m_pending; // released keys still to hand on
    QList<Shape *> m_treeRemovals;
    // Positions by which the list order is searched when the flags are 0.
    std::vector<int> m_readyHeap;

    std::vector<int> m_factsAt; // per candidate: first fact, -1 not worked out
    std::vector<VertexFacts> m_facts;
    std::vector<std::pair<Point2, Point2>> m_signScratch;
    struct SignsAt
    {
        int k = -1;
        Point2 exitSigns, entrySigns;
    };
    std::vector<SignsAt> m_signs;

    bool m_countInner = false;
    std::vector<int> m_treeOfPos;
    std::vector<int> m_treeUp;
    std::vector<char> m_treeGone;
    std::vector<int> m_readyInner;
    QHash<const PathTreeNode *, int> m_treeIndex;
    QList<Shape *> m_placedInTree;

    std::vector<uint32_t> m_memoStamp;
    std::vector<char> m_memoEligible;
    std::vector<Choice> m_memo;
    uint32_t m_stamp = 0;

    bool m_search = false;
    std::vector<Item> m_items;
    std::vector<Node> m_nodes;
    std::vector<int> m_roots; // one tree per kind of floor
    std::vector<int> m_leafOf;   // per candidate: its leaf, -1 when not filed
    std::vector<int> m_itemAt;   // per candidate: its item, -1 when not filed
    std::vector<char> m_active;  // per candidate: filed, alive and ready
    std::vector<int> m_loose;    // ready candidates checked at every search
    // Entry points of the candidates that pay backlash penalties, by x and
    // by y: one the head is level with approaches it without a sign on that
    // axis, which the tree's bounds leave out; such candidates are checked
    // by themselves.
    struct LevelIndex
    {
        // (coordinate, candidate) put into buckets by the coordinate's bits.
        std::vector<int> bucketAt;
        std::vector<std::pair<float, int>> filed; // the entries, bucket by bucket
        uint32_t mask = 0;
        // Files the total entries that each hands, twice in the same order,
        // to its argument. Sets bit in shared for each candidate with a
        // coordinate another candidate has too.
        template <typename EachEntry>
        void build(size_t total, EachEntry &&each, std::vector<uint8_t> &shared, uint8_t bit);
        static uint32_t bucketOf(float v, uint32_t mask);
    };
    LevelIndex m_onX, m_onY;
    // Per candidate its entries, the same in both indexes: (first, count),
    // first -1 for an entry scan's entry vertices, read from its facts, or
    // else the first of its points in m_levelPoints.
    std::vector<std::pair<int, int>> m_levelAt;
    std::vector<Point2> m_levelPoints;
    // Per candidate: 1 when one of its x is another's, 2 for y.
    std::vector<uint8_t> m_levelShared;
    int m_lastPlaced = -1;
    void collectLevelWithHead(std::vector<std::pair<int, double>> &out) const;
    // The bend bonus a term may take at most, for the current search.
    double m_bonusReach = 0.0;
    // The most the scorer's float travels can be off by, for this search.
    double m_travelRounding = 0.0;
    double m_coordScale = 0.0; // largest coordinate of an entry point
    std::vector<std::pair<int, double>> m_stack;
    std::vector<std::pair<int, double>> m_window;
    std::vector<std::pair<double, int>> m_heap;
};
