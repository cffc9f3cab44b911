// The local command channel: its datagram form fed as bytes, and the window's
// side driven by delivered timer events while a loopback client sends
// commands and hears the replies.

#include "tests/ui/mainwindow/devicewindowkit.h"

#include "actionskit.h"

#include "model/document/projectdocument.h"
#include "model/shapes/shape.h"
#include "support/waitfor.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/mainwindow/commanddatagram.h"
#include "model/undo/undomanager.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QNetworkDatagram>
#include <QTimerEvent>
#include <QUdpSocket>

#include <climits>

#include <gtest/gtest.h>

TEST(CommandDatagram, CommandsAreWholeWordsOrPrefixesInCapitals)
{
    using C = CommandDatagram;
    const struct
    {
        QByteArray datagram;
        C::Command command;
        QByteArray argument;
    } cases[] = {
        {"LOADFILE:/a/b c.svg", C::LoadFile, "/a/b c.svg"},
        {"FORCELOAD:/p.vtrn2", C::ForceLoad, "/p.vtrn2"},
        {"CLOSE", C::Close, ""},
        {"FORCECLOSE", C::ForceClose, ""},
        {"IMPORT: /x.svg ", C::Import, " /x.svg "}, // untrimmed
        {"LASER:Shop Laser", C::Laser, "Shop Laser"},
        {"LASER:", C::Laser, ""},
        {"START", C::Start, ""},
        {"STATUS", C::Status, ""},
        {"PING", C::Ping, ""},
        {"ping", C::Unknown, ""},
        {"LOADFILE/a.svg", C::Unknown, ""},
        {"LOADFILE", C::Unknown, ""},
        {"START ", C::Unknown, ""},
        {"PING\n", C::Unknown, ""},
        {"CLOSEX", C::Unknown, ""},
        {" PING", C::Unknown, ""},
        {"STATUS:", C::Unknown, ""},
    };
    for (const auto &c : cases) {
        const CommandDatagram parsed = parseCommandDatagram(c.datagram);
        EXPECT_EQ(parsed.command, c.command) << c.datagram.constData();
        EXPECT_EQ(parsed.argument, c.argument) << c.datagram.constData();
    }
}

TEST(CommandDatagram, PathArgumentsMustBeAbsoluteUtf8WithinTheLimit)
{
    const struct
    {
        QByteArray argument;
        QString path; // empty: refused
    } cases[] = {
        {"/a/b c.svg", QStringLiteral("/a/b c.svg")},
        {"/\xc3\xa9t\xc3\xa9.svg", QString::fromUtf8("/été.svg")},
        {"/" + QByteArray(PATH_MAX - 2, 'a'), QLatin1Char('/') + QString(PATH_MAX - 2, QLatin1Char('a'))},
        {"/" + QByteArray(PATH_MAX - 1, 'a'), {}},
        {"drawing.svg", {}},
        {"", {}},
        {"/\xff\xfe.svg", {}},
        {"/\xc0\xaf.svg", {}}, // over-long
        {"/a\xc3", {}},        // truncated
        {QByteArray("/a\0.svg", 7), {}},
    };
    for (const auto &c : cases) {
        const CommandDatagram command = parseCommandDatagram("LOADFILE:" + c.argument);
        EXPECT_EQ(command.path(), c.path) << c.argument.left(40).toHex().constData();
    }
}

