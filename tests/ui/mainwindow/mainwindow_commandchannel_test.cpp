// The local command channel: its datagram form fed as bytes, and the window's
// side driven by delivered timer events while a loopback client sends
// commands and hears the replies.

#include "tests/ui/mainwindow/devicewindowkit.h"

#include "actionskit.h"
#include "notafilekit.h"
#include "windowprobes.h"

#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/shapes/shape.h"
#include "support/actwhen.h"
#include "support/envguard.h"
#include "support/waitfor.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/mainwindow/services/commanddatagram.h"
#include "model/undo/undomanager.h"
#include "tests/support/modalhands.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QNetworkDatagram>
#include <QTimer>
#include <QTimerEvent>
#include <QUdpSocket>

#include <climits>

#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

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
        {"\xef\xbb\xbf/a.svg", {}}, // the mark is part of the name: not absolute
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
        ASSERT_TRUE(pollUntil([&] { return window().commandSocketForTest()->hasPendingDatagrams(); }, kHangMs));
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
    // Two devices of the recording type in the device list, their rows.
    std::pair<int, int> shopAndBench()
    {
        addDevice(CapabilityDeviceType::kName, 10, QStringLiteral("Shop Laser"));
        addDevice(CapabilityDeviceType::kName, 10, QStringLiteral("Bench Laser"));
        form().cbDeviceList->refreshDevices();
        return {form().cbDeviceList->findText(QStringLiteral("Shop Laser")),
                form().cbDeviceList->findText(QStringLiteral("Bench Laser"))};
    }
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

