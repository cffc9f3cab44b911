/*
 * Runs the Tessaly protocol over HTTP against a fake head and checks both what it reports and
 * which requests arrive. A test changes the fake's state, the protocol's polls pick it up some
 * time later, and the test waits for the flags to follow before it goes on. Commands are judged by
 * their return value together with the server's request list, which also proves when nothing was
 * sent. The fixture connects everything before each test and takes the protocol down before its
 * connection; the last two tests do without a server.
 */
#include "CoreGui/laser/connection/connection_http.h"
#include "CoreGui/laser/controllerfile.h"
#include "CoreGui/laser/tessaly/protocol_tessaly.h"
#include "app/core/appstate.h"
#include "fakes/http/fakehttpserver.h"
#include "model/document/laserdevice.h"
#include "support/answerwait.h"
#include "support/waitfor.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <functional>
#include <memory>
#include <set>

namespace {

using Item = QPair<QByteArray, QByteArray>;

// The Tessaly head's endpoints as its table gives them, with the state the
// test changes.
struct FakeTessaly
{
    // Guards all the fields below. Answering a request takes this lock too, so a test must release
    // it before it calls the protocol or waits for a poll; otherwise the fake could not answer.
    QMutex lock;
    bool ready = true, busy = false, paused = false, working = false;
    double progress = 0.0;
    double x = 0.0, y = 0.0;
    bool commandSuccess = true;
    QByteArray uploadBody = "{\"success\": true}";
    int runStatus = 200;
    QByteArray listBody = "{\"success\": true, \"value\": []}";
    QByteArray deleteBody = "{\"success\": true}";
    // Used for status and progress only, so polls can fail while commands such as stop still get
    // their normal answer.
    int statusCode = 200;
    bool marksOnRun = false; // a run taken makes the status read busy
    // Paths that get no answer at all, for testing timeouts as opposed to refusals.
    std::set<QByteArray> silent;

    FakeHttpResponse answer(const FakeHttpRequest &r)
    {
        QMutexLocker l(&lock);
        FakeHttpResponse a;
        if (silent.count(r.path)) {
            a.silent = true;
            return a;
        }
        QJsonObject o{{"success", true}};
        if (r.path == "status") {
            a.status = statusCode;
            o["value"] = QJsonObject{{"isReady", ready}, {"isBusy", busy}, {"isPause", paused}};
        } else if (r.path == "progress") {
            a.status = statusCode;
            o["value"] = QJsonObject{{"isWorking", working}, {"progress", progress}};
        } else if (r.path == "pos") {
            o["value"] = QJsonObject{{"x", x}, {"y", y}};
        } else if (r.path == "pause" || r.path == "resume" || r.path == "stop") {
            // A refused command is told by success in the body; the status field is left alone.
            o["success"] = commandSuccess;
        } else if (r.path == "upload") {
            a.body = uploadBody;
            return a;
        } else if (r.path == "g-v") {
            a.status = runStatus;
            // A run that is refused does not make the head busy, and this line never clears the
            // flag: the test has to end the job itself.
            busy = busy || (marksOnRun && runStatus == 200);
        } else if (r.path == "list-uploads") {
            a.body = listBody;
            // The type follows the first character of the body, so a test switches between an XML
            // and a JSON list just by changing the text.
            a.contentType = listBody.startsWith('<') ? "text/html" : "application/json";
            return a;
        } else if (r.path == "delete-uploads") {
            a.body = deleteBody;
            return a;
        }
        // Paths not named above, such as the motor ones, end here with a plain success. Their
        // tests look at the request, not at the answer.
        a.body = QJsonDocument(o).toJson(QJsonDocument::Compact);
        return a;
    }
};

struct Messages : ProtocolMsgCallback
{
    QMutex lock;
    QList<QPair<QString, int>> list;
    void postMessage(const QString &text, int kind) override
    {
        QMutexLocker l(&lock);
        list.append({text, kind});
    }
};

// Polls the condition every 10 ms. It is checked before the clock, so it is tested at least once
// and a state already reached returns without sleeping.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = kHangMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

class TessalyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This name is program-wide and names the upload, so one left by another test would
        // replace the default vantor.txt.
        appState().lastControllerFileName.clear();
        server.setHandler([this](const FakeHttpRequest &r) { return fake.answer(r); });
        http = std::make_unique<Connection_HTTP_Sync>();
        http->setHost(server.hostText());
        device.width = 300.0f;
        device.height = 220.0f;
        protocol = std::make_unique<Protocol_Tessaly>();
        protocol->setDevice(&device);
        protocol->msgCallback = &messages;
        // Device, callback and connection are in place before init, which refuses to start without
        // a connection.
        protocol->setConnection(http.get());
        ASSERT_TRUE(protocol->init());
        // The link flag comes from the polls, not from init itself, so each test starts only once
        // a first poll has succeeded.
        ASSERT_TRUE(waitUntil([this] { return protocol->isConnected(); }));
    }
    void TearDown() override
    {
        // The protocol goes first because it works with the connection through a bare pointer and
        // hands it back to this thread on shutdown.
        protocol.reset();
        http.reset();
        appState().lastControllerFileName.clear();
    }

    // Changes the head and then waits until the protocol has seen both flags. The inner scope
    // releases the lock first, as the awaited poll needs it. A failed ASSERT leaves only this
    // helper, not the calling test.
    void setBusy(bool busy, bool paused)
    {
        {
            QMutexLocker l(&fake.lock);
            fake.busy = busy;
            fake.paused = paused;
        }
        ASSERT_TRUE(waitUntil([&] {
            return protocol->isBusy() == busy && protocol->isPaused() == paused;
        }));
    }

    // Picks the requests by exact path, without the query, and keeps the server's order, so index
    // 1 is the second one sent there.
    QList<FakeHttpRequest> requestsTo(const QByteArray &path) const
    {
        QList<FakeHttpRequest> out;
        for (const FakeHttpRequest &r : server.requests())
            if (r.path == path)
                out.append(r);
        return out;
    }

    // Members are destroyed in reverse order, so the server, whose handler uses the fake, goes
    // before it.
    FakeTessaly fake;
    FakeHttpServer server;
    LaserDevice device;
    Messages messages;
    std::unique_ptr<Connection_HTTP_Sync> http;
    std::unique_ptr<Protocol_Tessaly> protocol;
};

} // namespace

