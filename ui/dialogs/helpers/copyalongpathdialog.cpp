// Copy Along Path: the start search on the path, the live rebuild of the
// copies in the document and the hand-over on OK.

#include "ui/dialogs/helpers/copyalongpathdialog.h"

#include "app/core/appstate.h"
#include "app/core/bezier.h"
#include "app/core/laserevent.h"
#include "app/core/linemath.h"
#include "app/core/matrix2.h"
#include "app/core/rect2.h"
#include "model/document/projectdocument.h"
#include "model/shapes/arraybuilder.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/pathwalker.h"
#include "model/shapes/shapecloneset.h"
#include "model/shapes/textshape.h"
#include "ui/dialogs/shapes/arraypreview.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <new>

namespace {

const char kSwitchSheet[] =
    "QCheckBox::indicator { width: 16px; height: 16px; }\n"
    "QCheckBox::indicator:checked, QCheckBox::indicator:checked:hover, QCheckBox::indicator:checked:pressed "
    "{ image: url(:/res/icons/switch-on-128-g.png); }\n"
    "QCheckBox::indicator:unchecked, QCheckBox::indicator:unchecked:hover, QCheckBox::indicator:unchecked:pressed "
    "{ image: url(:/res/icons/switch-off-128-r.png); }\n"
    "QCheckBox::indicator:checked:disabled { image: url(:/res/icons/switch-on-128-disabled.png); }\n"
    "QCheckBox::indicator:unchecked:disabled { image: url(:/res/icons/switch-off-128-disabled.png); }";

// Spacings below this make no copies.
constexpr float kMinSpacing = 0.001f;

Point2 rectCentre(const Rect2 &r)
{
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

// The primitive's control polygon under the path's own transform (a line's
// controls are its ends); false for a line.
bool primPoints(const PathShape &path, int i, Point2 c[4])
{
    // A cubic's two inner controls come from different vertices: the handle leaving the start
    // vertex (c0) and the handle arriving at the end vertex (c1). Both are mapped like the ends,
    // so lengths and distances taken from these points are in the same space as the source's
    // bounds.
    const Prim &p = path.prims.at(i);
    const Vert &s = path.verts.at(p.start);
    const Vert &e = path.verts.at(p.end);
    const Matrix2 &m = path.transform;
    c[0] = m.map(Point2(s.x, s.y));
    c[3] = m.map(Point2(e.x, e.y));
    if (!p.isCubic()) {
        // The inner points are filled in for a line too, so a caller may read c[0] and c[3]
        // without looking at the result first.
        c[1] = c[0];
        c[2] = c[3];
        return false;
    }
    c[1] = m.map(Point2(s.c0x, s.c0y));
    c[2] = m.map(Point2(e.c1x, e.c1y));
    return true;
}

// Such a text brings its path along as a second clone, and makeCopies only translates that
// partner. planCopies therefore gives these texts neither turn nor scale, which would pull the
// copy away from its path.
bool placedOnPath(const Shape *shape)
{
    return shape->type() == ShapeType::Text && static_cast<const TextShape *>(shape)->path;
}

// The counter-clockwise turn from direction a to direction b.
float turnBetween(const Point2 &a, const Point2 &b)
{
    // atan2 of cross and dot product needs no unit vectors and keeps the sign, with a result from
    // -pi to pi. From (1, 0) to (0, 1) it is atan2(1, 0), a quarter turn.
    return std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
}

QCheckBox *switchBox(QWidget *parent, const char *name, const QString &text, bool checked)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(checked);
    box->setStyleSheet(QString::fromLatin1(kSwitchSheet));
    return box;
}

} // namespace

