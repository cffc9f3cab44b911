/*
 * Types into a console widget with simulated key presses and checks what comes out at its three
 * ends: the active protocol, the message callback and the text pane. The widget is steered through
 * the protocol pointer in the global application state, so a test that sends first points it at
 * its own object, and the fixture clears it afterwards. History, refusal and echo are checked
 * against a recording protocol whose answers the test sets. The last test puts real G-code
 * protocols behind the same entry and looks at the bytes they write.
 */
#include "ui/docks/consolewidget.h"

#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "app/core/appstate.h"
#include "fakes/recordingprotocol.h"
#include "support/gcodecontrollerrig.h"
#include "support/waitfor.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// The window's side of the console: the echoes and the switch.
struct WindowSide : ProtocolMsgCallback
{
    // Kind and text are joined, as in "0:M5", so that one string comparison checks both.
    void postMessage(const QString &text, int kind) override { echoes << QStringLiteral("%1:%2").arg(kind).arg(text); }
    QStringList echoes;
};

class Console : public ::testing::Test
{
protected:
    void SetUp() override
    {
        console.setMessageCallback(&side);
        console.setVerboseHandler([this](bool on) { verbose << on; });
    }
    // The protocols are locals of the test bodies, so the global pointer must not carry over into
    // the next test, even when a failed ASSERT ended the body early.
    void TearDown() override { appState().protocol = nullptr; }

    void type(const QString &text)
    {
        QTest::keyClicks(console.leConsoleEntry, text);
        QTest::keyClick(console.leConsoleEntry, Qt::Key_Return);
    }
    void key(Qt::Key k) { QTest::keyClick(console.leConsoleEntry, k); }
    QString entry() const { return console.leConsoleEntry->text(); }

    ConsoleWidget console;
    WindowSide side;
    QList<bool> verbose;
};

} // namespace

TEST_F(Console, TheHistoryKeepsTheNewest33AndIsWalkedWithTheArrows)
{
    RecordingProtocol protocol;
    appState().protocol = &protocol;
    for (int i = 0; i < 40; ++i)
        type(QStringLiteral("G0 X%1").arg(i));
    // Newest first: of X0 to X39 the entries X39 down to X7 remain, which is 33, and X0 to X6 have
    // dropped out.
    EXPECT_EQ(console.leConsoleEntry->history().size(), 33);
    EXPECT_EQ(console.leConsoleEntry->history().first(), "G0 X39");
    EXPECT_EQ(console.leConsoleEntry->history().last(), "G0 X7");

    // The first Up shows X39, so the 33rd shows X7, the oldest; a further Up stays there instead
    // of wrapping round or clearing the entry.
    for (int i = 0; i < 33; ++i)
        key(Qt::Key_Up);
    EXPECT_EQ(entry(), "G0 X7");
    EXPECT_EQ(console.leConsoleEntry->cursorPosition(), entry().size());
    key(Qt::Key_Up);
    EXPECT_EQ(entry(), "G0 X7");

    // Back to the newest, then out of the history.
    for (int i = 0; i < 32; ++i)
        key(Qt::Key_Down);
    EXPECT_EQ(entry(), "G0 X39");
    key(Qt::Key_Down);
    EXPECT_EQ(entry(), "");
    key(Qt::Key_Down);
    EXPECT_EQ(entry(), "");

    // Having left the history at the bottom, the walk starts afresh: Up gives X39, Up gives X38,
    // Down returns to X39. The extra Down pressed before must not have counted.
    key(Qt::Key_Up);
    key(Qt::Key_Up);
    key(Qt::Key_Down);
    EXPECT_EQ(entry(), "G0 X39");
    key(Qt::Key_Down);
    EXPECT_EQ(entry(), "");

    // Every line went out, echoed first, once each, with its line end.
    EXPECT_EQ(side.echoes.size(), 40);
    EXPECT_EQ(side.echoes.first(), "0:G0 X0");
    const QStringList calls = protocol.take();
    ASSERT_EQ(calls.size(), 40);
    EXPECT_EQ(calls.first(), "sendCommand(G0 X0\n, no wait)") << calls.first().toStdString();
}

