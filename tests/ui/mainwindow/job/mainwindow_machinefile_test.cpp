// The job log rows the job road leaves, and running or storing a machine
// file the user picks, on the recording protocol.

#include "ui/mainwindow/mainwindow.h"

#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "tests/fakes/recordingconnection.h"
#include "tests/support/envguard.h"
#include "tests/ui/mainwindow/job/jobwindowkit.h"
#include "ui/dialogs/filedialogs.h"

#include "ui_mainwindow.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Notes the controller job name each hand-over went out under.
class NamingProtocol : public RecordingProtocol
{
public:
    using RecordingProtocol::RecordingProtocol;
    // The name is noted before the base class answers, so names gets an entry even when the
    // hand-over reports failure. It also catches the name in force during the call, which the
    // caller may change back right afterwards.
    int sendJobData(const QByteArray &data, bool flag, bool last) override
    {
        names.append(appState().lastControllerFileName);
        return RecordingProtocol::sendJobData(data, flag, last);
    }
    int uploadFile(const QByteArray &data, bool flag, bool runAfter) override
    {
        names.append(appState().lastControllerFileName);
        return RecordingProtocol::uploadFile(data, flag, runAfter);
    }
    // One list for runs and uploads together, in call order. The entries are values, so restoring
    // the application's name later does not alter them.
    QList<QByteArray> names;
};

// A named device, a home folder of its own (so the documents folder is the
// test's) and the file dialog answered with the test's path.
class MachineFileTest : public JobWindowTest<NamingProtocol>
{
protected:
    MachineFileTest() : JobWindowTest(QStringLiteral("Ruida")) {}
    void SetUp() override
    {
        JobWindowTest::SetUp();
        device.name = QStringLiteral("Shop laser");
        // The name lives in the application state, outside this fixture, so it is kept here before
        // the next line overwrites it and put back in TearDown.
        savedName = appState().lastControllerFileName;
        appState().lastControllerFileName = "MY JOB";
        protocol.fileType = QStringLiteral("Ruida");
        protocol.fileExtensions = {QStringLiteral("rd"), QStringLiteral("out")};
        // An empty chosen stands for a cancelled dialog. Any other path is returned as it is,
        // without a look at the filters or at whether the file exists, so a test can pick a
        // missing file. The handler captures this fixture and must be taken out before the fixture
        // goes.
        setFileDialogHandler([this](const FileDialogRequest &request, int &) {
            requests.append(request);
            return chosen.isEmpty() ? QStringList() : QStringList{chosen};
        });
    }
    void TearDown() override
    {
        setFileDialogHandler(nullptr);
        // Put back here and not in the test body, so a test that stops early at a failed ASSERT
        // does not leave its own memory reader for the next one.
        MainWindow::availableMemory = savedMemoryReader;
        appState().lastControllerFileName = savedName;
        JobWindowTest::TearDown();
    }
    // The QFile closes when it goes out of scope, so the bytes are on disk before the window is
    // given the path.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = files.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QString jobLog() const { return home.filePath("Documents/VantorJobs.csv"); }
    // A missing log reads as an empty array, just like an empty one. Tests that care about the
    // difference ask QFile::exists instead.
    QByteArray readJobLog() const
    {
        QFile f(jobLog());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The member initialiser runs when the fixture is built, before a test body can replace the
    // static reader.
    uint64_t (*savedMemoryReader)() = MainWindow::availableMemory;
    // The order of declaration matters: members are built from top to bottom, and both guards
    // below need the path of home.
    QTemporaryDir home, files;
    EnvGuard homeGuard{"HOME", home.path().toUtf8()};
    EnvGuard xdgGuard{"XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8()};
    QList<FileDialogRequest> requests;
    QString chosen;
    QByteArray savedName;
};

} // namespace

TEST_F(MachineFileTest, AFileIsRunUnderItsOwnNameAndTheJobNameComesBack)
{
    QByteArray bytes;
    // 31 is odd, so the low byte of i * 31 takes all 256 values in the first 256 steps (0, 31, 62,
    // ... 248, then 279 - 256 = 23). Zero bytes and line ends are thus in the data, and a
    // text-mode or zero-terminated read would show up in the comparison.
    for (int i = 0; i < 5000; ++i)
        bytes.append(char(i * 31));
    chosen = writeFile("cut job.rd", bytes);
    // This value serves twice: the dialog must start in it, and after the run it must have been
    // replaced by the folder of the picked file.
    device.setSettingString("LastMachineFilePath", QStringLiteral("/earlier"));

    protocol.sendResult = 0;
    protocol.uploadResult = 0;
    window().sendMachineFile(false);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].caption, "Open Ruida");
    // The single filter is put together from fileType and both entries of fileExtensions set in
    // SetUp, each extension with "*." in front.
    EXPECT_EQ(requests[0].filters, QStringList{"Ruida (*.rd *.out)"});
    EXPECT_EQ(requests[0].startFolder, "/earlier");
    EXPECT_EQ(requests[0].mode, int(FileDialogOpenFile));
    EXPECT_TRUE(requests[0].suggestedName.isEmpty());
    ASSERT_EQ(protocol.sent.size(), 1);
    EXPECT_EQ(protocol.sent[0].data, bytes);
    EXPECT_TRUE(protocol.sent[0].flag);  // from a file
    EXPECT_FALSE(protocol.sent[0].last);
    // The controller name comes from the file name: "cut job.rd" loses its extension, goes to
    // upper case and keeps its space.
    EXPECT_EQ(protocol.names, QList<QByteArray>{"CUT JOB"});
    // The file's name is in force only for the hand-over; once the call returns, the project's own
    // name must be back, or the next job would go out as "CUT JOB".
    EXPECT_EQ(appState().lastControllerFileName, "MY JOB");
    QString folder;
    device.getSettingString("LastMachineFilePath", folder);
    EXPECT_EQ(folder, files.path());
    EXPECT_TRUE(boxes.isEmpty());

    // Stored, it is also started.
    window().sendMachineFile(true);
    ASSERT_EQ(protocol.uploaded.size(), 1);
    EXPECT_EQ(protocol.uploaded[0].data, bytes);
    EXPECT_TRUE(protocol.uploaded[0].flag);
    EXPECT_TRUE(protocol.uploaded[0].last);
    EXPECT_EQ(protocol.names.last(), "CUT JOB");
    EXPECT_EQ(appState().lastControllerFileName, "MY JOB");
    EXPECT_TRUE(boxes.isEmpty());
    // A saved or run file never leaves a job-log row.
    EXPECT_FALSE(QFile::exists(jobLog()));
}

