/*
 * Drives a ProjectDocument through its shape list, link table, layer and point queries, device
 * mirroring, thumbnail and starting settings. Shapes are made with new and handed over by addShape
 * or a group's addChild; a test deletes a shape itself only after removeShape has given it back.
 * Layers are mostly locals that shapes point to, so changing a layer's ordinal or hide flag alters
 * the next query without touching the shapes. Some tests replace globals such as the current
 * document, the preferences or the thumbnail renderer, and these have to be put back before the
 * locals behind them die.
 */
#include "model/document/projectdocument.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/barcodeshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/textshape.h"
#include "model/undo/undomanager.h"
#include "tests/model/shapes/shapetestsupport.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using ProjectDocumentTest = ShapeTest;

// Builds a closed outline: the fourth line joins point 3 back to point 0, so the inside can count
// as filled. square(8, 0, 2) spans x 8 to 10. The caller owns the result until a document or group
// takes it.
PathShape *square(float x, float y, float size)
{
    return makePath({{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}},
                    {line(0, 1), line(1, 2), line(2, 3), line(3, 0)});
}

CutSetting fillLayer(int ordinal)
{
    CutSetting layer;
    layer.subLayer(0).type = CutType_Fill;
    layer.ordinal = ordinal;
    return layer;
}

// Stands for a text laid on a path: only its type and link bit matter here.
class BoundText : public Shape
{
public:
    ShapeType type() const override { return ShapeType::Text; }
    PathShape *toPath() override { return nullptr; }
    bool isClosed() override { return false; }
    Shape *clone(ShapeCloneObserver *) const override { return new BoundText; }
    void updateBounds() override
    {
        // A unit box at the translation gives the shape an extent without a real outline. Moved to
        // (3, 1) it covers x 3 to 4, so it stays inside the drawing in the mirroring test and does
        // not shift the centre.
        boundsRect = Rect2(transform.e, transform.f, 1, 1);
        hullBoundsRect = boundsRect;
    }
    void addToOutputBounds(const Matrix2 &, Rect2 &, bool &, bool, bool) override {}
};

// Makes a document current for the test and puts the previous one back.
struct CurrentDocument
{
    // Members are initialised in the order they are declared, so doc and device are complete
    // before the old pointers are saved, and only then does the body make them current.
    CurrentDocument() : previous(appState().document), previousDevice(appState().device)
    {
        appState().document = &doc;
        appState().device = &device;
    }
    // The body runs before the members are destroyed, so the global state never points at a dead
    // document or device.
    ~CurrentDocument()
    {
        appState().document = previous;
        appState().device = previousDevice;
    }
    ProjectDocument doc;
    LaserDevice device;
    ProjectDocument *previous;
    LaserDevice *previousDevice;
};

} // namespace

TEST_F(ProjectDocumentTest, CountsAndListsShapesAtEveryDepth)
{
    ProjectDocument doc;
    EXPECT_TRUE(doc.isEmpty());
    auto *group = new GroupShape;
    for (int i = 0; i < 3; ++i)
        group->addChild(square(i, 0, 1), false);
    doc.addShape(group, false);
    // The group counts as a shape itself: 1 plus its 3 children. allShapes(false) leaves the group
    // out, while allShapes(true) lists it ahead of its children.
    EXPECT_EQ(doc.shapeCount(), 4);
    const QList<Shape *> leaves = doc.allShapes(false);
    const QList<Shape *> all = doc.allShapes(true);
    EXPECT_EQ(leaves.size(), 3);
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all.first(), group);
    EXPECT_TRUE(doc.containsShape(group));
    // Membership is asked of the top level only, so a child of a contained group answers false
    // although allShapes() lists it.
    EXPECT_FALSE(doc.containsShape(group->firstChild()));
    EXPECT_FALSE(doc.containsShape(nullptr));
}

