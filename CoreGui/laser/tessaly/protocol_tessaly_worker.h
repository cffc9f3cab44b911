#pragma once

// The Tessaly head's HTTP worker: lives on the protocol's worker thread,
// polls status and job progress, and answers each protocol request with one
// HTTP exchange, keeping what the device said for the GUI thread to read.

#include "CoreGui/laser/protocolsupport.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTimer>

#include <atomic>

class Connection_HTTP_Sync;
struct HttpReply;

using TessalyFileEntry = QPair<QByteArray, QByteArray>; // name, and a field left empty

inline constexpr int kTessalyStatusPollMs = 1000;
inline constexpr int kTessalyProgressPollMs = 500;

class ProtocolTessalyWorker : public QObject
{
    Q_OBJECT
public:
    ProtocolTessalyWorker();
    ~ProtocolTessalyWorker() override;

    struct PositionRecord
    {
        MutexFlag done;
        bool success = false;
        float x = 0.0f, y = 0.0f;
    };
    struct ResultRecord
    {
        MutexFlag done;
        bool result = false;
    };

    std::atomic<bool> connected{false};
    std::atomic<bool> ready{false};
    std::atomic<bool> busy{false};
    // A run the head took that no status poll has reported on yet.
    std::atomic<bool> runTaken{false};
    std::atomic<bool> paused{false};
    std::atomic<float> progress{-1.0f};
    Connection_HTTP_Sync *http = nullptr; // not owned
    PositionRecord position;
    ResultRecord pauseRecord;
    ResultRecord resumeRecord;
    ResultRecord stopRecord;
    ResultRecord fileRecord;
    // Written by the blocking slots; read once the emitting call returned.
    QList<TessalyFileEntry> fileList;
    bool fileListResult = false;
    bool uploadResult = false;
    bool executeResult = false;
    QTimer statusTimer;
    QTimer progressTimer;
    std::atomic<bool> shutdown{false};

    // The reply counts as done: no network error, a 2xx status, and no JSON
    // "success" false in the body.
    static bool accepted(const HttpReply &reply);

signals:
    void positionAvailable(bool success, float x, float y);

public slots:
    void fetchPosition();
    void homeMachine();
    void move(float x, float y, float speed, float power, bool absolute);
    void pauseMachine();
    void resumeMachine();
    void stopMachine();
    void uploadFile(const QByteArray &name, const QByteArray *contents);
    void executeFile(const QByteArray &name);
    void deleteFile(const QByteArray &name);
    void deleteAllFiles();
    void getFiles(bool flag);
    void fetchStatus();
    void fetchProgress();

private:
    bool machineCommand(const char *path, ResultRecord &record);
};
