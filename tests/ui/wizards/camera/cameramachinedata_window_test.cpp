// Camera data on the machines that keep their own, through the real window:
// the machine holds an earlier alignment, and each road that stores new
// camera data (the overhead alignment's Finish, the head camera's Finish, a
// ".vtcm" import) leaves the new data on the device and on the machine after
// the window's own reload, which reads the machine's copy back. A machine
// that refuses the write is shown, and the device keeps its new data through
// every later reload until the machine takes it.

#include "ui_cameracontrolwidget.h"
#include "ui_mainwindow.h"

#include "CoreGui/laser/faelite/protocol_faelite.h"
#include "CoreGui/laser/gcode/protocol_orvix.h"
#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/laserdevice.h"
#include "tests/CoreGui/laser/faelite/faelitecardrig.h"
#include "tests/support/alertrecorder.h"
#include "tests/support/gcodecontrollerrig.h"
#include "tests/ui/mainwindow/windowfixture.h"
#include "camerawizardwalks.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/docks/camera/cameracontrolwidget.h"
#include "ui/wizards/camera/cameraalignmentwizard.h"
#include "ui/wizards/camera/headcameraalignmentwizard.h"
#include "vision/cameracap.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using camerawalks::click;
using camerawalks::settle;

// The perspective and map scale, as the device keeps them.
struct Alignment
{
    QList<double> perspective; // nine numbers, column by column
    double mapScale = 0.0;
};

Alignment alignmentOf(const QJsonObject &camera)
{
    Alignment a;
    for (const QJsonValue &v : camera.value("inversePerspective").toArray())
        a.perspective << v.toDouble();
    a.mapScale = camera.value("mapScale").toDouble();
    return a;
}

