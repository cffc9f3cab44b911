#pragma once

// The Faelite machines: the Faelite 1 (A3 and A4 beds) on GRBL, and the
// Faelite 2 / Core and Faelite Pro on their own Smoothieware-based firmware
// with a memory card, a buzzer and a Z axis; the Pro also has a network
// camera, pause and resume of its own and job files on its card.

#include "CoreGui/laser/faelite/faelitecard.h"
#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"

class Protocol_Faelite : public Protocol_GRBL
{
    Q_OBJECT
public:
    Protocol_Faelite();
    ~Protocol_Faelite() override;

    QString name() const override = 0;
    void setConnection(Connection *c) override;
    bool supportsRotaryAxis(int axis) const override { return axis == 1; }
    bool supportsGCodeClustering() const override { return false; }
    bool offersJogCommandOption() const override { return false; }
};

class Protocol_Faelite1A3 : public Protocol_Faelite
{
    Q_OBJECT
public:
    Protocol_Faelite1A3();
    ~Protocol_Faelite1A3() override;
    QString name() const override { return QStringLiteral("Faelite 1 A3"); }
};

class Protocol_Faelite1A4 : public Protocol_Faelite
{
    Q_OBJECT
public:
    Protocol_Faelite1A4();
    ~Protocol_Faelite1A4() override;
    QString name() const override { return QStringLiteral("Faelite 1 A4"); }
};

// What both card machines do with their memory card; only the paths differ.
// Every service runs in the calling (GUI) thread and talks through the
// stream thread.
class Protocol_FaeliteCard : public Protocol_GCode
{
    Q_OBJECT
public:
    explicit Protocol_FaeliteCard(const faelitecard::CardPaths &paths);
    ~Protocol_FaeliteCard() override;

    bool supportsBaudRate() const override { return false; }
    bool supportsGCodeClustering() const override { return true; }
    bool supportsAirAssistPower() const override { return true; }

    // A card file's printout; false, and text untouched, when the card has
    // no such file or the command never left.
    bool readCardFile(const QString &name, QByteArray &text);
    // False when the command or the transfer failed or the link went (the
    // reason is posted).
    bool uploadCardFile(const QString &name, const QByteArray &bytes);
    // The focus calibration offset: from the card the first time, then from
    // the device setting "CalibrationZOffset".
    bool readFocusZOffset(float &offset);
    bool writeFocusZOffset(float offset);
    // The camera calibration in the card's lens file.
    bool writeCameraCalibration();
    bool readCameraCalibration();
    // The indented JSON object of those camera keys the device's "Settings"
    // hold, in the profile's order.
    QByteArray cameraFileText() const;

    // The first focus read after the protocol is made goes to the card.
    bool focusOffsetStale = true;
    // The settle after a transfer, in 100 ms steps (tests shorten it).
    int settleSteps = 20;

protected:
    // A card message in the user's language.
    static QString cardText(const char *message);
    // Posts at level 2, the level of every card message.
    void postCardMessage(const QString &text);
    // One console command; the raw command adds the line end. True when the
    // console accepted it.
    bool cardCommand(const QByteArray &line);
    // The transfer of one file for callers that already keep the status
    // poll out: the command, the hexadecimal text ended by 0x1A, and the
    // settle. commandFailedText is posted when the command is refused.
    // Every transfer holds a TransferWait from its first line to its
    // settle: its waits run the window's events.
    bool sendCardFile(const QByteArray &command, const QByteArray &bytes,
                      const QString &commandFailedText);
    // True, with a message, while another transfer waits: nothing may
    // start inside its wait.
    bool transferRefused();
    // After a send with waiting that did not succeed: waits while the
    // transfer runs; false when it ended with an error or the link went.
    bool transferSurvived();
    // Waits the settle time, answering the window meanwhile; false when the
    // link went or the transfer's answer was an error.
    bool settleAfterTransfer();
    // Moves fresh over target. The old target goes aside first and comes
    // back when the move is refused, so the card always keeps one of them.
    // Posts moveFailedText and answers false when the fresh file could not
    // be put in place; posts deleteFailedText when the old copy stays behind.
    bool replaceCardFile(const QByteArray &fresh, const QByteArray &target,
                         const QString &deleteFailedText, const QString &moveFailedText);
    // False, with a message, for an empty firmware image.
    bool firmwareGiven(const QByteArray &firmware);

private:
    const faelitecard::CardPaths &m_paths;
};

class Protocol_Faelite2 : public Protocol_FaeliteCard
{
    Q_OBJECT
public:
    Protocol_Faelite2();
    ~Protocol_Faelite2() override;

    QString name() const override { return QStringLiteral("Faelite 2 / Core"); }
    // It finishes the buffered moves before it pauses.
    bool supportsFastPausing() const override { return false; }
    void setConnection(Connection *c) override;
    // The machine has its Z: the profile cannot switch it off.
    void setDevice(LaserDevice *d) override;
    bool reportsBaudRate() const override { return false; }
    bool rawCommandNeedsNewline() const override { return true; }
    bool supportsRotaryAxis(int axis) const override { return axis == 1; }
    bool supportsReadSimParams() const override { return true; }
    bool readSimParams(SimSettings &settings) override;
    Protocol_GCode_Thread *createStreamThread() override;

