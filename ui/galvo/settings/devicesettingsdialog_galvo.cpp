// The galvo device settings dialog: construction and destruction, the key
// and show events and the form's slots. Loading, saving, the IO ports, the
// laser source and the correction file live beside this file.

#include "ui/galvo/settings/devicesettingsdialog_galvo.h"

#include "ui_devicesettingsdialog_galvo.h"

#include "CoreGui/laser/galvo/galvosettings.h"
#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "app/core/units.h"
#include "job/sim/simsettings.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "ui/dialogs/devices/smalldevicedialogs.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/help/core_docs.h"

#include <QKeyEvent>

// Edits a galvo device's settings, with box limits taken from the settings key table, and applies
// a change of display units at once. The constructor sets ranges, icons and the unit radio; the
// values are loaded when the dialog is shown, so device and protocol must be set before that. OK
// saves, and any other result puts the application's unit mode back to the one remembered at
// construction. The slots follow Qt's on_object_signal naming, which setupUi connects by name, so
// renaming one loses its link without a compile error. The last open tab is kept here, shared by
// successive dialogs.
int DeviceSettingsDialog_Galvo::lastGalvoSettingsTab = 0;

DeviceSettingsDialog_Galvo::DeviceSettingsDialog_Galvo(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::DeviceSettingsDialog_Galvo>()),
      highIcon(QStringLiteral(":/res/icons/Signal_High.png")), lowIcon(QStringLiteral(":/res/icons/Signal_Low.png"))
{
    ui->setupUi(this);
    // The ranges the protocols hold these keys to when they read them; the
    // scales show percent and the open delay ms.
    const auto ranged = [](auto *box, const char *key, double shown) {
        const GalvoSettingsKey *k = findGalvoSettingsKey(QLatin1StringView(key));
        using V = decltype(box->value());
        box->setRange(V(k->low * shown), V(k->high * shown));
    };
    const std::pair<QDoubleSpinBox *, const char *> percentBoxes[] = {
        {ui->sbG1_Scale, "Galvo_1_Scale"}, {ui->sbG2_Scale, "Galvo_2_Scale"}};
    for (const auto &[box, key] : percentBoxes)
        ranged(box, key, 100.0);
    ranged(ui->sbOpenMODelay, "Laser_OpenMODelay", 0.001);
    const std::pair<QSpinBox *, const char *> whole[] = {
        {ui->sbFrameSpeed, "FrameSpeed"},          {ui->sbMaxSpeed, "MaxSpeed"},
        {ui->sbJumpSpeed, "Default_JumpSpeed"},    {ui->sbMinJumpDelay, "Default_MinJumpDelay"},
        {ui->sbMaxJumpDelay, "Default_MaxJumpDelay"}, {ui->sbLaserOnTC, "Default_LaserOn_TC"},
        {ui->sbLaserOffTC, "Default_LaserOff_TC"}, {ui->sbEndTC, "Default_End_TC"},
        {ui->sbPolygonTC, "Default_Polygon_TC"},   {ui->sbRedLightDelay, "RedLightJumpDelay"},
        {ui->sbDoneMarkDuration, "DoneMarkDuration"}};
    for (const auto &[box, key] : whole)
        ranged(box, key, 1.0);
    const std::pair<QDoubleSpinBox *, const char *> plain[] = {
        {ui->sbJumpDistLimit, "Default_MaxJumpDistance"},
        {ui->sbG1_Bulge, "Galvo_1_Bulge"},        {ui->sbG2_Bulge, "Galvo_2_Bulge"},
        {ui->sbG1_Skew, "Galvo_1_Skew"},          {ui->sbG2_Skew, "Galvo_2_Skew"},
        {ui->sbG1_Trapezoid, "Galvo_1_Trapezoid"}, {ui->sbG2_Trapezoid, "Galvo_2_Trapezoid"},
        {ui->sbOffsetX, "FieldOffsetX"},          {ui->sbOffsetY, "FieldOffsetY"},
        {ui->sbRotAngle, "FieldAngle"},           {ui->sbPointerScaleX, "RedDotScaleX"},
        {ui->sbPointerScaleY, "RedDotScaleY"},    {ui->sbPointerRestX, "RedDotRestX"},
        {ui->sbPointerRestY, "RedDotRestY"},      {ui->sbMinFreq, "Laser_MinFreq"},
        {ui->sbMaxFreq, "Laser_MaxFreq"},         {ui->sbTicklePulse, "Laser_TicklePulse"},
        {ui->sbTickleFreq, "Laser_TickleFreq"},   {ui->sbFPKStart, "Laser_CO2FPKStart"},
        {ui->sbFPKIncrement, "Laser_CO2FPKIncrement"}, {ui->sbUVMinPulse, "Laser_UV_MinPulse"},
        {ui->sbUVMaxPulse, "Laser_UV_MaxPulse"},  {ui->sbSPISimmer, "Laser_SPI_Simmer"}};
    for (const auto &[box, key] : plain)
        ranged(box, key, 1.0);
    // The table holds pointers to members of the form, so one loop serves every port's label, box
    // and level button. The level button that borrows its port's tooltip must be handled after the
    // loop, which is what fills that tooltip in.
    for (const GalvoIoPort &member : galvoIoPorts()) {
        const QString tip = QCoreApplication::translate("DeviceSettingsDialog_Galvo", member.toolTip);
        (ui.get()->*member.label)->setToolTip(tip);
        (ui.get()->*member.port)->setToolTip(tip);
        (ui.get()->*member.level)->setIcon(highIcon);
    }
    (ui.get()->*galvoIoPorts()[kChooseLaser2Port].level)
        ->setToolTip((ui.get()->*galvoIoPorts()[kChooseLaser2Port].port)->toolTip());

    ui->twTabs->setCurrentIndex(lastGalvoSettingsTab);
    const AppPrefs *prefs = appState().prefs;
    const int mode = prefs ? prefs->units() : appState().uiUnits.mode;
    // The position in this list is the unit mode number; checkedUnitsMode and the numbers passed
    // by the radio slots must keep the same order. setChecked does not emit clicked, so showing
    // the mode here does not run UpdateUnits.
    QRadioButton *const buttons[] = {ui->rbMmSec, ui->rbMmMin, ui->rbInSec,
                                     ui->rbInMin, ui->rbMixedUnitsSec, ui->rbMixedUnitsMin};
    if (mode >= 0 && mode < 6)
        buttons[mode]->setChecked(true);
    // This is the live mode, which may differ from the preference shown by the radios. It must be
    // taken before a radio can be clicked, since UpdateUnits overwrites it.
    savedUnitsMode = appState().uiUnits.mode;
}

