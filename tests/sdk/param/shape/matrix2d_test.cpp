/*
 * Pins the conventions of Matrix2d: six elements with the translation in the last two, and angles
 * in degrees. Makers, members and static forms reach the same matrices with different argument
 * orders, so many checks map one point or compare two ways of building. Later tests cover the
 * tolerance of equality, splitting a matrix into its parts and the JSON array form.
 */
#include "param/shape/matrix2d.h"

#include "param/seriobject.h"
#include "sdk/param/paramtest.h"

#include <cmath>

namespace {

void expectElements(const Matrix2d &m, std::initializer_list<double> e)
{
    int i = 0;
    for (double v : e) {
        // Far tighter than the matrix's own ==, which accepts a difference of 0.9e-4.
        EXPECT_NEAR(m[i], v, 1e-12) << "element " << i;
        ++i;
    }
}

} // namespace

TEST(Matrix2d, MakersAndTheirArgumentOrders)
{
    expectElements(Matrix2d(), {1, 0, 0, 1, 0, 0});
    // Factors come first, then the centre: 10 - 2·10 = -10 and 20 - 3·20 = -40. The member scale
    // below takes the centre first.
    expectElements(Matrix2d::makeScale(2, 3, 10, 20), {2, 0, 0, 3, -10, -40});
    Matrix2d viaScale;
    EXPECT_EQ(viaScale.scale(10, 20, 2, 3), Matrix2d::makeScale(2, 3, 10, 20));
    expectElements(Matrix2d::make(1, 2, 3, 4, 5, 6), {1, 2, 3, 4, 5, 6});
    expectElements(Matrix2d::makeTranslate(1, 2), {1, 0, 0, 1, 1, 2});

    // Rotation turns +x towards +y about its centre.
    const Point2d p = Matrix2d::makeRotate(90, 1, 1).mapPoint(Point2d{2, 1});
    EXPECT_EQ(p, (Point2d{1, 2}));
    // First flag mirrors y about cy, second mirrors x about cx.
    EXPECT_EQ(Matrix2d::makeMirror(true, false, 5, 7).mapPoint(Point2d{1, 1}), (Point2d{1, 13}));
    EXPECT_EQ(Matrix2d::makeMirror(false, true, 5, 7).mapPoint(Point2d{1, 1}), (Point2d{9, 1}));
    EXPECT_EQ(Matrix2d::makeShear(45, 0, 0, 2).mapPoint(Point2d{0, 3}), (Point2d{1, 3}));
    Matrix2d m;
    EXPECT_EQ(Matrix2d::mirrorEx(m, 0, 0, -1, 1), Matrix2d::makeMirror(false, true, 0, 0));
    EXPECT_EQ(Matrix2d::translateTo(m, 1, 1, 4, 5).mapPoint(Point2d{0, 0}), (Point2d{3, 4}));
}

TEST(Matrix2d, ThreeFormsAndConcatenationOrder)
{
    const Matrix2d t = Matrix2d::makeTranslate(1, 2);
    const Matrix2d r = Matrix2d::makeRotate(90, 0, 0);
    // postConcat applies r last: (0, 0) goes to (1, 2), then turns to (-2, 1). preConcat applies r
    // first, which leaves the origin in place before the move.
    EXPECT_EQ(t.postConcat(r).mapPoint(Point2d{0, 0}), (Point2d{-2, 1}));
    EXPECT_EQ(t.preConcat(r).mapPoint(Point2d{0, 0}), (Point2d{1, 2}));
    EXPECT_EQ(t * r, t.postConcat(r));
    expectElements(t, {1, 0, 0, 1, 1, 2}); // the const forms changed nothing

    Matrix2d m = t;
    m *= r;
    EXPECT_EQ(m, t * r);
    Matrix2d s = t;
    // The static form changes its first argument and returns it, and takes the angle last, unlike
    // makeRotate.
    EXPECT_EQ(&Matrix2d::rotate(s, 0, 0, 90), &s);
    EXPECT_EQ(s, t * r);
    EXPECT_EQ(&s.reset(), &s);
    EXPECT_EQ(s, Matrix2d());
}

