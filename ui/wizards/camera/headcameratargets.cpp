// The two targets the head-camera wizard has the machine engrave at the bed
// centre: a grid of circles and lines for the manual procedure, a field of
// AprilTags around a cross for the automated one. They are private shapes
// on the wizard's two layers, never part of the open document.

#include "ui/wizards/camera/headcameraalignmentwizard.h"

#include "app/core/appstate.h"
#include "app/core/matrix2.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutsetting.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/barcodeshape.h"
#include "model/shapes/ellipseshape.h"
#include "model/shapes/fontregistry.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/textshape.h"
#include "ui/dialogs/jobroadhost.h"
#include "ui/wizards/camera/headcameraalignmentform.h"

#include <QCheckBox>
#include <QDoubleSpinBox>

#include <cmath>

namespace {

// AprilTag 36h11.
constexpr int kAprilTagType = 259;
constexpr float kGridLabelHeight = 4.0f;
// Lines run this far to both sides of the centre, which makes each one 50 long.
constexpr float kGridHalfLength = 25.0f;

// The bed centre and the sign of each axis. The builders multiply by sx and sy the distances that
// must follow the mirroring preferences, and then add the centre.
struct TargetFrame
{
    float sx = 1.0f, sy = 1.0f;
    Point2 centre;
};

TargetFrame targetFrame(const LaserDevice *device)
{
    TargetFrame f;
    if (const AppPrefs *prefs = appState().prefs) {
        f.sx = prefs->mirrorX ? -1.0f : 1.0f;
        f.sy = prefs->mirrorY ? -1.0f : 1.0f;
    }
    // Without a device the centre keeps its default value, and without preferences neither axis is
    // mirrored.
    if (device)
        f.centre = {float(device->width) / 2.0f, float(device->height) / 2.0f};
    return f;
}

// Remembers the preferences and window switches a target job changes and
// puts them back however the job ends.
class TargetJobOptions
{
public:
    explicit TargetJobOptions(JobRoadHost *host) : m_host(host)
    {
        // Saved before the host is touched, because the host's switch overwrites optimizeCuts and
        // the user's own value would be lost.
        if (AppPrefs *p = appState().prefs) {
            m_optimize = p->optimizeCuts;
            m_reverse = p->optimize.allowReverse;
            m_travel = p->optimize.reduceTravel;
            m_position = p->showLaserPosition;
            m_simple = p->simpleMode;
        }
        if (m_host) {
            // The host's return values are kept and handed back to the same two calls in the
            // destructor.
            m_cutSelected = m_host->setCutSelected(false);
            m_swapped = m_host->swapOptimizeCuts(true);
        }
        // After the window's switch, which writes the same preference.
        if (AppPrefs *p = appState().prefs) {
            p->optimizeCuts = p->optimize.allowReverse = p->optimize.reduceTravel = true;
            p->showLaserPosition = p->simpleMode = false;
        }
    }
    ~TargetJobOptions()
    {
        // The host goes first and the preferences last: swapOptimizeCuts writes optimizeCuts too,
        // so the saved value must be the final write.
        if (m_host) {
            m_host->swapOptimizeCuts(m_swapped);
            m_host->setCutSelected(m_cutSelected);
        }
        if (AppPrefs *p = appState().prefs) {
            p->optimizeCuts = m_optimize;
            p->optimize.allowReverse = m_reverse;
            p->optimize.reduceTravel = m_travel;
            p->showLaserPosition = m_position;
            p->simpleMode = m_simple;
        }
    }
    // A copy would run the destructor a second time and could put old settings back over newer
    // ones.
    TargetJobOptions(const TargetJobOptions &) = delete;
    TargetJobOptions &operator=(const TargetJobOptions &) = delete;

private:
    JobRoadHost *m_host; // not owned
    bool m_optimize = false, m_reverse = false, m_travel = false, m_position = false, m_simple = false;
    bool m_cutSelected = false, m_swapped = false;
};

} // namespace

// The wizard owns the shapes and deletes them here. The layers are its two long-lived settings, so
// the list just forgets them.
void HeadCameraAlignmentWizard::clearTarget()
{
    qDeleteAll(m_targetShapes);
    m_targetShapes.clear();
    m_targetLayers.clear();
}

