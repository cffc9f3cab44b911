// The Macros dock driven through its buttons: the panel follows the
// device's macros, the manage and edit dialogs change them only on OK, and
// a click reaches the machine as plain commands or, with a "$", as a
// command sequence of a G-code protocol; one the machine does not take is
// said, with why.

#include "ui/docks/macrodock.h"

#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "app/core/appstate.h"
#include "fakes/recordingjobroadhost.h"
#include "fakes/recordingprotocol.h"
#include "model/document/laserdevice.h"
#include "support/alertrecorder.h"
#include "support/answerwait.h"
#include "support/gcodecontrollerrig.h"
#include "tests/CoreGui/laser/dsp/dspcontrolrig.h"
#include "tests/ui/mainwindow/windowprobes.h"
#include "ui/docks/macrodialogs.h"
#include "support/waitfor.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Gives each test one device and one dock, and installs the device in the global app state where
// the panel looks for it. Tests that fill device.macros directly call dock.refresh() afterwards;
// changes made through the manage dialog show up in the panel after its OK without that call.
class Macros : public ::testing::Test
{
protected:
    void SetUp() override { appState().device = &device; }
    // Both pointers lead to objects that die with the test: the device is a fixture member and the
    // protocols are locals of the test bodies. Clearing them here also covers a test that a failed
    // ASSERT left before its own reset.
    void TearDown() override
    {
        appState().device = nullptr;
        appState().protocol = nullptr;
    }

    MacroWidget &panel() { return *dock.macroWidget(); }
    // Reads the texts in the order of the panel's button list, which the tests compare with the
    // order of the macros.
    QStringList labels() const
    {
        QStringList out;
        for (const QPushButton *b : dock.macroWidget()->buttons())
            out << b->text();
        return out;
    }
    void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Presses the real button instead of calling accept(), so a disabled OK stays without effect
    // and the dialog's own checks still count.
    void ok(QDialog *d) { click(d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)); }
    void cancel(QDialog *d) { click(d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)); }
    // The dialog Manage opened, window-modal.
    MacroManageDialog *manage()
    {
        click(panel().pbManage);
        // Dialogs are found as children of the panel. One that is closed but still waiting for its
        // deferred deletion could be found as well, so call settle() before opening the next.
        auto *d = panel().findChild<MacroManageDialog *>();
        EXPECT_TRUE(d && d->isVisible());
        // ASSERT cannot be used in a function that returns a value, so a missing dialog comes back
        // as null and the caller asserts on it.
        if (d) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
        }
        return d;
    }
    // The editor is a child of the manage dialog, not of the panel. Null is returned when none
    // opened, so check the result before using it.
    MacroEditDialog *editorOf(MacroManageDialog *d)
    {
        auto *e = d->findChild<MacroEditDialog *>();
        EXPECT_TRUE(e && e->isVisible() && e->windowModality() == Qt::WindowModal);
        return e;
    }
    // Runs the pending deleteLater() calls of all objects. Deferred deletions have to be asked for
    // by event type here, because the test runs no event loop of its own that would carry them
    // out.
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    static DeviceMacro macro(const QString &label, const QString &content) { return {label, content}; }

    // Declared before the dock so that it is destroyed after it.
    LaserDevice device;
    MacroDock dock;
};

// Sends to the real G-code flavour and tells whether a macro went as job
// data.
class JobNotingGrbl : public Protocol_GRBL
{
public:
    // Notes the call before passing it on, so a job is recorded even if the real flavour refuses
    // it, and the data still takes its normal way to the controller.
    int sendJobData(const QByteArray &data, bool flag, bool overridesOff) override
    {
        jobs.append({data, flag, overridesOff});
        return Protocol_GRBL::sendJobData(data, flag, overridesOff);
    }
    struct Job
    {
        QByteArray data;
        bool flag, overridesOff;
    };
    // Stays empty when a macro took the command-sequence road, which is how the tests tell the two
    // roads apart.
    QList<Job> jobs;
};

} // namespace