TEST_F(TessalyTest, PollsSetAndClearTheFlagsAndProgress)
{
    EXPECT_EQ(protocol->name(), QStringLiteral("Tessaly 2"));
    EXPECT_TRUE(protocol->canSend());
    // With no job at work the progress reads -1, which keeps it apart from a job at 0 percent.
    EXPECT_FLOAT_EQ(protocol->jobProgress(), -1.0f);
    {
        QMutexLocker l(&fake.lock);
        fake.busy = true;
        fake.working = true;
        fake.progress = 42.5;
    }
    // Busy and progress come from two separate requests, so they may arrive at different times and
    // are awaited together. 42.5 is exact in a float, so comparing with == holds.
    EXPECT_TRUE(waitUntil([&] { return protocol->isBusy() && protocol->jobProgress() == 42.5f; }));
    {
        QMutexLocker l(&fake.lock);
        // Only working drops; the fake still reports 42.5 and busy. Progress must therefore depend
        // on the working flag.
        fake.working = false;
    }
    EXPECT_TRUE(waitUntil([&] { return protocol->jobProgress() == -1.0f; }));

    // Unreachable: every flag drops and progress reads -1.
    {
        QMutexLocker l(&fake.lock);
        // Working goes back on in the same locked step as the failure. A good poll would now bring
        // 42.5 back, so the -1 below can only come from the lost link.
        fake.working = true;
        fake.statusCode = 503;
    }
    EXPECT_TRUE(waitUntil([&] { return !protocol->isConnected(); }));
    EXPECT_FALSE(protocol->isBusy());
    EXPECT_FALSE(protocol->canSend());
    EXPECT_FALSE(protocol->isPaused());
    EXPECT_FLOAT_EQ(protocol->jobProgress(), -1.0f);
    EXPECT_FALSE(protocol->worker()->ready);
    {
        QMutexLocker l(&fake.lock);
        fake.statusCode = 200;
    }
    EXPECT_TRUE(waitUntil([&] { return protocol->isConnected() && protocol->canSend(); }));
}

