/*
 * Checks the undo commands that move, scale, flip, rotate, shear, mirror and bake shapes or set
 * their transforms. Shapes are added to the fixture's document, and a command is built, which in
 * many tests already applies the change, then pushed, undone and sometimes redone. The expected
 * numbers show where a change ends up: in the matrix, in a shape's own sizes or in its vertices.
 * Several tests clear the redo list between steps so that an undone command is gone before the
 * next one is tried.
 */
#include "model/shapes/arrayshape.h"
#include "model/shapes/modelshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/rectshape.h"
#include "model/shapes/textshape.h"
#include "model/undo/undotransformcommands.h"
#include "undocommandfixture.h"

#include <cmath>

namespace {

// Shapes made through these helpers go into the document, which the fixture destroys after the
// history. That is why this class needs no teardown of its own.
class TransformCommandTest : public UndoCommandTest
{
protected:
    template <typename T>
    T *add(T *shape)
    {
        document->addShape(shape, true);
        return shape;
    }

    // The start x is put into the vertices and the transform stays the identity. After a move,
    // transform.e and transform.f therefore show the offset alone.
    PathShape *addPath(float x)
    {
        return add(makePath({{x, 0}, {x + 1, 0}, {x + 1, 1}}, {line(0, 1), line(1, 2)}));
    }

    RectShape *addRect(float hw, float hh, float degrees)
    {
        auto *r = new RectShape;
        r->halfWidth = hw;
        r->halfHeight = hh;
        Matrix2 m;
        // The rotation comes before the translation, so the rectangle sits at (10, 5) whatever its
        // angle. In the other order the position would be turned about the origin as well. The
        // factor converts degrees to radians.
        m.rotate(degrees * 0.017453292f);
        m.translate(Point2(10, 5));
        r->setTransform(m);
        return add(r);
    }

