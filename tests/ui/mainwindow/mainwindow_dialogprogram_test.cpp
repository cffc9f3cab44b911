// The roads that ask for a file and then send to, or write for, the machine
// they took before the dialog: with the dialog program answering, a device
// switch that comes in while it runs frees that machine's protocol. Each
// road finds the machine again after the dialog and stops, saying so. The
// window takes no clicks while the program is up.

#include "tests/ui/mainwindow/devicewindowkit.h"

#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "support/actwhen.h"
#include "support/envguard.h"
#include "support/queuedclick.h"
#include "support/testfiles.h"
#include "support/waitfor.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/docks/camera/cameracontrolwidget.h"
#include "ui/docks/cutlibrary/cutlibrarywidget.h"
#include "ui/docks/laserfileswidget.h"

#include "ui_cameracontrolwidget.h"
#include "ui_cutlibrarywidget.h"
#include "ui_laserfileswidget.h"

#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

class DialogProgramRoads : public DeviceWindowTest
{
protected:
    void SetUp() override
    {
        DeviceWindowTest::SetUp();
        type.setUp([](RecordingProtocol &p) {
            p.fileType = QStringLiteral("Ruida");
            p.fileExtensions = {QStringLiteral("rd")};
            p.sendResult = 0;
            p.uploadResult = 0;
            p.controllerFiles = true; // the Laser Files dock and its Upload
        });
        shop = addDevice(CapabilityDeviceType::kName, 10, QStringLiteral("Shop Laser"));
        bench = addDevice(CapabilityDeviceType::kName, 10, QStringLiteral("Bench Laser"));
        allowed = std::exchange(appState().prefs->useExternalFileDialog, true);
        setFileDialogProgramFolder(QStringLiteral(VT_TEST_DATA_DIR "/../fakes/filedialog"));
    }
    void TearDown() override
    {
        setFileDialogProgramFolder(QString());
        if (appState().prefs)
            appState().prefs->useExternalFileDialog = allowed;
        activate(nullptr);
        DeviceWindowTest::TearDown();
    }
    CapabilityDeviceType type;
    LaserDevice *shop = nullptr;
    LaserDevice *bench = nullptr;
    bool allowed = false;
    QTemporaryDir files;
};

} // namespace