CopyAlongPathDialog::CopyAlongPathDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CopyAlongPathDialog"));
    setWindowTitle(tr("Copy Along Path"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(293, 193);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    rbCopies = new QRadioButton(tr("Number of Copies"), this);
    rbCopies->setObjectName(QStringLiteral("rbCopies"));
    rbCopies->setChecked(true);
    sbCopies = new QSpinBox(this);
    sbCopies->setObjectName(QStringLiteral("sbCopies"));
    // The range has to come before the value here and below, because a spin box clamps to the
    // range it has at that moment. With the default upper limit of 99.99 the scale of 100 further
    // down would be cut.
    sbCopies->setRange(1, kMaxCopies);
    sbCopies->setValue(4);
    rbSpacing = new QRadioButton(tr("Space Between Copies"), this);
    rbSpacing->setObjectName(QStringLiteral("rbSpacing"));
    sbSpacing = new QDoubleSpinBox(this);
    sbSpacing->setObjectName(QStringLiteral("sbSpacing"));
    sbSpacing->setRange(0, 2000);
    sbSpacing->setDecimals(2);
    sbSpacing->setValue(10);
    lblDimension = new QLabel(tr("mm"), this);
    lblDimension->setObjectName(QStringLiteral("lblDimension"));
    cbRotateCopies = switchBox(this, "cbRotateCopies", tr("Rotate Copies"), false);
    cbScaleCopies = switchBox(this, "cbScaleCopies", tr("Scale Copies"), false);
    sbScale = new QDoubleSpinBox(this);
    sbScale->setObjectName(QStringLiteral("sbScale"));
    sbScale->setRange(1, 2000);
    sbScale->setDecimals(2);
    sbScale->setValue(100);
    cbIncVariableText = switchBox(this, "cbIncVariableText", tr("Auto-Increment variable text"), true);
    cbSelectResults = switchBox(this, "cbSelectResults", tr("Select Results"), false);
    cbSelectResults->setToolTip(tr("Select the resulting shapes"));
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    grid->addWidget(rbCopies, 1, 0);
    grid->addWidget(sbCopies, 1, 1);
    grid->addWidget(rbSpacing, 2, 0);
    grid->addWidget(sbSpacing, 2, 1);
    grid->addWidget(lblDimension, 2, 2);
    grid->addWidget(cbRotateCopies, 3, 0);
    grid->addWidget(cbScaleCopies, 4, 0);
    grid->addWidget(sbScale, 4, 1);
    grid->addWidget(cbIncVariableText, 5, 0, 1, 2);
    grid->addWidget(cbSelectResults, 6, 0, 1, 2);
    grid->addWidget(buttonBox, 7, 0, 1, 3);
    grid->setColumnStretch(0, 2);
    QWidget *order[] = {rbCopies, sbCopies, rbSpacing, sbSpacing, cbRotateCopies,
                        cbScaleCopies, sbScale, cbIncVariableText, cbSelectResults};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The connections come after the initial values, so setting those runs no slot and no preview
    // is attempted before setShapes. The preview itself starts in showEvent.
    connect(this, &QDialog::accepted, this, &CopyAlongPathDialog::on_CopyAlongPathDialog_accepted);
    connect(rbCopies, &QRadioButton::clicked, this, &CopyAlongPathDialog::on_rbCopies_clicked);
    connect(rbSpacing, &QRadioButton::clicked, this, &CopyAlongPathDialog::on_rbSpacing_clicked);
    connect(sbCopies, &QSpinBox::valueChanged, this, &CopyAlongPathDialog::on_sbCopies_valueChanged);
    connect(sbSpacing, &QDoubleSpinBox::valueChanged, this, &CopyAlongPathDialog::on_sbSpacing_valueChanged);
    connect(cbRotateCopies, &QCheckBox::stateChanged, this, &CopyAlongPathDialog::on_cbRotateCopies_stateChanged);
    connect(cbScaleCopies, &QCheckBox::stateChanged, this, &CopyAlongPathDialog::on_cbScaleCopies_stateChanged);
    connect(sbScale, &QDoubleSpinBox::valueChanged, this, &CopyAlongPathDialog::on_sbScale_valueChanged);
    connect(cbIncVariableText, &QCheckBox::clicked, this, &CopyAlongPathDialog::on_cbIncVariableText_clicked);
    connect(cbSelectResults, &QCheckBox::stateChanged, this, &CopyAlongPathDialog::on_cbSelectResults_stateChanged);
}

CopyAlongPathDialog::~CopyAlongPathDialog()
{
    // The copies still listed go first, while the document can still be told to drop them. A
    // caller that keeps the copies must have emptied the list by now, or they are deleted here.
    clearPreview();
    if (m_ownsPath)
        delete m_path;
}

bool CopyAlongPathDialog::pathClosed() const
{
    return m_closed;
}

// Finds the point of the outline nearest to the centre of the source's bounds and stores it as
// primitive, parameter and arc length. planCopies starts its walk from there. With no source or an
// empty outline m_path stays null, and planCopies and updatePreview then do nothing.
void CopyAlongPathDialog::setShapes(Shape *source, Shape *pathShape)
{
    m_source = source;
    m_pathShape = pathShape;
    m_path = pathShape ? pathShape->toPath() : nullptr;
    if (!source || !m_path || m_path->prims.isEmpty()) {
        m_path = nullptr;
        return;
    }
    m_closed = m_path->isContinuous();

    // If no primitive is accepted below, the start stays at the beginning of primitive 0.
    const Point2 c = rectCentre(source->bounds());
    float best = 1e26f;
    startSegment = 0;
    startParameter = 0.0f;
    const int count = int(m_path->prims.size());
    for (int i = 0; i < count; ++i) {
        Point2 p[4];
        const bool cubic = primPoints(*m_path, i, p);
        // A cubic lies inside the hull of its four controls, so the box around them also encloses
        // the curve. The box test with the best distance as margin skips primitives that cannot
        // come closer, and it skips more of them as best shrinks.
        Rect2 box(p[0], p[3]);
        if (cubic) {
            box.include(p[1]);
            box.include(p[2]);
        }
        if (!box.contains(c, best))
            continue;
        float t = 0.0f;
        float distance = 0.0f;
        if (cubic) {
            distance = bezierClosestPoint(c, p[0], p[1], p[2], p[3], t);
        } else {
            if (p[0] == p[3])
                continue; // a line of no length has no direction to project on
            distance = distanceToLineParam(c, p[0], p[3], t);
        }
        // A projection that falls beyond a line's ends is not a point of the path and is passed
        // over. The strict comparison keeps the earlier primitive when two are equally near.
        if (t >= 0.0f && t <= 1.0f && distance < best) {
            best = distance;
            startSegment = i;
            startParameter = t;
        }
    }

    // Near the end of an open path the copies run back towards its start.
    if (!m_closed && startSegment == count - 1 && startParameter > 0.9f) {
        // The clone is reversed rather than the picked shape, which must stay as it is, and
        // m_ownsPath makes the destructor delete it. The last primitive becomes the first and the
        // parameter is mirrored: on a single line of length 100, 0.95 becomes 0.05, which leaves
        // 95 to fill instead of 5.
        PathShape *reversed = m_path->clone();
        reversed->reverse();
        m_path = reversed;
        m_ownsPath = true;
        startSegment = 0;
        startParameter = 1.0f - startParameter;
    }

    Point2 p[4];
    if (primPoints(*m_path, startSegment, p)) {
        // The first four split points are the part of the curve before the start, and their arc
        // length is the distance walked. A cubic's parameter is not proportional to length, so the
        // simple product used for a line would be wrong here.
        Point2 split[7];
        bezierSplit(p, startParameter, split);
        startPartialLength = float(bezierArcLength(split[0], split[1], split[2], split[3]));
    } else {
        startPartialLength = (p[3] - p[0]).length() * startParameter;
    }
    // A closed path keeps an offset of 0, since its copies may use the whole loop wherever they
    // start. On an open path the part before the start is lost to the copies and has to be
    // subtracted from the length.
    startOffset = 0.0f;
    if (!m_closed) {
        PathWalker walker;
        walker.setShape(m_path);
        double before = 0.0;
        for (int i = 0; i < startSegment; ++i) {
            // The length is read before stepping on, so the sum holds the primitives in front of
            // the start and not the start primitive itself.
            before += walker.currentLength();
            walker.nextPrimitive();
        }
        startOffset = float(before) + startPartialLength;
    }
}

void CopyAlongPathDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    updateEnabledStates();
    updatePreview();
}

