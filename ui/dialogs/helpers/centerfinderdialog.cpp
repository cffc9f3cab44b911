/*
 * Turns three queried head positions into a circle centre, with one stacked page per point and a
 * fourth page for the result. Each point button stores its position through record and, unless the
 * point is refused as too close to the one before, applyPageRule picks the page from the valid
 * flags; the third point then goes on to ComputeCenter. The points have to be taken in order,
 * because B is measured against A and C against B. Jogging and the guide circle use center only
 * while centerValid is set, and Reset or a newly set point clears that flag.
 */
#include "ui/dialogs/helpers/centerfinderdialog.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "app/core/laserevent.h"
#include "app/core/linemath.h"
#include "model/document/laserdevice.h"
#include "model/undo/undomanager.h"
#include "model/undo/undoshapepropertycommands.h"
#include "ui/alerts/alertbox.h"
#include "ui/machine/core_machinecontrol.h"

#include <QCheckBox>
#include <QDebug>
#include <QDialogButtonBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Palette key under which the guide circle's layer is looked up when the dialog is accepted.
constexpr int kFirstToolLayer = 30;

QLabel *centred(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// The object name is more than a label here: connectSlotsByName matches it against the
// on_<name>_clicked slots, so renaming a button without its slot leaves the button dead.
QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// One page: the instruction, the picture and the button.
QWidget *pointPage(QStackedWidget *stack, const char *pageName, QLabel *&instruction, const char *instructionName,
                   const char *pictureName, const char *picture, QPushButton *&set, const char *buttonName,
                   const QString &buttonText)
{
    // instruction and set are references to the dialog's own pointers, so building the page also
    // fills lb_inst1 and pbSetFirst or their counterparts. Pages get their index from the order of
    // these calls, and applyPageRule relies on that order.
    auto *page = new QWidget(stack);
    page->setObjectName(QString::fromLatin1(pageName));
    auto *layout = new QVBoxLayout(page);
    instruction = centred(page, instructionName, QString());
    instruction->setWordWrap(true);
    layout->addWidget(instruction);
    QLabel *pictureLabel = centred(page, pictureName, QString());
    pictureLabel->setPixmap(QPixmap(QString::fromLatin1(picture)));
    layout->addWidget(pictureLabel);
    set = button(page, buttonName, buttonText);
    layout->addWidget(set);
    stack->addWidget(page);
    return page;
}

void communicationFailed(QWidget *parent)
{
    // A free function has no tr of its own; calling the dialog's keeps these texts in the dialog's
    // translation context.
    showAlertCritical(CenterFinderDialog::tr("Communication failed"),
                      CenterFinderDialog::tr("Unable to query the current position of the machine"), false, false,
                      parent);
}

void separationRefused(QWidget *parent)
{
    showAlertCritical(CenterFinderDialog::tr("Unable to Calculate"),
                      CenterFinderDialog::tr("Not enough separation between points"), false, false, parent);
}

} // namespace

CenterFinderDialog::CenterFinderDialog(QWidget *parent, Protocol *protocol) : QDialog(parent), protocol(protocol)
{
    buildForm();
    // The labels exist only once buildForm has run, and it leaves them empty, so the instructions
    // are filled in afterwards.
    const QString head = tr("laser head");
    lb_inst1->setText(tr("Move %1 to a point on the outside of the circle.").arg(head));
    lb_inst2->setText(tr("Move %1 to a new point on the outside of the circle.  Separation helps accuracy.").arg(head));
    lb_inst3->setText(
        tr("Move %1 to a third point on the outside of the circle.  Separation helps accuracy.").arg(head));
    A.valid = B.valid = C.valid = false;
    secondSeparationOk = thirdSeparationOk = true;
    stackedWidget->setCurrentIndex(0);
}

