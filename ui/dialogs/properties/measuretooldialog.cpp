// The measure read-out: the labels the measure tool's three calls fill.

#include "ui/dialogs/properties/measuretooldialog.h"

#include "app/core/appstate.h"
#include "app/core/bezier.h"
#include "app/core/linemath.h"
#include "app/core/matrix2.h"
#include "model/document/appprefs.h"
#include "model/shapes/ellipseshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/shape.h"
#include "ui/canvas/canvashost.h"
#include "ui/machine/keyboardmodifiers.h"

#include <QDebug>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

// The area factor is the length factor squared: 25.4 * 25.4 = 645.16. The two must stay in step,
// or inch areas and inch lengths disagree.
constexpr double kMmPerInch = 25.4;
constexpr double kMm2PerInch2 = 645.16;
constexpr float kDegreesPerRadian = 57.29578f;
// Lengths up to this show no angle.
constexpr float kNoAngleLength = 0.001f;
// The chord walk halves its step at most this often.
constexpr int kMaxHalvings = 24;
constexpr int kSelectTool = 1;

QLabel *caption(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLabel *value(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The cubic's length by chords, with a step halved until the curve's point
// at the step lies within 0.001 of the line through the start and the point
// at twice the step.
double chordLength(const Point2 &p0, const Point2 &c1, const Point2 &c2, const Point2 &p3)
{
    // A third is the largest step tried, which keeps the far point, at twice the step, inside the
    // curve at t = 2/3. A straight cubic with evenly spaced control points passes the test at once
    // and is summed as three chords.
    float step = 1.0f / 3.0f;
    for (int i = 0; i < kMaxHalvings; ++i) {
        const Point2 mid = bezierPoint(p0, c1, c2, p3, step);
        const Point2 far = bezierPoint(p0, c1, c2, p3, 2.0f * step);
        // A line of no length has no distance to measure against.
        const float off = far == p0 ? (mid - p0).length() : distanceToLine(mid, p0, far);
        // Written as a negation so that a NaN distance also ends the search; a plain "off <
        // 0.001f" would go on halving for it.
        if (!(off >= 0.001f))
            break;
        step *= 0.5f;
    }
    // The points are floats, but their many short chords are added in double so that rounding does
    // not build up in the total.
    double sum = 0.0;
    Point2 previous = p0;
    for (float t = 0.0f; t < 1.0f;) {
        // The last step is cut to land exactly on t = 1, so the sum always ends at p3 even when
        // the step does not divide the range evenly.
        t = std::min(t + step, 1.0f);
        const Point2 p = bezierPoint(p0, c1, c2, p3, t);
        sum += double((p - previous).length());
        previous = p;
    }
    return sum;
}

} // namespace

// The value labels are created before the row table, because the table stores their pointers. The
// dialog is parent to every widget and frees them; host is only kept as a pointer and may be null.
MeasureToolDialog::MeasureToolDialog(QWidget *parent, CanvasHost *host) : QDialog(parent), m_host(host)
{
    setObjectName(QStringLiteral("MeasureToolDialog"));
    setWindowTitle(tr("Measurement"));
    setWindowIcon(QIcon(QStringLiteral(":/res/icons/ruler-120.png")));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(436, 221);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    lblNodes = value(this, "lblNodes");
    lblLines = value(this, "lblLines");
    lblCurves = value(this, "lblCurves");
    lblPerimeter = value(this, "lblPerimeter");
    lblWidth = value(this, "lblWidth");
    lblHeight = value(this, "lblHeight");
    lblClosedOpen = value(this, "lblClosedOpen");
    lblArea = value(this, "lblArea");
    lblLength = value(this, "lblLength");
    lblStartPt = value(this, "lblStartPt");
    lblEndPt = value(this, "lblEndPt");
    lblDifference = value(this, "lblDifference");
    lblAngle = value(this, "lblAngle");
    lblArcRadius = value(this, "lblArcRadius");
    lblArcCenter = value(this, "lblArcCenter");
    // One entry fills four grid columns: caption and value on the left, caption and value on the
    // right. Row 7 is skipped, and Area has its own lines below because it shares its row with the
    // units button and OK.
    const struct
    {
        int row;
        const char *leftName;
        QString left;
        QLabel *leftValue;
        const char *rightName;
        QString right;
        QLabel *rightValue;
    } rows[] = {
        {3, "label_5", tr("Nodes:"), lblNodes, "label", tr("Segment Length:"), lblLength},
        {4, "label_6", tr("Lines:"), lblLines, "label_11", tr("Start Point:"), lblStartPt},
        {5, "label_7", tr("Curves:"), lblCurves, "label_12", tr("End Point:"), lblEndPt},
        {6, "label_4", tr("Perimeter Length:"), lblPerimeter, "label_13", tr("Difference:"), lblDifference},
        {8, "label_14", tr("Width"), lblWidth, "label_3", tr("Angle:"), lblAngle},
        {9, "label_15", tr("Height"), lblHeight, "label_9", tr("Arc Radius:"), lblArcRadius},
        {10, "label_8", tr("Closed/Open:"), lblClosedOpen, "label_10", tr("Arc Center:"), lblArcCenter},
    };
    for (const auto &r : rows) {
        grid->addWidget(caption(this, r.leftName, r.left), r.row, 0);
        grid->addWidget(r.leftValue, r.row, 1);
        grid->addWidget(caption(this, r.rightName, r.right), r.row, 2);
        grid->addWidget(r.rightValue, r.row, 3);
    }
    grid->addWidget(caption(this, "label_2", tr("Area:")), 11, 0);
    grid->addWidget(lblArea, 11, 1);
    pbUnits = new QPushButton(QStringLiteral("mm"), this);
    pbUnits->setObjectName(QStringLiteral("pbUnits"));
    pbUnits->setToolTip(tr("Switch between mm and inches for the values displayed here"));
    grid->addWidget(pbUnits, 11, 2);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    buttons->setOrientation(Qt::Horizontal);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, 11, 3);
    const int stretches[] = {1, 1, 1, 2};
    for (int c = 0; c < 4; ++c)
        grid->setColumnStretch(c, stretches[c]);

    // These slots are connected by hand and connectSlotsByName is not called here. Adding that
    // call would connect them a second time, and one click on the units button would then toggle
    // the unit twice.
    connect(this, &QDialog::finished, this, &MeasureToolDialog::on_MeasureToolDialog_finished);
    connect(pbUnits, &QPushButton::clicked, this, &MeasureToolDialog::on_pbUnits_clicked);
    // Must come after pbUnits is made, since it writes the button's text.
    setMetricFromUnits();
}