// The form is a member and outlives this body, so the tab can still be read from it.
DeviceSettingsDialog_Galvo::~DeviceSettingsDialog_Galvo()
{
    stopInputTimer();
    lastGalvoSettingsTab = ui->twTabs->currentIndex();
}

// F1 stops here; other keys must go on to QDialog, which handles Escape and Enter.
void DeviceSettingsDialog_Galvo::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        coreDocs()->openTopic(QStringLiteral("ConfigureGalvoSettings"));
        return;
    }
    QDialog::keyPressEvent(event);
}

// Each show made by the program loads again, so hiding and reopening the same dialog replaces
// unsaved edits. Without a device or protocol, the form keeps its start values.
void DeviceSettingsDialog_Galvo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window restored by the window system keeps what the user typed.
    if (device && protocol && !event->spontaneous())
        loadSettings();
}

// The match is exact and case-sensitive, and without a device the answer is false.
bool DeviceSettingsDialog_Galvo::isBoard(const char *name) const
{
    return device && device->name == QLatin1String(name);
}

int DeviceSettingsDialog_Galvo::checkedUnitsMode() const
{
    const QRadioButton *const buttons[] = {ui->rbMmSec, ui->rbMmMin, ui->rbInSec,
                                           ui->rbInMin, ui->rbMixedUnitsSec, ui->rbMixedUnitsMin};
    for (int mode = 0; mode < 6; ++mode)
        if (buttons[mode]->isChecked())
            return mode;
    return appState().uiUnits.mode;
}

// Page sizes pass through mm: 110 mm becomes about 4.33 on a change to inches. Both are read
// before setMode, because units refers to the shared object and its factor changes there. The
// fallback of 1 avoids dividing by zero.
void DeviceSettingsDialog_Galvo::UpdateUnits(int mode)
{
    Units &units = appState().uiUnits;
    const double oldFactor = units.lengthFactor > 0.0f ? units.lengthFactor : 1.0f;
    const double width = ui->sbPageWidth->value() / oldFactor;
    const double height = ui->sbPageHeight->value() / oldFactor;
    units.setMode(mode);
    // Setting the width would otherwise run its handler, which copies the width into the height
    // box while that box still has the old unit's range.
    const QSignalBlocker blockWidth(ui->sbPageWidth);
    const QSignalBlocker blockHeight(ui->sbPageHeight);
    for (auto [box, value] : {std::pair(ui->sbPageWidth, width), std::pair(ui->sbPageHeight, height)}) {
        // The range must change before the value: going from inches to mm, 110 could be cut to the
        // old inch maximum.
        units.setupLengthSpinBox(box, LaserDevice::kMinBedSize, LaserDevice::kMaxBedSize, 10.0, 1);
        box->setSuffix(units.lengthAbbrev);
        box->setValue(value * units.lengthFactor);
    }
}

