/*
 * Cuts selections with their last shape, both through cutShapes, which records one undo step on
 * the document, and through ShapeCut, whose piece lists the caller has to delete. The fixture puts
 * shapes straight into the document, so adding them leaves no history, and reads a cut back from
 * the newest undo step: one helper finds the Inside or Outside group by its label, another lists
 * the step's commands. Expected pieces are given in world coordinates, since a shape may carry a
 * transform of its own. Status messages go to a list in the fixture through a global hook, which
 * has to be removed before the fixture is destroyed.
 */
#include "geometry/boolean/cutshapes.h"
#include "geometry/boolean/shapecut.h"
#include "geometry/boolean/statustext.h"

#include "model/layers/layerpalette.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/rectshape.h"
#include "model/shapes/textshape.h"
#include "model/undo/undoaddshapes.h"
#include "model/undo/undodeleteshapes.h"
#include "model/undo/undoimagecommands.h"
#include "model/undo/undoselectioncommands.h"
#include "tests/model/layers/cutsettingtestkit.h"
#include "tests/model/shapes/pathfixtures.h"
#include "tests/model/undo/undocommandfixture.h"

#include <QFontDatabase>
#include <QImage>

#include <cmath>
#include <limits>

namespace {

// World end points of every primitive, rounded to 0.001 mm.
QList<QList<float>> worldSegments(Shape *shape)
{
    QList<QList<float>> out;
    PathShape *p = shape->toPath();
    const Matrix2 w = shape->globalTransform();
    // Rounding lets the tests compare floats with ==: 4.9998 becomes 5. The end points keep the
    // primitive's direction, so a segment that runs backwards does not match.
    auto r = [](float v) { return std::round(v * 1000.0f) / 1000.0f; };
    for (const Prim &q : p->prims) {
        const Point2 a = w.map(p->vertexPoint(q.start));
        const Point2 b = w.map(p->vertexPoint(q.end));
        out.append({r(a.x), r(a.y), r(b.x), r(b.y)});
    }
    return out;
}

QList<Shape *> children(const GroupShape *group)
{
    // A null group gives an empty list, so a missing Inside or Outside group shows up as a failed
    // size check and not as a crash.
    QList<Shape *> out;
    for (Shape *c = group ? group->firstChild() : nullptr; c; c = GroupShape::nextSibling(c))
        out.append(c);
    return out;
}

// A text in DejaVu Sans, or null when the font is not installed.
TextShape *textOf(const QString &letters)
{
    // The static runs the lambda once, so the font file is registered a single time per process. A
    // failed load (id below 0) or a file without families leaves the name empty, and each later
    // call returns null again.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(
            QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        return id >= 0 ? QFontDatabase::applicationFontFamilies(id).value(0) : QString();
    }();
    if (family.isEmpty())
        return nullptr;
    auto *t = new TextShape;
    t->font.family = family;
    t->font.displayName = family;
    t->font.font = QFont(family);
    t->height = 10.0f;
    t->weld = 0;
    t->setText(letters);
    return t;
}

// Fixture for all cut tests. It replaces two pieces of global state, the workspace size and the
// status text hook, and gives both back in TearDown before the base class cleans up.
class CutShapesTest : public UndoCommandTest
{
protected:
    void SetUp() override
    {
        UndoCommandTest::SetUp();
        savedArea = appState().workspace.activeSize;
        appState().workspace.activeSize = Point2(0.0f, 0.0f);
        setStatusTextHook([this](const QString &text) { messages << text; });
    }

    void TearDown() override
    {
        // The hook captured this. Left in place, it would write into the messages of a fixture
        // that no longer exists.
        setStatusTextHook({});
        appState().workspace.activeSize = savedArea;
        UndoCommandTest::TearDown();
    }

    CutSetting *layer(int index) { return defaultCutSettingForLayer(index, false); }

    Shape *add(Shape *shape)
    {
        // Only a shape without a layer is put on layer 0, so a test can choose another one before
        // it calls add.
        if (!shape->layer)
            shape->layer = layer(0);
        document->addShape(shape, true);
        return shape;
    }
    // Ownership leaves the PathPtr here. The cast back is sound because the other overload returns
    // the very pointer it was given.
    PathShape *add(PathPtr path) { return static_cast<PathShape *>(add(path.release())); }