// A run or upload the protocol failed (its answer 2) is said as the job
// road's Start and Send say it, after the project's job name is back; one
// refused before anything went (1) is the protocol's to tell.
TEST_F(MachineFileTest, AFailedRunOrUploadSaysTransferFailed)
{
    chosen = writeFile("plate.rd", "ABC");
    QByteArray nameAtBox;
    // Takes over the alerts to read the job name at the moment the box is shown. The box is still
    // appended to boxes, because the checks below read it there.
    setAlertHandler([&](const AlertBoxRequest &box) {
        boxes.append(box);
        nameAtBox = appState().lastControllerFileName;
        return 0;
    });
    for (const bool upload : {false, true}) {
        for (const int result : {2, 1}) {
            SCOPED_TRACE(testing::Message() << (upload ? "upload" : "run") << " answered " << result);
            boxes.clear();
            // Both answers are set alike, so the loop body need not know which of the two calls
            // the window will make.
            protocol.sendResult = protocol.uploadResult = result;
            window().sendMachineFile(upload);
            // Holds for both answers, since the protocol notes the name before it reports its
            // result.
            EXPECT_EQ(protocol.names.last(), "PLATE");
            if (result == 2) {
                ASSERT_EQ(titles(), QStringList{"Transfer failed"});
                EXPECT_EQ(boxes[0].text, "There was a problem sending data to the laser.\nThe machine may be busy or "
                                         "paused.");
                EXPECT_EQ(boxes[0].icon, AlertBoxIcon::Critical);
                // Reading the name after sendMachineFile returns could not tell whether it was
                // restored before or after the message; the copy taken inside the handler can.
                EXPECT_EQ(nameAtBox, "MY JOB");
            } else {
                EXPECT_TRUE(boxes.isEmpty());
            }
        }
    }
}

