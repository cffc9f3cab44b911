// The base answers of every protocol operation, and the few bodies the base
// implements itself: cylinder correction in the device's settings, the
// position conveniences, the combined jog and the connection use guard.

#include "CoreGui/laser/protocol.h"

#include "CoreGui/laser/connection/connection.h"
#include "job/builder/buildsite.h"
#include "job/jobalerts.h"
#include "model/document/laserdevice.h"
#include "platform/timerfunctions.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>

#include <functional>
#include <new>

// Gives a controller protocol its fallback behaviour, so a family overrides just the operations
// its machine has; an operation left alone reports failure, returns an empty value or does
// nothing. Job writing passes from writeJob or writeGalvoJob into one shared function, which calls
// the family's virtual encoder and turns exhausted memory into a result the caller can test.
// Cylinder correction, user origin and user finish work on the attached device and do nothing
// without one. ConnectionUse keeps its count on the connection itself, so overlapping uses share
// one open link.
FrameOptions frameOptionsFromJob(const JobOptions &job)
{
    FrameOptions frame;
    frame.startX = job.originX;
    frame.startY = job.originY;
    frame.mode = int32_t(job.startFromMode);
    frame.rotaryOn = job.rotaryMode != 0;
    frame.rotaryAxis = job.rotaryAxis;
    frame.rotaryTravel = job.rotarySteps;
    frame.rotaryDiameter = job.rotaryDiameter;
    return frame;
}

namespace {

// Catches std::bad_alloc alone; another exception passes through to the caller. Refused means the
// encoder returned false, so a caller can tell that apart from a job lost to lack of memory.
Protocol::JobWrite writeThroughDoor(Protocol &protocol, CutPlan &plan, QByteArray &out,
                                    const std::function<bool()> &write)
{
    try {
        return write() ? Protocol::JobWrite::Written : Protocol::JobWrite::Refused;
    } catch (const std::bad_alloc &) {
        // The bytes are the bulk of what writing holds: they go before the
        // box needs memory of its own. The plan is its road's to let go of.
        out = QByteArray();
        plan.aborted = true;
        // A galvo board runs the lists as they are written: what it has is
        // not the job.
        if (protocol.isGalvo())
            protocol.stop();
        BuildSite site;
        site.activity = BuildStage::Writing;
        qWarning() << "Protocol: out of memory writing the job";
        jobCritical(QCoreApplication::translate("CutBuilder", "Out of memory error"), outOfMemoryText(site));
        return Protocol::JobWrite::OutOfMemory;
    }
}

} // namespace

Protocol::JobWrite Protocol::writeJob(CutPlan &plan, JobOptions &options, QByteArray &out, bool flag)
{
    // The lambda captures by reference, which holds because writeThroughDoor runs it before
    // returning.
    return writeThroughDoor(*this, plan, out, [&] { return GenerateCuts(plan, options, out, flag); });
}

Protocol::JobWrite Protocol::writeGalvoJob(CutPlan &plan, JobOptions &options, QByteArray &out, bool flag,
                                           const Point2 &offset)
{
    // Unless a family overrides runGalvoJob, this ends in GenerateCuts and the offset is ignored.
    return writeThroughDoor(*this, plan, out, [&] { return runGalvoJob(plan, options, out, flag, offset); });
}

