// Factory values, connection set-up, command texts and job-text hooks of the
// Faelite machines, and the Faelite Pro's pause, resume and job files.

#include "CoreGui/laser/faelite/protocol_faelite.h"

#include "CoreGui/laser/connection/connection.h"
#include "CoreGui/laser/controllerfile.h"
#include "CoreGui/laser/gcode/gcodecapture.h"
#include "CoreGui/laser/gcode/protocol_gcode_thread.h"
#include "CoreGui/laser/udpcamerastream.h"
#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "job/sim/simsettings.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutsetting.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutexLocker>

namespace {

// Connection type 3 is TCP: the Pro's camera streams from the same address.
constexpr int kTcpConnection = 3;

bool inchUnits() { return appState().uiUnits.mode > 1; }

GCodeSerialSetup faeliteCardSerial()
{
    GCodeSerialSetup serial;
    serial.baudRate = 250000;
    serial.enableDtr = true;
    serial.hardwareFlow = true;
    serial.allowedIds = QStringLiteral("33241:8137,24597:7504");
    return serial;
}

// Both card machines have their Z whatever the profile says.
void forceZKeys(LaserDevice *d)
{
    if (!d)
        return;
    d->setSettingBool("EnableZ", true);
    d->setSettingBool("RelativeZOnly", false);
    d->setSettingBool("NegativeZ", false);
}

// The card machines' motion figures are fixed in their firmware.
void fixedSimParams(SimSettings &s)
{
    s = SimSettings();
    s.maxSpeedX = s.maxSpeedY = 10000.0f / 60.0f;
    s.rapidSpeed = 3500.0f / 60.0f;
    s.maxAccelX = s.maxAccelY = 1200.0f;
    s.scanAccelX = s.scanAccelY = 1200.0f;
}

// "M08", with the layer's blower override when it has one.
QByteArray cardAir(const Protocol_GCode &p, bool on, float percentScale)
{
    if (!on)
        return QByteArrayLiteral("M09\n");
    QByteArray out = "M08";
    const CutSetting *layer = p.currentLayer;
    if (layer && !layer->subLayers.isEmpty() && layer->subLayers.first().blowerSpeedOverride) {
        out += " S";
        p.formatNumber(layer->subLayers.first().blowerSpeedPercent * percentScale, 0, out);
    }
    return out + '\n';
}

// The job's closing lines up to the machine's own sound.
QByteArray cardFinish(Protocol_GCode &p, int startFromMode)
{
    QByteArray out = "G1 S0\n" + p.toolCommand(false, true) + "M2\n";
    if (startFromMode >= 0 && startFromMode <= 2) {
        out += "G21\nG0 Z50\n";
        if (p.enableUserFinish) {
            out += "; return to user-defined finish pos\nG0 X";
            p.formatNumber(p.userFinishX, p.coordDecimals, out);
            out += " Y";
            p.formatNumber(p.userFinishY, p.coordDecimals, out);
            out += '\n';
        }
        if (inchUnits())
            out += "G20\n";
    }
    return out;
}

} // namespace

// ---- Faelite 1 ----

Protocol_Faelite::Protocol_Faelite()
{
    sMax = 1000.0f;
    sDecimals = 1;
    targetBufferSize = 127;
    omitLeadingZero = false;
    suppressRepeatedMotion = false;
    homeOnConnect = true;
    wakeWithNewline = true;
}

Protocol_Faelite::~Protocol_Faelite() = default;

void Protocol_Faelite::setConnection(Connection *c)
{
    // The port keeps the rate and lines it was given; only the machine's
    // USB id is added, and only where none was chosen.
    GCodeSerialSetup serial;
    serial.keepPortLines = true;
    serial.allowedIds = QStringLiteral("9025:67");
    serial.idsOnlyWhenNone = true;
    startConnection(c, serial);
}

Protocol_Faelite1A3::Protocol_Faelite1A3() = default;
Protocol_Faelite1A3::~Protocol_Faelite1A3() = default;
Protocol_Faelite1A4::Protocol_Faelite1A4() = default;
Protocol_Faelite1A4::~Protocol_Faelite1A4() = default;

// ---- Faelite 2 / Core ----

Protocol_Faelite2::Protocol_Faelite2() : Protocol_FaeliteCard(faelitecard::faelite2Paths())
{
    sMax = 1.0f;
    sDecimals = 3;
    targetBufferSize = 248;
    omitLeadingZero = true;
    suppressRepeatedMotion = false;
    homeOnConnect = false;
    userFinishX = 0.0f;
    userFinishY = 300.0f;
}

Protocol_Faelite2::~Protocol_Faelite2() = default;

void Protocol_Faelite2::setConnection(Connection *c) { startConnection(c, faeliteCardSerial()); }

void Protocol_Faelite2::setDevice(LaserDevice *d)
{
    Protocol_FaeliteCard::setDevice(d);
    forceZKeys(d);
}