// Modes 0 and 1 read as millimetres and every other value as inches. Only the flag and the button
// text change here; the labels follow with the next updateReadout().
void MeasureToolDialog::setMetricFromUnits()
{
    const int unitsMode = appState().deviceUnits.mode;
    metric = unitsMode == 0 || unitsMode == 1;
    pbUnits->setText(metric ? QStringLiteral("mm") : QStringLiteral("in"));
}

void MeasureToolDialog::setPoints(const Point2 &a, const Point2 &b)
{
    pointA = a;
    pointB = b;
    // Dropping the shape makes updateReadout() clear the whole-shape labels and forget lastShape,
    // so returning to the same shape later fills them again.
    shape = nullptr;
    mode = PointsMode;
    updateReadout();
}

// The index is not checked here; showSegmentValues() tests it against the outline. A null shape
// clears all the labels, although the mode stays SegmentMode.
void MeasureToolDialog::setSegment(Shape *s, int index)
{
    shape = s;
    segment = index;
    mode = SegmentMode;
    updateReadout();
}

void MeasureToolDialog::setShape(Shape *s)
{
    shape = s;
    mode = s ? ShapeMode : None;
    updateReadout();
}

// Connected to QDialog::finished, so it runs for OK and for a rejected dialog alike. Without
// preferences the place is not stored, but the tool still changes when there is a host.
void MeasureToolDialog::on_MeasureToolDialog_finished(int)
{
    if (AppPrefs *prefs = appState().prefs) {
        prefs->measurePosX = float(pos().x());
        prefs->measurePosY = float(pos().y());
    }
    if (m_host)
        m_host->selectTool(kSelectTool);
}

