// The head camera's overlay: the head jogged over a serpentine grid, a still
// at each position blended into one mosaic, and the ways a capture ends
// early. The camera sees a synthetic bed of coloured 10 mm blocks at the
// head's position, so the mosaic can be compared with the bed itself.

#include "ui_cameracontrolwidget.h"

#include "camerarig.h"

#include "model/document/projectdocument.h"
#include "model/shapes/bitmapshape.h"
#include "tests/fakes/recordingprotocol.h"
#include "tests/support/fakeprogressdialogs.h"
#include "tests/support/linepath.h"
#include "tests/support/workspaceguard.h"
#include "ui/machine/core_machinecontrol.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// The bed's picture: block (i, j) of 10 mm has its own colour.
QRgb bedColour(float x, float y)
{
    const int i = int(std::floor(x / 10.0f));
    const int j = int(std::floor(y / 10.0f));
    return qRgb(std::clamp(30 + 25 * i, 0, 255), std::clamp(40 + 40 * j, 0, 255), std::clamp(200 - 20 * i, 0, 255));
}

class CameraGrid : public CameraRig
{
protected:
    // A 160 x 120 camera at 4 px/mm sees 40 x 30 mm; its view is centred
    // 5 mm left of and 3 mm above the head.
    static constexpr int kFrameW = 160;
    static constexpr int kFrameH = 120;
    static constexpr float kPxPerMm = 4.0f;
    static constexpr float kOffsetX = 5.0f;
    static constexpr float kOffsetY = -3.0f;

    void SetUp() override
    {
        CameraRig::SetUp();
        m_control = appState().machineControl;
        m_document = appState().document;
        appState().workspace.bedSize = Point2(80, 40);
        appState().workspace.alternateAreaSize = Point2(80, 40);
        appState().machineControl = &control;
        prefs.colorCameraView = true;
        device.width = 80;
        device.height = 40;
        device.settings.insert("isHeadCamera", true);
        device.settings.insert("cameraScale", kPxPerMm);
        device.settings.insert("cameraOffsetX", kOffsetX);
        device.settings.insert("cameraOffsetY", kOffsetY);
        device.settings.insert("cameraResolutionX", kFrameW);
        device.settings.insert("cameraResolutionY", kFrameH);
        device.settings.insert("inversePerspective", QJsonArray{1, 0, 0, 0, 1, 0, 0, 0, 1});
        device.settings.insert("cameraSizeX", kFrameW);
        device.settings.insert("cameraSizeY", kFrameH);
        protocol.followJogs = true;
        protocol.head = ToolPosition(0, 0);
        appState().protocol = &protocol;
        worker = camera("head", "Head Cam");
        choose("head");
        ASSERT_TRUE(dock->cameraAvailable());
        ASSERT_TRUE(dock->isHeadCamera());
        ASSERT_TRUE(form().pbUpdateOverlay->isEnabled());
        dock->gridFirstArrivalMs = 2000;
        dock->gridArrivalMs = 2000;
        feeder.setInterval(2);
        QObject::connect(&feeder, &QTimer::timeout, [this] { tick(); });
        feeder.start();
    }
    void TearDown() override
    {
        feeder.stop();
        appState().protocol = nullptr;
        CameraRig::TearDown();
        appState().machineControl = m_control;
        appState().document = m_document;
    }

    // The picture the camera takes with the head at (hx, hy): row 0 looks
    // furthest along +Y.
    static QImage view(float hx, float hy)
    {
        QImage frame(kFrameW, kFrameH, QImage::Format_RGB32);
        const float cx = hx - kOffsetX;
        const float cy = hy - kOffsetY;
        for (int v = 0; v < kFrameH; ++v)
            for (int u = 0; u < kFrameW; ++u)
                frame.setPixel(u, v, bedColour(cx - kFrameW / kPxPerMm / 2 + (u + 0.5f) / kPxPerMm,
                                               cy + kFrameH / kPxPerMm / 2 - (v + 0.5f) / kPxPerMm));
        return frame;
    }

    // Runs inside the capture's waits: notes the stream request, counts the
    // stills asked for (onStill decides whether the camera answers) and
    // delivers frames of what the camera sees while a still is awaited.
    void tick()
    {
        if (dock->gridCaptureRunning())
            streamHeld = streamHeld || dock->streamRequest(CameraControlWidget::GridCaptureRequest);
        if (dock->capturePending() && !m_lastPending) {
            ++still;
            m_answer = onStill ? onStill(still) : true;
        }
        if (dock->capturePending() && m_answer && protocol.head && cameraCap().hasDevice())
            offerImage(worker, 0, view(protocol.head->x(), protocol.head->y()));
        m_lastPending = dock->capturePending();
    }

