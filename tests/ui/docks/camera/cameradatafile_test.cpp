// The camera data file: what Export writes, what it refuses, and what
// Import takes into the device.

#include "ui_cameracontrolwidget.h"

#include "camerarig.h"

#include "CoreGui/laser/faelite/faelitecard.h"
#include "tests/support/alertrecorder.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/readonlyfolder.h"
#include "ui/dialogs/filedialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

namespace {

// Triggers the dock's real Export and Import actions against a file in a temporary folder and
// checks the file, the device's settings and the alert boxes. A handler stands in for the file
// dialog: it logs each request in asked and returns answer, or no file at all while answer is
// empty. The helpers written() and writeFile() work on path, not on answer, so a test sets answer
// = path when the action and the helpers must meet on one file. Settings, boxes and requests pile
// up within a test, so later steps build on earlier ones unless the test clears them.
class CameraDataFile : public CameraRig
{
protected:
    void SetUp() override
    {
        CameraRig::SetUp();
        path = folder.filePath("bed.vtcm");
        setFileDialogHandler([this](const FileDialogRequest &r, int &) {
            asked << r;
            return answer.isEmpty() ? QStringList() : QStringList{answer};
        });
        device.settings.insert("cameraIsFisheye", false);
        // The nine entries run down the columns: the centre (320, 240) sits at entries 6 and 7,
        // not 2 and 5. The card machine's test reads entry 6 back as row 0, column 2.
        device.settings.insert("cameraMatrix", QJsonArray{900, 0, 0, 0, 900, 0, 320, 240, 1});
        device.settings.insert("distortionMatrix", QJsonArray{-0.1, 0.01, 0, 0, 0});
        device.settings.insert("Width", 600); // not camera data
    }
    void TearDown() override
    {
        // The handler captures this fixture, so it has to be gone before the fixture is destroyed.
        setFileDialogHandler({});
        CameraRig::TearDown();
    }
    void exportData() { form().actionExport_Camera_Settings->trigger(); }
    void importData() { form().actionImport_Camera_Settings->trigger(); }
    // A file that is missing, unparsable or not an object gives an empty object, so a test that
    // must tell these apart also checks that the file exists.
    QJsonObject written() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    }
    // Replaces the whole content; the file closes on return, so an import that follows reads all
    // the bytes. A failed ASSERT here leaves only this helper, not the calling test.
    void writeFile(const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir folder;
    QString path;
    QString answer;
    QList<FileDialogRequest> asked;
    AlertRecorder boxes;
};

} // namespace

TEST_F(CameraDataFile, TheKeysAreTheCardMachinesCameraKeys)
{
    QSet<QString> card;
    for (const char *key : faelitecard::cameraKeys())
        card.insert(QString::fromLatin1(key));
    const QStringList keys = CameraControlWidget::cameraDataKeys();
    ASSERT_EQ(keys.size(), 15);
    // Compared as sets, so the two lists may differ in order; the checks on first and last pin
    // only the ends of the dock's own order.
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()), card);
    EXPECT_EQ(keys.first(), "cameraIsFisheye");
    EXPECT_EQ(keys.last(), "backgroundAdjust");
}

TEST_F(CameraDataFile, ExportWritesOnlyTheCameraKeysTheDeviceHas)
{
    answer = path;
    // A folder other than the chosen file's, so the checks can tell the start folder handed to the
    // dialog from the folder remembered afterwards.
    prefs.lastExportPath = folder.path() + "/old";
    exportData();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].caption, "Export Camera Data");
    EXPECT_EQ(asked[0].filters, QStringList{"Camera Calibration Files (*.vtcm)"});
    EXPECT_EQ(asked[0].mode, int(FileDialogSaveFile));
    EXPECT_EQ(asked[0].defaultExtension, "vtcm");
    EXPECT_EQ(asked[0].startFolder, folder.path() + "/old");
    EXPECT_EQ(prefs.lastExportPath, folder.path());
    const QJsonObject data = written();
    // QJsonObject returns its keys sorted, so this does not depend on the order of writing. Width
    // is on the device and must be absent here.
    EXPECT_EQ(data.keys(), (QStringList{"cameraIsFisheye", "cameraMatrix", "distortionMatrix"}));
    EXPECT_EQ(data.value("cameraMatrix").toArray().at(6).toDouble(), 320.0);
    EXPECT_TRUE(boxes.titles.isEmpty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("\n    \"cameraMatrix\"")); // indented

    // Without one of the lens keys nothing is asked or written.
    QFile::remove(path);
    asked.clear();
    // Only the matrix goes. The perspective and scale added next show that other camera data does
    // not make up for a missing lens key.
    device.removeSetting("cameraMatrix");
    device.settings.insert("inversePerspective", QJsonArray{1, 0, 0, 0, 1, 0, 0, 0, 1});
    device.settings.insert("mapScale", 1.0);
    exportData();
    EXPECT_EQ(boxes.titles, QStringList{"Camera data is incomplete"});
    EXPECT_EQ(boxes.texts, QStringList{"You likely haven't finished the camera calibration process - there is not "
                                       "enough data to save"});
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(CameraDataFile, AFailedSaveKeepsTheOldFile)
{
    writeFile("{\"old\": true}");
    // The old file has to be written before this, while the folder still accepts changes.
    ReadOnlyFolder locked(folder.path());
    if (!locked.available())
        GTEST_SKIP() << "no folder here can be made to refuse changes";
    answer = path;
    exportData();
    EXPECT_EQ(boxes.titles, QStringList{"Error opening file"});
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].startsWith("An error occurred opening the file to write\n\n")) // the reason below
        << boxes.texts[0].toStdString();
    EXPECT_EQ(written(), (QJsonObject{{"old", true}}));
}

