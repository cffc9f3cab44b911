// Launches the built program under the offscreen platform, each test with a
// home, runtime and settings folder of its own.
#include "app/program/startup.h"
#include "support/waitfor.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>
#include <QtEndian>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class LaunchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The started program looks for network cameras on every adapter,
        // so it runs only where it can see nothing but loopback.
        if (qgetenv("VT_NETNS") != "1")
            GTEST_SKIP() << "runs in a network namespace of its own (vt_app_launch_tests)";
        ASSERT_TRUE(home.isValid());
        root = QDir(home.path()).canonicalPath();
        QDir(root).mkpath("rt");
        QFile::setPermissions(root + "/rt", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir(root).mkpath("settings");
        QDir(root).mkpath("work");
        env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", root);
        env.insert("XDG_RUNTIME_DIR", root + "/rt");
        env.insert("XDG_CONFIG_HOME", root + "/.config");
        env.insert("XDG_DATA_HOME", root + "/.local/share");
        env.insert("VT_SETTINGSFOLDER", root + "/settings");
        env.insert("QT_QPA_PLATFORM", "offscreen");
    }
    void TearDown() override
    {
        for (auto &p : processes) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    QProcess *launch(const QStringList &args)
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(root + "/work");
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(VT_PROGRAM_PATH), args);
        EXPECT_TRUE(p->waitForStarted(kHangMs));
        processes.push_back(std::move(p));
        return processes.back().get();
    }

    static bool waitFor(const std::function<bool()> &condition, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (condition())
                return true;
            QThread::msleep(50);
        }
        return condition();
    }

    QString logText() const
    {
        QFile f(root + "/Documents/VantorLog.txt");
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }
    QString lockPath() const { return root + "/rt/VantorMutex.lock"; }
    // Another program may hold the hand-over port for a while.
    static bool handOverPortFree()
    {
        QUdpSocket probe;
        return waitFor([&] {
            if (!probe.bind(QHostAddress::LocalHost, kInstancePort, QUdpSocket::DontShareAddress))
                return false;
            probe.close();
            return true;
        }, kHangMs);
    }
    // A settings folder that works without a machine; extra holds further
    // preference fields.
    bool writeNoMachinePrefs(const QByteArray &extra = QByteArray()) const
    {
        QFile prefs(root + "/settings/prefs.ini");
        return prefs.open(QIODevice::WriteOnly)
            && prefs.write(R"({"DeviceList": [{"Name": "No Machine", "DisplayName": "No Machine", "Type": "None",
                    "Width": 400, "Height": 300}])" + extra + "}") > 0;
    }
    // A drawing to hand over, its path.
    QString writeDrawing() const
    {
        const QString drawing = root + "/work/hand over.svg";
        QFile svg(drawing);
        if (!svg.open(QIODevice::WriteOnly))
            return QString();
        svg.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40mm\" height=\"20mm\" viewBox=\"0 0 40 20\">"
                  "<rect width=\"40\" height=\"20\" fill=\"none\" stroke=\"#000\"/></svg>");
        return drawing;
    }

    QTemporaryDir home;
    QString root;
    QProcessEnvironment env;
    std::vector<std::unique_ptr<QProcess>> processes;
};

} // namespace

TEST_F(LaunchTest, StartsShowsItsWindowAndKeepsRunning)
{
    QProcess *p = launch({"-d"});
    ASSERT_TRUE(waitFor([&] { return logText().contains("Main window shown"); }, kHangMs)) << logText().toStdString();
    // The event loop runs: the process stays up until it is ended.
    EXPECT_FALSE(p->waitForFinished(1500));
    EXPECT_EQ(p->state(), QProcess::Running);

    const QString log = logText();
    const QStringList order = {"Vantor 2.0.02", "No 2nd instance detected", "Mutex created",
                               "Timer functions linked", "Splash image created", "Events processed",
                               "File associations set", "Main window created", "Main window shown"};
    qsizetype at = 0;
    for (const QString &step : order) {
        const qsizetype found = log.indexOf("  D: " + step, at);
        EXPECT_GE(found, at) << step.toStdString();
        at = found < 0 ? at : found;
    }
    EXPECT_TRUE(QFile::exists(lockPath()));

    QFile envFile(root + "/.Vantor/env.json");
    ASSERT_TRUE(envFile.open(QIODevice::ReadOnly));
    const QJsonObject envJson = QJsonDocument::fromJson(envFile.readAll()).object();
    EXPECT_EQ(envJson["QT_SCALE_FACTOR_ROUNDING_POLICY"].toString(), "Passthrough");
    EXPECT_EQ(envJson["QT_ENABLE_HIGHDPI_SCALING"].toString(), "0");
    EXPECT_EQ(envJson.size(), 4);
}