void CopyAlongPathDialog::updateEnabledStates()
{
    // Scaling applies in count mode only, because planCopies needs the number of copies to grade
    // the sizes.
    cbScaleCopies->setEnabled(rbCopies->isChecked());
    sbScale->setEnabled(cbScaleCopies->isChecked() && rbCopies->isChecked());
}

void CopyAlongPathDialog::on_CopyAlongPathDialog_accepted()
{
    // The caller's undo step puts them back; they are not deleted.
    if (ProjectDocument *doc = appState().document)
        for (Shape *copy : std::as_const(copies))
            doc->removeShape(copy, true);
}

void CopyAlongPathDialog::on_rbCopies_clicked()
{
    updateEnabledStates();
    updatePreview();
}

void CopyAlongPathDialog::on_rbSpacing_clicked()
{
    updateEnabledStates();
    updatePreview();
}

void CopyAlongPathDialog::on_sbCopies_valueChanged(int)
{
    // setChecked does not emit clicked, so the radio button's own slot does not run and the states
    // and the preview are updated here. Checking it also unchecks the other button, as the two
    // exclude each other under one parent.
    rbCopies->setChecked(true);
    updateEnabledStates();
    updatePreview();
}

void CopyAlongPathDialog::on_sbSpacing_valueChanged(double)
{
    rbSpacing->setChecked(true);
    updateEnabledStates();
    updatePreview();
}