// Follows one macro from the empty panel through both dialogs to its button, checking at each
// stage who knows of it: first the editor, then the dialog's list, and the device only after the
// last OK.
TEST_F(Macros, TheDockAndAnEmptyListShowOnlyTheHintAndManage)
{
    EXPECT_EQ(dock.objectName(), "Macros");
    EXPECT_EQ(dock.windowTitle(), "Macros");
    EXPECT_EQ(dock.sizeHint(), QSize(320, 200));
    EXPECT_EQ(dock.features(), QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                                   QDockWidget::DockWidgetFloatable);
    dock.refresh();
    ASSERT_NE(panel().hintLabel(), nullptr);
    EXPECT_EQ(panel().hintLabel()->text(), "Click \"Manage\" to add custom macros.");
    // The single grid item is the hint. At the end the count is one again, but then it is the
    // button, so the hint must have left the grid.
    EXPECT_EQ(panel().grid()->count(), 1);
    EXPECT_TRUE(panel().buttons().isEmpty());
    EXPECT_EQ(panel().pbManage->text(), "Manage");

    // The first macro, added through Manage and its editor.
    MacroManageDialog *m = manage();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->windowTitle(), "Manage Macros");
    EXPECT_EQ(m->windowModality(), Qt::WindowModal);
    // With no row selected there is nothing to edit or move.
    EXPECT_FALSE(m->pbEdit->isEnabled());
    EXPECT_FALSE(m->pbUp->isEnabled());
    click(m->pbAdd);
    MacroEditDialog *e = editorOf(m);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->windowTitle(), "New Macro");
    QPushButton *editorOk = e->buttonBox->button(QDialogButtonBox::Ok);
    EXPECT_FALSE(editorOk->isEnabled());
    // A label of blanks counts as empty. The next keys are appended, so the field then holds "
    // Origin " and the stored label is the trimmed "Origin".
    QTest::keyClicks(e->leLabel, "   ");
    EXPECT_FALSE(editorOk->isEnabled());
    QTest::keyClicks(e->leLabel, "Origin ");
    EXPECT_TRUE(editorOk->isEnabled());
    QTest::keyClicks(e->teContent, "G0 X0 Y0");
    click(editorOk);
    settle();
    ASSERT_EQ(m->lwMacros->count(), 1);
    EXPECT_EQ(m->lwMacros->currentRow(), 0);
    EXPECT_EQ(m->lwMacros->item(0)->text(), "Origin");
    // A list row carries the whole macro: the label as its text and the content under
    // Qt::UserRole. The typed content had no line end, and the editor added one.
    EXPECT_EQ(m->lwMacros->item(0)->data(Qt::UserRole).toString(), "G0 X0 Y0\n");
    // Nothing reaches the device before OK.
    EXPECT_TRUE(device.macros.isEmpty());
    ok(m);
    settle();
    ASSERT_EQ(device.macros.size(), 1);
    EXPECT_EQ(device.macros[0].label, "Origin");
    EXPECT_EQ(device.macros[0].content, "G0 X0 Y0\n");
    EXPECT_EQ(panel().hintLabel(), nullptr);
    EXPECT_EQ(labels(), QStringList{"Origin"});
    EXPECT_EQ(panel().grid()->count(), 1);
}