    QByteArray homeCommand() const override;
    QByteArray abortCommand() const override { return QByteArray(1, '\x18'); }
    QByteArray toolCommand(bool on, bool dynamic) const override;
    QByteArray airCommand(bool on) const override;
    QByteArray positionQueryCommand() const override { return QByteArrayLiteral("G21\n?\n"); }
    QByteArray statusQueryCommand() const override { return QByteArrayLiteral("G21\n?\n"); }
    QByteArray pauseCommand() const override;
    QByteArray resumeCommand() const override;
    QByteArray finishMoveCommand(int startFromMode) override;

    // Uploads the firmware and, when not empty, the calibration and
    // configuration files, puts them in place and resets the controller.
    bool updateFirmware(const QByteArray &firmware, const QByteArray &calibration,
                        const QByteArray &configuration);
};

class Protocol_Faelite3 : public Protocol_FaeliteCard
{
    Q_OBJECT
public:
    Protocol_Faelite3();
    // Stops the camera stream it started.
    ~Protocol_Faelite3() override;

    QString name() const override { return QStringLiteral("Faelite Pro"); }
    void setConnection(Connection *c) override;
    void setDevice(LaserDevice *d) override;
    void loadDeviceSettings() override;
    bool reportsBaudRate() const override { return false; }
    bool rawCommandNeedsNewline() const override { return true; }
    bool supportsRotaryAxis(int axis) const override { return axis == 1; }
    bool supportsReadSimParams() const override { return true; }
    bool readSimParams(SimSettings &settings) override;
    Protocol_GCode_Thread *createStreamThread() override;

    QByteArray homeCommand() const override { return QByteArrayLiteral("M23 /system/on_boot.gcode\n"); }
    QByteArray abortCommand() const override { return QByteArrayLiteral("M25\n"); }
    QByteArray toolCommand(bool on, bool dynamic) const override;
    QByteArray airCommand(bool on) const override;
    QByteArray positionQueryCommand() const override { return QByteArrayLiteral("?\n"); }
    QByteArray statusQueryCommand() const override { return QByteArrayLiteral("?\n"); }
    QByteArray pauseCommand() const override { return QByteArrayLiteral("M600\n"); }
    QByteArray resumeCommand() const override { return QByteArrayLiteral("M601\n"); }
    bool pausesWithLines() const override { return true; }
    QByteArray finishMoveCommand(int startFromMode) override;
    void writePreamble(const QList<Shape *> &items, int startFromMode, QByteArray &out) override;

    // The machine reports its own pause ("MSTA" PAUSED); the commands wait
    // for the firmware's answer. While the program streams a job (which
    // keeps other commands out), the pause and resume go between its lines,
    // and the stream tells whether it is paused.
    bool isPaused() const override;
    bool pause() override;
    bool resume() override;
    // An upload that runs its job after is part of the job: a stop during
    // it takes the run back (said; the file is stored whole) and a pause is
    // refused, as the job has not begun.
    bool stop() override;
    // A job the program queued on the card ("M23": a run by name or index,
    // an upload's run, Home's boot program, a console line) plays on the
    // machine with no stream: the machine reads busy from the start order
    // until a status report's state reads Idle (also while PAUSED), a Stop
    // or a lost link. The hold asks for the reports, poll or not, and ends
    // with a word when the card stops answering them.
    bool isBusy() const override;
    bool sendCommand(const char *text, bool wait) override;
    bool home(float speed) override;

    // Job files in the card's "/jobs" folder, named without folder or ".gcode".
    bool supportsControllerFiles() const override { return true; }
    bool listControllerFiles(QList<ControllerFile> &files, bool flag) override;
    bool runControllerFileByName(const QByteArray &name) override;
    bool runControllerFileByIndex(int index) override;
    bool deleteControllerFileByName(const QByteArray &name) override;
    bool deleteControllerFileByIndex(int index) override;
    bool deleteAllControllerFiles() override;
    // Stores the job in "/jobs" under a name the user confirms, and runs it
    // when asked: 0 stored, 1 cancelled, 2 failed.
    int uploadFile(const QByteArray &data, bool flag, bool runAfter) override;

    // Uploads the firmware as "/system/<name>.drk" and renames it to ".bin",
    // which the controller flashes at its next start.
    bool updateFirmware(const QByteArray &firmware, const QString &name);

    // The name the network camera was registered under (the machine's address).
    QString cameraSourceName;

private:
    void stopCamera();
    bool cardJobHeld() const;
    void holdForCardJob();
    void releaseCardJob();
    // Pause, resume and Stop reach a card job that holds the machine.
    bool sendPastCardJob(const QByteArray &command);
    std::atomic<bool> m_passCardJob{false};
    bool m_runAfterUpload = false;    // an upload under way will start its job
    bool m_runAfterCancelled = false; // a stop during it took the run back
    // The name of the index-th job file, or false.
    bool jobFileName(int index, QByteArray &name);
};

// A job or firmware name goes into card console commands: one holding a path
// separator, "..", ";" or a control character could reach other folders or
// split the command. Posts the refusal at level 2.
bool faeliteJobNameIsSafe(const QByteArray &name, ProtocolMsgCallback *messages);
