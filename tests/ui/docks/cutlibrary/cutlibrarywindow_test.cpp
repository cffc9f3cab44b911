// The Material Library dock on the real window, offscreen: a device switch
// opens the device's library and keeps each library with its device, a
// library read in part is reported once at start-up, and Assign and Link
// reach the layer chosen in the window's layer list as one undo step.

#include "tests/ui/mainwindow/devicewindowkit.h"

#include "model/document/projectdocument.h"
#include "model/layers/cutlibrary.h"
#include "model/shapes/pathshape.h"
#include "model/undo/undomanager.h"
#include "support/linepath.h"
#include "support/readonlyfolder.h"
#include "support/testfiles.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/docks/cutlibrary/cutlibrarywidget.h"
#include "ui/layerlistpanel.h"
#include "ui/widgets/qdragtreewidget.h"

#include "ui_cutlibrarywidget.h"

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <optional>

namespace {

class LibraryOnTheWindow : public DeviceWindowTest
{
protected:
    void SetUp() override
    {
        DeviceWindowTest::SetUp();
        library = window().cutLibraryDock();
        appState().undoManager->clear();
    }
    void TearDown() override
    {
        appState().undoManager->clear();
        const CutLibrary empty;
        appState().cutLibrary->assign(empty);
        DeviceWindowTest::TearDown();
    }
    QString writeLibrary(const QString &name, float thickness, const QString &folder = QString())
    {
        CutLibrary file;
        CutSetting settings;
        settings.subLayer(0).speed = 321;
        file.addEntry(name, thickness, "Cut", "", settings, false);
        const QString path = dir.filePath(folder.isEmpty() ? name + ".clb" : folder + "/" + name + ".clb");
        EXPECT_TRUE(file.save(path));
        return path;
    }
    // Duplicates the library's first entry through the panel, as a user
    // does; the library saves itself.
    void duplicateFirstEntry()
    {
        QTreeWidget *tree = library->form->twCuts;
        tree->clearSelection();
        tree->expandAll();
        tree->topLevelItem(0)->child(0)->child(0)->setSelected(true);
        QTest::mouseClick(library->form->pbDuplicate, Qt::LeftButton);
        QTest::mouseClick(library->form->pbOK, Qt::LeftButton);
    }
    int titled(const QString &title) const
    {
        int n = 0;
        for (const AlertBoxRequest &b : boxes)
            n += b.title == title;
        return n;
    }
    // The window's layer list with layer chosen.
    void chooseLayer(CutSetting *layer)
    {
        window().layerList()->rebuildLayerTree();
        QTreeWidget *rows = window().layerList()->tvCutSettings;
        for (int i = 0; i < rows->topLevelItemCount() && window().selectedCutSetting() != layer; ++i) {
            rows->clearSelection();
            rows->topLevelItem(i)->setSelected(true);
        }
        ASSERT_EQ(window().selectedCutSetting(), layer);
    }
    int loadFailures() const
    {
        int n = 0;
        for (const AlertBoxRequest &b : boxes)
            n += b.title == "Library load failed";
        return n;
    }