namespace {

// The second start's side of the channel: sends to the window's port and
// hears its replies on a port of its own.
class Channel : public DeviceWindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(replies.bind(QHostAddress::LocalHost, 0, QUdpSocket::DontShareAddress));
        MainWindow::setCommandReplyPort(replies.localPort());
        DeviceWindowTest::SetUp();
        // "Save Project?" discards; no file dialog ever waits.
        setAlertHandler([this](const AlertBoxRequest &box) {
            boxes.append(box);
            return box.title == QLatin1String("Save Project?") ? 1 : 0;
        });
        setFileDialogHandler([](const FileDialogRequest &, int &) { return QStringList(); });
        ASSERT_NE(window().commandSocketForTest(), nullptr);
        port = window().commandSocketForTest()->localPort();
        svg = fixture->settingsPath("drawing.svg");
        writeTestFile(svg, kRect);
        appState().workspace.setBedSize(Point2(400.0f, 300.0f));
    }
    void TearDown() override
    {
        // A test's own protocol and device are gone before the window goes.
        if (appState().protocol == &protocol)
            appState().protocol = nullptr;
        if (appState().device == &device)
            appState().device = nullptr;
        DeviceWindowTest::TearDown();
        setFileDialogHandler({});
        MainWindow::setCommandReplyPort(kInstanceReplyPort);
    }

    static inline const QByteArray kRect =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40mm\" height=\"20mm\" viewBox=\"0 0 40 20\">"
        "<rect x=\"0\" y=\"0\" width=\"40\" height=\"20\" fill=\"none\" stroke=\"#000000\"/></svg>";
    static void writeTestFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The datagrams are in the window's queue once this returns.
    void send(const QList<QByteArray> &datagrams)
    {
        for (const QByteArray &d : datagrams)
            ASSERT_EQ(sender.writeDatagram(d, QHostAddress::LocalHost, port), d.size());
        ASSERT_TRUE(pollUntil([&] { return window().commandSocketForTest()->hasPendingDatagrams(); }, 2000));
    }
    // One call of the channel's reader: a timer of the window that is none
    // of its three.
    void readChannel()
    {
        int id = 1;
        while (id == window().statusTimerId() || id == window().galvoTimerId() || id == window().autoSaveTimerId())
            ++id;
        QTimerEvent event(id);
        QCoreApplication::sendEvent(&window(), &event);
    }
    // The replies of one read, in order.
    QList<QByteArray> exchange(const QList<QByteArray> &datagrams)
    {
        send(datagrams);
        readChannel();
        return takeReplies();
    }
    QList<QByteArray> takeReplies()
    {
        QList<QByteArray> out;
        // Replies are written before the read returns; loopback delivers at once.
        pollUntil([&] { return replies.hasPendingDatagrams(); }, 200);
        while (replies.hasPendingDatagrams())
            out << replies.receiveDatagram().data();
        return out;
    }
    bool queued() { return window().commandSocketForTest()->hasPendingDatagrams(); }
    QStringList titles() const
    {
        QStringList list;
        for (const AlertBoxRequest &box : boxes)
            list << box.title;
        return list;
    }

    // Outlive the window: its document's layer, and the protocol and device
    // a test puts behind it.
    CutSetting layer;
    RecordingProtocol protocol;
    LaserDevice device;
    QUdpSocket sender;
    QUdpSocket replies;
    quint16 port = 0;
    QString svg;
};

using Replies = QList<QByteArray>;

} // namespace

TEST_F(Channel, ListensOnLoopbackOnly)
{
    EXPECT_EQ(window().commandSocketForTest()->localAddress(), QHostAddress(QHostAddress::LocalHost));
}