TEST_F(TessalyTest, PauseAndResumeKeepTheirPreconditionsStopGoesOutAlways)
{
    auto commandsSucceed = [&](bool on) {
        QMutexLocker l(&fake.lock);
        fake.commandSuccess = on;
    };
    // Idle: nothing may be paused or resumed, and nothing is sent for them.
    // A stop goes out all the same (the busy flag trails a job just
    // started); an idle head that refuses it had nothing to stop.
    EXPECT_FALSE(protocol->pause());
    EXPECT_FALSE(protocol->resume());
    commandsSucceed(false);
    EXPECT_TRUE(protocol->stop());
    commandsSucceed(true);
    setBusy(true, false);
    EXPECT_FALSE(protocol->resume());
    EXPECT_TRUE(requestsTo("pause").isEmpty());
    EXPECT_TRUE(requestsTo("resume").isEmpty());
    // The one stop is the refused one sent while idle; the pause and the two resumes above left no
    // request.
    EXPECT_EQ(requestsTo("stop").size(), 1);

    EXPECT_TRUE(protocol->pause());
    EXPECT_EQ(requestsTo("pause").size(), 1);
    // The fake does not change its own state when paused, so the test does what a head would do.
    setBusy(true, true);
    EXPECT_FALSE(protocol->pause());
    EXPECT_TRUE(protocol->resume());
    EXPECT_TRUE(protocol->stop());
    // A running head that refuses the stop, or does not answer it, fails it.
    commandsSucceed(false);
    // The head is still set busy here, so the refusal counts as a failure, unlike the one on the
    // idle head above.
    EXPECT_FALSE(protocol->stop());
    commandsSucceed(true);
    {
        QMutexLocker l(&fake.lock);
        fake.silent = {"stop"};
    }
    EXPECT_FALSE(protocol->stop());
    EXPECT_EQ(requestsTo("pause").size(), 1);
    EXPECT_EQ(requestsTo("resume").size(), 1);
    // Four stops went out: refused while idle, accepted while paused, refused while busy, and left
    // unanswered. Success or not, each was sent once.
    EXPECT_EQ(requestsTo("stop").size(), 4);
}

// One lost status poll clears the link flag of a head that marks on: its
// stop goes out all the same, and one it refuses there is not taken as
// the idle head's.
TEST_F(TessalyTest, StopGoesOutWhenTheLastPollFailed)
{
    setBusy(true, false);
    {
        QMutexLocker l(&fake.lock);
        fake.statusCode = 503;
    }
    ASSERT_TRUE(waitUntil([&] { return !protocol->isConnected(); }));
    EXPECT_TRUE(protocol->stop());
    EXPECT_EQ(requestsTo("stop").size(), 1);
    {
        QMutexLocker l(&fake.lock);
        fake.commandSuccess = false;
    }
    // Refused with the link flag down. The protocol cannot know that the head is idle, so it must
    // not report the job as stopped.
    EXPECT_FALSE(protocol->stop());
    EXPECT_EQ(requestsTo("stop").size(), 2);
}

// A run the head took reads busy at once, not a status poll later: moves
// and Home are refused meanwhile, as is every start that asks busy; a lost
// poll keeps it busy, and a poll that reports the run over frees it.
TEST_F(TessalyTest, ARunTakenReadsBusyUntilAPollReportsItsEnd)
{
    {
        QMutexLocker l(&fake.lock);
        fake.marksOnRun = true;
    }
    ASSERT_FALSE(protocol->isBusy());
    // 0 means that the upload and the start both worked.
    ASSERT_EQ(protocol->sendJobData("G1 X1\n", false, false), 0);
    // Read directly and not through waitUntil, which would hide a flag that only turns on with the
    // next poll.
    EXPECT_TRUE(protocol->isBusy());
    EXPECT_FALSE(protocol->JogXY(10.0f, 5.0f, 20.0f, 0.0f, 1));
    EXPECT_FALSE(protocol->home(0.0f));
    {
        QMutexLocker l(&fake.lock);
        fake.statusCode = 503;
    }
    ASSERT_TRUE(waitUntil([&] { return !protocol->isConnected(); }));
    // The cleared link flag proves that a failed poll has been handled. A busy state known only
    // from polls drops at that point, as the polling test shows; one from a run this protocol
    // started stays.
    EXPECT_TRUE(protocol->isBusy());
    {
        QMutexLocker l(&fake.lock);
        fake.statusCode = 200;
        // Cleared together with the good status code, so the first poll that gets through already
        // reports the end of the run.
        fake.busy = false;
    }
    EXPECT_TRUE(waitUntil([&] { return protocol->isConnected() && !protocol->isBusy(); }));
    EXPECT_TRUE(requestsTo("motor-moveto").isEmpty());
    EXPECT_TRUE(requestsTo("motor-init").isEmpty());
    EXPECT_EQ(requestsTo("g-v").size(), 1);
}

