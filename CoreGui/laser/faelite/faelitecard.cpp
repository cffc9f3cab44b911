// The card services of the Faelite 2 / Core and Faelite Pro: file read and
// write through the console, the safe replace, the job list, the focus
// offset and the camera calibration kept on the card.

#include "CoreGui/laser/faelite/faelitecard.h"

#include "CoreGui/laser/controllerfile.h"
#include "CoreGui/laser/faelite/protocol_faelite.h"
#include "CoreGui/laser/gcode/gcodecapture.h"
#include "CoreGui/laser/gcode/protocol_gcode_thread.h"
#include "app/core/debuglog.h"
#include "model/document/cameradatakeys.h"
#include "model/document/laserdevice.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <charconv>
#include <cstdlib>

namespace {

constexpr int kStepMs = 100;

// The window stays answerable while the card works.
void answerWindow()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

// The transfer's answer arrived, and it was an error.
bool answeredWithError(const Protocol_GCode_Base &protocol)
{
    return protocol.connectedReady.load() && !protocol.lastReplyOk.load();
}

// The shortest text that reads back as the same float, as a JSON number.
double jsonFloat(float value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, value);
    *result.ptr = '\0';
    return std::strtod(buffer, nullptr);
}

// A JSON value as it stands after a key in an indented object.
QByteArray indentedValue(const QJsonValue &value)
{
    if (value.isArray() || value.isObject()) {
        QByteArray out = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Indented)
                                         : QJsonDocument(value.toObject()).toJson(QJsonDocument::Indented);
        out.chop(1);
        out.replace("\n", "\n    ");
        return out;
    }
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

} // namespace

namespace faelitecard {

const CardPaths &faelite2Paths()
{
    static const CardPaths paths{"cat /sd/", "upbin /sd/", "focusdata.txt", "lensdata.txt"};
    return paths;
}

const CardPaths &faelite3Paths()
{
    static const CardPaths paths{"cat /", "upbin /", "system/focusdata.txt", "system/lensdata.txt"};
    return paths;
}

QByteArray hexTransfer(const QByteArray &bytes) { return bytes.toHex() + '\x1a'; }

QList<ControllerFile> jobListEntries(const QByteArray &reply)
{
    QList<ControllerFile> files;
    if (reply.startsWith("Could not open directory"))
        return files;
    for (const QByteArray &line : reply.split('\n')) {
        if (!line.isEmpty() && line.endsWith(".gcode"))
            files.append({line.chopped(6), QByteArray()});
    }
    return files;
}

const QList<const char *> &cameraKeys()
{
    static const QList<const char *> keys{
        "isHeadCamera",   "cameraHeadZStart", "cameraIsFisheye",    "cameraSizeX",
        "cameraSizeY",    "cameraMatrix",     "distortionMatrix",   "inversePerspective",
        "backgroundAdjust", "mapScale",       "cameraScale",        "cameraOffsetX",
        "cameraOffsetY",  "cameraResolutionX", "cameraResolutionY"};
    return keys;
}

} // namespace faelitecard

Protocol_FaeliteCard::Protocol_FaeliteCard(const faelitecard::CardPaths &paths) : m_paths(paths) {}

Protocol_FaeliteCard::~Protocol_FaeliteCard() = default;

QString Protocol_FaeliteCard::cardText(const char *message)
{
    return QCoreApplication::translate("FaeliteProtocol", message);
}

bool Protocol_FaeliteCard::firmwareGiven(const QByteArray &firmware)
{
    if (!firmware.isEmpty())
        return true;
    // An empty image would have the controller flash nothing at its next start.
    postCardMessage(cardText("The firmware file is empty: nothing was sent."));
    return false;
}

void Protocol_FaeliteCard::postCardMessage(const QString &message)
{
    if (msgCallback)
        msgCallback->postMessage(message, 2);
}

bool Protocol_FaeliteCard::cardCommand(const QByteArray &line)
{
    return sendCommand(line.constData(), true);
}