void MeasureToolDialog::on_pbUnits_clicked()
{
    metric = !metric;
    // updateReadout() skips the whole-shape values for a shape it already shows. Forgetting that
    // shape forces them to be written again in the new unit.
    lastShape = nullptr;
    pbUnits->setText(metric ? QStringLiteral("mm") : QStringLiteral("in"));
    updateReadout();
}

// The stored place is applied on the first show only; later shows leave the window where the user
// last put it.
void MeasureToolDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!firstShow)
        return;
    const AppPrefs *prefs = appState().prefs;
    // Holding Shift while the window opens skips the stored place, as does a negative stored x.
    if (!(heldKeyboardModifiers() & Qt::ShiftModifier) && prefs && prefs->measurePosX >= 0.0f) {
        qDebug() << "restoring measure window";
        const QPoint at(int(prefs->measurePosX), int(prefs->measurePosY));
        // A place on a screen that is no longer connected finds no screen, and the window then
        // stays where it was put by default.
        if (QGuiApplication::screenAt(at))
            move(at);
    }
    // The unit is read again, so a change of the device units between construction and the first
    // show is picked up. After that only the button switches it.
    setMetricFromUnits();
    firstShow = false;
}

// Takes millimetres and converts only for display. The count of decimals comes from the last
// updateReadout(): 50.8 mm reads "50.80 mm" or "2.0000 in", with the separator of the user's
// locale.
QString MeasureToolDialog::lengthText(double mm) const
{
    const double v = metric ? mm : mm / kMmPerInch;
    return QStringLiteral("%1 %2").arg(QLocale().toString(v, 'f', decimals),
                                       metric ? QStringLiteral("mm") : QStringLiteral("in"));
}

// Shows no unit, only the axis letters: the point (25.4, 50.8) in inch mode reads "1.0000x,
// 2.0000y".
QString MeasureToolDialog::pointText(const Point2 &p) const
{
    const double f = metric ? 1.0 : 1.0 / kMmPerInch;
    const QLocale locale;
    return QStringLiteral("%1x, %2y").arg(locale.toString(double(p.x) * f, 'f', decimals),
                                         locale.toString(double(p.y) * f, 'f', decimals));
}

// The length is passed in because both callers have it already. Below the limit the direction
// would be mostly rounding noise, so the label is left empty rather than showing a random angle.
void MeasureToolDialog::showAngle(const Point2 &difference, float length)
{
    if (length <= kNoAngleLength) {
        lblAngle->clear();
        return;
    }
    const AppPrefs *prefs = appState().prefs;
    // The angle is taken in device coordinates when preferences exist, so it can differ from the
    // one the difference label suggests. atan2 covers the full turn from -180 to 180 degrees;
    // without preferences a difference of (10, 10) gives 45.0°.
    const Point2 device = prefs ? prefs->toDeviceCoords(difference) : difference;
    const float degrees = std::atan2(device.y, device.x) * kDegreesPerRadian;
    lblAngle->setText(QStringLiteral("%1°").arg(QLocale().toString(double(degrees), 'f', 1)));
}

