#include "app/program/startup.h"

#include "CoreGui/laser/protocol_stubs.h"
#include "app/core/appstate.h"
#include "app/core/appversion.h"
#include "model/document/laserdevice.h"
#include "model/document/machinelink.h"
#include "model/document/projectdocument.h"
#include "model/shapes/shapehost.h"
#include "model/shapes/variabletextformat.h"
#include "platform/vantormutex.h"

#include <QDir>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// argv for the calls under test; the strings live as long as the object.
struct Args {
    std::vector<QByteArray> storage;
    std::vector<char *> argv;
    explicit Args(std::initializer_list<const char *> items)
    {
        for (const char *s : items)
            storage.emplace_back(s);
        for (auto &s : storage)
            argv.push_back(s.data());
        argv.push_back(nullptr);
    }
    int argc() const { return int(storage.size()); }
    char **data() { return argv.data(); }
};

} // namespace

TEST(StartArguments, DebugAndForceNewFlags)
{
    const struct {
        std::initializer_list<const char *> args;
        bool debug, forceNew;
    } cases[] = {
        {{"Vantor"}, false, false},
        {{"Vantor", "-d"}, true, false},
        {{"Vantor", "file.lbrn", "--forcenew"}, false, true},
        {{"Vantor", "--forcenew", "-d", "x"}, true, true},
        {{"Vantor", "-D", "--ForceNew", "--forcenew=1"}, false, false},
        // The program path itself is never read as an option.
        {{"-d"}, false, false},
    };
    for (const auto &c : cases) {
        Args a(c.args);
        const StartOptions o = parseStartArguments(a.argc(), a.data());
        EXPECT_EQ(o.debugLog, c.debug) << a.storage.back().constData();
        EXPECT_EQ(o.forceNew, c.forceNew) << a.storage.back().constData();
    }
}

TEST(HandOver, DatagramCarriesTheAbsolutePathInUtf8)
{
    EXPECT_EQ(handOverDatagram("/abs/pl\u00e4n.lbrn"), QByteArray("LOADFILE:/abs/pl\xc3\xa4n.lbrn"));
    EXPECT_EQ(handOverDatagram("rel/dir/../a.svg"),
              QByteArray("LOADFILE:") + (QDir::currentPath() + "/rel/a.svg").toUtf8());
    EXPECT_EQ(handOverDatagram(QString()), QByteArray("LOADFILE:"));
}

TEST(HandOver, NothingIsSentWithoutFileDebugFirstOrRunningInstance)
{
    QTemporaryDir dir;
    VantorMutex held(instanceMutexName(), dir.path());
    VantorMutex other(instanceMutexName(), dir.path());
    ASSERT_TRUE(held.create());
    Args none({"Vantor"});
    EXPECT_FALSE(sendToRunningInstance(none.argc(), none.data(), other));
    Args debugFirst({"Vantor", "-d", "file.lbrn"});
    EXPECT_FALSE(sendToRunningInstance(debugFirst.argc(), debugFirst.data(), other));
    held.release();
    Args file({"Vantor", "file.lbrn"});
    EXPECT_FALSE(sendToRunningInstance(file.argc(), file.data(), other));
}

namespace {

// A free loopback UDP port: bound, noted and given back.
quint16 freePort()
{
    QUdpSocket s;
    EXPECT_TRUE(s.bind(QHostAddress::LocalHost, 0, QUdpSocket::DontShareAddress));
    return s.localPort();
}

// The running window's side on a port of the test's own: takes one datagram
// and answers it from the same socket to the reply port, as the window does.
struct FakeInstance {
    explicit FakeInstance(QByteArray answer) : answer(std::move(answer))
    {
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bound = ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof(a)) == 0;
        socklen_t size = sizeof(a);
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &size);
        port = ntohs(a.sin_port);
    }
    ~FakeInstance()
    {
        if (worker.joinable())
            worker.join();
        ::close(fd);
    }
    void serve(quint16 replyPort)
    {
        worker = std::thread([this, replyPort] {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0)
                return;
            char buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
            if (n < 0)
                return;
            received = QByteArray(buffer, int(n));
            if (answer.isEmpty())
                return;
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(replyPort);
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ::sendto(fd, answer.constData(), size_t(answer.size()), 0, reinterpret_cast<sockaddr *>(&to), sizeof(to));
        });
    }
    QByteArray answer; // empty: never answers
    int fd = -1;
    bool bound = false;
    quint16 port = 0;
    std::thread worker;
    QByteArray received;
};

} // namespace

