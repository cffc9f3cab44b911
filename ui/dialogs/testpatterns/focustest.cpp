/*
 * Turns the values of a small form into a focus test pattern and hands that pattern to the main
 * window's job host. The constructor builds and names the widgets, sets their unit ranges, then
 * connects slots by name; the first show loads the device's stored values. Each run or frame
 * request goes through generateTest, which replaces m_pattern, so a job follows the controls as
 * they stand at the click. Widgets hold display units, while the pattern inputs and the stored
 * settings are in mm and mm/s. Only accepting the dialog writes the settings back.
 */
#include "ui/dialogs/testpatterns/focustest.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/jobroadhost.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

namespace {

// Returns a reference into the application state, so callers get the current display units without
// a copy.
const Units &units()
{
    return appState().uiUnits;
}

// Only these two exact names widen the Z boxes below zero in showEvent; another G-code protocol
// keeps the range set by the constructor.
bool isFaelite(const Protocol &p)
{
    const QString type = p.name();
    return type == QLatin1String("Faelite 2 / Core") || type == QLatin1String("Faelite Pro");
}

} // namespace

// The order matters: buildForm must create the boxes before their ranges are set, and must name
// them and the dialog before connectSlotsByName. That call matches on_<object name>_<signal>, so
// renaming a widget without its slot silently leaves the button dead.
FocusTest::FocusTest(QWidget *parent, Protocol *protocol, LaserDevice *device)
    : QDialog(parent), m_protocol(protocol), m_device(device)
{
    buildForm();
    const Units &u = units();
    u.setupLengthSpinBox(sbStart, 0, 100, 1, 2);
    u.setupLengthSpinBox(sbEnd, 0, 100, 1, 2);
    // A line burned at no speed never moves: the least is the interval
    // test's, 1 mm/s.
    u.setupSpeedSpinBox(sbSpeed, 1, 500, 10, 2);
    sbStart->setSuffix(u.lengthAbbrev);
    sbEnd->setSuffix(u.lengthAbbrev);
    sbSpeed->setSuffix(u.speedShortAbbrev);
    QMetaObject::connectSlotsByName(this);
}

FocusTest::~FocusTest()
{
    clearTest();
}

void FocusTest::buildForm()
{
    setObjectName(QStringLiteral("FocusTest"));
    setWindowTitle(tr("Focus Test"));
    setWindowIcon(QIcon(QStringLiteral(":/res/faelite/calibration.png")));
    resize(419, 192);
    // Installed on the dialog at once, so each widget added below becomes its child and is freed
    // with it. connectSlotsByName also finds the widgets as children.
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));

    sbStart = namedWidget(new QDoubleSpinBox, "sbStart");
    sbStart->setValue(0);
    sbEnd = namedWidget(new QDoubleSpinBox, "sbEnd");
    sbEnd->setValue(20);
    sbSpeed = namedWidget(new QDoubleSpinBox, "sbSpeed");
    sbSpeed->setValue(50);
    sbMaxPower = namedWidget(new QDoubleSpinBox, "sbMaxPower");
    sbMaxPower->setRange(1, 99.99);
    sbMaxPower->setDecimals(2);
    sbMaxPower->setValue(50);
    sbMinPower = namedWidget(new QDoubleSpinBox, "sbMinPower");
    sbMinPower->setRange(0, 99.99);
    sbMinPower->setDecimals(2);
    sbMinPower->setValue(5);
    sbSteps = namedWidget(new QSpinBox, "sbSteps");
    // The least of 2 matters beyond the form: buildFocusTest divides the Z span by the step count,
    // so a zero here would spoil every offset.
    sbSteps->setRange(2, kMaxSteps);
    sbSteps->setValue(20);
    lblMaxPower = rightLabel(tr("Max Power"), "lblMaxPower");
    lblMinPower = rightLabel(tr("Min Power"), "lblMinPower");

    grid->addWidget(rightLabel(tr("Start Z"), "label"), 2, 0);
    grid->addWidget(sbStart, 2, 1);
    grid->addWidget(lblMaxPower, 2, 2);
    grid->addWidget(sbMaxPower, 2, 3);
    grid->addWidget(rightLabel(tr("End Z"), "label_2"), 3, 0);
    grid->addWidget(sbEnd, 3, 1);
    grid->addWidget(lblMinPower, 3, 2);
    grid->addWidget(sbMinPower, 3, 3);
    grid->addWidget(rightLabel(tr("Speed"), "label_5"), 4, 0);
    grid->addWidget(sbSpeed, 4, 1);
    grid->addWidget(rightLabel(tr("Steps"), "label_6"), 4, 2);
    grid->addWidget(sbSteps, 4, 3);
    cbHighPowerLaser = namedWidget(new QCheckBox(tr("High Power Laser Mode")), "cbHighPowerLaser");
    cbHighPowerLaser->setToolTip(tr("Enable if you have a high power laser and the text is being over burned."));
    grid->addWidget(cbHighPowerLaser, 5, 3);

    // Holds the address of a member pointer, so the loop below can create a button and store it in
    // pbPreview, pbFrame and the others.
    struct Button
    {
        QPushButton **button;
        const char *name;
        QString text;
        const char *icon;
    };
    const Button buttons[] = {
        {&pbPreview, "pbPreview", tr("Preview"), ":/res/icons/desktop-2-128.png"},
        {&pbFrame, "pbFrame", tr("Frame"), ":/res/icons/square-dashed-rounded-128.png"},
        {&pbSave, "pbSave", tr("Save"), ":/res/icons/save-128.png"},
        {&pbStart, "pbStart", tr("Start"), ":/res/icons/play-128.png"},
    };
    int column = 0;
    // Auto-default is switched off so that pressing Enter in a spin box doesn't frame or start a
    // job by way of one of these buttons.
    for (const Button &b : buttons) {
        *b.button = namedWidget(new QPushButton(b.text), b.name);
        (*b.button)->setIcon(QIcon(QString::fromLatin1(b.icon)));
        (*b.button)->setMinimumHeight(30);
        (*b.button)->setAutoDefault(false);
        grid->addWidget(*b.button, 7, column, 1, column == 3 ? 2 : 1);
        ++column;
    }
    buttonBox = namedWidget(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel), "buttonBox");
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttonBox, 8, 0, 1, 4);
    for (int i = 0; i < 4; ++i)
        grid->setColumnStretch(i, 1);

    // Tab order can be set only between widgets of one window, so this comes after the grid has
    // taken them all in.
    QWidget *order[] = {sbStart, sbEnd,   sbSpeed, sbMaxPower, sbMinPower, sbSteps,
                        cbHighPowerLaser, pbPreview, pbFrame, pbSave, pbStart};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// True only for a known protocol that is not a G-code dialect. Without a protocol the high power