bool Protocol_Faelite2::readSimParams(SimSettings &s)
{
    fixedSimParams(s);
    return true;
}

Protocol_GCode_Thread *Protocol_Faelite2::createStreamThread()
{
    return new Protocol_GCode_Thread_Smoothie(this);
}

QByteArray Protocol_Faelite2::homeCommand() const
{
    QByteArray out = "G21 G90 ; mm, absolute\n"
                     "G1 Z60 F1250 S0 ; Z to top\n"
                     "G28.3Z50 ; set Z pos\n"
                     "G28.2XY ; Home XY\n";
    if (inchUnits())
        out += "G20\n";
    // The buzzer says the machine is home.
    out += "M911 G4P0.1\nM912 G4P0.05\nM911 G4P0.1\nM912\n";
    return out;
}

QByteArray Protocol_Faelite2::toolCommand(bool on, bool) const
{
    return on ? QByteArrayLiteral("M3\n") : QByteArrayLiteral("M5\n");
}

QByteArray Protocol_Faelite2::airCommand(bool on) const { return cardAir(*this, on, 2.55f); }

QByteArray Protocol_Faelite2::pauseCommand() const
{
    bool pro = false;
    return readBool("IsFaelite3", pro) && pro ? QByteArrayLiteral("!") : QByteArray();
}

QByteArray Protocol_Faelite2::resumeCommand() const
{
    bool pro = false;
    return readBool("IsFaelite3", pro) && pro ? QByteArrayLiteral("~") : QByteArray();
}

QByteArray Protocol_Faelite2::finishMoveCommand(int startFromMode)
{
    QByteArray out = cardFinish(*this, startFromMode);
    out += "; beeeep-beep-beep\n"
           "M911 G4P0.5\nM912 G4P0.1\nM911 G4P0.1\nM912 G4P0.05\nM911 G4P0.1\nM912\n";
    return out;
}

// ---- Faelite Pro ----

Protocol_Faelite3::Protocol_Faelite3() : Protocol_FaeliteCard(faelitecard::faelite3Paths())
{
    sMax = 100.0f;
    sDecimals = 1;
    targetBufferSize = 248;
    omitLeadingZero = true;
    suppressRepeatedMotion = false;
    homeOnConnect = false;
    userFinishX = 0.0f;
    userFinishY = 320.0f;
}

Protocol_Faelite3::~Protocol_Faelite3()
{
    stopStreamThread();
    stopCamera();
}

void Protocol_Faelite3::stopCamera()
{
    if (!cameraSourceName.isEmpty())
        stopUdpCameraStream(cameraSourceName);
    cameraSourceName.clear();
}

void Protocol_Faelite3::setConnection(Connection *c)
{
    stopCamera();
    if (c && c->connectionType() == kTcpConnection && device && !device->info.isEmpty()) {
        cameraSourceName = device->info;
        startUdpCameraStream(cameraSourceName, QStringLiteral("Faelite Camera"));
    }
    startConnection(c, faeliteCardSerial());
}

void Protocol_Faelite3::setDevice(LaserDevice *d)
{
    Protocol_FaeliteCard::setDevice(d);
    forceZKeys(d);
}

void Protocol_Faelite3::loadDeviceSettings()
{
    loadBaseSettings();
    sMax = 100.0f;
}

bool Protocol_Faelite3::readSimParams(SimSettings &s)
{
    fixedSimParams(s);
    return true;
}

Protocol_GCode_Thread *Protocol_Faelite3::createStreamThread()
{
    return new Protocol_GCode_Thread_Faelite3(this);
}

QByteArray Protocol_Faelite3::toolCommand(bool on, bool) const
{
    return on ? QByteArrayLiteral("M3\n") : QByteArrayLiteral("M5\n");
}

QByteArray Protocol_Faelite3::airCommand(bool on) const { return cardAir(*this, on, 1.0f); }

QByteArray Protocol_Faelite3::finishMoveCommand(int startFromMode)
{
    return cardFinish(*this, startFromMode) + "M914\n";
}

void Protocol_Faelite3::writePreamble(const QList<Shape *> &items, int startFromMode, QByteArray &out)
{
    out += "M913\n";
    Protocol_FaeliteCard::writePreamble(items, startFromMode, out);
}

bool Protocol_Faelite3::isPaused() const
{
    if (!isConnected() || !streamThread)
        return false;
    // The status is not polled while a stream runs.
    if (streamThread->busy)
        return Protocol_GCode_Base::isPaused();
    auto *thread = static_cast<Protocol_GCode_Thread_Faelite3 *>(streamThread);
    QMutexLocker lock(&thread->replyLock);
    return thread->machineStatus == "PAUSED";
}

bool Protocol_Faelite3::pause()
{
    if (!isConnected() || m_runAfterUpload)
        return false;
    if (streamThread && streamThread->busy)
        return Protocol_GCode_Base::pause();
    return sendPastCardJob(pauseCommand());
}