TEST_F(LaunchTest, SplashStaysAtLeastTheMinimumTime)
{
    launch({"-d"});
    ASSERT_TRUE(waitFor([&] { return logText().contains("Main window shown"); }, kHangMs));
    auto stamp = [&](const QString &step) {
        const QString log = logText();
        const qsizetype at = log.indexOf("  D: " + step);
        return at < 12 ? QTime() : QTime::fromString(log.mid(at - 12, 12), "hh:mm:ss.zzz");
    };
    // The splash goes up after the file associations and before the main
    // window is made; it stays 1.25 s however long making the window takes.
    const QTime before = stamp("File associations set");
    const QTime shown = stamp("Main window shown");
    ASSERT_TRUE(before.isValid() && shown.isValid());
    EXPECT_GE(before.msecsTo(shown), 1249);
}

// Everything that listens on the hand-over port is in this one test, so
// parallel test runs never compete for it.
TEST_F(LaunchTest, SecondStartHandsItsFileToTheRunningInstance)
{
    QUdpSocket listener;
    // Another test program on this machine may hold the port for a while; an
    // exclusive bind keeps its datagrams and ours apart.
    ASSERT_TRUE(waitFor([&] { return listener.bind(QHostAddress::LocalHost, kInstancePort, QUdpSocket::DontShareAddress); }, kHangMs))
        << "port 19840 is busy";
    auto nextDatagram = [&](int ms) -> QByteArray {
        if (!listener.hasPendingDatagrams() && !listener.waitForReadyRead(ms))
            return {};
        return listener.receiveDatagram().data();
    };

    // No instance yet: a start with a file becomes the first instance.
    QProcess *first = launch({"early.lbrn"});
    EXPECT_TRUE(nextDatagram(2000).isEmpty());
    ASSERT_TRUE(waitFor([&] { return QFile::exists(lockPath()); }, kHangMs));
    EXPECT_EQ(first->state(), QProcess::Running);

    const struct {
        QStringList args;
        QByteArray expected;
    } handOvers[] = {
        {{"sub/plan.lbrn"}, "LOADFILE:" + (root + "/work/sub/plan.lbrn").toUtf8()},
        {{"--devname", "a.svg", "/abs/\u00fcber.svg"}, "LOADFILE:/abs/\xc3\xbc" "ber.svg"},
    };
    for (const auto &h : handOvers) {
        QProcess *second = launch(h.args);
        EXPECT_EQ(nextDatagram(15000), h.expected);
        // Answered as the window answers: from its port to the reply port.
        listener.writeDatagram("OK", QHostAddress::LocalHost, kInstanceReplyPort);
        ASSERT_TRUE(second->waitForFinished(kHangMs)) << h.args.join(' ').toStdString();
        EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second->exitCode(), 0);
        EXPECT_TRUE(nextDatagram(200).isEmpty()); // exactly one datagram
    }

    // Nobody answers: after its wait the second start opens a window of its
    // own instead of dropping the file.
    QProcess *unanswered = launch({"f.lbrn"});
    EXPECT_EQ(nextDatagram(15000), "LOADFILE:" + (root + "/work/f.lbrn").toUtf8());
    EXPECT_FALSE(unanswered->waitForFinished(kHandOverReplyTimeoutMs + 2500));
    EXPECT_EQ(unanswered->state(), QProcess::Running);
    unanswered->kill();
    unanswered->waitForFinished(5000);

    // These start a further instance and send nothing.
    const QStringList further[] = {{"--forcenew", "c.lbrn"}, {"-d", "d.lbrn"}, {}};
    for (const QStringList &args : further) {
        QProcess *p = launch(args);
        EXPECT_TRUE(nextDatagram(2500).isEmpty()) << args.join(' ').toStdString();
        EXPECT_EQ(p->state(), QProcess::Running) << args.join(' ').toStdString();
        p->kill();
        p->waitForFinished(5000);
    }

    // With the setting off, a second start runs as an instance of its own.
    QFile ini(root + "/settings/startup.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[General]\nReuseSingleInstance=false\n");
    ini.close();
    QProcess *own = launch({"e.lbrn"});
    EXPECT_TRUE(nextDatagram(2500).isEmpty());
    EXPECT_EQ(own->state(), QProcess::Running);
}

// Two instances: the first holds the hand-over port and works without a
// machine; a second start hands its file over and exits, and the first loads
// it on a later tick.
TEST_F(LaunchTest, TheFirstInstanceTakesTheSecondStartsFile)
{
    ASSERT_TRUE(handOverPortFree()) << "port 19840 is busy";

    // The licence is already accepted: its viewer would hold the file
    // until the user accepts it.
    QFile licence(QStringLiteral(":/res/EULA.html"));
    ASSERT_TRUE(licence.open(QIODevice::ReadOnly));
    // Its fingerprint: Base64 of the MD5 of the text as UTF-8.
    const QByteArray accepted =
        QCryptographicHash::hash(QString::fromUtf8(licence.readAll()).toUtf8(), QCryptographicHash::Md5).toBase64();
    ASSERT_TRUE(writeNoMachinePrefs(R"(, "LastAcceptedEULA": ")" + accepted + "\""));
    const QString drawing = writeDrawing();
    ASSERT_FALSE(drawing.isEmpty());

    QProcess *first = launch({"-d"});
    ASSERT_TRUE(waitFor([&] { return logText().contains("Main window shown"); }, kHangMs)) << logText().toStdString();
    QProcess *second = launch({drawing});
    ASSERT_TRUE(second->waitForFinished(kHangMs));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);

    const QString received = "DGRec: \"LOADFILE:" + drawing + "\"";
    EXPECT_TRUE(waitFor([&] { return logText().contains(received); }, kHangMs)) << logText().toStdString();
    // The loader imported it as a new project.
    EXPECT_TRUE(waitFor([&] { return logText().contains("Import: "); }, kHangMs))
        << logText().toStdString();
    EXPECT_EQ(first->state(), QProcess::Running);
}

