// The Tessaly protocol: the family's G-code settings for the head, the
// worker thread's start and shutdown, and the request-and-wait operations.

#include "CoreGui/laser/tessaly/protocol_tessaly.h"

#include "CoreGui/laser/connection/connection_http.h"
#include "CoreGui/laser/controllerfile.h"
#include "app/core/appstate.h"
#include "app/core/toolmodel.h"
#include "model/document/laserdevice.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>

namespace {

// Used by sendJobData, and by uploadFile when no controller file name is remembered.
const QByteArray kDefaultJobName = QByteArrayLiteral("vantor.txt");
constexpr quint16 kTessalyPort = 80;
// Bounds only the first wait of the shutdown, before the connection is aborted a second time.
constexpr int kThreadQuitWaitMs = 200;

} // namespace

Protocol_Tessaly::Protocol_Tessaly()
{
    // These replace the values of the G-code base class at construction; init loads the device
    // settings later.
    sMax = 255.0f;
    enableUserFinish = false;
    relativeMode = false;
    relativeZ = false;
    negativeZ = false;
}

Protocol_Tessaly::~Protocol_Tessaly()
{
    if (m_thread) {
        qDebug() << "Shutdown requested";
        // The flag and the abort come before the blocking call below: that call is served only
        // once the worker is back in its event loop, so a request still in progress has to end
        // first.
        if (m_worker)
            m_worker->shutdown = true;
        if (m_http)
            m_http->abort();
        // The connection goes back to the GUI thread, where its owner deletes
        // it, while the worker thread can still run the move.
        if (m_worker && m_thread->isRunning()) {
            // Copied into locals so that the lambda, which runs on the worker thread, doesn't
            // reach into this object.
            Connection_HTTP_Sync *http = m_http;
            QThread *home = thread();
            // Qt lets an object be moved only from the thread it lives in, so the worker thread
            // must do the move itself. Blocking makes sure it is done before quit ends the event
            // loop.
            QMetaObject::invokeMethod(
                m_worker,
                [http, home] {
                    if (http)
                        http->moveToThread(home);
                },
                Qt::BlockingQueuedConnection);
        }
        m_thread->quit();
        m_thread->wait(kThreadQuitWaitMs);
        // Ends a request that kept the worker busy past the first wait.
        if (m_http)
            m_http->abort();
        // Deleting a running QThread ends the program, so this loop has no time limit.
        while (!m_thread->isFinished())
            QThread::msleep(kFlagPollMs);
        // isFinished can turn true slightly before the system thread is gone; this wait joins it.
        m_thread->wait();
        // The thread deleted the worker as it finished.
        m_worker = nullptr;
        delete m_thread;
        m_thread = nullptr;
    }
}

void Protocol_Tessaly::setConnection(Connection *c)
{
    qDebug() << "Setting Tessaly connection to" << c;
    connection = c;
    // The cast is unchecked, so the type id decides: 7 is HTTP. Another type leaves m_http null,
    // and stop then refuses.
    m_http = (c && c->connectionType() == 7) ? static_cast<Connection_HTTP_Sync *>(c) : nullptr;
}

bool Protocol_Tessaly::GetTCPPort(quint16 &port) const
{
    port = kTessalyPort;
    return true;
}

bool Protocol_Tessaly::init()
{
    // Runs on every call, so a repeated init refreshes the settings even though the worker is
    // kept.
    loadDeviceSettings();
    if (!connection)
        return false;
    // A second init keeps the running thread and its connections; connecting again would deliver
    // each request twice. The worker gets its connection only when it is created below, so
    // setConnection has to come before the first init.
    if (m_thread)
        return true;
    qDebug() << "Tessaly init";
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("Tessaly Worker Thread"));
    m_worker = new ProtocolTessalyWorker;
    m_worker->http = m_http;
    // From here the worker's slots run on its own thread. It has no parent, because Qt can't move
    // an object that has one.
    m_worker->moveToThread(m_thread);
    // Deferred deletions are still carried out as a thread finishes, so the worker goes away with
    // its thread and must not be deleted elsewhere.
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    // The connection follows the worker, since network objects must be used on the thread they
    // live in. The destructor brings it back.
    if (m_http)
        m_http->moveToThread(m_thread);

    using W = ProtocolTessalyWorker;
    using P = Protocol_Tessaly;
    // Queued requests return at once, and those that need an answer wait on a record's done flag
    // with a time-out. Blocking ones return only after the slot has run, so the result can be read
    // straight after the emit. A blocking signal must never be emitted from the worker thread: it
    // would wait for itself.
    const auto queued = Qt::QueuedConnection;
    const auto blocking = Qt::BlockingQueuedConnection;
    connect(this, &P::positionDataNeeded, m_worker, &W::fetchPosition, queued);
    connect(this, &P::homeMachine, m_worker, &W::homeMachine, queued);
    connect(this, &P::moveNeeded, m_worker, &W::move, queued);
    connect(this, &P::pauseMachine, m_worker, &W::pauseMachine, queued);
    connect(this, &P::resumeMachine, m_worker, &W::resumeMachine, queued);
    connect(this, &P::stopMachine, m_worker, &W::stopMachine, queued);
    // The overload has to be named because uploadFile is both this signal and a method that takes
    // other arguments.
    connect(this, qOverload<const QByteArray &, const QByteArray *>(&P::uploadFile), m_worker,
            &W::uploadFile, blocking);
    connect(this, &P::executeFile, m_worker, &W::executeFile, blocking);
    connect(this, &P::deleteFile, m_worker, &W::deleteFile, queued);
    connect(this, &P::deleteAllFiles, m_worker, &W::deleteAllFiles, queued);
    connect(this, &P::getFiles, m_worker, &W::getFiles, blocking);
    m_thread->start(QThread::InheritPriority);
    return true;
}

