/*
 * Collects the values for a grid of interval squares, builds the pattern from them and passes it
 * to the main window's job host. The constructor makes the form, sets ranges and unit labels, then
 * connects slots by name; the first show replaces the form's starting values with the device's.
 * Preview, start, save and send differ only in the mode number given to runTest, and framing uses
 * the bounds alone. Each of these rebuilds m_pattern from the controls first. Boxes show display
 * units, but settings and pattern inputs are in mm and mm/s.
 */
#include "ui/dialogs/testpatterns/intervaltest.h"

#include "app/core/appstate.h"
#include "model/document/laserdevice.h"
#include "ui/dialogs/jobroadhost.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QSpinBox>

namespace {

const Units &units()
{
    return appState().uiUnits;
}

} // namespace

// buildForm must come first, since the lines after it use its widgets, and connectSlotsByName must
// come last, since it looks for finished object names, the dialog's own included.
IntervalTest::IntervalTest(QWidget *parent, LaserDevice *device) : QDialog(parent), m_device(device)
{
    buildForm();
    const Units &u = units();
    u.setupSpeedSpinBox(sbSpeed, 1, 1000, 10, 1);
    u.setupLengthSpinBox(sbSize, 1, 25.4, 1, 0);
    // buildIntervalTest divides 25.4 by the interval to get the image dpi, so the lower limit here
    // has to stay above zero.
    u.setupLengthSpinBox(sbMinInterval, 0.01, 2, 0.01, 2);
    u.setupLengthSpinBox(sbMaxInterval, 0.01, 2, 0.01, 2);
    // Replaces the millimetre texts that buildForm put in the labels.
    lblSpacingUnitMin->setText(u.lengthAbbrev);
    lblSpacingUnitMax->setText(u.lengthAbbrev);
    lblSizeUnit->setText(u.lengthAbbrev);
    lblSpeedUnit->setText(u.speedAbbrev);
    QMetaObject::connectSlotsByName(this);
}

IntervalTest::~IntervalTest() = default;

