/*
 * Checks how layer settings travel between the program's default layers and the current device, in
 * both directions. Applying writes a device's layers into the program's existing records, while
 * storing gives a fiber device copies of its own that a later restore reads back. The preference
 * loadDefaultCutLayers chooses between the two ways. vec() and img() return the live records, and
 * the recorder collects notices over a whole test, so the expected lists grow from step to step.
 */
#include "model/document/devicelayers.h"

#include "app/core/settingsfolders.h"
#include "model/shapes/pathshape.h"
#include "tests/model/document/devicelayerskit.h"
#include "tests/support/settingsfolderguard.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// A fresh sublayer, used as the measure for what a reset layer must look like.
const CutSubLayer kDefaults;

} // namespace

using DeviceLayers = DeviceLayersFixture;

TEST_F(DeviceLayers, AccessorsClampTheirIndices)
{
    AppState &s = appState();
    // 30 colour layers, two tool layers and the array layer; the image list has the colour layers
    // only.
    ASSERT_EQ(s.defaultVectorCuts.size(), 33);
    ASSERT_EQ(s.defaultImageCuts.size(), 30);
    const struct
    {
        int index;
        bool image;
        const char *name;
    } rows[] = {
        {-1, false, "C00"}, {31, false, "T2"}, {32, false, "VirtArray"}, {33, false, "C00"},
        {30, true, "C00"},  {29, true, "C29"}, {-1, true, "C00"},
    };
    // An index outside the list falls back to layer 0. The limit depends on the list: 30 is a tool
    // layer among the vector layers but already out of range for images.
    for (const auto &r : rows) {
        SCOPED_TRACE(r.index);
        ASSERT_NE(defaultCutSettingForLayer(r.index, r.image), nullptr);
        EXPECT_EQ(defaultCutSettingForLayer(r.index, r.image)->name, QLatin1String(r.name));
        // Compares pointers, so the accessor must hand out the list's own record and not an equal
        // copy.
        EXPECT_EQ(defaultCutSettingForLayer(r.index, r.image),
                  (r.image ? s.defaultImageCuts : s.defaultVectorCuts)
                      .at(r.index < 0 || r.index >= (r.image ? 30 : 33) ? 0 : r.index));
    }
    EXPECT_EQ(layerPaletteEntry(31), s.palette.at(31));
    // 32 is a valid vector layer, but the palette lookup falls back to entry 0 for it.
    EXPECT_EQ(layerPaletteEntry(32), s.palette.at(0));
    s.currentLayerIndex = -1; // not set up yet
    EXPECT_EQ(currentLayerPaletteEntry(), s.palette.at(0));
    s.currentLayerIndex = 30; // T1
    // The current index 30 is past the image list and gives image layer 0, while the vector lookup
    // below takes 30 as it is.
    EXPECT_EQ(defaultCutSettingForCurrentLayer(true), img(0));
    EXPECT_EQ(defaultCutSettingForCurrentLayer(false), vec(30));
    EXPECT_EQ(currentLayerPaletteEntry(), s.palette.at(30));
    const QList<CutSetting *> copy = defaultCutSettingList(false);
    EXPECT_EQ(copy, s.defaultVectorCuts); // the same records
    EXPECT_EQ(defaultCutSettingList(true), s.defaultImageCuts);
}