// PING is answered whatever is open; everything else is refused while a
// box or a tool dialog waits for the user.
TEST_F(Channel, ADialogLetsOnlyPingThrough)
{
    appState().protocol = &protocol;
    QDialog modal(&window());
    modal.setModal(true);
    modal.show();
    ASSERT_NE(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(exchange({"STATUS", "PING", "LOADFILE:" + svg.toUtf8(), "CLOSE"}), Replies({"!", "OK", "!", "!"}));
    modal.hide();
    EXPECT_TRUE(window().lastRequestedFile().isEmpty());

    auto *tool = new QDialog;
    ASSERT_TRUE(window().showModelessDialog(tool, [](int) {}));
    EXPECT_EQ(exchange({"LOADFILE:" + svg.toUtf8(), "PING"}), Replies({"!", "OK"}));
    EXPECT_TRUE(window().lastRequestedFile().isEmpty());
    tool->reject();
}

// After "?" and the "!" of STATUS or START the rest waits for the next read.
TEST_F(Channel, StopRulesLeaveLaterDatagramsQueued)
{
    protocol.busy = true;
    appState().protocol = &protocol;
    const struct
    {
        QByteArray first;
        QByteArray reply;
    } stops[] = {{"ping", "?"}, {"LOADFILE", "?"}, {"START ", "?"}, {"STATUS", "!"}, {"START", "!"}};
    for (const auto &s : stops) {
        EXPECT_EQ(exchange({s.first, "PING"}), Replies({s.reply})) << s.first.constData();
        EXPECT_TRUE(queued()) << s.first.constData();
        readChannel();
        EXPECT_EQ(takeReplies(), Replies({"OK"})) << s.first.constData();
    }
    // What goes on: OK, a refused path, an unknown device.
    EXPECT_EQ(exchange({"LOADFILE:relative.svg", "LASER:nobody", "PING"}), Replies({"!", "!", "OK"}));
    // An empty datagram gets nothing and stops nothing.
    EXPECT_EQ(exchange({QByteArray(), "PING"}), Replies({"OK"}));

    // Without a protocol STATUS and START refuse; idle, STATUS is OK.
    protocol.busy = false;
    EXPECT_EQ(exchange({"STATUS", "PING"}), Replies({"OK", "OK"}));
    appState().protocol = nullptr;
    EXPECT_EQ(exchange({"STATUS"}), Replies({"!"}));
    EXPECT_EQ(exchange({"START"}), Replies({"!"}));
}

// The path commands refuse a path that is not one and go on with the next.
TEST_F(Channel, MalformedPathsAreRefusedAndProcessingGoesOn)
{
    const QByteArray bad[] = {"relative.svg", "", "/\xff\xfe.svg", QByteArray("/a\0.svg", 7),
                              "/" + QByteArray(5000, 'a') + ".svg"};
    for (const QByteArray &path : bad) {
        for (const QByteArray &word : {QByteArray("LOADFILE:"), QByteArray("FORCELOAD:"), QByteArray("IMPORT:")})
            EXPECT_EQ(exchange({word + path, "PING"}), Replies({"!", "OK"})) << word.constData();
    }
    EXPECT_TRUE(window().lastRequestedFile().isEmpty());
    EXPECT_EQ(appState().document->firstShape(), nullptr);
}

// LOADFILE: tells projects by the lower-cased path; other files are
// imported by the loader, a missing file reported by it.
TEST_F(Channel, LoadFileOpensProjectsAndImportsOtherFiles)
{
    const QString project = fixture->settingsPath("plan.VTRN");
    ASSERT_TRUE(appState().document->saveToFile(project, 0, QString()));

    EXPECT_EQ(exchange({"LOADFILE:" + project.toUtf8()}), Replies({"OK"}));
    EXPECT_EQ(window().lastRequestedFile(), project);
    EXPECT_EQ(appState().document->filePath, project);

    EXPECT_EQ(exchange({"LOADFILE:" + svg.toUtf8()}), Replies({"OK"}));
    EXPECT_EQ(window().lastRequestedFile(), svg);
    ASSERT_NE(appState().document->firstShape(), nullptr);
    EXPECT_NE(appState().document->filePath, svg); // a new project, not the SVG itself

    // A file that is not there: the loader's box, and OK all the same.
    boxes.clear();
    const QString gone = fixture->settingsPath("gone.vtrn2");
    EXPECT_EQ(exchange({"LOADFILE:" + gone.toUtf8()}), Replies({"OK"}));
    EXPECT_TRUE(titles().contains(QStringLiteral("Project not found"))) << titles().join(", ").toStdString();
}

// IMPORT: adds the file as one undo step; FORCELOAD:
// drops the changes without asking; CLOSE answers before its question.
TEST_F(Channel, ImportForceLoadAndClose)
{
    UndoManager &undo = *appState().undoManager;
    undo.clear();
    EXPECT_EQ(exchange({"IMPORT:" + svg.toUtf8()}), Replies({"OK"}));
    ASSERT_NE(appState().document->firstShape(), nullptr);
    // One step: undone, the design is empty again.
    ASSERT_TRUE(undo.canUndo());
    undo.undo();
    EXPECT_EQ(appState().document->firstShape(), nullptr);
    undo.redo();
    ASSERT_NE(appState().document->firstShape(), nullptr);
    EXPECT_TRUE(appState().document->modified);

    // CLOSE: the reply is on its way when the save question comes.
    window().show();
    bool answeredFirst = false;
    setAlertHandler([&](const AlertBoxRequest &box) {
        boxes.append(box);
        if (box.title == QLatin1String("Save Project?"))
            answeredFirst = replies.hasPendingDatagrams();
        return 2; // Cancel: the window stays
    });
    send({"CLOSE", "PING"});
    readChannel();
    EXPECT_TRUE(titles().contains(QStringLiteral("Save Project?"))) << titles().join(", ").toStdString();
    EXPECT_TRUE(answeredFirst);
    EXPECT_EQ(takeReplies(), Replies({"OK"}));
    EXPECT_TRUE(queued()); // processing stopped after CLOSE
    readChannel();
    EXPECT_EQ(takeReplies(), Replies({"OK"}));

    // FORCELOAD: no save question for the modified project.
    boxes.clear();
    ASSERT_TRUE(appState().document->modified);
    EXPECT_EQ(exchange({"FORCELOAD:" + svg.toUtf8()}), Replies({"OK"}));
    EXPECT_FALSE(titles().contains(QStringLiteral("Save Project?")));
    EXPECT_EQ(window().lastRequestedFile(), svg);
    window().hide();
}

// LASER: picks the device by its exact text; the device switch follows.
TEST_F(Channel, LaserPicksTheDeviceByExactName)
{
    addDevice(CapabilityDeviceType::kName, 10, QStringLiteral("Shop Laser"));
    addDevice(CapabilityDeviceType::kName, 10, QStringLiteral("Bench Laser"));
    CapabilityDeviceType type;
    form().cbDeviceList->refreshDevices();
    const int shop = form().cbDeviceList->findText(QStringLiteral("Shop Laser"));
    const int bench = form().cbDeviceList->findText(QStringLiteral("Bench Laser"));
    ASSERT_GE(shop, 0);
    ASSERT_GE(bench, 0);
    form().cbDeviceList->setCurrentIndex(shop);

    EXPECT_EQ(exchange({"LASER:bench laser", "LASER:Bench Laser ", "PING"}), Replies({"!", "!", "OK"}));
    EXPECT_EQ(form().cbDeviceList->currentIndex(), shop);
    EXPECT_EQ(exchange({"LASER:Bench Laser"}), Replies({"OK"}));
    EXPECT_EQ(form().cbDeviceList->currentIndex(), bench);
    ASSERT_NE(appState().device, nullptr);
    EXPECT_EQ(appState().device->displayName, QStringLiteral("Bench Laser"));
}

// START goes to the job output unless the door is open.
TEST_F(Channel, StartRunsTheJobOutputButNeverWithTheDoorOpen)
{
    appState().protocol = &protocol;
    appState().device = &device;
    addToDocument({squareAt(10, 10, 20, &layer)});
    protocol.doorOpen = true;
    EXPECT_EQ(exchange({"START", "PING"}), Replies({"!"}));
    EXPECT_TRUE(protocol.encodedOptions.isEmpty());
    EXPECT_TRUE(queued());
    readChannel();
    EXPECT_EQ(takeReplies(), Replies({"OK"}));

    protocol.doorOpen = false;
    EXPECT_EQ(exchange({"START"}), Replies({"OK"}));
    EXPECT_EQ(protocol.encodedOptions.size(), 1) << titles().join(", ").toStdString();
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
    QTimerEvent tick(window.statusTimerId());
    QCoreApplication::sendEvent(&window, &tick);
    ASSERT_NE(window.commandSocketForTest(), nullptr);
    EXPECT_EQ(window.commandSocketForTest()->localPort(), taken);
}