// A line the protocol does not take (none active, not connected, a job
// running, refused) is not echoed and stays in the entry with a line saying
// why; one it takes is echoed and cleared.
TEST_F(Console, ALineThatWasNotSentStaysWithAWordWhy)
{
    RecordingProtocol protocol;
    const struct
    {
        // With no protocol active, the other flags are set as if sending would work, so only the
        // null pointer can cause the refusal. In the last row all is ready and only the protocol's
        // own answer says no.
        const char *name;
        bool active, connected, busy, takes;
        const char *why;
    } cases[] = {
        {"no protocol", false, true, false, true, "Not sent: no machine is connected."},
        {"not connected", true, false, false, false, "Not sent: the machine is not connected."},
        {"job running", true, true, true, false, "Not sent: the machine is running a job."},
        {"refused", true, true, false, false, "Not sent: the machine did not take the command."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        appState().protocol = c.active ? &protocol : nullptr;
        protocol.connected = c.connected;
        protocol.busy = c.busy;
        protocol.sendAnswer = c.takes;
        // An unsent line stays in the entry, so without this the next round would type on to it
        // and get "M5M5".
        console.leConsoleEntry->clear();
        console.teConsole->clear();
        side.echoes.clear();
        type("M5");
        EXPECT_EQ(entry(), "M5");
        EXPECT_TRUE(side.echoes.isEmpty());
        EXPECT_EQ(console.teConsole->document()->lastBlock().text(), QString::fromLatin1(c.why));
    }
    // The Return still went into the history, each time.
    EXPECT_EQ(console.leConsoleEntry->history().size(), 4);

    appState().protocol = &protocol;
    protocol.connected = true;
    protocol.busy = false;
    protocol.sendAnswer = true;
    // Drops what the rounds above recorded, so that the later take() can hold nothing but the
    // resent line.
    protocol.take();
    console.teConsole->clear();
    key(Qt::Key_Return); // the line kept, sent again
    EXPECT_EQ(entry(), "");
    EXPECT_EQ(side.echoes, QStringList{"0:M5"});
    EXPECT_EQ(protocol.take(), QStringList{"sendCommand(M5\n, no wait)"});
    EXPECT_TRUE(console.teConsole->document()->toPlainText().isEmpty());
}

TEST_F(Console, ShowAllSwitchesTheWindowsVerboseFlag)
{
    // A check box reports only real changes, so three reports mean that the click switched it on
    // from off. The two setChecked calls show that changes made by code are passed on too.
    console.cbVerbose->click();
    console.cbVerbose->setChecked(false);
    console.cbVerbose->setChecked(true);
    EXPECT_EQ(verbose.size(), 3);
    EXPECT_EQ(verbose.last(), true);
    EXPECT_EQ(verbose[1], false);
}

TEST_F(Console, KeepsTheLast2000LinesAndShowsErrorsEscapedInDarkRed)
{
    // Every tenth line is an error, so both kinds count towards the limit. Of 2100 lines the first
    // 100, numbers 0 to 99, are dropped.
    for (int i = 0; i < 2100; ++i)
        console.appendText(QStringLiteral("line %1").arg(i), i % 10 == 9);
    const QTextDocument *doc = console.teConsole->document();
    EXPECT_EQ(doc->blockCount(), 2000);
    EXPECT_EQ(doc->firstBlock().text(), "line 100");
    EXPECT_EQ(doc->lastBlock().text(), "line 2099");

    console.teConsole->clear();
    // Read as HTML, this would lose "<1>", collapse the two spaces and turn "&amp;" into "&"; the
    // plain text must come back character for character.
    console.appendText(QStringLiteral("ok <1>  &amp;"));
    console.appendText(QStringLiteral("error:2 <b>bad</b>"), true);
    console.appendText(QStringLiteral("<Idle|MPos:0,0,0>"));
    EXPECT_EQ(console.teConsole->toPlainText(), QStringLiteral("ok <1>  &amp;\nerror:2 <b>bad</b>\n<Idle|MPos:0,0,0>"));
    // Reads the colour of the line's first run of text. The document pointer still holds, as
    // clear() empties the document without replacing it.
    auto colour = [doc](int line) {
        return doc->findBlockByNumber(line).begin().fragment().charFormat().foreground().color();
    };
    const QColor darkRed(0x8b, 0, 0);
    EXPECT_EQ(colour(1), darkRed);
    // The line after an error must not inherit its colour.
    EXPECT_NE(colour(2), darkRed);
    console.setInputEnabled(false);
    EXPECT_FALSE(console.container->isEnabled());
}

// A typed command reaches the machine with exactly one line end, on the
// flavours that add their own and on those that do not.
template <typename P>
void typedCommandArrivesOnce(Console &, ConsoleWidget &console)
{
    gcodetest::ControllerRig<P> rig;
    // A failed ASSERT returns from this helper only; the calling test goes on with the next
    // flavour.
    ASSERT_TRUE(rig.start());
    appState().protocol = rig.protocol.get();
    QTest::keyClicks(console.leConsoleEntry, "G0 X5");
    QTest::keyClick(console.leConsoleEntry, Qt::Key_Return);
    // The bytes may arrive later than the key press, so the wait polls for them, with a time
    // limit.
    ASSERT_TRUE(TcpPeer::waitFor([&] { return rig.connection.written().contains("G0 X5"); }, kHangMs));
    const QByteArray written = rig.connection.written();
    // Since the output must end here, a second line end or any other trailing byte fails as well.
    EXPECT_TRUE(written.endsWith("G0 X5\n")) << written.toStdString();
    EXPECT_FALSE(written.contains("G0 X5\n\n")) << written.toStdString();
    EXPECT_FALSE(written.contains("G0 X5\r")) << written.toStdString();
    // The rig and its protocol are destroyed on return, so the global pointer has to go first.
    appState().protocol = nullptr;
}

TEST_F(Console, ATypedCommandReachesTheMachineWithOneLineEnd)
{
    {
        SCOPED_TRACE("GRBL");
        typedCommandArrivesOnce<Protocol_GRBL>(*this, console);
    }
    {
        // The same console serves both runs; the line sent in the first has left the entry empty
        // for the second.
        SCOPED_TRACE("Smoothieware");
        typedCommandArrivesOnce<Protocol_Smoothie>(*this, console);
    }
}