TEST_F(ProjectDocumentTest, VariableTextShapesAreFoundAtEveryDepthOnOutputLayers)
{
    CutSetting output;
    CutSetting off;
    off.doOutput = false;
    ProjectDocument doc;
    // Neither of these two shapes may count: the text keeps its default variable mode, and the
    // barcode has mode 3 but sits on a layer without output.
    auto *plain = new TextShape;
    plain->layer = &output;
    doc.addShape(plain, false);
    auto *hidden = new BarCodeShape;
    hidden->variableMode = 3;
    hidden->layer = &off;
    doc.addShape(hidden, false);
    EXPECT_FALSE(doc.hasVariableTextShapes());

    for (const bool barcode : {false, true}) {
        SCOPED_TRACE(barcode ? "barcode" : "text");
        ProjectDocument nested;
        Shape *serial = nullptr;
        if (barcode) {
            auto *b = new BarCodeShape;
            b->variableMode = 2;
            serial = b;
        } else {
            auto *t = new TextShape;
            t->variableMode = 3;
            serial = t;
        }
        serial->layer = &output;
        // Two groups deep, so a search that opens just one level of groups would miss the shape.
        auto *inner = new GroupShape;
        inner->addChild(serial, false);
        auto *group = new GroupShape;
        group->addChild(inner, false);
        nested.addShape(group, false);
        EXPECT_TRUE(nested.hasVariableTextShapes());
    }
}

TEST_F(ProjectDocumentTest, InsertRemoveAndEmptiness)
{
    ProjectDocument doc;
    PathShape *a = square(0, 0, 1);
    PathShape *b = square(2, 0, 1);
    PathShape *c = square(4, 0, 1);
    doc.addShape(a, false);
    // A null anchor means the front of the list. With a already present, b goes before it and c
    // after it, giving b, a, c.
    doc.insertShapeAfter(b, false, nullptr);
    doc.insertShapeAfter(c, false, a);
    EXPECT_EQ(doc.firstShape(), b);
    EXPECT_EQ(doc.lastShape(), c);

    doc.removeShape(c, false);
    // Removing the tail has to move the last pointer back to a, or a later append would hang on to
    // a deleted shape.
    EXPECT_EQ(doc.lastShape(), a);
    delete c;
    doc.modified = false;
    EXPECT_FALSE(doc.isEmpty()); // still has shapes
    doc.removeShape(a, false);
    doc.removeShape(b, false);
    delete a;
    delete b;
    // Emptiness needs both no shapes and no unsaved change. The list is bare here, but the
    // removals set modified, so isEmpty() turns true only once the flag is cleared.
    EXPECT_TRUE(doc.modified);
    EXPECT_FALSE(doc.isEmpty());
    doc.modified = false;
    EXPECT_TRUE(doc.isEmpty());
}

TEST_F(ProjectDocumentTest, LayerUseIsCountedAndMarkedChanged)
{
    ProjectDocument doc;
    CutSetting layer = fillLayer(0);
    PathShape *p = square(0, 0, 1);
    p->layer = &layer;
    // Cleared after the setup, so a true flag below can only come from adding the shape.
    layer.changed = false;
    doc.addShape(p, false);
    EXPECT_TRUE(layer.changed);
    doc.removeShape(p, false);
    delete p;
}

TEST_F(ProjectDocumentTest, LinkTableStaysSymmetric)
{
    ProjectDocument doc;
    // These shapes are linked but never added to the document, so the test keeps ownership and
    // frees them.
    auto a = std::unique_ptr<Shape>(square(0, 0, 1));
    auto b = std::unique_ptr<Shape>(square(0, 0, 1));
    auto c = std::unique_ptr<Shape>(square(0, 0, 1));

    doc.linkShapes(a.get(), b.get());
    // Unlinking through the second partner must drop both directions. The call for c, which has no
    // link, must leave the table as it is.
    doc.removeShapeLink(b.get());
    EXPECT_TRUE(doc.linkPairs.isEmpty());
    doc.removeShapeLink(c.get());
    EXPECT_TRUE(doc.linkPairs.isEmpty());

    // Relinking a with c must not leave b pointing at a.
    doc.linkShapes(a.get(), b.get());
    doc.linkShapes(a.get(), c.get());
    EXPECT_EQ(doc.linkPairs.value(a.get()), c.get());
    EXPECT_EQ(doc.linkPairs.value(c.get()), a.get());
    EXPECT_FALSE(doc.linkPairs.contains(b.get()));
    // Each link is stored twice, once under either partner, so looking up a value must lead back
    // to its key.
    for (auto it = doc.linkPairs.cbegin(); it != doc.linkPairs.cend(); ++it)
        EXPECT_EQ(doc.linkPairs.value(it.value()), it.key());
}