// The arguments are mode numbers, not the order of these lines: mm per second is 0 and mm per
// minute is 1.
void DeviceSettingsDialog_Galvo::on_rbMmMin_clicked() { UpdateUnits(1); }
void DeviceSettingsDialog_Galvo::on_rbMmSec_clicked() { UpdateUnits(0); }
void DeviceSettingsDialog_Galvo::on_rbInSec_clicked() { UpdateUnits(2); }
void DeviceSettingsDialog_Galvo::on_rbInMin_clicked() { UpdateUnits(3); }
void DeviceSettingsDialog_Galvo::on_rbMixedUnitsSec_clicked() { UpdateUnits(4); }
void DeviceSettingsDialog_Galvo::on_rbMixedUnitsMin_clicked() { UpdateUnits(5); }

void DeviceSettingsDialog_Galvo::on_DeviceSettingsDialog_Galvo_finished(int result)
{
    if (result != QDialog::Accepted)
        appState().uiUnits.setMode(savedUnitsMode);
}

void DeviceSettingsDialog_Galvo::on_DeviceSettingsDialog_Galvo_accepted()
{
    saveSettings();
}

// Exactly one of the two boxes stays ticked after a change: ticking this one clears the other, and
// clearing it ticks the other. The blocker keeps the other box's handler from answering back.
void DeviceSettingsDialog_Galvo::on_cbGalvo1IsX_stateChanged(int state)
{
    const QSignalBlocker blocker(ui->cbGalvo2IsX);
    ui->cbGalvo2IsX->setChecked(state == Qt::Unchecked);
}

void DeviceSettingsDialog_Galvo::on_cbGalvo2IsX_stateChanged(int state)
{
    const QSignalBlocker blocker(ui->cbGalvo1IsX);
    ui->cbGalvo1IsX->setChecked(state == Qt::Unchecked);
}

// The copy runs one way, from width to height.
void DeviceSettingsDialog_Galvo::on_sbPageWidth_valueChanged(double value)
{
    // The field is square.
    ui->sbPageHeight->setValue(value);
}

// The value just edited wins: a minimum of 300 over a maximum of 200 raises the maximum to 300.
// setValue does not emit editingFinished, so the two handlers cannot set each other off.
void DeviceSettingsDialog_Galvo::on_sbMinJumpDelay_editingFinished()
{
    if (ui->sbMinJumpDelay->value() > ui->sbMaxJumpDelay->value())
        ui->sbMaxJumpDelay->setValue(ui->sbMinJumpDelay->value());
}

// Checking only when editing ends matters here: while 150 is being typed, the first digit would
// already pull the minimum down to 1.
void DeviceSettingsDialog_Galvo::on_sbMaxJumpDelay_editingFinished()
{
    if (ui->sbMaxJumpDelay->value() < ui->sbMinJumpDelay->value())
        ui->sbMinJumpDelay->setValue(ui->sbMaxJumpDelay->value());
}

// The list goes straight into the device, so cancelling the settings dialog afterwards does not
// bring the old one back. Closing the editor with OK but no change writes nothing.
void DeviceSettingsDialog_Galvo::on_pbEditChecklist_clicked()
{
    if (!device)
        return;
    auto editor = makeDialog<ChecklistEditDialog>(this);
    editor->setDevice(device);
    // The one change that does not wait for OK.
    if (execDialog(*editor) == QDialog::Accepted && editor->isChanged())
        device->checklist = editor->checklist;
}

// The parameters are read into a local first, so a failed read leaves the values on the form as
// they were. A successful read is passed on for display; this slot does not save it.
void DeviceSettingsDialog_Galvo::on_pbReadSimParams_clicked()
{
    if (!protocol)
        return;
    SimSettings sim;
    if (!protocol->readSimParams(sim))
        return;
    showSimulation(sim);
}