// The running test matters for the blocking signals: with no event loop to run the slot, the emit
// would not return.
bool Protocol_Tessaly::hasWorker() const
{
    return m_thread && m_worker && m_thread->isRunning();
}

bool Protocol_Tessaly::isConnected() const
{
    return m_thread && m_worker && m_worker->connected;
}

bool Protocol_Tessaly::isBusy() const
{
    return m_thread && m_worker && m_worker->busy;
}

bool Protocol_Tessaly::canSend() const
{
    // isConnected has already shown that the worker exists, so it is used without another null
    // test.
    return isConnected() && m_worker->ready;
}

float Protocol_Tessaly::jobProgress() const
{
    // -1 means there is no progress to show, as distinct from a job standing at 0.
    return isConnected() ? m_worker->progress.load() : -1.0f;
}

bool Protocol_Tessaly::isPaused() const
{
    return isConnected() && m_worker->paused;
}

bool Protocol_Tessaly::requestAndWait(ProtocolTessalyWorker::ResultRecord &record,
                                      void (Protocol_Tessaly::*signal)())
{
    // Cleared before the signal goes out. Otherwise the flag left by the previous request would
    // end the wait at once and an old result would be returned.
    record.done.clear();
    (this->*signal)();
    // False covers both a time-out and a refusal; a caller that must tell them apart looks at
    // record.done, as stop does.
    if (!waitForFlag(record.done, requestWaitMs))
        return false;
    return record.result;
}

bool Protocol_Tessaly::pause()
{
    // Only a running job that is not yet paused can be paused; resume asks for the paused state
    // instead.
    if (!isConnected() || !hasWorker() || !m_worker->busy || m_worker->paused)
        return false;
    return requestAndWait(m_worker->pauseRecord, &Protocol_Tessaly::pauseMachine);
}

bool Protocol_Tessaly::resume()
{
    if (!isConnected() || !hasWorker() || !m_worker->busy || !m_worker->paused)
        return false;
    return requestAndWait(m_worker->resumeRecord, &Protocol_Tessaly::resumeMachine);
}

bool Protocol_Tessaly::stop()
{
    // Sent whatever the last status poll said: it is up to a second old, a
    // job just started may not read busy yet, and one lost poll clears the
    // link flag of a head that marks on.
    if (!hasWorker() || !m_http)
        return false;
    // Taken before the request, because the status may change while it waits.
    const bool knownIdle = isConnected() && !m_worker->busy;
    ProtocolTessalyWorker::ResultRecord &record = m_worker->stopRecord;
    if (requestAndWait(record, &Protocol_Tessaly::stopMachine))
        return true;
    // A head that answered while idle had nothing to stop; idle is known
    // only from a poll that reached it.
    return record.done.isSet() && knownIdle && isConnected() && !m_worker->busy;
}

bool Protocol_Tessaly::position(float &x, float &y, std::optional<float> &z,
                                std::optional<float> &u)
{
    if (!isConnected() || !hasWorker())
        return false;
    ProtocolTessalyWorker::PositionRecord &rec = m_worker->position;
    // The position has a record of its own with a success field, so the clear, emit and wait of
    // requestAndWait are repeated here.
    rec.done.clear();
    emit positionDataNeeded();
    if (!waitForFlag(rec.done, requestWaitMs) || !rec.success)
        return false;
    const float bedW = device ? device->width : 0.0f;
    const float bedH = device ? device->height : 0.0f;
    // The machine counts from the opposite corner, so both axes are mirrored: on a bed 400 wide, a
    // reported 150 becomes 250. Without a device the size is 0 and the same report gives -150.
    x = bedW - rec.x;
    y = bedH - rec.y;
    ToolPosition p;
    // Every axis starts out invalid, so one that is not set below is not taken for a real 0.
    p.invalidate();
    p.set(ToolPosition::X, x);
    p.set(ToolPosition::Y, y);
    // Z and U are not read from the machine; a value the caller passed in is stored unchanged.
    if (z)
        p.set(ToolPosition::Z, *z);
    if (u)
        p.set(ToolPosition::U, *u);
    appState().toolModel.state().setPosition(p, Work, this);
    return true;
}

// The head runs its moves beside a job it marks: they wait for its end.
bool Protocol_Tessaly::JogXY(float x, float y, float jogSpeed, float jogPower, int originType)
{
    if (isBusy())
        return false;
    // An originType of 0 asks for a relative move, and every other value for an absolute one. True
    // means the move was queued, not that the head has arrived.
    emit moveNeeded(x, y, jogSpeed, jogPower, originType != 0);
    return true;
}