TEST_F(ProjectDocumentTest, FillShapeAtPicksTheHigherOrdinalThenTheEarlier)
{
    ProjectDocument doc;
    CutSetting low = fillLayer(1);
    CutSetting high = fillLayer(4);
    CutSetting lines; // no fill: never picked
    lines.ordinal = 9;
    PathShape *under = square(0, 0, 10);
    under->layer = &high;
    PathShape *over = square(2, 2, 10);
    over->layer = &low;
    PathShape *outline = square(0, 0, 10);
    outline->layer = &lines;
    doc.addShape(under, false);
    doc.addShape(over, false);
    doc.addShape(outline, false);

    int32_t ordinal = -1;
    // All three squares cover (5, 5). The outline has the highest ordinal, 9, but no fill, so 4
    // beats 1 and the shape drawn first wins over the one drawn on top of it.
    EXPECT_EQ(doc.fillShapeAt(Point2(5, 5), ordinal, false), under);
    EXPECT_EQ(ordinal, 4);

    // Both fills now share ordinal 4, and the tie goes to the shape that comes first in the list.
    over->layer = &high;
    ordinal = -1;
    EXPECT_EQ(doc.fillShapeAt(Point2(5, 5), ordinal, false), under);

    // A group answers for its members; a hidden layer drops out.
    high.hide = true;
    ordinal = -1;
    // Both filled squares are on the hidden layer and the third has no fill, so nothing is left to
    // pick. Passing true as the last argument lets hidden layers take part again.
    EXPECT_EQ(doc.fillShapeAt(Point2(5, 5), ordinal, false), nullptr);
    EXPECT_EQ(doc.fillShapeAt(Point2(5, 5), ordinal, true), under);
    high.hide = false;

    auto *group = new GroupShape;
    PathShape *member = square(4, 4, 2);
    CutSetting top = fillLayer(7);
    member->layer = &top;
    group->addChild(member, true);
    doc.addShape(group, false);
    ordinal = -1;
    // The member spans 4 to 6 and its ordinal 7 beats 4. The result is the top-level group, while
    // the ordinal reported is the member's.
    EXPECT_EQ(doc.fillShapeAt(Point2(5, 5), ordinal, false), group);
    EXPECT_EQ(ordinal, 7);
    ordinal = -1;
    EXPECT_EQ(doc.fillShapeAt(Point2(50, 50), ordinal, false), nullptr);
    // A miss leaves the ordinal as it was passed in, which is why it is reset to -1 before each
    // call.
    EXPECT_EQ(ordinal, -1);
}

TEST_F(ProjectDocumentTest, ShapesOnLayerAndInsideOrTouchingRect)
{
    ProjectDocument doc;
    CutSetting layer;
    LayerPaletteEntry *entry = layer.paletteEntry;
    PathShape *a = square(0, 0, 2);
    a->layer = &layer;
    auto *group = new GroupShape;
    PathShape *member = square(10, 10, 2);
    member->layer = &layer;
    group->addChild(member, true);
    group->addChild(square(20, 20, 2), true);
    doc.addShape(a, false);
    doc.addShape(group, false);

    // This query looks inside groups and returns the member itself, unlike the top-shape query
    // below, which can answer with the group.
    EXPECT_EQ(doc.shapesOnLayer(entry), (QList<Shape *>{a, member}));
    EXPECT_TRUE(doc.shapesOnLayer(nullptr).isEmpty());
    // The group holds a shape of no layer beside its layered member, so it
    // goes whole.
    QList<Shape *> top;
    EXPECT_EQ(doc.topShapesOnLayerIndex(entry, top), (QList<Shape *>{a, group}));

    QList<Shape *> inside;
    // The rectangle runs from -1 to 3 on both axes and encloses the 0 to 2 square completely, but
    // not the group.
    EXPECT_TRUE(doc.shapesInsideRect(Rect2(-1, -1, 4, 4), inside, false));
    EXPECT_EQ(inside, QList<Shape *>{a});
    QList<Shape *> touching;
    // The rectangle from 11 to 13 only overlaps the member at 10 to 12. That is enough for
    // touching, and the group is reported in its place.
    EXPECT_TRUE(doc.shapesTouchingRect(Rect2(11, 11, 2, 2), touching, false));
    EXPECT_EQ(touching, QList<Shape *>{group});
}

