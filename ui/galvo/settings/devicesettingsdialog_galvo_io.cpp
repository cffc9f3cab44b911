// The IO ports of the galvo device settings: the one table of the IO family,
// the level buttons, and the strip that shows the board's inputs live.

#include "ui/galvo/settings/devicesettingsdialog_galvo.h"

#include "ui_devicesettingsdialog_galvo.h"

#include "CoreGui/laser/galvo/galvosettings.h"
#include "CoreGui/laser/protocol.h"
#include "model/document/devicesettingread.h"
#include "model/document/laserdevice.h"

#include <QPainter>
#include <QTimerEvent>

namespace {

using F = Ui::DeviceSettingsDialog_Galvo;
using S = GalvoSettings;

// In saving order; the second-laser and focus-light rows last.
const GalvoIoPort kIoPorts[] = {
    {&F::lblReadyPort, &F::cbReadyPort, &F::pbReadyHiLo, "ReadyPortBit", "ReadyBitHigh", &S::readyPortBit,
     &S::readyBitHigh,
     QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo",
                       "Control the ready light with this IO output (if supported by the machine)")},
    {&F::lblBusyPort, &F::cbBusyPort, &F::pbBusyHiLo, "BusyPortBit", "BusyBitHigh", &S::busyPortBit, &S::busyBitHigh,
     QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo",
                       "Set this pin when the machine is actively marking (useful for stack lights)")},
    {&F::lblRedLightPort, &F::cbRedLightPort, &F::pbRedLightHiLo, "RedLightPortBit", "RedLightBitHigh",
     &S::redLightPortBit, &S::redLightBitHigh,
     QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo",
                       "Control the red dot with this IO output (if supported by the machine)")},
    {&F::lblStartFramePort, &F::cbStartFramePort, &F::pbStartFrameHiLo, "StartFramePortBit", "StartFrameBitHigh",
     &S::startFramePortBit, &S::startFrameBitHigh,
     QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo", "Trigger red-light framing with this input pin")},
    {&F::lblStartMarkPort, &F::cbStartMarkPort, &F::pbStartMarkHiLo, "StartMarkPortBit", "StartMarkBitHigh",
     &S::startMarkPortBit, &S::startMarkBitHigh,
     QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo",
                       "Watch this IO port for the start marking signal (typically a foot switch)")},
    {&F::lblStopMarkPort, &F::cbStopMarkPort, &F::pbStopMarkHiLo, "StopMarkPortBit", "StopMarkBitHigh",
     &S::stopMarkPortBit, &S::stopMarkBitHigh,
     QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo", "Stop a job if this input pin is triggered")},
    {&F::lblDoorProtectPort, &F::cbDoorProtectPort, &F::pbDoorProtectHiLo, "DoorProtectPortBit", "DoorProtectBitHigh",
     &S::doorProtectPortBit, &S::doorProtectBitHigh,
     QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo",
                       "Monitor this input pin to ensure the door is closed while marking.")},
    {&F::lblDoneMarkPort, &F::cbDoneMarkPort, &F::pbDoneMarkHiLo, "DoneMarkPortBit", "DoneMarkBitHigh",
     &S::doneMarkPortBit, &S::doneMarkBitHigh,
     QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo", "Pulse this output pin for 10ms when marking is completed "
                                                     "(useful for external automations or alarms)")},
    {&F::lblChooseLaser2, &F::cbChooseLaser2Port, &F::pbChooseLaser2HiLo, "ChooseLaser2PortBit",
     "ChooseLaser2BitHigh", &S::chooseLaser2PortBit, &S::chooseLaser2BitHigh,
     QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo", "When set to a valid port, enables the selection of a second "
                                                     "laser source (blue laser vs infrared)")},
    {&F::lblFocusLight, &F::cbFocusLightPort, &F::pbFocusLightHiLo, "FocusLightPortBit", "FocusLightBitHigh",
     &S::focusLightPortBit, &S::focusLightBitHigh,
     QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo",
                       "<html><head/><body><p>If you have a 2nd red-dot connected for focusing,</p><p>set this "
                       "output pin to the port it's connected to</p></body></html>")},
};

// Sixteen squares at a pitch of 14 pixels make 224. The last one starts at 1 + 14 * 15 = 211 and
// ends inside the strip.
constexpr int kStripWidth = 224;
constexpr int kSquare = 12;
// Two pixels more than the square, which leaves a gap between neighbours.
constexpr int kSquarePitch = 14;

} // namespace

// The span points at a static table, so callers may keep it. kChooseLaser2Port and kFocusLightPort
// index into it by position, so a new row must not shift the last two.
std::span<const GalvoIoPort> galvoIoPorts()
{
    return kIoPorts;
}

