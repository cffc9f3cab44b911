// The widget library's file writers under a file-size cap, which stands in
// for a full disk: the machine file (a job under the file's own buffer and
// one whose last chunk is), hotkeys.json, the preferences taken from a file
// and sent to one, the licence's Save, the vendor information of a vendor
// bundle and the Machine Settings file. Each answers false (or says so in
// its box, with the system's reason), the old file stays byte for byte and
// nothing is left beside it. The window's own roads (Save, Export, the
// machine file's Save) and the docks and dialogs with boxes are tested
// beside their code.

#include "CoreGui/laser/controllersetting.h"
#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "tests/fakes/recordingconnection.h"
#include "tests/fakes/recordingprotocol.h"
#include "tests/support/alertrecorder.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/settingsfolderguard.h"
#include "tests/support/testfiles.h"
#include "ui/dialogs/bundles/bundleexportdialog.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/dialogs/machinesettings/machinesettings.h"
#include "ui/help/eulaviewer.h"
#include "ui/hotkeys/hotkeyregistry.h"
#include "ui/mainwindow/job/jobroadrules.h"
#include "ui/prefs/preferencefiles.h"

#include "ui_machinesettings.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

namespace {

QString tooLarge()
{
    return QString::fromLocal8Bit(std::strerror(EFBIG));
}

QStringList entriesBeside(const QString &path)
{
    return QDir(QFileInfo(path).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The box a writer showed, if any: its last line must be the system's reason.
bool noBoxOrItSaysWhy(const AlertRecorder &boxes)
{
    if (boxes.texts.isEmpty())
        return true;
    EXPECT_TRUE(boxes.texts.last().endsWith("\n" + tooLarge())) << boxes.texts.last().toStdString();
    return false;
}

// A folder holding one preferences file a writer reads, made on the first
// (uncapped) run and kept for the test program's life.
struct SourceFolder
{
    explicit SourceFolder(const char *name) : file(dir.filePath(QString::fromLatin1(name)))
    {
        writeTestFile(file, QByteArray("[General]\nSomeSetting=a value\n").repeated(60));
    }
    QTemporaryDir dir;
    QString file;
};

// Writes the file `fileName` in the folder it is handed, answering whether
// it says the file was written.
struct WriterCase
{
    const char *name;
    const char *fileName;
    std::function<bool(const QString &path)> write;
};

// The program's preferences and device for a dialog that reads them, put
// back when it ends.
struct ScopedPrefsAndDevice
{
    ScopedPrefsAndDevice()
    {
        appState().prefs = &prefs;
        appState().device = &device;
        device.guid = QStringLiteral("GUID-1");
    }
    ~ScopedPrefsAndDevice()
    {
        appState().prefs = savedPrefs;
        appState().device = savedDevice;
    }
    AppPrefs *savedPrefs = appState().prefs;
    LaserDevice *savedDevice = appState().device;
    AppPrefs prefs;
    LaserDevice device;
};

void clickButton(QWidget &window, const char *name)
{
    auto *button = window.findChild<QPushButton *>(QLatin1String(name));
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

bool machineFile(const QString &path, qint64 size)
{
    return jobroad::writeMachineFile(path, QByteArray(size, 'g'), jobroad::plainChunkWriter(), {});
}

const std::vector<WriterCase> &writerCases()
{
    static const std::vector<WriterCase> cases = {
        {"SmallMachineFile", "plate.nc", [](const QString &path) { return machineFile(path, 10 * 1024); }},
        {"LargeMachineFile", "plate.nc",
         [](const QString &path) { return machineFile(path, 2 * jobroad::kMachineFileChunk + 1000); }},
        {"Hotkeys", "hotkeys.json",
         [](const QString &path) {
             QMainWindow window;
             for (int i = 0; i < 30; ++i) {
                 auto *action = new QAction(QStringLiteral("Action %1").arg(i), &window);
                 action->setObjectName(QStringLiteral("action_%1").arg(i));
                 window.addAction(action);
             }
             HotkeyRegistry registry;
             registry.initialize(&window);
             for (int i = 0; i < 30; ++i)
                 registry.applyActionShortcut(window.actions().at(i),
                                              QKeySequence(QStringLiteral("Ctrl+Shift+F%1").arg(i % 12 + 1)));
             return registry.saveFile(path);
         }},
        {"PreferencesFromAFile", "prefs.ini",
         [](const QString &path) {
             static const SourceFolder source("transfer.ini");
             ScopedSettingsFolder settings(QFileInfo(path).absolutePath());
             return replacePrefsFile(source.file);
         }},
        {"PreferencesToAFile", "exported.ini",
         [](const QString &path) {
             static const SourceFolder source("prefs.ini");
             ScopedSettingsFolder settings(source.dir.path());
             AlertRecorder boxes;
             exportPrefsFile(path);
             return noBoxOrItSaysWhy(boxes);
         }},
        {"LicenceSave", "eula.html",
         [](const QString &path) {
             setFileDialogHandler([&path](const FileDialogRequest &, int &) { return QStringList{path}; });
             AlertRecorder boxes;
             bool said = false;
             {
                 EULAViewer viewer;
                 viewer.form()->pbSave->click();
                 said = noBoxOrItSaysWhy(boxes);
             }
             setFileDialogHandler({});
             return said;
         }},
        {"VendorInformation", "vendor.json",
         [](const QString &path) {
             ScopedSettingsFolder settings(QFileInfo(path).absolutePath());
             ScopedPrefsAndDevice state;
             AlertRecorder boxes;
             bool said = false;
             {
                 BundleExportDialog dialog(nullptr, true);
                 dialog.show();
                 clickButton(dialog, "pbEditVendorInfo");
                 QTest::keyClicks(dialog.findChild<QLineEdit *>("leVendorName"), "Acme Lasers");
                 dialog.findChild<QPlainTextEdit *>("teVendorAbout")
                     ->setPlainText(QStringLiteral("Cutters and engravers for small shops. ").repeated(12));
                 clickButton(dialog, "pbSaveVendorInfo");
                 said = noBoxOrItSaysWhy(boxes);
             }
             return said;
         }},
        {"MachineSettingsFile", "shop.vtset",
         [](const QString &path) {
             // Backups of the settings go to a folder of their own.
             QTemporaryDir elsewhere;
             ScopedSettingsFolder settings(elsewhere.path());
             ScopedPrefsAndDevice state;
             RecordingConnection connection;
             RecordingProtocol protocol;
             protocol.connection = &connection;
             MachineSettingValues read;
             for (int key = 0; key < 12; ++key) {
                 protocol.settingsLayout.append(makeNumberSetting(
                     key, QStringLiteral("Step pulse time of axis %1").arg(key), ControllerSettingType::Int, 0, 255, 0));
                 read.values.insert(key, 10 + key);
             }
             protocol.settingsRead = read;
             setFileDialogHandler([&path](const FileDialogRequest &, int &) { return QStringList{path}; });
             AlertRecorder boxes;
             bool said = false;
             {
                 MachineSettings dialog(nullptr, &protocol);
                 dialog.show();
                 QCoreApplication::processEvents();
                 QTest::mouseClick(dialog.form()->pbSave, Qt::LeftButton);
                 said = noBoxOrItSaysWhy(boxes);
             }
             setFileDialogHandler({});
             return said;
         }},
    };
    return cases;
}

} // namespace

TEST(FileWrites, EveryWriterFailsWholeUnderACap)
{
    for (const WriterCase &row : writerCases()) {
        SCOPED_TRACE(row.name);
        QTemporaryDir root;
        const auto place = [&](const char *run) {
            const QString folder = root.filePath(QString::fromLatin1(run));
            EXPECT_TRUE(QDir().mkpath(folder));
            return folder + '/' + row.fileName;
        };
        const QString probe = place("probe");
        ASSERT_TRUE(row.write(probe));
        const qint64 size = QFileInfo(probe).size();
        ASSERT_GT(size, 301);

        for (const qint64 cap : {size - 1, qint64(300)}) {
            SCOPED_TRACE(cap);
            const QString path = place(cap == 300 ? "small" : "under");
            const QByteArray old = QByteArray("an older file, which a failed save must leave as it was\n").repeated(4);
            writeTestFile(path, old);
            bool said = true;
            {
                FileSizeLimit limit{rlim_t(cap)};
                ASSERT_TRUE(limit.active());
                said = row.write(path);
            }
            EXPECT_FALSE(said);
            EXPECT_EQ(readTestFile(path), old);
            EXPECT_EQ(entriesBeside(path), QStringList{row.fileName});
        }
    }
}
