// The cylinder projection set-up and its valid-boundary preview.

#include "ui/galvo/cylinder/projectionsetupdialog.h"

#include "app/core/appstate.h"
#include "app/core/rect2.h"
#include "CoreGui/laser/protocol.h"
#include "model/undo/undomanager.h"
#include "ui/galvo/galvowindowhost.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Makes a picture button that starts with "..." as its text; showEvent gives it the real icon. The
// name matters beyond lookup, since connectSlotsByName pairs signals with slots through it.
QToolButton *pictureButton(const char *name, const QString &tip, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral("..."));
    b->setToolTip(tip);
    return b;
}

QRadioButton *radio(const char *name, const QString &text, const QString &tip, QWidget *parent)
{
    auto *r = new QRadioButton(text, parent);
    r->setObjectName(QString::fromLatin1(name));
    r->setToolTip(tip);
    return r;
}

// Leaves the value and range unset, because both depend on the length unit; showEvent fills them
// in.
QDoubleSpinBox *lengthBox(const char *name, const QString &tip, QWidget *parent)
{
    auto *b = new QDoubleSpinBox(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(tip);
    b->setMaximumWidth(100);
    return b;
}

} // namespace

// Builds the widgets and wires them, but loads no settings into them; that waits for showEvent.
// The protocol may be null, in which case push_values does nothing.
ProjectionSetupDialog::ProjectionSetupDialog(QWidget *parent, Protocol *protocol)
    : QDialog(parent), m_protocol(protocol)
{
    setObjectName(QStringLiteral("ProjectionSetupDialog"));
    setWindowTitle(tr("Cylinder Correction Setup"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(373, 467);

    cbEnable = new QCheckBox(tr("Enable Cylinder Correction"), this);
    cbEnable->setObjectName(QStringLiteral("cbEnable"));
    cbEnable->setToolTip(tr("Apply cylinder correction to all output"));

    const QString xTip = tr("The object is oriented such that it curves along the X axis");
    const QString yTip = tr("The object is oriented such that it curves along the Y axis");
    const QString convexTip = tr("Engraving is on the outside of the cylinder");
    const QString concaveTip = tr("Engraving is on the inside of the cylinder");
    pbUseX = pictureButton("pbUseX", xTip, this);
    rbUseX = radio("rbUseX", tr("Along X Axis"), xTip, this);
    pbUseY = pictureButton("pbUseY", yTip, this);
    rbUseY = radio("rbUseY", tr("Along Y Axis"), yTip, this);
    pbConvex = pictureButton("pbConvex", convexTip, this);
    rbConvex = radio("rbConvex", tr("Convex"), convexTip, this);
    pbConcave = pictureButton("pbConcave", concaveTip, this);
    rbConcave = radio("rbConcave", tr("Concave"), concaveTip, this);
    // All four radio buttons share the dialog as parent, so without separate groups they would be
    // one exclusive set, and choosing Convex would clear the axis choice.
    btnGroupAxis = new QButtonGroup(this);
    btnGroupAxis->setObjectName(QStringLiteral("btnGroupAxis"));
    btnGroupAxis->addButton(rbUseX);
    btnGroupAxis->addButton(rbUseY);
    btnGroupConcaveConvex = new QButtonGroup(this);
    btnGroupConcaveConvex->setObjectName(QStringLiteral("btnGroupConcaveConvex"));
    btnGroupConcaveConvex->addButton(rbConvex);
    btnGroupConcaveConvex->addButton(rbConcave);

    sbFocus = lengthBox("sbFocus", tr("Distance from focus point to the mirrors in the galvo head"), this);
    sbDiameter = lengthBox("sbDiameter", tr("Diameter of the object being engraved"), this);
    const QString unit = appState().uiUnits.lengthAbbrev;
    lblFocus = new QLabel(tr("Mirror Distance (%1)").arg(unit), this);
    lblFocus->setObjectName(QStringLiteral("lblFocus"));
    lblFocus->setToolTip(sbFocus->toolTip());
    lblDiameter = new QLabel(tr("Object Diameter (%1)").arg(unit), this);
    lblDiameter->setObjectName(QStringLiteral("lblDiameter"));
    lblDiameter->setToolTip(sbDiameter->toolTip());

    pbShowValid = new QPushButton(tr("Show Valid Boundary"), this);
    pbShowValid->setObjectName(QStringLiteral("pbShowValid"));
    pbShowValid->setToolTip(
        tr("Display a tool layer that defines the engravable bounds, given the above settings."));
    // Enter accepts; it must not draw a boundary.
    pbShowValid->setAutoDefault(false);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    connect(buttonBox, &QDialogButtonBox::accepted, this, &ProjectionSetupDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &ProjectionSetupDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cbEnable);
    auto *pictures = new QGridLayout;
    pictures->addWidget(pbUseX, 0, 0);
    pictures->addWidget(rbUseX, 0, 1);
    pictures->addWidget(pbUseY, 0, 2);
    pictures->addWidget(rbUseY, 0, 3);
    pictures->addWidget(pbConvex, 1, 0);
    pictures->addWidget(rbConvex, 1, 1);
    pictures->addWidget(pbConcave, 1, 2);
    pictures->addWidget(rbConcave, 1, 3);
    layout->addLayout(pictures);
    auto *lengths = new QFormLayout;
    lengths->addRow(lblFocus, sbFocus);
    lengths->addRow(lblDiameter, sbDiameter);
    layout->addLayout(lengths);
    layout->addWidget(pbShowValid);
    layout->addStretch();
    layout->addWidget(buttonBox);

    // Connects the on_<object name>_<signal> slots, so it has to run after the children exist and
    // carry their names. Renaming a widget without its slot still compiles but leaves the control
    // dead.
    QMetaObject::connectSlotsByName(this);
}

// Copies the members into the widgets on each show made by the program, so a caller sets the
// members before showing the dialog.
void ProjectionSetupDialog::showEvent(QShowEvent *event)
{
    // A window restored by the desktop keeps what the user typed.
    if (event->spontaneous()) {
        QDialog::showEvent(event);
        return;
    }
    // Snapshot that reject goes back to, taken before the user can edit anything. A later show
    // replaces it, so Cancel undoes only the edits made since the latest one.
    m_saved = values();
    m_shown = true;
    // Pairs each button with its picture. A tool button shows only its icon by default, so the
    // icon takes the place of the "..." text.
    const struct
    {
        QToolButton *button;
        const char *picture;
    } pictures[] = {{pbUseX, ":/res/graphics/project_on_x.png"},
                    {pbUseY, ":/res/graphics/project_on_y.png"},
                    {pbConvex, ":/res/icons/convex.png"},
                    {pbConcave, ":/res/icons/concave.png"}};
    for (const auto &p : pictures) {
        p.button->setIcon(QIcon(QString::fromLatin1(p.picture)));
        p.button->setIconSize(QSize(96, 96));
    }
    const Units &units = appState().uiUnits;
    // The boxes are set up before they get values, because a spin box clamps and rounds whatever
    // it is given to its current range and decimals.
    units.setupLengthSpinBox(sbDiameter, 1, 1000, 1, 1);
    units.setupLengthSpinBox(sbFocus, 1, 1000, 1, 1);
    {
        const QSignalBlocker d(sbDiameter), f(sbFocus);
        // The members are kept in the base unit and the boxes show the user's unit. With a
        // lengthFactor of 0.5, a diameter of 80 is shown as 40, and collect_values divides 40 by
        // 0.5 to get 80 back.
        sbDiameter->setValue(double(diameter * units.lengthFactor));
        sbFocus->setValue(double(focus * units.lengthFactor));
    }
    {
        const QSignalBlocker blocker(cbEnable);
        cbEnable->setChecked(enabled);
    }
    checkAxis(axis);
    checkConvex(convex);
    // Called by hand because the blocker above held back stateChanged, and because no signal comes
    // at all when the check state stays the same.
    on_cbEnable_stateChanged(cbEnable->checkState());
    QDialog::showEvent(event);
}

// Only moves the radio mark and leaves the axis member alone. Zero selects X and any other value
// Y. Both buttons are blocked because checking one unchecks the other, and each would emit
// toggled.
void ProjectionSetupDialog::checkAxis(int32_t a)
{
    const QSignalBlocker x(rbUseX), y(rbUseY);
    (a == 0 ? rbUseX : rbUseY)->setChecked(true);
}

void ProjectionSetupDialog::checkConvex(bool on)
{
    const QSignalBlocker x(rbConvex), y(rbConcave);
    (on ? rbConvex : rbConcave)->setChecked(true);
}

// The picture and its radio button both end up here, so they cannot disagree. The member changes
// at once, but the protocol hears nothing until push_values runs.
void ProjectionSetupDialog::on_pbUseX_clicked()
{
    axis = 0;
    checkAxis(0);
}

void ProjectionSetupDialog::on_rbUseX_clicked()
{
    on_pbUseX_clicked();
}

void ProjectionSetupDialog::on_pbUseY_clicked()
{
    axis = 1;
    checkAxis(1);
}

void ProjectionSetupDialog::on_rbUseY_clicked()
{
    on_pbUseY_clicked();
}

void ProjectionSetupDialog::on_pbConvex_clicked()
{
    convex = true;
    checkConvex(true);
}

void ProjectionSetupDialog::on_rbConvex_clicked()
{
    on_pbConvex_clicked();
}

void ProjectionSetupDialog::on_pbConcave_clicked()
{
    convex = false;
    checkConvex(false);
}

void ProjectionSetupDialog::on_rbConcave_clicked()
{
    on_pbConcave_clicked();
}

// Reads the check box rather than the argument, so showEvent can call it directly. It greys out
// the controls without touching the enabled member, and leaves cbEnable out of the list so that
// correction can be turned on again.
void ProjectionSetupDialog::on_cbEnable_stateChanged(int)
{
    const bool on = cbEnable->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{pbUseX, rbUseX, pbUseY, rbUseY, pbConvex, rbConvex,
                                                       pbConcave, rbConcave, lblFocus, sbFocus, lblDiameter,
                                                       sbDiameter, pbShowValid})
        w->setEnabled(on);
}

// The order must match the fields of Values: diameter and focus are both lengths, and swapping
// them would go unnoticed by the compiler.
ProjectionSetupDialog::Values ProjectionSetupDialog::values() const
{
    return {enabled, axis, diameter, focus, convex};
}

void ProjectionSetupDialog::setValues(const Values &v)
{
    enabled = v.enabled;
    axis = v.axis;
    diameter = v.diameter;
    focus = v.focus;
    convex = v.convex;
}

// The reverse of the loading in showEvent, which must have filled the widgets first. An axis other
// than 0 or 1 comes back as 1, since it was shown as Y.
void ProjectionSetupDialog::collect_values()
{
    const float factor = appState().uiUnits.lengthFactor;
    diameter = float(sbDiameter->value()) / factor;
    focus = float(sbFocus->value()) / factor;
    axis = rbUseX->isChecked() ? 0 : 1;
    enabled = cbEnable->isChecked();
    convex = rbConvex->isChecked();
}

void ProjectionSetupDialog::push_values()
{
    if (m_protocol)
        m_protocol->setCylinderCorrection(enabled, axis, diameter, focus, convex);
}

// Leaves the result in the members and does not push it to the protocol.
void ProjectionSetupDialog::accept()
{
    collect_values();
    QDialog::accept();
}

void ProjectionSetupDialog::reject()
{
    // Before the first show there is no snapshot to restore. Afterwards the old values are pushed
    // too, because Show Valid Boundary may already have given the protocol the edited ones.
    if (m_shown) {
        setValues(m_saved);
        push_values();
    }
    QDialog::reject();
}

// Draws the boundary for the settings now on screen, without closing the dialog.
void ProjectionSetupDialog::on_pbShowValid_clicked()
{
    GalvoWindowHost *host = galvoWindowHost();
    if (!host)
        return;
    // Shapes are gathered first, so that a failure here leaves the members and the protocol as
    // they were.
    QList<Shape *> shapes;
    if (!host->collectOutputShapes(shapes))
        return;
    // The check below receives no cylinder settings as arguments, so the protocol is given the
    // current ones beforehand. They stay there even if the check fails, until Cancel restores the
    // snapshot.
    collect_values();
    push_values();
    Rect2 area;
    if (host->cylinderCorrectionCheck(shapes, area, false, true) != 1)
        return;
    UndoManager *undo = appState().undoManager;
    if (!undo)
        return;
    // Only our own boundary is taken back, and only while it is the newest
    // step: anything else the user did stays.
    if (m_boundaryStep && undo->undoList.head == m_boundaryStep)
        undo->undo();
    // Forgotten even when it was not undone: a boundary buried under later steps, say a move made
    // after it, stays in the drawing and the new one is added on top.
    m_boundaryStep = nullptr;
    // Comparing the head before and after tells whether drawing recorded a step. If it did not,
    // the head is someone else's step, and remembering it would make the next press undo the
    // user's work.
    MinNode *before = undo->undoList.head;
    host->showCorrectionArea(area);
    if (undo->undoList.head != before)
        m_boundaryStep = static_cast<UndoNode *>(undo->undoList.head);
}
