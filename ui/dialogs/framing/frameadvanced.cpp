// The least live-framing dialog: the bounds and hull outlines, the poll that
// keeps the machine tracing the current one, Start for callers that run the
// job themselves, and the framing preferences.

#include "ui/dialogs/framing/frameadvanced.h"

#include "CoreGui/laser/galvo/galvoflags.h"
#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "app/core/rect2.h"
#include "geometry/hull/convexhull.h"
#include "model/document/appprefs.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/shape.h"
#include "ui/alerts/alertbox.h"

#include <QCheckBox>
#include <QDebug>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <memory>

int FrameAdvanced::busyWaitLimitMs = FrameAdvanced::kBusyWaitLimitMs;

namespace {

// Curves are flattened this finely (mm) for the outlines.
constexpr float kOutlineTolerance = 0.05f;

// A jump with the laser off is stored with both coordinates negated.
Point2 jumpTo(const Point2 &p)
{
    return Point2(-p.x, -p.y);
}

QPushButton *modeButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

QCheckBox *checkBox(const QString &name, const QString &text, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setFocusPolicy(Qt::StrongFocus);
    return box;
}

} // namespace

FrameAdvanced::FrameAdvanced(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrameAdvanced"));
    setWindowTitle(tr("Live Framing"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(516, 362);

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto *modes = new QVBoxLayout;
    modes->setObjectName(QStringLiteral("verticalLayout"));
    pbFrame = modeButton(QStringLiteral("pbFrame"), tr("Bounds"), this);
    pbOFrame = modeButton(QStringLiteral("pbOFrame"), tr("Hull"), this);
    pbCFrame = modeButton(QStringLiteral("pbCFrame"), tr("Contour"), this);
    for (QPushButton *b : {pbFrame, pbOFrame, pbCFrame})
        modes->addWidget(b);
    auto *options = new QGridLayout;
    options->setObjectName(QStringLiteral("gridLayout_2"));
    cbIndividually = checkBox(QStringLiteral("cbIndividually"), tr("Frame Individually"), this);
    cbOutsideOnly = checkBox(QStringLiteral("cbOutsideOnly"), tr("Outside Shapes Only"), this);
    cbImageBounds = checkBox(QStringLiteral("cbImageBounds"), tr("Image Bounds"), this);
    cbToolLayersOnly = checkBox(QStringLiteral("cbToolLayersOnly"), tr("Tool Layers Only"), this);
    options->addWidget(cbIndividually, 0, 0);
    options->addWidget(cbOutsideOnly, 1, 0);
    options->addWidget(cbImageBounds, 2, 0);
    options->addWidget(cbToolLayersOnly, 3, 0);
    pbStart = new QPushButton(QIcon(QStringLiteral(":/res/icons/play-128.png")), tr("Start"), this);
    pbStart->setObjectName(QStringLiteral("pbStart"));
    pbStart->setToolTip(tr("Start the job currently being framed"));
    pbStart->setShortcut(QKeySequence(QStringLiteral("F2")));
    pbStart->setMinimumSize(50, 40);
    pbStart->setMaximumHeight(60);
    options->addWidget(pbStart, 5, 0, 1, 2);
    grid->addLayout(modes, 0, 0);
    grid->addLayout(options, 0, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    lblModeStatus = new QLabel(this);
    lblModeStatus->setObjectName(QStringLiteral("lblModeStatus"));
    grid->addWidget(lblModeStatus, 1, 0, 1, 2);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, 2, 0, 1, 2);
    QMetaObject::connectSlotsByName(this);

    if (const AppPrefs *prefs = appState().prefs) {
        if (prefs->noStartKeyboardFocus)
            pbStart->setFocusPolicy(Qt::NoFocus);
        cbIndividually->setChecked(prefs->frameIndividually);
        cbOutsideOnly->setChecked(prefs->frameOutsideOnly);
        cbImageBounds->setChecked(prefs->frameImageBounds);
        cbToolLayersOnly->setChecked(prefs->frameToolsOnly);
        setFrameMode(prefs->frameMode);
    } else {
        setFrameMode(1);
    }
    setAdvancedFrameOpen(true);
}

FrameAdvanced::~FrameAdvanced()
{
    if (m_timerId)
        killTimer(std::exchange(m_timerId, 0));
    if (AppPrefs *prefs = appState().prefs) {
        prefs->frameIndividually = cbIndividually->isChecked();
        prefs->frameOutsideOnly = cbOutsideOnly->isChecked();
        prefs->frameImageBounds = cbImageBounds->isChecked();
        prefs->frameToolsOnly = cbToolLayersOnly->isChecked();
        prefs->frameMode = m_mode;
    }
    setAdvancedFrameOpen(false);
}

void FrameAdvanced::setShapes(const QList<Shape *> &shapes, const QSet<Shape *> &skip)
{
    m_shapes = shapes;
    m_skip = skip;
    computeOutlines();
}

void FrameAdvanced::configure(bool moveAllowed, bool scaleAllowed, bool rotateAllowed, bool applyToShapes,
                              bool runInDialog)
{
    m_moveAllowed = moveAllowed;
    m_scaleAllowed = scaleAllowed;
    m_rotateAllowed = rotateAllowed;
    m_applyToShapes = applyToShapes;
    m_runInDialog = runInDialog;
    // Running jobs inside the dialog is the live-framing work's.
    pbStart->setEnabled(!runInDialog);
}

void FrameAdvanced::beginFraming()
{
    if (!m_timerId)
        m_timerId = startTimer(0);
    if (protocol)
        protocol->galvoPrepare();
    updateModeStatus();
}

void FrameAdvanced::setFrameMode(int mode)
{
    if (mode < 0 || mode > 3)
        mode = 1;
    m_mode = mode;
    pbFrame->setChecked(mode == 1);
    pbOFrame->setChecked(mode == 2);
    pbCFrame->setChecked(mode == 3);
    cbIndividually->setEnabled(mode != 3);
    cbOutsideOnly->setEnabled(mode == 3);
    selectFrameList();
}

void FrameAdvanced::selectFrameList()
{
    const bool each = cbIndividually->isChecked();
    if (cbToolLayersOnly->isChecked())
        m_current = NoPath; // the tool-layer outline is not built here
    else if (m_mode == 1)
        m_current = each ? BoundsEach : BoundsAll;
    else if (m_mode == 2)
        m_current = each ? HullEach : HullAll;
    else
        m_current = NoPath;
}

QList<Point2> FrameAdvanced::currentFramePath() const
{
    return m_current == NoPath ? QList<Point2>() : m_framePaths[m_current];
}

void FrameAdvanced::computeOutlines()
{
    for (QList<Point2> &path : m_framePaths)
        path.clear();
    m_lastSent = NoPath;

    std::vector<std::unique_ptr<Shape>> collected;
    for (Shape *shape : std::as_const(m_shapes)) {
        QList<Shape *> parts;
        Shape::collectWorldPaths(shape, parts, kOutlineTolerance);
        for (Shape *part : std::as_const(parts))
            collected.emplace_back(part);
    }

    Rect2 jobBounds;
    bool haveBounds = false;
    ConvexHull jobHull;
    for (const auto &owned : collected) {
        if (owned->type() != ShapeType::Path)
            continue;
        auto *path = static_cast<PathShape *>(owned.get());
        if (path->verts.isEmpty())
            continue;
        const Rect2 b = path->bounds();
        if (haveBounds)
            jobBounds.unite(b);
        else
            jobBounds = b;
        haveBounds = true;

        Point2 c[4];
        b.corners(c);
        QList<Point2> &each = m_framePaths[BoundsEach];
        each << jumpTo(c[0]) << c[1] << c[2] << c[3] << c[0];

        jobHull.addPoints(path->verts.data());
        ConvexHull own;
        own.addPoints(path->verts.data());
        own.compute();
        if (!own.hull.isEmpty()) {
            QList<Point2> &hullEach = m_framePaths[HullEach];
            hullEach << jumpTo(own.hull.first());
            hullEach << own.hull;
            hullEach << own.hull.first();
        }
    }
    if (haveBounds) {
        Point2 c[4];
        jobBounds.corners(c);
        m_framePaths[BoundsAll] = {c[0], c[1], c[2], c[3]};
        jobHull.compute();
        m_framePaths[HullAll] = jobHull.hull;
    }
    selectFrameList();
}

void FrameAdvanced::updateModeStatus()
{
    lblModeStatus->clear();
}

void FrameAdvanced::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId) {
        QDialog::timerEvent(event);
        return;
    }
    poll();
}