bool Protocol_Tessaly::home(float)
{
    if (isBusy())
        return false;
    emit homeMachine();
    return true;
}

bool Protocol_Tessaly::setUserFinishHere()
{
    float x = 0.0f, y = 0.0f;
    std::optional<float> z, u;
    // The finish point changes only after a successful query; on failure the earlier one stays in
    // force.
    if (!position(x, y, z, u))
        return false;
    enableUserFinish = true;
    userFinishX = x;
    userFinishY = y;
    saveUserFinish(x, y);
    return true;
}

bool Protocol_Tessaly::clearUserOrigin()
{
    userOriginX = 0.0f;
    userOriginY = 0.0f;
    saveUserOrigin(0.0f, 0.0f);
    return true;
}

QStringList Protocol_Tessaly::machineFileFilter() const
{
    return {QStringLiteral("tsl"), QStringLiteral("txt")};
}

void Protocol_Tessaly::report(const QString &text, int level)
{
    qDebug().noquote() << text;
    if (msgCallback)
        msgCallback->postMessage(text, level);
}

bool Protocol_Tessaly::checkFileName(const QByteArray &name)
{
    // An empty name is refused too, since uploads, starts and listings work by name.
    if (isSafeHttpFileName(name) && !name.isEmpty())
        return true;
    report(QCoreApplication::translate("TessalyProtocol",
                                       "The file name holds a quote or a line break: not sent"),
           2);
    return false;
}

bool Protocol_Tessaly::upload(const QByteArray &name, const QByteArray &data)
{
    if (!hasWorker() || !checkFileName(name))
        return false;
    // The worker gets a pointer to the caller's data instead of a copy. That holds only because
    // the connection is blocking: the data outlives the slot. A queued connection would leave the
    // pointer dangling.
    emit uploadFile(name, &data);
    if (!m_worker->uploadResult) {
        report(QCoreApplication::translate("TessalyProtocol", "Upload failed"), 2);
        return false;
    }
    return true;
}

bool Protocol_Tessaly::runControllerFileByName(const QByteArray &name)
{
    if (!hasWorker() || !checkFileName(name))
        return false;
    emit executeFile(name);
    // Already written by the slot when the blocking emit returns, so no flag or time-out is
    // needed.
    if (!m_worker->executeResult) {
        report(QCoreApplication::translate("TessalyProtocol", "Starting the job failed"), 2);
        return false;
    }
    return true;
}

int Protocol_Tessaly::sendJobData(const QByteArray &data, bool, bool)
{
    // The run is tried only after a successful upload; either failure gives 2.
    if (!upload(kDefaultJobName, data) || !runControllerFileByName(kDefaultJobName))
        return 2;
    return 0;
}

int Protocol_Tessaly::uploadFile(const QByteArray &data, bool flag, bool runAfter)
{
    // The name the last controller upload used, program-wide.
    const QByteArray jobName = appState().lastControllerFileName;
    qDebug() << "UploadLaserFile" << flag << jobName;
    // Upload and start must use the same name, so it is settled once here.
    const QByteArray fileName = jobName.isEmpty() ? kDefaultJobName : jobName;
    if (!upload(fileName, data))
        return 2;
    // Without runAfter the file is only stored and 0 means the upload was accepted.
    if (runAfter && !runControllerFileByName(fileName))
        return 2;
    return 0;
}

bool Protocol_Tessaly::deleteControllerFileByName(const QByteArray &name)
{
    if (!isConnected() || !hasWorker())
        return false;
    // deleteFile carries a name, while requestAndWait takes only signals without arguments, so its
    // steps are written out here. Both delete operations share fileRecord, so they must not
    // overlap.
    ProtocolTessalyWorker::ResultRecord &rec = m_worker->fileRecord;
    rec.done.clear();
    emit deleteFile(name);
    return waitForFlag(rec.done, requestWaitMs) && rec.result;
}

bool Protocol_Tessaly::deleteAllControllerFiles()
{
    if (!isConnected() || !hasWorker())
        return false;
    return requestAndWait(m_worker->fileRecord, &Protocol_Tessaly::deleteAllFiles);
}

bool Protocol_Tessaly::listControllerFiles(QList<TessalyFileEntry> &files, bool flag)
{
    if (!hasWorker())
        return false;
    // Blocking, so the list and its result are complete on the next line.
    emit getFiles(flag);
    // The caller's list is replaced, whatever the result. The clear that follows puts the
    // moved-from list into a known empty state.
    files = std::move(m_worker->fileList);
    m_worker->fileList.clear();
    return m_worker->fileListResult;
}

bool Protocol_Tessaly::listControllerFiles(QList<ControllerFile> &files, bool flag)
{
    QList<TessalyFileEntry> entries;
    // Unlike the overload it calls, this one appends to files, and it passes on entries that
    // arrived even when the result is false.
    const bool ok = listControllerFiles(entries, flag);
    for (const TessalyFileEntry &entry : entries)
        files.append(ControllerFile{entry.first, QByteArray()});
    return ok;
}