// Rebuilds from the current mode and spin box values, so callers run it right before using the
// shapes or bounds. A mode other than 0 or 1 keeps the target that is already there.
void HeadCameraAlignmentWizard::buildTarget()
{
    if (m_mode == 0) {
        buildGridTarget();
    } else if (m_mode == 1) {
        const float f = appState().uiUnits.lengthFactor > 0.0f ? appState().uiUnits.lengthFactor : 1.0f;
        buildTagTarget(float(ui->sbTagSize->value()) / f, float(ui->sbTextSize->value()) / f);
    }
}

namespace {

// The common beginning of both builders: the two layers on palette entries
// 0 and 1.
void prepareLayers(CutSetting *line, CutSetting *fill, QList<CutSetting *> &layers)
{
    line->setPaletteEntry(layerPaletteEntry(0));
    line->priority = 0;
    fill->setPaletteEntry(layerPaletteEntry(1));
    fill->priority = 1;
    // Appends to the list, so clearTarget has to run first or the layers would be listed twice.
    layers << line << fill;
}

// The caller takes ownership of the new shape. The text is moved to its place but not mirrored, so
// mirroring preferences change where a label stands and not its transform.
TextShape *targetText(const QString &text, float height, const FontEntry &font, CutSetting *layer, Point2 at,
                      bool centreVertically)
{
    auto *shape = new TextShape;
    shape->font = font;
    shape->height = height;
    shape->alignH = 1;
    if (centreVertically)
        shape->alignV = 1;
    shape->layer = layer;
    shape->setText(text);
    shape->setTransform(Matrix2::fromTranslation(at));
    return shape;
}

Rect2 unitedBounds(const QList<Shape *> &shapes)
{
    Rect2 bounds;
    for (qsizetype i = 0; i < shapes.size(); ++i) {
        // Starts from the first shape's own bounds, so that a default rectangle does not enter the
        // union. An empty list does return the default rectangle.
        if (i == 0)
            bounds = shapes.at(i)->bounds();
        else
            bounds.unite(shapes.at(i)->bounds());
    }
    return bounds;
}

} // namespace

// Builds eight circles, three number labels and the grid lines around the bed centre. Circles and
// lines are symmetric about it, so the axis signs matter just for the labels.
void HeadCameraAlignmentWizard::buildGridTarget()
{
    clearTarget();
    prepareLayers(m_lineSetting, m_fillSetting, m_targetLayers);
    const TargetFrame f = targetFrame(m_device);
    const Point2 c = f.centre;
    const FontEntry font = fontRegistry().findFont(this->font().family());

    for (int k = 0; k <= 8; ++k) {
        // Carries the sign of the x axis. The labels need it to land on the mirrored side, while
        // the circle below takes the absolute value.
        const float r = float(k) * kGridPitch * f.sx;
        if (k >= 1) {
            auto *circle = new EllipseShape;
            // A mirrored radius is the same circle.
            circle->radiusX = circle->radiusY = std::fabs(r);
            circle->layer = m_lineSetting;
            circle->setTransform(Matrix2::fromTranslation(c));
            m_targetShapes << circle;
        }
        // Round 0 draws no circle and places the 0 near the centre. Round 1 places the 1 just
        // beyond the first ring: with a mirrored x axis it sits at minus the pitch minus 0.75.
        if (k == 0 || k == 1) {
            Point2 at(r, f.sy);
            if (k == 1)
                at = at + Point2(0.75f * f.sx, 0.0f);
            m_targetShapes << targetText(QString::number(k), kGridLabelHeight, font, m_fillSetting, at + c, true);
        }
        if (k == 1)
            m_targetShapes << targetText(QStringLiteral("2"), kGridLabelHeight, font, m_fillSetting,
                                         Point2(0.25f * f.sx * f.sy, (0.5f - r) * f.sy) + c, true);
    }
    for (int k = 0; k <= 7; ++k) {
        const float d = float(k) * kGridPitch;
        const float e = kGridHalfLength;
        auto *lines = new PathShape;
        lines->addLine(Point2(d, -e) + c, Point2(d, e) + c);
        // For k = 0 the line and its partner coincide, so the partner is left out or the centre
        // lines would be engraved twice. For the others it runs the opposite way, starting at the
        // end where the first line stopped.
        if (k > 0)
            lines->addLine(Point2(-d, e) + c, Point2(-d, -e) + c);
        lines->addLine(Point2(-e, -d) + c, Point2(e, -d) + c);
        if (k > 0)
            lines->addLine(Point2(e, d) + c, Point2(-e, d) + c);
        lines->layer = m_lineSetting;
        // The bounds must be brought up to date after the last line is added, since the union at
        // the end reads them.
        lines->updateBounds();
        m_targetShapes << lines;
    }
    m_targetBounds = unitedBounds(m_targetShapes);
}

