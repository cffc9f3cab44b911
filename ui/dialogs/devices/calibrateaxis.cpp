// The axis calibration: new step value = current x requested / actual, or
// the inverse for controllers that store a distance per step.

#include "ui/dialogs/devices/calibrateaxis.h"

#include "CoreGui/laser/machinesettingvalues.h"
#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "model/document/appprefs.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Six significant digits, for display only: 81.632653 reads 81.6327, while the maps keep the full
// double. Two values that differ further down can therefore show the same text in the queue.
QString stepText(double value)
{
    return QString::number(value, 'g', 6);
}

// The lower bound of 0.1 matters beyond the form: recompute() divides by the actual distance, and
// this range keeps it from being zero.
void setUpDistanceBox(QDoubleSpinBox *box)
{
    box->setDecimals(4);
    box->setRange(0.1, 5000.0);
    box->setSingleStep(0.1);
    box->setValue(100.0);
}

} // namespace

CalibrateAxis::CalibrateAxis(const QMap<int, QVariant> &values, const QMap<QString, int> &axes,
                             const QMap<QString, QString> &titles, Protocol *protocol, QWidget *parent)
    : QDialog(parent), m_values(values), m_axes(axes), m_titles(titles), m_protocol(protocol)
{
    buildForm();
    // Finds the on_..._... slots through the object names given in buildForm(), so it must run
    // after it. The starting values set there come before any connection and trigger no recompute.
    QMetaObject::connectSlotsByName(this);
    if (!m_protocol) {
        // Nothing to write to: the dialog closes as soon as it runs.
        setResult(QDialog::Rejected);
        // The constructor runs before the dialog's event loop, so the rejection is queued to
        // arrive once that loop is turning.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    // Read ahead of initialise(), whose first axis selection already computes a step value with
    // it.
    m_divides = m_protocol->axisCalibrationDivides();
    initialise();
}

// The object names are part of the wiring: changing cbAxis, dsReqDist, dsActDist, pbWrite or
// pbCancel here without renaming its slot leaves the control without effect.
void CalibrateAxis::buildForm()
{
    setObjectName(QStringLiteral("CalibrateAxis"));
    setWindowTitle(tr("Calibrate Axis"));
    auto *outer = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    outer->addLayout(form);

    cbAxis = new QComboBox(this);
    cbAxis->setObjectName(QStringLiteral("cbAxis"));
    cbAxis->setToolTip(tr("Axis to be calibrated (Axes other than X, Y, and Z may be called something different "
                          "on your machine)"));
    form->addRow(tr("Calibration Axis"), cbAxis);

    dsReqDist = new QDoubleSpinBox(this);
    dsReqDist->setObjectName(QStringLiteral("dsReqDist"));
    setUpDistanceBox(dsReqDist);
    dsReqDist->setToolTip(tr("Distance you told the machine to move (units do not matter)"));
    form->addRow(tr("Requested Distance"), dsReqDist);

    dsActDist = new QDoubleSpinBox(this);
    dsActDist->setObjectName(QStringLiteral("dsActDist"));
    setUpDistanceBox(dsActDist);
    dsActDist->setToolTip(tr("Actual distance the axis moved (units do not matter)"));
    form->addRow(tr("Actual Distance"), dsActDist);

    auto *steps = new QGridLayout;
    outer->addLayout(steps);
    lblCurStepsHeader = new QLabel(tr("Current steps/mm"), this);
    lblCurStepsHeader->setObjectName(QStringLiteral("lblCurStepsHeader"));
    lblCurSteps = new QLabel(this);
    lblCurSteps->setObjectName(QStringLiteral("lblCurSteps"));
    lblCurSteps->setToolTip(tr("Current step value from your controller"));
    lblNewStepsHeader = new QLabel(tr("New steps/mm"), this);
    lblNewStepsHeader->setObjectName(QStringLiteral("lblNewStepsHeader"));
    lblNewSteps = new QLabel(this);
    lblNewSteps->setObjectName(QStringLiteral("lblNewSteps"));
    lblNewSteps->setToolTip(tr("Step value to be written to your controller"));
    steps->addWidget(lblCurStepsHeader, 0, 0);
    steps->addWidget(lblNewStepsHeader, 0, 1);
    steps->addWidget(lblCurSteps, 1, 0);
    steps->addWidget(lblNewSteps, 1, 1);

    lblQueued = new QLabel(tr("Queued Changes"), this);
    lblQueued->setObjectName(QStringLiteral("lblQueued"));
    lblQueued->setAlignment(Qt::AlignCenter);
    outer->addWidget(lblQueued);
    listChanges = new QListWidget(this);
    listChanges->setObjectName(QStringLiteral("listChanges"));
    outer->addWidget(listChanges);

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    lblStatus->hide();
    outer->addWidget(lblStatus);

    auto *buttons = new QHBoxLayout;
    outer->addLayout(buttons);
    buttons->addStretch();
    pbWrite = new QPushButton(tr("Write"), this);
    pbWrite->setObjectName(QStringLiteral("pbWrite"));
    pbWrite->setToolTip(tr("Write new step value to your controller"));
    pbCancel = new QPushButton(tr("Cancel"), this);
    pbCancel->setObjectName(QStringLiteral("pbCancel"));
    pbCancel->setToolTip(tr("Exit without making changes"));
    buttons->addWidget(pbWrite);
    buttons->addWidget(pbCancel);
}

void CalibrateAxis::initialise()
{
    {
        // Adding the first item to an empty combo box makes it current and would emit the index
        // change, running selectAxis() before the maps below are filled.
        const QSignalBlocker blocker(cbAxis);
        for (auto it = m_axes.cbegin(); it != m_axes.cend(); ++it)
            cbAxis->addItem(it.key());
    }
    for (auto it = m_axes.cbegin(); it != m_axes.cend(); ++it) {
        // An id missing from the values reads as 0, and a step of 0 stays 0 under either rule, so
        // such an axis is never queued.
        const double value = m_values.value(it.value()).toDouble();
        m_currentSteps.insert(it.key(), value);
        // New starts equal to current, so no axis is queued until its distances say otherwise.
        m_newSteps.insert(it.key(), value);
        m_actualDistances.insert(it.key(), 0.0);
    }
    if (m_axes.isEmpty()) {
        refreshDisplay();
        return;
    }
    const AppPrefs *prefs = appState().prefs;
    const QString remembered = prefs ? prefs->calibrationAxis : QString();
    // The remembered axis may not exist on this machine; the fallback is the first name in the
    // map's sorted order. The return above guarantees there is one.
    selectAxis(m_axes.contains(remembered) ? remembered : m_axes.firstKey());
}

void CalibrateAxis::selectAxis(const QString &name)
{
    m_axis = name;
    if (cbAxis->currentText() != name) {
        // Without the blocker, moving the combo box to the name would call this method again
        // through its slot.
        const QSignalBlocker blocker(cbAxis);
        cbAxis->setCurrentIndex(cbAxis->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    // Always the controller's value, not the queued one, so going back to an axis or retyping a
    // distance starts from the same base instead of piling corrections on each other.
    m_stepValue = m_currentSteps.value(name);
    refreshDisplay();

    double requested = 0.0;
    const AppPrefs *prefs = appState().prefs;
    if (prefs && prefs->calibrationValues.contains(name)) {
        requested = prefs->calibrationValues.value(name);
    } else {
        const bool millimetres = appState().uiUnits.mode == 0 || appState().uiUnits.mode == 1;
        const bool z = name == QLatin1String("Z");
        requested = millimetres ? (z ? 25.0 : 200.0) : (z ? 1.0 : 8.0);
    }
    const double entered = m_actualDistances.value(name);
    // With nothing entered yet, actual equals requested: the ratio is 1, the step keeps its value
    // and merely looking at an axis queues nothing.
    const double actual = entered != 0.0 ? entered : requested;
    {
        // Both set before one recompute, so the new axis never reads the old
        // axis's actual distance.
        const QSignalBlocker req(dsReqDist);
        const QSignalBlocker act(dsActDist);
        dsReqDist->setValue(requested);
        dsActDist->setValue(actual);
    }
    lblCurStepsHeader->setText(tr("Current ") + m_titles.value(name));
    lblNewStepsHeader->setText(tr("New ") + m_titles.value(name));
    recompute();
}

// Turns the two distances into the selected axis's new step value. With a step of 80, 100
// requested and 98 moved, the ratio is 1.0204 and the new step 81.6327. Where the controller
// stores a distance per step, 0.0125 is divided by that ratio instead and becomes 0.01225.
void CalibrateAxis::recompute()
{
    if (m_axis.isEmpty())
        return;
    const double requested = dsReqDist->value();
    const double actual = dsActDist->value();
    // Kept per axis so that selectAxis() can put the measured distance back when the user returns
    // to it.
    m_actualDistances.insert(m_axis, actual);
    const double ratio = requested / actual;
    const double value = m_divides ? m_stepValue / ratio : m_stepValue * ratio;
    m_newSteps.insert(m_axis, value);
    // Stored at each recompute, not on Write, because selectAxis() reads the requested distance
    // back from here when switching axes.
    if (AppPrefs *prefs = appState().prefs)
        prefs->calibrationValues.insert(m_axis, requested);
    refreshDisplay();
}

// Rebuilds the labels and the whole queue from the maps, so an axis whose distances are made equal
// again drops out of the list by itself.
void CalibrateAxis::refreshDisplay()
{
    lblCurSteps->setText(m_axis.isEmpty() ? QString() : stepText(m_currentSteps.value(m_axis)));
    lblNewSteps->setText(m_axis.isEmpty() ? QString() : stepText(m_newSteps.value(m_axis)));
    listChanges->clear();
    for (auto it = m_axes.cbegin(); it != m_axes.cend(); ++it) {
        const double current = m_currentSteps.value(it.key());
        const double next = m_newSteps.value(it.key());
        // An exact comparison is enough here: multiplying or dividing by a ratio of exactly 1
        // returns the same double.
        if (next != current)
            listChanges->addItem(it.key() + QStringLiteral(": ") + stepText(current) + QStringLiteral(" -> ")
                                 + stepText(next));
    }
    // Counted before the placeholder line is added, which would otherwise enable Write with
    // nothing queued.
    const bool changed = listChanges->count() > 0;
    pbWrite->setEnabled(changed);
    if (!changed)
        listChanges->addItem(tr("No Current Calibration Changes"));
}

void CalibrateAxis::rememberAxis()
{
    if (AppPrefs *prefs = appState().prefs)
        prefs->calibrationAxis = m_axis;
}

void CalibrateAxis::on_cbAxis_currentIndexChanged(int index)
{
    // The combo box reports -1 when it has no current item, and there is no axis to select then.
    if (index >= 0)
        selectAxis(cbAxis->itemText(index));
}

// The argument is ignored because the ratio needs both boxes, which recompute() reads itself.
void CalibrateAxis::on_dsReqDist_valueChanged(double)
{
    recompute();
}

void CalibrateAxis::on_dsActDist_valueChanged(double)
{
    recompute();
}

// Gathers the changed axes under their setting ids and sends them in a single write. The test for
// a change is the same as in refreshDisplay(), so what is sent matches what the list shows.
void CalibrateAxis::on_pbWrite_clicked()
{
    // Done before the write is tried, so the axis is remembered even if the controller refuses.
    rememberAxis();
    MachineSettingValues changes;
    for (auto it = m_axes.cbegin(); it != m_axes.cend(); ++it) {
        const double next = m_newSteps.value(it.key());
        if (next != m_currentSteps.value(it.key()))
            changes.values.insert(it.value(), QVariant(next));
    }
    // A refused write keeps the dialog open with the failure shown: the
    // user tries again or cancels, and never leaves believing the
    // controller holds the new steps. A controller gone meanwhile took
    // nothing either.
    if (!m_protocol || (!changes.values.isEmpty() && !m_protocol->writeMachineSettings(changes))) {
        lblStatus->setText(tr("Controller settings failed to write"));
        lblStatus->show();
        return;
    }
    accept();
}

void CalibrateAxis::on_pbCancel_clicked()
{
    rememberAxis();
    // Queued steps live only in this dialog's maps, so leaving here sends nothing to the
    // controller.
    reject();
}
