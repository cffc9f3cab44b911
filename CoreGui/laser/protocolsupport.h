#pragma once

// Small services the protocols share: the network test on connection types,
// a mutex-guarded done flag with its wait, the workers' stop, the failed-transfer sound, the
// libusb error log line, and the dialogs protocols ask for (a plain
// alert box, a yes/no question, the file-name prompt), which the widget layer installs.

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <atomic>
#include <functional>

class Connection;
class QThread;

// UDP (2), TCP (3), the bridge relay (4) and HTTP (7).
bool isNetworkConnectionType(int typeId);
// False for a null connection.
bool isNetworkConnection(const Connection *connection);

class MutexFlag
{
public:
    void set();
    void clear();
    bool isSet() const;

private:
    mutable QMutex m_mutex;
    bool m_flag = false;
};

// The flag at once when set; otherwise polled every 20 ms until it is set or
// the time-out has passed.
bool waitForFlag(const MutexFlag &flag, int timeoutMs);
inline constexpr int kFlagPollMs = 20;

// Stops a worker thread: quit, then waits for it to leave. It is never
// terminated: killed inside a transfer it would leave a lock held or a
// buffer half written for good. Every blocking step of the workers is
// bounded and gives up once quit is set, so the wait ends; one past
// noticeMs is logged.
void stopWorker(QThread *worker, std::atomic<bool> &quit, int noticeMs = 2000);

// Stops a worker that owns a share of everything it touches (a connection's
// transport worker) and takes it: quit, then up to limitMs for it to leave.
// One that is still busy then is let go, never terminated nor waited for
// without end: it is deleted once it ends, and until then writes only to
// what it shares. The caller forgets the worker either way.
inline constexpr int kWorkerReleaseWaitMs = 2000;
void releaseWorker(QThread *worker, std::atomic<bool> &quit, int limitMs = kWorkerReleaseWaitMs);
// Workers let go and not ended yet.
int releasedWorkersRunning();

// Posts the failed-transfer event when the preference asks for the sound.
void playFailedTransferSound();

// The text, a blank and the code, then libusb's text for the code indented
// by three blanks; written whatever the debug-log switch says.
void logLibusbError(const char *message, int code);

// A plain alert box with the main window as parent; non-zero for yes, and
// 0 ("no") when no box can be shown.
using AlertBoxHook = std::function<int(const QString &title, const QString &text, bool yesNo,
                                       int defaultButton)>;
void setAlertBoxHook(AlertBoxHook hook);
int showProtocolAlert(const QString &title, const QString &text, bool yesNo, int defaultButton);

// A warning box with Yes and No; true for yes. Without a box installed the
// answer is no.
using QuestionHook = std::function<bool(const QString &title, const QString &text)>;
void setQuestionHook(QuestionHook hook);
bool askProtocolQuestion(const QString &title, const QString &text);

// The name under which a job is stored in a controller's memory.
struct TargetFilenameRequest
{
    QString title;
    QString label;
    int maxLength = 0;
    QByteArray name; // Latin-1
    bool overwrite = false;
    bool canCheckFiles = true;
};
using TargetFilenameHook = std::function<bool(TargetFilenameRequest &request)>;
void setTargetFilenameHook(TargetFilenameHook hook);
// False (and nothing changed) on cancel or when no dialog is installed.
bool promptTargetFilename(const QString &title, const QString &label, int maxLength,
                          QByteArray &name, bool &overwrite, bool canCheckFiles);