void CenterFinderDialog::buildForm()
{
    setObjectName(QStringLiteral("CenterFinderDialog"));
    setWindowTitle(tr("Center Finder"));
    resize(467, 272);

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto *verticalLayout = new QVBoxLayout;
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    stackedWidget = new QStackedWidget(this);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    pointPage(stackedWidget, "page", lb_inst1, "lb_inst1", "label", ":/res/graphics/point1.png", pbSetFirst,
              "pbSetFirst", tr("Set First Circle Point"));
    pointPage(stackedWidget, "page_2", lb_inst2, "lb_inst2", "label_2", ":/res/graphics/point2.png", pbSetSecond,
              "pbSetSecond", tr("Set Second Circle Point"));
    pointPage(stackedWidget, "page_3", lb_inst3, "lb_inst3", "label_3", ":/res/graphics/point3.png", pbSetThird,
              "pbSetThird", tr("Set Third Circle Point"));

    // Added last, so it becomes index 3, the page applyPageRule shows once all three points are
    // valid.
    auto *page_4 = new QWidget(stackedWidget);
    page_4->setObjectName(QStringLiteral("page_4"));
    auto *result = new QVBoxLayout(page_4);
    QFont big = font();
    big.setPointSize(16);
    lb_coord_2 = centred(page_4, "lb_coord_2", tr("Computed Position:"));
    lb_coord_2->setFont(big);
    lb_coord = centred(page_4, "lb_coord", QString());
    lb_coord->setFont(big);
    pbJogToCenter = button(page_4, "pbJogToCenter", tr("Jog to Circle Center"));
    pbJogToCenter->setMaximumHeight(80);
    auto *guideRow = new QHBoxLayout;
    guideRow->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    checkBox = new QCheckBox(tr("Add Guide Circle to Project "), page_4);
    checkBox->setObjectName(QStringLiteral("checkBox"));
    guideRow->addWidget(checkBox);
    guideRow->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    result->addWidget(lb_coord_2);
    result->addWidget(lb_coord);
    result->addWidget(pbJogToCenter);
    result->addLayout(guideRow);
    stackedWidget->addWidget(page_4);

    verticalLayout->addWidget(stackedWidget);
    grid->addLayout(verticalLayout, 0, 0, 1, 2);
    pbReset = button(this, "pbReset", tr("Reset"));
    grid->addWidget(pbReset, 2, 0);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(buttonBox, 2, 1);
    // The guide circle goes in before accept hands the dialog to its closer.
    QMetaObject::connectSlotsByName(this);
    // Qt calls slots in the order they were connected. connectSlotsByName has already attached
    // on_buttonBox_accepted, so this connection has to stay below it.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Clears only the flags: old positions, distances and the coordinate text stay in place and count
// for nothing until the flags are set again. The page is not changed either, so callers switch it
// themselves.
void CenterFinderDialog::Reset()
{
    A.valid = B.valid = C.valid = false;
    secondSeparationOk = thirdSeparationOk = true;
    centerValid = false;
}

bool CenterFinderDialog::record(Protocol *pLaserComm, Target &target)
{
    float x = 0.0f, y = 0.0f;
    // A null protocol short-circuits to an invalid target. After a failed query the target keeps
    // its earlier position, so valid has to be checked before pos is used.
    target.valid = pLaserComm && pLaserComm->positionXY(x, y);
    if (!target.valid)
        return false;
    target.pos = Point2(x, y);
    bool offsetOn = false;
    if (const LaserDevice *device = appState().device;
        device && device->getSettingBool("EnableProcessOffset", offsetOn) && offsetOn) {
        // With the offset switched on, the stored point is the head position minus the offset: a
        // head at (120, 80) with an offset of (5, -2) is recorded as (115, 82).
        Point2 offset(0.0f, 0.0f);
        device->getSettingFloat("ProcessOffsetX", offset.x);
        device->getSettingFloat("ProcessOffsetY", offset.y);
        target.pos -= offset;
    }
    return true;
}

void CenterFinderDialog::SetTargetA(Protocol *pLaserComm)
{
    // Cleared before the query, so even a failed attempt to set a point makes the earlier centre
    // unusable.
    centerValid = false;
    record(pLaserComm, A);
    if (debugLogFlag.load()) {
        qDebug() << "1st Actual:" << A.pos.x << A.pos.y;
        qDebug() << "1st Valid:" << A.valid;
    }
}

void CenterFinderDialog::SetTargetB(Protocol *pLaserComm)
{
    centerValid = false;
    if (record(pLaserComm, B)) {
        distanceAB = (A.pos - B.pos).length();
        // The limit itself passes: points 4.0 apart are accepted, points 3.9 apart are not. A
        // refused point still has B.valid set, so callers must look at secondSeparationOk as well.
        secondSeparationOk = distanceAB >= kMinSeparation;
        if (!secondSeparationOk)
            qDebug() << "-- Not enough separation - aborted";
    }
    if (debugLogFlag.load()) {
        qDebug() << "2nd Actual:" << B.pos.x << B.pos.y;
        qDebug() << "2nd Valid:" << B.valid;
    }
}

void CenterFinderDialog::SetTargetC(Protocol *pLaserComm)
{
    centerValid = false;
    if (record(pLaserComm, C)) {
        // Measured from the second point, not the first, so B must already hold a recorded
        // position.
        distanceBC = (B.pos - C.pos).length();
        thirdSeparationOk = distanceBC >= kMinSeparation;
        if (!thirdSeparationOk)
            qDebug() << "-- Not enough separation - aborted";
    }
    if (debugLogFlag.load()) {
        qDebug() << "3rd Actual:" << C.pos.x << C.pos.y;
        qDebug() << "3rd Valid:" << C.valid;
    }
}

// Maps the run of valid points to the page that asks for the next one: none gives 0, A gives 1, A
// and B give 2, all three give 3. Any other combination, such as B without A, leaves the current
// page showing.
void CenterFinderDialog::applyPageRule()
{
    if (!A.valid && !B.valid && !C.valid)
        stackedWidget->setCurrentIndex(0);
    else if (A.valid && !B.valid && !C.valid)
        stackedWidget->setCurrentIndex(1);
    else if (A.valid && B.valid && !C.valid)
        stackedWidget->setCurrentIndex(2);
    else if (A.valid && B.valid && C.valid)
        stackedWidget->setCurrentIndex(3);
}

void CenterFinderDialog::on_pbSetFirst_clicked()
{
    SetTargetA(protocol);
    if (!A.valid)
        communicationFailed(this);
    applyPageRule();
}

void CenterFinderDialog::on_pbSetSecond_clicked()
{
    SetTargetB(protocol);
    // Leaves before applyPageRule, because B is already marked valid and the rule would move on to
    // the third point. The page stays, and another press overwrites B.
    if (!secondSeparationOk) {
        separationRefused(this);
        return;
    }
    if (!B.valid)
        communicationFailed(this);
    applyPageRule();
}

void CenterFinderDialog::on_pbSetThird_clicked()
{
    SetTargetC(protocol);
    // Same early exit as for the second point: C is valid by now, so going on would show the
    // result page and compute a centre from a refused point.
    if (!thirdSeparationOk) {
        separationRefused(this);
        return;
    }
    if (!C.valid)
        communicationFailed(this);
    applyPageRule();
    // Only from three recorded points; a failed third query keeps page 2.
    if (A.valid && B.valid && C.valid)
        ComputeCenter();
}

void CenterFinderDialog::resetToStart()
{
    Reset();
    stackedWidget->setCurrentIndex(0);
}

// Intersects the perpendicular bisectors of AB and BC, since the centre is equally far from all
// three points. With A (0, 0), B (10, 0) and C (10, 10) the midpoints are (5, 0) and (10, 5), the
// directions (0, -10) and (-10, 0), and the lines cross at (5, 5).
void CenterFinderDialog::ComputeCenter()
{
    midAB = (A.pos + B.pos) * 0.5f;
    midBC = (B.pos + C.pos) * 0.5f;
    // Swapping the components of B - A and negating one turns the vector by a right angle: (10, 0)
    // becomes (0, -10). Its length does not matter, only its direction.
    const Point2 test1(B.pos.y - A.pos.y, -(B.pos.x - A.pos.x));
    const Point2 test2(B.pos.y - C.pos.y, -(B.pos.x - C.pos.x));
    Point2 found;
    // Three points on one straight line have parallel bisectors and so no centre. The user is told
    // and starts again from the first point.
    if (!lineIntersection(midAB, midAB + test1, midBC, midBC + test2, found)) {
        showAlertCritical(tr("Center Finder Failed"), tr("Unable to calculate center"), false, false, this);
        resetToStart();
        return;
    }
    center = found;
    centerValid = A.valid && B.valid && C.valid;
    if (debugLogFlag.load()) {
        const Point2 area = appState().workspace.activeSize;
        qDebug() << "test1:" << test1.x << test1.y;
        qDebug() << "test2:" << test2.x << test2.y;
        qDebug() << "mid1:" << midAB.x << midAB.y;
        qDebug() << "mid2:" << midBC.x << midBC.y;
        qDebug() << "center:" << center.x << center.y;
        qDebug() << "workspace: " << area.x << area.y;
    }
    lb_coord->setText(QString::asprintf("X: %0.1f, Y: %0.1f", double(center.x), double(center.y)));
}

void CenterFinderDialog::on_pbReset_clicked()
{
    Reset();
    LaserEvent::send(RepaintCanvas);
    stackedWidget->setCurrentIndex(0);
}

void CenterFinderDialog::on_pbJogToCenter_clicked()
{
    const Point2 area = appState().workspace.activeSize;
    // The centre must lie strictly inside the workspace; on a 300 by 200 area (150, 100) is
    // accepted and (0, 50) is refused. The check is needed because a centre computed from a short
    // arc can fall far outside the bed.
    if (centerValid && center.x > 0.0f && center.x < area.x && center.y > 0.0f && center.y < area.y) {
        if (Core_MachineControl *control = appState().machineControl)
            control->SetLaserPosition(center);
        return;
    }
    // A refused jog discards all three points, so the dialog returns to the first page before the
    // alert appears.
    Reset();
    LaserEvent::send(RepaintCanvas);
    stackedWidget->setCurrentIndex(0);
    showAlertCritical(tr("Definition Error"), tr("Cannot move to calculated center"), false, false, this);
}

void CenterFinderDialog::on_buttonBox_accepted()
{
    // These early returns skip only the guide circle; the dialog still closes, because accept is
    // connected separately.
    if (!checkBox->isChecked() || !centerValid || !A.valid || !B.valid || !C.valid)
        return;
    UndoManager *undo = appState().undoManager;
    if (!undo)
        return;
    // The three radii agree apart from rounding, so their mean favours no point. For the centre
    // (5, 5) above each is about 7.07, giving a diameter of about 14.14.
    const float mean = ((A.pos - center).length() + (B.pos - center).length() + (C.pos - center).length()) / 3.0f;
    const float diameter = 2.0f * mean;
    // A palette without this key yields a null layer, which is handed on to the command as it is.
    const LayerPaletteEntry *layer = appState().palette.value(kFirstToolLayer, nullptr);
    undo->push(new UndoCreateEllipse(center, Point2(diameter, diameter), layer));
}