// Works in a fixed order: clear what no longer applies, choose the decimals, then write the
// whole-shape values and last the segment or two-point values. The setters and the units button
// all end here.
void MeasureToolDialog::updateReadout()
{
    ++refreshCount;
    if (!shape || mode == None) {
        for (QLabel *label : {lblArea, lblNodes, lblLines, lblCurves, lblPerimeter, lblWidth, lblHeight, lblClosedOpen,
                              lblArcCenter, lblArcRadius})
            label->clear();
        // In two-point mode these five labels are left alone, because showPointsValues() rewrites
        // each of them below.
        if (mode != PointsMode)
            for (QLabel *label : {lblStartPt, lblEndPt, lblLength, lblDifference, lblAngle})
                label->clear();
        lastShape = nullptr;
    }
    // Set before any value is written, since the text helpers read it. An inch is about 25 times a
    // millimetre, so two more digits keep the shown precision comparable.
    decimals = metric ? 2 : 4;
    // Compared by pointer, so moving over segments of one shape refreshes just the segment labels
    // and does not measure the whole outline again each time.
    if (shape && shape != lastShape)
        showShapeValues();
    if (mode == SegmentMode && shape)
        showSegmentValues();
    if (mode == PointsMode)
        showPointsValues();
}

// Fills the labels that depend on the shape as a whole. Needs a non-null shape and decimals
// already set; a shape without a path gets zero counts, area and perimeter instead of old values.
void MeasureToolDialog::showShapeValues()
{
    const bool closed = shape->isClosed();
    PathShape *path = shape->toPath();
    double area = 0.0;
    double perimeter = 0.0;
    Rect2 box;
    int nodes = 0;
    int lines = 0;
    int curves = 0;
    if (path) {
        // The world transform is handed to both measurements, so scaling held by the shape or its
        // parents counts in the area and perimeter.
        const Matrix2 world = shape->globalTransform();
        // The sign of the area only tells the direction of the outline, so it is dropped. An open
        // outline encloses nothing and shows 0.
        area = closed ? std::fabs(double(path->signedArea(&world))) : 0.0;
        perimeter = path->length(&world);
        box = shape->bounds();
        nodes = int(path->verts.size());
        for (const Prim &p : std::as_const(path->prims)) {
            if (p.isCubic())
                ++curves;
            else
                ++lines;
        }
    }
    const QLocale locale;
    const double f = metric ? 1.0 : 1.0 / kMmPerInch;
    const QString unit = metric ? QStringLiteral("mm") : QStringLiteral("in");
    // Area needs the squared factor, not f: 1290.32 mm^2 divided by 645.16 shows as 2.0000 in^2.
    lblArea->setText(QStringLiteral("%1 %2^2").arg(locale.toString(metric ? area : area / kMm2PerInch2, 'f', decimals),
                                                   unit));
    lblPerimeter->setText(QStringLiteral("%1 %2").arg(locale.toString(perimeter * f, 'f', decimals), unit));
    lblWidth->setText(QStringLiteral("%1 %2").arg(locale.toString(double(box.width) * f, 'f', decimals), unit));
    lblHeight->setText(QStringLiteral("%1 %2").arg(locale.toString(double(box.height) * f, 'f', decimals), unit));
    lblNodes->setText(QString::number(nodes));
    lblLines->setText(QString::number(lines));
    lblCurves->setText(QString::number(curves));
    lblClosedOpen->setText(closed ? tr("Closed") : tr("Open"));
    // Marks the labels as current, including for a shape without a path, so that updateReadout()
    // does not come back for the same shape.
    lastShape = shape;
}

