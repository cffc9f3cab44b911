// The Material Library dock on the real window, offscreen: a device switch
// opens the device's library, and Assign and Link reach the layer chosen in
// the window's layer list as one undo step.

#include "tests/ui/mainwindow/devicewindowkit.h"

#include "model/document/projectdocument.h"
#include "model/layers/cutlibrary.h"
#include "model/shapes/pathshape.h"
#include "model/undo/undomanager.h"
#include "support/linepath.h"
#include "ui/docks/cutlibrary/cutlibrarywidget.h"
#include "ui/layerlistpanel.h"
#include "ui/widgets/qdragtreewidget.h"

#include "ui_cutlibrarywidget.h"

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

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
    QString writeLibrary(const QString &name, float thickness)
    {
        CutLibrary file;
        CutSetting settings;
        settings.subLayer(0).speed = 321;
        file.addEntry(name, thickness, "Cut", "", settings, false);
        const QString path = dir.filePath(name + ".clb");
        EXPECT_TRUE(file.save(path));
        return path;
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
    // The failed open kept the library it had.
    EXPECT_EQ(library->libraryPath(), oak->lastDevLibraryPath);
}

TEST_F(LibraryOnTheWindow, LinkAndAssignReachTheChosenLayerAsOneUndoStep)
{
    ProjectDocument *document = appState().document;
    ASSERT_NE(document, nullptr);
    CutSetting *layer = appState().defaultVectorCuts.at(3);
    document->addShape(linePath(layer, {{0, 0}, {10, 0}, {10, 10}}, false), true);
    document->materialHeight = 1.5f;
    window().layerList()->rebuildLayerTree();
    QTreeWidget *rows = window().layerList()->tvCutSettings;
    for (int i = 0; i < rows->topLevelItemCount() && window().selectedCutSetting() != layer; ++i) {
        rows->clearSelection();
        rows->topLevelItem(i)->setSelected(true);
    }
    ASSERT_EQ(window().selectedCutSetting(), layer);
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
    EXPECT_TRUE(layer->linkPath.isEmpty());
    EXPECT_EQ(layer->subLayer(0).speed, 321.0f);
    EXPECT_EQ(document->materialHeight, 6.0f);
    appState().undoManager->undo();
}

} // namespace