// One byte short of room, and half of it: the box gives the system's
// reason, the old file stays whole with nothing beside it.
TEST_F(CameraDataFile, TooLittleRoomSaysWhyAndKeepsTheOldFile)
{
    // A first export under another name measures how many bytes this device's data takes; the caps
    // are derived from that.
    answer = folder.filePath("probe.vtcm");
    exportData();
    const qint64 size = QFileInfo(answer).size();
    // Above 2 the data is more than an empty "{}", and size / 2 is still at least one byte.
    ASSERT_GT(size, 2);
    // Left in place, the probe would show up in the folder listing below.
    ASSERT_TRUE(QFile::remove(answer));
    writeFile("{\"old\": true}");
    answer = path;
    for (const qint64 cap : {size - 1, size / 2}) {
        SCOPED_TRACE(cap);
        boxes.titles.clear();
        boxes.texts.clear();
        {
            // The limit lives only in this block, so it covers the export and not the checks after
            // it.
            FileSizeLimit limit{rlim_t(cap)};
            ASSERT_TRUE(limit.active());
            exportData();
        }
        EXPECT_EQ(boxes.titles, QStringList{"Error opening file"});
        EXPECT_EQ(boxes.texts, QStringList{"An error occurred opening the file to write\n\n"
                                           + QString::fromLocal8Bit(std::strerror(EFBIG))});
        EXPECT_EQ(written(), (QJsonObject{{"old", true}}));
        // Hidden files are listed too, so a leftover temporary file with a dot name would be
        // caught.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"bed.vtcm"});
    }
}

