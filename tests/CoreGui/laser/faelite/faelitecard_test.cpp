// The card services of the Faelite 2 / Core and Faelite Pro against the fake
// card console: file read and upload, the failures of an upload, both
// firmware updates with the safe replace of the configuration, the Pro's job
// upload and its name prompt, the focus offset and the camera calibration.

#include "faelitecardrig.h"

#include "CoreGui/laser/controllerfile.h"
#include "CoreGui/laser/faelite/faelitecard.h"
#include "CoreGui/laser/faelite/protocol_faelite.h"
#include "CoreGui/laser/protocolsupport.h"
#include "app/core/appstate.h"
#include "model/document/projectdocument.h"
#include "support/waitfor.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

using faelitetest::CardRig;

namespace {

// Shortened settle, so a test does not sit out two seconds per file.
template <typename P>
bool startQuick(CardRig<P> &rig)
{
    // The value goes into the protocol before start() opens the connection, so the first transfer
    // of a test already runs with it.
    rig.protocol.settleSteps = 1;
    return rig.start();
}

// The start index is a command count noted earlier: a test stores commands().size() before a step
// and passes it here to see what that step sent. With 0 the list covers everything logged since
// the rig was built, set-up included.
QStringList cardCommands(const FakeFaeliteCard &card, qsizetype from = 0)
{
    QStringList out;
    for (const QByteArray &c : card.commands().mid(from))
        out << QString::fromUtf8(c);
    return out;
}

// Runs the same read and upload checks on both card machines. The root, with its closing slash, is
// the folder the protocol has to put in front of a bare file name: "notes.txt" must be asked for
// as "/sd/notes.txt" on one and "/notes.txt" on the other.
template <typename P>
void readAndUpload(const QByteArray &root)
{
    CardRig<P> rig;
    rig.card.put(root + "notes.txt", "line one\nline two\n");
    rig.card.put(root + "odd.txt", "File not found: but it is here\n");
    ASSERT_TRUE(startQuick(rig));

    // The buffer is filled beforehand so that a failed read which cleared or half filled it would
    // show. On false the caller's bytes must be as they were.
    QByteArray text = "untouched";
    EXPECT_TRUE(rig.protocol.readCardFile("notes.txt", text));
    EXPECT_EQ(text, "line one\nline two\n");
    text = "untouched";
    EXPECT_FALSE(rig.protocol.readCardFile("missing.txt", text));
    EXPECT_EQ(text, "untouched");
    // A file that itself starts with the console's words reads as missing.
    EXPECT_FALSE(rig.protocol.readCardFile("odd.txt", text));
    EXPECT_EQ(text, "untouched");
    EXPECT_TRUE(cardCommands(rig.card).contains(QString::fromLatin1("cat " + root + "notes.txt")));

    // The length 5 has to be given, as the data begins with a zero byte where a plain C string
    // would end. Each byte travels as two lower-case hex digits: 00 ff 10 20 7a for these five,
    // the blank being 20 and the z 7a, and a raw 0x1A closes the text.
    EXPECT_TRUE(rig.protocol.uploadCardFile("data.bin", QByteArray("\x00\xff\x10 z", 5)));
    EXPECT_EQ(rig.card.file(root + "data.bin"), QByteArray("\x00\xff\x10 z", 5));
    EXPECT_TRUE(rig.fake->grbl.received().contains("upbin " + root + "data.bin\n00ff10207a\x1a"));
    // Nothing but the end-of-file byte follows the command of an empty file.
    EXPECT_TRUE(rig.protocol.uploadCardFile("empty.txt", QByteArray()));
    EXPECT_EQ(rig.card.file(root + "empty.txt"), QByteArray());
    EXPECT_TRUE(rig.fake->grbl.received().contains("upbin " + root + "empty.txt\n\x1a"));
    // Read after the last upload has returned: an upload that left this set would keep the status
    // poll quiet for the rest of the connection.
    EXPECT_FALSE(rig.protocol.streamThread->statusPollSuppressed.load());
    // Level 2 is where the failures of an upload are posted. Two failed reads and two good uploads
    // have run by now, so the empty list also shows that a missing file is told by the return
    // value alone.
    EXPECT_TRUE(rig.messages.at(2).isEmpty()) << rig.messages.at(2).join('|').toStdString();
}

} // namespace

TEST(FaeliteCardFiles, Faelite2ReadsAndWritesUnderSd) { readAndUpload<Protocol_Faelite2>("/sd/"); }

TEST(FaeliteCardFiles, ProReadsAndWritesFromTheRoot) { readAndUpload<Protocol_Faelite3>("/"); }