// ---- files ----

bool Protocol_FaeliteCard::readCardFile(const QString &name, QByteArray &out)
{
    bool sent = false;
    // The raw command brings the line end.
    const QByteArray reply = captureReply(*this, m_paths.readPrefix + name.toUtf8(), true, &sent);
    // A command that never left printed nothing.
    if (!sent || reply.startsWith("File not found:"))
        return false;
    out = reply;
    return true;
}

bool Protocol_FaeliteCard::transferSurvived()
{
    if (!streamThread)
        return false;
    // Also ends when the link goes: neither the answer nor the end of the
    // transfer would come then.
    while (isConnected() && !connectedReady.load() && streamThread->progress.load() < 1.0f) {
        answerWindow();
        QThread::msleep(kStepMs);
    }
    return isConnected() && !answeredWithError(*this);
}

bool Protocol_FaeliteCard::settleAfterTransfer()
{
    for (int i = 0; i < settleSteps && isConnected(); ++i) {
        answerWindow();
        QThread::msleep(kStepMs);
    }
    return isConnected() && !answeredWithError(*this);
}

bool Protocol_FaeliteCard::transferRefused()
{
    // The waits run the window's events: a second transfer started from
    // them would mix its lines into the first one's.
    if (!isTransferring())
        return false;
    postCardMessage(cardText("Another transfer to the machine is still running: nothing was sent."));
    return true;
}

bool Protocol_FaeliteCard::sendCardFile(const QByteArray &line, const QByteArray &bytes,
                                        const QString &commandFailedText)
{
    if (transferRefused())
        return false;
    const TransferWait transfer(*this);
    if (!sendCommandWithTimeout(line + '\n', true)) {
        postCardMessage(commandFailedText);
        return false;
    }
    if (!sendCommandWithTimeout(faelitecard::hexTransfer(bytes), true) && !transferSurvived()) {
        postCardMessage(cardText("Upload failed"));
        return false;
    }
    if (!settleAfterTransfer()) {
        postCardMessage(cardText("Upload failed"));
        return false;
    }
    // One empty line, so the console starts the next command afresh.
    sendCommandWithTimeout(QByteArrayLiteral("\n"), true);
    return true;
}

bool Protocol_FaeliteCard::uploadCardFile(const QString &name, const QByteArray &bytes)
{
    const StatusPollSuppression quiet(*this);
    QThread::msleep(kCaptureSettleMs);
    return sendCardFile(m_paths.uploadPrefix + name.toUtf8(), bytes, cardText("VT: Upload failed"));
}

bool Protocol_FaeliteCard::replaceCardFile(const QByteArray &fresh, const QByteArray &target,
                                           const QString &deleteFailedText, const QString &moveFailedText)
{
    // The console's "mv" does not overwrite, so the old file must go first;
    // it goes aside rather than away until the fresh one is in.
    const QByteArray aside = target + ".bak";
    bool keptAside = cardCommand("mv " + target + ' ' + aside);
    if (!keptAside && cardCommand("rm " + aside)) {
        // A copy left by an update that was cut short.
        keptAside = cardCommand("mv " + target + ' ' + aside);
    }
    if (!cardCommand("mv " + fresh + ' ' + target)) {
        if (keptAside && !cardCommand("mv " + aside + ' ' + target) && debugLogFlag)
            qDebug() << "the old file stays as" << aside;
        postCardMessage(moveFailedText);
        return false;
    }
    if (keptAside && !cardCommand("rm " + aside))
        postCardMessage(deleteFailedText);
    return true;
}

// ---- focus offset ----