    // The XY jogs as grid cells, (column, row) from the head position.
    QList<QPoint> visitedCells() const
    {
        QList<QPoint> cells;
        static const QRegularExpression jog(QStringLiteral("^JogXY\\(([-0-9.]+), ([-0-9.]+),"));
        for (const QString &call : protocol.calls) {
            const QRegularExpressionMatch m = jog.match(call);
            if (!m.hasMatch())
                continue;
            const float x = m.captured(1).toFloat();
            const float y = m.captured(2).toFloat();
            // Columns at x 20, 50, 80; rows at y 25.75 and 3.25.
            cells << QPoint(int(std::lround((x - 20.0f) / 30.0f)), y > 10.0f ? 0 : 1);
        }
        return cells;
    }

    // The installed overlay as the mosaic was painted (the shape keeps it
    // mirrored for the machine's origin).
    QImage mosaic() const
    {
        return canvas.backgroundCapture ? BitmapShape::mirrorForOrigin(canvas.backgroundCapture->imageToSave())
                                        : QImage();
    }
    // The mosaic's pixel at bed (x, y) for an area of the given top and left.
    static QRgb at(const QImage &m, float x, float y, float left = 0, float top = 40)
    {
        return m.pixel(int((x - left) * 16), int((top - y) * 16));
    }
    static bool near(QRgb a, QRgb b)
    {
        return qAlpha(a) == 255 && std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3
               && std::abs(qBlue(a) - qBlue(b)) <= 3;
    }

    RecordingProtocol protocol;
    Core_MachineControl control;
    FakeVisionWorker *worker = nullptr;
    QTimer feeder;
    int still = -1;
    bool streamHeld = false;
    std::function<bool(int)> onStill;

private:
    bool m_lastPending = false;
    bool m_answer = true;
    ScopedWorkspace m_workspace;
    Core_MachineControl *m_control = nullptr;
    ProjectDocument *m_document = nullptr;
};

} // namespace

TEST_F(CameraGrid, TwoRowsAreVisitedInSerpentineOrderAndTheMosaicShowsTheBed)
{
    FakeProgressDialogs dialogs;
    form().pbTrace->click();

    // The 80 x 40 mm bed at a step of 30 x 22.5 mm: three columns, two rows,
    // the second row run backwards.
    EXPECT_EQ(visitedCells(),
              (QList<QPoint>{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}}));
    // The first move is the dock's own (origin flags 0 and 1); the others
    // are the machine-control service's absolute moves.
    const QString speed = QString::number(appState().toolModel.settings().effectiveJogSpeed());
    ASSERT_FALSE(protocol.calls.filter("JogXY").isEmpty());
    EXPECT_EQ(protocol.calls.filter("JogXY").first(), "JogXY(20, 25.75, " + speed + ", 0, 1)");
    EXPECT_EQ(still, 5);

    ASSERT_EQ(dialogs.dialogs.size(), 1u);
    const FakeDialogRecord &d = dialogs.dialogs[0];
    EXPECT_EQ(d.label, "Capturing overlay...");
    EXPECT_EQ(d.maximum, 24);
    EXPECT_EQ(d.minimumWidth, 300);
    EXPECT_EQ(d.minimumDurationMs, 200);
    std::vector<int> values{0};
    for (int k = 0; k < 6; ++k)
        for (int step = 0; step < 4; ++step)
            values.push_back(4 * k + step);
    values.push_back(24);
    EXPECT_EQ(d.values, values);

    EXPECT_TRUE(streamHeld);
    EXPECT_FALSE(dock->streamRequest(CameraControlWidget::GridCaptureRequest));
    EXPECT_FALSE(dock->gridCaptureRunning());
    EXPECT_FALSE(dock->capturePending());

    // 16 px/mm over the whole bed, centred on it, every block where it lies.
    ASSERT_NE(canvas.backgroundCapture, nullptr);
    const QImage m = mosaic();
    ASSERT_EQ(m.size(), QSize(1280, 640));
    EXPECT_EQ(m.dotsPerMeterX(), 16000);
    const Point2 centre = canvas.backgroundCapture->transform.map(Point2(0, 0));
    EXPECT_FLOAT_EQ(centre.x, 40.0f);
    EXPECT_FLOAT_EQ(centre.y, 20.0f);
    for (float y = 5; y < 40; y += 10)
        for (float x = 5; x < 80; x += 10)
            EXPECT_TRUE(near(at(m, x, y), bedColour(x, y))) << x << "," << y << " " << std::hex << at(m, x, y);
    // Trace was asked for: the finished mosaic is traced once.
    EXPECT_EQ(host.traced, QList<BitmapShape *>{canvas.backgroundCapture});
}