// Measures one primitive in world coordinates. A missing path or an index outside the outline
// returns before any label is touched.
void MeasureToolDialog::showSegmentValues()
{
    PathShape *path = shape->toPath();
    if (!path || segment < 0 || segment >= path->prims.size())
        return;
    const Matrix2 world = shape->globalTransform();
    const Prim &prim = path->prims.at(segment);
    const Vert &s = path->verts.at(prim.start);
    const Vert &e = path->verts.at(prim.end);
    const Point2 p0 = world.map(Point2(s.x, s.y));
    const Point2 p3 = world.map(Point2(e.x, e.y));
    const Point2 d = p3 - p0;
    lblStartPt->setText(pointText(p0));
    lblEndPt->setText(pointText(p3));
    lblDifference->setText(pointText(d));
    // A straight primitive has no arc, so those labels are emptied in case the segment before it
    // was one.
    if (!prim.isCubic()) {
        const float length = d.length();
        lblLength->setText(lengthText(double(length)));
        showAngle(d, length);
        lblArcCenter->clear();
        lblArcRadius->clear();
        return;
    }
    // The start vertex supplies its c0 handle and the end vertex its c1 handle. Mapping all four
    // points first is enough, because an affine transform of a cubic's control points transforms
    // the curve itself.
    const Point2 c1 = world.map(Point2(s.c0x, s.c0y));
    const Point2 c2 = world.map(Point2(e.c1x, e.c1y));
    const double length = chordLength(p0, c1, c2, p3);

    bool arc = false;
    Point2 centre;
    float radius = 0.0f;
    // An ellipse gives its centre and radius directly, without fitting, but only when it is still
    // a circle in world space: equal radii, equal scales and no skew. A radius of 10 under a
    // uniform scale of 2 shows as 20.
    if (shape->type() == ShapeType::Ellipse) {
        const auto *ellipse = static_cast<const EllipseShape *>(shape);
        float angle = 0.0f;
        float skew = 0.0f;
        Point2 translation;
        Point2 scale;
        world.decompose(angle, translation, scale, skew);
        if (std::fabs(ellipse->radiusX - ellipse->radiusY) < 0.0001f && std::fabs(scale.x - scale.y) < 0.0001f
            && std::fabs(skew) < 0.0001f) {
            arc = true;
            centre = translation;
            radius = scale.x * ellipse->radiusX;
        }
    }
    // Other shapes, and ellipses that are not circles in world space, are arcs only if the cubic
    // itself can be matched by one; centre and radius are then filled by that call.
    if (!arc)
        arc = bezierToArcF(p0, c1, c2, p3, centre, radius);
    if (arc) {
        lblArcCenter->setText(pointText(centre));
        lblArcRadius->setText(lengthText(double(radius)));
        // The angle is the one between the radii to the two ends, from their normalised dot
        // product. With the centre at (0, 0), ends at (10, 0) and (0, 10) give a cosine of 0 and
        // so 90.0°.
        Point2 u = p0 - centre;
        Point2 v = p3 - centre;
        const float lu = u.length();
        const float lv = v.length();
        // An end lying on the centre has no direction, and dividing by its zero length would spoil
        // the angle.
        if (lu > 0.0f && lv > 0.0f) {
            u /= lu;
            v /= lv;
            // Rounding can push the product of two unit vectors slightly past 1, where acos
            // returns NaN.
            const float cosine = std::clamp(u.x * v.x + u.y * v.y, -1.0f, 1.0f);
            lblAngle->setText(QStringLiteral("%1°").arg(
                QLocale().toString(double(std::acos(cosine) * kDegreesPerRadian), 'f', 1)));
        } else {
            lblAngle->clear();
        }
    } else {
        lblArcCenter->clear();
        lblArcRadius->clear();
        lblAngle->clear();
    }
    // For a curve this is the length along it, while the difference label holds the straight step
    // between its ends.
    lblLength->setText(lengthText(length));
}

// The points are used as given, with no shape transform. When both are equal the length is 0 and
// showAngle() leaves the angle empty.
void MeasureToolDialog::showPointsValues()
{
    const Point2 d = pointB - pointA;
    const float length = d.length();
    lblStartPt->setText(pointText(pointA));
    lblEndPt->setText(pointText(pointB));
    lblLength->setText(lengthText(double(length)));
    lblDifference->setText(pointText(d));
    showAngle(d, length);
}
