// The controller file list driven as a user drives it, against the
// recording protocol in both addressing modes and once against the fake
// Ruida: refresh, selection, start, time, delete, delete all and upload.

#include "ui/docks/laserfileswidget.h"

#include "ui_laserfileswidget.h"

#include "app/core/appstate.h"
#include "CoreGui/laser/controllerfile.h"
#include "CoreGui/laser/protocol.h"
#include "tests/support/actwhen.h"
#include "tests/CoreGui/laser/dsp/dspcontrolrig.h"
#include "tests/fakes/recordingjobroadhost.h"
#include "tests/fakes/recordingprotocol.h"
#include "ui/alerts/alertbox.h"
#include "ui/machine/keyboardmodifiers.h"

#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Fixture for the file list: a click goes through the real dock, and the test then compares what
// the recording protocol logged, what the alert handler was asked and which rows the tree shows.
// The active protocol, the alert handler and the modifiers reader live outside the fixture, so
// SetUp() points them at its members and TearDown() unhooks them. Each take() returns the calls
// logged since the one before, so a test takes once after its preparation to leave only the calls
// it wants to check.
class FileList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        appState().protocol = &protocol;
        protocol.controllerFiles = true;
        // Six distinct names let a test tell rows apart after a deletion or a failed read; only
        // the first has a time for the Info column.
        protocol.files = {{"ONE", "0:01.000"}, {"TWO", ""}, {"THREE", ""}, {"FOUR", ""}, {"FIVE", ""}, {"SIX", ""}};
        // Answers at once instead of opening a box, which would hold up the click that asked. It
        // reads answer at each call, so a test can switch from Yes to No midway.
        setAlertHandler([this](const AlertBoxRequest &box) {
            asked.append(box);
            return answer;
        });
        dock = std::make_unique<LaserFilesWidget>();
        // Cuts the pauses so that clicks on Delete and Calc Time return quickly; the test that has
        // to step into a running deletion sets a longer one.
        dock->calcTimeWaitMs = dock->deleteWaitMs = 1;
        dock->show();
        f = dock->form();
    }
    void TearDown() override
    {
        // f points into the dock's form and must not be used from here on. The hooks below refer
        // to members of this fixture, so left in place they would reach into a destroyed object in
        // the next test.
        dock.reset();
        setAlertHandler(nullptr);
        setKeyboardModifiersReader(nullptr);
        appState().protocol = nullptr;
    }

    QStringList names() const
    {
        QStringList out;
        for (int i = 0; i < f->twFiles->topLevelItemCount(); ++i)
            out << f->twFiles->topLevelItem(i)->text(1);
        return out;
    }
    // Rows chosen as a user does: a click, then Ctrl-clicks.
    void select(std::initializer_list<int> rows)
    {
        // Empty for the first click, which replaces any earlier selection; the later ones toggle
        // their row. So select({2, 5, 3}) leaves rows 2, 3 and 5 chosen, while a row given twice
        // would end up unselected.
        Qt::KeyboardModifiers held;
        for (int row : rows) {
            // The rectangle is in viewport coordinates, hence the click on the viewport and not on
            // the tree. The row must exist, as topLevelItem() returns null past the end.
            const QRect r = f->twFiles->visualItemRect(f->twFiles->topLevelItem(row));
            QTest::mouseClick(f->twFiles->viewport(), Qt::LeftButton, held, r.center());
            held = Qt::ControlModifier;
        }
    }
    // Stands for a Shift key held over every later click, until the reader is cleared. It is
    // separate from the modifiers given to mouseClick(), so it does not turn select() into a range
    // selection.
    void holdShift() { setKeyboardModifiersReader([] { return Qt::KeyboardModifiers(Qt::ShiftModifier); }); }

    RecordingProtocol protocol;
    std::unique_ptr<LaserFilesWidget> dock;
    Ui::LaserFilesWidget *f = nullptr;
    QList<AlertBoxRequest> asked;
    int answer = 0; // Yes
};