TEST_F(CameraGrid, ASelectionLimitsTheGridToItsBounds)
{
    std::unique_ptr<PathShape> box(linePath(nullptr, {{10, 10}, {40, 10}, {40, 30}, {10, 30}}, true));
    host.selectionList.add(box.get());
    form().pbUpdateOverlay->click();
    host.selectionList.clear();

    // 30 x 20 mm fits one still: the head goes once, to the area's corner
    // plus half a step and the camera offset.
    EXPECT_EQ(protocol.calls.filter("JogXY").size(), 1);
    EXPECT_TRUE(protocol.calls.filter("JogXY").value(0).startsWith("JogXY(30, 18.25, ")) << protocol.calls.join(" ").toStdString();
    const QImage m = mosaic();
    ASSERT_EQ(m.size(), QSize(480, 320));
    const Point2 centre = canvas.backgroundCapture->transform.map(Point2(0, 0));
    EXPECT_FLOAT_EQ(centre.x, 25.0f);
    EXPECT_FLOAT_EQ(centre.y, 20.0f);
    for (const Point2 p : {Point2(15, 15), Point2(25, 25), Point2(35, 15), Point2(15, 25)})
        EXPECT_TRUE(near(at(m, p.x, p.y, 10, 30), bedColour(p.x, p.y))) << p.x << "," << p.y;
    EXPECT_TRUE(host.traced.isEmpty());
}

TEST_F(CameraGrid, AMissingStillLeavesItsPlaceEmptyAndTheOtherWaysOutEndTheCapture)
{
    enum Stop { CaptureError, HeadStays, CameraGoes, Cancel };
    const struct
    {
        const char *name;
        Stop stop;
    } cases[] = {{"a capture error", CaptureError},
                 {"a head that never arrives", HeadStays},
                 {"a cancel", Cancel},
                 {"a camera that goes", CameraGoes}}; // last: the camera stays gone
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The second still (cell (1, 0)) is where it goes wrong.
        FakeProgressDialogs dialogs(c.stop == Cancel ? 6 : -1);
        protocol.calls.clear();
        protocol.followJogs = true;
        host.traced.clear();
        still = -1;
        dock->gridArrivalMs = 100;
        onStill = [this, &c](int n) {
            if (c.stop == HeadStays && n == 0)
                protocol.followJogs = false;
            if (n != 1)
                return true;
            if (c.stop == CaptureError)
                emit cameraCap().displayCaptureError(QStringLiteral("the camera sent nothing"));
            if (c.stop == CameraGoes)
                cameraCap().closeCamera();
            return c.stop == HeadStays;
        };
        form().pbTrace->click();

        EXPECT_FALSE(dock->gridCaptureRunning());
        EXPECT_FALSE(dock->capturePending());
        EXPECT_FALSE(dock->streamRequest(CameraControlWidget::GridCaptureRequest));
        ASSERT_NE(canvas.backgroundCapture, nullptr);
        const QImage m = mosaic();
        ASSERT_EQ(m.size(), QSize(1280, 640));
        // The first tile is in, and nothing lies where only (1, 0) would.
        EXPECT_TRUE(near(at(m, 15, 25), bedColour(15, 25)));
        EXPECT_EQ(qAlpha(at(m, 45, 25)), 0);
        if (c.stop == CaptureError) {
            // The capture goes on: the next move is commanded and the rest blended.
            EXPECT_EQ(visitedCells().size(), 6);
            EXPECT_EQ(still, 5);
            for (const Point2 p : {Point2(75, 25), Point2(15, 5), Point2(45, 5), Point2(75, 5)})
                EXPECT_TRUE(near(at(m, p.x, p.y), bedColour(p.x, p.y))) << p.x << "," << p.y;
        } else {
            EXPECT_EQ(qAlpha(at(m, 75, 25)), 0);
            EXPECT_EQ(qAlpha(at(m, 15, 5)), 0);
        }
        ASSERT_EQ(dialogs.dialogs.size(), 1u);
        const std::vector<int> &values = dialogs.dialogs[0].values;
        EXPECT_EQ(values.back() == 24, c.stop != Cancel);
        EXPECT_EQ(host.traced.size(), c.stop == Cancel ? 0 : 1);
    }
}

