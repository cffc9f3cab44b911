// The card services of the Faelite 2 / Core and Faelite Pro: file read and
// write through the console, the safe replace, the job list, the focus
// offset and the camera calibration kept on the card.

#include "CoreGui/laser/faelite/faelitecard.h"

#include "CoreGui/laser/controllerfile.h"
#include "CoreGui/laser/gcode/gcodecapture.h"
#include "CoreGui/laser/gcode/protocol_gcode_base.h"
#include "CoreGui/laser/gcode/protocol_gcode_thread.h"
#include "app/core/debuglog.h"
#include "model/document/laserdevice.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <charconv>
#include <cstdlib>

namespace faelitecard {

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

QString cardText(const char *message)
{
    return QCoreApplication::translate("FaeliteProtocol", message);
}

bool command(Protocol_GCode_Base &protocol, const QByteArray &line)
{
    return protocol.sendCommand(line.constData(), true);
}

void post(Protocol_GCode_Base &protocol, const QString &message)
{
    if (protocol.msgCallback)
        protocol.msgCallback->postMessage(message, 2);
}

bool readFile(Protocol_GCode_Base &protocol, const CardPaths &paths, const QString &name,
              QByteArray &out)
{
    bool sent = false;
    // The raw command brings the line end.
    const QByteArray reply =
        captureReply(protocol, paths.readPrefix + name.toUtf8(), true, &sent);
    // A command that never left printed nothing.
    if (!sent || reply.startsWith("File not found:"))
        return false;
    out = reply;
    return true;
}

QByteArray hexTransfer(const QByteArray &bytes) { return bytes.toHex() + '\x1a'; }

bool transferSurvived(Protocol_GCode_Base &protocol)
{
    Protocol_GCode_Thread *thread = protocol.streamThread;
    if (!thread)
        return false;
    // Also ends when the link goes: neither the answer nor the end of the
    // transfer would come then.
    while (protocol.isConnected() && !protocol.connectedReady.load() && thread->progress.load() < 1.0f) {
        answerWindow();
        QThread::msleep(kStepMs);
    }
    return protocol.isConnected() && !answeredWithError(protocol);
}

bool settle(Protocol_GCode_Base &protocol, const CardState &state)
{
    for (int i = 0; i < state.settleSteps && protocol.isConnected(); ++i) {
        answerWindow();
        QThread::msleep(kStepMs);
    }
    return protocol.isConnected() && !answeredWithError(protocol);
}

bool sendFile(Protocol_GCode_Base &protocol, const CardState &state, const QByteArray &line,
              const QByteArray &bytes, const QString &commandFailedText)
{
    if (!protocol.sendCommandWithTimeout(line + '\n', true)) {
        post(protocol, commandFailedText);
        return false;
    }
    if (!protocol.sendCommandWithTimeout(hexTransfer(bytes), true) && !transferSurvived(protocol)) {
        post(protocol, cardText("Upload failed"));
        return false;
    }
    if (!settle(protocol, state)) {
        post(protocol, cardText("Upload failed"));
        return false;
    }
    // One empty line, so the console starts the next command afresh.
    protocol.sendCommandWithTimeout(QByteArrayLiteral("\n"), true);
    return true;
}

bool uploadFile(Protocol_GCode_Base &protocol, const CardPaths &paths, const CardState &state,
                const QString &name, const QByteArray &bytes)
{
    const StatusPollSuppression quiet(protocol);
    QThread::msleep(kCaptureSettleMs);
    return sendFile(protocol, state, paths.uploadPrefix + name.toUtf8(), bytes,
                    cardText("VT: Upload failed"));
}

bool replaceFile(Protocol_GCode_Base &protocol, const QByteArray &fresh, const QByteArray &target,
                 const QString &deleteFailedText, const QString &moveFailedText)
{
    // The console's "mv" does not overwrite, so the old file must go first;
    // it goes aside rather than away until the fresh one is in.
    const QByteArray aside = target + ".bak";
    bool keptAside = command(protocol, "mv " + target + ' ' + aside);
    if (!keptAside && command(protocol, "rm " + aside)) {
        // A copy left by an update that was cut short.
        keptAside = command(protocol, "mv " + target + ' ' + aside);
    }
    if (!command(protocol, "mv " + fresh + ' ' + target)) {
        if (keptAside && !command(protocol, "mv " + aside + ' ' + target) && debugLogFlag)
            qDebug() << "the old file stays as" << aside;
        post(protocol, moveFailedText);
        return false;
    }
    if (keptAside && !command(protocol, "rm " + aside))
        post(protocol, deleteFailedText);
    return true;
}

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

// ---- focus offset ----

bool readFocusZOffset(Protocol_GCode_Base &protocol, const CardPaths &paths, CardState &state,
                      float &offset)
{
    offset = 0.0f;
    if (!state.focusOffsetStale) {
        if (protocol.device)
            offset = float(protocol.device->settings.value(QStringLiteral("CalibrationZOffset")).toDouble(0.0));
        return true;
    }
    if (!protocol.isConnected() || protocol.isBusy())
        return false;
    QByteArray content;
    if (!readFile(protocol, paths, QString::fromLatin1(paths.focusFile), content) || content.isEmpty())
        return false;
    const QJsonObject object = QJsonDocument::fromJson(content).object();
    const QJsonValue value = object.value(QStringLiteral("CalibrationZOffset"));
    if (value.isUndefined())
        return false;
    offset = float(value.toDouble());
    if (protocol.device)
        protocol.device->setSettingFloat("CalibrationZOffset", offset);
    state.focusOffsetStale = false;
    return true;
}

bool writeFocusZOffset(Protocol_GCode_Base &protocol, const CardPaths &paths, CardState &state,
                       float offset)
{
    if (protocol.device) {
        protocol.device->setSettingFloat("CalibrationZOffset", offset);
        state.focusOffsetStale = false;
    }
    const QJsonObject object{{QStringLiteral("CalibrationZOffset"), jsonFloat(offset)}};
    const QByteArray content = QJsonDocument(object).toJson(QJsonDocument::Indented);
    protocol.sendCommandWithTimeout(QByteArrayLiteral("\n"), true);
    return uploadFile(protocol, paths, state, QString::fromLatin1(paths.focusFile), content);
}

// ---- camera calibration ----

const QList<const char *> &cameraKeys()
{
    static const QList<const char *> keys{
        "isHeadCamera",   "cameraHeadZStart", "cameraIsFisheye",    "cameraSizeX",
        "cameraSizeY",    "cameraMatrix",     "distortionMatrix",   "inversePerspective",
        "backgroundAdjust", "mapScale",       "cameraScale",        "cameraOffsetX",
        "cameraOffsetY",  "cameraResolutionX", "cameraResolutionY"};
    return keys;
}

QByteArray cameraFileText(Protocol_GCode_Base &protocol)
{
    // Written by hand: a JSON object of Qt's keeps its keys sorted, and the
    // machine's file has them in the profile's order.
    QByteArray out = "{\n";
    bool first = true;
    if (protocol.device) {
        const QJsonObject &settings = protocol.device->settings;
        for (const char *key : cameraKeys()) {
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

bool writeCameraCalibration(Protocol_GCode_Base &protocol, const CardPaths &paths,
                            const CardState &state)
{
    if (debugLogFlag)
        qDebug() << "attempting write to card";
    if (!protocol.isConnected() || protocol.isBusy() || !protocol.device)
        return false;
    const QByteArray content = cameraFileText(protocol);
    protocol.sendCommandWithTimeout(QByteArrayLiteral("\n"), true);
    // The upload has told the user what went wrong; the caller learns it too.
    if (!uploadFile(protocol, paths, state, QString::fromLatin1(paths.lensFile), content))
        return false;
    if (debugLogFlag)
        qDebug() << "-- Success!";
    return true;
}

bool readCameraCalibration(Protocol_GCode_Base &protocol, const CardPaths &paths)
{
    if (debugLogFlag)
        qDebug() << "attempting restore from card";
    if (!protocol.isConnected() || protocol.isBusy() || !protocol.device)
        return false;
    QByteArray content;
    if (!readFile(protocol, paths, QString::fromLatin1(paths.lensFile), content) || content.isEmpty())
        return false;
    const QJsonObject object = QJsonDocument::fromJson(content).object();
    QJsonObject &settings = protocol.device->settings;
    const auto copy = [&](const char *key) {
        const QJsonValue v = object.value(QLatin1String(key));
        if (v.isUndefined())
            return false;
        settings.insert(QLatin1String(key), v);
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

} // namespace faelitecard