TEST_F(FileList, TheDockStartsEmptyWithItsButtons)
{
    EXPECT_EQ(dock->objectName(), "LaserFilesWidget");
    EXPECT_EQ(dock->windowTitle(), "File List");
    EXPECT_EQ(f->twFiles->topLevelItemCount(), 0);
    EXPECT_EQ(f->twFiles->columnCount(), 3);
    EXPECT_EQ(f->twFiles->headerItem()->text(0), " # ");
    EXPECT_EQ(f->twFiles->headerItem()->text(1), "Name");
    EXPECT_EQ(f->twFiles->headerItem()->text(2), "Info");
    EXPECT_EQ(f->twFiles->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(f->twFiles->columnWidth(0), 50);
    // isHidden() tells whether the button itself was hidden, whatever the state of its parents. It
    // stays hidden even when the protocol offers downloads, as the selection test checks.
    EXPECT_TRUE(f->pbDownload->isHidden());
    for (QPushButton *b : {f->pbRun, f->pbDelete, f->pbCalcTime, f->pbDownload})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    for (QPushButton *b : {f->pbRefresh, f->pbUpload, f->pbDeleteAll}) {
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_GE(b->minimumHeight(), 36);
        EXPECT_FALSE(b->icon().isNull());
    }
    EXPECT_EQ(f->pbUpload->iconSize(), QSize(20, 20));
    EXPECT_EQ(f->pbDeleteAll->text(), "Delete All Files");

    // Greyed, Start and Upload stay shown and on inside the container.
    dock->setAvailable(false);
    EXPECT_FALSE(f->container->isEnabled());
    for (QPushButton *b : {f->pbRun, f->pbUpload}) {
        EXPECT_FALSE(b->isHidden());
        // isEnabled() would be false here because the container is greyed; isEnabledTo() leaves
        // the container out and asks for the button's own state.
        EXPECT_TRUE(b->isEnabledTo(f->container));
    }
    dock->setAvailable(true);
    // Start comes on with the dock although no row is chosen, so the click itself has to cope with
    // an empty selection.
    EXPECT_TRUE(f->pbRun->isEnabled());
    // With nothing selected there is nothing to start.
    protocol.take();
    QTest::mouseClick(f->pbRun, Qt::LeftButton);
    EXPECT_TRUE(protocol.take().isEmpty());
}

TEST_F(FileList, RefreshListsTheFilesAndAFailedReadKeepsTheRows)
{
    QTest::mouseClick(f->pbRefresh, Qt::LeftButton);
    EXPECT_EQ(protocol.take(), QStringList{"listControllerFiles(on)"});
    ASSERT_EQ(names(), (QStringList{"ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX"}));
    // The first column counts from 1, while the index sent to the protocol counts from 0: the row
    // shown as "1" is index 0.
    EXPECT_EQ(f->twFiles->topLevelItem(0)->text(0), "1");
    EXPECT_EQ(f->twFiles->topLevelItem(5)->text(0), "6");
    EXPECT_EQ(f->twFiles->topLevelItem(0)->text(2), "0:01.000");

    // Emptying the files as well tells the two outcomes apart: had the dock taken over the failed
    // read's result, no rows would be left instead of six.
    protocol.listed = false;
    protocol.files.clear();
    QTest::mouseClick(f->pbRefresh, Qt::LeftButton);
    EXPECT_EQ(names().size(), 6);

    // Without a protocol nothing is asked.
    appState().protocol = nullptr;
    dock->refreshList();
    // The one call is the failed refresh above, whose log was not taken yet; the refresh without a
    // protocol added none.
    EXPECT_TRUE(protocol.take().size() == 1);
    EXPECT_EQ(names().size(), 6);
}

TEST_F(FileList, TheButtonsFollowTheSelection)
{
    dock->refreshList();
    select({1});
    EXPECT_TRUE(f->pbRun->isEnabled());
    EXPECT_TRUE(f->pbDelete->isEnabled());
    EXPECT_FALSE(f->pbCalcTime->isEnabled()); // no running-time support
    // Start and Calc Time need exactly one row, Delete takes several.
    select({1, 3});
    EXPECT_FALSE(f->pbRun->isEnabled());
    EXPECT_FALSE(f->pbCalcTime->isEnabled());
    EXPECT_TRUE(f->pbDelete->isEnabled());

    // Set before a fresh selection, so that the buttons are worked out again with the new
    // abilities.
    protocol.timeEstimate = protocol.fileDownload = true;
    select({2});
    EXPECT_TRUE(f->pbCalcTime->isEnabled());
    EXPECT_TRUE(f->pbDownload->isEnabled());
    EXPECT_TRUE(f->pbDownload->isHidden());

    // Start and Calc Time by row; Calc Time reads the times again.
    protocol.take();
    QTest::mouseClick(f->pbRun, Qt::LeftButton);
    QTest::mouseClick(f->pbCalcTime, Qt::LeftButton);
    EXPECT_EQ(protocol.take(), (QStringList{"runControllerFileByIndex(2)", "estimateFileTimeByIndex(2)",
                                            "listControllerFiles(on)"}));
}

TEST_F(FileList, DeletionGoesFromTheHighestRowAndStopsAtAFailure)
{
    dock->refreshList();
    // Clicked out of order on purpose, so that the order of deletion can't come from the order of
    // the clicks.
    select({2, 5, 3});
    protocol.take();
    QTest::mouseClick(f->pbDelete, Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, "Delete file(s)?");
    EXPECT_EQ(asked[0].text, "Are you sure you want to delete the selected files?");
    EXPECT_EQ(asked[0].icon, AlertBoxIcon::Warning);
    EXPECT_TRUE(asked[0].yesNo);
    EXPECT_EQ(asked[0].defaultIndex, 1);
    // Deleting by index moves up the files behind the deleted one. With 2 gone first, the old 3
    // would be 2 and the old 5 would be 4, so the later calls would hit other files; going 5, 3, 2
    // leaves the remaining indexes valid.
    EXPECT_EQ(protocol.take(), (QStringList{"deleteControllerFileByIndex(5)", "deleteControllerFileByIndex(3)",
                                            "deleteControllerFileByIndex(2)", "listControllerFiles(on)"}));

    // The controller refuses the second: the loop ends, the list is read.
    protocol.deletions = 0;
    // Counts from 0, so with the counter reset 1 refuses the second deletion: row 4 goes, row 1 is
    // refused and row 0 is never sent.
    protocol.refusedDeletion = 1;
    // Row 4 is still there because the recording protocol logs deletions without removing anything
    // from its files; each refresh brings back all six.
    select({0, 4, 1});
    QTest::mouseClick(f->pbDelete, Qt::LeftButton);
    EXPECT_EQ(protocol.take(), (QStringList{"deleteControllerFileByIndex(4)", "deleteControllerFileByIndex(1)",
                                            "listControllerFiles(on)"}));

    // No deletes nothing; one row is named.
    answer = 1;
    select({1});
    QTest::mouseClick(f->pbDelete, Qt::LeftButton);
    EXPECT_EQ(asked.last().text, "Are you sure you want to delete 'TWO'?");
    QTest::mouseClick(f->pbDeleteAll, Qt::LeftButton);
    EXPECT_EQ(asked.last().title, "Delete all files?");
    EXPECT_EQ(asked.last().text, "Are you sure you want to delete all hosted files?");
    EXPECT_EQ(asked.last().defaultIndex, 1);
    // A No leaves out the refresh too, not only the deletions.
    EXPECT_TRUE(protocol.take().isEmpty());

    // Shift held: neither asks.
    holdShift();
    asked.clear();
    // Matches no deletion, so none is refused from here on.
    protocol.refusedDeletion = -1;
    select({1});
    QTest::mouseClick(f->pbDelete, Qt::LeftButton);
    QTest::mouseClick(f->pbDeleteAll, Qt::LeftButton);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(protocol.take(), (QStringList{"deleteControllerFileByIndex(1)", "listControllerFiles(on)",
                                            "deleteAllControllerFiles()", "listControllerFiles(on)"}));
}

// One deletion at a time: while it waits for the controller between
// files, a second Delete (or Delete All, Start, Calc Time) starts nothing,
// also once a click on another row has turned Delete and Start on again;
// a controller that disconnects, or a protocol that is no longer the
// active one, ends it with nothing more sent to it.
TEST_F(FileList, ADeletionRunsAloneAndEndsWhenItsMachineGoes)
{
    enum Meanwhile { PressAgain, Disconnect, ProtocolReplaced };
    // Stands in as the active protocol in the last case; its separate log shows which of the two
    // was asked.
    RecordingProtocol other;
    const struct
    {
        const char *name;
        Meanwhile meanwhile;
        QStringList calls;      // the deleting protocol's
        QStringList otherCalls; // the one that took its place
    } cases[] = {
        {"Delete and the rest again", PressAgain,
         {"deleteControllerFileByIndex(4)", "deleteControllerFileByIndex(1)", "listControllerFiles(on)"}, {}},
        {"disconnected", Disconnect, {"deleteControllerFileByIndex(4)", "listControllerFiles(on)"}, {}},
        {"another protocol", ProtocolReplaced, {"deleteControllerFileByIndex(4)"}, {"listControllerFiles(on)"}},
    };
    holdShift();
    // Leaves enough time between the first and the second file for the action below to step in.
    dock->deleteWaitMs = 50;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes what the case before left behind: a disconnected protocol or another active one.
        appState().protocol = &protocol;
        protocol.connected = true;
        other.controllerFiles = true;
        dock->refreshList();
        select({1, 4});
        protocol.take();
        other.take();
        // Has to be set up before the click, since the click returns only when the deletion is
        // over; the action runs from within the dock's wait between two files.
        const ActWhen meanwhile([&] { return dock->isDeleting(); }, [&] {
            switch (c.meanwhile) {
            case PressAgain:
                for (QPushButton *b : {f->pbDelete, f->pbDeleteAll, f->pbRun, f->pbCalcTime})
                    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
                // Another row chosen: Delete and Start are on, and pressed.
                select({0});
                // click() does nothing on a disabled button. These checks make sure the presses of
                // Delete and Start really reach the dock, which then has to drop them itself.
                ASSERT_TRUE(f->pbDelete->isEnabled());
                ASSERT_TRUE(f->pbRun->isEnabled());
                for (QPushButton *b : {f->pbDelete, f->pbRun, f->pbDeleteAll, f->pbCalcTime})
                    b->click();
                break;
            case Disconnect:
                // Row 1 is then not sent, but the closing refresh still asks this protocol, as the
                // expected calls show.
                protocol.connected = false;
                break;
            case ProtocolReplaced:
                // The chosen rows belong to the first protocol's list, so row 1 must not be
                // deleted on either. The closing refresh goes to whichever protocol is active by
                // then, hence its place in otherCalls.
                appState().protocol = &other;
                break;
            }
        });
        QTest::mouseClick(f->pbDelete, Qt::LeftButton);
        // Without this, a deletion that ended before the action ran could pass without testing
        // anything.
        EXPECT_TRUE(meanwhile.acted());
        EXPECT_FALSE(dock->isDeleting());
        EXPECT_EQ(protocol.take(), c.calls);
        EXPECT_EQ(other.take(), c.otherCalls);
        EXPECT_TRUE(f->pbDeleteAll->isEnabled());
    }
}

