// The Tessaly worker's requests: the endpoint of each, its query items and
// what is kept of the reply.

#include "CoreGui/laser/tessaly/protocol_tessaly_worker.h"

#include "CoreGui/laser/powerpercent.h"
#include "CoreGui/laser/connection/connection_http.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QXmlStreamReader>

namespace {

using Params = QMap<QByteArray, QByteArray>;

// A body that is not JSON, or whose top level is not an object, gives an empty object here.
// Lookups in it yield their defaults, so a garbled reply reads as "success" false with zero
// coordinates instead of raising an error of its own.
QJsonObject bodyObject(const HttpReply &r)
{
    return QJsonDocument::fromJson(r.body).object();
}

// Judges the transfer alone, not what the device said. Callers that need the device's verdict
// still have to look at "success" in the body or go through accepted().
bool networkFailed(const HttpReply &r)
{
    return !r.finished || r.error != QNetworkReply::NoError;
}

QByteArray fixed(float v, int decimals)
{
    // Negative zero compares equal to 0.0f, so the assignment drops its sign. move() negates its
    // coordinates, which turns a plain 0 into -0.0.
    if (v == 0.0f)
        v = 0.0f; // no "-0.00"
    return QByteArray::number(double(v), 'f', decimals);
}

} // namespace

ProtocolTessalyWorker::ProtocolTessalyWorker()
{
    qDebug() << "Worker constructor";
    // The timers are members, and moving a QObject to another thread takes only its children
    // along. Without a parent they would stay behind and fire on the thread that built the worker.
    statusTimer.setParent(this);
    progressTimer.setParent(this);
    statusTimer.setInterval(kTessalyStatusPollMs);
    progressTimer.setInterval(kTessalyProgressPollMs);
    connect(&statusTimer, &QTimer::timeout, this, &ProtocolTessalyWorker::fetchStatus);
    connect(&progressTimer, &QTimer::timeout, this, &ProtocolTessalyWorker::fetchProgress);
    // The first polls come one interval later, after 1000 ms and 500 ms. Until then the flags keep
    // their initial false and progress its -1.
    statusTimer.start();
    progressTimer.start();
}

ProtocolTessalyWorker::~ProtocolTessalyWorker()
{
    qDebug() << "Worker destructor";
    statusTimer.stop();
    progressTimer.stop();
    // Members, not children: keep the parent from deleting them a second time.
    statusTimer.setParent(nullptr);
    progressTimer.setParent(nullptr);
}

bool ProtocolTessalyWorker::accepted(const HttpReply &reply)
{
    if (!reply.succeeded())
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(reply.body);
    // Only an explicit false refuses. {"success":false} gives false, while a plain text body, an
    // object without the key, or a "success" that is not a boolean passes on the strength of the
    // HTTP status.
    if (doc.isObject() && doc.object().contains(QStringLiteral("success")))
        return doc.object().value(QStringLiteral("success")).toBool(true);
    return true;
}

void ProtocolTessalyWorker::fetchStatus()
{
    if (shutdown) {
        qDebug() << "Fetch Status but shutting down";
        return;
    }
    // Without a connection object the flags keep their last values; nothing is reset here.
    if (!http)
        return;
    const HttpReply r = http->get("status");
    if (networkFailed(r)) {
        qDebug() << "Got an error"
                 << QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(r.error)
                 << r.errorString;
        // The link flag goes last: a reader that sees it has the other
        // flags of the same poll. A run the head took stays busy: no poll
        // has reported its end.
        ready = false;
        busy = runTaken.load();
        paused = false;
        connected = false;
        return;
    }
    const QJsonObject o = bodyObject(r);
    const QJsonObject v = o.value(QStringLiteral("value")).toObject();
    ready = v.value(QStringLiteral("isReady")).toBool();
    // An answered poll overrides the busy state that executeFile() set on its own, and a reply
    // without "isBusy" reads as idle.
    busy = v.value(QStringLiteral("isBusy")).toBool();
    runTaken = false; // this poll was asked after the run was taken
    paused = v.value(QStringLiteral("isPause")).toBool();
    // The device's own "success" decides, not the mere fact that it answered. It is stored last
    // here too, for the same readers as in the failed branch.
    connected = o.value(QStringLiteral("success")).toBool();
}