TEST_F(TessalyTest, SilentDeviceAnswersFalseAfterAboutASecond)
{
    const UserAnswerWait userWait;
    // Pause is refused without a request on an idle head, which would return at once and miss the
    // lower time limit.
    setBusy(true, false);
    {
        QMutexLocker l(&fake.lock);
        fake.silent = {"pause", "pos", "delete-uploads"};
    }
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(protocol->pause());
    // The 50 ms of slack allow for coarse timers; the upper limit is far off and only catches a
    // call that hangs.
    EXPECT_GE(t.elapsed(), kTessalyRequestWaitMs - 50);
    EXPECT_LT(t.elapsed(), 6000);
    float x = 0, y = 0;
    std::optional<float> z, u;
    t.restart();
    EXPECT_FALSE(protocol->position(x, y, z, u));
    EXPECT_GE(t.elapsed(), kTessalyRequestWaitMs - 50);
    EXPECT_LT(t.elapsed(), 6000);
    t.restart();
    EXPECT_FALSE(protocol->deleteControllerFileByName("a.txt"));
    EXPECT_LT(t.elapsed(), 6000);
}

TEST_F(TessalyTest, PositionRunsFromTheFarCorner)
{
    float x = -1, y = -1;
    std::optional<float> z = 3.0f, u;
    ASSERT_TRUE(protocol->position(x, y, z, u));
    // The head counts from the opposite corner, so each axis is the device's size minus the
    // reported value: 300 - 0 and 220 - 0 here, then 300 - 10 = 290 and 220 - 5.5 = 214.5 below.
    EXPECT_FLOAT_EQ(x, 300.0f);
    EXPECT_FLOAT_EQ(y, 220.0f);
    {
        QMutexLocker l(&fake.lock);
        fake.x = 10.0;
        fake.y = 5.5;
    }
    ASSERT_TRUE(protocol->position(x, y, z, u));
    EXPECT_FLOAT_EQ(x, 290.0f);
    EXPECT_FLOAT_EQ(y, 214.5f);

    ASSERT_TRUE(protocol->setUserFinishHere());
    bool on = false;
    float fx = 0;
    EXPECT_TRUE(device.getSettingBool("EnableUserFinish", on) && on);
    EXPECT_TRUE(device.getSettingFloat("UserFinishX", fx));
    // The finish position is stored as the protocol reports it, 290, and not as the head's raw 10.
    EXPECT_FLOAT_EQ(fx, 290.0f);
}

TEST_F(TessalyTest, MovesCarryPowerSpeedAndNegatedAxes)
{
    // The arguments are x, y, speed and power, then 1 for a move to a position or 0 for a move by
    // a distance. The last one picks the path: motor-moveto or motor-move.
    EXPECT_TRUE(protocol->JogXY(10.0f, 5.0f, 20.0f, 50.0f, 1));
    EXPECT_TRUE(protocol->JogXY(-2.5f, 0.0f, 7.5f, 0.0f, 0));
    EXPECT_TRUE(protocol->home(0.0f));
    // Home is called last, so the test takes its request as the sign that both moves have arrived
    // too.
    ASSERT_TRUE(waitUntil([&] { return !requestsTo("motor-init").isEmpty(); }));
    const auto abs = requestsTo("motor-moveto");
    const auto rel = requestsTo("motor-move");
    ASSERT_EQ(abs.size(), 1);
    ASSERT_EQ(rel.size(), 1);
    EXPECT_EQ(abs[0].queryItems(),
              (QList<Item>{{"p", "50.0"}, {"s", "20.0"}, {"x", "-10.00"}, {"y", "-5.00"}}));
    // Both axes change sign: -2.5 goes out as 2.50. The zero must stay 0.00 and not turn into
    // -0.00, which plain negation of a float would print.
    EXPECT_EQ(rel[0].queryItems(),
              (QList<Item>{{"p", "0.0"}, {"s", "7.5"}, {"x", "2.50"}, {"y", "0.00"}}));
}