TEST_F(MachineFileTest, NothingGoesOutThatCannotBeRead)
{
    // An empty file opens without error but has nothing to send, so it ends quietly, with neither
    // a hand-over nor a box.
    chosen = writeFile("empty.rd", {});
    window().sendMachineFile(false);
    EXPECT_TRUE(protocol.sent.isEmpty());
    EXPECT_TRUE(boxes.isEmpty());

    // This path is never written, so the open itself fails.
    chosen = files.filePath("gone.rd");
    window().sendMachineFile(false);
    EXPECT_EQ(titles(), QStringList{"Open failed"});
    EXPECT_EQ(boxes[0].text, "Vantor was unable to open '" + chosen + "'");
    EXPECT_EQ(boxes[0].icon, AlertBoxIcon::Critical);

    // A file larger than the memory the system can give is refused the same way.
    boxes.clear();
    chosen = writeFile("big.rd", QByteArray(4096, 'x'));
    // 4096 bytes are asked for where the reader reports 1000, so the file is refused although it
    // could be opened. A lambda without captures converts to the plain function pointer the window
    // holds.
    MainWindow::availableMemory = [] { return uint64_t(1000); };
    window().sendMachineFile(true);
    EXPECT_EQ(titles(), QStringList{"Open failed"});
    EXPECT_TRUE(protocol.uploaded.isEmpty());
    EXPECT_EQ(appState().lastControllerFileName, "MY JOB");

    // Cancelled: nothing.
    boxes.clear();
    chosen.clear();
    window().sendMachineFile(false);
    EXPECT_TRUE(boxes.isEmpty());
    // The list was never cleared, so this covers all three run attempts of the test: the empty
    // file, the missing one and the cancelled dialog.
    EXPECT_TRUE(protocol.sent.isEmpty());
}

TEST_F(MachineFileTest, AMachineThatIsThereGetsTheFileEvenWhenNotReady)
{
    chosen = writeFile("plate.rd", "ABC");
    protocol.ready = false;
    window().sendMachineFile(false);
    EXPECT_EQ(titles(), QStringList{"No device found"});
    EXPECT_EQ(boxes[0].text, "The laser does not appear to be connected to your computer");
    // The connection is checked before the dialog opens, so the user is not asked for a file that
    // could not go anywhere.
    EXPECT_TRUE(requests.isEmpty());

    boxes.clear();
    RecordingConnection connection;
    // ready stays false; the connection alone now makes the difference.
    protocol.setConnection(&connection);
    protocol.sendResult = 0;
    window().sendMachineFile(false);
    EXPECT_TRUE(boxes.isEmpty());
    ASSERT_EQ(protocol.sent.size(), 1);
    EXPECT_EQ(protocol.sent[0].data, "ABC");
    // The connection is a local while the protocol belongs to the fixture, so the pointer is
    // cleared before the connection goes out of scope.
    protocol.setConnection(nullptr);
}

TEST_F(MachineFileTest, TheRunFileButtonStoresOnAFaelitePro)
{
    chosen = writeFile("badge.fl", "XYZ");
    // The window was built before the protocol came: the button follows the
    // protocol's machine files once the interface is refreshed.
    window().applySimpleMode(false);
    ASSERT_TRUE(window().ui->pbRunFile->isEnabled());
    window().ui->pbRunFile->click();
    EXPECT_EQ(protocol.sent.size(), 1);
    EXPECT_TRUE(protocol.uploaded.isEmpty());

    NamingProtocol pro(QStringLiteral("Faelite Pro"));
    // Only the protocol changes, with no refresh of the interface, so the choice between run and
    // store is made at the click.
    appState().protocol = &pro;
    window().ui->pbRunFile->click();
    EXPECT_TRUE(pro.sent.isEmpty());
    ASSERT_EQ(pro.uploaded.size(), 1);
    EXPECT_TRUE(pro.uploaded[0].flag);
    EXPECT_TRUE(pro.uploaded[0].last);
    // pro ends with this body, so the application state must point to the fixture's protocol
    // again.
    appState().protocol = &protocol;
}