// Keeps text, icon and checked state of a level button in step. Loading and the click slots both
// go through here, and saveIoPort later reads the level back from the checked state alone.
void DeviceSettingsDialog_Galvo::setHiLoButton(QPushButton *button, bool high)
{
    button->setText(high ? tr("High") : tr("Low"));
    button->setIcon(high ? highIcon : lowIcon);
    // After a click the button has already toggled and this is skipped; it matters when loading.
    // setChecked does not emit clicked, so the slots below are not entered again.
    if (button->isChecked() != high)
        button->setChecked(high);
}

// The level slots only refresh the caption and icon; Qt has already changed the checked state that
// they are handed.
void DeviceSettingsDialog_Galvo::on_pbReadyHiLo_clicked(bool checked) { setHiLoButton(ui->pbReadyHiLo, checked); }
void DeviceSettingsDialog_Galvo::on_pbBusyHiLo_clicked(bool checked) { setHiLoButton(ui->pbBusyHiLo, checked); }
void DeviceSettingsDialog_Galvo::on_pbRedLightHiLo_clicked(bool checked)
{
    setHiLoButton(ui->pbRedLightHiLo, checked);
}
void DeviceSettingsDialog_Galvo::on_pbStartFrameHiLo_clicked(bool checked)
{
    setHiLoButton(ui->pbStartFrameHiLo, checked);
}
void DeviceSettingsDialog_Galvo::on_pbStartMarkHiLo_clicked(bool checked)
{
    setHiLoButton(ui->pbStartMarkHiLo, checked);
}
void DeviceSettingsDialog_Galvo::on_pbStopMarkHiLo_clicked(bool checked)
{
    setHiLoButton(ui->pbStopMarkHiLo, checked);
}
void DeviceSettingsDialog_Galvo::on_pbDoorProtectHiLo_clicked(bool checked)
{
    setHiLoButton(ui->pbDoorProtectHiLo, checked);
}
void DeviceSettingsDialog_Galvo::on_pbDoneMarkHiLo_clicked(bool checked)
{
    setHiLoButton(ui->pbDoneMarkHiLo, checked);
}
void DeviceSettingsDialog_Galvo::on_pbChooseLaser2HiLo_clicked(bool checked)
{
    setHiLoButton(ui->pbChooseLaser2HiLo, checked);
}
void DeviceSettingsDialog_Galvo::on_pbFocusLightHiLo_clicked(bool checked)
{
    setHiLoButton(ui->pbFocusLightHiLo, checked);
}

// Index 0 means no port, and without a port the blanking and its delay have nothing to act on. It
// also covers -1, the index of a box without a selection.
void DeviceSettingsDialog_Galvo::on_cbRedLightPort_currentIndexChanged(int index)
{
    for (QWidget *w : {static_cast<QWidget *>(ui->lblRedLightBlanking), static_cast<QWidget *>(ui->cbRedLightBlanking),
                       static_cast<QWidget *>(ui->sbRedLightDelay)})
        w->setEnabled(index >= 1);
}

// The pulse length is of use only when an output is chosen, so index 0 disables it.
void DeviceSettingsDialog_Galvo::on_cbDoneMarkPort_currentIndexChanged(int index)
{
    ui->lblDoneMarkDuration->setEnabled(index > 0);
    ui->sbDoneMarkDuration->setEnabled(index > 0);
}

// Fills the port rows except the second laser, which loadSettings handles later because its box
// may first need the automatic entry. The rows that depend on a port are refreshed by calling
// their slots directly.
void DeviceSettingsDialog_Galvo::loadIoPorts(const GalvoSettings &defaults)
{
    const auto load = [&](const GalvoIoPort &member) {
        // The form is reached through get(), because unique_ptr offers no ->* operator for the
        // member pointers of the table.
        QComboBox *box = ui.get()->*member.port;
        // The box has "no port" in front, so a bit sits one place further on: -1 gives index 0 and
        // bit 3 gives index 4.
        const int index = settingInt(*device, member.portBitKey, defaults.*member.portBit) + 1;
        // A bit this box cannot show (the automatic choice on a board without
        // it) reads as no port.
        box->setCurrentIndex(index >= 0 && index < box->count() ? index : 0);
        setHiLoButton(ui.get()->*member.level, settingBool(*device, member.bitHighKey, defaults.*member.bitHigh));
    };
    // Stops before index 8, so it loads the eight rows that are shown for every board.
    for (int i = 0; i < kChooseLaser2Port; ++i)
        load(kIoPorts[i]);
    ui->cbStartMarkPulseMode->setChecked(settingBool(*device, "StartMarkPulseMode", defaults.startMarkPulseMode));
    ui->sbDoneMarkDuration->setValue(settingInt(*device, "DoneMarkDuration", defaults.doneMarkDuration));
    // setCurrentIndex emits nothing when the index stays the same, so the slot is called by hand
    // to give the duration its proper state.
    on_cbDoneMarkPort_currentIndexChanged(ui->cbDoneMarkPort->currentIndex());

    const GalvoIoPort &focus = kIoPorts[kFocusLightPort];
    const bool tvk = protocol->name() == QLatin1String("TVKFiber");
    // Other boards do not show this row, and their box is then left unloaded.
    for (QWidget *w : {static_cast<QWidget *>(ui.get()->*focus.label), static_cast<QWidget *>(ui.get()->*focus.port),
                       static_cast<QWidget *>(ui.get()->*focus.level)})
        w->setVisible(tvk);
    if (tvk)
        load(focus);

    ui->cbRedLightAlways->setChecked(settingBool(*device, "RedLightAlways", defaults.redLightAlways));
    ui->cbRedLightBlanking->setChecked(settingBool(*device, "RedLightBlanking", defaults.redLightBlanking));
    ui->sbRedLightDelay->setValue(settingInt(*device, "RedLightJumpDelay", defaults.redLightJumpDelay));
    // Called by hand for the same reason as the done-mark slot: an unchanged index sends no
    // signal.
    on_cbRedLightPort_currentIndexChanged(ui->cbRedLightPort->currentIndex());
}