// Moves and Home wait for the job: nothing reaches a head that marks.
TEST_F(TessalyTest, MovesAndHomeAreRefusedWhileTheHeadIsBusy)
{
    setBusy(true, false);
    EXPECT_FALSE(protocol->JogXY(10.0f, 5.0f, 20.0f, 50.0f, 1));
    EXPECT_FALSE(protocol->JogXY(1.0f, 0.0f, 20.0f, 0.0f, 0));
    EXPECT_FALSE(protocol->home(0.0f));
    setBusy(false, false);
    EXPECT_TRUE(protocol->home(0.0f));
    ASSERT_TRUE(waitUntil([&] { return !requestsTo("motor-init").isEmpty(); }));
    // Exactly one shows that the Home refused while busy was dropped and not held back for later.
    // The same goes for the moves below.
    EXPECT_EQ(requestsTo("motor-init").size(), 1);
    EXPECT_TRUE(requestsTo("motor-moveto").isEmpty());
    EXPECT_TRUE(requestsTo("motor-move").isEmpty());
}

TEST_F(TessalyTest, AMovesPowerStaysWithinZeroToFullPower)
{
    EXPECT_TRUE(protocol->JogXY(1.0f, 1.0f, 20.0f, -5.0f, 1));
    EXPECT_TRUE(protocol->JogXY(2.0f, 2.0f, 20.0f, 150.0f, 1));
    ASSERT_TRUE(waitUntil([&] { return requestsTo("motor-moveto").size() == 2; }));
    const auto moves = requestsTo("motor-moveto");
    // Power is the first item of the query. -5 is raised to 0.0 and, in the next line, 150 is cut
    // to 100.0, so the move is still made with a limited power.
    EXPECT_EQ(moves[0].queryItems().value(0), (Item{"p", "0.0"}));
    EXPECT_EQ(moves[1].queryItems().value(0), (Item{"p", "100.0"}));
}

TEST_F(TessalyTest, JobIsUploadedAsVantorTxtAndStartedWithTheTwelveItems)
{
    const QByteArray job = "G90\nG0 X10 Y10\n";
    // Upload and run are both finished when the call returns, so the requests can be read without
    // waiting.
    EXPECT_EQ(protocol->sendJobData(job, false, false), 0);
    const auto uploads = requestsTo("upload");
    ASSERT_EQ(uploads.size(), 1);
    const auto parts = splitMultipart(uploads[0].body, uploads[0].headers.value("content-type"));
    ASSERT_EQ(parts.size(), 1);
    EXPECT_TRUE(parts[0].first.contains("name=\"data\"; filename=\"vantor.txt\""));
    EXPECT_EQ(parts[0].second, job);
    const auto runs = requestsTo("g-v");
    ASSERT_EQ(runs.size(), 1);
    // The list comparison checks the order as well as the values. The name must be the one the
    // upload used, since that is how the head finds the file.
    EXPECT_EQ(runs[0].queryItems(),
              (QList<Item>{{"dz", "0"}, {"height", "0"}, {"name", "vantor.txt"}, {"offset_x", "0"},
                           {"offset_y", "0"}, {"ref_x", "0"}, {"ref_y", "0"}, {"repeat", "1"},
                           {"rotate", "0"}, {"rp", "100"}, {"rs", "100"}, {"scale", "1"}}));

    // The program-wide job name, when set, names the upload.
    appState().lastControllerFileName = "my job+1.txt";
    // Run afterwards is the last flag; the middle one is only logged.
    EXPECT_EQ(protocol->uploadFile(job, false, true), 0);
    // The second upload with the run flag on gives the second run.
    ASSERT_EQ(requestsTo("upload").size(), 2);
    EXPECT_TRUE(requestsTo("upload")[1].body.contains("filename=\"my job+1.txt\""));
    // Item 2 is the name. Its space and plus sign must survive the encoding, or the head would
    // look for another file.
    EXPECT_EQ(requestsTo("g-v")[1].queryItems().value(2), Item("name", "my job+1.txt"));
    EXPECT_EQ(protocol->uploadFile(job, true, false), 0);
    EXPECT_EQ(requestsTo("upload").size(), 3);
    // The third upload had the run flag off, so the count stays at two runs.
    EXPECT_EQ(requestsTo("g-v").size(), 2);
}