// An upload can fail at two points, at its command and at the card's writing of the data. Both
// must return false, leave no file and give the poll back, but they post different texts.
TEST(FaeliteCardFiles, FailedUploadsSaySoAndLiftThePollSuppression)
{
    CardRig<Protocol_Faelite2> rig;
    ASSERT_TRUE(startQuick(rig));
    rig.card.refuse("upbin /sd/a.txt");
    // In hex the three bytes of "abc" are 616263, the text looked for below to see whether any
    // data was sent.
    EXPECT_FALSE(rig.protocol.uploadCardFile("a.txt", "abc"));
    EXPECT_TRUE(rig.messages.at(2).contains("VT: Upload failed"));
    // Refused command: no file text follows it.
    EXPECT_FALSE(rig.fake->grbl.received().contains("616263"));
    // Lets the stream come to rest, so the second upload starts from a quiet link and fails for
    // the reason set up next.
    ASSERT_TRUE(rig.idle());

    // An empty entry takes the refusal away. The command must now be accepted, or the failing
    // write would never be reached.
    rig.card.refuse(QByteArray());
    rig.card.failWrites = true;
    EXPECT_FALSE(rig.protocol.uploadCardFile("a.txt", "abc"));
    // The list is searched for a whole entry, not for part of one, so the earlier "VT: Upload
    // failed" does not satisfy this check.
    EXPECT_TRUE(rig.messages.at(2).contains("Upload failed"));
    EXPECT_FALSE(rig.card.file("/sd/a.txt").has_value());
    EXPECT_FALSE(rig.protocol.streamThread->statusPollSuppressed.load());
}

TEST(FaeliteCardFiles, LinkLostDuringATransferEndsTheUpload)
{
    // 2000 bytes a second: the 8000 characters of text take four seconds.
    CardRig<Protocol_Faelite2> rig(2000);
    ASSERT_TRUE(startQuick(rig));
    // The hang-up needs its own thread, since uploadCardFile blocks this one until it has a
    // result. It waits for more than 1000 received bytes, so the link goes down with most of the
    // 8000 characters still to come. If they never arrive, the wait ends after kHangMs and the
    // terminal is closed anyway.
    std::thread hangUp([&] {
        pollUntil([&] { return rig.fake->bytesIn() > 1000; }, kHangMs);
        rig.fake->closeTerminal();
    });
    QElapsedTimer timer;
    timer.start();
    const bool stored = rig.protocol.uploadCardFile("big.bin", QByteArray(4000, 'x'));
    // The thread uses the rig by reference and must have ended before the rig goes. A std::thread
    // destroyed while still joinable would also end the whole test program.
    hangUp.join();
    EXPECT_FALSE(stored);
    // The bound is generous against the four seconds of a full transfer. It catches an upload that
    // goes on waiting for answers from a link that is gone.
    EXPECT_LT(timer.elapsed(), 30000);
    EXPECT_TRUE(rig.messages.at(2).contains("Upload failed"));
}

TEST(FaeliteCardFiles, JobListTakesOnlyLinesEndingInGcode)
{
    using faelitecard::jobListEntries;
    // The blank line and notes.txt drop out, and the names kept lose their ending: "cut.gcode" is
    // listed as "cut".
    const QList<ControllerFile> two = jobListEntries("cut.gcode\nnotes.txt\n\nengrave.gcode\n");
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two[0].name, "cut");
    EXPECT_EQ(two[1].name, "engrave");
    // Lines are not trimmed: one still ending in "\r" names no job.
    EXPECT_TRUE(jobListEntries("cut.gcode\r\nengrave.gcode\r\n").isEmpty());
    // The card's error text in the first line voids the whole answer, although "x.gcode" after it
    // would count as a job by itself.
    EXPECT_TRUE(jobListEntries("Could not open directory /jobs\nx.gcode\n").isEmpty());
}

// ---- firmware updates ----

