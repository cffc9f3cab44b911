#pragma once

// The Tessaly 2 handheld laser over Wi-Fi: G-code text written by the family,
// never streamed, but uploaded as a file over HTTP and started by name. All
// traffic goes through the worker on a thread of its own.

#include "CoreGui/laser/gcode/protocol_gcode.h"
#include "CoreGui/laser/tessaly/protocol_tessaly_worker.h"

class Connection_HTTP_Sync;
class QThread;

inline constexpr int kTessalyRequestWaitMs = 1000;

class Protocol_Tessaly : public Protocol_GCode
{
    Q_OBJECT
public:
    Protocol_Tessaly();
    ~Protocol_Tessaly() override;

    void setConnection(Connection *c) override;
    bool init() override;
    QString name() const override { return QStringLiteral("Tessaly 2"); }
    bool GetTCPPort(quint16 &port) const override;

    // How long a request waits for the worker's result: kTessalyRequestWaitMs
    // for the user. A loaded machine answers late: test programs wait until
    // only a hang ends it, and a test of the bound itself sets the user's.
    static inline int requestWaitMs = kTessalyRequestWaitMs;

    bool isConnected() const override;
    bool isBusy() const override;
    bool canSend() const override;
    float jobProgress() const override;
    bool isPaused() const override;
    bool pause() override;
    bool resume() override;
    bool stop() override;

    // X and Y from the far corner of the bed; Z and U as the caller passed them.
    bool position(float &x, float &y, std::optional<float> &z, std::optional<float> &u) override;
    bool JogXY(float x, float y, float speed, float power, int originType) override;
    bool home(float speed) override;
    bool supportsUserFinish() const override { return true; }
    // Jobs are stored on the machine and started from its list.
    bool supportsControllerFiles() const override { return true; }
    bool supportsBaudRate() const override { return false; }
    bool supportsFire() const override { return false; }
    // Its Z is set by the head itself.
    bool defaultRelativeZ() const override { return false; }
    // The head places every job itself and has no rotary axis.
    bool supportsStartFromModes() const override { return false; }
    bool supportsRotary() const override { return false; }
    bool setUserFinishHere() override;
    bool clearUserOrigin() override;

    QString machineFileType() const override { return QStringLiteral("Tessaly file"); }
    QStringList machineFileFilter() const override;

    // Uploads as "vantor.txt" and runs it; 0 accepted, 2 when the device
    // refused the upload or the run.
    int sendJobData(const QByteArray &data, bool flagA, bool flagB) override;
    // Under the controller job name, else "vantor.txt"; runs it when asked.
    int uploadFile(const QByteArray &data, bool flag, bool runAfter) override;
    bool runControllerFileByName(const QByteArray &name) override;
    bool deleteControllerFileByName(const QByteArray &name) override;
    bool deleteAllControllerFiles() override;
    bool listControllerFiles(QList<TessalyFileEntry> &files, bool flag);
    // The same list in the form every file-keeping controller gives, so the
    // file dock reaches it: names only, the info left empty.
    bool listControllerFiles(QList<ControllerFile> &files, bool flag) override;

    Connection_HTTP_Sync *httpConnection() const { return m_http; }
    ProtocolTessalyWorker *worker() const { return m_worker; }

signals:
    void positionDataNeeded();
    void homeMachine();
    void moveNeeded(float x, float y, float speed, float power, bool absolute);
    void pauseMachine();
    void resumeMachine();
    void stopMachine();
    void uploadFile(const QByteArray &name, const QByteArray *contents);
    void executeFile(const QByteArray &name);
    void deleteFile(const QByteArray &name);
    void deleteAllFiles();
    void getFiles(bool flag);

private:
    bool hasWorker() const;
    bool requestAndWait(ProtocolTessalyWorker::ResultRecord &record, void (Protocol_Tessaly::*signal)());
    // Refused with a message when the name would not reach the device as written.
    bool checkFileName(const QByteArray &name);
    bool upload(const QByteArray &name, const QByteArray &data);
    void report(const QString &text, int level);

    Connection_HTTP_Sync *m_http = nullptr; // not owned
    QThread *m_thread = nullptr;            // child of this protocol
    ProtocolTessalyWorker *m_worker = nullptr; // deleted later as its thread finishes
};