TEST_F(CameraDataFile, ImportTakesUsableKeysAndNamesTheOthers)
{
    answer = path;
    prefs.lastImportPath = folder.path();
    device.setSettingNumberList("backgroundAdjust", {1, 2, 3, 4});

    // Only the adjustments: they change, the lens stays.
    writeFile(R"({"backgroundAdjust": [5, -6, 7.5, -8], "Width": 1})");
    importData();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].caption, "Import Camera Data");
    EXPECT_EQ(asked[0].mode, int(FileDialogOpenFile));
    EXPECT_EQ(asked[0].startFolder, folder.path());
    // The list holds width, height, x shift and y shift in that order: 5 is the first entry, -8
    // the last.
    EXPECT_EQ(form().sbWidth->value(), 5.0);
    EXPECT_EQ(form().sbYShift->value(), -8.0);
    EXPECT_EQ(device.settings.value("Width").toInt(), 600);
    EXPECT_EQ(device.settings.value("cameraMatrix").toArray().size(), 9);
    EXPECT_TRUE(dock->calibration().lensValid);
    EXPECT_TRUE(boxes.titles.isEmpty());

    // Wrong types and lengths are refused and named with why; the rest is taken.
    writeFile(R"({"cameraMatrix": [1, 2], "distortionMatrix": "none", "mapScale": 1.25,
                  "isHeadCamera": 1, "cameraSizeX": 2592.5, "cameraSizeY": 1944, "backgroundAdjust": [1, 2, 3]})");
    importData();
    EXPECT_EQ(device.settings.value("cameraMatrix").toArray().size(), 9);
    EXPECT_EQ(device.settings.value("distortionMatrix").toArray().size(), 5);
    EXPECT_EQ(device.settings.value("mapScale").toDouble(), 1.25);
    EXPECT_EQ(device.settings.value("cameraSizeY").toInt(), 1944);
    // A refused key that the device lacked stays absent; no default is stored for it.
    EXPECT_FALSE(device.settings.contains("isHeadCamera"));
    EXPECT_FALSE(device.settings.contains("cameraSizeX"));
    EXPECT_EQ(form().sbWidth->value(), 5.0);
    ASSERT_EQ(boxes.titles, QStringList{"Camera data not imported"});
    // One box names all the refused keys, and not in the file's order: isHeadCamera precedes
    // cameraSizeX in the file but follows it here.
    EXPECT_EQ(boxes.texts[0], "These values of the camera data file were not usable and were not imported: "
                              "cameraMatrix (not a list of 9 numbers), distortionMatrix (not a list of numbers), "
                              "cameraSizeX (not a whole number), isHeadCamera (not true or false), "
                              "backgroundAdjust (not a list of 4 numbers)");

    // Numbers past the float and 32-bit fields the readers fill are refused
    // too: taken, they would read as missing and lose the working values.
    device.settings.insert("cameraSizeX", 2592);
    // 3E80 and -1e39 lie beyond a float's range of about 3.4e38 either way, and 637E7 is
    // 6,370,000,000 against a 32-bit maximum of 2,147,483,647.
    const struct
    {
        QByteArray json;
        const char *key;
        QJsonValue kept;
    } outOfRange[] = {
        {R"({"mapScale": 3E80})", "mapScale", 1.25},
        {R"({"cameraSizeX": 637E7})", "cameraSizeX", 2592},
        {R"({"cameraOffsetX": -1e39})", "cameraOffsetX", QJsonValue()},
    };
    for (const auto &c : outOfRange) {
        SCOPED_TRACE(c.json.toStdString());
        boxes.titles.clear();
        boxes.texts.clear();
        writeFile(c.json);
        importData();
        // A null kept marks a key the device never had. Looking up a missing key gives Undefined,
        // which does not equal Null, hence the conversion.
        EXPECT_EQ(device.settings.value(c.key), c.kept.isNull() ? QJsonValue(QJsonValue::Undefined) : c.kept);
        ASSERT_EQ(boxes.titles, QStringList{"Camera data not imported"});
        EXPECT_TRUE(boxes.texts[0].endsWith(QString(c.key) + " (out of range)")) << boxes.texts[0].toStdString();
    }

    // Not JSON, or JSON without camera data: nothing changes, the dock still
    // reloads from the device, and the box says why nothing came in.
    const struct
    {
        QByteArray text;
        // The text expected right after the path. For the cut-off JSON it stops at the bracket,
        // which leaves the parser's wording open.
        const char *says;
    } nothing[] = {
        {"not json at all", " is not a camera data file (illegal value at character 1). Nothing was imported."},
        {R"({"cameraMatrix": [1, 2, 3)", " is not a camera data file ("},
        {R"({"Width": 1})", " holds no camera data. Nothing was imported."},
        {"[1, 2]", " holds no camera data. Nothing was imported."},
    };
    for (const auto &c : nothing) {
        SCOPED_TRACE(c.text.toStdString());
        boxes.titles.clear();
        boxes.texts.clear();
        // Moves the box away from the device's stored 5, so seeing 5 again proves the dock
        // reloaded.
        form().sbWidth->setValue(-20);
        writeFile(c.text);
        importData();
        EXPECT_EQ(form().sbWidth->value(), 5.0);
        EXPECT_EQ(device.settings.value("mapScale").toDouble(), 1.25);
        ASSERT_EQ(boxes.titles, QStringList{"Camera data not imported"});
        EXPECT_TRUE(boxes.texts[0].startsWith(QDir::toNativeSeparators(path) + c.says)) << boxes.texts[0].toStdString();
    }
    boxes.titles.clear();
    boxes.texts.clear();

    // A file that cannot be opened says so.
    answer = folder.filePath("missing.vtcm");
    importData();
    EXPECT_EQ(boxes.titles, QStringList{"File open failed"});
    EXPECT_EQ(boxes.texts, QStringList{"An error occurred opening the camera data file"});
}

TEST_F(CameraDataFile, AFileMovesTheCameraDataToAnotherDevice)
{
    device.settings.insert("inversePerspective", QJsonArray{1, 0, 0, 0, 1, 0, 5, 6, 1});
    device.settings.insert("mapScale", 0.9);
    device.setSettingNumberList("backgroundAdjust", {1, 2, 3, 4});
    // A stored false must travel as well: the comparison below goes by whether a key is present,
    // not by its value.
    device.setSettingBool("isHeadCamera", false);
    answer = path;
    exportData();

    LaserDevice other;
    // Import writes to the current device, so the switch has to come between the export and the
    // import.
    appState().device = &other;
    importData();
    QJsonObject carried;
    for (const QString &key : CameraControlWidget::cameraDataKeys())
        if (device.settings.contains(key))
            carried.insert(key, device.settings.value(key));
    // Comparing the whole settings object also shows that nothing besides camera keys, such as
    // Width, came across.
    EXPECT_EQ(other.settings, carried);
    EXPECT_TRUE(dock->calibration().hasPerspective);
    // The second device is a local that dies with this test, so the shared state must stop
    // pointing at it before teardown.
    appState().device = &device;
}
