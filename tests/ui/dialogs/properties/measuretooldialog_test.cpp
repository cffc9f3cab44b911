// The measure read-out fed as the measure tool feeds it: the whole-shape,
// segment, arc and drag values in both units (expected texts worked out by
// hand), the device's mirrored Y, the unit button, and its place.

#include "ui/dialogs/properties/measuretooldialog.h"

#include "fakes/recordingcanvashost.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/shapes/ellipseshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "ui/machine/keyboardmodifiers.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Checks the texts a measuring dialog writes into its labels when it is handed a whole shape, one
// segment of a shape or two dragged points. Shapes are built in memory, a rig swaps the
// application-wide preferences and unit mode for its own, and the dialog gets a recording host in
// place of a canvas. The rig must exist before the dialog, which takes its unit from that shared
// state, and must outlive it. The path builder joins n points with n - 1 lines, plus one back to
// the start when closed; the caller owns the result.
PathShape *pathThrough(const std::vector<Point2> &points, bool closed)
{
    auto *p = new PathShape;
    for (const Point2 &pt : points)
        p->verts.append(Vert(pt.x, pt.y));
    const int n = int(points.size());
    for (int i = 0; i + 1 < n; ++i)
        p->prims.append(Prim(Prim::Line, i, i + 1));
    if (closed)
        p->prims.append(Prim(Prim::Line, n - 1, 0));
    return p;
}

// Declare it before the dialog in each test: locals are destroyed in reverse order, so the dialog
// is gone before the preferences and the host it was given.
struct MeasureRig
{
    // The old pointer and mode are read in the initialiser list, before the body overwrites them.
    // Mode 0 makes millimetres the starting unit whatever ran earlier.
    MeasureRig() : savedPrefs(appState().prefs), savedUnits(appState().deviceUnits.mode)
    {
        appState().prefs = &prefs;
        appState().deviceUnits.setMode(0);
    }
    ~MeasureRig()
    {
        // The shared state must stop pointing at the prefs member here, since that member dies
        // with the rig.
        appState().prefs = savedPrefs;
        appState().deviceUnits.setMode(savedUnits);
    }
    AppPrefs prefs;
    AppPrefs *savedPrefs;
    int savedUnits;
    RecordingCanvasHost host;
};

// The whole-shape labels in table order.
QStringList shapeValues(const MeasureToolDialog &d)
{
    // The order has to match the values column of the shape table, because the two lists are
    // compared position by position.
    return {d.lblNodes->text(), d.lblLines->text(), d.lblCurves->text(), d.lblPerimeter->text(),
            d.lblWidth->text(), d.lblHeight->text(), d.lblClosedOpen->text(), d.lblArea->text()};
}

} // namespace

