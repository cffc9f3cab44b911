// The two head-camera targets, checked by what they draw: the tag target
// rendered from its own barcode shapes and read back by the tag detector,
// the grid target's circles and lines measured from its shapes, both
// mirrored with the device origin, and the job and framing they hand the
// window's job road with the run preferences put back afterwards.

#include "headcamerarig.h"

#include "model/layers/cutsetting.h"
#include "model/shapes/barcodeshape.h"
#include "model/shapes/ellipseshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/textshape.h"
#include "vision/calibration/undistort.h"
#include "vision/markers/frameprocessingjob.h"
#include "vision/markers/headcameraframeprocessingjob.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

namespace {

template <class T>
QList<T *> shapesOf(const QList<Shape *> &shapes, ShapeType type)
{
    QList<T *> out;
    for (Shape *s : shapes)
        if (s->type() == type)
            out << static_cast<T *>(s);
    return out;
}

Point2 centre(const Rect2 &r)
{
    return Point2(r.x + r.width / 2.0f, r.y + r.height / 2.0f);
}

// The filled outlines of the shapes in bed millimetres, drawn at ppm pixels
// per millimetre over the rectangle area (white paper, black marks).
QImage render(const QList<Shape *> &shapes, const Rect2 &area, float ppm)
{
    QImage img(int(std::ceil(area.width * ppm)), int(std::ceil(area.height * ppm)), QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing);
    // The design space is y-up; the picture's rows run down.
    painter.translate(0.0, img.height());
    painter.scale(ppm, -ppm);
    painter.translate(-area.x, -area.y);
    for (Shape *s : shapes) {
        std::unique_ptr<PathShape> world(Shape::makeWorldPath(s, 0.01f, Matrix2::identity));
        if (!world)
            continue;
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        int last = -1;
        for (const Prim &p : world->prims) {
            const Point2 a = world->vertexPoint(p.start), b = world->vertexPoint(p.end);
            if (p.start != last)
                path.moveTo(a.x, a.y);
            path.lineTo(b.x, b.y);
            last = p.end;
        }
        painter.fillPath(path, Qt::black);
    }
    return img;
}

std::set<int> detectedIds(const QImage &img)
{
    cv::Mat m;
    qImageToMat(img, m, nullptr, false, false);
    std::vector<std::vector<cv::Point2f>> corners;
    std::vector<int> ids;
    detectTargetTags(m, corners, ids);
    return std::set<int>(ids.begin(), ids.end());
}

std::set<int> expectedIds()
{
    std::set<int> ids;
    for (int id = 327; id <= 361; ++id)
        if (id != 344)
            ids.insert(id);
    return ids;
}

} // namespace

TEST_F(HeadCameraRig, TheTagTargetDrawsItsThirtyFourTagsAroundTheCrossAtTheBedCentre)
{
    HeadCameraAlignmentWizard &w = open();
    w.buildTagTarget(4.0f, 5.0f);
    const QList<BarCodeShape *> tags = shapesOf<BarCodeShape>(w.targetShapes(), ShapeType::BarCode);
    ASSERT_EQ(tags.size(), 34);
    Rect2 field = tags.first()->bounds();
    for (BarCodeShape *t : tags) {
        EXPECT_EQ(t->symbology, 259);
        EXPECT_EQ(t->layer, w.fillSetting());
        field.unite(t->bounds());
        // Nothing but the cross at the centre.
        EXPECT_FALSE(t->bounds().contains(Point2(300.0f, 200.0f)));
    }
    // 7 × 5 tags at a 6 mm pitch less one 2 mm gap, centred on the bed.
    EXPECT_NEAR(field.width, 40.0f, 0.05f);
    EXPECT_NEAR(field.height, 28.0f, 0.05f);
    EXPECT_NEAR(centre(field).x, 300.0f, 0.05f);
    EXPECT_NEAR(centre(field).y, 200.0f, 0.05f);
    EXPECT_EQ(w.targetLayers(), (QList<CutSetting *>{w.lineSetting(), w.fillSetting()}));
    EXPECT_EQ(shapesOf<TextShape>(w.targetShapes(), ShapeType::Text).size(), 1);

    // What they draw reads back as the ids 327 to 361 without 344.
    QList<Shape *> only(tags.begin(), tags.end());
    const Rect2 area(Point2(270.0f, 180.0f), Point2(330.0f, 220.0f));
    EXPECT_EQ(detectedIds(render(only, area, 20.0f)), expectedIds());

    // Without the caption only the text goes.
    form().cbEnableText->setChecked(false);
    w.buildTarget();
    EXPECT_EQ(shapesOf<BarCodeShape>(w.targetShapes(), ShapeType::BarCode).size(), 34);
    EXPECT_TRUE(shapesOf<TextShape>(w.targetShapes(), ShapeType::Text).isEmpty());
    EXPECT_EQ(w.targetShapes().size(), 35);
}