// Lays the tags out on the raster that the frame job expects, with a cross in the middle place.
// Sizes arrive already converted from the user's units.
void HeadCameraAlignmentWizard::buildTagTarget(float tagSize, float textSize)
{
    clearTarget();
    prepareLayers(m_lineSetting, m_fillSetting, m_targetLayers);
    const TargetFrame f = targetFrame(m_device);
    const Point2 c = f.centre;
    const float t = tagSize;

    auto *cross = new PathShape;
    // Both arms are half a tag long, so the cross fills the same square as the tag it replaces.
    cross->addLine(Point2(t / 2.0f, 0.0f) + c, Point2(-t / 2.0f, 0.0f) + c);
    cross->addLine(Point2(0.0f, t / 2.0f) + c, Point2(0.0f, -t / 2.0f) + c);
    cross->layer = m_lineSetting;
    cross->updateBounds();
    m_targetShapes << cross;

    const int columns = HeadCameraFrameProcessingJob::kTagColumns;
    const int count = columns * HeadCameraFrameProcessingJob::kTagRows;
    for (int i = 0; i < count; ++i) {
        // With 7 columns and 5 rows, count is 35 and index 17 is skipped. That index is column 3
        // of row 0 after the shift by 2, which is exactly the bed centre.
        if (i == count / 2)
            continue; // the cross's place
        const int column = i % columns, row = i / columns - 2;
        auto *tag = new BarCodeShape;
        tag->setBarcodeType(kAprilTagType);
        // The id follows from the index, and the skipped middle place uses up its number too. Each
        // id therefore stands for one fixed position in the raster.
        tag->content = QByteArray::number(i + HeadCameraFrameProcessingJob::kFirstTagId);
        tag->setSize(Point2(t, t));
        tag->layer = m_fillSetting;
        // A step of 1.5 tag sizes leaves half a tag between neighbours. With a size of 20 the
        // columns run from -90 to 90 and the rows from -60 to 60 around the centre.
        tag->setTransform(Matrix2::fromTranslation(
            Point2(float(column - 3) * 1.5f * t * f.sx, float(row) * 1.5f * t * f.sy) + c));
        // Comes after type, content and size, because the path is made from them.
        tag->regeneratePath();
        m_targetShapes << tag;
    }
    if (ui->cbEnableText->isChecked()) {
        const FontEntry font = fontRegistry().findFont(this->font().family());
        // The outermost row's centre lies 3 tag sizes from the middle and its edge half a size
        // further, so 3.5 puts the text's anchor on that edge, next to row -2 whichever way y
        // runs.
        m_targetShapes << targetText(QStringLiteral("Vantor Alignment"), textSize, font, m_fillSetting,
                                     Point2(0.0f, -3.5f * t * f.sy) + c, false);
    }
    m_targetBounds = unitedBounds(m_targetShapes);
}

void HeadCameraAlignmentWizard::runTargetJob(int action)
{
    // Done first so that the job uses the values now in the spin boxes.
    buildTarget();
    JobRoadHost *host = jobRoadHost();
    // Holds the changed switches until this function returns, including a return by exception, so
    // the host's job has to be started within this scope.
    const TargetJobOptions options(host);
    if (host) {
        // The road may drop shapes from the list it is given; ours stays whole.
        QList<Shape *> shapes = m_targetShapes;
        host->runJob(shapes, m_targetBounds, action, nullptr, this);
    }
}

void HeadCameraAlignmentWizard::on_pbFrame_clicked()
{
    // Framing needs just the bounds, but these are computed from the shapes, so the target is
    // rebuilt here as well.
    buildTarget();
    if (JobRoadHost *host = jobRoadHost())
        host->frameRectangle(m_targetBounds, m_targetBounds, 0.0f, false);
}