// Start asks the window to switch the test fire off first; a fire that did
// not go off starts nothing.
TEST_F(FileList, StartSwitchesTheTestFireOffFirst)
{
    RecordingJobRoadHost road;
    setJobRoadHost(&road);
    dock->refreshList();
    select({2});
    protocol.take();
    // The row stays chosen between the rounds, because Start does not read the list again.
    for (const bool off : {true, false}) {
        SCOPED_TRACE(off ? "off" : "still on");
        road.laserOff = off;
        road.calls.clear();
        QTest::mouseClick(f->pbRun, Qt::LeftButton);
        // The window is asked in both rounds; only its answer decides whether the run is sent.
        EXPECT_EQ(road.calls, QStringList{"laserOffBeforeRun()"});
        EXPECT_EQ(protocol.take(), off ? QStringList{"runControllerFileByIndex(2)"} : QStringList());
    }
    // road is local to this test, so the host must not keep pointing at it.
    setJobRoadHost(nullptr);
}

// Start asks what the window's Start asks: nothing starts while the
// machine is busy or a transfer waits with the window's events running
// (nor does any other button act then); a run the controller refuses (a
// job it runs, a file gone) is said.
TEST_F(FileList, StartRefusesWhatTheWindowsStartRefusesAndSaysAControllerRefusal)
{
    dock->refreshList();
    select({2});
    protocol.take();
    protocol.busy = true;
    QTest::mouseClick(f->pbRun, Qt::LeftButton);
    protocol.busy = false;
    {
        // Lasts to the end of this block, so the click on Start further down meets no transfer.
        const TransferWait transfer(protocol);
        // With Shift, Delete and Delete All would go ahead without asking. An empty log therefore
        // means that the transfer stopped them, not an open question.
        holdShift();
        for (QPushButton *b : {f->pbRun, f->pbDelete, f->pbDeleteAll, f->pbRefresh, f->pbUpload})
            b->click();
        setKeyboardModifiersReader(nullptr);
    }
    EXPECT_TRUE(protocol.take().isEmpty());
    // A busy machine and a waiting transfer are refused silently; only the controller's own
    // refusal below brings up a box.
    EXPECT_TRUE(asked.isEmpty());

    // The run is still sent, and it is the protocol's false answer that makes the dock speak up.
    protocol.runAnswer = false;
    QTest::mouseClick(f->pbRun, Qt::LeftButton);
    EXPECT_EQ(protocol.take(), QStringList{"runControllerFileByIndex(2)"});
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, "File not started");
    EXPECT_EQ(asked[0].text, "The machine did not start 'THREE'.\nIt may be running a job, or the file may be gone: "
                             "refresh the list and try again.");
    EXPECT_EQ(asked[0].icon, AlertBoxIcon::Warning);
    protocol.runAnswer = true;
}

