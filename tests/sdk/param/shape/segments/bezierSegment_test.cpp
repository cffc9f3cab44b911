/*
 * Takes the segment classes that SegmentBase::createSegment can build from JSON text to object and
 * back, with the Bézier segment covered in most depth. Its degree decides how many of its four
 * stored points are in use, and saving, reversing and transforming depend on that. While a Bézier
 * segment loads, an error handler's answer, Ignore or Abort, can change the result; breaking a
 * precondition of the class ends the process instead.
 */
#include "param/shape/segments/bezierSegment.h"

#include "param/shape/bezierpath.h"
#include "sdk/param/paramtest.h"

#include <utility>

namespace {

// Uses EXPECT because a fatal gtest assertion cannot stand in a function that returns a value.
SeriObject parse(const std::string &json)
{
    SeriObject o(utils::JsonSave::instance);
    EXPECT_EQ(o.parser(json), SdkError::Success) << json;
    return o;
}

std::string saved(const SegmentBase &s)
{
    SeriObject o(utils::JsonSave::instance);
    EXPECT_EQ(s.save(o), SdkError::Success);
    return o.stringfy();
}

BezierSegment cubic()
{
    return BezierSegment(3, {0, 0}, {1, 1}, {2, 1}, {3, 0});
}

} // namespace

TEST(SegmentBase, CreateSegment)
{
    for (int kind = 1; kind <= 5; ++kind) {
        const auto s = SegmentBase::createSegment(static_cast<SegmentType>(kind));
        ASSERT_TRUE(s);
        EXPECT_EQ(static_cast<int>(s->type), kind);
    }
    EXPECT_FALSE(SegmentBase::createSegment(static_cast<SegmentType>(0)));
    EXPECT_FALSE(SegmentBase::createSegment(parse(R"({"start":{"x":1,"y":2}})")));
    EXPECT_FALSE(SegmentBase::createSegment(parse(R"({"type":9})")));
    // When the load fails, here for want of an end point, the caller gets null rather than a
    // half-filled line.
    EXPECT_FALSE(SegmentBase::createSegment(parse(R"({"type":1,"start":{"x":1,"y":2}})")));

    const auto s = SegmentBase::createSegment(
        parse(R"({"type":1,"start":{"x":1,"y":2},"end":{"x":3,"y":4}})"));
    const auto line = std::dynamic_pointer_cast<LineSegment>(s);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->start, (Point2d{1, 2}));
    EXPECT_EQ(line->end, (Point2d{3, 4}));
    EXPECT_EQ(saved(*line), R"({"type":1,"start":{"x":1E0,"y":2E0},"end":{"x":3E0,"y":4E0}})");
}

TEST(ArcSegment, KeysFollowTheParamType)
{
    ArcSegment arc;
    ASSERT_EQ(arc.load(parse(R"({"paramType":2,"start":{"x":1,"y":1},"end":{"x":2,"y":2},"bulge":0.5})")),
              SdkError::Success);
    EXPECT_EQ(arc.paramType, ArcParamType::TwoPointsBulge);
    EXPECT_EQ(arc.bulge, 0.5);
    EXPECT_EQ(saved(arc),
              R"({"type":2,"paramType":2,"start":{"x":1E0,"y":1E0},"end":{"x":2E0,"y":2E0},"bulge":5E-1})");
    // Type 1 reads a third point instead of a bulge. Key order does not matter: paramType stands
    // last here.
    ArcSegment three;
    ASSERT_EQ(three.load(parse(R"({"start":{"x":0,"y":0},"arc":{"x":1,"y":1},"end":{"x":2,"y":0},"paramType":1})")),
              SdkError::Success);
    EXPECT_EQ(three.arc, (Point2d{1, 1}));

    // NotSupported is returned, not raised; save writes "paramType" first.
    AbortAnswer answer;
    EXPECT_EQ(arc.load(parse(R"({"paramType":3})")), SdkError::NotSupported);
    EXPECT_TRUE(answer.raised.empty());
    SeriObject o(utils::JsonSave::instance);
    // The refused load has still stored type 3 in arc, so the save is refused too, after its first
    // two keys are written.
    EXPECT_EQ(arc.save(o), SdkError::NotSupported);
    EXPECT_EQ(o.stringfy(), R"({"type":2,"paramType":3})");
}

