/*
 * Checks how the device combo box refills itself from the device list in the preferences: which
 * devices get an entry, which entry is selected and what the tooltip says. The fixture puts its
 * own preferences into the shared appState() with no active device. Tests add devices to them and
 * then call refreshDevices(), which has to run again after every change. An entry's data is the
 * device's index in the full list, which can differ from its row in the combo box.
 */
#include "ui/widgets/qdevicecombobox.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

#include <utility>

namespace {

class DeviceComboRefill : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Swaps in the test's preferences and keeps the old pointer in one step.
        savedPrefs = std::exchange(appState().prefs, &prefs);
        savedDevice = std::exchange(appState().device, nullptr);
    }
    void TearDown() override
    {
        // Runs before the fixture's members are destroyed, so appState() never points at
        // preferences that are gone.
        appState().device = savedDevice;
        appState().prefs = savedPrefs;
    }
    LaserDevice *add(const char *type, const char *display)
    {
        auto *d = new LaserDevice;
        d->name = QString::fromLatin1(type);
        d->displayName = QString::fromLatin1(display);
        prefs.devices.append(d);
        return d;
    }
    QStringList texts() const
    {
        QStringList out;
        for (int i = 0; i < combo.count(); ++i)
            out << combo.itemText(i);
        return out;
    }

    AppPrefs prefs;
    AppPrefs *savedPrefs = nullptr;
    LaserDevice *savedDevice = nullptr;
    // Built with the fixture, so before SetUp() swaps the preferences; what the tests check comes
    // from their own refreshDevices() calls.
    QDeviceComboBox combo;
};

TEST_F(DeviceComboRefill, UnregisteredTypesAreSkippedAndIndexesStayFull)
{
    add("GRBL", "A");
    add("Removed Type", "Gone");
    add("Ruida", "B");
    prefs.defaultDevice = 1; // the skipped one
    combo.refreshDevices();
    EXPECT_EQ(texts(), (QStringList{"A", "B"}));
    // B is row 1 of the combo box but index 2 of the device list, since the skipped device keeps
    // its place there.
    EXPECT_EQ(combo.itemData(1).toInt(), 2);
    // No imported or active device and the current index skipped: the last.
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_TRUE(combo.toolTip().isEmpty());
}

// Goes from the weakest source to the strongest: the default index, then the active device, then
// the device passed to refreshDevices(). The weaker ones stay set, so each step shows that the new
// one wins.
TEST_F(DeviceComboRefill, SelectionPrecedence)
{
    LaserDevice *a = add("GRBL", "A");
    LaserDevice *b = add("GRBL", "B");
    add("GRBL", "C");
    prefs.defaultDevice = 0;
    combo.refreshDevices();
    EXPECT_EQ(combo.currentText(), QStringLiteral("A"));
    appState().device = b;
    combo.refreshDevices();
    EXPECT_EQ(combo.currentText(), QStringLiteral("B"));
    // B is still the active device here, so only the argument can bring A back.
    combo.refreshDevices(a);
    EXPECT_EQ(combo.currentText(), QStringLiteral("A"));
}

TEST_F(DeviceComboRefill, EmptyListSaysWhatToDo)
{
    combo.refreshDevices();
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(combo.toolTip(), QStringLiteral("No active devices - click the Devices button to configure"));
}

// The hint of an empty list goes once a device is there; the icons are a
// square of one text line.
TEST_F(DeviceComboRefill, TheEmptyListHintGoesWithTheFirstDevice)
{
    combo.refreshDevices();
    ASSERT_FALSE(combo.toolTip().isEmpty());
    add("GRBL", "A");
    combo.refreshDevices();
    EXPECT_EQ(texts(), QStringList{"A"});
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_TRUE(combo.toolTip().isEmpty());
    const int side = QFontMetrics(combo.font()).lineSpacing();
    EXPECT_EQ(combo.iconSize(), QSize(side, side));
}

} // namespace