TEST(MeasureToolDialog, ShapeValuesInBothUnits)
{
    struct Case
    {
        const char *name;
        // A factory rather than a shape, so that each case builds its own inside the loop, once
        // the rig is in place, and a unique_ptr can take it.
        std::function<Shape *()> make;
        bool inches;
        QStringList values; // nodes, lines, curves, perimeter, width, height, closed, area
    };
    // Both windings of the 10 mm square expect 100.00 mm^2, so the sign that a clockwise outline
    // gives a signed area must not show. An open path has a perimeter but an area of zero. The
    // inch square has sides of 25.4 mm: 101.6 mm around is 4 in, and 645.16 mm^2 is 1 in^2.
    const Case cases[] = {
        {"open path", [] { return pathThrough({{0, 0}, {10, 0}, {10, 10}}, false); }, false,
         {"3", "2", "0", "20.00 mm", "10.00 mm", "10.00 mm", "Open", "0.00 mm^2"}},
        {"closed, counter-clockwise", [] { return pathThrough({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true); }, false,
         {"4", "4", "0", "40.00 mm", "10.00 mm", "10.00 mm", "Closed", "100.00 mm^2"}},
        {"closed, clockwise", [] { return pathThrough({{0, 0}, {0, 10}, {10, 10}, {10, 0}}, true); }, false,
         {"4", "4", "0", "40.00 mm", "10.00 mm", "10.00 mm", "Closed", "100.00 mm^2"}},
        {"inch square", [] { return pathThrough({{0, 0}, {25.4f, 0}, {25.4f, 25.4f}, {0, 25.4f}}, true); }, true,
         {"4", "4", "0", "4.0000 in", "1.0000 in", "1.0000 in", "Closed", "1.0000 in^2"}},
        {"group of closed",
         [] {
             // A group's own counts and sizes stay at zero even though its children have lines;
             // what the children decide is the Closed or Open text.
             auto *g = new GroupShape;
             g->addChild(pathThrough({{0, 0}, {10, 0}, {10, 10}}, true), true);
             g->addChild(pathThrough({{20, 0}, {30, 0}, {30, 10}}, true), true);
             return g;
         },
         false, {"0", "0", "0", "0.00 mm", "0.00 mm", "0.00 mm", "Closed", "0.00 mm^2"}},
        {"group with an open one",
         [] {
             // One open child among closed ones is enough to make the whole group read Open.
             auto *g = new GroupShape;
             g->addChild(pathThrough({{0, 0}, {10, 0}, {10, 10}}, true), true);
             g->addChild(pathThrough({{20, 0}, {30, 0}}, false), true);
             return g;
         },
         false, {"0", "0", "0", "0.00 mm", "0.00 mm", "0.00 mm", "Open", "0.00 mm^2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MeasureRig rig;
        // Set before the dialog is built, because the unit button's text is checked straight after
        // construction. Mode 2 stands for inches here, 0 for millimetres.
        appState().deviceUnits.setMode(c.inches ? 2 : 0);
        std::unique_ptr<Shape> shape(c.make());
        MeasureToolDialog dialog(nullptr, &rig.host);
        EXPECT_EQ(dialog.pbUnits->text(), c.inches ? "in" : "mm");
        dialog.setShape(shape.get());
        EXPECT_EQ(shapeValues(dialog), c.values);
        dialog.setShape(nullptr);
        // A null shape blanks the eight labels rather than leaving the last shape's values
        // standing.
        EXPECT_EQ(shapeValues(dialog), QStringList(8, QString()));
    }
}

TEST(MeasureToolDialog, SegmentAndDragValues)
{
    struct Case
    {
        const char *name;
        std::vector<Point2> points; // a line, or a drag when drag is set
        bool drag;
        bool inches;
        // Changes the sign of the angle alone: the upward line reads 90.0° or -90.0°, while its
        // end stays at 10.00y in both cases.
        bool mirrorY;
        QStringList values; // length, start, end, difference, angle
    };
    // The angle comes from the difference: (3, 4) has length 5 and atan2(4, 3) = 53.1°. With equal
    // end points there is no direction, so the angle is expected blank and not 0.0°, which is what
    // a line along X gives.
    const Case cases[] = {
        {"line", {{0, 0}, {25.4f, 0}}, false, false, false,
         {"25.40 mm", "0.00x, 0.00y", "25.40x, 0.00y", "25.40x, 0.00y", "0.0°"}},
        {"line in inches", {{0, 0}, {25.4f, 0}}, false, true, false,
         {"1.0000 in", "0.0000x, 0.0000y", "1.0000x, 0.0000y", "1.0000x, 0.0000y", "0.0°"}},
        {"upward", {{0, 0}, {0, 10}}, false, false, false,
         {"10.00 mm", "0.00x, 0.00y", "0.00x, 10.00y", "0.00x, 10.00y", "90.0°"}},
        {"upward, Y mirrored", {{0, 0}, {0, 10}}, false, false, true,
         {"10.00 mm", "0.00x, 0.00y", "0.00x, 10.00y", "0.00x, 10.00y", "-90.0°"}},
        {"no length", {{5, 5}, {5, 5}}, false, false, false,
         {"0.00 mm", "5.00x, 5.00y", "5.00x, 5.00y", "0.00x, 0.00y", ""}},
        {"drag", {{0, 0}, {3, 4}}, true, false, false,
         {"5.00 mm", "0.00x, 0.00y", "3.00x, 4.00y", "3.00x, 4.00y", "53.1°"}},
        {"drag of no length", {{2, 2}, {2, 2}}, true, false, false,
         {"0.00 mm", "2.00x, 2.00y", "2.00x, 2.00y", "0.00x, 0.00y", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MeasureRig rig;
        rig.prefs.mirrorY = c.mirrorY;
        appState().deviceUnits.setMode(c.inches ? 2 : 0);
        // Built for drags as well, where it goes unused; two points make a path with a single
        // line, whose index is 0.
        std::unique_ptr<PathShape> line(pathThrough(c.points, false));
        MeasureToolDialog dialog(nullptr, &rig.host);
        if (c.drag)
            dialog.setPoints(c.points[0], c.points[1]);
        else
            dialog.setSegment(line.get(), 0);
        // The extra parentheses keep the commas inside the braces from being read as separators of
        // macro arguments.
        EXPECT_EQ((QStringList{dialog.lblLength->text(), dialog.lblStartPt->text(), dialog.lblEndPt->text(),
                               dialog.lblDifference->text(), dialog.lblAngle->text()}),
                  c.values);
        // Neither a straight line nor a drag has an arc centre to show.
        EXPECT_TRUE(dialog.lblArcCenter->text().isEmpty());
        // A segment past the end leaves every label as it was.
        if (!c.drag) {
            const QString before = dialog.lblLength->text();
            // The path holds one line, so index 5 lies outside it.
            dialog.setSegment(line.get(), 5);
            EXPECT_EQ(dialog.lblLength->text(), before);
        }
    }
}

TEST(MeasureToolDialog, ACircleReportsItsCentreRadiusAndSpanUntilScaledUnevenly)
{
    MeasureRig rig;
    EllipseShape circle;
    circle.radiusX = circle.radiusY = 10.0f;
    // The circle is drawn around its own origin, so the expected centre of (50, 50) comes entirely
    // from the transform.
    circle.setTransform(Matrix2::fromTranslation(Point2(50, 50)));
    MeasureToolDialog dialog(nullptr, &rig.host);
    // A circle counts as four segments of 90° each, and they share one centre and radius.
    for (int quarter = 0; quarter < 4; ++quarter) {
        SCOPED_TRACE(quarter);
        dialog.setSegment(&circle, quarter);
        EXPECT_EQ(dialog.lblArcCenter->text(), "50.00x, 50.00y");
        EXPECT_EQ(dialog.lblArcRadius->text(), "10.00 mm");
        EXPECT_EQ(dialog.lblAngle->text(), "90.0°");
        EXPECT_EQ(dialog.lblLength->text(), "15.71 mm"); // a quarter of 2 pi 10
    }
    // An even scale of 2 keeps it a circle, so the radius of 10 is reported as 20. The segment is
    // set again because the labels are written by that call.
    circle.setTransform(Matrix2(2, 0, 0, 2, 50, 50));
    dialog.setSegment(&circle, 1);
    EXPECT_EQ(dialog.lblArcRadius->text(), "20.00 mm");
    // Scaled by 2 in X and 1 in Y, the outline is an ellipse with no single radius. Centre, radius
    // and angle go blank, but the length of the quarter can still be measured.
    circle.setTransform(Matrix2(2, 0, 0, 1, 50, 50));
    dialog.setSegment(&circle, 1);
    EXPECT_TRUE(dialog.lblArcRadius->text().isEmpty());
    EXPECT_TRUE(dialog.lblArcCenter->text().isEmpty());
    EXPECT_TRUE(dialog.lblAngle->text().isEmpty());
    EXPECT_FALSE(dialog.lblLength->text().isEmpty());
}

TEST(MeasureToolDialog, TheUnitButtonRewritesTheShapeValuesWhichAreOtherwiseKept)
{
    MeasureRig rig;
    std::unique_ptr<PathShape> square(pathThrough({{0, 0}, {25.4f, 0}, {25.4f, 25.4f}, {0, 25.4f}}, true));
    MeasureToolDialog dialog(nullptr, &rig.host);
    // The first segment of a new shape fills the whole-shape labels too, without a call to
    // setShape.
    dialog.setSegment(square.get(), 0);
    EXPECT_EQ(dialog.lblWidth->text(), "25.40 mm");
    // Moving over the same shape's segments keeps the whole-shape values.
    dialog.lblWidth->setText("kept");
    dialog.setSegment(square.get(), 1);
    EXPECT_EQ(dialog.lblWidth->text(), "kept");
    // The click has to rewrite both groups of labels, so the marker text gives way to the real
    // width: 25.4 mm is 1 in.
    QTest::mouseClick(dialog.pbUnits, Qt::LeftButton);
    EXPECT_EQ(dialog.pbUnits->text(), "in");
    EXPECT_EQ(dialog.lblWidth->text(), "1.0000 in");
    EXPECT_EQ(dialog.lblLength->text(), "1.0000 in");
    QTest::mouseClick(dialog.pbUnits, Qt::LeftButton);
    // Back in millimetres, the area is 25.4 * 25.4 = 645.16.
    EXPECT_EQ(dialog.lblArea->text(), "645.16 mm^2");
}

TEST(MeasureToolDialog, ThePlaceIsRestoredUnlessShiftOrOffScreenAndClosingSelectsTheSelectTool)
{
    struct Case
    {
        QPoint stored;
        bool shift;
        bool moved;
    };
    // The same stored place is used with and without Shift, so the key alone makes the difference
    // between the first two cases. The third lies far beyond a usual screen and must be ignored.
    const Case cases[] = {{{137, 91}, false, true}, {{137, 91}, true, false}, {{50000, 50000}, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.x());
        MeasureRig rig;
        rig.prefs.measurePosX = float(c.stored.x());
        rig.prefs.measurePosY = float(c.stored.y());
        // Stands in for the real keyboard. The function refers to the loop's case, so it is taken
        // out again right after the dialog is shown.
        setKeyboardModifiersReader([&c] { return c.shift ? Qt::ShiftModifier : Qt::NoModifier; });
        MeasureToolDialog dialog(nullptr, &rig.host);
        dialog.show();
        setKeyboardModifiersReader({});
        EXPECT_EQ(dialog.pos() == c.stored, c.moved);
        // A place that none of the cases stored, so the values read back below can only come from
        // closing the dialog.
        dialog.move(40, 30);
        QTest::mouseClick(dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        EXPECT_EQ(rig.prefs.measurePosX, 40.0f);
        EXPECT_EQ(rig.prefs.measurePosY, 30.0f);
        // The list is compared whole: closing makes exactly this one call on the host, and opening
        // makes none.
        EXPECT_EQ(rig.host.calls, QStringList{"selectTool 1"});
    }
}