void ProtocolTessalyWorker::fetchProgress()
{
    if (shutdown) {
        qDebug() << "Fetch Progress but shutting down";
        return;
    }
    if (!http)
        return;
    const HttpReply r = http->get("progress");
    if (networkFailed(r)) {
        progress = -1.0f;
        return;
    }
    const QJsonObject o = bodyObject(r);
    const QJsonObject v = o.value(QStringLiteral("value")).toObject();
    // Progress needs both a successful reply and a job at work. In all other cases it becomes -1,
    // as it does when the number is missing, so a reader can tell "no job" from a job at 0.
    if (o.value(QStringLiteral("success")).toBool() && v.value(QStringLiteral("isWorking")).toBool())
        progress = float(v.value(QStringLiteral("progress")).toDouble(-1.0));
    else
        progress = -1.0f;
}

void ProtocolTessalyWorker::fetchPosition()
{
    // Lowering the flag first keeps a waiter from taking the previous answer for this one. The
    // flag is raised after the last field is written and on failure too, so a waiter is released
    // even without a connection, with success false and 0, 0.
    position.done.clear();
    bool success = false;
    float x = 0.0f, y = 0.0f;
    if (http) {
        const HttpReply r = http->get("pos");
        qDebug().noquote() << "Position" << r.body;
        if (!networkFailed(r)) {
            const QJsonObject o = bodyObject(r);
            const QJsonObject v = o.value(QStringLiteral("value")).toObject();
            success = o.value(QStringLiteral("success")).toBool();
            x = float(v.value(QStringLiteral("x")).toDouble());
            y = float(v.value(QStringLiteral("y")).toDouble());
        }
    }
    position.success = success;
    position.x = x;
    position.y = y;
    position.done.set();
}

void ProtocolTessalyWorker::homeMachine()
{
    if (http)
        http->get("motor-init");
}

void ProtocolTessalyWorker::move(float x, float y, float speed, float power, bool absolute)
{
    if (!http)
        return;
    Params p;
    // Power and speed go out with one decimal, coordinates with two. A move to x 10, y -5.5 is
    // sent as x=-10.00 and y=5.50; the sign flip applies to absolute and relative moves alike.
    p.insert("p", fixed(heldPowerPercent(power), 1));
    p.insert("s", fixed(speed, 1));
    // The head's own axes run the other way.
    p.insert("x", fixed(-x, 2));
    p.insert("y", fixed(-y, 2));
    http->get(absolute ? "motor-moveto" : "motor-move", p);
}

bool ProtocolTessalyWorker::machineCommand(const char *path, ResultRecord &record)
{
    // Clears the done flag but leaves raising it to the caller. That gives pauseMachine() and
    // resumeMachine() room to update the paused flag before a waiter wakes and reads it.
    record.done.clear();
    bool success = false;
    if (http) {
        const HttpReply r = http->get(path);
        qDebug().noquote() << path << r.body;
        success = !networkFailed(r) && bodyObject(r).value(QStringLiteral("success")).toBool();
    }
    record.result = success;
    return success;
}

void ProtocolTessalyWorker::pauseMachine()
{
    // Sets the flag at once instead of leaving it to the next status poll. A refused pause leaves
    // it as it was.
    if (machineCommand("pause", pauseRecord))
        paused = true;
    pauseRecord.done.set();
}

void ProtocolTessalyWorker::resumeMachine()
{
    if (machineCommand("resume", resumeRecord))
        paused = false;
    resumeRecord.done.set();
}

void ProtocolTessalyWorker::stopMachine()
{
    // Busy and paused are not touched, whatever the reply; the next answered status poll brings
    // them up to date.
    machineCommand("stop", stopRecord);
    stopRecord.done.set();
}

void ProtocolTessalyWorker::uploadFile(const QByteArray &name, const QByteArray *contents)
{
    // Set before the early return, so a missing connection or null contents reads as a failed
    // upload and not as the result of an earlier one. The contents are used through the caller's
    // pointer and must stay alive until this slot returns.
    uploadResult = false;
    if (!http || !contents)
        return;
    const HttpReply r = http->postFile("upload", name, *contents);
    qDebug().noquote() << "Upload" << r.body;
    uploadResult = accepted(r);
}