TEST_F(ProjectDocumentTest, TopShapesOnALayerTakeWholeGroupsOnlyWhenNothingElseIsInside)
{
    ProjectDocument doc;
    CutSetting a, b;
    // Sets the layer and returns the shape, so a square can be made, assigned and added to a group
    // in one expression.
    auto on = [](PathShape *s, CutSetting &layer) {
        s->layer = &layer;
        return s;
    };
    PathShape *loose = on(square(0, 0, 1), a);
    auto *wholeA = new GroupShape; // every layered member on A
    wholeA->addChild(on(square(2, 0, 1), a), true);
    wholeA->addChild(on(square(3, 0, 1), a), true);
    auto *mixed = new GroupShape; // A and B: only the A member goes
    PathShape *mixedA = on(square(5, 0, 1), a);
    mixed->addChild(mixedA, true);
    mixed->addChild(on(square(6, 0, 1), b), true);
    auto *unlayered = new GroupShape; // nothing of its own
    unlayered->addChild(square(8, 0, 1), true);
    // A on top, B one level down: taking the outer group whole would take
    // the B shape with it.
    auto *nested = new GroupShape;
    PathShape *nestedA = on(square(10, 0, 1), a);
    nested->addChild(nestedA, true);
    auto *inner = new GroupShape;
    inner->addChild(on(square(11, 0, 1), b), true);
    nested->addChild(inner, true);
    for (Shape *s : std::initializer_list<Shape *>{loose, wholeA, mixed, unlayered, nested})
        doc.addShape(s, false);

    QList<Shape *> out{loose}; // cleared first
    QList<Shape *> extra;
    // The walk takes loose directly and wholeA as a unit. mixed and nested each hold a B shape
    // somewhere below, so just their A members are taken, and unlayered adds nothing because no
    // member of it is on A.
    EXPECT_EQ(doc.topShapesOnLayerIndex(a.paletteEntry, out, &extra),
              (QList<Shape *>{loose, wholeA, mixedA, nestedA}));
    // Appended shapes with a parent also go to the extra list.
    EXPECT_EQ(extra, (QList<Shape *>{mixedA, nestedA}));

    // By record: the same walk.
    EXPECT_EQ(doc.topShapesOnLayer(&a, out), (QList<Shape *>{loose, wholeA, mixedA, nestedA}));
    EXPECT_EQ(doc.topShapesOnLayer(&b, out).size(), 2); // the two B members
    // out still holds the two B results here, so an empty answer shows that a null layer does not
    // hand back old content.
    EXPECT_TRUE(doc.topShapesOnLayer(nullptr, out).isEmpty());
    EXPECT_TRUE(doc.topShapesOnLayerIndex(nullptr, out).isEmpty());
    ProjectDocument empty;
    EXPECT_TRUE(empty.topShapesOnLayer(&a, out).isEmpty());
}

TEST_F(ProjectDocumentTest, ShapesAtPointWalkFromTheLastDrawn)
{
    ProjectDocument doc;
    QList<Shape *> out;
    EXPECT_FALSE(doc.shapesAtPoint(Point2(0, 0), 0.5f, out, true, false));

    CutSetting hidden;
    hidden.hide = true;
    PathShape *first = square(0, 0, 4);
    PathShape *second = square(0, 0, 4); // the same outline, drawn later
    PathShape *onHidden = square(0, 0, 4);
    onHidden->layer = &hidden;
    PathShape *elsewhere = square(20, 20, 4);
    for (Shape *s : std::initializer_list<Shape *>{first, second, onHidden, elsewhere})
        doc.addShape(s, false);

    // (0, 2) lies on the left edge of the three stacked squares. The fourth argument admits hidden
    // layers and the fifth stops at the first hit; the walk starts with the shape added last, so
    // second comes before first.
    EXPECT_TRUE(doc.shapesAtPoint(Point2(0, 2), 0.5f, out, false, true));
    EXPECT_EQ(out, QList<Shape *>{second});
    // Emptied before each call, so every comparison sees the hits of one walk only.
    out.clear();
    EXPECT_TRUE(doc.shapesAtPoint(Point2(0, 2), 0.5f, out, false, false));
    EXPECT_EQ(out, (QList<Shape *>{second, first}));
    // A hidden layer counts only when asked for.
    out.clear();
    EXPECT_TRUE(doc.shapesAtPoint(Point2(0, 2), 0.5f, out, true, true));
    EXPECT_EQ(out, QList<Shape *>{onHidden});
    out.clear();
    EXPECT_TRUE(doc.shapesAtPoint(Point2(0, 2), 0.5f, out, true, false));
    EXPECT_EQ(out, (QList<Shape *>{onHidden, second, first}));
    // Inside the square but away from its outline: nothing.
    out.clear();
    // The point is 2 away from every edge of the 4 by 4 square, well beyond the 0.5 tolerance, and
    // the inside does not count as a hit.
    EXPECT_FALSE(doc.shapesAtPoint(Point2(2, 2), 0.5f, out, true, false));
}