    // A 10 x 10 mm image (1 px per mm) centred on (cx, cy).
    BitmapShape *addImage(float cx, float cy)
    {
        QImage img(10, 10, QImage::Format_Grayscale8);
        img.fill(128);
        img.setDotsPerMeterX(1000);
        img.setDotsPerMeterY(1000);
        auto *b = new BitmapShape;
        EXPECT_TRUE(b->setImage(img, true, false, false));
        b->setTransform(Matrix2::fromTranslation({cx, cy}));
        return static_cast<BitmapShape *>(add(b));
    }

    // The group the "Cut Shapes" step added under label, or null.
    GroupShape *added(const QString &label) const
    {
        if (!history().undoList.head)
            return nullptr;
        // The head of the list is the newest step, and the cast takes it to be a group of
        // commands. Call this right after a successful cut, before anything else is pushed.
        auto *step = static_cast<UndoGroup *>(history().undoList.head);
        for (MinNode *n = step->children.head; n; n = n->next) {
            auto *import = dynamic_cast<UndoImportShape *>(static_cast<UndoNode *>(n));
            if (import && import->label == label)
                return static_cast<GroupShape *>(import->shapes.first());
        }
        return nullptr;
    }

    // The step's commands, oldest first.
    QStringList stepKinds() const
    {
        // The children are linked newest first, so prepending turns them into the order of
        // execution. A command of a kind not named below is left out of the list, and an empty
        // history must not be asked, as the head is not checked.
        QStringList kinds;
        auto *step = static_cast<UndoGroup *>(history().undoList.head);
        for (MinNode *n = step->children.head; n; n = n->next) {
            auto *c = static_cast<UndoNode *>(n);
            if (dynamic_cast<UndoDeleteShapes *>(c))
                kinds.prepend(QStringLiteral("delete"));
            else if (auto *i = dynamic_cast<UndoImportShape *>(c))
                kinds.prepend(i->label);
            else if (dynamic_cast<UndoApplyCropToImage *>(c))
                kinds.prepend(QStringLiteral("crop"));
            else if (dynamic_cast<UndoChangeSelection *>(c))
                kinds.prepend(QStringLiteral("selection"));
        }
        return kinds;
    }

    int historySize() const { return history().undoList.count; }

    ScopedLayerLists layers;
    QStringList messages;
    Point2 savedArea;
};

// Covers x 0 to 10 and y 0 to 10, as squarePath takes the corner with the smallest coordinates and
// the side length. The expected pieces in the tests below follow from these edges.
PathPtr cutterSquare()
{
    return squarePath(0, 0, 10);
}

} // namespace

TEST_F(CutShapesTest, OneUndoStepReplacesTheSelectionByInsideAndOutside)
{
    // Against the cutter the first square (2 to 5) lies inside and the second (x 20 to 23)
    // outside. The line from x -5 to 15 is split at 0 and 10 into one inside piece and two outside
    // pieces. The cutter comes last in the list, as in every call here.
    PathShape *inner = add(squarePath(2, 2, 3));
    PathShape *outer = add(squarePath(20, 0, 3));
    PathShape *crossing = add(polyPath({{-5, 5}, {15, 5}}, false));
    PathShape *cutter = add(cutterSquare());
    const QList<Shape *> before = order();

    ASSERT_TRUE(cutShapes({inner, outer, crossing, cutter}));
    EXPECT_EQ(history().undoName(), QStringLiteral("Cut Shapes"));
    EXPECT_EQ(stepKinds(), (QStringList{"delete", "Outside", "Inside", "selection"}));
    GroupShape *in = added(QStringLiteral("Inside"));
    GroupShape *out = added(QStringLiteral("Outside"));
    ASSERT_TRUE(in && out);
    // Both groups take the place of the four shapes, Outside before Inside, and only the outside
    // group ends up selected.
    EXPECT_EQ(order(), (QList<Shape *>{out, in}));
    EXPECT_EQ(selection.shapes, (QList<Shape *>{out}));
    // Whole copies first, then the pieces.
    ASSERT_EQ(in->childCount(), 2);
    EXPECT_EQ(worldSegments(children(in).at(1)), (QList<QList<float>>{{0, 5, 10, 5}}));
    // The far square's copy and the two line ends, -5 to 0 and 10 to 15.
    EXPECT_EQ(out->childCount(), 3);

    // The lists hold pointers, so undo has to bring back the original objects and not equal
    // copies. Redo likewise returns the same two groups.
    history().undo();
    EXPECT_EQ(order(), before);
    history().redo();
    EXPECT_EQ(order(), (QList<Shape *>{out, in}));
}