TEST(Matrix2d, EqualityAndDeterminant)
{
    Matrix2d a, b;
    b[4] = 1e-4;
    EXPECT_NE(a, b);
    b[4] = 0.9e-4;
    EXPECT_EQ(a, b);
    // A determinant of 1e-300 still counts, so there is no tolerance around zero; a NaN
    // determinant passes as well, since NaN never equals zero.
    EXPECT_TRUE(Matrix2d::make(1e-150, 0, 0, 1e-150, 0, 0).reversible());
    EXPECT_FALSE(Matrix2d::reversible(Matrix2d::make(1, 2, 2, 4, 0, 0)));
    EXPECT_TRUE(Matrix2d::make(NAN, 0, 0, 1, 0, 0).reversible());
    EXPECT_EQ(Matrix2d::determinant(Matrix2d::make(2, 1, 3, 4, 0, 0)), 5);
}

TEST(Matrix2d, Deconstruct)
{
    struct Case {
        Matrix2d m;
        double tx, ty, rotation, sx, sy, shx;
    } cases[] = {
        {Matrix2d::makeTranslate(3, 4), 3, 4, 0, 1, 1, 0},
        {Matrix2d::makeRotate(30, 0, 0) * Matrix2d::makeTranslate(5, -2), 5, -2, 30, 1, 1, 0},
        {Matrix2d::make(1, 0, 1, 1, 5, 5), 5, 5, 0, 1, 1, 45},
    };
    for (const auto &c : cases) {
        double v[7] = {9, 9, 9, 9, 9, 9, 9};
        EXPECT_TRUE(c.m.deconstruct(v[0], v[1], v[2], v[3], v[4], v[5], v[6]));
        // The order is translation, rotation, scale, shear. In the third matrix the x shear has
        // tangent 1, hence 45 degrees.
        const double want[7] = {c.tx, c.ty, c.rotation, c.sx, c.sy, c.shx, 0};
        for (int i = 0; i < 7; ++i)
            EXPECT_NEAR(v[i], want[i], 1e-9) << i;
    }
    // Markers: a singular matrix must fail without writing to its outputs.
    double v[7] = {9, 9, 9, 9, 9, 9, 9};
    EXPECT_FALSE(Matrix2d::make(1, 2, 2, 4, 1, 1).deconstruct(v[0], v[1], v[2], v[3], v[4], v[5], v[6]));
    for (double x : v)
        EXPECT_EQ(x, 9);
}

TEST(Matrix2d, JsonArray)
{
    SeriObject o(utils::JsonSave::instance);
    ASSERT_EQ(Matrix2d::make(1, 2, 3, 4, 5, 6.5).save(o, "m"), SdkError::Success);
    EXPECT_EQ(o.stringfy(), R"({"m":[1E0,2E0,3E0,4E0,5E0,6.5E0]})");
    Matrix2d back;
    ASSERT_EQ(back.load(o, "m"), SdkError::Success);
    EXPECT_EQ(back, Matrix2d::make(1, 2, 3, 4, 5, 6.5));

    SeriObject bad(utils::JsonSave::instance);
    ASSERT_EQ(bad.parser(R"({"short":[7,8],"mixed":[7,"x",9],"no":5})"), SdkError::Success);
    Matrix2d m;
    EXPECT_EQ(m.load(bad, "short"), SdkError::Success);
    // The two given numbers fill the front and the other four elements keep their identity values.
    // Below, the 9 after the string must not reach element 2.
    expectElements(m, {7, 8, 0, 1, 0, 0});
    EXPECT_EQ(m.load(bad, "mixed"), SdkError::WrongType);
    expectElements(m, {7, 8, 0, 1, 0, 0});
    EXPECT_EQ(m.load(bad, "no"), SdkError::WrongType);
    EXPECT_EQ(m.load(bad, "none"), SdkError::NotFound);
}