TEST_F(ProjectDocumentTest, LinkPartnerAnswersBothWays)
{
    ProjectDocument doc;
    PathShape *a = square(0, 0, 1);
    PathShape *b = square(2, 0, 1);
    PathShape *c = square(4, 0, 1);
    for (Shape *s : std::initializer_list<Shape *>{a, b, c})
        doc.addShape(s, false);
    doc.linkShapes(a, b);
    EXPECT_EQ(doc.linkPartner(a), b);
    EXPECT_EQ(doc.linkPartner(b), a);
    EXPECT_EQ(doc.linkPartner(c), nullptr);
    // Removing the link through one partner must also clear the other's answer.
    doc.removeShapeLink(a);
    EXPECT_EQ(doc.linkPartner(b), nullptr);
}

TEST_F(ProjectDocumentTest, DeviceMirroringFlipsAboutTheDrawingCentre)
{
    CurrentDocument current;
    ProjectDocument &doc = current.doc;
    doc.addShape(square(0, 0, 2), false);   // drawing spans x 0..10
    doc.addShape(square(8, 0, 2), false);
    auto *text = new BoundText;
    // The link bit marks the text as laid on another shape. Mirroring must leave its own transform
    // alone, which is checked below.
    text->flags.setState(ShapeFlags::UsesOther);
    text->setTransform(Matrix2::fromTranslation(Point2(3, 1)));
    doc.addShape(text, false);
    auto *array = new ArrayShape;
    array->settings.rowShift = 2.0f;
    array->settings.colShift = 3.0f;
    PathShape *source = square(4, 0, 1);
    // Marks the square as the array's source. It is still mirrored like an ordinary shape, while
    // the array has its settings adjusted instead.
    source->owningArray = array;
    doc.addShape(source, false);
    doc.addShape(array, false);

    // Unknown mirror state: nothing happens even with differing flags.
    current.device.mirrorX = true;
    doc.applyDeviceMirroring();
    // Adding shapes can already have set modified, so the flag alone proves nothing; it is mirrorX
    // that must not have been taken over from the device.
    EXPECT_FALSE(doc.modified && doc.mirrorX);
    EXPECT_FLOAT_EQ(doc.firstShape()->bounds().x, 0.0f);

    doc.mirrorStateKnown = true;
    doc.modified = false;
    doc.applyDeviceMirroring();
    EXPECT_TRUE(doc.mirrorX);
    EXPECT_TRUE(doc.modified);
    // The centre is x = 5, so a box of width w at x moves to 10 - x - w: the first square goes
    // from 0 to 8, the second from 8 to 0, and the source from 4 to 5.
    EXPECT_NEAR(doc.firstShape()->bounds().x, 8.0f, 1e-5);
    EXPECT_NEAR(GroupShape::nextSibling(doc.firstShape())->bounds().x, 0.0f, 1e-5);
    EXPECT_NEAR(source->bounds().x, 5.0f, 1e-5);
    EXPECT_EQ(text->transform, Matrix2::fromTranslation(Point2(3, 1)));
    // Mirroring in X reverses the column direction and negates the sideways shift of the rows, 2
    // to -2. The row direction and the column shift belong to the other axis and stay.
    EXPECT_TRUE(array->settings.colReverseDir);
    EXPECT_FLOAT_EQ(array->settings.rowShift, -2.0f);
    EXPECT_FALSE(array->settings.rowReverseDir);
    EXPECT_FLOAT_EQ(array->settings.colShift, 3.0f);

    // Now in step with the machine: a second call changes nothing.
    doc.applyDeviceMirroring();
    EXPECT_NEAR(doc.firstShape()->bounds().x, 8.0f, 1e-5);
    // The link was set by hand, so it is dropped by hand before the document and its shapes go.
    source->owningArray = nullptr;
}

