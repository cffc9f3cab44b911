#pragma once

// The TVK galvo protocol over the controller SDK (libkmx2dllx64.so, loaded
// at run time from the program folder): the card stages it climbs before
// every operation that talks to the card, the board set-up before every job
// and frame, the job output into the SDK's list 1 with its job thread, and
// the machine control (status, pause, resume, stop, frames, ports, focus
// light, external motors).
//
// Everything runs on the GUI thread except the job thread's calls; one
// mutex keeps the card-management calls apart from the job thread's.

#include "CoreGui/laser/galvo/protocol_galvo.h"
#include "CoreGui/laser/galvo/tvk/kmxbinding.h"

#include <QList>
#include <QRecursiveMutex>
#include <QString>

#include <cstdint>
#include <memory>

class Progress;
class Protocol_TVKFiber_Thread;
struct CutSubLayer;

class Protocol_TVKFiber : public Protocol_Galvo
{
    Q_OBJECT
public:
    Protocol_TVKFiber();
    // The thread first, then the card, the SDK and the library.
    ~Protocol_TVKFiber() override;
    // A thread still in an SDK call this long after the quit is logged, and
    // waited for; tests shorten it.
    static inline int stopNoticeMs = 1000;

    bool init() override;
    QString name() const override { return QStringLiteral("TVKFiber"); }
    bool JogXY(float, float, float, float, int) override { return false; }
    QStringList machineFileFilter() const override { return {}; }

    // ---- card state (tvkcontrol.cpp) ----
    bool isConnected() const override;
    bool isBusy() const override;
    // A new job may be started: the card answers and is ready.
    bool canSend() const override;
    float jobProgress() const override;
    float elapsedJobTime() const override;
    bool isPaused() const override;
    bool pause() override;
    bool resume() override;
    // Stops the running job; it then ends without a completion message.
    // True, with nothing sent, when no job runs on a card that answers.
    bool stop() override;
    bool lastJobCutOff() const override;

    // ---- frames ----
    bool frame(const QList<Point2> &points, const FrameOptions &options, float speed, float power,
               bool keepLaserOn, bool wait) override;
    void galvoPrepare() override;
    void galvoSetParams(const QList<Point2> &path, const Point2 &offset) override;
    void galvoStartFrameLoop() override;
    void galvoStopFrameLoop() override;
    void setRedLight(bool on) override;

    // ---- inputs, outputs, motors ----
    bool externalFrameTriggered() override;
    bool externalStartTriggered() override;
    bool externalStopTriggered() override;
    bool isDoorOpen() override;
    int readInputPorts() override;
    bool moveGalvoAxis(GalvoAxisMove &move) override;
    bool galvoAxisValue(int axis, int timeoutMs, int &out) override;
    // The last moved motor's first status flag is clear.
    bool galvoQuery() override;

    // ---- job output (tvkjob.cpp) ----
    bool runGalvoJob(CutPlan &plan, JobOptions &options, QByteArray &out, bool flag,
                     const Point2 &offset) override;
    // The power and pulse settings of one power (percent) into the open list.
    bool setListPower(float power, const CutSubLayer &sub);

    void ResetFieldCorrection() override;
    void RestoreStatusOutputs() override {}
    bool HasFocusLight() const override { return settings.focusLightPortBit != -1; }
    void SetFocusLight(bool on) override;
    bool SupportsAutoLaserSelect() const override { return false; }

    // ---- stages (protocol_tvkfiber.cpp) ----
    // 0 loaded and bound, -2 the program already holds the library (nothing
    // is bound), -1 it could not be loaded or lacks a name the protocol calls.
    virtual int loadKmxLibrary();
    // Unloads the library when this protocol holds it.
    void unloadTvkSdk();
    // The SDK initialised and card 0 acquired and selected.
    bool connectCard();
    // connectCard, then a status read; a lost card is reset.
    bool checkCardStatus();
    // Forgets the card so that the next connectCard acquires it again.
    void releaseCards();
    // Field geometry, correction and laser mode, before every job and frame.
    void setupBoard(bool laserControl, bool redLight);
    // The card's ready and paused flags; false when it cannot be read.
    bool readCardState(bool &ready, bool &paused);
    bool readInputBit(int bit, bool high);
    void setOutputBit(bool on, int bit, bool high);
    bool setOutputBitList(bool on, int bit, bool high);

    static bool isCardErrorCode(uint32_t code);
    // Set by the job thread's calls too; also the SDK's "card not acquired".
    static constexpr uint32_t kNotReady = 0x230000;
    static constexpr uint32_t kAlreadyInitialised = 0x240000;

    // The job thread exists and is running a list, or one is requested.
    bool jobThreadActive() const;

    // The folder the library is loaded from: the program folder, or what a
    // test sets. The file name is fixed.
    static void setLibraryFolder(const QString &folder);
    static QString libraryFolder();
    static QString libraryFileName() { return QStringLiteral("libkmx2dllx64.so"); }
    static bool libraryHeld();

    KmxBinding kmx;
    // Held around the card-management calls and each of the job thread's
    // calls: the SDK's card table must not change under a running call.
    QRecursiveMutex sdkMutex;

    bool libraryLoaded = false;
    bool sdkInitialised = false;
    bool cardReady = false;
    // The start input was read released since the last start it gave: the
    // board reports a level, and one press must be one start.
    bool startInputReleased = false;
    uint32_t statusBase = 0;
    bool correctionLoaded = false;

    bool frameRunning = false;
    Point2 frameOffset;
    QList<Point2> framePath; // mm from the field's corner; x < 0: a blank jump to the negated point
    double axisPosition[2] = {0.0, 0.0}; // steps, the last commanded positions
    int lastMovedAxis = 0;

    std::unique_ptr<Progress> jobProgressDialog;
    int jobProgressMaximum = 0;
    std::unique_ptr<Protocol_TVKFiber_Thread> thread;

    // The waits, named so tests can shorten them.
    int releaseSleepMs = kReleaseSleepMs;
    int frameTraceMs = kFrameTraceMs;
    int busyWaitLimitMs = kBusyWaitLimitMs;
    int progressIntervalMs = kProgressIntervalMs;
    static constexpr int kReleaseSleepMs = 200;
    static constexpr int kFrameTraceMs = 2000;
    static constexpr int kBusyWaitLimitMs = 5000; // a card that never turns idle
    static constexpr int kProgressIntervalMs = 250;

private:
    bool readCardStateImpl(bool &ready, bool &paused);
    bool isBusyImpl();
    // "read_status"; false, a lost card reset, when it fails.
    bool listStatusWord(uint32_t &s);
    // The first word of "get_status" of a card that reports itself present;
    // false, with the card stepped back, otherwise.
    bool presentCardWord(uint32_t &a);
    // Waits in steps while the card is busy, at most busyWaitLimitMs.
    void waitWhileBusy(int stepMs, const char *what);
    bool externalInput(int bit, bool high);
    void writeOutputMask(bool on, int bit, bool high, bool inList, uint32_t &result);
};

Protocol *createTVKFiberProtocol();