TEST_F(FileList, ByNameTheControllersOwnBytesGoBack)
{
    RecordingProtocol faelite(QStringLiteral("Faelite Pro"));
    // Makes the dock call the ByName methods instead of the ByIndex ones.
    faelite.byIndex = false;
    faelite.timeEstimate = true;
    // UTF-8 "café.gc", and a name that is no UTF-8 at all.
    const QByteArray cafe("caf\xc3\xa9.gc");
    // A lone 0xE9 followed by "t" is not valid UTF-8, so the name can't be rebuilt from its
    // decoded text. The dock has to keep the bytes it was given.
    const QByteArray latin("\xe9t\xe9.gc");
    faelite.files = {{"A.GC", ""}, {cafe, ""}, {latin, ""}};
    appState().protocol = &faelite;
    dock->updateStartCaption();
    EXPECT_EQ(f->pbRun->text(), "Queue");
    dock->refreshList();
    EXPECT_EQ(names()[1], QString::fromUtf8("café.gc"));

    holdShift();
    select({1});
    QTest::mouseClick(f->pbRun, Qt::LeftButton);
    QTest::mouseClick(f->pbCalcTime, Qt::LeftButton);
    select({2});
    // The raw bytes, not the text shown in the row.
    EXPECT_EQ(dock->selectedName(), latin);
    EXPECT_EQ(dock->selectedIndex(), 2);
    QTest::mouseClick(f->pbRun, Qt::LeftButton);
    select({2, 1});
    QTest::mouseClick(f->pbDelete, Qt::LeftButton);
    // The log holds names as hex, so they are compared byte for byte. It covers everything since
    // the first refresh, including the one Calc Time makes, and the deletions run from the highest
    // row here too: row 2 before row 1.
    EXPECT_EQ(faelite.take(),
              (QStringList{"listControllerFiles(on)", "runControllerFileByName(" + cafe.toHex() + ")",
                           "estimateFileTimeByName(" + cafe.toHex() + ")", "listControllerFiles(on)",
                           "runControllerFileByName(" + latin.toHex() + ")",
                           "deleteControllerFileByName(" + latin.toHex() + ")",
                           "deleteControllerFileByName(" + cafe.toHex() + ")", "listControllerFiles(on)"}));

    // Any other protocol, or none, and a language change: "Start".
    appState().protocol = &protocol;
    dock->updateStartCaption();
    EXPECT_EQ(f->pbRun->text(), "Start");
    appState().protocol = &faelite;
    dock->updateStartCaption();
    // Puts the plain caption back even with this protocol active, so updateStartCaption() has to
    // run again after it to show "Queue".
    dock->retranslate();
    EXPECT_EQ(f->pbRun->text(), "Start");
    appState().protocol = nullptr;
    dock->updateStartCaption();
    EXPECT_EQ(f->pbRun->text(), "Start");
}