// Equal after scaling both perspectives to a last element of 1 (the board
// keeps eight numbers of it), within the board's single precision.
void expectAlignment(const Alignment &got, const Alignment &want, const char *where)
{
    SCOPED_TRACE(where);
    ASSERT_EQ(got.perspective.size(), 9);
    ASSERT_EQ(want.perspective.size(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(got.perspective[i] / got.perspective[8], want.perspective[i] / want.perspective[8], 1e-4) << i;
    EXPECT_NEAR(got.mapScale, want.mapScale, 1e-4);
}

QJsonArray numbers(const QList<double> &values)
{
    QJsonArray out;
    for (double v : values)
        out.append(v);
    return out;
}

// What the machine held before the road: a lens and an older alignment.
QJsonObject earlierCameraData(bool overhead)
{
    QJsonObject camera;
    camera.insert("cameraMatrix", QJsonArray{800.0, 0, 0, 0, 800.0, 0, 500.0, 500.0, 1.0});
    camera.insert("distortionMatrix", QJsonArray{0, 0, 0, 0});
    if (overhead) {
        camera.insert("cameraSizeX", 1000);
        camera.insert("cameraSizeY", 1000);
    }
    camera.insert("inversePerspective", QJsonArray{2, 0, 0, 0, 2, 0, 10, 20, 1});
    camera.insert("mapScale", 1.25);
    camera.insert("isHeadCamera", false);
    return camera;
}

// A machine that keeps camera data, under the window.
class CameraMachine
{
public:
    virtual ~CameraMachine() = default;
    virtual bool start() = 0;
    virtual Protocol &protocol() = 0;
    virtual LaserDevice &device() = 0;
    // The machine holds this camera data, as its own writer would have left it.
    virtual void hold(const QJsonObject &camera) = 0;
    virtual Alignment held() = 0;
    // The machine answers every later write of camera data with an error.
    virtual void refuseWrites() = 0;
    virtual void takeWrites() = 0;
    virtual bool settled() = 0;
};

// The Faelite card machines: the lens file on the fake card console.
template <class P>
class CardMachine : public CameraMachine
{
public:
    explicit CardMachine(QByteArray path) : m_path(std::move(path)) { m_rig.protocol.settleSteps = 1; }
    bool start() override { return m_rig.start(); }
    Protocol &protocol() override { return m_rig.protocol; }
    LaserDevice &device() override { return m_rig.device; }
    void hold(const QJsonObject &camera) override
    {
        LaserDevice earlier;
        earlier.settings = camera;
        P writer;
        writer.setDevice(&earlier);
        m_rig.card.put(m_path, writer.cameraFileText());
    }
    Alignment held() override
    {
        return alignmentOf(QJsonDocument::fromJson(m_rig.card.file(m_path).value_or(QByteArray())).object());
    }
    void refuseWrites() override { m_rig.card.failWrites = true; }
    void takeWrites() override { m_rig.card.failWrites = false; }
    bool settled() override { return m_rig.idle(); }

private:
    QByteArray m_path;
    faelitetest::CardRig<P> m_rig;
};

// The Orvix board: the 17 camera numbers it takes in "SetCameraValue:" and
// reports in the "CM:" fields of its "INFO:" reply.
class OrvixMachine : public CameraMachine
{
public:
    OrvixMachine()
    {
        m_rig.connection.onWrite = [this](const QByteArray &bytes) {
            const QByteArray out = m_rig.controller.feed(bytes);
            const QList<QByteArray> lines = m_rig.controller.lines();
            for (qsizetype i = m_seen; i < lines.size(); ++i)
                if (lines[i].startsWith("SetCameraValue:"))
                    report(lines[i].mid(15).split(','));
            m_seen = lines.size();
            m_rig.connection.serve(out);
        };
    }
    bool start() override { return m_rig.start(); }
    Protocol &protocol() override { return *m_rig.protocol; }
    LaserDevice &device() override { return m_rig.device; }
    void hold(const QJsonObject &camera) override
    {
        const QJsonArray m = camera.value("cameraMatrix").toArray();
        const QJsonArray d = camera.value("distortionMatrix").toArray();
        const QJsonArray p = camera.value("inversePerspective").toArray();
        QList<QByteArray> values;
        for (int i : {0, 4, 6, 7})
            values << QByteArray::number(m[i].toDouble(), 'f', 10);
        for (int i = 0; i < 4; ++i)
            values << QByteArray::number(d[i].toDouble(), 'f', 10);
        for (int i = 0; i < 8; ++i)
            values << QByteArray::number(p[i].toDouble() / p[8].toDouble(), 'f', 10);
        values << QByteArray::number(camera.value("mapScale").toDouble(), 'f', 10);
        report(values);
    }
    Alignment held() override
    {
        QMutexLocker lock(&m_mutex);
        Alignment a;
        for (int i = 8; i < 16 && i < m_values.size(); ++i)
            a.perspective << m_values[i].toDouble();
        a.perspective << 1.0;
        a.mapScale = m_values.size() == 17 ? m_values[16].toDouble() : 0.0;
        return a;
    }
    void refuseWrites() override {}
    void takeWrites() override {}
    bool settled() override { return m_rig.idle(); }

private:
    void report(const QList<QByteArray> &values)
    {
        QByteArray info = "INFO:NM:Orvix,HV:2.0,SV:1.3";
        for (const QByteArray &v : values)
            info += ",CM:" + v;
        m_rig.controller.reply(QByteArray("\xB2", 1), info + "\r\nok\r\n");
        QMutexLocker lock(&m_mutex);
        m_values = values;
    }

    gcodetest::ControllerRig<Protocol_GRBL_Orvix> m_rig{5000};
    qsizetype m_seen = 0; // lines of the controller already looked at
    QMutex m_mutex;
    QList<QByteArray> m_values;
};

enum class Family { Faelite2, FaelitePro, Orvix };
enum class Road { OverheadFinish, HeadFinish, Import };

std::unique_ptr<CameraMachine> makeMachine(Family family)
{
    switch (family) {
    case Family::Faelite2:
        return std::make_unique<CardMachine<Protocol_Faelite2>>("/sd/lensdata.txt");
    case Family::FaelitePro:
        return std::make_unique<CardMachine<Protocol_Faelite3>>("/system/lensdata.txt");
    case Family::Orvix:
        return std::make_unique<OrvixMachine>();
    }
    return nullptr;
}

const char *const kRefusedTitle = "Camera data not stored on the machine";

// The window over a machine that holds an earlier alignment, with a camera
// chosen in the camera dock.
class CameraMachineWindow : public ::testing::Test
{
protected:
    void open(Family family, bool overhead)
    {
        machine = makeMachine(family);
        machine->hold(earlierCameraData(overhead));
        ASSERT_TRUE(machine->start());
        LaserDevice &device = machine->device();
        device.width = overhead ? 300 : 600;
        device.height = overhead ? 200 : 400;
        device.settings = earlierCameraData(overhead);

        fixture = std::make_unique<WindowFixture>();
        MainWindow &window = *fixture->window;
        cameras = new HandSource; // the window's teardown frees the registry's sources
        cameraCap().sourceList.addSource(cameras);
        camera = cameras->add("cam", "Cam");
        camera->modes.add(0, overhead ? QSize(1000, 1000) : QSize(640, 480), "NV12", 30, false);
        window.show();
        appState().device = &device;
        appState().protocol = &machine->protocol();
        window.applySimpleMode(false);
        dock()->selectCameraById("cam");
        settle();
        ASSERT_TRUE(dock()->cameraAvailable());
    }
    void TearDown() override
    {
        setFileDialogHandler({});
        appState().protocol = nullptr;
        appState().device = nullptr;
        fixture.reset();
        machine.reset();
    }

    MainWindow &window() { return *fixture->window; }
    CameraControlWidget *dock() { return window().cameraDock(); }
    Alignment onDevice() { return alignmentOf(machine->device().settings); }
    Alignment inDock()
    {
        Alignment a;
        const cv::Mat &p = dock()->calibration().inversePerspective;
        for (int c = 0; c < 3 && p.rows == 3; ++c)
            for (int r = 0; r < 3; ++r)
                a.perspective << p.at<double>(r, c);
        a.mapScale = dock()->calibration().mapScale;
        return a;
    }
    QString dockStatus() { return dock()->form()->lblStatus->text(); }

    // Each road returns the alignment it stores.
    Alignment run(Road road)
    {
        switch (road) {
        case Road::OverheadFinish:
            return alignOverhead();
        case Road::HeadFinish:
            return alignHeadCamera();
        case Road::Import:
            return importFile();
        }
        return {};
    }

    // The four marks 800 pixels apart, centred, on a 1000 x 1000 capture at
    // 100 %: the target already sits square, so the perspective is the
    // identity; 800 / 180 px/mm at 1000 / 2592 x 5800 dots per metre.
    Alignment alignOverhead()
    {
        CameraAlignmentWizard::targetScale = 1.0f;
        CameraAlignmentWizard::targetScaleInitialised = true;
        ScriptedDialogs dialogs;
        dialogs.answer("CameraTypeChooser", camerawalks::chooseCameraType(false));
        FakeVisionWorker *cam = camera;
        dialogs.answer("CameraAlignmentWizard", [cam](QDialog &d) {
            return camerawalks::walkOverheadAlignment(static_cast<CameraAlignmentWizard &>(d), cam, QSize(1000, 1000),
                                                      {{100, -100}, {900, -100}, {900, -900}, {100, -900}});
        });
        window().ui->actionCamera_Calibrate_Alignment->trigger();
        settle();
        EXPECT_EQ(dialogs.run(), (QList<QByteArray>{"CameraTypeChooser", "CameraAlignmentWizard"}));
        return {{1, 0, 0, 0, 1, 0, 0, 0, 1}, (800.0 / 180.0 * 1000.0) / (1000.0 / 2592.0 * 5800.0)};
    }

    // The manual procedure with the target centre on the frame centre and
    // crossings a pitch away at 10 px/mm: an identity perspective, map scale 1.
    Alignment alignHeadCamera()
    {
        ScriptedDialogs dialogs;
        dialogs.answer("CameraTypeChooser", camerawalks::chooseCameraType(true));
        FakeVisionWorker *cam = camera;
        CameraMachine *m = machine.get();
        dialogs.answer("HeadCameraAlignmentWizard", [cam, m](QDialog &d) {
            auto *w = qobject_cast<HeadCameraAlignmentWizard *>(&d);
            EXPECT_NE(w, nullptr);
            if (!w)
                return int(QDialog::Rejected);
            // The machine has taken the procedure's moves before Finish.
            return camerawalks::walkHeadCameraManual(*w, cam, [m] { EXPECT_TRUE(m->settled()); });
        });
        window().ui->actionCamera_Calibrate_Alignment->trigger();
        settle();
        EXPECT_EQ(dialogs.run(), (QList<QByteArray>{"CameraTypeChooser", "HeadCameraAlignmentWizard"}));
        return {{1, 0, 0, 0, 1, 0, 0, 0, 1}, 1.0};
    }

    // Import Camera Settings from the dock's context menu.
    Alignment importFile()
    {
        const Alignment imported{{1.5, 0, 0, 0, 1.5, 0, 5, 5, 1}, 0.8};
        const QString path = folder.filePath("other.vtcm");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{{"inversePerspective", numbers(imported.perspective)},
                                             {"mapScale", imported.mapScale}})
                       .toJson());
        file.close();
        setFileDialogHandler([path](const FileDialogRequest &, int &) { return QStringList{path}; });
        dock()->form()->actionImport_Camera_Settings->trigger();
        settle();
        return imported;
    }

    std::unique_ptr<CameraMachine> machine;
    std::unique_ptr<WindowFixture> fixture;
    HandSource *cameras = nullptr;
    FakeVisionWorker *camera = nullptr;
    QTemporaryDir folder;
};