namespace {

// A child process that becomes the user "nobody" (65534), sends the
// datagrams from a socket of its own and keeps that socket open until it is
// let go, so the window can look its owner up. Only root can change its
// uid: elsewhere started() is false.
class OtherUserSender
{
public:
    OtherUserSender(quint16 port, const QList<QByteArray> &datagrams)
    {
        if (::pipe(m_go) != 0 || ::pipe(m_ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0)
            runChild(port, datagrams); // never returns
        ::close(m_go[0]);
        ::close(m_ready[1]);
        pollfd p{m_ready[0], POLLIN, 0};
        char state = 0;
        if (::poll(&p, 1, 5000) == 1 && ::read(m_ready[0], &state, 1) == 1)
            m_started = state == 's';
    }
    ~OtherUserSender()
    {
        ::close(m_go[1]); // lets the child go
        ::close(m_ready[0]);
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
    }
    bool started() const { return m_started; }

private:
    // Only calls that are safe after a fork of a threaded process.
    [[noreturn]] void runChild(quint16 port, const QList<QByteArray> &datagrams)
    {
        ::close(m_go[1]);
        ::close(m_ready[0]);
        const gid_t nobody = 65534;
        char state = 'n';
        if (::setgroups(0, nullptr) == 0 && ::setgid(nobody) == 0 && ::setuid(nobody) == 0 && ::getuid() == nobody) {
            const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(port);
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            state = 's';
            for (const QByteArray &d : datagrams) {
                if (::sendto(fd, d.constData(), size_t(d.size()), 0, reinterpret_cast<sockaddr *>(&to), sizeof(to))
                    != d.size())
                    state = 'n';
            }
        }
        (void)!::write(m_ready[1], &state, 1);
        char c;
        (void)!::read(m_go[0], &c, 1); // until the parent lets go
        ::_exit(0);
    }

    int m_go[2] = {-1, -1};
    int m_ready[2] = {-1, -1};
    pid_t m_pid = -1;
    bool m_started = false;
};

} // namespace

// Another user's datagrams are dropped unread and unanswered; the same texts
// from a socket of this user are obeyed.
TEST_F(Channel, OnlyThisUsersSocketsAreObeyed)
{
    appState().protocol = &protocol;
    appState().device = &device;
    protocol.sendResult = 0; // the machine takes the job START sends
    addToDocument({squareAt(10, 10, 20, &layer)});
    Shape *design = appState().document->firstShape();
    const QList<QByteArray> commands = {"PING", "START", "IMPORT:" + svg.toUtf8(), "LOADFILE:" + svg.toUtf8(),
                                        "FORCELOAD:" + svg.toUtf8(), "LASER:nobody", "STATUS", "CLOSE"};
    {
        OtherUserSender other(port, commands);
        if (!other.started())
            GTEST_SKIP() << "cannot change to another uid here (needs root)";
        ASSERT_TRUE(pollUntil([&] { return queued(); }, kHangMs));
        // All of them arrived before the read.
        QThread::msleep(20);
        DebugLines log;
        readChannel();
        EXPECT_FALSE(queued());
        // One line each, naming neither the command nor the path.
        EXPECT_EQ(log.lines.size(), commands.size()) << log.lines.join('\n').toStdString();
        for (const QString &line : log.lines) {
            EXPECT_FALSE(line.contains(svg) || line.contains("DGRec") || line.contains("LOADFILE"))
                << line.toStdString();
        }
        EXPECT_EQ(takeReplies(), Replies());
        EXPECT_TRUE(protocol.encodedOptions.isEmpty());
        EXPECT_TRUE(window().lastRequestedFile().isEmpty());
        EXPECT_EQ(appState().document->firstShape(), design);
        EXPECT_EQ(appState().document->shapeCount(), 1);
        EXPECT_TRUE(boxes.isEmpty());
    }

    EXPECT_EQ(exchange({"PING", "START"}), Replies({"OK", "OK"}));
    EXPECT_EQ(protocol.encodedOptions.size(), 1);
    // A long datagram is logged cut.
    {
        DebugLines log;
        const QByteArray longPath = "LOADFILE:/" + QByteArray(5000, 'a');
        EXPECT_EQ(exchange({longPath}), Replies({"!"}));
        const QStringList received = log.lines.filter("DGRec:");
        ASSERT_EQ(received.size(), 1);
        EXPECT_TRUE(received[0].contains("LOADFILE:/" + QByteArray(190, 'a'))) << received[0].toStdString();
        EXPECT_FALSE(received[0].contains(QByteArray(191, 'a')));
    }
    EXPECT_EQ(exchange({"IMPORT:" + svg.toUtf8()}), Replies({"OK"}));
    EXPECT_GT(appState().document->shapeCount(), 1);
}

// A sender that closed its socket before the window read its datagram can
// no longer be told apart from another user's: dropped.
TEST_F(Channel, ASenderThatIsGoneIsDropped)
{
    {
        QUdpSocket gone;
        ASSERT_EQ(gone.writeDatagram("LOADFILE:" + svg.toUtf8(), QHostAddress::LocalHost, port), svg.toUtf8().size() + 9);
        ASSERT_TRUE(pollUntil([&] { return queued(); }, kHangMs));
    }
    readChannel();
    EXPECT_FALSE(queued());
    EXPECT_EQ(takeReplies(), Replies());
    EXPECT_TRUE(window().lastRequestedFile().isEmpty());
}

TEST_F(Channel, ListensOnLoopbackOnly)
{
    EXPECT_EQ(window().commandSocketForTest()->localAddress(), QHostAddress(QHostAddress::LocalHost));
}

// While a box or a tool dialog waits for the user PING is answered, a file
// to open is taken ("OK", so a second start exits) and waits in one place,
// the last one winning; everything else is refused. The file opens once no
// dialog is open, through the loader's road, its save question included.
TEST_F(Channel, ADialogLetsOnlyPingThroughAndAFileWaitsForIt)
{
    appState().protocol = &protocol;
    addToDocument({squareAt(10, 10, 20, &layer)});
    appState().document->modified = true;
    const QString project = fixture->settingsPath("plan.vtrn2");
    ASSERT_TRUE(appState().document->saveToFile(project, 0, QString()));
    appState().document->modified = true;

    // A real dialog through its button; the window's own status tick reads
    // the channel while it is open.
    window().show();
    QList<QByteArray> whileOpen;
    bool loadedWhileOpen = true;
    bool askedWhileOpen = true;
    ModalHands hands;
    hands.answer<QDialog>([&](QDialog &dialog) {
        send({"STATUS", "LOADFILE:" + svg.toUtf8(), "IMPORT:" + svg.toUtf8(), "LOADFILE:" + project.toUtf8(),
              "PING", "CLOSE", "LASER:nobody"});
        processUntil([&] { return (whileOpen += takeReplies()).size() >= 7; }, kHangMs);
        processFor(300); // more ticks: nothing opens while the dialog is up
        loadedWhileOpen = !window().lastRequestedFile().isEmpty();
        askedWhileOpen = titles().contains(QStringLiteral("Save Project?"));
        dialog.reject();
    });
    form().pbOptimizationSettings->click();
    ASSERT_TRUE(hands.answered());
    EXPECT_EQ(whileOpen, Replies({"!", "OK", "!", "OK", "OK", "!", "!"}));
    EXPECT_FALSE(loadedWhileOpen);
    EXPECT_FALSE(askedWhileOpen);
    // Closed: the last file opens, after the question for the changes.
    ASSERT_TRUE(processUntil([&] { return !window().lastRequestedFile().isEmpty(); }, kHangMs));
    EXPECT_EQ(window().lastRequestedFile(), project);
    EXPECT_EQ(titles().count(QStringLiteral("Save Project?")), 1) << titles().join(", ").toStdString();
    EXPECT_EQ(appState().document->filePath, project);
    EXPECT_FALSE(window().loadWaiting());
    window().hide();

    // A tool dialog holds a FORCELOAD the same way; once it closes the file
    // opens without the save question, once.
    appState().document->modified = true;
    boxes.clear();
    auto *tool = new QDialog;
    ASSERT_TRUE(window().showModelessDialog(tool, [](int) {}));
    EXPECT_EQ(exchange({"FORCELOAD:" + svg.toUtf8(), "PING"}), Replies({"OK", "OK"}));
    readChannel();
    EXPECT_EQ(window().lastRequestedFile(), project);
    tool->reject();
    QCoreApplication::processEvents();
    readChannel();
    EXPECT_EQ(window().lastRequestedFile(), svg);
    EXPECT_FALSE(titles().contains(QStringLiteral("Save Project?")));
    appState().document->modified = true;
    readChannel();
    EXPECT_FALSE(titles().contains(QStringLiteral("Save Project?"))); // nothing loaded twice
}

// The dialog program stands for a modal dialog while the window waits for
// it: the status tick still reads the channel, which refuses work and keeps
// a file to open until the program has answered.
TEST_F(Channel, TheDialogProgramIsAnsweredAsAModalDialog)
{
    CapabilityDeviceType type;
    const int shop = shopAndBench().first;
    form().cbDeviceList->setCurrentIndex(shop);
    AppPrefs &prefs = *appState().prefs;
    const bool allowed = std::exchange(prefs.useExternalFileDialog, true);
    setFileDialogProgramFolder(QStringLiteral(VT_TEST_DATA_DIR "/../fakes/filedialog"));
    EnvGuard sleep("VT_FAKE_DIALOG_SLEEP", "0.6");
    EnvGuard cancel("VT_FAKE_DIALOG_EXIT", "255");

    send({"LASER:Bench Laser", "IMPORT:" + svg.toUtf8(), "LOADFILE:" + svg.toUtf8(), "PING"});
    const ActWhen meanwhile([] { return fileDialogProgramRunning(); }, [] {});
    form().actionImport->trigger();
    EXPECT_TRUE(meanwhile.acted()); // the program ran, and the window waited for it
    EXPECT_FALSE(fileDialogProgramRunning());
    EXPECT_EQ(takeReplies(), Replies({"!", "!", "OK", "OK"}));
    EXPECT_EQ(form().cbDeviceList->currentIndex(), shop);
    EXPECT_EQ(appState().document->firstShape(), nullptr);
    EXPECT_TRUE(window().lastRequestedFile().isEmpty());
    // Answered: the next read opens the file.
    readChannel();
    EXPECT_EQ(window().lastRequestedFile(), svg);

    setFileDialogProgramFolder(QString());
    prefs.useExternalFileDialog = allowed;
}

// The auto-save writes the document it took with no events passing: a
// LOADFILE that the status tick would have read meanwhile waits for the
// next read, and the copy is the project that was open.
TEST_F(Channel, ALoadFileDuringTheAutoSaveWaitsUntilTheCopyIsWritten)
{
    addToDocument({squareAt(10, 10, 20, &layer), squareAt(40, 10, 20, &layer)});
    ProjectDocument *open = appState().document;
    open->filePath = fixture->settingsPath("box.vtrn2");
    open->modified = true;
    send({"LOADFILE:" + svg.toUtf8()});
    // The status tick is due as the auto-save begins.
    QThread::msleep(2 * 250);
    window().autoSave();
    EXPECT_TRUE(window().lastRequestedFile().isEmpty());
    EXPECT_EQ(appState().document, open);
    ASSERT_FALSE(window().autoSaveFilePath().isEmpty());
    std::unique_ptr<ProjectDocument> copy(ProjectDocument::loadFromFile(window().autoSaveFilePath()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->shapeCount(), 2);
    EXPECT_TRUE(takeReplies().isEmpty());

    // The next read opens the file, asking about the changes first.
    readChannel();
    EXPECT_EQ(takeReplies(), Replies({"OK"}));
    EXPECT_EQ(window().lastRequestedFile(), svg);
    EXPECT_TRUE(titles().contains(QStringLiteral("Save Project?")));
    window().stopAutoSaveTimer();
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

// Before any device exists the status tick still serves the channel: a
// second start's file is taken, what needs a machine is refused.
TEST_F(Channel, TheStatusTickServesTheChannelWithoutADevice)
{
    ASSERT_EQ(appState().protocol, nullptr);
    ASSERT_EQ(appState().device, nullptr);
    auto tick = [&] {
        QTimerEvent event(window().statusTimerId());
        QCoreApplication::sendEvent(&window(), &event);
    };
    send({"PING", "LASER:Shop Laser", "LOADFILE:" + svg.toUtf8(), "STATUS", "START"});
    tick();
    EXPECT_EQ(takeReplies(), Replies({"OK", "!", "OK", "!"}));
    EXPECT_EQ(window().lastRequestedFile(), svg);
    // STATUS stopped the read; the next tick answers the rest.
    EXPECT_TRUE(queued());
    tick();
    EXPECT_EQ(takeReplies(), Replies({"!"}));
    EXPECT_FALSE(queued());
}

// The path commands refuse a path that is not one and go on with the next.
TEST_F(Channel, MalformedPathsAreRefusedAndProcessingGoesOn)
{
    // A byte-order mark before a real file's path is part of the name.
    const QByteArray bad[] = {"relative.svg", "", "/\xff\xfe.svg", QByteArray("/a\0.svg", 7),
                              "/" + QByteArray(5000, 'a') + ".svg", "\xef\xbb\xbf" + svg.toUtf8()};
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
    // Named after the design, as the same file from the command line is.
    EXPECT_EQ(QFileInfo(appState().document->filePath).completeBaseName(), QStringLiteral("drawing"));
    EXPECT_TRUE(window().windowTitle().startsWith(QStringLiteral("drawing"))) << window().windowTitle().toStdString();

    // A file that is not there: the loader's box, and OK all the same.
    boxes.clear();
    const QString gone = fixture->settingsPath("gone.vtrn2");
    EXPECT_EQ(exchange({"LOADFILE:" + gone.toUtf8()}), Replies({"OK"}));
    EXPECT_TRUE(titles().contains(QStringLiteral("Project not found"))) << titles().join(", ").toStdString();
}

// A second start hands its file over and waits only so long for the "OK":
// with unsaved changes the answer is on its way before the save question
// the load asks, however long the user takes; the file then opens.
TEST_F(Channel, AFileHandedOverIsAnsweredBeforeTheSaveQuestion)
{
    const QString project = fixture->settingsPath("plan.vtrn2");
    ASSERT_TRUE(appState().document->saveToFile(project, 0, QString()));
    window().show();
    for (const QString &file : {project, svg}) {
        SCOPED_TRACE(file.toStdString());
        addToDocument({squareAt(10, 10, 20, &layer)});
        appState().document->modified = true;
        boxes.clear();
        bool answeredFirst = false;
        setAlertHandler([&](const AlertBoxRequest &box) {
            boxes.append(box);
            if (box.title != QLatin1String("Save Project?"))
                return 0;
            answeredFirst = replies.hasPendingDatagrams();
            return 1; // discard
        });
        EXPECT_EQ(exchange({"LOADFILE:" + file.toUtf8()}), Replies({"OK"}));
        EXPECT_EQ(titles().count(QStringLiteral("Save Project?")), 1) << titles().join(", ").toStdString();
        EXPECT_TRUE(answeredFirst);
        EXPECT_EQ(window().lastRequestedFile(), file);
    }
    window().hide();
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

// IMPORT: is quiet: the drawing stays where the file puts it, unless
// "CenterImportedShapes" sends every import to the bed's centre.
TEST_F(Channel, ImportIsCentredOnTheBedOnlyWhenCentringIsOn)
{
    AppPrefs &prefs = *appState().prefs;
    const bool saved = prefs.centerImportedShapes;
    const auto importedBox = [&] {
        // What points into the old project goes before it does.
        window().setSelectionAndNotify({});
        appState().undoManager->clear();
        window().newProject();
        EXPECT_EQ(exchange({"IMPORT:" + svg.toUtf8()}), Replies({"OK"}));
        Shape *shape = appState().document->firstShape();
        return shape ? shape->bounds() : Rect2();
    };
    prefs.centerImportedShapes = true;
    const Rect2 centred = importedBox();
    EXPECT_NEAR(centred.x + centred.width * 0.5f, 200.0f, 0.01f);
    EXPECT_NEAR(centred.y + centred.height * 0.5f, 150.0f, 0.01f);
    prefs.centerImportedShapes = false;
    const Rect2 asFiled = importedBox();
    EXPECT_NEAR(asFiled.x, 0.0f, 0.01f); // the rectangle's own 0 to 40 mm
    EXPECT_NEAR(asFiled.width, 40.0f, 0.01f);
    EXPECT_NEAR(asFiled.height, 20.0f, 0.01f);
    prefs.centerImportedShapes = saved;
}

// LASER: picks the device by its exact text; the device switch follows.
TEST_F(Channel, LaserPicksTheDeviceByExactName)
{
    CapabilityDeviceType type;
    const auto [shop, bench] = shopAndBench();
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

// START goes to the job output, which asks the start questions (the door
// among them); the answer is the job's: a job the machine refused, or one
// the questions stopped, is answered "!".
TEST_F(Channel, StartAnswersWhatTheJobOutputDid)
{
    appState().protocol = &protocol;
    appState().device = &device;
    addToDocument({squareAt(10, 10, 20, &layer)});
    protocol.sendResult = 0;
    protocol.doorOpen = true;
    EXPECT_EQ(exchange({"START", "PING"}), Replies({"!"}));
    EXPECT_TRUE(protocol.encodedOptions.isEmpty());
    EXPECT_EQ(titles(), QStringList{"Cannot start with door open"});
    EXPECT_TRUE(queued());
    readChannel();
    EXPECT_EQ(takeReplies(), Replies({"OK"}));
    protocol.doorOpen = false;

    protocol.alarm = true;
    EXPECT_EQ(exchange({"START"}), Replies({"!"}));
    EXPECT_TRUE(protocol.sent.isEmpty());
    protocol.alarm = false;

    protocol.sendResult = 2; // the machine refuses the job
    EXPECT_EQ(exchange({"START"}), Replies({"!"}));
    EXPECT_EQ(protocol.sent.size(), 1);

    protocol.sendResult = 0;
    EXPECT_EQ(exchange({"START"}), Replies({"OK"}));
    EXPECT_EQ(protocol.sent.size(), 2) << titles().join(", ").toStdString();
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

// Paths that name no regular file, through the channel's three path
// commands: each is answered, gets the loader's message, and the open
// project with its unsaved changes stays; nothing waits on the FIFO.
TEST_F(Channel, PathsThatAreNoRegularFileLeaveTheOpenProject)
{
    addToDocument({squareAt(10, 10, 20, &layer)});
    appState().document->modified = true;
    ProjectDocument *kept = appState().document;
    const struct {
        QByteArray word;
        const char *suffix;
        const char *title;
    } commands[] = {{"LOADFILE:", "vtrn2", "Project not found"}, {"LOADFILE:", "svg", "Project not found"},
                    {"FORCELOAD:", "vtrn2", "Project not found"}, {"IMPORT:", "svg", "Open failed"},
                    {"IMPORT:", "png", "Open failed"}};
    for (const auto &c : commands) {
        NotAFile paths(QString::fromLatin1(c.suffix));
        for (const auto &[kind, path] : paths.kinds) {
            SCOPED_TRACE(c.word.toStdString() + " " + kind + " ." + c.suffix);
            boxes.clear();
            EXPECT_EQ(exchange({c.word + path.toUtf8()}), Replies({"OK"}));
            EXPECT_EQ(titles(), QStringList{c.title});
            EXPECT_EQ(appState().document, kept);
            EXPECT_EQ(appState().document->shapeCount(), 1);
            EXPECT_TRUE(appState().document->modified);
        }
        EXPECT_FALSE(paths.fifoWasOpened());
    }
}