void IntervalTest::buildForm()
{
    setObjectName(QStringLiteral("IntervalTest"));
    setWindowTitle(tr("Interval Test"));
    resize(440, 240);
    // Created on the dialog, so widgets and nested layouts added to it end up belonging to the
    // dialog and need no delete.
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));

    sbSpeed = namedWidget(new QDoubleSpinBox, "sbSpeed");
    sbSpeed->setValue(100);
    sbPower = namedWidget(new QDoubleSpinBox, "sbPower");
    sbPower->setRange(1, 100);
    sbPower->setDecimals(1);
    sbPower->setValue(15);
    sbSteps = namedWidget(new QSpinBox, "sbSteps");
    // The pattern has five columns, so this range gives one to five rows. Out-of-range stored
    // counts are clamped to it on loading.
    sbSteps->setRange(5, 25);
    sbMinInterval = namedWidget(new QDoubleSpinBox, "sbMinInterval");
    sbMinInterval->setValue(0.05);
    sbMaxInterval = namedWidget(new QDoubleSpinBox, "sbMaxInterval");
    sbMaxInterval->setValue(0.13);
    sbSize = namedWidget(new QDoubleSpinBox, "sbSize");
    sbSize->setValue(10);
    lblSpeedUnit = namedWidget(new QLabel(QStringLiteral("mm/sec")), "lblSpeedUnit");
    lblSpacingUnitMin = namedWidget(new QLabel(QStringLiteral("mm")), "lblSpacingUnitMin");
    lblSpacingUnitMax = namedWidget(new QLabel(QStringLiteral("mm")), "lblSpacingUnitMax");
    lblSizeUnit = namedWidget(new QLabel(QStringLiteral("mm")), "lblSizeUnit");

    grid->addWidget(rightLabel(tr("Speed:"), "label"), 0, 0);
    grid->addWidget(sbSpeed, 0, 1);
    grid->addWidget(lblSpeedUnit, 0, 2);
    grid->addWidget(rightLabel(tr("Min Interval:"), "label_3"), 0, 3);
    grid->addWidget(sbMinInterval, 0, 4);
    grid->addWidget(lblSpacingUnitMin, 0, 5);
    grid->addWidget(rightLabel(tr("Power:"), "label_2"), 1, 0);
    grid->addWidget(sbPower, 1, 1);
    grid->addWidget(namedWidget(new QLabel(QStringLiteral("%")), "label_10"), 1, 2);
    grid->addWidget(rightLabel(tr("Max Interval:"), "label_4"), 1, 3);
    grid->addWidget(sbMaxInterval, 1, 4);
    grid->addWidget(lblSpacingUnitMax, 1, 5);
    grid->addWidget(rightLabel(tr("Steps:"), "label_5"), 2, 0);
    grid->addWidget(sbSteps, 2, 1);
    grid->addWidget(rightLabel(tr("Size:"), "label_6"), 2, 3);
    grid->addWidget(sbSize, 2, 4);
    grid->addWidget(lblSizeUnit, 2, 5);
    auto *line = namedWidget(new QFrame, "line");
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 3, 0, 1, 6);
    rbFill = namedWidget(new QRadioButton(tr("Simple Fill")), "rbFill");
    // The two radio buttons exclude each other because they share a parent once the grid holds
    // them. No device setting keeps this choice, so a new dialog opens on Simple Fill.
    rbFill->setChecked(true);
    rbDither = namedWidget(new QRadioButton(tr("Dithered Image")), "rbDither");
    grid->addWidget(rbFill, 4, 1);
    grid->addWidget(rbDither, 4, 3, 1, 2);
    grid->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 1);

    // The double pointer lets make() below assign the created button to the member named in the
    // table.
    struct Button
    {
        QPushButton **button;
        const char *name;
        QString text;
        const char *icon;
    };
    const Button runs[] = {
        {&pbPreview, "pbPreview", tr("Preview"), ":/res/icons/desktop-2-128.png"},
        {&pbFrame, "pbFrame", tr("Frame"), ":/res/icons/square-dashed-rounded-128.png"},
        {&pbStart, "pbStart", tr("Start"), ":/res/icons/play-128.png"},
    };
    const Button files[] = {
        {&pbSend, "pbSend", tr("Send"), ":/res/icons/arrow-up-6-128.png"},
        {&pbSave, "pbSave", tr("Save"), ":/res/icons/save-128.png"},
    };
    // Shared by both button rows. It stores the button in its member before returning it for the
    // layout, and turns auto-default off so that Enter in a spin box can't trigger a run.
    auto make = [](const Button &b) {
        *b.button = namedWidget(new QPushButton(b.text), b.name);
        (*b.button)->setIcon(QIcon(QString::fromLatin1(b.icon)));
        (*b.button)->setIconSize(QSize(20, 20));
        (*b.button)->setAutoDefault(false);
        return *b.button;
    };
    auto *runRow = new QGridLayout;
    runRow->setObjectName(QStringLiteral("gridLayout_2"));
    int column = 0;
    for (const Button &b : runs)
        runRow->addWidget(make(b), 0, column++);
    grid->addLayout(runRow, 6, 0, 1, 6);
    auto *fileRow = new QHBoxLayout;
    fileRow->setObjectName(QStringLiteral("horizontalLayout"));
    fileRow->setContentsMargins(-1, 0, -1, -1);
    for (const Button &b : files)
        fileRow->addWidget(make(b));
    grid->addLayout(fileRow, 8, 0, 1, 6);
    grid->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 10, 1);
    buttonBox = namedWidget(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel), "buttonBox");
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttonBox, 11, 0, 1, 6);
    for (int c : {0, 1, 3, 4})
        grid->setColumnStretch(c, 1);

    // Follows the left column down and then the right one, not the grid's rows. All widgets must
    // already be in the dialog for setTabOrder to work.
    QWidget *order[] = {sbSpeed, sbPower, sbSteps, sbMinInterval, sbMaxInterval, sbSize,
                        pbPreview, pbFrame, pbStart, pbSend, pbSave};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// Loads the values on the first show only, so hiding and showing the dialog again keeps what the