// The device keeps only C05: it comes back, every other colour layer is
// reset and renamed, the tool layers stay.
TEST_F(DeviceLayers, DeviceDefaultsReplaceAndResetTheColourLayers)
{
    LaserDevice *device = makeCurrentDevice(QStringLiteral("GRBL"));
    CutSetting *stored = deviceLayer(5, false, 42.0f, QStringLiteral("Plywood"));
    stored->linkPath = QStringLiteral("Wood/3mm/Cut");
    // The record sits at position 0 of the device's list and still lands on C05: it is matched by
    // its palette entry, not by its place or name.
    device->defaultVectorCuts.append(stored);

    vec(3)->name = QStringLiteral("Mine");
    vec(3)->subLayer(0).speed = 77.0f;
    // A second sublayer, so that the reset has to bring the count back to one and not merely
    // restore values.
    vec(3)->subLayers.append(CutSubLayer());
    vec(30)->name = QStringLiteral("Tool one");
    img(4)->dpi = 300.0f;
    img(4)->name = QStringLiteral("Photo");
    // A shape of the project on C05 keeps its layer record.
    CutSetting *fifth = vec(5);
    PathShape shape;
    shape.layer = fifth;

    applyDeviceDefaultLayers();

    // The record is overwritten in place. Shapes hold plain pointers to their layer, so exchanging
    // the object would leave them pointing at the old one.
    EXPECT_EQ(vec(5), fifth);
    EXPECT_EQ(shape.layer->name, QStringLiteral("Plywood"));
    EXPECT_FLOAT_EQ(vec(5)->subLayer(0).speed, 42.0f);
    EXPECT_EQ(vec(5)->linkPath, QStringLiteral("Wood/3mm/Cut"));
    EXPECT_EQ(vec(5)->paletteEntry, appState().palette.at(5));
    for (int i = 0; i < 30; ++i) {
        if (i == 5)
            continue;
        SCOPED_TRACE(i);
        EXPECT_EQ(vec(i)->name, QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(vec(i)->subLayerCount(), 1);
        EXPECT_FLOAT_EQ(vec(i)->subLayer(0).speed, kDefaults.speed);
        EXPECT_EQ(vec(i)->subLayer(0).type, CutType_Line);
        EXPECT_EQ(img(i)->name, QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(img(i)->subLayer(0).type, CutType_Image);
        EXPECT_EQ(img(i)->paletteEntry, appState().palette.at(i));
    }
    EXPECT_FLOAT_EQ(img(4)->dpi, CutSetting().dpi);
    EXPECT_EQ(vec(30)->name, QStringLiteral("Tool one"));
    EXPECT_EQ(vec(31)->name, QStringLiteral("T2"));
    EXPECT_EQ(vec(32)->name, QStringLiteral("VirtArray"));
    EXPECT_EQ(vec(32)->subLayer(0).type, CutType_Tool);
    // One notice for the whole change, not one for each layer.
    EXPECT_EQ(recorder.types, QList<int>{LayersChanged});
    // The device's own record is not touched.
    EXPECT_EQ(device->defaultVectorCuts, QList<CutSetting *>{stored});
    EXPECT_EQ(stored->name, QStringLiteral("Plywood"));
}

TEST_F(DeviceLayers, NothingWithoutADevice)
{
    vec(3)->name = QStringLiteral("Mine");
    applyDeviceDefaultLayers();
    // Repeated with the preference off, so that both ways are tried without a device.
    prefs.loadDefaultCutLayers = false;
    applyDeviceDefaultLayers();
    restoreDeviceLayers();
    storeLayersInDevice(true);
    EXPECT_EQ(vec(3)->name, QStringLiteral("Mine"));
    EXPECT_TRUE(recorder.types.isEmpty());
}

// Off, with a fiber device that has kept nothing yet: only prefs.ini is
// read again, the layers stay and the list is refreshed.
TEST_F(DeviceLayers, WithDeviceLayersOffAnEmptyFiberListChangesNoLayer)
{
    QTemporaryDir dir;
    // Reading prefs.ini again must find this empty folder and not the user's own settings.
    ScopedSettingsFolder folder(dir.path());
    prefs.loadDefaultCutLayers = false;
    makeCurrentDevice(QStringLiteral("JCZFiber"));
    vec(3)->name = QStringLiteral("Mine");
    img(3)->dpi = 300.0f;
    applyDeviceDefaultLayers();
    EXPECT_EQ(vec(3)->name, QStringLiteral("Mine"));
    EXPECT_FLOAT_EQ(img(3)->dpi, 300.0f);
    EXPECT_EQ(recorder.types, QList<int>{LayersChanged});
}

TEST_F(DeviceLayers, AFiberDeviceKeepsItsLayersAcrossAStoreAndARestore)
{
    prefs.loadDefaultCutLayers = false;
    // The fixture stores this text as the device's name; nothing else sets it apart from the GRBL
    // device in the storing test, which keeps no layers.
    LaserDevice *fiber = makeCurrentDevice(QStringLiteral("JCZFiber"));
    vec(5)->subLayer(0).speed = 55.0f;
    vec(5)->name = QStringLiteral("Mark");
    vec(5)->linkPath = QStringLiteral("Steel/Mark");
    img(7)->dpi = 600.0f;

    // The argument decides whether a DeviceChanged notice is sent; the second store passes false
    // and the list of notices stays the same.
    storeLayersInDevice(true);
    EXPECT_EQ(recorder.types, QList<int>{DeviceChanged});
    ASSERT_EQ(fiber->jczVectorCuts.size(), 32); // the array layer stays out
    ASSERT_EQ(fiber->jczImageCuts.size(), 30);
    EXPECT_NE(fiber->jczVectorCuts.at(5), vec(5));
    EXPECT_EQ(fiber->jczVectorCuts.at(5)->name, QStringLiteral("Mark"));
    EXPECT_EQ(fiber->jczVectorCuts.at(5)->linkPath, QStringLiteral("Steel/Mark"));
    EXPECT_EQ(fiber->jczVectorCuts.at(5)->paletteEntry, appState().palette.at(5));
    EXPECT_EQ(fiber->jczVectorCuts.at(31)->name, QStringLiteral("T2"));

    // Stored again: the copies held before are freed, not shared.
    storeLayersInDevice(false);
    EXPECT_EQ(recorder.types, QList<int>{DeviceChanged});

    // The program's records change after the store. The device's copies must not follow, or the
    // restore would bring back 1 and not 55.
    vec(5)->subLayer(0).speed = 1.0f;
    vec(5)->name = QStringLiteral("Changed");
    img(7)->dpi = 100.0f;
    vec(32)->name = QStringLiteral("Array");
    restoreDeviceLayers();
    EXPECT_FLOAT_EQ(vec(5)->subLayer(0).speed, 55.0f);
    EXPECT_EQ(vec(5)->name, QStringLiteral("Mark"));
    EXPECT_FLOAT_EQ(img(7)->dpi, 600.0f);
    EXPECT_EQ(vec(32)->name, QStringLiteral("Array")); // nothing to match it on
    EXPECT_EQ(recorder.types, (QList<int>{DeviceChanged, LayersChanged}));

    // And with device layers on, applying them goes through the restore.
    vec(5)->subLayer(0).speed = 2.0f;
    // loadDefaultCutLayers is still false at this point, so the kept speed replaces the 2 set
    // above.
    applyDeviceDefaultLayers();
    EXPECT_FLOAT_EQ(vec(5)->subLayer(0).speed, 55.0f);

    // A copy of the preferences has its own copies of the kept layers.
    AppPrefs copy = prefs;
    // Both preference records free their devices' layers, so shared pointers would be deleted
    // twice.
    EXPECT_NE(copy.devices.at(0)->jczVectorCuts.at(5), fiber->jczVectorCuts.at(5));
}

TEST_F(DeviceLayers, StoringIsForFiberDevicesWithDeviceLayersOff)
{
    LaserDevice *grbl = makeCurrentDevice(QStringLiteral("GRBL"));
    storeLayersInDevice(true); // device layers on: nothing, not even the notice
    EXPECT_TRUE(recorder.types.isEmpty());
    prefs.loadDefaultCutLayers = false;
    storeLayersInDevice(true);
    EXPECT_TRUE(grbl->jczVectorCuts.isEmpty());
    // The notice goes out although a GRBL device stores nothing: it follows the argument and the
    // preference, not the device type.
    EXPECT_EQ(recorder.types, QList<int>{DeviceChanged});
    storeLayersInDevice(false);
    EXPECT_EQ(recorder.types, QList<int>{DeviceChanged});
}

TEST(LaserDeviceCutList, CopiesKeepNameEntryAndLinkAndReplaceTheOldOnes)
{
    LayerPaletteEntry entry;
    entry.index = 9;
    CutSetting source;
    source.name = QStringLiteral("Nine");
    source.linkPath = QStringLiteral("Lib/Nine");
    source.setPaletteEntry(&entry);
    LaserDevice device;
    // True selects the image list; the vector list stays empty.
    device.setCutList({&source}, true);
    ASSERT_EQ(device.jczImageCuts.size(), 1);
    CutSetting *copy = device.jczImageCuts.at(0);
    EXPECT_NE(copy, &source);
    EXPECT_EQ(copy->name, QStringLiteral("Nine"));
    EXPECT_EQ(copy->linkPath, QStringLiteral("Lib/Nine"));
    EXPECT_EQ(copy->paletteEntry, &entry);
    EXPECT_TRUE(device.jczVectorCuts.isEmpty());
    // Its own list given back: copied before the old copies go.
    device.setCutList(device.jczImageCuts, true);
    ASSERT_EQ(device.jczImageCuts.size(), 1);
    EXPECT_EQ(device.jczImageCuts.at(0)->name, QStringLiteral("Nine"));
    device.setCutList({}, true);
    EXPECT_TRUE(device.jczImageCuts.isEmpty());
    source.setPaletteEntry(nullptr);
}