TEST_F(TessalyTest, FailedUploadOrRunIsReported)
{
    {
        QMutexLocker l(&fake.lock);
        fake.uploadBody = "{\"success\": false}";
    }
    // 2 is the result for a failure, whether the upload or, as further down, the run after it was
    // refused.
    EXPECT_EQ(protocol->sendJobData("G0 X1\n", false, false), 2);
    EXPECT_TRUE(requestsTo("g-v").isEmpty()); // a failed upload is not run
    {
        QMutexLocker l(&fake.lock);
        fake.uploadBody = "{\"success\": true}";
        fake.runStatus = 500;
    }
    EXPECT_EQ(protocol->sendJobData("G0 X1\n", false, false), 2);
    EXPECT_FALSE(protocol->runControllerFileByName("vantor.txt"));
    {
        QMutexLocker l(&fake.lock);
        fake.runStatus = 200;
    }
    EXPECT_TRUE(protocol->runControllerFileByName("vantor.txt"));

    // A name that would split the upload's header is refused before sending.
    const int before = requestsTo("upload").size();
    // The quote would end the quoted file name and the line break would begin a new header line.
    appState().lastControllerFileName = "a\"\r\nb";
    EXPECT_EQ(protocol->uploadFile("G0\n", false, true), 2);
    EXPECT_EQ(requestsTo("upload").size(), before);

    QMutexLocker l(&messages.lock);
    int errors = 0;
    // Kind 2 marks an error. Four are due: the failed upload, the failed run after an upload, the
    // failed run by name and the refused file name.
    for (const auto &m : messages.list)
        errors += m.second == 2;
    EXPECT_GE(errors, 4);
}

TEST_F(TessalyTest, FileListsFromXmlAndJson)
{
    // An XML list needs a closed ul at its root, and elements other than li are skipped. A JSON
    // list needs an object with an array under value; without one, only msgCode 0 passes, as an
    // empty list. A failed listing leaves the names empty.
    const struct
    {
        const char *body;
        bool result;
        QList<QByteArray> names;
    } cases[] = {
        {"<ul><li>a.txt</li><li>b.tsl</li></ul>", true, {"a.txt", "b.tsl"}},
        {"<ul><p>x</p><li>only.txt</li></ul>", true, {"only.txt"}},
        {"<ol><li>a.txt</li></ol>", false, {}},
        {"<ul><li>a.txt</li>", false, {}},
        {"{\"success\": true, \"msgCode\": 0}", true, {}},
        {"{\"success\": true, \"msgCode\": 1}", false, {}},
        {"{\"success\": true}", false, {}},
        {"{\"value\": [\"one.txt\", \"two.txt\"]}", true, {"one.txt", "two.txt"}},
        {"{\"value\": 5}", false, {}},
        {"[\"a\"]", false, {}},
        {"not a list", false, {}},
    };
    for (const auto &c : cases) {
        {
            QMutexLocker l(&fake.lock);
            fake.listBody = c.body;
        }
        QList<TessalyFileEntry> files;
        EXPECT_EQ(protocol->listControllerFiles(files, false), c.result) << c.body;
        QList<QByteArray> names;
        for (const auto &f : files) {
            names.append(f.first);
            EXPECT_TRUE(f.second.isEmpty());
        }
        EXPECT_EQ(names, c.names) << c.body;

        // The same list through the base form the file dock uses.
        QList<ControllerFile> listed;
        // The cast is needed to reach the base class's overload, which fills ControllerFile
        // entries. It must agree with the Tessaly one on every row.
        EXPECT_EQ(static_cast<Protocol &>(*protocol).listControllerFiles(listed, true), c.result) << c.body;
        names.clear();
        for (const ControllerFile &f : listed) {
            names.append(f.name);
            EXPECT_TRUE(f.info.isEmpty());
        }
        EXPECT_EQ(names, c.names) << c.body;
    }
}

