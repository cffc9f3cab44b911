#include "tests/ui/mainwindow/windowfixture.h"

#include "support/waitfor.h"
#include "ui/alerts/alertbox.h"

#include <QDialog>
#include <QFile>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <gtest/gtest.h>

namespace {

// The second start's side of the channel: sends to the window's port and
// hears its replies on a port of its own.
class ChannelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Opening a file that is not there says so; the box is answered
        // (and a "Save Project?" discarded) rather than shown.
        setAlertHandler([](const AlertBoxRequest &) { return 1; });
        ASSERT_TRUE(replies.bind(QHostAddress::LocalHost, 0, QUdpSocket::DontShareAddress));
        MainWindow::setCommandReplyPort(replies.localPort());
        window = &fixture.build();
        ASSERT_NE(window->commandSocketForTest(), nullptr);
        port = window->commandSocketForTest()->localPort();
        svg = fixture.settingsPath("drawing.svg");
        writeFile(svg);
    }
    void TearDown() override
    {
        MainWindow::setCommandReplyPort(kInstanceReplyPort);
        setAlertHandler(nullptr);
    }

    static void writeFile(const QString &path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    }
    void send(const QByteArray &datagram)
    {
        ASSERT_EQ(sender.writeDatagram(datagram, QHostAddress::LocalHost, port), datagram.size());
    }
    // The next reply, or empty after a bounded wait.
    QByteArray nextReply()
    {
        if (!processUntil([&] { return replies.hasPendingDatagrams(); }, 5000))
            return {};
        return replies.receiveDatagram().data();
    }

    WindowFixture fixture{false};
    MainWindow *window = nullptr;
    QUdpSocket sender;
    QUdpSocket replies;
    quint16 port = 0;
    QString svg;
};

} // namespace

TEST_F(ChannelTest, ListensOnLoopbackOnly)
{
    EXPECT_EQ(window->commandSocketForTest()->localAddress(), QHostAddress(QHostAddress::LocalHost));
    EXPECT_NE(port, kInstancePort);
}

TEST_F(ChannelTest, AWellFormedHandOverOpensTheFileAndAnswersOk)
{
    send("LOADFILE:" + svg.toUtf8());
    EXPECT_EQ(nextReply(), "OK");
    EXPECT_EQ(window->lastRequestedFile(), svg);
}

// Each refused datagram is followed by a good one: the one "OK" and the
// good file show the bad one was read and dropped without a reply.
TEST_F(ChannelTest, RefusesWhatIsNotAHandOverOfAReadableFile)
{
    const QString text = fixture.settingsPath("notes.txt");
    writeFile(text);
    const QByteArray good = "LOADFILE:" + svg.toUtf8();
    const struct
    {
        const char *what;
        QByteArray datagram;
    } cases[] = {
        {"relative path", "LOADFILE:drawing.svg"},
        {"missing file", "LOADFILE:" + fixture.settingsPath("gone.svg").toUtf8()},
        {"wrong suffix", "LOADFILE:" + text.toUtf8()},
        {"a folder", "LOADFILE:" + fixture.folder.path().toUtf8()},
        {"invalid UTF-8", "LOADFILE:/tmp/\xff\xfe.svg"},
        {"NUL inside", QByteArray("LOADFILE:") + svg.toUtf8() + QByteArray("\0.txt", 5)},
        {"lower-case command", "loadfile:" + svg.toUtf8()},
        {"no path", "LOADFILE:"},
        {"too long", "LOADFILE:/" + QByteArray(5000, 'a') + ".svg"},
        {"empty", QByteArray()},
    };
    for (const auto &c : cases) {
        window->loadProjectFile(QString(), false, false, false);
        send(c.datagram);
        send(good);
        EXPECT_EQ(nextReply(), "OK") << c.what;
        EXPECT_EQ(window->lastRequestedFile(), svg) << c.what;
        EXPECT_FALSE(replies.hasPendingDatagrams()) << c.what;
    }
}

TEST_F(ChannelTest, AnOpenModelessDialogRefusesTheHandOver)
{
    auto *dialog = new QDialog;
    ASSERT_TRUE(window->showModelessDialog(dialog, [](int) {}));
    send("LOADFILE:" + svg.toUtf8());
    EXPECT_EQ(nextReply(), "!");
    EXPECT_TRUE(window->lastRequestedFile().isEmpty());
    dialog->reject();
}

TEST(MainWindowCommandChannel, ATakenPortLeavesNoSocketUntilTheTickBindsIt)
{
    QUdpSocket holder;
    ASSERT_TRUE(holder.bind(QHostAddress::LocalHost, 0, QUdpSocket::DontShareAddress));
    const quint16 taken = holder.localPort();
    WindowFixture fixture(false);
    MainWindow::setCommandPort(taken);
    MainWindow &window = fixture.build();
    EXPECT_EQ(window.commandSocketForTest(), nullptr);
    holder.close();
    ASSERT_TRUE(processUntil([&] { return window.commandSocketForTest() != nullptr; }, 5000));
    EXPECT_EQ(window.commandSocketForTest()->localPort(), taken);
}

TEST(MainWindowCommandChannel, TheHandOverFormIsCheckedByteForByte)
{
    EXPECT_EQ(MainWindow::commandFilePath("LOADFILE:/a/b c.svg"), QStringLiteral("/a/b c.svg"));
    EXPECT_EQ(MainWindow::commandFilePath("LOADFILE:/\xc3\xa9t\xc3\xa9.svg"), QString::fromUtf8("/été.svg"));
    EXPECT_TRUE(MainWindow::commandFilePath(" LOADFILE:/a.svg").isEmpty());
    EXPECT_TRUE(MainWindow::commandFilePath("LOADFILE /a.svg").isEmpty());
    // Over-long and truncated UTF-8 sequences.
    EXPECT_TRUE(MainWindow::commandFilePath("LOADFILE:/\xc0\xaf.svg").isEmpty());
    EXPECT_TRUE(MainWindow::commandFilePath("LOADFILE:/a\xc3").isEmpty());
}