// box still changes the pattern but leaves the limit at kMaxSteps.
bool FocusTest::lowersStepsForHighPower() const
{
    return m_protocol && !m_protocol->isGCodeDialect();
}

// Fills the form once. Later show events, such as after hiding and showing the dialog again,
// return early so that values the user has typed are not overwritten.
void FocusTest::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_firstShow)
        return;
    const Units &u = units();
    pbSave->setText(m_protocol ? tr("Save %1", "Save <laser file format name>").arg(m_protocol->machineFileType())
                               : tr("Save"));
    if (m_protocol && m_protocol->isGCodeDialect()) {
        lblMinPower->hide();
        sbMinPower->hide();
        // The range has to widen before the stored values are set further down, or a stored start
        // of -5 would be clamped to the old lower limit.
        if (isFaelite(*m_protocol)) {
            u.setupLengthSpinBox(sbStart, -15, 50, 1, 2);
            u.setupLengthSpinBox(sbEnd, -15, 50, 1, 2);
        }
    }
    const AppPrefs *prefs = appState().prefs;
    pbSave->setVisible(!(prefs && prefs->simpleMode));

    // In mm and mm/s. With no device these are the values shown, and they replace the ones
    // buildForm put in the boxes.
    float start = 0.0f, end = 10.0f, speed = 50.0f, minPower = 10.0f, maxPower = 20.0f;
    int32_t steps = 20;
    bool highPower = false, enableZ = false;
    if (const LaserDevice *d = m_device) {
        d->getSettingFloat("FocusTest_StartZ", start);
        d->getSettingFloat("FocusTest_EndZ", end);
        d->getSettingFloat("FocusTest_Speed", speed);
        d->getSettingFloat("FocusTest_MinPower", minPower);
        d->getSettingFloat("FocusTest_MaxPower", maxPower);
        d->getSettingInt("FocusTest_Steps", steps);
        d->getSettingBool("FocusTest_HPLaser", highPower);
        d->getSettingBool("EnableZ", enableZ);
    }
    // Stored values are multiplied by the unit factor for display, and generateTest divides by it
    // again. With a length factor of 1/25.4, a stored 12.7 mm shows as 0.5.
    sbStart->setValue(double(start) * u.lengthFactor);
    sbEnd->setValue(double(end) * u.lengthFactor);
    sbSpeed->setValue(double(speed) * u.speedFactor);
    sbMinPower->setValue(minPower);
    sbMaxPower->setValue(maxPower);
    sbSteps->setValue(steps);
    cbHighPowerLaser->setChecked(highPower);
    if (highPower && lowersStepsForHighPower())
        sbSteps->setMaximum(kMaxStepsHighPower);
    // A missing device ends here too, since enableZ then keeps its false. The zero timer puts off
    // the rejection until control is back in the event loop, so the dialog isn't closed in the
    // middle of its own show event.
    if (!enableZ) {
        showAlertWarning(tr("Z axis is not enabled"),
                         tr("For the focus test to work, Z axis must be enabled in Edit > Device Settings."), false,
                         false, this);
        QTimer::singleShot(0, this, &QDialog::reject);
    }
    m_firstShow = false;
}