void CopyAlongPathDialog::on_cbRotateCopies_stateChanged(int)
{
    updatePreview();
}

void CopyAlongPathDialog::on_cbScaleCopies_stateChanged(int)
{
    updateEnabledStates();
    updatePreview();
}

void CopyAlongPathDialog::on_sbScale_valueChanged(double)
{
    // Without scaling the value has no effect on the plan, so a rebuild would only repeat the same
    // copies.
    if (cbScaleCopies->isChecked())
        updatePreview();
}

void CopyAlongPathDialog::on_cbIncVariableText_clicked()
{
    updatePreview();
}

void CopyAlongPathDialog::on_cbSelectResults_stateChanged(int state)
{
    selectResults = state == Qt::Checked;
}

void CopyAlongPathDialog::clearPreview()
{
    ProjectDocument *doc = appState().document;
    for (Shape *copy : std::as_const(copies)) {
        if (doc) {
            doc->removeShapeLinksRecursive(copy);
            doc->removeShape(copy, true);
        }
        delete copy;
    }
    copies.clear();
    if (m_standIn) {
        if (doc)
            doc->removeShape(m_standIn, true);
        delete m_standIn;
        m_standIn = nullptr;
    }
}

// Turns the dialog's settings into a list of placements without creating a shape, so updatePreview
// can count the result before it decides what to draw. It also writes the derived value into
// whichever of the two number boxes is not in charge.
QList<CopyAlongPathDialog::CopyStep> CopyAlongPathDialog::planCopies()
{
    QList<CopyStep> steps;
    if (!m_path || !m_source)
        return steps;
    const float L = float(m_path->length(&m_path->transform) - double(startOffset));
    const bool rotate = cbRotateCopies->isChecked();
    const bool scale = cbScaleCopies->isChecked();
    const float s = float(sbScale->value() / 100.0);
    const bool countMode = rbCopies->isChecked();

    int N = 0;
    int intervals = 0;
    float spacing = 0.0f;
    int limit = kMaxCopies - 1; // copies besides the source
    if (countMode) {
        N = sbCopies->value();
        // The source counts as one of the N. A loop of 100 with N = 4 has 4 gaps of 25 and copies
        // at 25, 50 and 75; an open 90 has 3 gaps of 30 and copies at 30, 60 and 90. N = 1 on an
        // open path leaves no gap and so no copies.
        intervals = m_closed ? N : N - 1;
        if (intervals <= 0)
            return steps;
        spacing = L / float(intervals);
        // Unblocked, the new value would run on_sbSpacing_valueChanged, which switches to spacing
        // mode and rebuilds again. The box rounds to two decimals, so the local spacing stays the
        // exact one: 33.333 is used where 33.33 is shown.
        const QSignalBlocker blocker(sbSpacing);
        sbSpacing->setValue(double(spacing));
    } else {
        spacing = float(sbSpacing->value());
        // Checked before the division: a spacing of 0 makes nothing.
        if (spacing < kMinSpacing)
            return steps;
        const double fit = std::floor(double(L) / double(spacing)) + 1.0;
        const QSignalBlocker blocker(sbCopies);
        // The clamp works on the double, before the cast, so a huge quotient cannot overflow int:
        // 5000 / 0.01 gives 500001 and ends as 2000.
        sbCopies->setValue(int(std::clamp(fit, 1.0, double(kMaxCopies))));
    }

    const bool scaling = countMode && scale && s != 1.0f;
    // Sizes run linearly from 1 at the source towards s, which would be reached at k = N. With s =
    // 2 and N = 4 the copies get 1.25, 1.5 and 1.75.
    auto factor = [N, s](int k) { return 1.0f + std::min(1.0f, float(k) / float(N)) * (s - 1.0f); };
    float norm = 1.0f;
    if (scaling) {
        double sum = 0.0;
        for (int k = 0; k < intervals; ++k)
            sum += double(factor(k));
        // Gaps grow with the copy in front of them, so norm shrinks them to fill the length again.
        // For an open 90 with N = 4 and s = 2 the factors 1, 1.25 and 1.5 sum to 3.75, norm is 90
        // / 112.5 = 0.8, and the gaps are 24, 30 and 36.
        const double S = double(spacing) * sum;
        if (S > 0.0)
            norm = float(double(L) / S);
    }
    // In count mode this catches a start so near the path's end that hardly any length is left to
    // divide.
    if (spacing < kMinSpacing)
        return steps;

    PathWalker walker;
    walker.setShape(m_path);
    for (int i = 0; i < startSegment; ++i)
        walker.nextPrimitive();
    walker.advance(startPartialLength, false);
    // Only a closed path goes on past its start.
    walker.wrap = m_closed;
    Point2 p0;
    Point2 t0;
    walker.positionAndTangent(p0, t0);
    const Point2 c = rectCentre(m_source->bounds());
    // The offset from the source's centre to its start point on the path; a source need not sit on
    // the path itself.
    const Point2 d = p0 - c;

    float pos = spacing * norm;
    // On an open path a step that reaches the end exactly (or rounds past
    // it) leaves the walker at the start: that copy belongs at the end.
    bool passedEnd = !walker.advance(pos, false);
    // On a loop the half spacing keeps out a copy that would land on the source: with L = 100 and
    // spacing 10 the limit is 95, so 90 is the last. On an open path the small margin admits a
    // copy exactly at the end.
    const float endLimit = m_closed ? L - spacing / 2.0f : L + 0.001f;
    float stepFactor = 1.0f;
    const bool onPath = placedOnPath(m_source);
    // A count is placed by copy number: the summed float steps drift, and a
    // bound by position would drop the copy at an open path's end.
    const int last = countMode ? std::min(limit, m_closed ? N - 1 : intervals) : limit;
    for (int k = 1; k <= last && (countMode || pos < endLimit); ++k) {
        Point2 p;
        Point2 t;
        walker.positionAndTangent(p, t);
        if (!m_closed && ((countMode && k == intervals) || passedEnd))
            walker.endPositionAndTangent(p, t);
        CopyStep step;
        step.k = k;
        step.pivot = p0;
        step.delta = p - p0;
        const float a = turnBetween(t0, t);
        if (rotate && !onPath) {
            step.turns = true;
            // The pivot is the start point on the path, so after the turn delta carries that point
            // exactly to p, and an offset source keeps its distance and side.
            step.turn = -a;
        } else {
            // Without a turn the copy's centre still goes where the turned copy's would be; only
            // the orientation stays. For d = (0, -10) and a quarter turn, turned is (10, 0), and
            // the centre lands 10 to the left of p.
            const float cs = std::cos(a);
            const float sn = std::sin(a);
            const Point2 turned(cs * d.x - sn * d.y, sn * d.x + cs * d.y);
            step.delta += d - turned;
        }
        if (scaling && !onPath) {
            step.scales = true;
            step.scale = factor(k);
            stepFactor = step.scale * norm;
        }
        steps.append(step);
        const float advance = stepFactor * spacing;
        pos += advance;
        // The step just taken decides where the next copy goes, so passedEnd is read at the top of
        // the next round.
        passedEnd = !walker.advance(advance, false);
    }
    return steps;
}