// Seven macros make two full rows and a third with one button, so both the wrap and a partly
// filled row are covered.
TEST_F(Macros, ButtonsGoInRowsOfThreeAndFollowTheListOnOkOnly)
{
    for (int i = 0; i < 7; ++i)
        device.macros.append(macro(QStringLiteral("M%1").arg(i), QStringLiteral("G4 P%1\n").arg(i)));
    dock.refresh();
    ASSERT_EQ(panel().buttons().size(), 7);
    for (int i = 0; i < 7; ++i) {
        int row = -1, column = -1, rs = 0, cs = 0;
        // The grid index is looked up per button, since the order of the layout's items need not
        // be that of the button list. Button 5, for example, belongs in row 1, column 2.
        panel().grid()->getItemPosition(panel().grid()->indexOf(panel().buttons()[i]), &row, &column, &rs, &cs);
        EXPECT_EQ(row, i / 3) << i;
        EXPECT_EQ(column, i % 3) << i;
    }

    // Cancel leaves everything as it was.
    MacroManageDialog *m = manage();
    ASSERT_NE(m, nullptr);
    m->lwMacros->setCurrentRow(0);
    click(m->pbDelete);
    // The dialog works on its own list: it is down to six here while the device keeps seven.
    EXPECT_EQ(m->lwMacros->count(), 6);
    cancel(m);
    settle();
    EXPECT_EQ(device.macros.size(), 7);
    EXPECT_EQ(panel().buttons().size(), 7);

    // Two deleted, one edited: the surplus buttons go from the end and the
    // rest take the new labels.
    m = manage();
    ASSERT_NE(m, nullptr);
    // Rows shift after a deletion. Removing row 1 takes M1 and leaves M0, M2, M3, M4, M5, M6, so
    // row 4 is now M5. M0, M2, M3, M4 and M6 remain.
    m->lwMacros->setCurrentRow(1);
    click(m->pbDelete);
    m->lwMacros->setCurrentRow(4);
    click(m->pbDelete);
    m->lwMacros->setCurrentRow(0);
    QListWidgetItem *first = m->lwMacros->item(0);
    const QPoint at = m->lwMacros->visualItemRect(first).center();
    // An item view accepts a double click only on the item it last saw pressed, so a plain click
    // goes first. Both go to the viewport, whose coordinates visualItemRect() uses.
    QTest::mouseClick(m->lwMacros->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(m->lwMacros->viewport(), Qt::LeftButton, {}, at);
    MacroEditDialog *e = editorOf(m);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->windowTitle(), "Edit Macro");
    // The content of M0 proves that the editor opened on the row that was double-clicked.
    EXPECT_EQ(e->teContent->toPlainText(), "G4 P0\n");
    e->leLabel->clear();
    QTest::keyClicks(e->leLabel, "Home");
    e->teContent->setPlainText("$H\n");
    ok(e);
    ok(m);
    settle();
    EXPECT_EQ(labels(), (QStringList{"Home", "M2", "M3", "M4", "M6"}));
    EXPECT_EQ(device.macros[0].content, "$H\n");
    // Five items for five buttons: the two surplus ones have left the layout too, not just the
    // button list.
    EXPECT_EQ(panel().grid()->count(), 5);
    EXPECT_EQ(panel().hintLabel(), nullptr);
}

// Checks the order in the dialog's list after each move, and the panel only after OK.
TEST_F(Macros, MovingStopsAtTheEndsAndKeepsTheMovedMacroSelected)
{
    device.macros = {macro("A", "a\n"), macro("B", "b\n"), macro("C", "c\n")};
    dock.refresh();
    MacroManageDialog *m = manage();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->lwMacros->dragDropMode(), QAbstractItemView::InternalMove);
    EXPECT_EQ(m->lwMacros->selectionMode(), QAbstractItemView::SingleSelection);
    QList<DeviceMacro> order;
    // Asks the dialog, not the device, for the current order. The same list is passed each time,
    // so collectMacros() has to replace its contents; if it appended, the second comparison would
    // see six entries.
    auto labelsOf = [&] {
        m->collectMacros(order);
        QStringList out;
        for (const DeviceMacro &d : order)
            out << d.label + ":" + d.content.trimmed();
        return out;
    };

    m->lwMacros->setCurrentRow(0);
    EXPECT_FALSE(m->pbUp->isEnabled());
    EXPECT_TRUE(m->pbDown->isEnabled());
    // A click on the disabled button does nothing, so swapRows() is also called directly with a
    // target row outside the list to reach its own range check.
    click(m->pbUp);
    m->swapRows(0, -1);
    EXPECT_EQ(labelsOf(), (QStringList{"A:a", "B:b", "C:c"}));
    m->lwMacros->setCurrentRow(2);
    EXPECT_FALSE(m->pbDown->isEnabled());
    click(m->pbDown);
    m->swapRows(2, 3);
    EXPECT_EQ(labelsOf(), (QStringList{"A:a", "B:b", "C:c"}));

    // Row 2, macro C, is still selected. The selection travels with it to row 1, so the second
    // click moves C again and not the macro it changed places with.
    click(m->pbUp);
    EXPECT_EQ(labelsOf(), (QStringList{"A:a", "C:c", "B:b"}));
    EXPECT_EQ(m->lwMacros->currentRow(), 1);
    click(m->pbUp);
    EXPECT_EQ(labelsOf(), (QStringList{"C:c", "A:a", "B:b"}));
    EXPECT_EQ(m->lwMacros->currentRow(), 0);
    EXPECT_FALSE(m->pbUp->isEnabled());
    ok(m);
    settle();
    EXPECT_EQ(labels(), (QStringList{"C", "A", "B"}));
}