struct RoadCase
{
    Road road;
    Family family;
    bool refused; // the machine answers the write with an error
    const char *name;
};

void PrintTo(const RoadCase &c, std::ostream *out)
{
    *out << c.name;
}

class CameraMachineRoads : public CameraMachineWindow, public ::testing::WithParamInterface<RoadCase>
{
};

} // namespace

// Through the window's own reload (1034): taken, the new alignment is on the
// device, in the dock and on the machine; refused, the user is told, the
// device and the dock keep the new one, the machine its old one, and the
// dock says so.
TEST_P(CameraMachineRoads, TheNewAlignmentOutlivesTheReload)
{
    const RoadCase &c = GetParam();
    open(c.family, c.road == Road::OverheadFinish);
    if (c.refused)
        machine->refuseWrites();
    const Alignment earlier = alignmentOf(earlierCameraData(false));
    AlertRecorder boxes;
    const Alignment stored = run(c.road);
    ASSERT_TRUE(machine->settled());

    expectAlignment(onDevice(), stored, "device");
    expectAlignment(inDock(), stored, "dock");
    if (!c.refused) {
        expectAlignment(machine->held(), stored, "machine");
        EXPECT_TRUE(boxes.titles.isEmpty()) << boxes.titles.join(", ").toStdString();
        EXPECT_TRUE(dockStatus().isEmpty()) << dockStatus().toStdString();
        return;
    }
    expectAlignment(machine->held(), earlier, "machine");
    EXPECT_EQ(boxes.titles, QStringList{kRefusedTitle}) << boxes.titles.join("|").toStdString() << boxes.texts.join("|").toStdString();
    EXPECT_TRUE(dockStatus().contains("older camera data")) << dockStatus().toStdString();
    // The next reload (the window's device switch sends the same event)
    // does not bring the machine's older alignment back.
    LaserEvent::send(CameraDefaultsChanged);
    expectAlignment(onDevice(), stored, "device after a later reload");
    expectAlignment(inDock(), stored, "dock after a later reload");
    EXPECT_TRUE(dockStatus().contains("older camera data"));
}