void FrameAdvanced::poll()
{
    if (!protocol || !protocol->isConnected())
        return;
    if (m_current != NoPath && m_current != m_lastSent) {
        protocol->galvoSetParams(m_framePaths[m_current], Point2(0.0f, 0.0f));
        m_lastSent = m_current;
    }
    protocol->galvoStartFrameLoop();
}

void FrameAdvanced::on_FrameAdvanced_finished(int)
{
    if (m_timerId)
        killTimer(std::exchange(m_timerId, 0));
    if (protocol)
        protocol->galvoStopFrameLoop();
}

void FrameAdvanced::on_pbFrame_clicked()
{
    setFrameMode(1);
}

void FrameAdvanced::on_pbOFrame_clicked()
{
    setFrameMode(2);
}

void FrameAdvanced::on_pbCFrame_clicked()
{
    setFrameMode(3);
}

void FrameAdvanced::on_cbIndividually_stateChanged(int)
{
    selectFrameList();
}

void FrameAdvanced::on_cbOutsideOnly_stateChanged(int)
{
    selectFrameList();
}

void FrameAdvanced::on_cbToolLayersOnly_stateChanged(int)
{
    selectFrameList();
}

void FrameAdvanced::on_pbStart_clicked()
{
    if (!protocol || !protocol->isConnected() || m_runInDialog)
        return;
    if (protocol->isDoorOpen()) {
        showAlertWarning(tr("Cannot start with door open"),
                         tr("Please close door / check the door switch and try again"), false, false, this);
        return;
    }
    protocol->galvoStopFrameLoop();
    if (m_timerId)
        killTimer(std::exchange(m_timerId, 0));
    QElapsedTimer waited;
    waited.start();
    while (protocol->isConnected() && protocol->isBusy()) {
        if (waited.elapsed() >= busyWaitLimitMs) {
            qDebug() << "Live framing: the machine stayed busy, starting anyway";
            break;
        }
        QThread::msleep(10);
    }
    startRequested = true;
    accept();
}