TEST(FaeliteFirmware, Faelite2PutsEveryFileInPlaceAndResets)
{
    CardRig<Protocol_Faelite2> rig;
    rig.card.put("/sd/config", "old config");
    rig.card.put("/sd/on_boot.gcode", "old boot");
    ASSERT_TRUE(startQuick(rig));
    // The arguments are the firmware image, the boot file and the configuration, in that order.
    // Both old files exist on the card, so the update has to replace them and not just add new
    // ones.
    ASSERT_TRUE(rig.protocol.updateFirmware("FW", "new boot", "new config"));
    EXPECT_EQ(rig.card.file("/sd/firmware.bin"), QByteArray("FW"));
    EXPECT_EQ(rig.card.file("/sd/config"), QByteArray("new config"));
    EXPECT_EQ(rig.card.file("/sd/on_boot.gcode"), QByteArray("new boot"));
    // The full listing shows what must not be left over: no .drk or .temp name from the uploads
    // and no .bak copy of an old file.
    EXPECT_EQ(rig.card.paths(),
              QList<QByteArray>({"/sd/config", "/sd/firmware.bin", "/sd/on_boot.gcode"}));
    EXPECT_EQ(rig.card.resets.load(), 1);
    const QStringList posted = rig.messages.at(2);
    ASSERT_FALSE(posted.isEmpty());
    EXPECT_EQ(posted.first(), "\n\n\n\n-------------------------\nStarting firmware update\n"
                              "Do not power off your Kestrin or disconnect\n");
    EXPECT_EQ(posted.last(), "Firmware update successful");
    // The files go up in order: firmware, calibration, configuration.
    const QStringList commands = cardCommands(rig.card);
    // Gives the place of a command's first appearance in the log, so a smaller number means it was
    // sent earlier. The text must match the whole command.
    const auto at = [&](const char *c) { return commands.indexOf(QString::fromLatin1(c)); };
    EXPECT_LT(at("upbin /sd/firmware.drk"), at("upbin /sd/on_boot.temp"));
    EXPECT_LT(at("upbin /sd/on_boot.temp"), at("upbin /sd/config.temp"));
    // The moves run configuration, boot file, firmware. The image gets the name firmware.bin only
    // when the other two files are in place, so an update that breaks off earlier leaves it under
    // its .drk name.
    EXPECT_LT(at("mv /sd/config.temp /sd/config"), at("mv /sd/on_boot.temp /sd/on_boot.gcode"));
    EXPECT_LT(at("mv /sd/on_boot.temp /sd/on_boot.gcode"), at("mv /sd/firmware.drk /sd/firmware.bin"));
    EXPECT_EQ(commands.last(), "reset");
}

TEST(FaeliteFirmware, Faelite2WithOnlyFirmwareDeletesNothing)
{
    CardRig<Protocol_Faelite2> rig;
    ASSERT_TRUE(startQuick(rig));
    // Counted after the connection is up, so that the commands of the set-up stay out of the
    // comparisons below.
    const qsizetype before = rig.card.commands().size();
    // An empty image is refused before anything is sent.
    EXPECT_FALSE(rig.protocol.updateFirmware(QByteArray(), "boot", "config"));
    EXPECT_EQ(rig.card.commands().size(), before);
    ASSERT_TRUE(rig.protocol.updateFirmware("FW", QByteArray(), QByteArray()));
    // An empty boot file or configuration means leave that one alone. The list is compared as a
    // whole, so an added rm, a .bak move or an upload of an empty file would fail here.
    EXPECT_EQ(cardCommands(rig.card, before),
              QStringList({"upbin /sd/firmware.drk", "mv /sd/firmware.drk /sd/firmware.bin", "reset"}));
}

// Refuses one command of the update at a time and checks what the card is left with. A refusal
// must end the update with its own message and no reset; the one exception is the last row, where
// the new files are already in use.
TEST(FaeliteFirmware, Faelite2RefusalsEndTheUpdateAndKeepTheOldFiles)
{
    struct Case
    {
        const char *refused;
        const char *message;
        bool configKept; // the old configuration is the one on the card
        bool reset; // the controller was reset
    };
    // The first five rows follow the order of the update. Up to the move of the configuration the
    // old one must be in force, even though it may have been set aside for that move; from the
    // third row on the new one is already in its place.
    const Case cases[] = {
        {"upbin /sd/config.temp", "VT: Upload failed", true, false},
        {"mv /sd/config.temp /sd/config", "Rename/move of config file failed", true, false},
        {"mv /sd/on_boot.temp /sd/on_boot.gcode", "Rename/move of calibrate file failed", false, false},
        {"mv /sd/firmware.drk /sd/firmware.bin", "Rename/move of firmware failed", false, false},
        {"reset", "Reset command failed", false, false},
        // The old copy that cannot be deleted only costs a message.
        {"rm /sd/config.bak", "delete of existing config file failed", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.refused);
        // Each case gets a fresh rig, because files, messages and the reset count of an earlier
        // case would otherwise answer the checks of this one.
        CardRig<Protocol_Faelite2> rig;
        rig.card.put("/sd/config", "old config");
        rig.card.put("/sd/on_boot.gcode", "old boot");
        ASSERT_TRUE(startQuick(rig));
        rig.card.refuse(c.refused);
        const bool done = rig.protocol.updateFirmware("FW", "new boot", "new config");
        // Only the refused delete of the backup lets the update run to its end and return true.
        const bool finishes = QByteArray(c.refused) == "rm /sd/config.bak";
        EXPECT_EQ(done, finishes);
        EXPECT_TRUE(rig.messages.at(2).contains(c.message)) << rig.messages.at(2).join('|').toStdString();
        EXPECT_EQ(rig.card.file("/sd/config"), QByteArray(c.configKept ? "old config" : "new config"));
        // Whatever failed, the card has a boot file.
        EXPECT_TRUE(rig.card.file("/sd/on_boot.gcode").has_value());
        EXPECT_EQ(rig.card.resets.load() > 0, c.reset);
        EXPECT_FALSE(rig.protocol.streamThread->statusPollSuppressed.load());
    }
}