// The engraved tag target, seen square-on from over the bed centre, is read
// by the tag procedure as its own layout: every tag takes part, the scale is
// the picture's, and the centre offset is as far as the view is moved.
TEST_F(HeadCameraRig, TheTagProcedureReadsTheEngravedTargetAsItsOwnLayout)
{
    HeadCameraAlignmentWizard &w = open();
    w.buildTagTarget(4.0f, 5.0f);
    const QList<BarCodeShape *> tags = shapesOf<BarCodeShape>(w.targetShapes(), ShapeType::BarCode);
    const QList<Shape *> only(tags.begin(), tags.end());
    constexpr float ppm = 12.0f;
    constexpr float halfW = 400.0f / ppm, halfH = 300.0f / ppm;
    struct Case
    {
        float dx, dy;
    };
    for (const Case c : {Case{0.0f, 0.0f}, Case{3.0f, -2.0f}, Case{-4.5f, 1.5f}}) {
        SCOPED_TRACE(testing::Message() << "view moved by " << c.dx << ", " << c.dy);
        const Point2 at(300.0f + c.dx, 200.0f + c.dy);
        const Rect2 area(Point2(at.x - halfW, at.y - halfH), Point2(at.x + halfW, at.y + halfH));
        cv::Mat m;
        qImageToMat(render(only, area, ppm), m, nullptr, false, false);
        HeadCameraFrameProcessingJob job;
        job.undistorted = m;
        job.frameWidth = float(m.cols);
        job.frameHeight = float(m.rows);
        job.markers = std::make_shared<VisionMarkers>();
        job.userPixelsPerMM = 50.0f;
        processCapturedTags(job);
        EXPECT_EQ(job.tagIds.size(), 34u);
        ASSERT_FALSE(job.targetToImage.empty());
        EXPECT_NEAR(job.measuredPixelsPerMM, ppm, 0.2f);
        EXPECT_NEAR(std::hypot(job.centerOffset.x, job.centerOffset.y), std::hypot(c.dx, c.dy), 0.1f);
    }
}

TEST_F(HeadCameraRig, AMirroredOriginMirrorsTheTagColumnsAndTheGridLabels)
{
    auto columnOf327 = [this](bool mirrored) {
        prefs.mirrorX = mirrored;
        wizard->buildTagTarget(4.0f, 5.0f);
        for (BarCodeShape *t : shapesOf<BarCodeShape>(wizard->targetShapes(), ShapeType::BarCode))
            if (t->content == "327")
                return centre(t->bounds());
        return Point2(0.0f, 0.0f);
    };
    open();
    const Point2 plain = columnOf327(false), mirrored = columnOf327(true);
    EXPECT_NEAR(plain.x, 300.0f - 18.0f, 1e-3f);
    EXPECT_NEAR(mirrored.x, 300.0f + 18.0f, 1e-3f);
    EXPECT_NEAR(plain.y, mirrored.y, 1e-3f);

    auto labelX = [this](bool m, const QString &text) {
        prefs.mirrorX = m;
        wizard->buildGridTarget();
        for (TextShape *t : shapesOf<TextShape>(wizard->targetShapes(), ShapeType::Text))
            if (t->text == text)
                return t->transform.e;
        return 0.0f;
    };
    EXPECT_NEAR(labelX(false, "1") - 300.0f, -(labelX(true, "1") - 300.0f), 1e-4f);
    EXPECT_GT(labelX(false, "1"), 300.0f);
    // The rendered tags of the mirrored field still read as their ids.
    prefs.mirrorX = true;
    wizard->buildTagTarget(4.0f, 5.0f);
    QList<Shape *> tags;
    for (BarCodeShape *t : shapesOf<BarCodeShape>(wizard->targetShapes(), ShapeType::BarCode))
        tags << t;
    EXPECT_EQ(detectedIds(render(tags, Rect2(Point2(270.0f, 180.0f), Point2(330.0f, 220.0f)), 20.0f)),
              expectedIds());
}