// One plain macro that is taken, then a table of refusals, then the two cases that end before any
// macro is looked at: an index past the list and no protocol.
TEST_F(Macros, AClickSendsPlainCommandsOrSaysWhyNot)
{
    RecordingProtocol protocol;
    protocol.sendResult = 0; // taken
    appState().protocol = &protocol;
    device.macros = {macro("Zero", "G92 X0 Y0\n"), macro("Home", "$H\n"), macro("Empty", "")};
    dock.refresh();
    DebugLines log;
    AlertRecorder boxes;

    click(panel().buttons()[0]);
    ASSERT_EQ(protocol.sent.size(), 1);
    EXPECT_EQ(protocol.sent[0].data, "G92 X0 Y0\n");
    EXPECT_FALSE(protocol.sent[0].flag);
    EXPECT_TRUE(protocol.sent[0].last);
    EXPECT_TRUE(boxes.titles.isEmpty());

    // Each refusal is said in a box with its word; the refusals the dock
    // sees before sending are logged too. A macro without content is no
    // refusal: logged only.
    const struct
    {
        const char *name;
        bool connected, busy, transfer;
        // Index into device.macros: 0 is the plain macro, 1 the "$" one, 2 the one without
        // content.
        int button;
        int result; // what the protocol answers the hand-over
        const char *word; // null: no box
        bool logged;
        // How many times the protocol is handed data. It is 1 only where the protocol itself
        // refuses; in the other rows the panel stops earlier.
        qsizetype handed;
    } refused[] = {
        {"not connected", false, false, false, 0, 0, "not connected", true, 0},
        {"busy", true, true, false, 0, 0, "machine is busy", true, 0},
        {"a transfer holds the machine", true, false, true, 0, 0, "machine is busy", true, 0},
        {"not answering its last command", true, false, false, 0, 2, "not answering", false, 1},
        {"a \"$\" block outside the G-code family", true, false, false, 1, 0, "no \"$\" commands", false, 0},
        {"no content", true, false, false, 2, 0, nullptr, true, 0},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.name);
        // The recorders collect across clicks, so they are emptied for each row to make the counts
        // below belong to one click.
        log.lines.clear();
        boxes.titles.clear();
        boxes.texts.clear();
        boxes.icons.clear();
        protocol.sent.clear();
        protocol.connected = r.connected;
        protocol.busy = r.busy;
        protocol.sendResult = r.result;
        // Lives to the end of this pass, so a transfer begun for one row no longer holds the
        // protocol in the next.
        std::optional<TransferWait> transfer;
        if (r.transfer)
            transfer.emplace(protocol);
        click(panel().buttons()[r.button]);
        EXPECT_EQ(protocol.sent.size(), r.handed);
        if (r.word) {
            // An ASSERT, because the checks below read texts[0], which needs an entry to be there.
            ASSERT_EQ(boxes.titles, QStringList{"Macros"});
            EXPECT_EQ(boxes.icons, QList<AlertBoxIcon>{AlertBoxIcon::Warning});
            EXPECT_TRUE(boxes.texts[0].contains("The macro was not sent")) << boxes.texts[0].toStdString();
            EXPECT_TRUE(boxes.texts[0].contains(r.word)) << boxes.texts[0].toStdString();
        } else {
            EXPECT_TRUE(boxes.titles.isEmpty());
        }
        if (r.logged) {
            ASSERT_EQ(log.lines.size(), 1);
            EXPECT_EQ(log.lines[0], QStringLiteral("Cannot send macro \"%1\"").arg(device.macros[r.button].label));
        } else {
            EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join('\n').toStdString();
        }
    }
    // Back to a machine that would take a macro, so the message below can come only from the
    // index. Index 3 is one past the last macro and has no button, hence the direct call.
    protocol.connected = true;
    protocol.busy = false;
    protocol.sendResult = 0;
    log.lines.clear();
    panel().runMacro(3);
    EXPECT_EQ(log.lines, QStringList{"Invalid macro index: 3"});
    // Without a protocol nothing happens at all.
    appState().protocol = nullptr;
    log.lines.clear();
    // Index 0 is valid, so the silence is due to the missing protocol alone.
    panel().runMacro(0);
    EXPECT_TRUE(log.lines.isEmpty());
}