TEST(FaeliteFirmware, Faelite2ReplacesALeftoverCopyAndFirstConfiguration)
{
    // A copy from an update that was cut short, and a card without any
    // configuration yet.
    CardRig<Protocol_Faelite2> rig;
    rig.card.put("/sd/config", "old config");
    // The update sets the old configuration aside under this very name, so a copy already lying
    // there must not stop it, nor be left behind afterwards.
    rig.card.put("/sd/config.bak", "older config");
    ASSERT_TRUE(startQuick(rig));
    ASSERT_TRUE(rig.protocol.updateFirmware("FW", "boot", "new config"));
    EXPECT_EQ(rig.card.file("/sd/config"), QByteArray("new config"));
    EXPECT_EQ(rig.card.file("/sd/on_boot.gcode"), QByteArray("boot"));
    EXPECT_FALSE(rig.card.file("/sd/config.bak").has_value());
    EXPECT_FALSE(rig.card.file("/sd/on_boot.gcode.bak").has_value());
}

TEST(FaeliteFirmware, ProRenamesWithoutAReset)
{
    CardRig<Protocol_Faelite3> rig;
    ASSERT_TRUE(startQuick(rig));
    const qsizetype before = rig.card.commands().size();
    // The second argument is a bare version name. The protocol builds both paths from it: the
    // upload goes to /system/pro-2.1.drk and is then renamed to the same name ending in .bin.
    ASSERT_TRUE(rig.protocol.updateFirmware("FW", "pro-2.1"));
    EXPECT_EQ(cardCommands(rig.card, before),
              QStringList({"upbin /system/pro-2.1.drk", "mv /system/pro-2.1.drk /system/pro-2.1.bin"}));
    EXPECT_EQ(rig.card.file("/system/pro-2.1.bin"), QByteArray("FW"));
    EXPECT_EQ(rig.messages.at(2).first(), "\n\n\n\n-------------------------\nStarting firmware update\n"
                                          "Do not power off your Faelite Pro or disconnect\n");
    EXPECT_EQ(rig.messages.at(2).last(), "Firmware transfer successful");

    // The refused command has to match to the letter, so it is built from the name "b" used in the
    // next call.
    rig.card.refuse("mv /system/b.drk /system/b.bin");
    EXPECT_FALSE(rig.protocol.updateFirmware("FW", "b"));
    EXPECT_EQ(rig.messages.at(2).last(), "Rename/move of firmware failed");

    // A name that would leave the system folder sends nothing.
    const qsizetype sent = rig.card.commands().size();
    EXPECT_FALSE(rig.protocol.updateFirmware("FW", "../on_boot"));
    EXPECT_FALSE(rig.protocol.updateFirmware("FW", "a\nreset"));
    // Nor does an empty image.
    EXPECT_FALSE(rig.protocol.updateFirmware(QByteArray(), "pro-2.2"));
    // Covers all three refused calls since the count was taken, the two bad names and the empty
    // image.
    EXPECT_EQ(rig.card.commands().size(), sent);
    EXPECT_EQ(rig.messages.at(2).last(), "The firmware file is empty: nothing was sent.");
}

// ---- the Pro's job upload ----