INSTANTIATE_TEST_SUITE_P(
    Machines, CameraMachineRoads,
    ::testing::Values(RoadCase{Road::OverheadFinish, Family::FaelitePro, false, "OverheadOnFaelitePro"},
                      RoadCase{Road::OverheadFinish, Family::Orvix, false, "OverheadOnOrvix"},
                      RoadCase{Road::OverheadFinish, Family::FaelitePro, true, "OverheadRefused"},
                      RoadCase{Road::HeadFinish, Family::Faelite2, false, "HeadCameraOnFaelite2"},
                      RoadCase{Road::HeadFinish, Family::FaelitePro, false, "HeadCameraOnFaelitePro"},
                      RoadCase{Road::HeadFinish, Family::Faelite2, true, "HeadCameraRefused"},
                      RoadCase{Road::Import, Family::Faelite2, false, "ImportOnFaelite2"},
                      RoadCase{Road::Import, Family::FaelitePro, false, "ImportOnFaelitePro"},
                      RoadCase{Road::Import, Family::Orvix, false, "ImportOnOrvix"},
                      RoadCase{Road::Import, Family::Faelite2, true, "ImportRefused"}),
    [](const ::testing::TestParamInfo<RoadCase> &info) { return std::string(info.param.name); });

// The device's newer data stands while the card machine keeps refusing,
// through Save too; the first write the machine takes brings the machine up
// to date, and from then on the machine's copy is read again.
TEST_F(CameraMachineWindow, TheMachineCatchesUpOnTheNextWriteItTakes)
{
    open(Family::Faelite2, false);
    machine->refuseWrites();
    AlertRecorder boxes;
    const Alignment stored = importFile();
    ASSERT_TRUE(machine->settled());
    Ui::CameraControlWidget &form = *dock()->form();

    // Save while the machine still refuses: told again, still the newer data.
    form.sbXShift->setValue(2.5);
    click(form.pbSave);
    ASSERT_TRUE(machine->settled());
    EXPECT_EQ(boxes.titles, (QStringList{kRefusedTitle, kRefusedTitle}));
    LaserEvent::send(CameraDefaultsChanged);
    expectAlignment(onDevice(), stored, "device");
    EXPECT_EQ(form.sbXShift->value(), 2.5);
    EXPECT_TRUE(dockStatus().contains("older camera data"));

    // The machine takes the next Save: it holds the new data, the note goes,
    // and a later change on the machine is read again.
    machine->takeWrites();
    click(form.pbSave);
    ASSERT_TRUE(machine->settled());
    EXPECT_EQ(boxes.titles.size(), 2);
    expectAlignment(machine->held(), stored, "machine");
    LaserEvent::send(CameraDefaultsChanged);
    EXPECT_TRUE(dockStatus().isEmpty()) << dockStatus().toStdString();
    QJsonObject elsewhere = earlierCameraData(false);
    elsewhere.insert("mapScale", 0.5);
    machine->hold(elsewhere);
    LaserEvent::send(CameraDefaultsChanged);
    EXPECT_EQ(machine->device().settings.value("mapScale").toDouble(), 0.5);
}