// Assigning an empty pattern drops the shapes and layers together; pointers taken earlier from
// shapeList must not be used after this.
void FocusTest::clearTest()
{
    m_pattern = TestPattern();
}

Rect2 FocusTest::generateTest()
{
    clearTest();
    const Units &u = units();
    FocusTestInputs in;
    // From here the inputs leave display units: a shown 0.5 with a factor of 1/25.4 becomes 12.7
    // mm. Powers are percentages and need no conversion.
    in.startZ = float(sbStart->value()) / u.lengthFactor;
    in.endZ = float(sbEnd->value()) / u.lengthFactor;
    in.speed = float(sbSpeed->value()) / u.speedFactor;
    in.minPower = float(sbMinPower->value());
    in.maxPower = float(sbMaxPower->value());
    in.steps = sbSteps->value();
    in.highPower = cbHighPowerLaser->isChecked();
    const Point2 area = appState().workspace.activeSize;
    // Half the active bed size: a 400 by 300 bed gives (200, 150).
    in.centre = {area.x * 0.5f, area.y * 0.5f};
    in.unitMode = u.mode;
    in.lengthFactor = u.lengthFactor;
    if (const AppPrefs *prefs = appState().prefs) {
        in.mirrorX = prefs->mirrorX;
        in.mirrorY = prefs->mirrorY;
    }
    in.fallbackFamily = font().family();
    m_pattern = buildFocusTest(in);
    return m_pattern.bounds;
}

// Builds the pattern even when there is no host to run it. The guard lives to the end of the
// function and so spans runJob. The list holds bare pointers into m_pattern, which goes on owning
// the shapes.
void FocusTest::runTest(int mode)
{
    const Rect2 bounds = generateTest();
    JobRoadHost *host = jobRoadHost();
    RunOptionsGuard guard(host, true);
    if (host) {
        QList<Shape *> shapes = m_pattern.shapeList();
        host->runJob(shapes, bounds, mode, nullptr, this);
    }
}

void FocusTest::on_pbPreview_clicked()
{
    if (!m_device) {
        showAlertWarning(tr("No device selected"),
                         tr("In order to perform this operation, you need to set up and select a device."), false, false,
                         this);
        return;
    }
    runTest(4);
}

void FocusTest::on_pbStart_clicked()
{
    runTest(1);
}

void FocusTest::on_pbSave_clicked()
{
    runTest(3);
}

// Needs the pattern only for its bounds, so no shapes are passed and no run options are changed.
void FocusTest::on_pbFrame_clicked()
{
    const Rect2 bounds = generateTest();
    if (JobRoadHost *host = jobRoadHost())
        host->frameRectangle(bounds, bounds, 0.0f, false);
}

// Connected by name to the dialog's own accepted signal, which works only while the object name is
// FocusTest. The keys must match those read in showEvent. Without a device nothing is kept.
void FocusTest::on_FocusTest_accepted()
{
    LaserDevice *d = m_device;
    if (!d)
        return;
    const Units &u = units();
    d->setSettingFloat("FocusTest_StartZ", float(sbStart->value()) / u.lengthFactor);
    d->setSettingFloat("FocusTest_EndZ", float(sbEnd->value()) / u.lengthFactor);
    d->setSettingFloat("FocusTest_Speed", float(sbSpeed->value()) / u.speedFactor);
    d->setSettingFloat("FocusTest_MinPower", float(sbMinPower->value()));
    d->setSettingFloat("FocusTest_MaxPower", float(sbMaxPower->value()));
    d->setSettingInt("FocusTest_Steps", sbSteps->value());
    d->setSettingBool("FocusTest_HPLaser", cbHighPowerLaser->isChecked());
}

// Lowering the maximum also clamps the present value: 20 steps become 15, and clearing the box
// raises the limit again but leaves 15. With separate label layers, 15 steps need 2 * 16 = 32
// layers, against 31 for 30 steps without them.
void FocusTest::on_cbHighPowerLaser_stateChanged(int state)
{
    sbSteps->setMaximum(state != Qt::Unchecked && lowersStepsForHighPower() ? kMaxStepsHighPower : kMaxSteps);
}