    QTemporaryDir dir;
    CapabilityDeviceType type;
    CutLibraryWidget *library = nullptr;
};

TEST_F(LibraryOnTheWindow, ADeviceSwitchOpensTheDevicesLibraryAndAsksOnceWhenItIsGone)
{
    LaserDevice *oak = addDevice(CapabilityDeviceType::kName, 10, "Oak Laser");
    oak->lastDevLibraryPath = writeLibrary("Oak", 3);
    LaserDevice *bare = addDevice(CapabilityDeviceType::kName, 10, "Bare Laser");
    LaserDevice *lost = addDevice(CapabilityDeviceType::kName, 10, "Lost Laser");
    lost->lastDevLibraryPath = dir.filePath("gone.clb");

    ASSERT_TRUE(chooseInDeviceList(oak));
    EXPECT_EQ(library->libraryPath(), oak->lastDevLibraryPath);
    EXPECT_EQ(appState().cutLibrary->entries().at(0)->material, "Oak");
    EXPECT_TRUE(appState().prefs->materialLibraries.contains(oak->lastDevLibraryPath));
    EXPECT_FALSE(library->deviceSwitching);

    ASSERT_TRUE(chooseInDeviceList(bare));
    EXPECT_TRUE(library->libraryPath().isEmpty());
    EXPECT_EQ(appState().cutLibrary->entryCount(), 0);
    EXPECT_TRUE(boxes.isEmpty());

    ASSERT_TRUE(chooseInDeviceList(lost));
    EXPECT_EQ(loadFailures(), 1);
    EXPECT_FALSE(library->loadFailureShown);
    ASSERT_TRUE(chooseInDeviceList(oak));
    ASSERT_TRUE(chooseInDeviceList(lost));
    EXPECT_EQ(loadFailures(), 2);
    // The device before keeps its library to itself: the device whose file
    // is gone is left without one, still linked to its file.
    EXPECT_TRUE(library->libraryPath().isEmpty());
    EXPECT_EQ(appState().cutLibrary->entryCount(), 0);
    EXPECT_EQ(lost->lastDevLibraryPath, dir.filePath("gone.clb"));
    EXPECT_EQ(oak->lastDevLibraryPath, dir.filePath("Oak.clb"));
}

// Device A's library sits in a folder that refuses its saves. Switching to
// B keeps A's unsaved library with A: B opens its own, saves and links
// there touch only B, and A gets its edits back when it is chosen again.
TEST_F(LibraryOnTheWindow, AFailedSaveDuringADeviceSwitchKeepsTheLibraryWithItsDevice)
{
    LaserDevice *a = addDevice(CapabilityDeviceType::kName, 10, "Oak Laser");
    a->lastDevLibraryPath = writeLibrary("Oak", 3, "locked");
    LaserDevice *b = addDevice(CapabilityDeviceType::kName, 10, "Birch Laser");
    b->lastDevLibraryPath = writeLibrary("Birch", 6);
    LaserDevice *bare = addDevice(CapabilityDeviceType::kName, 10, "Bare Laser");
    const QString aPath = a->lastDevLibraryPath;
    const QString bPath = b->lastDevLibraryPath;
    ASSERT_TRUE(chooseInDeviceList(a));
    ReadOnlyFolder locked(dir.filePath("locked"));
    if (!locked.available())
        GTEST_SKIP() << "no read-only folder here";
    duplicateFirstEntry();
    ASSERT_EQ(titled("Library save failed"), 2); // the copy, then its name
    ASSERT_TRUE(library->isModified());

    ASSERT_TRUE(chooseInDeviceList(b));
    EXPECT_EQ(titled("Library save failed"), 3);
    EXPECT_EQ(library->libraryPath(), bPath);
    EXPECT_EQ(appState().cutLibrary->entries().at(0)->material, "Birch");
    EXPECT_FALSE(library->isModified());
    EXPECT_EQ(library->keptLibraryCount(), 1);
    EXPECT_EQ(library->form->cmbLibraryChoice->currentData().toString(), bPath);
    // A later save and a link on B stay with B.
    duplicateFirstEntry();
    EXPECT_FALSE(library->isModified());
    EXPECT_EQ(a->lastDevLibraryPath, aPath);
    EXPECT_EQ(b->lastDevLibraryPath, bPath);
    CutSetting *layer = appState().defaultVectorCuts.at(2);
    appState().document->addShape(linePath(layer, {{0, 0}, {10, 0}}, false), true);
    chooseLayer(layer);
    QTreeWidget *tree = library->form->twCuts;
    tree->clearSelection();
    tree->topLevelItem(0)->child(0)->child(0)->setSelected(true);
    QTest::mouseClick(library->form->pbLink, Qt::LeftButton);
    EXPECT_EQ(layer->linkPath, "Birch/6.0000/Cut");

    // A device without a library starts empty; A's edits are not its.
    ASSERT_TRUE(chooseInDeviceList(bare));
    EXPECT_TRUE(library->libraryPath().isEmpty());
    EXPECT_EQ(appState().cutLibrary->entryCount(), 0);
    EXPECT_TRUE(bare->lastDevLibraryPath.isEmpty());

    ASSERT_TRUE(chooseInDeviceList(a));
    EXPECT_EQ(library->libraryPath(), aPath);
    EXPECT_EQ(appState().cutLibrary->entryCount(), 2);
    EXPECT_TRUE(library->isModified());
    EXPECT_EQ(library->keptLibraryCount(), 0);
    EXPECT_EQ(a->lastDevLibraryPath, aPath);
    EXPECT_EQ(b->lastDevLibraryPath, bPath);
    EXPECT_TRUE(bare->lastDevLibraryPath.isEmpty());
}

// Two devices on one library file. A's edits, kept after a failed save,
// come back only while the file is as it was, and never save themselves;
// once B has saved to the file they would undo B's save, so the file opens
// as it is and A's edits may go to a file of their own.
TEST_F(LibraryOnTheWindow, EditsKeptForADeviceComeBackOnlyOverTheFileTheyWereMadeOn)
{
    const QString shared = writeLibrary("Oak", 3, "shared");
    LaserDevice *a = addDevice(CapabilityDeviceType::kName, 10, "Oak Laser");
    LaserDevice *b = addDevice(CapabilityDeviceType::kName, 10, "Birch Laser");
    a->lastDevLibraryPath = shared;
    b->lastDevLibraryPath = shared;
    std::optional<ReadOnlyFolder> locked;
    // On A: an edit whose save fails, kept with A at the switch to B.
    const auto keepEditsOfA = [&] {
        locked.emplace(dir.filePath("shared"));
        duplicateFirstEntry();
        ASSERT_TRUE(library->isModified());
        ASSERT_TRUE(chooseInDeviceList(b));
        locked.reset();
        ASSERT_EQ(library->keptLibraryCount(), 1);
        ASSERT_FALSE(library->isModified());
    };
    ASSERT_TRUE(chooseInDeviceList(a));
    {
        ReadOnlyFolder probe(dir.filePath("shared"));
        if (!probe.available())
            GTEST_SKIP() << "no read-only folder here";
    }
    keepEditsOfA();

    // The file is as it was: A's edits are back, unsaved, and the switch
    // writes nothing, though the folder takes files again.
    const int failedSaves = titled("Library save failed");
    const QByteArray untouched = readTestFile(shared);
    ASSERT_TRUE(chooseInDeviceList(a));
    EXPECT_EQ(appState().cutLibrary->entryCount(), 2);
    EXPECT_TRUE(library->isModified());
    EXPECT_EQ(library->keptLibraryCount(), 0);
    EXPECT_EQ(readTestFile(shared), untouched);
    EXPECT_EQ(titled("Library save failed"), failedSaves);
    EXPECT_EQ(titled("Library changed"), 0);
    // The user's Save writes them.
    QTest::mouseClick(library->form->pbSave, Qt::LeftButton);
    CutLibrary onDisk;
    ASSERT_TRUE(onDisk.load(shared));
    EXPECT_EQ(onDisk.entryCount(), 2);

    const QString elsewhere = dir.filePath("oak-edits.clb");
    const struct
    {
        const char *name;
        int answer; // 0 Yes: save the kept edits elsewhere
        bool savedElsewhere;
    } cases[] = {{"dropped", 1, false}, {"saved elsewhere", 0, true}};
    // Outlives the loop: the box handler set in one pass still answers the
    // boxes of the next pass's rename.
    QList<int> answers;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(elsewhere);
        keepEditsOfA();
        const int keptEntries = appState().cutLibrary->entryCount() + 1;
        // B renames the library, which saves it.
        QTest::mouseClick(library->form->pbRename, Qt::LeftButton);
        library->form->txtLibName->setText(QStringLiteral("Birch's %1").arg(c.name));
        QTest::keyClick(library->form->txtLibName, Qt::Key_Return);
        const QByteArray bSaved = readTestFile(shared);
        ASSERT_TRUE(bSaved.contains("Birch's")) << bSaved.toStdString();

        answers = {c.answer};
        setAlertHandler([&](const AlertBoxRequest &box) {
            boxes.append(box);
            return answers.isEmpty() ? 0 : answers.takeFirst();
        });
        QStringList requested;
        setFileDialogHandler([&](const FileDialogRequest &r, int &) {
            requested << r.caption;
            return QStringList{elsewhere};
        });
        boxes.clear();
        ASSERT_TRUE(chooseInDeviceList(a));
        setFileDialogHandler({});
        ASSERT_EQ(titled("Library changed"), 1);
        EXPECT_TRUE(boxes[0].text.contains(shared)) << boxes[0].text.toStdString();
        EXPECT_EQ(readTestFile(shared), bSaved);
        EXPECT_EQ(library->libraryPath(), shared);
        EXPECT_EQ(appState().cutLibrary->entryCount(), keptEntries - 1);
        EXPECT_EQ(appState().cutLibrary->displayName, QStringLiteral("Birch's %1").arg(c.name));
        EXPECT_FALSE(library->isModified());
        EXPECT_EQ(library->keptLibraryCount(), 0);
        EXPECT_EQ(a->lastDevLibraryPath, shared);
        EXPECT_EQ(requested, c.savedElsewhere ? QStringList{"Save Cut Library"} : QStringList());
        CutLibrary rescued;
        EXPECT_EQ(rescued.load(elsewhere), c.savedElsewhere);
        if (c.savedElsewhere) {
            EXPECT_EQ(rescued.entryCount(), keptEntries);
            EXPECT_TRUE(appState().prefs->materialLibraries.contains(elsewhere));
        }
    }

