// The Faelite commands of the window against the real card protocols on the
// fake firmware's card console: the focus offset read and written, the
// calibration wizard, the firmware uploads with their files and refusals,
// and which commands another device type leaves alone.

#include "ui/mainwindow/mainwindow.h"

#include "actionskit.h"

#include "CoreGui/laser/faelite/faelitecardrig.h"
#include "app/core/laserevent.h"
#include "job/plan/cutplan.h"
#include "tests/fakes/recordingprotocol.h"
#include "ui/dialogs/devices/editgenericnumberdialog.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/wizards/faelite/faelite2testfire.h"
#include "ui/wizards/faelite/faelitecalibratewizard.h"

#include "ui_mainwindow.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using faelitetest::CardRig;

namespace {

QStringList faeliteCommands(const FakeFaeliteCard &card, qsizetype from)
{
    QStringList out;
    for (const QByteArray &c : card.commands().mid(from))
        out << QString::fromUtf8(c);
    return out;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Counts LaserEvent 1026 reaching the window.
struct ViewSettingsEvents : QObject
{
    explicit ViewSettingsEvents(QObject *target) { target->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (int(event->type()) == ViewSettingsChanged)
            ++count;
        return false;
    }
    int count = 0;
};

// One card machine connected and current in a window.
template <typename P>
struct FaeliteWindow
{
    FaeliteWindow()
    {
        rig.protocol.settleSteps = 1;
        started = rig.start();
        appState().protocol = &rig.protocol;
        appState().device = &rig.device;
        // The card's commands, offered as the device's activation offers them.
        window.enableFamilyCommands(rig.protocol.name());
        // The window's queue takes the protocol's messages, as in the program.
        rig.protocol.msgCallback = &window;
    }
    ~FaeliteWindow()
    {
        appState().protocol = nullptr;
        appState().device = nullptr;
        rig.protocol.msgCallback = &rig.messages;
        setFileDialogHandler({});
    }
    // The firmware chosen in the file dialog, and how often it was asked.
    void chooseFile(const QString &path)
    {
        setFileDialogHandler([this, path](const FileDialogRequest &r, int &) {
            asked << r;
            return path.isEmpty() ? QStringList() : QStringList{path};
        });
    }

    CardRig<P> rig;
    bool started = false;
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    Ui::MainWindow &ui = *window.ui;
    ScriptedDialogs dialogs;
    AlertRecorder boxes;
    QList<FileDialogRequest> asked;
};

} // namespace

TEST(MainWindowFaelite, EditingTheOffsetStartsFromTheCardAndStaysInRange)
{
    FaeliteWindow<Protocol_Faelite2> w;
    ASSERT_TRUE(w.started);
    double shown = -1.0;
    w.dialogs.answer("EditGenericNumberDialog", [&shown](QDialog &d) {
        auto &entry = static_cast<EditGenericNumberDialog &>(d);
        shown = entry.value();
        EXPECT_EQ(entry.windowTitle(), "Faelite2 Calibration value");
        EXPECT_EQ(entry.lblNumberLabel->text(), "Calibration Z Offset");
        EXPECT_EQ(entry.sbValue->minimum(), -10.0);
        EXPECT_EQ(entry.sbValue->maximum(), 15.0);
        entry.sbValue->setValue(20.0); // more than the range lets in
        QTest::mouseClick(entry.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        return entry.result();
    });
    w.ui.actionEdit_Calibration_Value->trigger();
    EXPECT_EQ(shown, 0.0); // the card has no focus data
    EXPECT_EQ(w.rig.card.file("/sd/focusdata.txt"), QByteArray("{\n    \"CalibrationZOffset\": 15\n}\n"));

    // Cancelled: the card keeps its value.
    w.dialogs.answer("EditGenericNumberDialog", [&shown](QDialog &d) {
        auto &entry = static_cast<EditGenericNumberDialog &>(d);
        shown = entry.value();
        QTest::mouseClick(entry.buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        return entry.result();
    });
    w.ui.actionEdit_Calibration_Value->trigger();
    EXPECT_EQ(shown, 15.0);
    EXPECT_EQ(w.rig.card.file("/sd/focusdata.txt"), QByteArray("{\n    \"CalibrationZOffset\": 15\n}\n"));
}

TEST(MainWindowFaelite, CalibrationShowsTheCardOffsetAndWritesTheDeviceValueBack)
{
    FaeliteWindow<Protocol_Faelite3> w;
    ASSERT_TRUE(w.started);
    w.rig.card.put("/system/focusdata.txt", "{\n    \"CalibrationZOffset\": 2.5\n}\n");
    float shown = -1.0f;
    w.dialogs.answer("Faelite3CalibrateWizard", [&shown, &w](QDialog &d) {
        auto &wizard = static_cast<Faelite3CalibrateWizard &>(d);
        EXPECT_EQ(wizard.device(), &w.rig.device);
        wizard.show();
        for (int page = 0; page < 3; ++page)
            wizard.next();
        // The focus check has played on the card: the card is free again.
        EXPECT_TRUE(pollUntil([&] { return !w.rig.protocol.isBusy(); }, kHangMs));
        shown = float(wizard.sbCalibrate->value());
        wizard.sbCalibrate->setValue(3.5); // what the user calibrated
        QTest::mouseClick(wizard.button(QWizard::FinishButton), Qt::LeftButton);
        return wizard.result();
    });
    ViewSettingsEvents events(&w.window);
    w.ui.actionCalibrate_Your_Faelite2->trigger();
    EXPECT_EQ(shown, 2.5f);
    EXPECT_EQ(w.rig.card.file("/system/focusdata.txt"), QByteArray("{\n    \"CalibrationZOffset\": 3.5\n}\n"));
    EXPECT_EQ(events.count, 1);
    EXPECT_EQ(w.dialogs.run(), QList<QByteArray>{"Faelite3CalibrateWizard"});
}

// The offset upload the card refuses: the wizard stays open on its last
// page with the failure shown until a Finish is taken, and the offset
// entry says so after it closes.
TEST(MainWindowFaelite, ARefusedOffsetUploadIsShownAndTheWizardStaysOpen)
{
    FaeliteWindow<Protocol_Faelite3> w;
    ASSERT_TRUE(w.started);
    w.rig.card.put("/system/focusdata.txt", "{\n    \"CalibrationZOffset\": 2.5\n}\n");
    bool stayed = false;
    QString shown;
    w.dialogs.answer("Faelite3CalibrateWizard", [&](QDialog &d) {
        auto &wizard = static_cast<Faelite3CalibrateWizard &>(d);
        wizard.show();
        for (int page = 0; page < 3; ++page)
            wizard.next();
        EXPECT_TRUE(w.rig.idle()); // the focus check's answer
        // It has played on the card: the card is free again.
        EXPECT_TRUE(pollUntil([&] { return !w.rig.protocol.isBusy(); }, kHangMs));
        wizard.sbCalibrate->setValue(3.5);
        w.rig.card.failWrites = true;
        QTest::mouseClick(wizard.button(QWizard::FinishButton), Qt::LeftButton);
        stayed = wizard.isVisible() && wizard.currentId() == 3 && wizard.result() != QDialog::Accepted;
        if (QLabel *failure = FaeliteCalibrateWizardBase::failureLabel(wizard.currentPage()))
            shown = failure->isVisible() ? failure->text() : QString();
        w.rig.card.failWrites = false;
        QTest::mouseClick(wizard.button(QWizard::FinishButton), Qt::LeftButton);
        return wizard.result();
    });
    w.ui.actionCalibrate_Your_Faelite2->trigger();
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(shown.contains("could not be written to the machine's card")) << shown.toStdString();
    EXPECT_EQ(w.rig.card.file("/system/focusdata.txt"), QByteArray("{\n    \"CalibrationZOffset\": 3.5\n}\n"));

    w.rig.card.failWrites = true;
    w.dialogs.answer("EditGenericNumberDialog", [](QDialog &d) {
        auto &entry = static_cast<EditGenericNumberDialog &>(d);
        entry.sbValue->setValue(4.0);
        QTest::mouseClick(entry.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        return entry.result();
    });
    w.ui.actionEdit_Calibration_Value->trigger();
    EXPECT_EQ(w.boxes.titles, QStringList{"Calibration value not written"});
    EXPECT_EQ(w.rig.card.file("/system/focusdata.txt"), QByteArray("{\n    \"CalibrationZOffset\": 3.5\n}\n"));
}

// A job's starting Z on the Faelite Pro takes the focus offset stored on the
// machine's card, not the device's own "CalibrationZOffset"; a card without
// the focus file gives 0. The heights the protocol takes come first, as for
// every type.
TEST(MainWindowFaelite, ProJobStartsAtTheCardsFocusOffset)
{
    const struct
    {
        const char *name;
        QByteArray focusFile;
        float offset;
    } cases[] = {
        {"the card's offset", "{\n    \"CalibrationZOffset\": 2.75\n}\n", 2.75f},
        {"no focus file", QByteArray(), 0.0f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FaeliteWindow<Protocol_Faelite3> w;
        ASSERT_TRUE(w.started);
        ASSERT_EQ(w.rig.protocol.name(), QStringLiteral("Faelite Pro"));
        if (!c.focusFile.isEmpty())
            w.rig.card.put("/system/focusdata.txt", c.focusFile);
        w.rig.device.setSettingFloat("CalibrationZOffset", 7.0f); // what the card's value replaces
        w.ui.sbMaterialHeight->setValue(3.0);
        appState().workspace.setBedSize(Point2(300.0f, 300.0f));
        CutSetting layer;
        addToDocument({squareAt(10, 10, 20, &layer)});
        QList<Shape *> shapes{appState().document->firstShape()};
        const Rect2 bounds = shapes.first()->bounds();
        CutPlan plan;
        w.window.sendJob(shapes, bounds, MainWindow::JobBuildOnly, 2, &plan, nullptr);

        // Heights in mm (the display unit here), added unless the device
        // moves Z only relatively.
        bool relativeOnly = w.rig.protocol.supportsRelativeZ();
        w.rig.device.getSettingBool("RelativeZOnly", relativeOnly); // kept when the key is missing
        float heights = 0.0f;
        if (!relativeOnly) {
            if (w.rig.protocol.supportsFocusHeight())
                heights += float(w.ui.sbSupportHeight->value());
            if (w.rig.protocol.supportsMaterialHeight())
                heights += float(w.ui.sbMaterialHeight->value());
        }
        EXPECT_FLOAT_EQ(plan.zStart, heights + c.offset);
        EXPECT_TRUE(w.boxes.titles.isEmpty()) << w.boxes.titles.join(", ").toStdString();
    }
}

TEST(MainWindowFaelite, OtherDeviceTypesGetNoWizardNoFileDialogAndStillTheRefresh)
{
    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    ScriptedDialogs dialogs;
    int asked = 0;
    setFileDialogHandler([&asked](const FileDialogRequest &, int &) {
        ++asked;
        return QStringList();
    });
    ViewSettingsEvents events(&window);

    // No protocol: only the wireless wizard runs.
    for (QAction *action : {window.ui->actionCalibrate_Your_Faelite2, window.ui->actionEdit_Calibration_Value,
                            window.ui->actionTest_Fire_Faelite, window.ui->actionUpload_new_Firmware,
                            window.ui->actionClean_Your_Faelite2_Lens, window.ui->actionClean_Your_Faelite2_Lens_2,
                            window.ui->actionScan_for_WIFI_Faelite_2_devices})
        action->trigger();
    EXPECT_EQ(dialogs.made(), QList<QByteArray>{"FaeliteWirelessWizard"});
    EXPECT_EQ(events.count, 0);

    // Another type: the lens cleanings need only a protocol; the rest is left.
    RecordingProtocol other(QStringLiteral("Faelite 1 A3"));
    appState().protocol = &other;
    dialogFactory().made.clear();
    for (QAction *action : {window.ui->actionCalibrate_Your_Faelite2, window.ui->actionEdit_Calibration_Value,
                            window.ui->actionTest_Fire_Faelite, window.ui->actionUpload_new_Firmware,
                            window.ui->actionClean_Your_Faelite2_Lens, window.ui->actionClean_Your_Faelite2_Lens_2})
        action->trigger();
    EXPECT_EQ(dialogs.made(), (QList<QByteArray>{"FaeliteLensCleanWizard", "FaeliteLensCleanWizard2"}));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(events.count, 1);
    // The device's activation leaves the card's own commands off there, so
    // no key or menu entry of them does nothing; a card machine gets them.
    window.enableFamilyCommands(other.name());
    for (QAction *action : {window.ui->actionEdit_Calibration_Value, window.ui->actionTest_Fire_Faelite,
                            window.ui->actionUpload_new_Firmware, window.ui->actionOrvix_Device_Information})
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    window.enableFamilyCommands(QStringLiteral("Faelite Pro"));
    for (QAction *action : {window.ui->actionEdit_Calibration_Value, window.ui->actionTest_Fire_Faelite,
                            window.ui->actionUpload_new_Firmware})
        EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
    appState().protocol = nullptr;
    setFileDialogHandler({});
}

TEST(MainWindowFaelite, TestFireGetsTheCardMachine)
{
    FaeliteWindow<Protocol_Faelite2> w;
    ASSERT_TRUE(w.started);
    Protocol *given = nullptr;
    w.dialogs.answer("Faelite2TestFire", [&given](QDialog &d) {
        given = static_cast<Faelite2TestFire &>(d).protocol();
        return 0;
    });
    w.ui.actionTest_Fire_Faelite->trigger();
    EXPECT_EQ(given, &w.rig.protocol);
}

TEST(MainWindowFaelite, Model2FirmwareTakesTheFilesBesideItWhenThere)
{
    for (bool beside : {false, true}) {
        FaeliteWindow<Protocol_Faelite2> w;
        ASSERT_TRUE(w.started);
        QTemporaryDir folder;
        const QString firmware = folder.filePath("firmware.bin");
        writeFile(firmware, "FW1");
        if (beside) {
            writeFile(folder.filePath("on_boot.gcode"), "G28\n");
            writeFile(folder.filePath("config"), "cfg 1\n");
        }
        w.chooseFile(firmware);
        const qsizetype before = w.rig.card.commands().size();
        w.ui.actionUpload_new_Firmware->trigger();
        ASSERT_EQ(w.asked.size(), 1);
        EXPECT_EQ(w.asked[0].caption, "Select a firmware file");
        EXPECT_EQ(w.asked[0].filters, QStringList{"Firmware files (*.bin)"});
        EXPECT_EQ(w.rig.card.file("/sd/firmware.bin"), QByteArray("FW1"));
        QStringList sent = faeliteCommands(w.rig.card, before);
        // The camera dock reads the card's lens data on every device change.
        sent.removeAll(QStringLiteral("cat /sd/lensdata.txt"));
        if (beside) {
            EXPECT_EQ(w.rig.card.file("/sd/on_boot.gcode"), QByteArray("G28\n"));
            EXPECT_EQ(w.rig.card.file("/sd/config"), QByteArray("cfg 1\n"));
            EXPECT_TRUE(sent.contains("reset"));
        } else {
            // Neither file beside it: empty texts, which leave no upload of them.
            EXPECT_EQ(sent, QStringList({"upbin /sd/firmware.drk", "mv /sd/firmware.drk /sd/firmware.bin", "reset"}));
        }
        EXPECT_TRUE(w.boxes.titles.isEmpty()); // the protocol reports the outcome itself
    }
}

TEST(MainWindowFaelite, ProFirmwareIsNamedByItsFileAndAnUnsafeNameSendsNothing)
{
    FaeliteWindow<Protocol_Faelite3> w;
    ASSERT_TRUE(w.started);
    QTemporaryDir folder;
    const QString good = folder.filePath("pro-2.1.bin");
    writeFile(good, "FW");
    w.chooseFile(good);
    w.ui.actionUpload_new_Firmware->trigger();
    EXPECT_EQ(w.rig.card.file("/system/pro-2.1.bin"), QByteArray("FW"));
    EXPECT_EQ(w.boxes.titles, QStringList{"Restart Machine"});
    EXPECT_EQ(w.boxes.texts, QStringList{"Restart your machine now. Firmware update may take 5-10sec"});

    // A name that would split the card's command: refused by the protocol,
    // told through the window's queue, no success box.
    const QString unsafe = folder.filePath("pro;reset.bin");
    writeFile(unsafe, "FW");
    w.chooseFile(unsafe);
    w.window.takeProtocolMessages();
    const qsizetype before = w.rig.card.commands().size();
    w.ui.actionUpload_new_Firmware->trigger();
    EXPECT_EQ(w.rig.card.commands().size(), before);
    EXPECT_EQ(w.boxes.titles.size(), 1);
    bool refusalTold = false;
    for (const auto &message : w.window.takeProtocolMessages())
        refusalTold = refusalTold || message.second == 2;
    EXPECT_TRUE(refusalTold);

    // A path that cannot be opened as a file, and a cancelled choice.
    w.chooseFile(folder.path());
    w.ui.actionUpload_new_Firmware->trigger();
    EXPECT_EQ(w.boxes.titles.last(), "Open failed");
    EXPECT_EQ(w.boxes.texts.last(), QStringLiteral("There was an error opening '%1'").arg(folder.path()));
    w.chooseFile(QString());
    w.ui.actionUpload_new_Firmware->trigger();
    EXPECT_EQ(w.boxes.titles.size(), 2);
    EXPECT_EQ(w.rig.card.commands().size(), before);
}

// The firmware's file dialog runs the window's events: a device picked
// there is not the card the firmware was asked for. Nothing goes up to
// either machine, and the user is told.
TEST(MainWindowFaelite, ADeviceSwitchDuringTheFirmwareDialogSendsNothing)
{
    FaeliteWindow<Protocol_Faelite2> w;
    ASSERT_TRUE(w.started);
    QTemporaryDir folder;
    const QString firmware = folder.filePath("firmware.bin");
    writeFile(firmware, "FW1");
    RecordingProtocol other;
    setFileDialogHandler([&](const FileDialogRequest &, int &) {
        appState().protocol = &other; // what the switch leaves current
        return QStringList{firmware};
    });
    const qsizetype before = w.rig.card.commands().size();
    w.ui.actionUpload_new_Firmware->trigger();
    EXPECT_EQ(w.rig.card.commands().size(), before);
    EXPECT_FALSE(w.rig.card.file("/sd/firmware.bin").has_value());
    EXPECT_TRUE(other.calls.isEmpty()) << other.calls.join(" | ").toStdString();
    EXPECT_EQ(w.boxes.titles, QStringList{"Device changed"});
    appState().protocol = &w.rig.protocol;
}