TEST_F(MachineFileTest, StartedAndStoredJobsLeaveOneRowEach)
{
    appState().prefs->saveJobLog = true;
    appState().document->filePath = QStringLiteral("/home/maker/sign.vtp");
    addToDocument({squareAt(10, 10, 20, &layer)});
    window().updateOutputButtons();
    ASSERT_TRUE(QDir(home.path()).mkpath("Documents"));

    // A failed upload and a saved file leave no row.
    protocol.uploadResult = 2;
    window().outputJob(MainWindow::JobSend, nullptr);
    EXPECT_FALSE(QFile::exists(jobLog()));

    protocol.sendResult = 0;
    window().startJob();
    ASSERT_EQ(protocol.sent.size(), 1);
    protocol.uploadResult = 0;
    window().outputJob(MainWindow::JobSend, nullptr);
    // Two uploads reached the protocol: the one answered 2 above and this one. Only the second may
    // leave a row.
    ASSERT_EQ(protocol.uploaded.size(), 2);

    const QList<QByteArray> lines = readJobLog().split('\n');
    // Header, started job, stored job, and the empty piece split() gives after the final line end
    // make four.
    ASSERT_EQ(lines.size(), 4) << readJobLog().toStdString();
    EXPECT_EQ(lines[0], "Timestamp,Device,Project,Sent File");
    // The capture is the Sent File column: empty for a job started directly, the controller job
    // name for a stored one.
    const QRegularExpression row(
        "^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d,Shop laser,/home/maker/sign\\.vtp,(.*)$");
    const QRegularExpressionMatch started = row.match(QString::fromUtf8(lines[1]));
    ASSERT_TRUE(started.hasMatch()) << lines[1].toStdString();
    EXPECT_TRUE(started.captured(1).isEmpty());
    const QRegularExpressionMatch stored = row.match(QString::fromUtf8(lines[2]));
    ASSERT_TRUE(stored.hasMatch()) << lines[2].toStdString();
    EXPECT_EQ(stored.captured(1), "MY JOB");
    EXPECT_TRUE(lines[3].isEmpty());
}

TEST_F(MachineFileTest, AnUnwritableDocumentsFolderRunsTheJobWithoutARow)
{
    appState().prefs->saveJobLog = true;
    addToDocument({squareAt(10, 10, 20, &layer)});
    window().updateOutputButtons();
    // "Documents" is a regular file, so nothing can be written inside it.
    QFile blocker(home.filePath("Documents"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    protocol.sendResult = 0;
    // Empties the queue of earlier messages, so the exact comparison below sees only what this job
    // adds.
    window().takeProtocolMessages();
    window().startJob();
    EXPECT_EQ(protocol.sent.size(), 1);
    EXPECT_TRUE(boxes.isEmpty()) << titles().join(", ").toStdString();
    EXPECT_FALSE(QFile::exists(jobLog()));
    // Said where errors are seen, once for a run of failures.
    const QString said = "The job log " + QDir::toNativeSeparators(jobLog())
        + " could not be written: this job has no row in it.";
    EXPECT_EQ(window().takeProtocolMessages(), (QList<QPair<QString, int>>{{said, 1}}));
    window().startJob();
    EXPECT_EQ(protocol.sent.size(), 2);
    EXPECT_TRUE(window().takeProtocolMessages().isEmpty());

    // A row that goes in ends the run; the next failure is said again.
    ASSERT_TRUE(QFile::remove(home.filePath("Documents")));
    ASSERT_TRUE(QDir(home.path()).mkpath("Documents"));
    window().startJob();
    EXPECT_TRUE(QFile::exists(jobLog()));
    EXPECT_TRUE(window().takeProtocolMessages().isEmpty());
    // A file cannot take the name while the folder exists, so the folder goes first, along with
    // the log just written in it.
    ASSERT_TRUE(QDir(home.filePath("Documents")).removeRecursively());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    window().startJob();
    // Four starts, four sends: two without a row, one with, one without again. The log never holds
    // up a job.
    EXPECT_EQ(protocol.sent.size(), 4);
    EXPECT_EQ(window().takeProtocolMessages(), (QList<QPair<QString, int>>{{said, 1}}));
}