    // Closing with such edits kept: Save asks for a place at once.
    QFile::remove(elsewhere);
    keepEditsOfA();
    QTest::mouseClick(library->form->pbRename, Qt::LeftButton);
    library->form->txtLibName->setText(QStringLiteral("Birch's last"));
    QTest::keyClick(library->form->txtLibName, Qt::Key_Return);
    const QByteArray bSaved = readTestFile(shared);
    QStringList requested;
    setFileDialogHandler([&](const FileDialogRequest &r, int &) {
        requested << r.caption;
        return QStringList{elsewhere};
    });
    setAlertHandler([&](const AlertBoxRequest &box) {
        boxes.append(box);
        return 0; // Save
    });
    boxes.clear();
    EXPECT_TRUE(window().close());
    setFileDialogHandler({});
    EXPECT_EQ(titled("Save Library?"), 1);
    EXPECT_EQ(requested, QStringList{"Save Cut Library"});
    EXPECT_EQ(readTestFile(shared), bSaved);
    CutLibrary rescued;
    ASSERT_TRUE(rescued.load(elsewhere));
    EXPECT_EQ(rescued.entryCount(), appState().cutLibrary->entryCount() + 1);
}

// Closing the window asks about a library kept for another device, and a
// save that still fails lets the user pick another place.
TEST_F(LibraryOnTheWindow, ClosingAsksAboutALibraryKeptForAnotherDevice)
{
    LaserDevice *a = addDevice(CapabilityDeviceType::kName, 10, "Oak Laser");
    a->lastDevLibraryPath = writeLibrary("Oak", 3, "locked");
    LaserDevice *b = addDevice(CapabilityDeviceType::kName, 10, "Birch Laser");
    b->lastDevLibraryPath = writeLibrary("Birch", 6);
    ASSERT_TRUE(chooseInDeviceList(a));
    ReadOnlyFolder locked(dir.filePath("locked"));
    if (!locked.available())
        GTEST_SKIP() << "no read-only folder here";
    duplicateFirstEntry();
    ASSERT_TRUE(chooseInDeviceList(b));
    ASSERT_EQ(library->keptLibraryCount(), 1);

    QList<int> answers = {2}; // Cancel
    setAlertHandler([&](const AlertBoxRequest &box) {
        boxes.append(box);
        return answers.isEmpty() ? 0 : answers.takeFirst();
    });
    boxes.clear();
    EXPECT_FALSE(window().close());
    ASSERT_EQ(titled("Save Library?"), 1);
    EXPECT_EQ(library->keptLibraryCount(), 1);

    const QString elsewhere = dir.filePath("rescued.clb");
    QStringList requested;
    setFileDialogHandler([&](const FileDialogRequest &r, int &) {
        requested << r.caption;
        return QStringList{elsewhere};
    });
    answers = {0}; // Save; the own folder still refuses, then the place picked
    boxes.clear();
    EXPECT_TRUE(window().close());
    setFileDialogHandler({});
    EXPECT_EQ(titled("Library save failed"), 1);
    EXPECT_EQ(requested, QStringList{"Save Cut Library"});
    EXPECT_EQ(library->keptLibraryCount(), 0);
    CutLibrary rescued;
    ASSERT_TRUE(rescued.load(elsewhere));
    EXPECT_EQ(rescued.entryCount(), 2);
    EXPECT_EQ(a->lastDevLibraryPath, elsewhere);
    EXPECT_EQ(b->lastDevLibraryPath, dir.filePath("Birch.clb"));
}