// A fresh settings folder: no device, and the licence waiting for the user.
// The channel is read all the same: PING is answered, and a start refused.
TEST_F(LaunchTest, AFreshStartAnswersTheChannelBeforeAnyDevice)
{
    QUdpSocket replies;
    ASSERT_TRUE(waitFor([&] { return replies.bind(QHostAddress::LocalHost, kInstanceReplyPort, QUdpSocket::DontShareAddress); }, kHangMs))
        << "port 19841 is busy";
    QProcess *first = launch({"-d"});
    ASSERT_TRUE(waitFor([&] { return logText().contains("Main window shown"); }, kHangMs)) << logText().toStdString();
    auto ask = [&](const QByteArray &command) -> QByteArray {
        if (replies.writeDatagram(command, QHostAddress::LocalHost, kInstancePort) != command.size())
            return "not sent";
        if (!replies.hasPendingDatagrams() && !replies.waitForReadyRead(5000))
            return "no reply";
        return replies.receiveDatagram().data();
    };
    EXPECT_EQ(ask("PING"), "OK");
    EXPECT_EQ(ask("START"), "!");
    EXPECT_EQ(ask("PING"), "OK");
    EXPECT_EQ(first->state(), QProcess::Running);
}

namespace {

// A key pressed and let go on the screen of a program run on Qt's VNC
// platform, through the remote-framebuffer protocol (version 3.3, no
// security): the hands of a user at that program's window.
bool pressKey(quint16 port, quint32 keysym)
{
    QTcpSocket vnc;
    vnc.connectToHost(QHostAddress::LocalHost, port);
    if (!vnc.waitForConnected(5000))
        return false;
    auto read = [&vnc](qint64 n) {
        QByteArray got;
        while (got.size() < n && (vnc.bytesAvailable() > 0 || vnc.waitForReadyRead(5000)))
            got += vnc.read(n - got.size());
        return got;
    };
    if (!read(12).startsWith("RFB "))
        return false;
    vnc.write("RFB 003.003\n");
    if (read(4) != QByteArray("\0\0\0\1", 4)) // no security
        return false;
    vnc.write(QByteArray(1, '\1')); // shared
    const QByteArray init = read(24);
    if (init.size() != 24 || read(qFromBigEndian<quint32>(init.constData() + 20)).isNull())
        return false;
    for (const char down : {'\1', '\0'}) {
        QByteArray event(8, '\0');
        event[0] = 4; // KeyEvent
        event[1] = down;
        qToBigEndian(keysym, event.data() + 4);
        vnc.write(event);
    }
    vnc.flush();
    vnc.waitForBytesWritten(5000);
    QThread::msleep(200);
    return true;
}

quint16 freeTcpPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

} // namespace

// The licence not accepted yet: its viewer holds the first window modal
// when a second start hands a file over. The file is taken (the second
// start exits 0, no second window with a licence of its own) and opens
// once the user accepts the licence. The first window runs on the VNC
// platform so the test can press Enter on its Accept.
TEST_F(LaunchTest, AFileHandedOverWhileTheLicenceIsOpenOpensAfterAccept)
{
    ASSERT_TRUE(handOverPortFree()) << "port 19840 is busy";
    // A machine is set up; the licence is all that waits.
    ASSERT_TRUE(writeNoMachinePrefs());
    const QString drawing = writeDrawing();
    ASSERT_FALSE(drawing.isEmpty());

    const quint16 screen = freeTcpPort();
    ASSERT_NE(screen, 0);
    env.insert("QT_QPA_PLATFORM", QStringLiteral("vnc:size=1280x800:port=%1").arg(screen));
    QProcess *first = launch({"-d"});
    // The licence viewer opens right after the first show.
    ASSERT_TRUE(waitFor([&] { return logText().contains("Show window complete"); }, kHangMs)) << logText().toStdString();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess *second = launch({drawing});
    ASSERT_TRUE(second->waitForFinished(kHangMs)) << "the second start runs as a program of its own";
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    const QString received = "DGRec: \"LOADFILE:" + drawing + "\"";
    ASSERT_TRUE(waitFor([&] { return logText().contains(received); }, kHangMs)) << logText().toStdString();
    // Nothing opens while the licence waits.
    QThread::msleep(1000);
    EXPECT_FALSE(logText().contains("Import: "));

    ASSERT_TRUE(pressKey(screen, 0xff0d)); // Return: the viewer's Accept
    EXPECT_TRUE(waitFor([&] { return logText().contains("Import: "); }, kHangMs)) << logText().toStdString();
    EXPECT_EQ(first->state(), QProcess::Running);
}
