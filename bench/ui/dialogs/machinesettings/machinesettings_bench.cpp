// The machine settings grid rebuilt after a read of 500 rows (a vendor
// table with sub-groups, as the DSP controllers give), beside a plain tree
// filled with the same 500 name and value texts.

#include "bench/support/benchapp.h"
#include "app/core/appstate.h"
#include "fakes/recordingprotocol.h"
#include "model/document/appprefs.h"
#include "ui/dialogs/machinesettings/machinesettings.h"

#include "ui_machinesettings.h"

#include <QApplication>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

namespace {

// Times the settings dialog's Read handler on a fake protocol against refilling a bare two-column
// tree. fillTable prepares the layout and the values, GridScene installs preferences for as long
// as the scene lives, and both loops process events so that the pending layout and paint work is
// counted too.
constexpr int kRows = 500;

// Top-level groups of 50 rows, then the vendor group with a sub-group per
// 50 rows; the row kinds in turn.
void fillTable(RecordingProtocol &p)
{
    using T = ControllerSettingType;
    MachineSettingValues values;
    int key = 1;
    for (int row = 0; row < kRows; ++row) {
        // A heading precedes every 50 rows. Rows 0 to 200 open top-level groups; row 250 first
        // adds the vendor heading and then its first sub-group, "Group 5". The order matters, as
        // the layout is a flat list: 500 settings and 11 headings.
        if (row % 50 == 0) {
            const bool vendor = row >= kRows / 2;
            if (row == kRows / 2)
                p.settingsLayout << makeFlagSetting(kVendorGroupKey, "Vendor Settings", T::Group);
            p.settingsLayout << makeFlagSetting(vendor ? kSubGroupKey : kTopGroupKey,
                                                QStringLiteral("Group %1").arg(row / 50), T::Group);
        }
        const QString name = QStringLiteral("Setting %1").arg(row);
        // Each kind gets 125 rows. Values vary within a kind: row 0 is true and row 4 false, row 5
        // gives 50, row 6 gives 9.0, and the choices at rows 3, 7 and 11 take 0, 1 and 2.
        switch (row % 4) {
        case 0:
            p.settingsLayout << makeFlagSetting(key, name, T::Bool);
            values.values.insert(key, row % 8 == 0);
            break;
        case 1:
            p.settingsLayout << makeNumberSetting(key, name, T::Int, 0, 100000, 0);
            values.values.insert(key, row * 10);
            break;
        case 2:
            p.settingsLayout << makeNumberSetting(key, name, T::Double, 0, 100000, 3);
            values.values.insert(key, row * 1.5);
            break;
        default:
            p.settingsLayout << makeChoiceSetting(key, name, {{0, "Off"}, {1, "On"}, {2, "Auto"}});
            values.values.insert(key, row % 3);
            break;
        }
        // Only settings use up a key, so key is always row + 1 and headings leave no gaps.
        ++key;
    }
    p.settingsRead = values;
}

struct GridScene
{
    GridScene()
    {
        benchApplication();
        savedPrefs = appState().prefs;
        appState().prefs = &prefs;
        fillTable(protocol);
    }
    // The destructor body runs before the members are destroyed, so appState() never points at a
    // dead prefs.
    ~GridScene() { appState().prefs = savedPrefs; }
    AppPrefs prefs;
    AppPrefs *savedPrefs = nullptr;
    RecordingProtocol protocol;
};

void BM_MachineSettingsGridAfterRead(benchmark::State &state)
{
    GridScene scene;
    // Declared after the scene and so destroyed first, while the protocol and preferences it uses
    // still exist.
    MachineSettings dialog(nullptr, &scene.protocol);
    dialog.show();
    // Handles the first show before the loop, so that its cost is not measured.
    QApplication::processEvents();
    for (auto _ : state) {
        dialog.on_pbRead_clicked();
        QApplication::processEvents();
        benchmark::DoNotOptimize(dialog.form()->widget->topLevelItemCount());
    }
}
BENCHMARK(BM_MachineSettingsGridAfterRead)->Unit(benchmark::kMillisecond);

void BM_MachineSettingsGridBaselinePlainTree(benchmark::State &state)
{
    // The scene's table is not used here, but its constructor sets up the application, which must
    // exist before any widget.
    GridScene scene;
    QStringList names, texts;
    for (int row = 0; row < kRows; ++row) {
        names << QStringLiteral("Setting %1").arg(row);
        texts << QString::number(row * 10);
    }
    QTreeWidget tree;
    tree.setColumnCount(2);
    tree.resize(485, 500);
    tree.show();
    for (auto _ : state) {
        // clear() deletes the items of the previous round, so freeing 500 items is measured along
        // with creating them.
        tree.clear();
        for (int row = 0; row < kRows; ++row)
            tree.addTopLevelItem(new QTreeWidgetItem(QStringList{names[row], texts[row]}));
        QApplication::processEvents();
        benchmark::DoNotOptimize(tree.topLevelItemCount());
    }
}
BENCHMARK(BM_MachineSettingsGridBaselinePlainTree)->Unit(benchmark::kMillisecond);

} // namespace