TEST_F(LibraryOnTheWindow, LinkAndAssignReachTheChosenLayerAsOneUndoStep)
{
    ProjectDocument *document = appState().document;
    ASSERT_NE(document, nullptr);
    CutSetting *layer = appState().defaultVectorCuts.at(3);
    document->addShape(linePath(layer, {{0, 0}, {10, 0}, {10, 10}}, false), true);
    document->materialHeight = 1.5f;
    chooseLayer(layer);
    const float speedBefore = layer->subLayer(0).speed;

    ASSERT_TRUE(library->openLibrary(writeLibrary("Birch", 6)));
    QTreeWidget *tree = library->form->twCuts;
    tree->expandAll();
    QTreeWidgetItem *entry = tree->topLevelItem(0)->child(0)->child(0);
    entry->setSelected(true);
    ASSERT_TRUE(library->form->pbLink->isEnabled());

    const int depth = appState().undoManager->undoList.count;
    QTest::mouseClick(library->form->pbLink, Qt::LeftButton);
    EXPECT_EQ(appState().undoManager->undoList.count, depth + 1);
    EXPECT_EQ(appState().undoManager->undoName(), "Link with cut library");
    EXPECT_EQ(layer->linkPath, "Birch/6.0000/Cut");
    EXPECT_EQ(layer->resolved()->subLayer(0).speed, 321.0f);
    EXPECT_EQ(document->materialHeight, 6.0f);
    appState().undoManager->undo();
    EXPECT_TRUE(layer->linkPath.isEmpty());
    EXPECT_EQ(layer->subLayer(0).speed, speedBefore);
    EXPECT_EQ(document->materialHeight, 1.5f);

    // Assign copies the values and leaves the layer unlinked.
    QTest::mouseClick(library->form->pbAssign, Qt::LeftButton);
    EXPECT_EQ(appState().undoManager->undoList.count, depth + 1);
    EXPECT_EQ(appState().undoManager->undoName(), "Assign from cut library");
    EXPECT_TRUE(layer->linkPath.isEmpty());
    EXPECT_EQ(layer->subLayer(0).speed, 321.0f);
    EXPECT_EQ(document->materialHeight, 6.0f);
    appState().undoManager->undo();
}