namespace {

// Plays the user at the file name dialog: the hook notes each request and answers with the typed
// name. It also saves the application-wide file name and document, clears them for the test and
// puts them back at the end. One must be alive whenever uploadFile is called here.
struct NamePrompt
{
    NamePrompt()
    {
        saved = appState().lastControllerFileName;
        savedDocument = appState().document;
        appState().lastControllerFileName.clear();
        appState().document = nullptr;
        // The hook holds a pointer to this object, so a NamePrompt must stay where it was made and
        // must not be copied while it is in use.
        setTargetFilenameHook([this](TargetFilenameRequest &r) {
            asked << r;
            if (!typed)
                return false;
            r.name = *typed;
            return true;
        });
    }
    ~NamePrompt()
    {
        // The hook goes first, since it points into the object that is about to end.
        setTargetFilenameHook({});
        appState().lastControllerFileName = saved;
        appState().document = savedDocument;
    }
    QList<TargetFilenameRequest> asked;
    // Left unset, the prompt counts as cancelled and the hook returns false.
    std::optional<QByteArray> typed;
    QByteArray saved;
    ProjectDocument *savedDocument = nullptr;
};

} // namespace

TEST(FaeliteProJobs, NameProposedFromTheRememberedNameOrTheProject)
{
    struct Case
    {
        QByteArray remembered;
        QString project;
        QByteArray proposed;
    };
    // A remembered name comes first, but "<Untitled>" counts as none. Without one the project's
    // file name is proposed, stripped of folder and ending, so /home/me/Coasters.vtr gives
    // "Coasters", and with no project path either it is "job1". A proposal is cut to 32 bytes: 40
    // letters become 32.
    const Case cases[] = {
        {"shop sign", {}, "shop sign"},
        {"<Untitled>", {}, "job1"},
        {{}, {}, "job1"},
        {{}, "/home/me/Coasters.vtr", "Coasters"},
        {QByteArray(40, 'n'), {}, QByteArray(32, 'n')},
    };
    CardRig<Protocol_Faelite3> rig;
    ASSERT_TRUE(startQuick(rig));
    // Declared outside the loop so that it outlives each prompt, which has it set as the
    // application's document.
    ProjectDocument document;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.proposed.toStdString());
        NamePrompt prompt;
        // This has to follow the prompt's construction, which clears both the remembered name and
        // the document.
        appState().lastControllerFileName = c.remembered;
        document.filePath = c.project;
        appState().document = &document;
        const qsizetype before = rig.card.commands().size();
        // The result tells three endings apart: 0 is done, 1 is cancelled at the prompt and 2 is
        // failed. No name is typed here, so 1 is due.
        EXPECT_EQ(rig.protocol.uploadFile("G0 X1\n", false, false), 1);
        ASSERT_EQ(prompt.asked.size(), 1);
        EXPECT_EQ(prompt.asked[0].name, c.proposed);
        EXPECT_EQ(prompt.asked[0].title, "Enter a name for the target file");
        EXPECT_EQ(prompt.asked[0].label, "Filename: ");
        EXPECT_EQ(prompt.asked[0].maxLength, 32);
        // Cancelled: nothing reaches the card.
        EXPECT_EQ(rig.card.commands().size(), before);
        EXPECT_FALSE(rig.protocol.streamThread->statusPollSuppressed.load());
    }
}

TEST(FaeliteProJobs, UploadStoresRunsAndReportsFailures)
{
    CardRig<Protocol_Faelite3> rig;
    ASSERT_TRUE(startQuick(rig));
    const QByteArray job = "G21\nG0 X10 Y10\nG1 X20 S50\n";
    {
        // Each prompt lives in its own block, as its destructor removes the hook: two alive at
        // once would leave the outer one without it.
        NamePrompt prompt;
        prompt.typed = "coaster";
        EXPECT_EQ(rig.protocol.uploadFile(job, true, false), 0);
        EXPECT_EQ(rig.card.file("/jobs/coaster.gcode"), job);
        EXPECT_EQ(appState().lastControllerFileName, "coaster");
        EXPECT_TRUE(cardCommands(rig.card).contains("mkdir /jobs"));
        // Unlike upbin, this command sends the job as plain text, not as hex, and closes it with
        // 0x1A and a line end.
        EXPECT_TRUE(rig.fake->grbl.received().contains("upload /jobs/coaster.gcode\n" + job + "\x1a\n"));
        EXPECT_FALSE(cardCommands(rig.card).contains("M23 /jobs/coaster.gcode"));
    }
    {
        NamePrompt prompt;
        prompt.typed = "run me";
        // Run afterwards is the last flag; the middle one means nothing here.
        EXPECT_EQ(rig.protocol.uploadFile(job, false, true), 0);
        EXPECT_TRUE(cardCommands(rig.card).contains("M23 /jobs/run me.gcode"));
        // Its job holds the machine until the card's reports let it go.
        EXPECT_TRUE(rig.protocol.isBusy());
        // The wait is needed for the next block: a machine still held by this job would refuse the
        // upload, and the 2 expected there would come from the wrong cause.
        ASSERT_TRUE(pollUntil([&] { return !rig.protocol.isBusy(); }, kHangMs));
    }
    {
        NamePrompt prompt;
        prompt.typed = "late";
        // Only the start is refused, not the upload. A job that was to run and did not start is a
        // failure as a whole, so the result is 2.
        rig.card.refuse("M23 /jobs/late.gcode");
        EXPECT_EQ(rig.protocol.uploadFile(job, false, true), 2);
        rig.card.refuse(QByteArray());
    }
    {
        NamePrompt prompt;
        prompt.typed = "full";
        rig.card.failWrites = true;
        EXPECT_EQ(rig.protocol.uploadFile(job, false, true), 2);
        EXPECT_TRUE(rig.messages.at(2).contains("VT: Upload failed"));
        // The run flag was set, yet no start may follow a failed write: it would run a missing or
        // incomplete file.
        EXPECT_FALSE(cardCommands(rig.card).contains("M23 /jobs/full.gcode"));
        rig.card.failWrites = false;
    }
    {
        NamePrompt prompt;
        prompt.typed = "../system/on_boot";
        const qsizetype before = rig.card.commands().size();
        // The typed name would lead out of /jobs, so it is turned down before the first command,
        // mkdir included.
        EXPECT_EQ(rig.protocol.uploadFile(job, false, true), 2);
        EXPECT_EQ(rig.card.commands().size(), before);
    }
    EXPECT_FALSE(rig.protocol.streamThread->statusPollSuppressed.load());
}