TEST(BezierSegment, LoadCases)
{
    struct Case {
        const char *json;
        // Ignore lets a load go on past a missing or mistyped value: a missing degree is then
        // taken from the list, 3 points giving 2, and a point with a bad number keeps both old
        // coordinates.
        bool ignore; // handler answers Ignore
        SdkError rc;
        // The degree can change although the load fails: 3 is stored before three points prove too
        // few for it, while 7 is out of range and leaves 1.
        uint64_t degree; // afterwards, from a segment of degree 1
        // (9, 9) means the first point was not touched; (5, 9) that an inner list of one number
        // replaces only x.
        Point2d p0;
    } cases[] = {
        {R"({"degree":2,"points":[[1,2],[3,4],[5,6]]})", false, SdkError::Success, 2, {1, 2}},
        {R"({"points":[[1,2],[3,4],[5,6]]})", true, SdkError::Success, 2, {1, 2}},
        {R"({"points":[[1,2],[3,4],[5,6]]})", false, SdkError::NotFound, 1, {9, 9}},
        {R"({"points":[[1],[2],[3],[4],[5]]})", true, SdkError::ParseError, 1, {9, 9}},
        {R"({"degree":3,"points":[[1,2],[3,4],[5,6]]})", false, SdkError::ParseError, 3, {9, 9}},
        {R"({"degree":7,"points":[[1,2],[3,4],[5,6],[7,8]]})", false, SdkError::ParseError, 1, {9, 9}},
        {R"({"degree":1,"points":[[5],[]]})", false, SdkError::Success, 1, {5, 9}},
        {R"({"degree":1,"points":[["a",1],[2,2]]})", false, SdkError::WrongType, 1, {9, 9}},
        {R"({"degree":1,"points":[["a",1],[2,2]]})", true, SdkError::Success, 1, {9, 9}},
        {R"({"degree":1,"points":5})", true, SdkError::Success, 1, {9, 9}},
        {R"({"points":5})", true, SdkError::ParseError, 1, {9, 9}},
    };
    for (const auto &c : cases) {
        ErrorAnswer answer(c.ignore ? utils::ErrorResponseType::Ignore : utils::ErrorResponseType::Abort);
        BezierSegment s(1, {9, 9}, {9, 9}, {9, 9}, {9, 9});
        EXPECT_EQ(s.load(parse(c.json)), c.rc) << c.json;
        EXPECT_EQ(s.getDegree(), c.degree) << c.json;
        EXPECT_EQ(s.data()[0], c.p0) << c.json;
    }
}

TEST(BezierSegment, SaveAndOperations)
{
    BezierSegment s = cubic();
    EXPECT_EQ(saved(s), R"({"type":3,"degree":3,"points":[[0E0,0E0],[1E0,1E0],[2E0,1E0],[3E0,0E0]]})");
    BezierSegment back;
    SeriObject o(utils::JsonSave::instance);
    s.save(o);
    ASSERT_EQ(back.load(o), SdkError::Success);
    EXPECT_EQ(back.lastPoint(), (Point2d{3, 0}));

    // Out of range, so ignored. Lowering to 2 then takes the end point out of use, and (2, 1)
    // becomes the last.
    s.setDegree(7);
    EXPECT_EQ(s.getDegree(), 3u);
    s.setDegree(2);
    EXPECT_EQ(s.size(), 3u);
    EXPECT_EQ(s.lastPoint(), (Point2d{2, 1}));

    BezierSegment r = cubic();
    r.reverse();
    EXPECT_EQ(r[0], (Point2d{3, 0}));
    EXPECT_EQ(r[1], (Point2d{2, 1}));
    EXPECT_EQ(r[3], (Point2d{0, 0}));

    const BezierSegment line(1, {0, 0}, {1, 0}, {7, 7}, {8, 8});
    const BezierSegment moved = line.postTransform(Matrix2d::make(1, 0, 0, 1, 10, 20));
    EXPECT_EQ(moved[1], (Point2d{11, 20}));
    // Read through data(), since operator[] refuses an index above the degree. The two unused
    // slots must not be moved.
    EXPECT_EQ(moved.data()[2], (Point2d{7, 7}));
    EXPECT_EQ(moved.data()[3], (Point2d{8, 8}));
    EXPECT_EQ(line[1], (Point2d{1, 0}));
}