// A linked library read in part: the window opens it while it sets up the
// device and again on its first show; the user is told once.
TEST_F(LibraryOnTheWindow, ALinkedLibraryReadInPartIsReportedOnceAtStartUp)
{
    CutLibrary whole;
    whole.addEntry("Oak", 3, "Cut", "", CutSetting(), false);
    whole.addEntry("Pine", 3, "Cut", "", CutSetting(), false);
    const QString path = dir.filePath("shop.clb");
    ASSERT_TRUE(whole.save(path));
    QByteArray bytes = readTestFile(path);
    writeTestFile(path, bytes.left(bytes.indexOf("<Material name=\"Pine\"") + 10));

    // The program starts on a settings folder whose preferences choose a
    // device linked to that library.
    fixture->destroy();
    AppPrefs stored;
    auto *device = new LaserDevice;
    device->name = CapabilityDeviceType::kName;
    device->connectionTypeId = 10;
    device->displayName = QStringLiteral("Shop Laser");
    device->info = QStringLiteral("127.0.0.1");
    device->lastDevLibraryPath = path;
    stored.devices.append(device);
    stored.defaultDevice = 0;
    ASSERT_TRUE(stored.save(fixture->settingsPath(QStringLiteral("prefs.ini"))));
    boxes.clear();
    MainWindow &w = fixture->build();
    QMetaObject::invokeMethod(&w, "main_first_shown", Qt::DirectConnection);
    EXPECT_EQ(w.cutLibraryDock()->libraryPath(), path);
    EXPECT_EQ(appState().cutLibrary->entryCount(), 1);
    EXPECT_EQ(titled("Library partly read"), 1);
}

} // namespace