// ---- focus offset ----

TEST(FaeliteFocus, StaleReadGoesToTheCardThenToTheProfile)
{
    CardRig<Protocol_Faelite2> rig;
    ASSERT_TRUE(startQuick(rig));
    // Starts away from zero, so that the 0 expected after the failed read must have been written
    // by the call.
    float offset = 9.0f;
    // No focus file yet: false, and the offset is 0.
    EXPECT_FALSE(rig.protocol.readFocusZOffset(offset));
    EXPECT_EQ(offset, 0.0f);

    rig.card.put("/sd/focusdata.txt", "{\n    \"CalibrationZOffset\": 2.75\n}\n");
    // The failed read before has not used up the one read from the card, so this call asks the
    // card again and finds the file. The value lands in the profile as well as in the caller's
    // variable.
    EXPECT_TRUE(rig.protocol.readFocusZOffset(offset));
    EXPECT_EQ(offset, 2.75f);
    EXPECT_EQ(rig.device.settings.value("CalibrationZOffset").toDouble(), 2.75);
    // Read once: later reads take the profile's value.
    rig.device.setSettingFloat("CalibrationZOffset", 1.5f);
    const qsizetype before = rig.card.commands().size();
    EXPECT_TRUE(rig.protocol.readFocusZOffset(offset));
    EXPECT_EQ(offset, 1.5f);
    // An unchanged command count shows that 1.5 came from the profile; the card's file still says
    // 2.75.
    EXPECT_EQ(rig.card.commands().size(), before);
}

TEST(FaeliteFocus, WriteStoresTheFileAndReportsAFailedUpload)
{
    CardRig<Protocol_Faelite3> rig;
    ASSERT_TRUE(startQuick(rig));
    EXPECT_TRUE(rig.protocol.writeFocusZOffset(1.1f));
    // The file holds the short form 1.1 and not the digits of the nearest float, about 1.10000002,
    // and still reads back as the same float.
    EXPECT_EQ(rig.card.file("/system/focusdata.txt"), QByteArray("{\n    \"CalibrationZOffset\": 1.1\n}\n"));
    // A write leaves the profile up to date, so the read that follows has no need to go to the
    // card.
    EXPECT_FALSE(rig.protocol.focusOffsetStale);
    float offset = 0.0f;
    EXPECT_TRUE(rig.protocol.readFocusZOffset(offset));
    EXPECT_EQ(offset, 1.1f);

    rig.card.failWrites = true;
    EXPECT_FALSE(rig.protocol.writeFocusZOffset(-0.5f));
    // The profile keeps what the user asked for.
    EXPECT_EQ(float(rig.device.settings.value("CalibrationZOffset").toDouble()), -0.5f);
}

// ---- camera calibration ----