TEST_F(TessalyTest, DeletionsAnswerWhatTheDeviceSaid)
{
    EXPECT_TRUE(protocol->deleteControllerFileByName("a b.txt"));
    EXPECT_TRUE(protocol->deleteAllControllerFiles());
    const auto dels = requestsTo("delete-uploads");
    ASSERT_EQ(dels.size(), 2);
    EXPECT_EQ(dels[0].queryItems(), (QList<Item>{{"file", "a b.txt"}}));
    // Deleting everything uses the same path with no query at all. The file item is thus all that
    // separates removing one file from removing the whole list.
    EXPECT_TRUE(dels[1].query.isEmpty());
    {
        QMutexLocker l(&fake.lock);
        fake.deleteBody = "{\"success\": false}";
    }
    EXPECT_FALSE(protocol->deleteControllerFileByName("a.txt"));
    {
        QMutexLocker l(&fake.lock);
        fake.deleteBody = "done";
    }
    // An answer that is not JSON counts as done here; the explicit success false above is what
    // makes a deletion fail.
    EXPECT_TRUE(protocol->deleteAllControllerFiles());
}

TEST_F(TessalyTest, AfterShutdownNothingIsSent)
{
    protocol.reset();
    // The connection came back to this thread and still works.
    EXPECT_EQ(http->thread(), QThread::currentThread());
    // Counted after the protocol is gone. The pause that follows gives a poll that was still
    // running time to show up as an extra request.
    const int before = server.requests().size();
    QThread::msleep(1500);
    EXPECT_EQ(server.requests().size(), before);

    // The worker is used directly, on this thread, so each fetch has finished when it returns.
    // With shutdown set, both must return without sending.
    ProtocolTessalyWorker worker;
    worker.http = http.get();
    worker.shutdown = true;
    worker.fetchStatus();
    worker.fetchProgress();
    EXPECT_EQ(server.requests().size(), before);
    worker.shutdown = false;
    worker.fetchStatus();
    // The same object sends again once the flag is cleared, which shows that the flag alone held
    // the two calls back.
    EXPECT_EQ(server.requests().size(), before + 1);
    EXPECT_TRUE(worker.connected);
}

TEST(TessalyProtocol, SettingsAndAnswersWithoutADevice)
{
    Protocol_Tessaly p;
    EXPECT_FLOAT_EQ(p.sMax, 255.0f);
    EXPECT_FALSE(p.enableUserFinish);
    EXPECT_FALSE(p.relativeMode);
    quint16 port = 0;
    EXPECT_TRUE(p.GetTCPPort(port));
    EXPECT_EQ(port, 80);
    EXPECT_EQ(p.machineFileType(), QStringLiteral("Tessaly file"));
    EXPECT_EQ(p.machineFileFilter(), (QStringList{"tsl", "txt"}));
    // Without a connection init fails, and the calls below must still return their ordinary
    // failure values and not touch the missing pointer.
    EXPECT_FALSE(p.init()); // no connection
    EXPECT_FALSE(p.isConnected());
    EXPECT_FALSE(p.canSend());
    EXPECT_FLOAT_EQ(p.jobProgress(), -1.0f);
    EXPECT_FALSE(p.pause());
    EXPECT_EQ(p.sendJobData("G0\n", false, false), 2);
    Connection_None none;
    p.setConnection(&none);
    // The connection was accepted but is not an HTTP one, so the typed accessor gives null and
    // callers have to check for it.
    EXPECT_EQ(p.httpConnection(), nullptr);
}

// The head places every job itself and has no rotary axis, so the window
// offers neither a Start-from choice nor rotary controls; its finish
// position stays.
TEST(TessalyCapabilities, NoStartFromModesNoRotary)
{
    // No device or connection is set, so these answers belong to the protocol itself and can be
    // asked before anything is connected.
    Protocol_Tessaly p;
    EXPECT_FALSE(p.supportsStartFromModes());
    EXPECT_FALSE(p.supportsRotary());
    EXPECT_TRUE(p.supportsUserFinish());
}