    // Pushes a move whose creation time is `at` milliseconds.
    void pushMove(const QList<Shape *> &shapes, Point2 offset, qint32 at)
    {
        // Merging is decided when the command is pushed, so the time has to be replaced between
        // construction and push. This keeps the test independent of the real clock.
        auto *cmd = new UndoMoveShapes(shapes, offset);
        cmd->timestamp = at;
        history().push(cmd);
    }
};

// The translation gets a wider tolerance than the linear part, as its larger numbers carry larger
// rounding errors.
void expectNear(const Matrix2 &m, const Matrix2 &want)
{
    EXPECT_NEAR(m.a, want.a, 1e-5);
    EXPECT_NEAR(m.b, want.b, 1e-5);
    EXPECT_NEAR(m.c, want.c, 1e-5);
    EXPECT_NEAR(m.d, want.d, 1e-5);
    EXPECT_NEAR(m.e, want.e, 1e-4);
    EXPECT_NEAR(m.f, want.f, 1e-4);
}

// The window counts from the latest merged move and includes its limit: 1500 is 300 after 1200 and
// merges, although it is 500 after the first move. 1801 is 301 after 1500 and starts a new entry.
TEST_F(TransformCommandTest, MovesMergeWithinThreeHundredMilliseconds)
{
    PathShape *a = addPath(0);
    PathShape *b = addPath(5);
    pushMove({a, b}, Point2(1, 0), 1000);
    // The same shapes in another order still merge.
    pushMove({b, a}, Point2(0, 2), 1200);
    EXPECT_EQ(history().undoList.count, 1);
    pushMove({a, b}, Point2(1, 0), 1500); // exactly 300 after the merged one
    EXPECT_EQ(history().undoList.count, 1);
    pushMove({a, b}, Point2(1, 0), 1801);
    EXPECT_EQ(history().undoList.count, 2);
    pushMove({a}, Point2(1, 0), 1850); // other shapes
    EXPECT_EQ(history().undoList.count, 3);
    // b was moved by 1, 0, 1 and 1 along x. The last push moved only a.
    EXPECT_FLOAT_EQ(b->transform.e, 3.0f);
    history().undo();
    history().undo();
    history().undo();
    EXPECT_FLOAT_EQ(a->transform.e, 0.0f);
    EXPECT_FLOAT_EQ(a->transform.f, 0.0f);
    EXPECT_FLOAT_EQ(b->transform.f, 0.0f);
}

TEST_F(TransformCommandTest, MoveSkipsLockedShapesAndTextOnAPath)
{
    PathShape *path = addPath(0);
    auto *text = add(new TextShape);
    text->flags.setState(ShapeFlags::UsesOther);
    path->setLocked(true);
    PathShape *free = addPath(3);
    takeEvents();
    // The list mixes a locked path, a text attached to a path, a null entry and one free shape.
    // Only the free one may move, and the null must be tolerated.
    auto *cmd = new UndoMoveShapes({path, text, nullptr, free}, Point2(2, 3));
    EXPECT_EQ(takeEvents(), (QList<int>{1006, 1012}));
    EXPECT_EQ(cmd->name(), QStringLiteral("Move selection"));
    history().push(cmd);
    EXPECT_TRUE(path->transform.isIdentity());
    EXPECT_TRUE(text->transform.isIdentity());
    EXPECT_FLOAT_EQ(free->transform.f, 3.0f);
    history().undo();
    // Undo may reverse only what was really moved. Otherwise the locked path would end up at (-2,
    // -3).
    EXPECT_TRUE(path->transform.isIdentity());
    EXPECT_FLOAT_EQ(free->transform.f, 0.0f);
}

// A flip in x about the origin multiplies every x result by -1, which negates a, c and e (10
// becomes -10) and leaves b alone. The half sizes stay positive, as the matrix carries the flip.
TEST_F(TransformCommandTest, FlipKeepsRectangleSizesAndNegatesAC)
{
    RectShape *r = addRect(4, 2, 30);
    const Matrix2 before = r->transform;
    auto *cmd = new UndoScaleShapes({r}, Point2(-1, 1), Point2(0, 0));
    EXPECT_TRUE(cmd->flipX && cmd->mirror && !cmd->flipY);
    EXPECT_FLOAT_EQ(r->halfWidth, 4.0f);
    EXPECT_FLOAT_EQ(r->halfHeight, 2.0f);
    EXPECT_FLOAT_EQ(r->transform.a, -before.a);
    EXPECT_FLOAT_EQ(r->transform.c, -before.c);
    EXPECT_FLOAT_EQ(r->transform.b, before.b);
    EXPECT_FLOAT_EQ(r->transform.e, -before.e);
    history().push(cmd);
    history().undo();
    EXPECT_EQ(r->transform, before);
}

TEST_F(TransformCommandTest, ScaleChangesSizesOrTransform)
{
    struct Case
    {
        float degrees;
        Point2 factors;
        float hw, hh;    // size values after
        bool transformKeepsLinearPart;
    };
    // Each rectangle starts with half sizes 4 and 2. Stretching one that is turned by 30 degrees
    // along one axis gives a slanted shape that no pair of half sizes can describe, so there the
    // matrix has to change. At 90 degrees the rectangle's width lies along y, so the factors swap:
    // 4 times 1 and 2 times 2.
    const QList<Case> cases = {
        {30, {2, 2}, 8, 4, true},  // uniform: sizes carry it
        {30, {2, 1}, 4, 2, false}, // turned and not uniform: the transform does
        {90, {2, 1}, 4, 4, true},  // quarter turn: first by |sy|, second by |sx|
        {0, {3, 0.5f}, 12, 1, true},
    };
    for (const Case &c : cases) {
        RectShape *r = addRect(4, 2, c.degrees);
        const Matrix2 before = r->transform;
        auto *cmd = new UndoScaleShapes({r}, c.factors, Point2(1, 1));
        EXPECT_FLOAT_EQ(r->halfWidth, c.hw) << c.degrees;
        EXPECT_FLOAT_EQ(r->halfHeight, c.hh) << c.degrees;
        if (c.transformKeepsLinearPart) {
            EXPECT_FLOAT_EQ(r->transform.a, before.a);
            EXPECT_FLOAT_EQ(r->transform.d, before.d);
            // The position scales about the centre (1, 1): with factor 2, x goes from 10 to (10 -
            // 1) * 2 + 1 = 19.
            EXPECT_NEAR(r->transform.e, (before.e - 1) * c.factors.x + 1, 1e-4);
        } else {
            EXPECT_NE(r->transform.a, before.a);
        }
        history().push(cmd);
        history().undo();
        EXPECT_EQ(r->transform, before);
        EXPECT_FLOAT_EQ(r->halfWidth, 4.0f);
        EXPECT_FLOAT_EQ(r->halfHeight, 2.0f);
        history().clearRedo();
    }
}

// A uniform factor goes into the text's own measures: height 10 * 1.5 = 15 and bend point (100,
// 20) to (150, 30). The matrix stays the identity, because the text sits at the centre of the
// scaling.
TEST_F(TransformCommandTest, UniformTextScaleMultipliesHeightAndBendPoint)
{
    auto *text = add(new TextShape);
    text->height = 10;
    text->bendValid = 1;
    text->bendPoint = Point2(100, 20);
    auto *cmd = new UndoScaleShapes({text}, Point2(1.5f, 1.5f), Point2(0, 0));
    EXPECT_FLOAT_EQ(text->height, 15.0f);
    EXPECT_FLOAT_EQ(text->bendPoint.x, 150.0f);
    EXPECT_FLOAT_EQ(text->bendPoint.y, 30.0f);
    EXPECT_TRUE(text->transform.isIdentity());
    history().push(cmd);
    history().undo();
    EXPECT_FLOAT_EQ(text->height, 10.0f);
    EXPECT_FLOAT_EQ(text->bendPoint.x, 100.0f);
    history().clearRedo();

    // Not uniform: the transform scales; a text on a path stays.
    history().push(new UndoScaleShapes({text}, Point2(2, 1), Point2(0, 0)));
    EXPECT_FLOAT_EQ(text->height, 10.0f);
    EXPECT_FLOAT_EQ(text->transform.a, 2.0f);
    auto *onPath = add(new TextShape);
    onPath->flags.setState(ShapeFlags::UsesOther);
    history().push(new UndoScaleShapes({onPath}, Point2(2, 1), Point2(0, 0)));
    EXPECT_TRUE(onPath->transform.isIdentity());
    history().undo();
    EXPECT_TRUE(onPath->transform.isIdentity());
}

// The stored outline alone does not stop a text from growing: only a text
// drawn from it (its font missing) keeps its height.
TEST_F(TransformCommandTest, UniformTextScaleFollowsTheBackupOutlineFlag)
{
    auto *loaded = add(new TextShape);
    loaded->height = 10;
    loaded->backupPath.reset(makePath({{0, 0}, {1, 0}}, {line(0, 1)}));
    history().push(new UndoScaleShapes({loaded}, Point2(2, 2), Point2(0, 0)));
    EXPECT_FLOAT_EQ(loaded->height, 20.0f);
    EXPECT_TRUE(loaded->transform.isIdentity());

    // Differs from the text above only in the flag. Its height no longer shapes what is drawn, so
    // the factor 2 goes into the matrix.
    auto *missingFont = add(new TextShape);
    missingFont->height = 10;
    missingFont->useBackupPath = 1;
    missingFont->backupPath.reset(makePath({{0, 0}, {1, 0}}, {line(0, 1)}));
    history().push(new UndoScaleShapes({missingFont}, Point2(2, 2), Point2(0, 0)));
    EXPECT_FLOAT_EQ(missingFont->height, 10.0f);
    EXPECT_FLOAT_EQ(missingFont->transform.a, 2.0f);
    history().undo();
    EXPECT_TRUE(missingFont->transform.isIdentity());
}

// An array follows a flip only when all its source shapes are flipped together. A flip in x
// toggles colReverseDir and negates rowShift; a flip in y toggles rowReverseDir and negates
// colShift.
TEST_F(TransformCommandTest, FlippingAllArraySourcesTogglesTheGrid)
{
    PathShape *a = addPath(0);
    PathShape *b = addPath(3);
    auto *array = new ArrayShape;
    array->addSourceShapes({a, b});
    add(array);
    array->settings.rowShift = 2;
    array->settings.colShift = 5;

    history().push(new UndoScaleShapes({a}, Point2(-1, 1), Point2(0, 0)));
    EXPECT_FALSE(array->settings.colReverseDir); // only some sources flipped
    history().push(new UndoScaleShapes({a, b}, Point2(-1, 1), Point2(0, 0)));
    EXPECT_TRUE(array->settings.colReverseDir);
    EXPECT_FLOAT_EQ(array->settings.rowShift, -2.0f);
    history().undo();
    EXPECT_FALSE(array->settings.colReverseDir);
    EXPECT_FLOAT_EQ(array->settings.rowShift, 2.0f);
    history().push(new UndoScaleShapes({a, b}, Point2(1, -1), Point2(0, 0)));
    EXPECT_TRUE(array->settings.rowReverseDir);
    EXPECT_FLOAT_EQ(array->settings.colShift, -5.0f);
    // colReverseDir is false here because of the undo above and turns true. rowReverseDir is still
    // true from the previous push and must stay so.
    history().push(new UndoScaleShapes({a, b}, Point2(-1, -1), Point2(0, 0)));
    EXPECT_TRUE(array->settings.colReverseDir); // both flip: only the X toggles
    EXPECT_TRUE(array->settings.rowReverseDir);
}

TEST_F(TransformCommandTest, RotateAndShearAboutACentre)
{
    PathShape *p = addPath(0);
    const Point2 centre(2, 1);
    auto *rot = new UndoRotateShapes({p}, 0.5f, centre);
    EXPECT_EQ(rot->name(), QStringLiteral("Rotate Selection"));
    // Turning about a centre means moving the centre to the origin, rotating there and moving it
    // back.
    Matrix2 want;
    want.translate(Point2(-2, -1));
    want.rotate(0.5f);
    want.translate(centre);
    expectNear(p->transform, want);
    history().push(rot);
    history().undo();
    EXPECT_TRUE(p->transform.isIdentity());
    history().clearRedo();

    takeEvents();
    auto *shear = new UndoShearShapes({p}, Point2(0.25f, 0.5f), Point2(0, 0));
    EXPECT_EQ(takeEvents(), (QList<int>{1014, 1006}));
    // (x, y) -> (x + shx*y, shy*x + y)
    const Point2 q = p->transform.map(Point2(2, 4));
    // For (2, 4) the shear gives x = 2 + 0.25 * 4 = 3 and y = 0.5 * 2 + 4 = 5.
    EXPECT_FLOAT_EQ(q.x, 3.0f);
    EXPECT_FLOAT_EQ(q.y, 5.0f);
    history().push(shear);
    history().undo();
    EXPECT_TRUE(p->transform.isIdentity());
}

TEST_F(TransformCommandTest, MirrorCopiesAreOwnedWhileUndone)
{
    PathShape *p = addPath(1);
    Matrix2 reflect(-1, 0, 0, 1, 0, 0);
    history().push(new UndoMirrorShapes({p}, reflect));
    EXPECT_EQ(document->shapes.count, 2);
    EXPECT_FLOAT_EQ(document->lastShape()->transform.a, -1.0f);
    // Undo takes the copy out of the document but does not destroy it: the command keeps it for a
    // redo. Pushing another command discards that redo entry, and the copy has to be freed with
    // it.
    history().undo();
    EXPECT_EQ(document->shapes.count, 1);
    history().push(new UndoMoveShapes(p, Point2(1, 1))); // drops the copies
    EXPECT_EQ(document->shapes.count, 1);
}

TEST_F(TransformCommandTest, PositionsTransformsAndModel)
{
    PathShape *a = addPath(0);
    PathShape *b = addPath(1);
    // Shapes and points are paired by index, so b gets (0, 2).
    history().push(new UndoSetShapePositions({a, b}, {Point2(1, 0), Point2(0, 2)}));
    EXPECT_FLOAT_EQ(b->transform.f, 2.0f);
    history().undo();
    EXPECT_TRUE(b->transform.isIdentity());
    history().clearRedo();

    const Matrix2 t(2, 0, 0, 2, 1, 1);
    // An empty name falls back to a default text, while a given one is used as it is.
    auto *set = new UndoSetShapeTransforms({a}, {t}, QString());
    EXPECT_EQ(set->name(), QStringLiteral("Set shape positions"));
    EXPECT_EQ(a->transform, t);
    history().push(set);
    history().undo();
    EXPECT_TRUE(a->transform.isIdentity());
    EXPECT_EQ(UndoSetShapeTransforms({}, {}, QStringLiteral("Nest Shapes")).name(), QStringLiteral("Nest Shapes"));

    auto *model = add(new ModelShape);
    const Matrix3 start = model->xform3d();
    history().push(new UndoRotateModel(model, 0, 0, 90));
    Matrix3 want = start;
    want.rotateEuler(Point3(0, 0, 90));
    EXPECT_EQ(model->xform3d(), want);
    history().undo();
    EXPECT_EQ(model->xform3d(), start);
    history().push(new UndoScaleModel(model, 2, 3, 4));
    // The three axes get the different factors 2, 3 and 4, and this element shows the one for y.
    EXPECT_FLOAT_EQ(model->xform3d().m[4], 3.0f);
    history().undo();
    EXPECT_EQ(model->xform3d(), start);
}

TEST_F(TransformCommandTest, BakeMovesTheTransformIntoTheVertices)
{
    PathShape *p = addPath(1);
    // With an identity transform there is nothing to bake. The command stays inactive, and undo
    // and redo must leave the vertices alone.
    auto *inert = new UndoBakeTransform(p);
    EXPECT_FALSE(inert->active);
    history().push(inert);
    history().undo();
    history().redo();
    EXPECT_FLOAT_EQ(p->verts.at(0).x, 1.0f);

    p->setTransform(Matrix2(2, 0, 0, 2, 3, 0));
    takeEvents();
    auto *bake = new UndoBakeTransform(p);
    EXPECT_EQ(takeEvents(), QList<int>{1012});
    EXPECT_TRUE(p->transform.isIdentity());
    // The first vertex has x = 1, and the matrix doubles it and adds 3, giving 5. The matrix
    // becomes the identity, so the shape looks the same as before.
    EXPECT_FLOAT_EQ(p->verts.at(0).x, 5.0f);
    history().push(bake);
    history().undo();
    EXPECT_FLOAT_EQ(p->verts.at(0).x, 1.0f);
    EXPECT_FLOAT_EQ(p->transform.a, 2.0f);
    history().redo();
    EXPECT_FLOAT_EQ(p->verts.at(0).x, 5.0f);
}

} // namespace
