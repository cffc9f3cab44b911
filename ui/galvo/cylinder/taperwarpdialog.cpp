// The taper warp: the correction factor, the changed edge and the live warp
// held as one pending undo step.

#include "ui/galvo/cylinder/taperwarpdialog.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "app/core/units.h"
#include "geometry/deform/resample.h"
#include "geometry/deform/warppathset.h"
#include "model/document/appprefs.h"
#include "model/shapes/selection.h"
#include "model/shapes/shape.h"
#include "model/undo/undoaddshapes.h"
#include "model/undo/undodeleteshapes.h"
#include "model/undo/undomanager.h"
#include "model/undo/undoselectioncommands.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

// Turns two diameters, a length and an orientation into a trapezoid and shows the selection mapped
// onto it. The show event and every edit of an input end in updateWarp, which stores the values in
// mm, works out the ratio, takes back the previous pending step and builds the next one. setShapes
// has to run before the dialog is shown, because the warp works from the box measured there.
// Closing the dialog neither undoes nor deletes the pending step, so the opener must take it.
TaperWarpDialog::Remembered g_remembered; // the run's, never stored

// The object name is what connectSlotsByName matches against the on_<name>_valueChanged slots, so
// a box renamed here alone would stop updating the warp.
QDoubleSpinBox *lengthBox(const char *name, QWidget *parent)
{
    auto *b = new QDoubleSpinBox(parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QLabel *unitLabel(const char *name, QWidget *parent)
{
    auto *l = new QLabel(QObject::tr("mm"), parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

const TaperWarpDialog::Remembered &TaperWarpDialog::remembered()
{
    return g_remembered;
}

void TaperWarpDialog::forgetRemembered()
{
    g_remembered = Remembered();
}

TaperWarpDialog::TaperWarpDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TaperWarpDialog"));
    setWindowTitle(tr("Taper Warp"));
    setWindowIcon(QIcon(QStringLiteral(":/res/icons/TaperWarp-Icon.png")));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(465, 247);
    updating = true;

    cbOrientation = new QComboBox(this);
    cbOrientation->setObjectName(QStringLiteral("cbOrientation"));
    // The position in this list is the orientation updateWarp tests: 0 top, 1 left, 2 right.
    // Reordering the entries would change which edge is moved.
    cbOrientation->addItems({tr("Top"), tr("Left"), tr("Right")});
    sbTopDiam = lengthBox("sbTopDiam", this);
    sbLength = lengthBox("sbLength", this);
    sbBotDiam = lengthBox("sbBotDiam", this);
    lblTopUnit = unitLabel("lblTopUnit", this);
    lblLengthUnit = unitLabel("lblLengthUnit", this);
    lblBotUnit = unitLabel("lblBotUnit", this);
    lblCorrection = new QLabel(tr("Correction:  0 %"), this);
    lblCorrection->setObjectName(QStringLiteral("lblCorrection"));
    lblImage = new QLabel(this);
    lblImage->setObjectName(QStringLiteral("lblImage"));
    lblImage->setPixmap(QPixmap(QStringLiteral(":/res/icons/TaperWarp-Icon.png")));
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *values = new QGridLayout;
    values->addWidget(new QLabel(tr("Object Top is:"), this), 0, 0);
    values->addWidget(cbOrientation, 0, 1, 1, 2);
    values->addWidget(new QLabel(tr("Top Diameter  (T):"), this), 1, 0);
    values->addWidget(sbTopDiam, 1, 1);
    values->addWidget(lblTopUnit, 1, 2);
    values->addWidget(new QLabel(tr("Length (L):"), this), 2, 0);
    values->addWidget(sbLength, 2, 1);
    values->addWidget(lblLengthUnit, 2, 2);
    values->addWidget(new QLabel(tr("Bottom Diameter (B):"), this), 3, 0);
    values->addWidget(sbBotDiam, 3, 1);
    values->addWidget(lblBotUnit, 3, 2);
    values->addWidget(lblCorrection, 4, 0, 1, 3);
    auto *picture = new QGridLayout;
    picture->addWidget(new QLabel(tr("Top (T)"), this), 0, 0, Qt::AlignHCenter);
    picture->addWidget(lblImage, 1, 0, Qt::AlignCenter);
    picture->addWidget(new QLabel(tr("Length (L)"), this), 1, 1, Qt::AlignVCenter);
    picture->addWidget(new QLabel(tr("Bottom (B)"), this), 2, 0, Qt::AlignHCenter);
    auto *row = new QHBoxLayout;
    row->addLayout(values);
    row->addLayout(picture);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttonBox);

    cbOrientation->setCurrentIndex(g_remembered.orientation);
    const Units &units = appState().deviceUnits;
    const bool millimetres = units.mode == 0 || units.mode == 1;
    // m_factor is shown units per mm: a remembered value is multiplied by it for display and
    // updateWarp divides by it. The boxes are set up before they are filled, because a spin box
    // fits a value to the range and decimals it has at that moment.
    if (millimetres) {
        m_factor = 1.0f;
        for (QDoubleSpinBox *b : {sbTopDiam, sbBotDiam})
            units.setupLengthSpinBox(b, 1, 500, 1, 2);
        units.setupLengthSpinBox(sbLength, 1, 1000, 1, 2);
        sbTopDiam->setValue(double(g_remembered.top));
        sbBotDiam->setValue(double(g_remembered.bottom));
        sbLength->setValue(double(g_remembered.length));
    } else {
        m_factor = units.lengthFactor;
        for (QDoubleSpinBox *b : {sbTopDiam, sbBotDiam})
            Units::setupSpinBox(b, 0.0625, 20, 0.0625, 4);
        Units::setupSpinBox(sbLength, 0.0625, 40, 0.0625, 4);
        for (QLabel *l : {lblTopUnit, lblLengthUnit, lblBotUnit})
            l->setText(units.lengthAbbrev);
        // Until a first dialog has closed, the other units start from round figures instead of
        // converted mm defaults: at a factor of 1/25.4 the default top of 100 mm would open as
        // 3.937.
        const bool kept = g_remembered.kept;
        sbTopDiam->setValue(kept ? double(g_remembered.top * m_factor) : 4.0);
        sbBotDiam->setValue(kept ? double(g_remembered.bottom * m_factor) : 3.75);
        sbLength->setValue(kept ? double(g_remembered.length * m_factor) : 6.0);
    }
    // Connected only once the boxes are filled, so the initial values reach no slot and start no
    // warp before setShapes has run.
    QMetaObject::connectSlotsByName(this);
    updating = false;
}

TaperWarpDialog::~TaperWarpDialog()
{
    // Set on OK and Cancel alike. The numbers themselves were stored by updateWarp at each change,
    // so a cancelled dialog's values are remembered too.
    g_remembered.kept = true;
}

// The box is measured once, from the unwarped shapes, and reused for every change, so successive
// warps start from the sources and do not build on each other. An empty list replaces the shapes
// but leaves the earlier box. The pointers must stay valid while the dialog can still warp.
void TaperWarpDialog::setShapes(const QList<Shape *> &shapes)
{
    m_shapes = shapes;
    if (shapes.isEmpty())
        return;
    m_bounds = boundsOfShapes(shapes);
    m_width = m_bounds.width;
    m_height = m_bounds.height;
}

// Call it when the dialog is done: dropPendingStep then has nothing to undo, so a later updateWarp
// would warp again without first taking the old copies back.
UndoGroup *TaperWarpDialog::takePendingStep()
{
    UndoGroup *step = m_pendingStep;
    m_pendingStep = nullptr;
    return step;
}

// Gives the first warp without any edit. A repeated show does not stack warps, since updateWarp
// drops the earlier step.
void TaperWarpDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    updateWarp();
}

void TaperWarpDialog::on_cbOrientation_currentIndexChanged(int)
{
    if (!updating)
        updateWarp();
}

void TaperWarpDialog::on_sbTopDiam_valueChanged(double)
{
    if (!updating)
        updateWarp();
}

void TaperWarpDialog::on_sbLength_valueChanged(double)
{
    if (!updating)
        updateWarp();
}

void TaperWarpDialog::on_sbBotDiam_valueChanged(double)
{
    if (!updating)
        updateWarp();
}

void TaperWarpDialog::dropPendingStep()
{
    if (!m_pendingStep)
        return;
    // Undo comes before the delete, while the children that can bring the sources back still
    // exist.
    m_pendingStep->undo();
    delete m_pendingStep;
    m_pendingStep = nullptr;
}

void TaperWarpDialog::updateWarp()
{
    const int orientation = cbOrientation->currentIndex();
    const float top = float(sbTopDiam->value()) / m_factor;
    const float bottom = float(sbBotDiam->value()) / m_factor;
    const float length = float(sbLength->value()) / m_factor;
    g_remembered.orientation = orientation;
    g_remembered.top = top;
    g_remembered.bottom = bottom;
    g_remembered.length = length;

    const bool alongHeight = orientation == 0;
    const float along = alongHeight ? m_height : m_width;
    const float across = alongHeight ? m_width : m_height;
    // The taper counts only for the share of the length the selection covers. With top 100, bottom
    // 90, length 150 and a selection 60 wide and 30 high, the ratio is 0.2 * 0.1111 + 1 = 1.0222,
    // so the moved edge becomes 61.33 wide. Equal diameters give 1 and leave the box a rectangle.
    const float ratio = (along / length) * ((top / bottom) - 1.0f) + 1.0f;
    lblCorrection->setText(tr("Correction: %0").arg(QLocale().toString(double(ratio * 100.0f), 'g', 6)));
    const float half = ratio * across * 0.5f;

    const float x = m_bounds.x, y = m_bounds.y, w = m_bounds.width, h = m_bounds.height;
    const float cx = w * 0.5f + x;
    const float cy = h * 0.5f + y;
    // Corner order is q0 and q1 on the side at x, q2 and q3 on the side at x + w, with the lower y
    // first in each pair. warp.corners is filled in the same order.
    Point2 q0(x, y), q1(x, y + h), q2(x + w, y), q3(x + w, y + h);
    const AppPrefs *prefs = appState().prefs;
    const bool mirrorX = prefs && prefs->mirrorX;
    const bool mirrorY = prefs && prefs->mirrorY;
    // Which edge faces the object's top on the machine.
    if (orientation == 0) {
        // Both ends move symmetrically about the centre while the opposite edge keeps its length.
        // mirrorY shifts the change from the edge at y to the one at y + h.
        Point2 &a = mirrorY ? q1 : q0;
        Point2 &b = mirrorY ? q3 : q2;
        a.x = cx - half;
        b.x = cx + half;
    } else {
        // Left with mirrorX on, or Right with it off, moves the edge at x; the other two
        // combinations move the edge at x + w.
        const bool nearEdge = (orientation == 1) == mirrorX; // the edge at x
        Point2 &a = nearEdge ? q0 : q2;
        Point2 &b = nearEdge ? q1 : q3;
        a.y = cy - half;
        b.y = cy + half;
    }

    // The sources come back before the new copies are made, so the design
    // always holds either the sources or one set of copies.
    dropPendingStep();

    // A source without a copy (no outline, a live array, a box without
    // width or height) stays in the design rather than being deleted.
    QList<Shape *> copies, replaced;
    if (appState().document && resample::usableArea(m_bounds)) {
        WarpPathSet warp;
        warp.area = m_bounds;
        warp.corners = {q0, q1, q2, q3};
        warp.warpImages = true;
        for (Shape *s : std::as_const(m_shapes)) {
            if (Shape *copy = s ? warp.addShape(s) : nullptr) {
                // Filled in pairs, so only shapes that really got a copy are deleted from the
                // design.
                copies.append(copy);
                replaced.append(s);
            }
        }
    }
    if (!copies.isEmpty()) {
        auto *step = new UndoGroup;
        step->groupName = tr("Warp shapes");
        // Newest first, as the undo manager keeps a group's children.
        step->children.insertAfter(nullptr, new UndoAddNewShapes(copies, nullptr, false));
        step->children.insertAfter(nullptr, new UndoChangeSelection(copies));
        // Inserted last and therefore first in the list, which reads delete, selection, add.
        step->children.insertAfter(nullptr, new UndoDeleteShapes(replaced, false, false));
        m_pendingStep = step;
    }
    // Sent even when no copy was made, because dropping the old step may have just put the sources
    // back.
    LaserEvent::send(RepaintCanvas);
}
