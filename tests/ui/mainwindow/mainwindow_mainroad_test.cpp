// The main road as a user takes it: the window comes up, a GRBL machine on a
// serial port is chosen, a drawing is dropped on the canvas, its shapes go to
// a cut layer, Start builds the job and streams it to the machine, and the
// machine ends the job idle with every line taken.

#include "tests/ui/mainwindow/devicewindowkit.h"

#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "fakes/fakegrbl.h"
#include "model/document/projectdocument.h"
#include "model/shapes/groupshape.h"
#include "support/gcodestreamready.h"
#include "support/waitfor.h"
#include "ui/canvas/editwindow.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QSignalBlocker>
#include <QMimeData>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>

namespace {

// A 40 x 20 mm rectangle.
const char kDrawing[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40mm\" height=\"20mm\" "
                        "viewBox=\"0 0 40 20\"><rect x=\"0\" y=\"0\" width=\"40\" height=\"20\" "
                        "fill=\"none\" stroke=\"#000000\"/></svg>";

class MainRoad : public DeviceWindowTest
{
};

} // namespace

TEST_F(MainRoad, ADroppedDrawingIsCutOnAGrblMachine)
{
    FakeGrblPty machine;
    machine.injectAsOnlyPort();
    LaserDevice *device = addDevice(QStringLiteral("GRBL"), 0);
    device->homeOnStartup = false;
    device->positionTimerEnable = false;
    device->setSettingBool("EnableDTR", true); // no settle second
    window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));

    // The user picks the machine in the device list; its port is the only one.
    ASSERT_TRUE(chooseInDeviceList(device));
    auto *grbl = dynamic_cast<Protocol_GRBL *>(appState().protocol);
    ASSERT_NE(grbl, nullptr);
    ASSERT_TRUE(pollUntil([&] { return gcodetest::streamIdle(*grbl); }, 20000));

    // The drawing is dropped on the canvas.
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("panel.svg")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kDrawing);
    file.close();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file.fileName())});
    EditWindow *canvas = window().canvas();
    form().actionZoom_to_Page->trigger(); // the bed fills the view, its centre in the middle
    const QPoint onWindow = canvas->mapTo(&window(), canvas->rect().center());
    QDragEnterEvent enter(onWindow, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(onWindow), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window(), &drop);
    ASSERT_NE(appState().document->firstShape(), nullptr) << "nothing imported";
    const Rect2 placed = appState().document->firstShape()->bounds();
    EXPECT_NEAR(placed.x + placed.width / 2.0f, 200.0f, 1.0f); // dropped on the bed's centre
    EXPECT_NEAR(placed.y + placed.height / 2.0f, 150.0f, 1.0f);

    // A marquee over the whole canvas selects the drawing; the second
    // button of the palette puts it on that layer.
    window().selectTool(1);
    // Inside the rulers' edge, where a press would draw a guide.
    const QPoint from(40, 40), to(canvas->width() - 20, canvas->height() - 20);
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 8; ++step)
        QTest::mouseEvent(QTest::MouseMove, canvas, Qt::NoButton, Qt::NoModifier, from + (to - from) * step / 8);
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, to);
    ASSERT_FALSE(window().selection().shapes.isEmpty());
    form().actionCut_1->trigger();

    // Start: the job is built and streamed; the machine ends idle.
    const qsizetype before = machine.grbl.lines().size();
    ASSERT_TRUE(form().pbStart->isVisible() && form().pbStart->isEnabled());
    QTest::mouseClick(form().pbStart, Qt::LeftButton);
    ASSERT_TRUE(pollUntil([&] { return machine.grbl.lines().size() > before + 4; }, 20000))
        << (boxes.isEmpty() ? std::string() : boxes.first().title.toStdString());
    ASSERT_TRUE(pollUntil([&] { return gcodetest::streamIdle(*grbl) && !grbl->isBusy(); }, 30000));
    const QList<QByteArray> job = machine.grbl.lines().mid(before);
    // The rectangle's four sides are cut with the laser on, 40 x 20 mm where
    // it lies on the bed (G-code keeps the last X and Y of each move); then
    // the laser goes off and the program ends.
    float x = 0, y = 0, minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    int cuts = 0;
    const QRegularExpression word(QStringLiteral("([XY])(-?[0-9.]+)"));
    for (const QByteArray &line : job) {
        const bool cut = line.startsWith("G1");
        if (!cut && !line.startsWith("G0"))
            continue;
        for (auto m = word.globalMatch(QString::fromLatin1(line)); m.hasNext();) {
            const auto w = m.next();
            (w.captured(1) == QLatin1String("X") ? x : y) = w.captured(2).toFloat();
        }
        if (cut && (line.contains('X') || line.contains('Y'))) {
            ++cuts;
            minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    }
    const std::string text = job.join(" | ").toStdString();
    EXPECT_EQ(cuts, 4) << text;
    EXPECT_NEAR(maxX - minX, 40.0f, 0.01f) << text;
    EXPECT_NEAR(maxY - minY, 20.0f, 0.01f) << text;
    EXPECT_NEAR((minX + maxX) / 2.0f, placed.x + placed.width / 2.0f, 0.01f) << text;
    ASSERT_FALSE(job.isEmpty());
    EXPECT_EQ(job.last(), QByteArray("M2")) << text;
    EXPECT_TRUE(job.contains("M5")) << text;
    EXPECT_TRUE(boxes.isEmpty()) << boxes.first().title.toStdString();

    activate(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setSerialPortLister({});
}