// The fallbacks from here on that return false leave their reference parameters untouched, so a
// caller must test the result before reading them.
bool Protocol::networkPorts(quint16 &, quint16 &) const { return false; }
bool Protocol::GetTCPPort(quint16 &) const { return false; }
bool Protocol::usbIds(QList<quint32> &) const { return false; }
void Protocol::setOutputAxes(int, bool) {}
void Protocol::machineSettingsLayout(QList<ControllerSetting> &) const {}
bool Protocol::readMachineSettings(MachineSettingValues &) { return false; }
bool Protocol::writeMachineSettings(MachineSettingValues &) { return false; }
bool Protocol::readSimParams(SimSettings &) { return false; }
bool Protocol::controllerInfo(QString &) { return false; }
void Protocol::setBaudRate(int) {}
bool Protocol::userOrigin(Point2 &) { return false; }
bool Protocol::sendCommand(const char *, bool) { return false; }
void Protocol::setSValueScale(float) {}
QByteArray Protocol::fireOnCommand(float) const { return {}; }
QByteArray Protocol::toolOnCommand(float) const { return {}; }
bool Protocol::rotarySettings(bool &, int32_t &, float &, float &) { return false; }
bool Protocol::setRotarySettings(bool, int32_t, float, float) { return false; }
bool Protocol::rotaryEnabled(bool &) { return false; }
bool Protocol::setRotaryEnabled(bool) { return false; }
bool Protocol::galvoRotarySettings(GalvoRotaryConfig &) { return false; }
bool Protocol::setGalvoRotarySettings(const GalvoRotaryConfig &) { return false; }
bool Protocol::moveGalvoAxis(GalvoAxisMove &) { return false; }
bool Protocol::galvoAxisValue(int, int, int &) { return false; }
bool Protocol::externalAxisSettings(ExternalAxisConfig &, int) { return false; }
bool Protocol::setExternalAxisSettings(const ExternalAxisConfig &, int) { return false; }
bool Protocol::frame(const QList<Point2> &, const FrameOptions &, float, float, bool, bool)
{
    return false;
}
void Protocol::galvoSetParams(const QList<Point2> &, const Point2 &) {}
void Protocol::setRedLight(bool) {}
bool Protocol::JogA(float, float, float, int) { return false; }
bool Protocol::jog(char, float, float) { return false; }
bool Protocol::acceptsAxis(int) const { return false; }
bool Protocol::zeroAxis(int) { return false; }
bool Protocol::setSpeedOverride(int) { return false; }
bool Protocol::setPowerOverride(int) { return false; }
bool Protocol::homeAxis(int, float) { return false; }
bool Protocol::focusZ(float) { return false; }
void Protocol::setJobTimeEstimate(float) {}
bool Protocol::readScanOffsets(QList<ScanOffset> &) { return false; }
bool Protocol::writeScanOffsets(const QList<ScanOffset> &) { return false; }
bool Protocol::listControllerFiles(QList<ControllerFile> &, bool) { return false; }
// 2 is the failure code here; a neutral-looking 0 would tell the caller that the job was stored.
int Protocol::uploadFile(const QByteArray &, bool, bool) { return 2; }
bool Protocol::controllerFileOpB(int, bool) { return false; }
bool Protocol::controllerFileOpA(const QByteArray &, bool) { return false; }
bool Protocol::runControllerFileByIndex(int) { return false; }
bool Protocol::runControllerFileByName(const QByteArray &) { return false; }
bool Protocol::estimateFileTimeByIndex(int) { return false; }
bool Protocol::estimateFileTimeByName(const QByteArray &) { return false; }
bool Protocol::deleteControllerFileByIndex(int) { return false; }
bool Protocol::deleteControllerFileByName(const QByteArray &) { return false; }
bool Protocol::isSoftLimitError(const QString &) const { return false; }
QMap<char, int> Protocol::axisSettingNumbers(const QMap<int, double> &) const { return {}; }
// Writes nothing, so the caller has to pass a report that is already initialised.
void Protocol::lastStatusReport(PositionReport &) const {}

// Combines two sources: the on/off switch comes from this object, the four geometry values from
// the device. With no device the outputs stay as they were.
bool Protocol::cylinderCorrection(bool &enabled, int32_t &axis, float &diameter, float &focus,
                                  bool &convex)
{
    if (!device)
        return false;
    enabled = cylinderCorrectionOn;
    // The defaults must be assigned before the lookups, since the other order would overwrite the
    // stored values with them.
    axis = 0;
    diameter = 50.0f;
    focus = 100.0f;
    convex = true;
    device->getSettingInt("ccAxis", axis);
    device->getSettingFloat("ccDiameter", diameter);
    device->getSettingFloat("ccFocus", focus);
    device->getSettingBool("ccConvex", convex);
    return true;
}