TEST_F(ProjectDocumentTest, ThumbnailIsA256SquarePng)
{
    // The renderer is a static shared by all documents, so the installed one is kept to be put
    // back later.
    const ProjectDocument::ThumbnailRenderer installed = ProjectDocument::thumbnailRenderer;
    ProjectDocument::thumbnailRenderer = nullptr;
    ProjectDocument doc;
    doc.addShape(square(0, 0, 2), false);
    doc.updateThumbnail();
    EXPECT_TRUE(doc.thumbnailPng.isEmpty()); // nothing installed to render

    int seen = 0;
    ProjectDocument::thumbnailRenderer = [&seen](const QList<Shape *> &shapes, int w, int h) {
        seen = int(shapes.size());
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(Qt::white);
        return image;
    };
    doc.updateThumbnail();
    // Put back before the ASSERT below, which leaves the test on failure, and before seen goes out
    // of scope.
    ProjectDocument::thumbnailRenderer = installed;
    EXPECT_EQ(seen, 1);
    ASSERT_TRUE(doc.thumbnailPng.startsWith("\x89PNG"));
    const QImage back = QImage::fromData(doc.thumbnailPng, "PNG");
    EXPECT_EQ(back.size(), QSize(256, 256));
}

TEST_F(ProjectDocumentTest, NewDocumentTakesTheUsersJobOriginAndOptimisation)
{
    AppPrefs prefs;
    // The preferences' own defaults first.
    EXPECT_EQ(prefs.optimize.byLayer, 0);
    EXPECT_EQ(prefs.optimize.byGroup, -1);
    EXPECT_EQ(prefs.optimize.byPriority, 1);
    EXPECT_EQ(prefs.optimize.whichDirection, 0);
    EXPECT_TRUE(prefs.optimizeCuts && prefs.cutPriority);
    EXPECT_TRUE(prefs.optimize.innerToOuter && prefs.optimize.reduceTravel
                && prefs.optimize.allowReverse);
    EXPECT_FALSE(prefs.optimize.byDirection || prefs.optimize.hideBacklash
                 || prefs.optimize.reduceDirChanges || prefs.optimize.optimalEntryPoint
                 || prefs.optimize.chooseCorners || prefs.optimize.removeOverlaps
                 || prefs.optimize.cutSelected || prefs.optimize.useSelectedOrigin);
    EXPECT_EQ(prefs.optimize.overlapDist, 0.025f);

    prefs.optimize.byGroup = 2;
    prefs.optimize.overlapDist = 0.5f;
    prefs.optimize.cutOrigin = 3; // the preferences' own job origin wins
    prefs.setCutOrigin(2);
    prefs.setAlignH(1);
    prefs.setAlignV(2);
    AppPrefs *previous = appState().prefs;
    // The document reads the global preferences while it is being constructed, so the swap only
    // has to span that one line. The checks run after the old preferences are back.
    appState().prefs = &prefs;
    ProjectDocument doc;
    appState().prefs = previous;
    EXPECT_EQ(doc.optimizeSettings.cutOrigin, 2);
    EXPECT_EQ(doc.optimizeSettings.alignH, 1);
    EXPECT_EQ(doc.optimizeSettings.alignV, 2);
    EXPECT_EQ(doc.optimizeSettings.byGroup, 2);
    // Values not changed above must come across too, so the whole set is taken over and not just
    // the edited fields.
    EXPECT_EQ(doc.optimizeSettings.byPriority, 1);
    EXPECT_TRUE(doc.optimizeSettings.innerToOuter);
    EXPECT_EQ(doc.optimizeSettings.overlapDist, 0.5f);
}