TEST_F(HeadCameraRig, TheGridTargetHasEightCirclesAndLinesEveryPitch)
{
    HeadCameraAlignmentWizard &w = open();
    form().cbMode->setCurrentIndex(0);
    w.buildTarget();
    QList<float> radii;
    for (EllipseShape *e : shapesOf<EllipseShape>(w.targetShapes(), ShapeType::Ellipse)) {
        EXPECT_EQ(e->radiusX, e->radiusY);
        EXPECT_EQ(e->layer, w.lineSetting());
        radii << e->radiusX;
        EXPECT_NEAR(centre(e->bounds()).x, 300.0f, 1e-3f);
    }
    EXPECT_EQ(radii, (QList<float>{3.125f, 6.25f, 9.375f, 12.5f, 15.625f, 18.75f, 21.875f, 25.0f}));

    // Vertical and horizontal lines at every multiple of the pitch to 21.875 mm, 50 mm long.
    std::set<float> verticals, horizontals;
    for (PathShape *p : shapesOf<PathShape>(w.targetShapes(), ShapeType::Path)) {
        for (const Prim &prim : p->prims) {
            const Point2 a = p->vertexPoint(prim.start), b = p->vertexPoint(prim.end);
            EXPECT_NEAR((a - b).length(), 50.0f, 1e-3f);
            if (a.x == b.x)
                verticals.insert(std::round((a.x - 300.0f) * 1000.0f) / 1000.0f);
            else
                horizontals.insert(std::round((a.y - 200.0f) * 1000.0f) / 1000.0f);
        }
    }
    std::set<float> expected;
    for (int k = -7; k <= 7; ++k)
        expected.insert(float(k) * 3.125f);
    EXPECT_EQ(verticals, expected);
    EXPECT_EQ(horizontals, expected);
    QStringList labels;
    for (TextShape *t : shapesOf<TextShape>(w.targetShapes(), ShapeType::Text)) {
        labels << t->text;
        EXPECT_FLOAT_EQ(t->height, 4.0f);
        EXPECT_EQ(t->layer, w.fillSetting());
    }
    labels.sort();
    EXPECT_EQ(labels, (QStringList{"0", "1", "2"}));
}

TEST_F(HeadCameraRig, TheTargetJobRunsWithItsOwnOptionsAndPutsEveryOneBack)
{
    prefs.optimizeCuts = false;
    prefs.optimize.allowReverse = false;
    prefs.optimize.reduceTravel = true;
    prefs.showLaserPosition = true;
    prefs.simpleMode = true;
    road.cutSelected = true;
    road.optimizeCuts = false;
    open();
    struct Case
    {
        QPushButton *HeadCameraAlignmentForm::*button;
        int action;
    };
    for (const Case &c : {Case{&HeadCameraAlignmentForm::pbStart, 1}, Case{&HeadCameraAlignmentForm::pbSend, 2},
                          Case{&HeadCameraAlignmentForm::pbSave, 3}, Case{&HeadCameraAlignmentForm::pbPreview, 4}}) {
        road.calls.clear();
        road.prefsAtRun.clear();
        QTest::mouseClick(form().*c.button, Qt::LeftButton);
        ASSERT_EQ(road.calls.size(), 5) << c.action << road.calls.join(" ").toStdString();
        EXPECT_EQ(road.calls.at(0), "setCutSelected(off)");
        EXPECT_EQ(road.calls.at(1), "swapOptimizeCuts(on)");
        EXPECT_TRUE(road.calls.at(2).startsWith(QStringLiteral("runJob(36 shapes, ")));
        EXPECT_TRUE(road.calls.at(2).contains(QStringLiteral(", %1, null, parent)").arg(c.action)));
        // Simple mode off, optimisation on, head marker off during the run.
        EXPECT_EQ(road.prefsAtRun, QStringList{"010"});
        EXPECT_EQ(road.calls.at(3), "swapOptimizeCuts(off)");
        EXPECT_EQ(road.calls.at(4), "setCutSelected(on)");
        EXPECT_FALSE(prefs.optimizeCuts);
        EXPECT_FALSE(prefs.optimize.allowReverse);
        EXPECT_TRUE(prefs.optimize.reduceTravel);
        EXPECT_TRUE(prefs.showLaserPosition);
        EXPECT_TRUE(prefs.simpleMode);
    }
    // Framing traces the target's bounds.
    road.calls.clear();
    QTest::mouseClick(form().pbFrame, Qt::LeftButton);
    ASSERT_EQ(road.calls.size(), 1);
    EXPECT_TRUE(road.calls.first().startsWith("frameRectangle("));
}