bool Protocol_Faelite3::resume()
{
    if (!isConnected())
        return false;
    if (streamThread && streamThread->busy)
        return streamThread->pauseRequested && Protocol_GCode_Base::resume();
    return sendPastCardJob(resumeCommand());
}

bool Protocol_Faelite3::stop()
{
    if (!m_runAfterUpload) {
        // The stop order goes to the card job, which it ends.
        releaseCardJob();
        return Protocol_FaeliteCard::stop();
    }
    // Nothing plays yet: the upload goes on to its end, the run does not.
    if (!std::exchange(m_runAfterCancelled, true))
        postCardMessage(cardText("Stopped: the file goes on to the card, but its job will not run."));
    return true;
}

bool Protocol_Faelite3::cardJobHeld() const
{
    if (!streamThread || !isConnected() || m_passCardJob.load())
        return false;
    return static_cast<Protocol_GCode_Thread_Faelite3 *>(streamThread)->cardJobHeld.load();
}

void Protocol_Faelite3::holdForCardJob()
{
    if (streamThread)
        static_cast<Protocol_GCode_Thread_Faelite3 *>(streamThread)->holdForCardJob();
}

void Protocol_Faelite3::releaseCardJob()
{
    if (streamThread)
        static_cast<Protocol_GCode_Thread_Faelite3 *>(streamThread)->cardJobHeld = false;
}

bool Protocol_Faelite3::sendPastCardJob(const QByteArray &command)
{
    m_passCardJob = true;
    const bool taken = sendCommandWithTimeout(command, true);
    m_passCardJob = false;
    return taken;
}

bool Protocol_Faelite3::isBusy() const
{
    return Protocol_FaeliteCard::isBusy() || cardJobHeld();
}

bool Protocol_Faelite3::sendCommand(const char *text, bool wait)
{
    const QByteArray line = QByteArray(text ? text : "").trimmed();
    const bool startsCardJob = line.size() > 4 && line.left(4).compare("M23 ", Qt::CaseInsensitive) == 0;
    const bool taken = Protocol_FaeliteCard::sendCommand(text, wait);
    if (taken && startsCardJob)
        holdForCardJob();
    return taken;
}

bool Protocol_Faelite3::home(float speed)
{
    // The boot program homes the machine after its "ok".
    const bool taken = Protocol_FaeliteCard::home(speed);
    if (taken)
        holdForCardJob();
    return taken;
}

bool Protocol_Faelite3::listControllerFiles(QList<ControllerFile> &files, bool)
{
    const QByteArray reply = captureReply(*this, QByteArrayLiteral("ls /jobs"), true);
    if (debugLogFlag)
        qDebug() << "Captured:\n" << reply << reply.toHex();
    files = faelitecard::jobListEntries(reply);
    return true;
}

bool Protocol_Faelite3::jobFileName(int index, QByteArray &name)
{
    QList<ControllerFile> files;
    if (!listControllerFiles(files, false) || index < 0 || index >= files.size())
        return false;
    name = files[index].name;
    return true;
}

bool Protocol_Faelite3::runControllerFileByName(const QByteArray &name)
{
    if (!faeliteJobNameIsSafe(name, msgCallback))
        return false;
    // The raw command adds the line end: a second one would get an answer
    // of its own, which reads as the outcome and hides a refusal.
    const QByteArray command = "M23 /jobs/" + name + ".gcode";
    return sendCommand(command.constData(), true);
}

bool Protocol_Faelite3::runControllerFileByIndex(int index)
{
    QByteArray name;
    return jobFileName(index, name) && runControllerFileByName(name);
}

bool Protocol_Faelite3::deleteControllerFileByName(const QByteArray &name)
{
    if (!faeliteJobNameIsSafe(name, msgCallback))
        return false;
    const QByteArray command = "rm /jobs/" + name + ".gcode";
    return sendCommand(command.constData(), true);
}

bool Protocol_Faelite3::deleteControllerFileByIndex(int index)
{
    QByteArray name;
    return jobFileName(index, name) && deleteControllerFileByName(name);
}

bool Protocol_Faelite3::deleteAllControllerFiles()
{
    QList<ControllerFile> files;
    if (!listControllerFiles(files, false))
        return false;
    for (const ControllerFile &f : files)
        if (!deleteControllerFileByName(f.name))
            return false;
    return true;
}

bool faeliteJobNameIsSafe(const QByteArray &name, ProtocolMsgCallback *messages)
{
    bool safe = !name.contains('/') && !name.contains('\\') &&
                !name.contains("..") && !name.contains(';');
    for (char c : name)
        if (uchar(c) < 0x20 || c == 0x7f)
            safe = false;
    if (!safe && messages)
        messages->postMessage(
            QCoreApplication::translate("Faelite3Protocol",
                                        "The name \"%1\" can't be used on the machine's card: "
                                        "names may not hold \"/\", \"\\\", \"..\", \";\" or control "
                                        "characters.")
                .arg(QString::fromUtf8(name)),
            2);
    return safe;
}