// Both operations leave the pivot in place, which lets the caller apply delta afterwards. Moving
// first would turn and scale the copy about the wrong point.
Matrix2 CopyAlongPathDialog::CopyStep::turned(Matrix2 m) const
{
    if (turns) {
        m.translate(-pivot);
        m.rotate(turn);
        m.translate(pivot);
    }
    if (scales) {
        m.translate(-pivot);
        m.scale(scale);
        m.translate(pivot);
    }
    return m;
}

// Creates one clone set for each step and puts it into the document. It may throw bad_alloc
// halfway; both callers catch that and use clearPreview to drop what was made so far.
void CopyAlongPathDialog::makeCopies(const QList<CopyStep> &steps)
{
    ProjectDocument *doc = appState().document;
    if (!doc)
        return;
    const bool number = cbIncVariableText->isChecked();
    for (const CopyStep &step : steps) {
        ShapeCloneSet set;
        set.document = doc;
        // The copy number goes in as the text offset, and 0 leaves the numbering as in the source.
        set.cloneShape(m_source, number ? step.k : 0);
        set.relinkClones();
        if (set.clones.isEmpty())
            break;
        Shape *copy = set.clones.first();
        copy->setTransform(step.turned(copy->transform));
        copy->translate(step.delta);
        // Listed before it enters the document, so clearPreview finds it even if adding it throws.
        copies.append(copy);
        doc->addShape(copy, true);
        // A text's own path partner comes along, moved the same way, so the
        // copy never points at a shape outside the document.
        for (qsizetype i = 1; i < set.clones.size(); ++i) {
            Shape *partner = set.clones.at(i);
            partner->translate(step.delta);
            copies.append(partner);
            doc->addShape(partner, true);
        }
    }
}