void ProtocolTessalyWorker::executeFile(const QByteArray &name)
{
    executeResult = false;
    if (!http)
        return;
    // Only the name varies; the placement, scale and repeat items are sent with fixed values.
    const Params p = {{"dz", "0"},       {"height", "0"}, {"name", name},   {"offset_x", "0"},
                      {"offset_y", "0"}, {"ref_x", "0"},  {"ref_y", "0"},   {"repeat", "1"},
                      {"rotate", "0"},   {"rp", "100"},   {"rs", "100"},    {"scale", "1"}};
    const HttpReply r = http->get("g-v", p);
    qDebug().noquote() << "ExecuteLaserFile" << r.body;
    executeResult = accepted(r);
    // Busy at once: the last poll is up to a second old, and moves, Home and
    // another run must not reach a head that marks.
    if (executeResult) {
        // If the next poll fails, fetchStatus() copies this into busy, so the run stays busy while
        // connected turns false. The first answered poll clears it, and from then on "isBusy"
        // alone counts.
        runTaken = true;
        busy = true;
    }
}

void ProtocolTessalyWorker::deleteFile(const QByteArray &name)
{
    // The same record serves deleteAllFiles(), so one deletion must be finished and read before
    // the next is asked for.
    fileRecord.done.clear();
    bool ok = false;
    if (http) {
        const HttpReply r = http->get("delete-uploads", Params{{"file", name}});
        qDebug().noquote() << "Deletion" << name << r.body;
        ok = accepted(r);
    }
    fileRecord.result = ok;
    fileRecord.done.set();
}

void ProtocolTessalyWorker::deleteAllFiles()
{
    // The protocol cleared the done flag before asking.
    bool ok = false;
    // The request is the one deleteFile() sends, without the "file" item. An empty name must
    // therefore not be mistaken for a single deletion.
    if (http) {
        const HttpReply r = http->get("delete-uploads");
        qDebug().noquote() << "Deletion all" << r.body;
        ok = accepted(r);
    }
    fileRecord.result = ok;
    fileRecord.done.set();
}

void ProtocolTessalyWorker::getFiles(bool flag)
{
    Q_UNUSED(flag)
    fileList.clear();
    // Stays false through each early return below, which lets a reader tell a failed listing from
    // a device that holds no files.
    fileListResult = false;
    if (!http)
        return;
    const HttpReply r = http->get("list-uploads");
    qDebug().noquote() << "List Uploads:" << r.body;
    if (networkFailed(r))
        return;
    // The device may answer with markup or with JSON; the first byte decides. A body with leading
    // white space is taken for JSON.
    if (r.body.startsWith('<')) {
        QXmlStreamReader xml(r.body);
        if (!xml.readNextStartElement() || xml.name() != QLatin1String("ul"))
            return;
        while (!xml.atEnd()) {
            xml.readNext();
            // Child elements are included, so <li><a>part1</a></li> gives "part1" just as a bare
            // <li>part1</li> does.
            if (xml.isStartElement() && xml.name() == QLatin1String("li"))
                fileList.append({xml.readElementText(QXmlStreamReader::IncludeChildElements).toUtf8(),
                                 QByteArray()});
        }
        // Markup that breaks off halfway has already yielded some names. They are dropped so that
        // a partial list is not shown as complete.
        if (xml.hasError()) {
            fileList.clear();
            return;
        }
        fileListResult = true;
        return;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(r.body);
    if (!doc.isObject())
        return;
    const QJsonObject o = doc.object();
    if (o.contains(QStringLiteral("value"))) {
        const QJsonValue v = o.value(QStringLiteral("value"));
        if (!v.isArray())
            return;
        for (const QJsonValue &e : v.toArray())
            fileList.append({e.toString().toUtf8(), QByteArray()});
        fileListResult = true;
    } else {
        // An object without "value" lists nothing, and counts as a good, empty listing only when
        // "msgCode" is the number 0. A code of another type falls back to -1 and fails.
        const QJsonValue code = o.value(QStringLiteral("msgCode"));
        fileListResult = !code.isUndefined() && code.toDouble(-1) == 0;
    }
}