TEST_F(FileList, UploadRunsTheWindowsSendThenReadsTheList)
{
    QStringList order;
    dock->setUploadHandler([&] {
        order << "upload";
        // The file appears only while the handler runs, so finding "NEW" in the list proves that
        // the refresh came after the upload.
        protocol.files.append(ControllerFile{"NEW", ""});
    });
    QTest::mouseClick(f->pbUpload, Qt::LeftButton);
    EXPECT_EQ(order, QStringList{"upload"});
    EXPECT_EQ(protocol.take(), QStringList{"listControllerFiles(on)"});
    EXPECT_EQ(names().last(), "NEW");
}

// Runs the dock against the Ruida protocol and its fake controller instead of the recorder. There
// is no fixture here, so the test sets and clears the hooks itself.
TEST(FileListRuida, TheFakeRuidasFilesAreListedTimedAndDeleted)
{
    dsptest::RuidaRig rig;
    // The last value is the running time in milliseconds: 3723004 is 3600000 + 2 * 60000 + 3 *
    // 1000 + 4, shown below as 1:02:03.004.
    rig.core.files = {{"ALPHA", {}, 61234}, {"BETA", {}, 3723004}, {"GAMMA", {}, 5}};
    appState().protocol = &rig.protocol;
    setKeyboardModifiersReader([] { return Qt::KeyboardModifiers(Qt::ShiftModifier); });
    LaserFilesWidget dock;
    dock.deleteWaitMs = 1;
    dock.show();
    Ui::LaserFilesWidget &f = *dock.form();
    QTest::mouseClick(f.pbRefresh, Qt::LeftButton);
    ASSERT_EQ(f.twFiles->topLevelItemCount(), 3);
    EXPECT_EQ(f.twFiles->topLevelItem(1)->text(1), "BETA");
    EXPECT_EQ(f.twFiles->topLevelItem(1)->text(2), "1:02:03.004");

    QTest::mouseClick(f.twFiles->viewport(), Qt::LeftButton, {},
                      f.twFiles->visualItemRect(f.twFiles->topLevelItem(1)).center());
    // The controller reports a running job: file 2 is not started over it,
    // and the user is told.
    rig.core.busy = true;
    QList<AlertBoxRequest> boxes;
    // Refers to a local list, so it is taken out right after the click. The Delete that follows
    // needs no handler, because the held Shift skips the question.
    setAlertHandler([&](const AlertBoxRequest &box) {
        boxes.append(box);
        return 0;
    });
    QTest::mouseClick(f.pbRun, Qt::LeftButton);
    setAlertHandler(nullptr);
    EXPECT_TRUE(rig.core.ranFiles.isEmpty());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, "File not started");
    rig.core.busy = false;
    QTest::mouseClick(f.pbDelete, Qt::LeftButton);
    QStringList left;
    for (int i = 0; i < f.twFiles->topLevelItemCount(); ++i)
        left << f.twFiles->topLevelItem(i)->text(1);
    // These rows come from the refresh after the deletion; the next check looks at the fake
    // controller's own files, so both sides must agree.
    EXPECT_EQ(left, (QStringList{"ALPHA", "GAMMA"}));
    ASSERT_EQ(rig.core.files.size(), 2);
    setKeyboardModifiersReader(nullptr);
    appState().protocol = nullptr;
}

} // namespace