// The inverse of loading: index 0 is stored as -1 and index 4 as bit 3. The automatic choice at
// index 17 thus becomes bit 16.
void DeviceSettingsDialog_Galvo::saveIoPort(const GalvoIoPort &member)
{
    device->setSettingInt(member.portBitKey, (ui.get()->*member.port)->currentIndex() - 1);
    device->setSettingBool(member.bitHighKey, (ui.get()->*member.level)->isChecked());
}

// May be called when no timer is running. Resetting the id matters as much as killing the timer,
// since timerEvent and inputTimerRunning both take 0 to mean stopped.
void DeviceSettingsDialog_Galvo::stopInputTimer()
{
    if (ioTimerId != 0)
        killTimer(ioTimerId);
    ioTimerId = 0;
}

void DeviceSettingsDialog_Galvo::timerEvent(QTimerEvent *event)
{
    // Events of other timers belong to the base class. The test for 0 also sends everything there
    // once polling has stopped.
    if (event->timerId() != ioTimerId || ioTimerId == 0) {
        QDialog::timerEvent(event);
        return;
    }
    // Without a connection all inputs read as low, so the strip turns red instead of keeping old
    // states. The mask keeps the sixteen bits that have a square.
    const uint32_t bits = protocol && protocol->isConnected() ? uint32_t(protocol->readInputPorts()) & 0xFFFFu : 0u;
    // The strip is created on the first tick. It must be drawn once in full, because
    // drawInputStates otherwise skips unchanged bits and inputs that start low would never get a
    // square.
    if (inputPixmap.isNull()) {
        inputPixmap = QPixmap(kStripWidth, kSquare);
        inputPixmap.fill(QColor(0, 0, 0, 0));
        drawInputStates(lastInputBits, true);
    }
    // After the forced drawing this paints only what differs from lastInputBits, even within the
    // same tick.
    drawInputStates(bits, false);
}

// Repaints the squares whose bit changed and remembers the new state. The pixmap must exist
// already, as timerEvent ensures. With force, all sixteen squares are drawn whatever the last
// state was.
void DeviceSettingsDialog_Galvo::drawInputStates(uint32_t bits, bool force)
{
    // Steady inputs cost nothing: no painter, and the label keeps its pixmap.
    if (!force && bits == lastInputBits)
        return;
    // The exclusive or leaves the bits that differ: going from 0x0005 to 0x0004 gives 0x0001, so
    // only square 0 is repainted.
    const uint32_t changed = force ? 0xFFFFu : bits ^ lastInputBits;
    {
        // The block ends the painter before the pixmap is handed to the label below.
        QPainter painter(&inputPixmap);
        QFont font = painter.font();
        font.setPixelSize(10);
        painter.setFont(font);
        for (int i = 0; i < 16; ++i) {
            const uint32_t mask = 1u << i;
            if (!(changed & mask))
                continue;
            const int x = 1 + kSquarePitch * i;
            // Filling the square also wipes the old digit, so the number has to be drawn again
            // after it. Green stands for a high input, red for a low one.
            painter.fillRect(QRect(x, 0, kSquare, kSquare), (bits & mask) ? QColor(0, 192, 0) : QColor(192, 0, 0));
            painter.drawText(x, 10, QString::asprintf("%d", i));
        }
    }
    // Must come after the drawing, because the next call compares against what the strip really
    // shows.
    lastInputBits = bits;
    ui->lblPortsDebug->setPixmap(inputPixmap);
}