TEST_F(CameraGrid, TheFirstPositionWaitsLongerForTheHeadThanTheOthers)
{
    EXPECT_EQ(CameraControlWidget::kGridFirstArrivalMs, 15000);
    EXPECT_EQ(CameraControlWidget::kGridArrivalMs, 5000);
    // Each move takes 300 ms: a wait shorter than that ends the capture.
    protocol.travelMs = 300;
    const struct
    {
        int first, others, stills;
    } cases[] = {{3000, 3000, 6}, {3000, 60, 1}, {60, 3000, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " " << c.others);
        protocol.head = ToolPosition(0, 0);
        still = -1;
        dock->gridFirstArrivalMs = c.first;
        dock->gridArrivalMs = c.others;
        form().pbUpdateOverlay->click();
        EXPECT_EQ(still + 1, c.stills);
        EXPECT_FALSE(dock->gridCaptureRunning());
        QTest::qWait(350); // the last move lands before the next run
    }
}

TEST_F(CameraGrid, TheFirstMoveSetsTheCameraHeightWhenTheMachineMovesZ)
{
    ProjectDocument document;
    document.materialHeight = 2.5f;
    appState().document = &document;
    prefs.setSupportHeight(4.0f);
    ASSERT_FLOAT_EQ(prefs.supportHeight(), 4.0f);
    device.settings.insert("cameraHeadZStart", 7.5);
    const ToolSettings &tool = appState().toolModel.settings();
    const QString xy = "JogXY(12, 8, " + QString::number(tool.effectiveJogSpeed()) + ", 0, 1)";
    const QString zSpeed = QString::number(tool.effectiveJogZSpeed());
    const struct
    {
        bool zAxis, enableZ, relativeOnly, focusHeight, materialHeight;
        QStringList calls;
    } cases[] = {
        {false, true, false, true, true, {xy}},
        {true, false, false, true, true, {xy}},
        {true, true, true, true, true, {xy}},
        {true, true, false, false, false, {"JogZ(7.5, " + zSpeed + ", 0, 1)", xy}},
        {true, true, false, true, false, {"JogZ(11.5, " + zSpeed + ", 0, 1)", xy}},
        {true, true, false, true, true, {"JogZ(14, " + zSpeed + ", 0, 1)", xy}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.zAxis << c.enableZ << c.relativeOnly << c.focusHeight
                                        << c.materialHeight);
        protocol.zAxis = c.zAxis;
        protocol.focusHeight = c.focusHeight;
        protocol.materialHeight = c.materialHeight;
        device.settings.insert("EnableZ", c.enableZ);
        device.settings.insert("RelativeZOnly", c.relativeOnly);
        protocol.calls.clear();
        dock->moveHeadToCapturePosition(protocol, Point2(12, 8));
        EXPECT_EQ(protocol.calls, c.calls);
    }
}

// A device picked as the capture begins (its first waits run the window's
// events): the capture ends, and the new machine's head, standing where
// the first still is taken, is never driven.
TEST_F(CameraGrid, ADeviceSwitchAtTheStartEndsTheCaptureAndDrivesNothingElse)
{
    FakeProgressDialogs dialogs;
    RecordingProtocol other;
    other.followJogs = true;
    other.head = ToolPosition(20.0f, 25.75f);
    QObject during;
    QTimer::singleShot(0, &during, [&] { appState().protocol = &other; });
    form().pbUpdateOverlay->click();
    EXPECT_FALSE(dock->gridCaptureRunning());
    EXPECT_TRUE(other.calls.filter("Jog").isEmpty()) << other.calls.join(" | ").toStdString();
    EXPECT_LE(protocol.calls.filter("Jog").size(), 1) << protocol.calls.join(" | ").toStdString();
    appState().protocol = &protocol;
}

// Update Overlay with the test fire on: the fire-off reaches the machine
// before the head's first move; one the machine does not take starts no
// capture at all.
TEST_F(CameraGrid, TheTestFireGoesOffBeforeTheFirstMove)
{
    protocol.canFire = true;
    for (const bool taken : {true, false}) {
        SCOPED_TRACE(taken ? "taken" : "refused");
        FakeProgressDialogs dialogs;
        control.Fire_clicked();
        ASSERT_TRUE(appState().toolModel.state().isLaserOn());
        protocol.calls.clear();
        protocol.sendAnswer = taken;
        form().pbUpdateOverlay->click();
        ASSERT_FALSE(protocol.calls.isEmpty());
        EXPECT_EQ(protocol.calls.first(), "sendCommand(FIRE OFF, wait)");
        EXPECT_EQ(protocol.calls.filter("JogXY").size(), taken ? 6 : 0) << protocol.calls.join(" | ").toStdString();
        EXPECT_EQ(dialogs.dialogs.size(), taken ? 1u : 0u);
        EXPECT_EQ(appState().toolModel.state().isLaserOn(), !taken);
        EXPECT_FALSE(dock->gridCaptureRunning());
        protocol.sendAnswer = true;
        QTest::qWait(350); // the last move lands before the next run
    }
    control.Fire_clicked();
}