qint64 CopyAlongPathDialog::shapesPerCopy() const
{
    if (!m_source)
        return 0;
    // A group counts with the shapes it holds, and a text on a path adds one for the partner
    // cloned with it.
    return ArrayBuilder::shapesIn({m_source}) + (placedOnPath(m_source) ? 1 : 0);
}

void CopyAlongPathDialog::showStandIn(const QList<CopyStep> &steps)
{
    QList<Matrix2> places;
    places.reserve(steps.size());
    for (const CopyStep &step : steps) {
        // Starting from identity gives the movement alone, which places the source's bounds just
        // where makeCopies would put the copy.
        Matrix2 m = step.turned(Matrix2());
        m.translate(step.delta);
        places.append(m);
    }
    m_standIn = arraypreview::standIn(places, m_source->bounds(), m_source->layer);
    if (ProjectDocument *doc = appState().document)
        doc->addShape(m_standIn, true);
}

void CopyAlongPathDialog::updatePreview()
{
    // The old shapes go before new ones are made, so two previews never exist at once. m_total is
    // cleared before the early return, so accept does not judge by an outdated count.
    clearPreview();
    m_total = 0;
    if (!m_path || !m_source || !appState().document)
        return;
    // No allocation failure leaves this slot: the copies that were made go,
    // and the copies' boxes stand in for them; OK tries the copies again.
    try {
        const QList<CopyStep> steps = planCopies();
        m_total = qint64(steps.size()) * shapesPerCopy();
        if (m_total > arraypreview::kMaxPreviewShapes) {
            showStandIn(steps);
        } else {
            try {
                makeCopies(steps);
            } catch (const std::bad_alloc &) {
                clearPreview();
                showStandIn(steps);
            }
        }
    } catch (const std::bad_alloc &) {
        clearPreview();
    }
    LaserEvent::send(RepaintCanvas);
}

void CopyAlongPathDialog::accept()
{
    // The count comes from the last updatePreview, and a refusal leaves the dialog open with its
    // preview.
    if (arraypreview::refuseTooMany(m_total, this))
        return;
    if (m_standIn) {
        // The preview drew boxes: the copies themselves are made now.
        try {
            clearPreview();
            makeCopies(planCopies());
        } catch (const std::bad_alloc &) {
            // The copies made before the failure go first, which frees memory for the message and
            // for the new preview. The dialog stays open so that smaller settings can be tried.
            clearPreview();
            arraypreview::reportNoMemory(m_total, this);
            updatePreview();
            return;
        }
    }
    // This emits accepted, whose slot takes the copies out of the document, so they have to be
    // complete by now.
    QDialog::accept();
}