bool Protocol::setCylinderCorrection(bool enabled, int32_t axis, float diameter, float focus,
                                     bool convex)
{
    // Checked before anything is changed, so a call without a device leaves the switch alone too.
    if (!device)
        return false;
    cylinderCorrectionOn = enabled;
    device->setSettingInt("ccAxis", axis);
    device->setSettingFloat("ccDiameter", diameter);
    device->setSettingFloat("ccFocus", focus);
    device->setSettingBool("ccConvex", convex);
    return true;
}

bool Protocol::cylinderCorrectionEnabled(bool &on)
{
    if (!device)
        return false;
    on = cylinderCorrectionOn;
    return true;
}

// Flips the switch only; the stored axis, diameter, focus and direction stay, ready for when it is
// turned on again.
bool Protocol::setCylinderCorrectionEnabled(bool on)
{
    if (!device)
        return false;
    cylinderCorrectionOn = on;
    return true;
}

bool Protocol::positionXY(float &x, float &y)
{
    // Z and U are read and dropped. The caller's x and y go straight to position, so unlike
    // positionPoint this gives no promise about their values after a failure.
    std::optional<float> z, u;
    return position(x, y, z, u);
}

bool Protocol::positionPoint(ProtocolPosition &p)
{
    // Read into locals first, so that a failed query cannot leave p half updated.
    float x = 0.0f, y = 0.0f;
    std::optional<float> z, u;
    if (!position(x, y, z, u))
        return false;
    p.x = x;
    p.y = y;
    // Copied as optionals: an axis the machine did not report ends up empty in p, even if p held a
    // value for it before.
    p.z = z;
    p.u = u;
    return true;
}

bool Protocol::JogXYZ(float x, float y, float z, float speedXY, float speedZ, float power,
                      int originType)
{
    // If the XY jog fails afterwards, the Z move has already been commanded and is not taken back,
    // so false does not mean that nothing moved.
    if (!JogZ(z, speedZ, power, originType))
        return false;
    return JogXY(x, y, speedXY, power, originType);
}

bool Protocol::isDevicePresent() const
{
    return connection && connection->isDevicePresent();
}

// Only the use that finds the count at zero opens the link; for a nested one both the time-out and
// the settle time are ignored. A null connection makes the whole object a no-op.
ConnectionUse::ConnectionUse(Connection *connection, int openTimeoutMs, int settleMs)
    : m_connection(connection)
{
    if (!m_connection)
        return;
    if (m_connection->useCount == 0) {
        useFineTimerResolution(true);
        m_connection->open(openTimeoutMs);
        // The clamp comes before the cast because a negative time would wrap: -5 as unsigned is
        // 4294967291 ms, a sleep of about 49 days.
        if (m_connection->isOpen())
            QThread::msleep(unsigned(std::max(settleMs, 0)));
    }
    // Counted even when the open failed, so that the destructor's decrement always matches.
    // Creating this object is therefore no proof of an open link, and a nested use does not try to
    // open again.
    ++m_connection->useCount;
}

ConnectionUse::~ConnectionUse()
{
    if (!m_connection)
        return;
    // With two nested uses the count runs 0, 1, 2, 1, 0, and only the last step closes. That step
    // also releases the fine timer resolution, which was requested whether or not the open
    // succeeded.
    if (--m_connection->useCount == 0) {
        // Pending output gets a bounded wait before the close, so the last command of an exchange
        // has time to leave.
        m_connection->waitForBytesWritten(2000);
        QThread::msleep(10);
        m_connection->closeWhenFlushed();
        useFineTimerResolution(false);
    }
}

void Protocol::saveUserOrigin(float x, float y)
{
    if (device) {
        device->setSettingFloat("UserOriginX", x);
        device->setSettingFloat("UserOriginY", y);
        // This mark is a field of the device, set after both coordinates are stored.
        device->userOriginSet = true;
    }
}

void Protocol::saveUserFinish(float x, float y)
{
    if (device) {
        // Unlike the origin's mark, the finish is switched on through a stored setting.
        device->setSettingBool("EnableUserFinish", true);
        device->setSettingFloat("UserFinishX", x);
        device->setSettingFloat("UserFinishY", y);
    }
}