// user has typed.
void IntervalTest::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_firstShow)
        return;
    // Lengths are in mm and speed in mm/s; these values are shown as they are when there is no
    // device.
    float minInterval = 0.07f, maxInterval = 0.15f, speed = 70.0f, power = 20.0f, size = 15.0f;
    int32_t steps = 10;
    if (const LaserDevice *d = m_device) {
        d->getSettingFloat("IntervalTest_MinInterval", minInterval);
        d->getSettingFloat("IntervalTest_MaxInterval", maxInterval);
        d->getSettingFloat("IntervalTest_Speed", speed);
        d->getSettingFloat("IntervalTest_Power", power);
        d->getSettingInt("IntervalTest_Steps", steps);
        d->getSettingFloat("IntervalTest_Size", size);
    }
    const Units &u = units();
    // Converts to display units at the last moment: with a length factor of 1/25.4, a stored size
    // of 12.7 mm shows as 0.5.
    sbMinInterval->setValue(double(minInterval) * u.lengthFactor);
    sbMaxInterval->setValue(double(maxInterval) * u.lengthFactor);
    sbSpeed->setValue(double(speed) * u.speedFactor);
    sbPower->setValue(power);
    sbSteps->setValue(steps);
    sbSize->setValue(double(size) * u.lengthFactor);
    m_firstShow = false;
}

// Throws away the previous pattern, so shape pointers taken from it earlier are no longer valid.
// The bounds come back by value and outlive the next rebuild.
Rect2 IntervalTest::generateTest()
{
    m_pattern = TestPattern();
    const Units &u = units();
    IntervalTestInputs in;
    in.steps = sbSteps->value();
    // Dividing by the unit factors undoes the multiplication in showEvent, so the pattern builder
    // gets mm and mm/s whatever the display units. Power is a percentage and passes unchanged.
    in.minInterval = float(sbMinInterval->value()) / u.lengthFactor;
    in.maxInterval = float(sbMaxInterval->value()) / u.lengthFactor;
    in.size = float(sbSize->value()) / u.lengthFactor;
    in.speed = float(sbSpeed->value()) / u.speedFactor;
    in.power = float(sbPower->value());
    // Selects the shape type of the squares: bitmaps when dithered, filled rectangles otherwise.
    in.dithered = rbDither->isChecked();
    const Point2 area = appState().workspace.activeSize;
    in.centre = {area.x * 0.5f, area.y * 0.5f};
    in.unitMode = u.mode;
    in.lengthFactor = u.lengthFactor;
    in.fontFamily = font().family();
    m_pattern = buildIntervalTest(in);
    return m_pattern.bounds;
}

// The pattern is built even without a host, which then simply means that no job runs. m_pattern
// keeps ownership of the shapes; the list handed to the host holds only pointers to them.
void IntervalTest::runTest(int mode)
{
    const Rect2 bounds = generateTest();
    JobRoadHost *host = jobRoadHost();
    // Unlike the other tests the window's Cut Selected switch stays as it is.
    RunOptionsGuard guard(host, false);
    if (host) {
        QList<Shape *> shapes = m_pattern.shapeList();
        host->runJob(shapes, bounds, mode, nullptr, this);
    }
}

// Runs when the dialog is accepted, never on Cancel, and relies on the object name IntervalTest
// for its connection. The keys and the base units must stay in step with showEvent, or values
// would change each time the dialog is opened and accepted.
void IntervalTest::on_IntervalTest_accepted()
{
    LaserDevice *d = m_device;
    if (!d)
        return;
    const Units &u = units();
    d->setSettingFloat("IntervalTest_MinInterval", float(sbMinInterval->value()) / u.lengthFactor);
    d->setSettingFloat("IntervalTest_MaxInterval", float(sbMaxInterval->value()) / u.lengthFactor);
    d->setSettingFloat("IntervalTest_Speed", float(sbSpeed->value()) / u.speedFactor);
    d->setSettingFloat("IntervalTest_Power", float(sbPower->value()));
    d->setSettingInt("IntervalTest_Steps", sbSteps->value());
    d->setSettingFloat("IntervalTest_Size", float(sbSize->value()) / u.lengthFactor);
}

// The numbers are the job host's run modes, and preview, start and save use the same ones as in
// the focus test.
void IntervalTest::on_pbPreview_clicked() { runTest(4); }
void IntervalTest::on_pbStart_clicked() { runTest(1); }
void IntervalTest::on_pbSave_clicked() { runTest(3); }
void IntervalTest::on_pbSend_clicked() { runTest(2); }

// Goes around runTest: the host gets the same rectangle twice and no shapes, and the run options
// are left alone.
void IntervalTest::on_pbFrame_clicked()
{
    const Rect2 bounds = generateTest();
    if (JobRoadHost *host = jobRoadHost())
        host->frameRectangle(bounds, bounds, 0.0f, false);
}
