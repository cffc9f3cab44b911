// The position queries and the user origin at the head on the active
// protocol: what they refuse, what they log, and which coordinate kind the
// origin is taken in.

#include "CoreGui/laser/protocolpositions.h"

#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "fakes/fakepositionprotocol.h"
#include "model/document/laserdevice.h"

#include <gtest/gtest.h>

namespace {

// Answers every question the origin call puts to a protocol from a plain field, so that one case
// can switch off one condition at a time. The setter accepts whatever it gets and notes the kind,
// so an empty list proves the call stopped before it reached the protocol.
class OriginProtocol : public FakePositionProtocol
{
public:
    bool supportsUserOrigin() const override { return allowsOrigin; }
    bool isReady() const override { return ready; }
    bool isBusy() const override { return busy; }
    bool usesMachineCoordinates() const override { return machineCoordinates; }
    bool setUserOriginHere(int kind) override
    {
        kinds.append(kind);
        return true;
    }
    bool allowsOrigin = true, ready = true, busy = false, machineCoordinates = true;
    QList<int> kinds;
};

// Puts a protocol and a device in the program-wide state for one test and
// records the debug log meanwhile.
struct Active
{
    explicit Active(Protocol *protocol, LaserDevice *device = nullptr)
        : protocolBefore(appState().protocol), deviceBefore(appState().device),
          logBefore(debugLogFlag.load())
    {
        appState().protocol = protocol;
        appState().device = device;
        // The list is static and outlives each Active. Without this the second block of a test
        // would still see the first block's line.
        logged().clear();
        // Qt takes a plain function pointer here, so the lambda can capture nothing; that is why
        // the lines live in a static list and not in a member.
        previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) { logged().append(text); });
        debugLogFlag = true;
    }
    // Runs on a failed ASSERT too, so no later test inherits the handler or the pointers. An
    // Active must be declared after the protocol and device it is given: it is then destroyed
    // first, and the program-wide state does not point at dead objects.
    ~Active()
    {
        debugLogFlag = logBefore;
        qInstallMessageHandler(previous);
        appState().protocol = protocolBefore;
        appState().device = deviceBefore;
    }
    static QStringList &logged()
    {
        static QStringList lines;
        return lines;
    }

    Protocol *protocolBefore;
    LaserDevice *deviceBefore;
    bool logBefore;
    QtMessageHandler previous = nullptr;
};

} // namespace

TEST(ProtocolPositions, QueriesRefreshOrLog)
{
    {
        Active none(nullptr);
        EXPECT_FALSE(queryProtocolPositions());
        EXPECT_EQ(Active::logged(), QStringList{"Cannot query positions: No protocol."});
    }
    FakePositionProtocol protocol;
    {
        Active refused(&protocol); // the head is not known
        EXPECT_FALSE(queryProtocolPositions());
        EXPECT_EQ(Active::logged(), QStringList{"Failed to get positions from protocol."});
    }
    protocol.head = Point2(3.0f, 4.0f);
    {
        Active answered(&protocol);
        EXPECT_TRUE(queryProtocolPositions());
        EXPECT_TRUE(Active::logged().isEmpty());
    }
}

TEST(ProtocolPositions, ToolPositionOfTheAskedKind)
{
    ToolState &state = appState().toolModel.state();
    state.setPosition(ToolPosition(10.0f, 20.0f), Machine, this);
    state.setPosition(ToolPosition(1.0f, 2.0f), Work, this);

    FakePositionProtocol protocol;
    protocol.head = Point2(0.0f, 0.0f);
    Active active(&protocol);
    ToolPosition p;
    // The head sits at 0,0 while the answer is 10,20: the numbers come from the tool state's entry
    // for the asked kind, and the protocol's part is only to make the refresh succeed.
    EXPECT_TRUE(queryToolPosition(Machine, p));
    EXPECT_EQ(p.x(), 10.0f);
    EXPECT_EQ(p.y(), 20.0f);
    EXPECT_TRUE(queryToolPosition(Work, p));
    EXPECT_EQ(p.x(), 1.0f);

    // A refused refresh still hands back what the tool state holds.
    protocol.head.reset();
    EXPECT_FALSE(queryToolPosition(Machine, p));
    // The Work query above left 1 in p, so reading 10 here shows that the refused call did write
    // the Machine position.
    EXPECT_EQ(p.x(), 10.0f);
}

TEST(ProtocolPositions, OriginAtTheHead)
{
    // Each row after the first changes one condition or two. Machine comes out only when the
    // device asks for it and the protocol offers it; otherwise the origin falls back to Work. The
    // last three rows are refused outright.
    const struct
    {
        const char *what;
        bool allows, ready, busy, machineCoordinates;
        bool hasDevice, useMachine;
        QList<int> kinds; // what reached the protocol
    } cases[] = {
        {"machine coordinates asked and offered", true, true, false, true, true, true, {Machine}},
        {"not asked", true, true, false, true, true, false, {Work}},
        {"asked, not offered", true, true, false, false, true, true, {Work}},
        {"no device", true, true, false, true, false, false, {Work}},
        {"no origin on this protocol", false, true, false, true, true, true, {}},
        {"not ready", true, false, false, true, true, true, {}},
        {"busy with a job", true, true, true, true, true, true, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        OriginProtocol protocol;
        protocol.allowsOrigin = c.allows;
        protocol.ready = c.ready;
        protocol.busy = c.busy;
        protocol.machineCoordinates = c.machineCoordinates;
        LaserDevice device;
        device.setSettingBool("UseMachineCoordinates", c.useMachine);
        Active active(&protocol, c.hasDevice ? &device : nullptr);
        // The expected result is read off the kinds: true exactly when one was sent. The "not
        // ready" row, for instance, has an empty list and so must answer false.
        EXPECT_EQ(setUserOriginAtCurrentPosition(), !c.kinds.isEmpty());
        EXPECT_EQ(protocol.kinds, c.kinds);
    }
    Active none(nullptr);
    EXPECT_FALSE(setUserOriginAtCurrentPosition());
}
