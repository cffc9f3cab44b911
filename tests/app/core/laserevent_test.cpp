/*
 * Sends and posts LaserEvents to an EventRecorder and checks the numbers, arguments, answers,
 * order and thread it saw. The receiver is shared by the whole program: the recorder registers
 * itself when built and unregisters when destroyed, so a test needs its recorder alive while
 * events are delivered. send delivers before it returns, whereas post only queues until
 * processEvents runs.
 */
#include "app/core/debuglog.h"
#include "app/core/laserevent.h"
#include "eventrecorder.h"

#include <QCoreApplication>
#include <QStringList>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <thread>

namespace {

// type comes from the named constant and number is written out by hand, so a renumbered constant
// makes the two differ.
struct TypeRow
{
    int type;
    int number;
};

// The numbers are the wire between senders and the main window; they must
// not drift when names are added or reordered.
const TypeRow kTypes[] = {
    {RepaintCanvas, 1001}, {ViewChanged, 1002}, {DeviceChanged, 1003}, {SingleInstanceChanged, 1004},
    {ToolInputChanged, 1005}, {ShapesTransformed, 1006}, {UndoStackChanged, 1007},
    {UndoPerformed, 1008}, {ProjectReplaced, 1009}, {ShapesAddedOrRemoved, 1010},
    {MaterialHeightChanged, 1011}, {ShapesEdited, 1012}, {TextOrLayerEdited, 1013},
    {ShapePropertiesChanged, 1014}, {LayersChanged, 1015}, {LayerSelectionChanged, 1016},
    {LayerSettingsChanged, 1017}, {LayerListSelectionChanged, 1018}, {DeviceListChanged, 1019},
    {FocusCanvas, 1020}, {TabsChanged, 1023}, {SelectDefaultTool, 1024},
    {JobFinished, 1025}, {ViewSettingsChanged, 1026}, {LaserPositioned, 1027},
    {WorkAreaStored, 1029}, {WorkAreaChanged, 1030}, {PreferencesReloaded, 1031},
    {TransferFailed, 1032}, {FeederChanged, 1033}, {CameraDefaultsChanged, 1034},
    {CameraSettingsChanged, 1035}, {SelectLayerShapes, 1036}, {ReselectDevice, 1037},
    {ToolSettingsChanged, 1039}, {ToolStateChanged, 1040},
};

// Captures qDebug output while alive.
class MessageCapture
{
public:
    // The list is emptied before the handler goes in, so lines from an earlier capture are not
    // counted. A second capture built while one is alive would empty the shared list.
    MessageCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&MessageCapture::handler);
    }
    ~MessageCapture() { qInstallMessageHandler(m_previous); }
    static QStringList s_lines;

private:
    // Qt takes a plain function pointer with no user data, which is why the lines are kept in a
    // static list. Messages are not passed on to the previous handler.
    static void handler(QtMsgType, const QMessageLogContext &, const QString &msg) { s_lines.append(msg); }
    QtMessageHandler m_previous;
};
QStringList MessageCapture::s_lines;

// Clearing the flag in the destructor keeps logging from leaking into later tests, even when an
// ASSERT leaves the test early.
struct DebugLogOn
{
    DebugLogOn() { debugLogFlag = true; }
    ~DebugLogOn() { debugLogFlag = false; }
};

} // namespace

TEST(LaserEvent, EveryTableTypeReachesTheReceiverWithItsNumber)
{
    EventRecorder rec;
    QList<int> expected;
    for (const TypeRow &row : kTypes) {
        EXPECT_EQ(row.type, row.number);
        EXPECT_TRUE(LaserEvent::send(row.type)) << row.number;
        expected.append(row.number);
    }
    EXPECT_EQ(rec.types(), expected);
    EXPECT_EQ(std::size(kTypes), 36u); // 1001..1040 less 1021, 1022, 1028, 1038
}

TEST(LaserEvent, SendReturnsWhatTheReceiverAnswers)
{
    EventRecorder rec;
    rec.refused = {WorkAreaStored};
    EXPECT_FALSE(LaserEvent::send(WorkAreaStored));
    EXPECT_TRUE(LaserEvent::send(RepaintCanvas));
    // The refused event is listed too, because the recorder notes an event before it answers.
    EXPECT_EQ(rec.types(), (QList<int>{1029, 1001}));
}

TEST(LaserEvent, ArgumentTravelsWithTheEvent)
{
    EventRecorder rec;
    int layer = 0;
    EXPECT_TRUE(LaserEvent_Arg::send(LayerSettingsChanged, &layer));
    ASSERT_EQ(rec.seen.size(), 1);
    EXPECT_EQ(rec.seen[0].type, 1017);
    // Only the address travels, so the argument has to live until send returns.
    EXPECT_EQ(rec.seen[0].arg, &layer);
}

TEST(LaserEvent, WithoutReceiverNothingIsDelivered)
{
    LaserEvent::setReceiver(nullptr);
    EXPECT_FALSE(LaserEvent::send(RepaintCanvas));
    EXPECT_FALSE(LaserEvent_Arg::send(ToolStateChanged, nullptr));
    LaserEvent::post(RepaintCanvas); // dropped, not leaked or crashed
    QCoreApplication::processEvents();
}

TEST(LaserEvent, DebugLogTimesEachSend)
{
    EventRecorder rec;
    {
        // The inner block ends this capture, and restores the handler, before the second one is
        // installed.
        MessageCapture capture;
        LaserEvent::send(RepaintCanvas);
        EXPECT_TRUE(MessageCapture::s_lines.isEmpty()) << "log off: no timing line";
    }
    DebugLogOn on;
    MessageCapture capture;
    LaserEvent::send(RepaintCanvas);
    int arg = 0;
    LaserEvent_Arg::send(ToolStateChanged, &arg);
    // An ASSERT is needed here because the checks below index both lines.
    ASSERT_EQ(MessageCapture::s_lines.size(), 2);
    const QRegularExpression line1(QStringLiteral("^EV: 1001 took \\d+ uS$"));
    const QRegularExpression line2(QStringLiteral("^EV: 1040 took \\d+ uS$"));
    EXPECT_TRUE(line1.match(MessageCapture::s_lines[0]).hasMatch()) << MessageCapture::s_lines[0].toStdString();
    EXPECT_TRUE(line2.match(MessageCapture::s_lines[1]).hasMatch()) << MessageCapture::s_lines[1].toStdString();
}

TEST(LaserEvent, PostedEventsArriveLaterInPostingOrder)
{
    EventRecorder rec;
    LaserEvent::post(DeviceChanged);
    LaserEvent::post(JobFinished);
    EXPECT_TRUE(rec.seen.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(rec.types(), (QList<int>{1003, 1025}));
}

TEST(LaserEvent, PostFromAWorkerIsHandledOnTheGuiThread)
{
    EventRecorder rec;
    std::thread worker([] {
        LaserEvent::post(JobFinished);
        LaserEvent::post(TransferFailed);
    });
    // Joining first means both events are already queued when processEvents runs, so the result
    // does not depend on timing.
    worker.join();
    QCoreApplication::processEvents();
    ASSERT_EQ(rec.types(), (QList<int>{1025, 1032}));
    // The recorder was built on the test's own thread, and Qt delivers posted events on the thread
    // the receiver belongs to, not on the one that posted.
    for (const auto &s : rec.seen)
        EXPECT_EQ(s.thread, QCoreApplication::instance()->thread());
}