// The second start hands its file over only when a window of its user
// answers "OK" on the reply port; silence, another answer or a reply port it
// cannot bind leave it to start a window of its own.
TEST(HandOver, OnlyAnOkOnTheReplyPortEndsTheSecondStart)
{
    QTemporaryDir dir;
    VantorMutex held(instanceMutexName(), dir.path());
    VantorMutex other(instanceMutexName(), dir.path());
    ASSERT_TRUE(held.create());
    Args file({"Vantor", "/abs/plan.lbrn"});

    const struct {
        QByteArray answer;
        bool handedOver;
    } cases[] = {{"OK", true}, {"", false}, {"!", false}, {"?", false}, {"OKAY", false}};
    for (const auto &c : cases) {
        FakeInstance instance(c.answer);
        ASSERT_TRUE(instance.bound);
        HandOverChannel channel;
        channel.instancePort = instance.port;
        channel.replyPort = freePort();
        channel.replyTimeoutMs = 300;
        instance.serve(channel.replyPort);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(sendToRunningInstance(file.argc(), file.data(), other, channel), c.handedOver)
            << c.answer.constData();
        EXPECT_LT(clock.elapsed(), 3000);
        instance.worker.join();
        EXPECT_EQ(instance.received, QByteArray("LOADFILE:/abs/plan.lbrn"));
    }

    // The reply port is taken: nothing is sent, the start goes on.
    FakeInstance instance("OK");
    QUdpSocket taken;
    ASSERT_TRUE(taken.bind(QHostAddress::LocalHost, 0, QUdpSocket::DontShareAddress));
    HandOverChannel channel;
    channel.instancePort = instance.port;
    channel.replyPort = taken.localPort();
    channel.replyTimeoutMs = 300;
    EXPECT_FALSE(sendToRunningInstance(file.argc(), file.data(), other, channel));
    pollfd p{instance.fd, POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 100), 0);

    // Nobody on the instance port: nothing to wait for.
    channel.instancePort = freePort();
    channel.replyPort = freePort();
    channel.replyTimeoutMs = 5000;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(sendToRunningInstance(file.argc(), file.data(), other, channel));
    EXPECT_LT(clock.elapsed(), 2000);
}

TEST(ProgramTitle, ProductAndVersion)
{
    EXPECT_EQ(programTitle(), "Vantor 2.0.02");
    EXPECT_EQ(instanceMutexName(), "VantorMutex");
    EXPECT_TRUE(isFirstInstance());
}

namespace {

// A galvo protocol that keeps one cylinder correction.
class GalvoProtocol : public PlaceholderProtocol
{
public:
    GalvoProtocol() : PlaceholderProtocol(QStringLiteral("Galvo")) {}
    bool isGalvo() const override { return true; }
    bool cylinderCorrection(bool &enabled, int32_t &axis, float &diameter, float &focus, bool &convex) override
    {
        enabled = true;
        axis = 1;
        diameter = 40.0f;
        focus = 90.0f;
        convex = false;
        return true;
    }
};

} // namespace

// The test main installs them as the entry does; each hook must reach the
// object the upper layer owns at the moment of the call.
TEST(LayerServices, HooksReachTheCurrentDocumentProtocolAndRegistries)
{
    AppState &state = appState();
    ASSERT_EQ(state.document, nullptr);
    ASSERT_EQ(state.protocol, nullptr);
    EXPECT_EQ(currentShapeHost(), nullptr);
    EXPECT_EQ(activeMachineLink(), nullptr);

    ProjectDocument doc;
    state.document = &doc;
    EXPECT_EQ(currentShapeHost(), static_cast<ShapeHost *>(&doc));
    state.document = nullptr;

    GalvoProtocol protocol;
    state.protocol = &protocol;
    MachineLink *link = activeMachineLink();
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->isGalvo());
    EXPECT_TRUE(link->supportsCylinderCorrection());
    bool enabled = false, convex = true;
    int32_t axis = 0;
    float diameter = 0.0f, focus = 0.0f;
    EXPECT_TRUE(link->getCylinderCorrection(enabled, axis, diameter, focus, convex));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(axis, 1);
    EXPECT_EQ(diameter, 40.0f);
    state.protocol = nullptr;
    EXPECT_EQ(activeMachineLink(), nullptr);
    // A link kept past the switch answers as no protocol, never as the old one.
    EXPECT_FALSE(link->isGalvo());
    EXPECT_FALSE(link->getCylinderCorrection(enabled, axis, diameter, focus, convex));

    const DeviceRegistryLookups &lookups = deviceRegistryLookups();
    ASSERT_TRUE(lookups.connectionTypeId && lookups.connectionTypeKey && lookups.deviceTypeIcon);
    int id = -1;
    EXPECT_TRUE(lookups.connectionTypeId(QStringLiteral("TCP"), id));
    EXPECT_EQ(id, 3);
    EXPECT_FALSE(lookups.connectionTypeId(QStringLiteral("tcp"), id));
    QString key;
    EXPECT_TRUE(lookups.connectionTypeKey(10, key));
    EXPECT_EQ(key, QStringLiteral("None"));
    EXPECT_FALSE(lookups.connectionTypeKey(6, key));
    // GRBL's logo is not shipped: the generic machine stands for it.
    EXPECT_EQ(lookups.deviceTypeIcon(QStringLiteral("GRBL")), QStringLiteral(":/res/icons/cnc-machine-128.png"));
    EXPECT_EQ(lookups.deviceTypeIcon(QStringLiteral("Custom GCode")), QStringLiteral(":/res/icons/vantor-square-256.png"));
    EXPECT_TRUE(lookups.deviceTypeIcon(QStringLiteral("No Such Type")).isEmpty());

    LaserDevice device;
    device.displayName = QStringLiteral("Bench Laser");
    state.device = &device;
    EXPECT_EQ(formatCutSettingText(QStringLiteral("L0,5"), nullptr), QStringLiteral("Bench"));
    state.device = nullptr;
    EXPECT_EQ(formatCutSettingText(QStringLiteral("L"), nullptr), QString());
}