bool Protocol_FaeliteCard::readFocusZOffset(float &offset)
{
    offset = 0.0f;
    if (!focusOffsetStale) {
        if (device)
            offset = float(device->settings.value(QStringLiteral("CalibrationZOffset")).toDouble(0.0));
        return true;
    }
    if (!isConnected() || isBusy())
        return false;
    QByteArray content;
    if (!readCardFile(QString::fromLatin1(m_paths.focusFile), content) || content.isEmpty())
        return false;
    const QJsonObject object = QJsonDocument::fromJson(content).object();
    const QJsonValue value = object.value(QStringLiteral("CalibrationZOffset"));
    if (value.isUndefined())
        return false;
    offset = float(value.toDouble());
    if (device)
        device->setSettingFloat("CalibrationZOffset", offset);
    focusOffsetStale = false;
    return true;
}

bool Protocol_FaeliteCard::writeFocusZOffset(float offset)
{
    if (device) {
        device->setSettingFloat("CalibrationZOffset", offset);
        focusOffsetStale = false;
    }
    const QJsonObject object{{QStringLiteral("CalibrationZOffset"), jsonFloat(offset)}};
    const QByteArray content = QJsonDocument(object).toJson(QJsonDocument::Indented);
    if (transferRefused())
        return false;
    sendCommandWithTimeout(QByteArrayLiteral("\n"), true);
    return uploadCardFile(QString::fromLatin1(m_paths.focusFile), content);
}

// ---- camera calibration ----

QByteArray Protocol_FaeliteCard::cameraFileText() const
{
    // Written by hand: a JSON object of Qt's keeps its keys sorted, and the
    // machine's file has them in the profile's order.
    QByteArray out = "{\n";
    bool first = true;
    if (device) {
        const QJsonObject &settings = device->settings;
        for (const char *key : faelitecard::cameraKeys()) {
            const auto it = settings.constFind(QLatin1String(key));
            if (it == settings.constEnd())
                continue;
            if (!first)
                out += ",\n";
            first = false;
            out += QByteArray("    \"") + key + "\": " + indentedValue(it.value());
        }
    }
    if (!first)
        out += '\n';
    return out + "}\n";
}

bool Protocol_FaeliteCard::writeCameraCalibration()
{
    if (debugLogFlag)
        qDebug() << "attempting write to card";
    if (!isConnected() || isBusy() || !device)
        return false;
    const QByteArray content = cameraFileText();
    if (transferRefused())
        return false;
    sendCommandWithTimeout(QByteArrayLiteral("\n"), true);
    // The upload has told the user what went wrong; the caller learns it too.
    if (!uploadCardFile(QString::fromLatin1(m_paths.lensFile), content))
        return false;
    if (debugLogFlag)
        qDebug() << "-- Success!";
    return true;
}

bool Protocol_FaeliteCard::readCameraCalibration()
{
    if (debugLogFlag)
        qDebug() << "attempting restore from card";
    if (!isConnected() || isBusy() || !device)
        return false;
    QByteArray content;
    if (!readCardFile(QString::fromLatin1(m_paths.lensFile), content) || content.isEmpty())
        return false;
    const QJsonObject object = QJsonDocument::fromJson(content).object();
    QJsonObject &settings = device->settings;
    // A value of another form would read as a missing key and throw away
    // the profile's working one: it is passed over, as the camera data
    // file's import passes it over.
    const auto copy = [&](const char *key) {
        const QString name = QLatin1String(key);
        const QJsonValue v = object.value(name);
        if (v.isUndefined())
            return false;
        if (!cameradata::usable(name, v)) {
            if (debugLogFlag)
                qDebug() << "-- unusable" << name << "on the card";
            return false;
        }
        settings.insert(name, v);
        return true;
    };
    for (const char *key : {"isHeadCamera", "cameraHeadZStart", "cameraIsFisheye", "cameraSizeX", "cameraSizeY"})
        copy(key);
    // What came before a missing matrix stays in the profile.
    if (!copy("cameraMatrix") || !copy("distortionMatrix"))
        return false;
    for (const char *key : {"inversePerspective", "backgroundAdjust", "mapScale", "cameraScale", "cameraOffsetX",
                            "cameraOffsetY", "cameraResolutionX", "cameraResolutionY"})
        copy(key);
    if (debugLogFlag)
        qDebug() << "-- Success!";
    return true;
}