TEST(FaeliteCamera, WriteKeepsTheProfileOrderAndOnlyItsKeys)
{
    CardRig<Protocol_Faelite2> rig;
    ASSERT_TRUE(startQuick(rig));
    rig.device.settings.insert("mapScale", 0.5);
    rig.device.settings.insert("unrelated", 1);
    rig.device.settings.insert("cameraMatrix", QJsonArray{800, 0, 0, 0, 810, 0, 320, 240, 1});
    EXPECT_TRUE(rig.protocol.writeCameraCalibration());
    // The text is compared byte for byte, with its indent of four blanks and one number to a line.
    // The unrelated key of the profile must not appear.
    EXPECT_EQ(rig.card.file("/sd/lensdata.txt"),
              QByteArray("{\n    \"cameraMatrix\": [\n        800,\n        0,\n        0,\n        0,\n"
                         "        810,\n        0,\n        320,\n        240,\n        1\n    ],\n"
                         "    \"mapScale\": 0.5\n}\n"));

    // Every key, inserted in another order, comes out in the profile's.
    const QList<const char *> &keys = faelitecard::cameraKeys();
    for (qsizetype i = keys.size() - 1; i >= 0; --i)
        rig.device.settings.insert(QLatin1String(keys[i]), double(i));
    const QByteArray text = rig.protocol.cameraFileText();
    // Starting at -1 makes the check cover missing keys too: indexOf gives -1 for a key that is
    // not there, which is not greater than any earlier place.
    qsizetype last = -1;
    for (const char *key : keys) {
        const qsizetype at = text.indexOf(QByteArray("\"") + key + "\"");
        EXPECT_GT(at, last) << key;
        last = at;
    }
    EXPECT_FALSE(text.contains("unrelated"));
    EXPECT_TRUE(QJsonDocument::fromJson(text).isObject());

    rig.card.failWrites = true;
    EXPECT_FALSE(rig.protocol.writeCameraCalibration());
}

TEST(FaeliteCamera, RestoreCopiesWhatTheCardHolds)
{
    CardRig<Protocol_Faelite3> rig;
    // Nine numbers, a whole matrix, set in the profile so that a restore that copied the card's
    // two-number one would show.
    const QJsonArray working{900, 0, 0, 0, 900, 0, 320, 240, 1};
    rig.device.settings.insert("cameraMatrix", working);
    rig.card.put("/system/lensdata.txt",
                 "{\n    \"cameraIsFisheye\": true,\n    \"cameraMatrix\": [\n        1,\n        2\n    ]\n}\n");
    ASSERT_TRUE(startQuick(rig));
    // A two-number matrix is no camera matrix, and there are no distortion
    // coefficients: false, with what came before copied and the profile's
    // own matrix kept.
    EXPECT_FALSE(rig.protocol.readCameraCalibration());
    EXPECT_EQ(rig.device.settings.value("cameraIsFisheye"), QJsonValue(true));
    EXPECT_EQ(rig.device.settings.value("cameraMatrix"), QJsonValue(working));

    // A file the program wrote reads back whole.
    Protocol_Faelite3 writer;
    LaserDevice source;
    source.settings.insert("cameraMatrix", QJsonArray{5, 0, 0, 0, 5, 0, 1, 2, 1});
    source.settings.insert("distortionMatrix", QJsonArray{0.1, -0.2, 0.01, 0});
    source.settings.insert("mapScale", 1.25);
    source.settings.insert("cameraSizeX", 1280);
    writer.setDevice(&source);
    rig.card.put("/system/lensdata.txt", writer.cameraFileText());
    EXPECT_TRUE(rig.protocol.readCameraCalibration());
    for (const char *key : {"cameraMatrix", "distortionMatrix", "mapScale", "cameraSizeX"})
        EXPECT_EQ(rig.device.settings.value(key), source.settings.value(key)) << key;

    // Text that does not parse must give false, like a missing lens, even though the profile holds
    // good values from the read before.
    rig.card.put("/system/lensdata.txt", "not json");
    EXPECT_FALSE(rig.protocol.readCameraCalibration());
}