// A macro moves the head as a job does: the window switches the test fire
// off first (the Move panel's road is tested through the window), and a
// fire that did not go off sends nothing.
TEST_F(Macros, AMacroGoesOnlyOnceTheTestFireIsOff)
{
    RecordingJobRoadHost road;
    setJobRoadHost(&road);
    RecordingProtocol protocol;
    protocol.sendResult = 0;
    appState().protocol = &protocol;
    device.macros = {macro("Corner", "G1 X100 Y100 F3000\n")};
    dock.refresh();
    AlertRecorder boxes;
    // The refused pass comes first because protocol.sent is not emptied in between: it holds 0
    // entries after the first pass and 1 after the second.
    for (const bool off : {false, true}) {
        SCOPED_TRACE(off ? "off" : "still on");
        road.laserOff = off;
        road.calls.clear();
        boxes.texts.clear();
        click(panel().buttons()[0]);
        // The request to switch off is made in both passes; only its answer, set through laserOff,
        // decides whether the macro follows.
        EXPECT_EQ(road.calls, QStringList{"laserOffBeforeRun()"});
        EXPECT_EQ(protocol.sent.size(), off ? 1 : 0);
        if (off) {
            EXPECT_TRUE(boxes.texts.isEmpty());
        } else {
            ASSERT_EQ(boxes.texts.size(), 1);
            EXPECT_TRUE(boxes.texts[0].contains("could not be switched off first")) << boxes.texts[0].toStdString();
        }
    }
    // The host was registered by the address of a local, and TearDown does not reset it, so it is
    // taken out here before it goes out of scope.
    setJobRoadHost(nullptr);
}

// Each controller gets its own block, so its rig is gone before the next begins, and the protocol
// pointer is cleared before the rig it points into is destroyed.
TEST_F(Macros, ADollarMacroReachesGrblAsACommandSequenceAndADspControllerGetsNothing)
{
    {
        SCOPED_TRACE("GRBL");
        gcodetest::ControllerRig<JobNotingGrbl> rig;
        ASSERT_TRUE(rig.start());
        appState().protocol = rig.protocol.get();
        device.macros = {macro("Home", "$H\n"), macro("Zero", "G92 X0 Y0\n")};
        dock.refresh();
        click(panel().buttons()[0]);
        // No job was noted, yet the controller has the "$H" line: the macro went round
        // sendJobData().
        EXPECT_TRUE(rig.protocol->jobs.isEmpty());
        EXPECT_TRUE(rig.idle());
        EXPECT_TRUE(rig.controller.lines().contains("$H"));
        click(panel().buttons()[1]);
        ASSERT_EQ(rig.protocol->jobs.size(), 1);
        EXPECT_EQ(rig.protocol->jobs[0].data, "G92 X0 Y0\n");
        EXPECT_TRUE(rig.protocol->jobs[0].overridesOff);
        // The line reaches the controller some time after the click, so it is polled for, with
        // kHangMs as the limit.
        EXPECT_TRUE(TcpPeer::waitFor([&] { return rig.controller.lines().contains("G92 X0 Y0"); }, kHangMs));
        appState().protocol = nullptr;
    }
    {
        SCOPED_TRACE("Ruida");
        dsptest::RuidaRig rig;
        rig.link.open(0);
        ASSERT_TRUE(rig.protocol.isConnected());
        appState().protocol = &rig.protocol;
        device.macros = {macro("Home", "$H\n")};
        dock.refresh();
        DebugLines log;
        AlertRecorder boxes;
        click(panel().buttons()[0]);
        EXPECT_TRUE(rig.core.packets.isEmpty());
        // This refusal appears in the box only, as in the refusal table of the recording protocol.
        EXPECT_FALSE(log.has("Cannot send macro"));
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts[0].contains("no \"$\" commands")) << boxes.texts[0].toStdString();
        appState().protocol = nullptr;
    }
}

// A "$" macro the G-code machine does not take, because it still owes the
// answer to its last command, is said in a box with why, as a plain
// macro's refusal is, and nothing reaches the machine.
TEST_F(Macros, ADollarMacroTheMachineDoesNotTakeIsSaid)
{
    gcodetest::ControllerRig<JobNotingGrbl> rig;
    ASSERT_TRUE(rig.start());
    appState().protocol = rig.protocol.get();
    device.macros = {macro("Unlock", "$X\n")};
    dock.refresh();
    AlertRecorder boxes;
    const UserAnswerWait userWait; // the user's bound, about a second
    // The answer to the line before has not come.
    rig.protocol->connectedReady = false;
    click(panel().buttons()[0]);
    // Restored before the checks, since a failed ASSERT leaves the test at once.
    rig.protocol->connectedReady = true;
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains("not answering")) << boxes.texts[0].toStdString();
    // The box alone would not prove that the line was held back, so the controller's received
    // lines are checked as well.
    EXPECT_FALSE(rig.controller.lines().contains("$X"));
    appState().protocol = nullptr;
}
