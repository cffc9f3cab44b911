// The protocols' small shared services and the dialog hooks the widget layer
// installs at start-up.

#include "CoreGui/laser/protocolsupport.h"

#include "CoreGui/laser/connection/connection.h"
#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/appprefs.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <memory>

#include <libusb.h>

namespace {

// The answer of a box that could not be shown.
constexpr int kAnswerNo = 0;

// A function-local static is built at the first call, so a hook can be installed from any start-up
// code without depending on the order of static initialisation. It is empty until then, and the
// callers below test for that.
AlertBoxHook &alertHook()
{
    static AlertBoxHook hook;
    return hook;
}

QuestionHook &questionHook()
{
    static QuestionHook hook;
    return hook;
}

TargetFilenameHook &filenameHook()
{
    static TargetFilenameHook hook;
    return hook;
}

} // namespace

bool isNetworkConnectionType(int typeId)
{
    return typeId == 2 || typeId == 3 || typeId == 4 || typeId == 7;
}

bool isNetworkConnection(const Connection *connection)
{
    return connection && isNetworkConnectionType(connection->connectionType());
}

// The mutex does more than guard the bool: whatever a thread wrote before set() is visible to a
// thread that then sees isSet() return true. A result stored before the flag is set can therefore
// be read without a lock of its own.
void MutexFlag::set()
{
    QMutexLocker lock(&m_mutex);
    m_flag = true;
}

void MutexFlag::clear()
{
    QMutexLocker lock(&m_mutex);
    m_flag = false;
}

bool MutexFlag::isSet() const
{
    QMutexLocker lock(&m_mutex);
    return m_flag;
}

bool waitForFlag(const MutexFlag &flag, int timeoutMs)
{
    if (flag.isSet())
        return true;
    QElapsedTimer timer;
    timer.start();
    // The time is tested before each sleep, so the wait can overrun by about one poll. With 50 ms
    // the sleeps end near 20, 40 and 60 ms.
    while (timer.elapsed() < timeoutMs) {
        QThread::msleep(kFlagPollMs);
        if (flag.isSet())
            return true;
    }
    // One last look, which is also the answer when the time-out is zero or negative and the loop
    // never runs.
    return flag.isSet();
}

void stopWorker(QThread *worker, std::atomic<bool> &quit, int noticeMs)
{
    // Must be set before the wait, since the flag is what makes the worker leave.
    quit = true;
    if (worker->wait(unsigned(noticeMs)))
        return;
    qWarning("Worker thread still busy after %d ms; waiting for it to end", noticeMs);
    // This wait has no limit. The thread has ended when the function returns, and the caller still
    // owns the object.
    worker->wait();
}

namespace {

std::atomic<int> s_releasedRunning{0};

} // namespace

void releaseWorker(QThread *worker, std::atomic<bool> &quit, int limitMs)
{
    if (!worker)
        return;
    quit = true;
    // A negative limit is raised to 0 first; cast directly, -1 would become 4294967295 and the
    // wait would be practically endless.
    if (worker->wait(unsigned(std::max(limitMs, 0)))) {
        delete worker;
        return;
    }
    qWarning("Worker thread still busy after %d ms; let go, to be deleted when it ends", limitMs);
    // Counted before the reap is connected, so its decrement can't come first.
    ++s_releasedRunning;
    // Deleted exactly once, by whichever comes first: its end signal, or
    // the check below for an end that came before the signal was joined.
    auto claimed = std::make_shared<std::atomic<bool>>(false);
    auto reap = [worker, claimed] {
        // The exchange returns the old value: the first caller gets false and goes on, a second
        // gets true and leaves the deleted worker alone. The shared pointer keeps the flag alive
        // for both copies of the lambda.
        if (claimed->exchange(true))
            return;
        // The finished signal is emitted shortly before the thread has really ended, and a QThread
        // must not be destroyed while it runs, so the wait covers that gap.
        worker->wait();
        delete worker;
        --s_releasedRunning;
    };
    // Without an application nothing delivers the signal; the worker is then
    // left to the end of the process.
    if (QObject *context = QCoreApplication::instance())
        QObject::connect(worker, &QThread::finished, context, reap, Qt::QueuedConnection);
    // Tested after the connect on purpose: an end that fell between the failed wait and the
    // connect sends no signal here, and the worker would never be deleted.
    if (worker->isFinished())
        reap();
}

int releasedWorkersRunning()
{
    return s_releasedRunning.load();
}

void playFailedTransferSound()
{
    const AppPrefs *prefs = appState().prefs;
    if (prefs && prefs->playFailedTransferSound)
        LaserEvent::post(TransferFailed);
}

void logLibusbError(const char *message, int code)
{
    // A null message becomes empty text, so the code is still logged.
    qDebug().noquote() << QString::fromUtf8(message ? message : "") + QLatin1Char(' ') +
                              QString::number(code);
    qDebug().noquote() << QStringLiteral("   ") + QString::fromUtf8(libusb_strerror(code));
}

void setAlertBoxHook(AlertBoxHook hook) { alertHook() = std::move(hook); }

int showProtocolAlert(const QString &title, const QString &text, bool yesNo, int defaultButton)
{
    // Calling an empty std::function throws, so a missing box is answered here.
    if (!alertHook())
        return kAnswerNo;
    return alertHook()(title, text, yesNo, defaultButton);
}

void setQuestionHook(QuestionHook hook) { questionHook() = std::move(hook); }

bool askProtocolQuestion(const QString &title, const QString &text)
{
    return questionHook() && questionHook()(title, text);
}

void setTargetFilenameHook(TargetFilenameHook hook) { filenameHook() = std::move(hook); }

bool promptTargetFilename(const QString &title, const QString &label, int maxLength,
                          QByteArray &name, bool &overwrite, bool canCheckFiles)
{
    if (!filenameHook())
        return false;
    // The dialog works on a copy of the name and the overwrite choice. They are copied back only
    // after it is accepted, which leaves the caller's values alone on cancel.
    TargetFilenameRequest request{title, label, maxLength, name, overwrite, canCheckFiles};
    if (!filenameHook()(request))
        return false;
    name = request.name;
    overwrite = request.overwrite;
    return true;
}