TEST(BezierPath, ReverseRunsBackwards)
{
    const BezierSegment a(1, {0, 0}, {1, 0}, {}, {});
    const BezierSegment b(1, {1, 0}, {2, 0}, {}, {});
    BezierPath path{a, b};
    // Both the order of the segments and the segments themselves turn round: 0-1, 1-2 becomes 2-1,
    // 1-0.
    path.reverse();
    EXPECT_EQ(path[0].firstPoint(), (Point2d{2, 0}));
    EXPECT_EQ(path[1].lastPoint(), (Point2d{0, 0}));

    BezierPaths paths{BezierPath{a}, BezierPath{b}};
    paths.reverse();
    EXPECT_EQ(paths[0][0].firstPoint(), (Point2d{2, 0}));
    // as_const picks the form that returns a moved copy, so paths keeps its points.
    const BezierPaths shifted = std::as_const(paths).postTransform(Matrix2d::makeTranslate(0, 1));
    EXPECT_EQ(shifted[1][0].lastPoint(), (Point2d{0, 1}));
    EXPECT_EQ(paths[1][0].lastPoint(), (Point2d{0, 0}));
    paths.setDegree(9); // refused by every segment
    EXPECT_EQ(paths[0][0].getDegree(), 1u);
}

TEST(BezierSegmentDeathTest, PreconditionsStopTheProcess)
{
    // In this style gtest runs the test program afresh for a death check instead of only forking,
    // which is more reliable when threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char *unit = "shape/segments/bezierSegment";
    EXPECT_DEATH(BezierSegment(4, {}, {}, {}, {}), std::string(unit) + ".*degree <= g_maxDegree");
    // A default segment may be made, but it has no point to give.
    EXPECT_DEATH(BezierSegment().firstPoint(), "degree != 0 && degree <= g_maxDegree");
    BezierSegment s(2, {}, {}, {}, {});
    EXPECT_DEATH(s[3], "degree != 0 && degree <= g_maxDegree && index <= degree");
}

TEST(NURBSSegment, ListsReplacedWholeOrNotAtAll)
{
    NURBSSegment n;
    ASSERT_EQ(n.load(parse(R"({"degree":2,"controlPoints":[{"x":1,"y":2},{"x":3,"y":4}],"knots":[0,0.5,1]})")),
              SdkError::Success);
    ASSERT_EQ(n.controlPoints.points.size(), 2u);
    // A weight missing from the document becomes 1 and, as the text saved below shows, is not
    // written out.
    EXPECT_EQ(n.controlPoints.points[1].weight, 1.0);
    EXPECT_EQ(n.knots.size(), 3u);
    EXPECT_EQ(saved(n),
              R"({"type":4,"degree":2,"controlPoints":[{"x":1E0,"y":2E0},{"x":3E0,"y":4E0}],"knots":[0E0,5E-1,1E0]})");

    // A marker for the failed load that follows: its second point lacks y, so the points, the kind
    // and the knots, given as an empty list, must all stay as they were.
    n.controlPoints.kind = 7;
    EXPECT_EQ(n.load(parse(R"({"degree":2,"controlPoints":[{"x":1,"y":2},{"x":3}],"knots":[]})")),
              SdkError::NotFound);
    EXPECT_EQ(n.controlPoints.points.size(), 2u);
    EXPECT_EQ(n.controlPoints.kind, 7);
    EXPECT_EQ(n.knots.size(), 3u);

    CardinalSplineSegment c;
    ASSERT_EQ(c.load(parse(R"({"tension":0.5,"knots":[{"x":1,"y":2}]})")), SdkError::Success);
    EXPECT_EQ(c.knots.points.size(), 1u);
    // Copied before the move, so the size check below shows that the copy holds its own knots.
    CardinalSplineSegment copy(c);
    CardinalSplineSegment moved(std::move(c));
    EXPECT_EQ(copy.knots.points.size(), 1u);
    EXPECT_EQ(moved.tension, 0.5);
    EXPECT_EQ(saved(moved), R"({"type":5,"tension":5E-1,"knots":[{"x":1E0,"y":2E0}]})");
}