// The card's values pass the camera data file's checks: one of another
// form leaves the profile's own, and a lens without a usable matrix or
// distortion is no restore.
TEST(FaeliteCamera, RestorePassesOverValuesOfAnotherForm)
{
    CardRig<Protocol_Faelite2> rig;
    ASSERT_TRUE(startQuick(rig));
    // The profile holds a good value for each key tried below, so a rejected value from the card
    // can be told by this one still being there.
    const QJsonObject profile{{"cameraMatrix", QJsonArray{900, 0, 0, 0, 900, 0, 320, 240, 1}},
                              {"distortionMatrix", QJsonArray{-0.1, 0.01, 0, 0, 0}},
                              {"inversePerspective", QJsonArray{1, 0, 0, 0, 1, 0, 0, 0, 1}},
                              {"mapScale", 0.75},
                              {"cameraSizeX", 1280},
                              {"isHeadCamera", false},
                              {"backgroundAdjust", QJsonArray{1, 2, 3, 4}}};
    // A lens that passes the checks by itself, with numbers unlike the profile's, so that copying
    // it can be seen. Four distortion coefficients are enough.
    const QJsonObject usableLens{{"cameraMatrix", QJsonArray{800, 0, 0, 0, 800, 0, 300, 200, 1}},
                                 {"distortionMatrix", QJsonArray{0.2, 0, 0, 0}}};
    // Each row spoils one key: eight numbers for nine, text for a number, a fraction for a whole
    // size, 1 for a bool. 3E80 is beyond a float's limit of about 3.4E38, and 637E7 is 6370000000,
    // beyond 2147483647. Only a spoiled matrix or distortion makes the read fail.
    const struct
    {
        const char *key;
        QJsonValue value;
        bool restored; // the read still succeeds
    } cases[] = {
        {"inversePerspective", QJsonArray{1, 0, 0, 0, 1, 0, 0, 0}, true},
        {"inversePerspective", QJsonArray{1, 0, 0, 0, QStringLiteral("1"), 0, 0, 0, 1}, true},
        {"mapScale", QStringLiteral("1.5"), true},
        {"cameraSizeX", 1280.5, true},
        // Numbers past what the readers' float and 32-bit fields hold.
        {"mapScale", 3E80, true},
        {"cameraSizeX", 637E7, true},
        {"isHeadCamera", 1, true},
        {"backgroundAdjust", QJsonArray{1, 2, 3}, true},
        {"cameraMatrix", QJsonArray{800, 0, 0, 0, 800, 0, 300, 200}, false},
        {"distortionMatrix", QJsonArray{0.2, 0, 0}, false},
        {"distortionMatrix", QJsonObject{{"k1", 0.2}}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + QJsonDocument(QJsonArray{c.value}).toJson(QJsonDocument::Compact).toStdString());
        // Put back for every row, because a read that succeeded has copied the card's lens into
        // the profile.
        rig.device.settings = profile;
        QJsonObject card = usableLens;
        // For the matrix and distortion rows this replaces the good value of the lens; for the
        // others it adds a key beside a lens that stays usable.
        card.insert(QLatin1String(c.key), c.value);
        rig.card.put("/sd/lensdata.txt", QJsonDocument(card).toJson());
        EXPECT_EQ(rig.protocol.readCameraCalibration(), c.restored);
        EXPECT_EQ(rig.device.settings.value(c.key), profile.value(c.key));
        // One bad value must not hold up the others: the matrix from the same file still has to
        // arrive.
        if (c.restored) {
            EXPECT_EQ(rig.device.settings.value("cameraMatrix"), usableLens.value("cameraMatrix"));
        }
    }
}

TEST(FaeliteCamera, NothingHappensWhileAJobRunsOrWithoutALink)
{
    CardRig<Protocol_Faelite2> rig;
    rig.card.put("/sd/lensdata.txt", "{\n    \"cameraMatrix\": [1],\n    \"distortionMatrix\": [2]\n}\n");
    // Not connected yet.
    rig.protocol.setConnection(&rig.connection);
    EXPECT_FALSE(rig.protocol.readCameraCalibration());
    EXPECT_FALSE(rig.protocol.writeCameraCalibration());

    ASSERT_TRUE(startQuick(rig));
    // Slows the fake's handling of each move, so the forty moves are still running while the calls
    // below are tried.
    rig.fake->grbl.blockTimeMs = 200;
    QByteArray job;
    for (int i = 0; i < 40; ++i)
        job += "G1 X" + QByteArray::number(i) + " F600\n";
    ASSERT_EQ(rig.protocol.sendJobData(job, false, false), 0);
    // sendJobData returns before the job is seen to run, so the test waits for the busy state.
    // Without that the reads could slip in ahead of the job.
    ASSERT_TRUE(pollUntil([&] { return rig.protocol.isBusy(); }, kHangMs));
    EXPECT_FALSE(rig.protocol.readCameraCalibration());
    EXPECT_FALSE(rig.device.settings.contains("cameraMatrix"));
    float offset = 0.0f;
    EXPECT_FALSE(rig.protocol.readFocusZOffset(offset));
    // Ends the job here, so the rig is not taken down with moves still streaming.
    rig.protocol.stop();
}