TEST_F(DialogProgramRoads, ADeviceSwitchDuringTheDialogStopsTheRoad)
{
    const QString machineFile = files.filePath("job.rd");
    writeTestFile(machineFile, QByteArray(300, 'j'));
    const QString cameraFile = files.filePath("camera.vtcm");
    writeTestFile(cameraFile, R"({"mapScale": 2.5})");
    const QString drawing = files.filePath("panel.svg");
    writeTestFile(drawing, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40mm\" "
                                                   "height=\"20mm\" viewBox=\"0 0 40 20\"><rect width=\"40\" "
                                                   "height=\"20\" fill=\"none\" stroke=\"#000000\"/></svg>");
    const QString saved = files.filePath("saved.rd");
    const QString library = files.filePath("saved.clb");
    const struct
    {
        const char *name;
        QString answer; // the path the dialog program gives
        std::function<void()> open;
    } roads[] = {
        {"Run File", machineFile, [this] { form().pbRunFile->click(); }},
        {"Upload", machineFile, [this] { window().findChild<LaserFilesWidget *>()->form()->pbUpload->click(); }},
        {"Import Camera Data", cameraFile,
         [this] { window().cameraDock()->form()->actionImport_Camera_Settings->trigger(); }},
        {"Save Library As", library, [this] { window().cutLibraryDock()->form->pbSaveAs->click(); }},
        {"Save to file", saved, [this] { form().pbSaveToUFile->click(); }},
    };
    for (const auto &road : roads) {
        SCOPED_TRACE(road.name);
        ASSERT_TRUE(chooseInDeviceList(shop));
        const QPointer<Protocol> taken = appState().protocol;
        ASSERT_TRUE(taken);
        if (QString(road.name) == "Save to file") {
            ASSERT_TRUE(window().importFile(drawing, Point2(200.0f, 150.0f), true, true));
            form().actionSelect_All->trigger();
            form().actionCut_1->trigger();
            CapabilityDeviceType::last()->encoded = "G-CODE";
        }
        boxes.clear();
        EnvGuard answer("VT_FAKE_DIALOG_ANSWER", (road.answer + "\\n").toUtf8());
        EnvGuard sleep("VT_FAKE_DIALOG_SLEEP", "0.5");
        EnvGuard code("VT_FAKE_DIALOG_EXIT", "0");
        // The switch comes in while the program runs.
        const ActWhen during([] { return fileDialogProgramRunning(); }, [this] {
            form().cbDeviceList->setCurrentIndex(form().cbDeviceList->findText(QStringLiteral("Bench Laser")));
        });
        road.open();
        EXPECT_TRUE(during.acted());

        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(taken.isNull()); // the switch happened, and freed it
        ASSERT_EQ(appState().device, bench);
        RecordingProtocol *now = CapabilityDeviceType::last();
        ASSERT_NE(now, nullptr);
        EXPECT_TRUE(now->sent.isEmpty());
        EXPECT_TRUE(now->uploaded.isEmpty());
        EXPECT_FALSE(shop->settings.contains("mapScale"));
        EXPECT_FALSE(bench->settings.contains("mapScale"));
        EXPECT_FALSE(QFile::exists(saved));
        EXPECT_FALSE(QFile::exists(library));
        QStringList told;
        for (const AlertBoxRequest &box : boxes)
            told << box.title;
        EXPECT_EQ(told, QStringList{"Device changed"});
        EXPECT_EQ(boxes.value(0).icon, AlertBoxIcon::Warning);
    }
}

namespace {

// Counts the clicks that reach a button and keeps them from it.
struct ClickCounter : QObject
{
    int presses = 0;
    int releases = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonPress)
            ++presses;
        else if (e->type() == QEvent::MouseButtonRelease)
            ++releases;
        else
            return false;
        return true;
    }
};

} // namespace

// The dialog program stands for a modal dialog: a click on Start while it
// is up is not taken then. The click is a real one, queued as the window
// system queues it, that a wait running every event would hand to Start.
TEST_F(DialogProgramRoads, AClickOnStartWhileTheProgramIsUpIsNotTaken)
{
    ASSERT_TRUE(chooseInDeviceList(shop));
    window().show();
    // The click is aimed where Start is now: the window must have its size
    // and its layout before, not take them while the click waits.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window(), kHangMs));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QPushButton *start = form().pbStart;
    ASSERT_TRUE(start->isVisible());
    ClickCounter counter;
    start->installEventFilter(&counter);
    const QString release = files.filePath("release");
    EnvGuard until("VT_FAKE_DIALOG_UNTIL", release.toUtf8());
    EnvGuard code("VT_FAKE_DIALOG_EXIT", "255"); // the user cancels the dialog

    // Inside the wait: the click goes into the queue, the wait runs its
    // timers a few more times, then the program is let go.
    int phase = 0;
    int ticks = 0;
    int takenDuring = -1;
    QObject during;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, &during, [&] {
        if (phase == 0 && fileDialogProgramRunning()) {
            queueClick(start);
            phase = 1;
        } else if (phase == 1 && ++ticks >= 3) {
            takenDuring = counter.presses + counter.releases;
            writeTestFile(release, "go");
            phase = 2;
        }
    });
    tick.start();
    form().pbRunFile->click();
    tick.stop();

    ASSERT_EQ(phase, 2);
    EXPECT_EQ(takenDuring, 0);
    // The click waited in the queue: it goes now, and Start keeps it.
    QCoreApplication::processEvents();
    start->removeEventFilter(&counter);
}