TEST_F(CutShapesTest, ShapesWhollyInsideStayWholeAndNothingOutsideSelectsInside)
{
    struct Case
    {
        const char *name;
        std::initializer_list<Point2> cutter;
    };
    // The rectangle spans x 1 to 2 and y 5.5 to 6.5. In the concave cutter, an L, that lies in the
    // upright arm (x 0 to 3), so it is inside both outlines although the L leaves much of its own
    // bounding box empty.
    const Case cases[] = {
        {"convex", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {"concave", {{0, 0}, {10, 0}, {10, 3}, {3, 3}, {3, 10}, {0, 10}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *rect = new RectShape;
        rect->halfWidth = rect->halfHeight = 0.5f;
        rect->setTransform(Matrix2::fromTranslation({1.5f, 6}));
        add(rect);
        PathShape *cutter = add(polyPath(c.cutter, true));
        ASSERT_TRUE(cutShapes({rect, cutter}));
        GroupShape *in = added(QStringLiteral("Inside"));
        ASSERT_TRUE(in);
        EXPECT_FALSE(added(QStringLiteral("Outside")));
        EXPECT_EQ(stepKinds(), (QStringList{"delete", "Inside", "selection"}));
        // The cutter went with the selection.
        EXPECT_EQ(order(), (QList<Shape *>{in}));
        // With no outside group to select, the selection falls to the inside one.
        EXPECT_EQ(selection.shapes, (QList<Shape *>{in}));
        ASSERT_EQ(in->childCount(), 1);
        // A shape that is not crossed is copied as it is: the rectangle stays a Rect and is not
        // turned into a path.
        EXPECT_EQ(in->firstChild()->type(), ShapeType::Rect);
        // Order matters: undo takes the Inside group out and brings the rectangle and the cutter
        // back, and clearing the history drops the step that refers to them. Only then are they
        // removed and deleted, so the next case starts with an empty document.
        history().undo();
        history().clear();
        for (Shape *s : order()) {
            document->removeShape(s, true);
            delete s;
        }
    }
}

// The piece outside runs from its start out of the cutter, back in, and
// ends 0.003 mm from where it started: its two runs are joined again.
TEST_F(CutShapesTest, OpenPathsAreSplitAndTheirOutsideRunsJoined)
{
    struct Case
    {
        const char *name;
        Point2 shift;
        int outsidePieces;
    };
    for (const Case &c : {Case{"straight", {0, 0}, 2}, Case{"moved into place", {0, -4}, 2}}) {
        SCOPED_TRACE(c.name);
        ShapeCut cut;
        // The shift is taken off the points and put back by the transform: for (0, -4) the local y
        // is 9 and the world y is 5. Both cases must therefore give the same pieces, which fails
        // if the cut ignores the transform.
        PathPtr line = polyPath({{-5, 5 - c.shift.y}, {15, 5 - c.shift.y}}, false);
        line->setTransform(Matrix2::fromTranslation(c.shift));
        PathPtr cutter = cutterSquare();
        cut.setShapes({line.get(), cutter.get()});
        cut.run();
        ASSERT_EQ(cut.insidePieces.size(), 1);
        EXPECT_EQ(worldSegments(cut.insidePieces.at(0)), (QList<QList<float>>{{0, 5, 10, 5}}));
        EXPECT_EQ(cut.outsidePieces.size(), c.outsidePieces);
        // These two lists are for shapes that stay whole. The line crosses the cutter, so it may
        // appear only as pieces.
        EXPECT_TRUE(cut.insideShapes.isEmpty() && cut.outsideShapes.isEmpty());
        // The pieces belong to the caller after run, while the line and the cutter stay with their
        // own pointers.
        qDeleteAll(cut.insidePieces);
        qDeleteAll(cut.outsidePieces);
    }

    ShapeCut cut;
    // The first segment is cut at x 0 and 10. Outside remain -5 to 0 at the start, and 10 to 15
    // plus the three other sides at the end: 1 + 4 = 5 primitives. Without the join across the
    // 0.003 mm gap there would be two outside pieces.
    PathPtr loop = polyPath({{-5, 5}, {15, 5}, {15, 15}, {-5, 15}, {-5, 5.003f}}, false);
    PathPtr cutter = cutterSquare();
    cut.setShapes({loop.get(), cutter.get()});
    cut.run();
    ASSERT_EQ(cut.insidePieces.size(), 1);
    ASSERT_EQ(cut.outsidePieces.size(), 1);
    EXPECT_EQ(cut.outsidePieces.at(0)->toPath()->prims.size(), 5);
    qDeleteAll(cut.insidePieces);
    qDeleteAll(cut.outsidePieces);
}

TEST_F(CutShapesTest, ClosedShapesOnFillLayersAreClippedLayerByLayer)
{
    // A fill type on the first sublayer is what makes these two squares count as areas, so their
    // pieces must come back as closed paths and not as open runs.
    layer(2)->subLayer(0).type = CutType_Fill;
    layer(5)->subLayer(0).type = CutType_OffsetFill;
    PathPtr a = squarePath(5, 0, 10);
    a->layer = layer(2);
    PathPtr b = squarePath(-5, 2, 10);
    b->layer = layer(5);
    PathPtr cutter = cutterSquare();
    ShapeCut cut;
    cut.setShapes({a.get(), b.get(), cutter.get()});
    cut.run();
    EXPECT_TRUE(cut.fillShapes.isEmpty());

    // Inside and outside area per layer.
    QMap<CutSetting *, QPair<float, float>> area;
    // The first square spans x 5 to 15, so half of its 100 square mm is inside. The second spans x
    // -5 to 5 and y 2 to 12, which leaves 5 x 8 = 40 inside and 60 outside. The absolute value
    // makes the sum independent of a piece's direction.
    for (const bool inside : {true, false}) {
        for (Shape *piece : inside ? cut.insidePieces : cut.outsidePieces) {
            ASSERT_EQ(piece->type(), ShapeType::Path);
            auto *p = static_cast<PathShape *>(piece);
            EXPECT_TRUE(p->isClosed());
            (inside ? area[p->layer].first : area[p->layer].second) += std::fabs(p->signedArea(nullptr));
        }
    }
    // Has to come before the lookups below, because operator[] would add an entry for a layer that
    // is missing.
    ASSERT_EQ(area.size(), 2);
    EXPECT_NEAR(area[layer(2)].first, 50, 1e-3);
    EXPECT_NEAR(area[layer(2)].second, 50, 1e-3);
    EXPECT_NEAR(area[layer(5)].first, 40, 1e-3);
    EXPECT_NEAR(area[layer(5)].second, 60, 1e-3);
    qDeleteAll(cut.insidePieces);
    qDeleteAll(cut.outsidePieces);
}

TEST_F(CutShapesTest, CrossingBitmapGetsTwoMaskedCopiesOnT1)
{
    BitmapShape *image = addImage(10, 5); // spans x 5 to 15
    PathShape *cutter = add(cutterSquare());
    ASSERT_TRUE(cutShapes({image, cutter}));
    EXPECT_EQ(stepKinds(), (QStringList{"delete", "Outside", "Inside", "crop", "crop", "selection"}));
    CutSetting *t1 = layer(30);

    // Each group holds the image copy followed by its mask. The copy points to that mask, so the
    // two must stay together.
    const QList<Shape *> in = children(added(QStringLiteral("Inside")));
    ASSERT_EQ(in.size(), 2);
    ASSERT_EQ(in.at(0)->type(), ShapeType::Bitmap);
    EXPECT_EQ(static_cast<BitmapShape *>(in.at(0))->maskShape, in.at(1));
    EXPECT_EQ(in.at(1)->layer, t1);
    EXPECT_FALSE(in.at(1)->isDerived());

    const QList<Shape *> out = children(added(QStringLiteral("Outside")));
    ASSERT_EQ(out.size(), 2);
    ASSERT_EQ(out.at(0)->type(), ShapeType::Bitmap);
    EXPECT_EQ(static_cast<BitmapShape *>(out.at(0))->maskShape, out.at(1));
    // The outside mask is itself a group of two shapes, the second with the bounds of the whole
    // image, whereas inside a single mask shape is enough.
    const QList<Shape *> mask = children(static_cast<GroupShape *>(out.at(1)));
    ASSERT_EQ(mask.size(), 2);
    for (Shape *m : mask)
        EXPECT_EQ(m->layer, t1);
    // The original image has left the document, but the undo step keeps it alive, so its bounds
    // can still be read here.
    EXPECT_EQ(mask.at(1)->bounds(), image->bounds());

    history().undo();
    EXPECT_EQ(order(), (QList<Shape *>{image, cutter}));
}

// A bitmap that has its mask already is not cut. It used to be deleted with
// the selection all the same, and was lost.
TEST_F(CutShapesTest, MaskedBitmapIsKeptWhereItIs)
{
    BitmapShape *image = addImage(10, 5);
    PathShape *crop = add(squarePath(6, 1, 8));
    // Masking goes through the history and is a step of its own, so the refused cut below is
    // compared with this count and not with 0.
    history().push(new UndoApplyCropToImage(image, crop));
    const int steps = historySize();
    PathShape *cutter = add(cutterSquare());

    // Nothing else to cut: nothing changes and no step is recorded.
    EXPECT_FALSE(cutShapes({image, cutter}));
    EXPECT_EQ(historySize(), steps);
    EXPECT_EQ(order(), (QList<Shape *>{image, crop, cutter}));

    // Now there is something to cut, so the call succeeds. The masked image must still come
    // through with its place in the order, its mask and its transform unchanged, and it is not
    // part of the new selection.
    PathShape *inner = add(squarePath(2, 2, 3));
    const Matrix2 placed = image->transform;
    ASSERT_TRUE(cutShapes({image, inner, cutter}));
    EXPECT_EQ(order().first(), image);
    EXPECT_EQ(image->maskShape, crop);
    EXPECT_EQ(image->transform, placed);
    EXPECT_TRUE(document->containsShape(crop));
    EXPECT_EQ(selection.shapes, (QList<Shape *>{added(QStringLiteral("Inside"))}));
    EXPECT_FALSE(added(QStringLiteral("Outside")));
}

TEST_F(CutShapesTest, GroupsAreDissolvedIntoWorldPlacedCopies)
{
    auto *group = new GroupShape;
    // The squares are drawn at y -18 and the group moves them up by 20, so in the world they start
    // at y 2. The copies have to carry that offset themselves, as their group is gone.
    PathShape *a = squarePath(2, -18, 3).release();
    PathShape *b = squarePath(20, -18, 3).release();
    a->layer = b->layer = layer(0);
    group->addChild(a, false);
    group->addChild(b, true);
    group->setTransform(Matrix2::fromTranslation({0, 20}));
    add(group);
    PathShape *cutter = add(cutterSquare());
    ASSERT_TRUE(cutShapes({group, cutter}));
    const QList<Shape *> in = children(added(QStringLiteral("Inside")));
    const QList<Shape *> out = children(added(QStringLiteral("Outside")));
    ASSERT_EQ(in.size(), 1);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(in.at(0)->type(), ShapeType::Path);
    EXPECT_EQ(in.at(0)->bounds(), Rect2(2, 2, 3, 3));
    EXPECT_EQ(out.at(0)->bounds(), Rect2(20, 2, 3, 3));
}

TEST_F(CutShapesTest, RefusedSelectionsSayWhyAndChangeNothing)
{
    const QString needTwo = QString::fromLatin1(kCutShapesNeedTwo);
    const QString badCutter = QString::fromLatin1(kCutShapesBadCutter);
    PathShape *shape = add(squarePath(2, 2, 3));
    auto *group = static_cast<GroupShape *>(add(new GroupShape));
    // This square alone would be a valid cutter, so the refusal is due to the group around it.
    group->addChild(squarePath(0, 0, 10).release(), true);
    BitmapShape *image = addImage(5, 5);
    TextShape *twoLetters = textOf(QStringLiteral("II"));
    // Without the font the whole test is skipped, including the cases that need no text.
    if (!twoLetters)
        GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
    add(twoLetters);
    PathShape *open = add(polyPath({{0, 0}, {10, 0}, {10, 10}}, false));
    PathShape *twoParts = add(squarePath(0, 0, 10));
    {
        PathPtr second = squarePath(20, 0, 5);
        // Both squares are closed, but they now form one path of two parts, which is what the last
        // case refuses.
        twoParts->appendPath(*second);
    }
    struct Case
    {
        const char *name;
        QList<Shape *> selection;
        QString message;
    };
    const QList<Case> cases = {
        {"nothing", {}, needTwo},
        {"only a cutter", {shape}, needTwo},
        {"group cutter", {shape, group}, badCutter},
        {"bitmap cutter", {shape, image}, badCutter},
        {"text of two letters as the cutter", {shape, twoLetters}, badCutter},
        {"open cutter", {shape, open}, badCutter},
        {"cutter of two parts", {shape, twoParts}, badCutter},
    };
    const QList<Shape *> before = order();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        EXPECT_FALSE(cutShapes(c.selection));
        // Exactly one message per refusal: a second one would fail the comparison too.
        EXPECT_EQ(messages, QStringList{c.message});
        EXPECT_EQ(historySize(), 0);
        EXPECT_EQ(order(), before);
    }

    // Without a hook the text goes to the debug log.
    setStatusTextHook({});
    DebugCapture capture;
    cutShapes({});
    EXPECT_TRUE(capture.lines().contains(needTwo));
}

// A text is a cutter like any outline: one closed part cuts.
TEST_F(CutShapesTest, ATextOfOneClosedPartCuts)
{
    TextShape *letter = textOf(QStringLiteral("I"));
    if (!letter)
        GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
    add(letter);
    ASSERT_TRUE(letter->toPath());
    ASSERT_FALSE(letter->toPath()->isMultiPart());
    // The bar is 1 mm high and reaches 5 mm past the letter on both sides, so the letter splits it
    // into a middle and two ends.
    const Rect2 box = letter->bounds();
    PathShape *bar = add(polyPath({{box.x - 5, box.y + 1}, {box.right() + 5, box.y + 1},
                                   {box.right() + 5, box.y + 2}, {box.x - 5, box.y + 2}},
                                  true));
    EXPECT_TRUE(cutShapes({bar, letter}));
    EXPECT_TRUE(messages.isEmpty());
    // The bar's middle lies within the letter's bounds, its two ends outside.
    const QList<Shape *> inside = children(added(QStringLiteral("Inside")));
    ASSERT_FALSE(inside.isEmpty());
    // How many pieces the middle consists of is left open. Each one only has to stay within the
    // letter's width, give or take 0.01 mm.
    for (Shape *piece : inside) {
        const Rect2 b = piece->bounds();
        EXPECT_GE(b.x, box.x - 0.01f);
        EXPECT_LE(b.right(), box.right() + 0.01f);
    }
    EXPECT_EQ(children(added(QStringLiteral("Outside"))).size(), 2);
}

TEST_F(CutShapesTest, ShapeWithoutAFinitePlaceStaysWhole)
{
    PathPtr bad = squarePath(2, 2, 3);
    // One coordinate that is not a number leaves the square without a usable position. It must
    // neither be split nor get lost: it lands in the outside group with its four sides.
    bad->verts[1].y = std::numeric_limits<float>::quiet_NaN();
    PathShape *broken = add(std::move(bad));
    PathShape *cutter = add(cutterSquare());
    ASSERT_TRUE(cutShapes({broken, cutter}));
    const QList<Shape *> out = children(added(QStringLiteral("Outside")));
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(static_cast<PathShape *>(out.at(0))->prims.size(), 4);
}
