/*
 * Drives the devices dialog through its buttons, actions and rows, while scripted answers stand in
 * for the wizards, file pickers and message boxes it opens. The fixture points appState() at its
 * own preferences; the dialog edits a list of its own, which reaches those preferences on OK and
 * before an import. An answer has to be in place before the click that needs it, since the click
 * returns only after the nested dialog has closed. A row number is not a device index: a device of
 * an unknown type stays in the list without a row, so row 1 is often device 2.
 */
#include "ui/dialogs/devicesdialog.h"

#include "CoreGui/laser/identify/discovereddevice.h"
#include "app/core/appstate.h"
#include "app/core/eventrecorder.h"
#include "model/document/appprefs.h"
#include "model/document/devicelist.h"
#include "model/document/laserdevice.h"
#include "support/settingsfolderguard.h"
#include "ui/alerts/alertbox.h"
#include "ui/wizards/device/devicediscoverywizard.h"
#include "CoreGui/laser/connection/portdiscovery.h"
#include "fakes/recordingprotocol.h"
#include "fakes/usb/fakeftdi.h"
#include "fakes/usb/fakelibusb.h"
#include "ui/dialogs/bundles/bundleimportdialog.h"
#include "ui/dialogs/bundles/bundleexportdialog.h"
#include "ui/wizards/network/bridgediscoverywizard.h"
#include "ui/wizards/device/newdevicewizardwalk.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/help/desktopurl.h"
#include "ui/theme/icontheme.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The type goes into name and the visible name into displayName. The guid is built from the
// visible name, "A" giving "A-guid", so it is unique only as long as the names are. The result is
// allocated with new: append it to a list or pass it to deleteDevice.
LaserDevice *makeDevice(const QString &type, const QString &name, int connection = 0)
{
    auto *d = new LaserDevice;
    d->name = type;
    d->displayName = name;
    d->connectionTypeId = connection;
    d->guid = name + QStringLiteral("-guid");
    d->width = 400;
    d->height = 300;
    return d;
}

// Gives the stored order including devices without a row, which rowTexts() cannot show.
QStringList names(const DeviceList &list)
{
    QStringList out;
    for (const LaserDevice *d : list.items())
        out << d->displayName;
    return out;
}

// A row's text is the visible name over the type and its family, with "*" in front of the default
// device, as in "*B\nGRBL | GCode".
QStringList rowTexts(const DevicesDialog &dialog)
{
    QStringList out;
    for (int i = 0; i < dialog.lvDevices->count(); ++i)
        out << dialog.lvDevices->item(i)->text();
    return out;
}

void selectRow(DevicesDialog &dialog, int row)
{
    // Clearing first makes the selection change even when the row was selected already, so
    // whatever follows the selection is worked out again.
    dialog.lvDevices->clearSelection();
    dialog.lvDevices->item(row)->setSelected(true);
}

void click(QPushButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// Answers every message box, recording it.
struct Alerts
{
    explicit Alerts(int answer = 0)
    {
        // The handler holds this object's address, so the object must stay where it was built; the
        // destructor removes the handler before the address goes stale. The same answer goes to
        // each box that appears.
        setAlertHandler([this, answer](const AlertBoxRequest &r) {
            seen << r;
            return answer;
        });
    }
    ~Alerts() { setAlertHandler({}); }
    QList<AlertBoxRequest> seen;
};

// A device file holding the one profile, which it takes over and deletes.
bool writeProfileFile(LaserDevice *profile, const QString &path)
{
    const QByteArray bytes = QJsonDocument(QJsonObject{{"DeviceList", writeDeviceListJson({profile})}}).toJson();
    // The JSON bytes are complete at this point, so the profile can go. The caller must not touch
    // its pointer afterwards, even when the write fails.
    deleteDevice(profile);
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

struct FilePick
{
    explicit FilePick(const QString &path)
    {
        // An empty path plays the user cancelling the file dialog, which hands back an empty list.
        setFileDialogHandler([this, path](const FileDialogRequest &r, int &) {
            requests << r;
            return path.isEmpty() ? QStringList() : QStringList{path};
        });
    }
    ~FilePick() { setFileDialogHandler({}); }
    QList<FileDialogRequest> requests;
};

// Preferences holding A (GRBL, serial), U (a type this build lacks) and
// B (GRBL, serial), B the default.
class DevicesDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The pointer found here is put back in TearDown, which runs before the members are
        // destroyed; otherwise appState() would be left pointing at a dead AppPrefs.
        before = appState().prefs;
        appState().prefs = &prefs;
        prefs.devices.append(makeDevice("GRBL", "A"));
        prefs.devices.append(makeDevice("FutureLaser", "U"));
        prefs.devices.append(makeDevice("GRBL", "B"));
        // An index into the full list: B is device 2 although it stands in row 1.
        prefs.defaultDevice = 2;
    }
    void TearDown() override { appState().prefs = before; }

    QTemporaryDir settings;
    // Declared after settings because it needs that path. Members are destroyed in reverse order,
    // so the guard ends while the temporary folder still exists.
    ScopedSettingsFolder folder{settings.path()};
    AppPrefs prefs;
    AppPrefs *before = nullptr;
    EventRecorder events;
};

} // namespace

TEST_F(DevicesDialogTest, CancelKeepsThePreferencesAndOkWritesTheSameList)
{
    // These are the device pointers themselves, so the comparison after Cancel asks for the very
    // same objects and not merely for equal names.
    const QList<LaserDevice *> original = prefs.devices.items();
    {
        DevicesDialog dialog;
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "Devices");
        // U is missing here because its type is unknown to this build, and B carries the mark of
        // the default.
        EXPECT_EQ(rowTexts(dialog), (QStringList{"A\nGRBL | GCode", "*B\nGRBL | GCode"}));
        EXPECT_EQ(dialog.lvDevices->font().pointSize(), 11);
        // The icon is as high as the two lines of text in a row.
        const int side = 2 * QFontMetrics(dialog.lvDevices->font()).lineSpacing();
        EXPECT_EQ(dialog.lvDevices->iconSize(), QSize(side, side));
        EXPECT_FALSE(dialog.pbImportPrefs->isVisibleTo(&dialog)); // GRBL is registered
        // These four work on a selected device, and nothing is selected when the dialog opens.
        for (QPushButton *b : {dialog.pbEdit, dialog.pbMakeDefault, dialog.pbRemove, dialog.pbExport})
            EXPECT_FALSE(b->isEnabled());
        // A is removed from the dialog's list and then Cancel is pressed, so the removal must be
        // lost and no event sent.
        selectRow(dialog, 0);
        click(dialog.pbRemove);
        click(dialog.buttonBox->button(QDialogButtonBox::Cancel));
    }
    EXPECT_EQ(prefs.devices.items(), original);
    EXPECT_TRUE(events.types().isEmpty());

    DevicesDialog dialog;
    dialog.show();
    click(dialog.buttonBox->button(QDialogButtonBox::Ok));
    // U comes back between A and B although the dialog had no row for it, and the default index
    // still counts it.
    EXPECT_EQ(names(prefs.devices), (QStringList{"A", "U", "B"}));
    EXPECT_EQ(prefs.defaultDevice, 2);
    // OK announces both events, in this order, even though nothing was edited.
    EXPECT_EQ(events.types(), (QList<int>{DeviceChanged, DeviceListChanged}));
    EXPECT_EQ(appState().device, nullptr);
}

// One drag must not throw away the devices this build cannot show.
TEST_F(DevicesDialogTest, ADragKeepsDevicesWithoutARowAndRemovingTheDefaultClearsIt)
{
    {
        DevicesDialog dialog;
        dialog.show();
        // Moves row 1 in front of row 0 through the list's model, as a drop would do.
        ASSERT_TRUE(dialog.lvDevices->model()->moveRows(QModelIndex(), 1, 1, QModelIndex(), 0));
        EXPECT_EQ(rowTexts(dialog), (QStringList{"*B\nGRBL | GCode", "A\nGRBL | GCode"}));
        click(dialog.buttonBox->button(QDialogButtonBox::Ok));
    }
    // The devices with rows come first in their new order, and U, having no row to take a position
    // from, follows them. The default moves with B from index 2 to index 0.
    EXPECT_EQ(names(prefs.devices), (QStringList{"B", "A", "U"}));
    EXPECT_EQ(prefs.defaultDevice, 0);

    DevicesDialog dialog;
    dialog.show();
    // Row 0 is B now, the default device. With it gone the index becomes -1, for no default, and
    // does not slide on to the next device.
    selectRow(dialog, 0);
    click(dialog.pbRemove);
    click(dialog.buttonBox->button(QDialogButtonBox::Ok));
    EXPECT_EQ(names(prefs.devices), (QStringList{"A", "U"}));
    EXPECT_EQ(prefs.defaultDevice, -1);
}

TEST_F(DevicesDialogTest, MakeDefaultOrderAndContextMenu)
{
    // Differs from B only in case, so the order by name has to tell the two letters apart.
    prefs.devices.append(makeDevice("Ruida", "b"));
    DevicesDialog dialog;
    dialog.show();
    selectRow(dialog, 2);
    click(dialog.pbMakeDefault);
    EXPECT_EQ(rowTexts(dialog), (QStringList{"A\nGRBL | GCode", "B\nGRBL | GCode", "*b\nRuida | DSP"}));
    // Capital B before the lower-case b; the device without a row stays.
    dialog.actionOrderByName->trigger();
    EXPECT_EQ(rowTexts(dialog), (QStringList{"A\nGRBL | GCode", "B\nGRBL | GCode", "*b\nRuida | DSP"}));
    // The rows come out the same as by name: GRBL sorts before Ruida, and A and B keep their
    // places.
    dialog.actionOrderByType->trigger();
    EXPECT_EQ(rowTexts(dialog), (QStringList{"A\nGRBL | GCode", "B\nGRBL | GCode", "*b\nRuida | DSP"}));
    LaserDevice lower, upper;
    lower.displayName = "b";
    upper.displayName = "B";
    // The rows already stood in this order before sorting, so the comparison is also asked
    // directly, and both ways round.
    EXPECT_TRUE(compareDeviceNames(&upper, &lower));
    EXPECT_FALSE(compareDeviceNames(&lower, &upper));

    selectRow(dialog, 0);
    // The null entry stands for the separator, which the menu test below sees as "-".
    EXPECT_EQ(dialog.contextActions(),
              (QList<QAction *>{dialog.actionDuplicate, dialog.actionSetIcon, dialog.actionRename, nullptr,
                                dialog.actionOrderByName, dialog.actionOrderByType}));
    EXPECT_EQ(dialog.actionDuplicate->text(), "Duplicate");
    // The menu the slot shows at the mouse position.
    QStringList shown;
    // The slot blocks while its menu is open, so the timer has to be set first. It reads the menu
    // and then closes it; without the close the slot would not return.
    QTimer::singleShot(0, &dialog, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *menu = qobject_cast<QMenu *>(w); menu && menu->isVisible()) {
                for (QAction *a : menu->actions())
                    shown << (a->isSeparator() ? QString("-") : a->text());
                menu->close();
            }
    });
    dialog.on_lvDevices_customContextMenuRequested(QPoint(5, 5));
    EXPECT_EQ(shown, (QStringList{"Duplicate", "Set Icon", "Rename", "-", "Order by Name", "Order by Type"}));
    // Any text will do: that the setting exists is enough to offer Remove Icon, even if it is no
    // picture.
    static_cast<UserItem *>(dialog.lvDevices->item(0))->device->setSettingString("DeviceIcon", "x");
    EXPECT_EQ(dialog.contextActions().at(3), dialog.actionRemoveIcon);
    dialog.actionRemoveIcon->trigger();
    // Removing the icon rebuilds the rows, so the row is selected again before the actions are
    // asked for.
    selectRow(dialog, 0);
    EXPECT_EQ(dialog.contextActions().at(3), nullptr);
    dialog.lvDevices->clearSelection();
    EXPECT_TRUE(dialog.contextActions().isEmpty());
}

TEST_F(DevicesDialogTest, TheSelectionIsDescribed)
{
    LaserDevice *tcp = makeDevice("GRBL", "Shop", 3);
    tcp->info = "192.168.1.5";
    tcp->mirrorX = tcp->mirrorY = true;
    // The summary cuts the fraction off and does not round: 400.9 is shown as 400mm.
    tcp->width = 400.9f;
    prefs.devices.append(tcp);
    DevicesDialog dialog;
    dialog.show();
    // Row 2 is device 3, the one just appended, because U takes up an index but no row.
    selectRow(dialog, 2);
    EXPECT_EQ(dialog.lblSummary->text(), "GRBL - Ethernet/TCP : 192.168.1.5");
    EXPECT_EQ(dialog.lblSummary2->text(), "400mm x 300mm, origin at rear right, home on startup");
    // Changing the device directly does not touch the labels; selecting the row again below is
    // what refreshes them.
    dialog.devices.at(3)->homeOnStartup = false;
    dialog.devices.at(3)->mirrorY = false;
    selectRow(dialog, 2);
    // Clearing mirrorY alone turns "rear right" into "front right", so mirrorY decides between
    // rear and front while mirrorX keeps the origin on the right.
    EXPECT_EQ(dialog.lblSummary2->text(), "400mm x 300mm, origin at front right, auto-home disabled");
    selectRow(dialog, 0);
    // A serial device has no address to add after the connection.
    EXPECT_EQ(dialog.lblSummary->text(), "GRBL - Serial/USB");
    EXPECT_TRUE(dialog.pbEdit->isEnabled());
}

TEST_F(DevicesDialogTest, DuplicateEditAndAddGoThroughTheWizard)
{
    ScriptedDialogs dialogs;
    // The duplicate joins the list only when the wizard is accepted, so this first attempt leaves
    // three devices.
    dialogs.answer("NewDeviceWizard", QDialog::Rejected);
    DevicesDialog dialog;
    dialog.show();
    selectRow(dialog, 0);
    dialog.actionDuplicate->trigger();
    EXPECT_EQ(dialog.devices.size(), 3);

    bool configured = false;
    dialogs.answer("NewDeviceWizard", [&](QDialog &d) {
        auto &w = static_cast<NewDeviceWizard &>(d);
        // The copy already has its settings. The wizard must treat it as configured and must not
        // put the type's defaults over them.
        configured = w.configurationDone && !w.applyTypeDefaults;
        return int(QDialog::Accepted);
    });
    selectRow(dialog, 0);
    dialog.actionDuplicate->trigger();
    ASSERT_EQ(dialog.devices.size(), 4);
    EXPECT_TRUE(configured);
    EXPECT_EQ(dialog.devices.last()->displayName, "A (Duplicate)");
    // Two devices may not share a guid, so the copy needs one of its own, and an empty one does
    // not count.
    EXPECT_NE(dialog.devices.last()->guid, dialog.devices.first()->guid);
    EXPECT_FALSE(dialog.devices.last()->guid.isEmpty());

    dialogs.answer("NewDeviceWizard", [&](QDialog &d) {
        auto &w = static_cast<NewDeviceWizard &>(d);
        EXPECT_FALSE(w.applyTypeDefaults);
        return walkNewDeviceWizard(w, "GRBL", "Edited");
    });
    // Row 1 is B, the default. Its "*" has to survive the change of name.
    selectRow(dialog, 1);
    click(dialog.pbEdit);
    EXPECT_EQ(dialog.lvDevices->item(1)->text(), "*Edited\nGRBL | GCode");

    dialogs.answer("NewDeviceWizard", [&](QDialog &d) {
        auto &w = static_cast<NewDeviceWizard &>(d);
        // Only a device added by hand starts from the defaults of its type; editing and
        // duplicating pass false.
        EXPECT_TRUE(w.applyTypeDefaults);
        return walkNewDeviceWizard(w, "GRBL", "Hand made");
    });
    click(dialog.pbAddNew);
    EXPECT_EQ(dialog.devices.last()->displayName, "Hand made");
    float finish = -1;
    EXPECT_TRUE(dialog.devices.last()->getSettingFloat("UserFinishX", finish)); // the type's defaults
}

TEST_F(DevicesDialogTest, RenameKeepsTheDefaultMarkAndRefusesAnEmptyName)
{
    DevicesDialog dialog;
    dialog.show();
    // Has to be called before the rename is triggered, since the input dialog blocks. text is
    // captured by value because the timer fires after this function has returned.
    const auto answerInput = [&dialog](const QString &text) {
        QTimer::singleShot(0, &dialog, [text] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *input = qobject_cast<QInputDialog *>(w); input && input->isVisible()) {
                    EXPECT_EQ(input->windowTitle(), "Rename Device");
                    EXPECT_EQ(input->labelText(), "Device Name");
                    // The dialog offers the present name, so this helper fits only a device that
                    // is called B at that moment.
                    EXPECT_EQ(input->textValue(), "B");
                    input->setTextValue(text);
                    input->accept();
                }
        });
    };
    selectRow(dialog, 1);
    answerInput("Laser room");
    dialog.actionRename->trigger();
    EXPECT_EQ(dialog.lvDevices->item(1)->text(), "*Laser room\nGRBL | GCode");

    Alerts alerts;
    // Puts the name back behind the dialog's back, so that the second input dialog offers "B"
    // again. Device 2 is the one in row 1.
    dialog.devices.at(2)->displayName = "B";
    answerInput(QString());
    dialog.actionRename->trigger();
    // An empty name is answered with a message, and the old name stays.
    ASSERT_EQ(alerts.seen.size(), 1);
    EXPECT_EQ(alerts.seen[0].title, "Rename Device");
    EXPECT_EQ(alerts.seen[0].text, "Device name cannot be empty.");
    EXPECT_EQ(dialog.devices.at(2)->displayName, "B");
}

TEST_F(DevicesDialogTest, AnIconIsCheckedAndStoredSquare)
{
    QTemporaryDir pictures;
    // Writes a plain red PNG named after its size, such as 200x100.png, and returns its path.
    const auto picture = [&](int w, int h) {
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(Qt::red);
        const QString path = pictures.path() + QString("/%1x%2.png").arg(w).arg(h);
        image.save(path);
        return path;
    };
    const QString broken = pictures.path() + "/broken.png";
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    // The upper limit is tried one side at a time: 1025 is refused as a width and as a height,
    // while 1024 x 1024 is still accepted.
    const struct
    {
        QString path;
        QString message; // empty: accepted
    } rows[] = {
        {picture(1025, 1024), "Icon size must be smaller than 1024x1024 pixels."},
        {picture(127, 200), "Icon size must be at least 128x128 pixels."},
        {picture(200, 1025), "Icon size must be smaller than 1024x1024 pixels."},
        {broken, "Failure loading icon file!"},
        {picture(1024, 1024), ""},
        {picture(200, 100), ""},
    };
    DevicesDialog dialog;
    dialog.show();
    selectRow(dialog, 0);
    LaserDevice *device = dialog.devices.first();
    for (const auto &r : rows) {
        SCOPED_TRACE(r.path.toStdString());
        // Without this, an icon stored by an earlier row could be taken for one stored by a
        // refused file.
        device->removeSetting("DeviceIcon");
        selectRow(dialog, 0); // a new icon rebuilds the rows
        // Both are built anew for each row, so their lists start empty and the counts below belong
        // to this file alone.
        Alerts alerts;
        FilePick pick(r.path);
        dialog.actionSetIcon->trigger();
        ASSERT_EQ(pick.requests.size(), 1);
        EXPECT_EQ(pick.requests[0].caption, "Load Icon");
        EXPECT_EQ(pick.requests[0].filters, QStringList{"PNG Files (*.png)"});
        QString stored;
        // A file is either stored or refused with a message: the setting must exist exactly when
        // no message is expected.
        EXPECT_EQ(device->getSettingString("DeviceIcon", stored), r.message.isEmpty());
        if (!r.message.isEmpty()) {
            ASSERT_EQ(alerts.seen.size(), 1);
            EXPECT_EQ(alerts.seen[0].text, r.message);
            EXPECT_EQ(alerts.seen[0].icon, AlertBoxIcon::Critical);
        } else {
            EXPECT_TRUE(alerts.seen.isEmpty());
            EXPECT_EQ(prefs.lastFolder, pictures.path());
        }
    }
    // The last one, 200 x 100, centred on a transparent 200 x 200 square.
    QString stored;
    ASSERT_TRUE(device->getSettingString("DeviceIcon", stored));
    // The setting holds the PNG file as base64 text, so it is decoded before the picture can be
    // measured.
    const QImage icon = QImage::fromData(QByteArray::fromBase64(stored.toLatin1()), "PNG");
    EXPECT_EQ(icon.size(), QSize(200, 200));
    EXPECT_EQ(qAlpha(icon.pixel(100, 49)), 0);
    EXPECT_EQ(icon.pixel(100, 50), qRgba(255, 0, 0, 255));
    EXPECT_EQ(icon.pixel(100, 149), qRgba(255, 0, 0, 255));
    EXPECT_EQ(qAlpha(icon.pixel(100, 150)), 0);
    // The next dialog starts in the folder of the last icon.
    FilePick pick{QString()};
    // The empty pick cancels the dialog, which is enough here, as only the folder it was asked to
    // start in matters.
    selectRow(dialog, 0);
    dialog.actionSetIcon->trigger();
    EXPECT_EQ(pick.requests[0].startFolder, pictures.path());
}

namespace {

// Find My Laser answered with one found machine.
void findsMachine(ScriptedDialogs &dialogs, const DiscoveredDevice &found)
{
    // found is captured by value, because the answer runs long after this function has returned.
    dialogs.answer("DeviceDiscoveryWizard", [found](QDialog &d) {
        auto &w = static_cast<DeviceDiscoveryWizard &>(d);
        w.appendDevice(found);
        // The record has to be in the list before accept() takes the selected one.
        w.fillDeviceList();
        // Finish copies the selected record for the dialog.
        w.accept();
        return w.result();
    });
}

// A sample scan result in which only the width varies, since the width decides whether the CNC
// question comes up. The height of 790 and the largest S value of 1000 turn up again in the macros
// and settings checked below.
DiscoveredDevice grbl(float width)
{
    DiscoveredDevice found;
    found.typeName = "GRBL";
    found.description = "GRBL 1.1h";
    found.width = width;
    found.height = 790;
    found.statusReportMask = 3;
    found.sValueMax = 1000;
    found.baudRate = 115200;
    found.port = "ttyUSB0";
    return found;
}

} // namespace

TEST_F(DevicesDialogTest, FindMyLaserAsksAboutCncMachinesOfTheirBedSizes)
{
    // The question needs a GRBL machine with homing and a width that such machines have, so 300 mm
    // is passed over. X-Carve and Shapeoko finish the device without the wizard; Other, or no
    // question at all, goes on to it at page 5, and the galvo at page 4.
    const struct
    {
        const char *name;
        QString type;
        float width;
        bool homing;
        int answer; // 0 X-Carve, 1 Shapeoko, 2 Other
        bool asked;
        int wizardPage; // 0: no wizard
    } rows[] = {
        {"300 mm never asks", "GRBL", 300, true, 0, false, 5},
        {"800 mm asks", "GRBL", 800, true, 2, true, 5},
        {"850 mm asks", "GRBL", 850, true, 2, true, 5},
        {"without homing never asks", "GRBL", 800, false, 0, false, 5},
        {"X-Carve", "GRBL", 790, true, 0, true, 0},
        {"Shapeoko", "GRBL", 425, true, 1, true, 0},
        {"a galvo starts at page 4", "JCZFiber", 800, true, 0, false, 4},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        ScriptedDialogs dialogs;
        DiscoveredDevice found = grbl(r.width);
        found.typeName = r.type;
        found.homingEnabled = r.homing;
        findsMachine(dialogs, found);
        // Stays 0 when the wizard does not open, which is what the X-Carve and Shapeoko rows
        // expect.
        int page = 0;
        dialogs.answer("NewDeviceWizard", [&](QDialog &d) {
            page = static_cast<NewDeviceWizard &>(d).startId();
            EXPECT_FALSE(static_cast<NewDeviceWizard &>(d).applyTypeDefaults);
            return int(QDialog::Accepted);
        });
        // The same number also answers the note about the macros that follows the first two
        // choices.
        Alerts alerts(r.answer);
        DevicesDialog dialog;
        dialog.show();
        click(dialog.pbAuto);
        EXPECT_EQ(page, r.wizardPage);
        // The three devices of the fixture and the one just found.
        ASSERT_EQ(dialog.devices.size(), 4);
        LaserDevice *added = dialog.devices.last();
        EXPECT_EQ(added->width, r.width);
        float scale = 0;
        EXPECT_TRUE(added->getSettingFloat("S_Scale", scale));
        // The largest S value reported by the machine becomes the device's S_Scale.
        EXPECT_EQ(scale, 1000.0f);
        int32_t baud = 0;
        EXPECT_TRUE(added->getSettingInt("BaudRate", baud));
        EXPECT_EQ(baud, 115200);
        const bool macros = r.asked && r.answer < 2;
        // X-Carve gives two boxes, the question and the note on the macros. Other gives one, and a
        // machine that is not asked about gives none.
        ASSERT_EQ(alerts.seen.size(), (r.asked ? 1 : 0) + (macros ? 1 : 0));
        if (r.asked) {
            EXPECT_EQ(alerts.seen[0].title, "X-Carve, Shapeoko, other?");
            EXPECT_EQ(alerts.seen[0].captions, (QStringList{"X-Carve", "Shapeoko", "Other"}));
            // Other is the preselected button, so confirming the box without reading it creates no
            // macros.
            EXPECT_EQ(alerts.seen[0].defaultIndex, 2);
        }
        if (macros) {
            EXPECT_EQ(added->displayName, r.answer == 0 ? "X-Carve" : "Shapeoko");
            EXPECT_EQ(alerts.seen[1].title, "Helper Macros Created");
            ASSERT_EQ(added->macros.size(), 2);
            EXPECT_EQ(added->macros[0].label, "Use Laser");
            // Laser mode goes on with $32=1 and the work origin moves by the bed size: a width of
            // 425 gives X-425 Y-790. The second macro undoes this: laser mode off, a zero offset,
            // and $10 back to 3, the report mask in the sample record.
            EXPECT_EQ(added->macros[0].content,
                      QString("$10=0\n$32=1\nG10 L2 P1 X-%1 Y-790").arg(int(r.width)));
            EXPECT_EQ(added->macros[1].label, "Use CNC");
            EXPECT_EQ(added->macros[1].content, "$10=3\n$32=0\nG10 L2 P1 X0 Y0");
            // The macros survive a save and a reload of the list.
            QJsonObject object{{"DeviceList", writeDeviceListJson({added})}};
            // The devices read back are new objects that belong to this test, hence the
            // deleteDevice below.
            const QList<LaserDevice *> read = prefs.readDeviceList(object.value("DeviceList"));
            ASSERT_EQ(read.size(), 1);
            ASSERT_EQ(read[0]->macros.size(), 2);
            EXPECT_EQ(read[0]->macros[1].content, "$10=3\n$32=0\nG10 L2 P1 X0 Y0");
            deleteDevice(read[0]);
        } else {
            EXPECT_TRUE(added->macros.isEmpty());
        }
    }
}

// Find My Laser runs the scan itself: the user turns to the list, finds the
// unsupported board refused, picks the controller and adds it.
TEST_F(DevicesDialogTest, FindMyLaserScansAndAddsTheControllerThePickedRowNames)
{
    // A Ruida board that answers on the one FTDI device; nothing of the host
    // is listed.
    struct AnsweringBoard : RecordingProtocol
    {
        // A board whose init succeeds counts as found by the scan.
        bool init() override { return true; }
    };
    fakes::FakeLibusb usb;
    // The scan lists this USB device as the unsupported LihuiyuLabs row, the one that has to be
    // refused.
    usb.devices = {{0x1A86, 0x5512, 1, 6}};
    fakes::FakeFtdi ftdi;
    ftdi.devices.resize(1);
    // The serial number ends up in the row's text, as in "at A1".
    ftdi.devices[0].detail.serialNumber = "A1";
    // An empty list keeps the serial ports of the computer running the test out of the result. The
    // lister is reset after the scan.
    setSerialPortLister([] { return QList<SerialPortRecord>(); });

    ScriptedDialogs dialogs;
    QStringList rows;
    bool refused = false;
    dialogs.answer("DeviceDiscoveryWizard", [&](QDialog &d) {
        auto &w = static_cast<DeviceDiscoveryWizard &>(d);
        ProbeProtocolFactory &f = w.probeFactory();
        // The probe functions have to be replaced before Next is clicked, because that click
        // starts the scan.
        f.createRuida = []() -> Protocol * { return new AnsweringBoard; };
        f.modelName = [](Protocol *) { return QStringLiteral("RDC6445G"); };
        f.bedSize = [](Protocol *, float &width, float &height) { width = 600.0f, height = 400.0f; };
        w.show();
        QTest::mouseClick(w.button(QWizard::NextButton), Qt::LeftButton);
        // The rows can be read straight away, since the scan has finished by the time the click
        // returns.
        for (int i = 0; i < w.tvDevices->topLevelItemCount(); ++i)
            rows << w.tvDevices->topLevelItem(i)->text(0);
        w.tvDevices->setCurrentItem(w.tvDevices->topLevelItem(1));
        // With the unsupported row current, Finish must be disabled; going back to the first row
        // enables it for the click below.
        refused = !w.button(QWizard::FinishButton)->isEnabled();
        w.tvDevices->setCurrentItem(w.tvDevices->topLevelItem(0));
        QTest::mouseClick(w.button(QWizard::FinishButton), Qt::LeftButton);
        return w.result();
    });
    dialogs.answer("NewDeviceWizard", int(QDialog::Accepted));
    DevicesDialog dialog;
    dialog.show();
    click(dialog.pbAuto);
    setSerialPortLister({});
    EXPECT_EQ(rows, (QStringList{"Ruida RDC6445G (600mm x 400mm) at A1", "LihuiyuLabs (Not Supported) (0mm x 0mm)"}));
    EXPECT_TRUE(refused);
    ASSERT_EQ(dialog.devices.size(), 4);
    const LaserDevice *added = dialog.devices.last();
    EXPECT_EQ(added->name, "Ruida");
    // The visible name is made of the type and the model that the probe reported.
    EXPECT_EQ(added->displayName, "Ruida RDC6445G");
    EXPECT_EQ(added->connectionTypeId, 1);
    EXPECT_EQ(added->width, 600.0f);
}

TEST_F(DevicesDialogTest, AFirstMachineCountingPerMinuteSwitchesTheUnits)
{
    // Each switched unit moves to the number one above it: 0 to 1, 2 to 3 and 4 to 5. Unit 1
    // counts per minute already and stays. Nothing is set when the machine does not count per
    // minute or when the list already held a device.
    const struct
    {
        bool emptyList;
        bool perMinute;
        int units;
        int expected; // -1: no switch
    } rows[] = {{true, true, 0, 1}, {true, true, 2, 3}, {true, true, 4, 5}, {true, true, 1, 1},
                {true, false, 0, -1}, {false, true, 0, -1}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.units);
        // The devices from SetUp have to go, because the switch applies only to the first machine
        // in the list.
        prefs.clearDevices();
        if (!r.emptyList)
            prefs.devices.append(makeDevice("GRBL", "A"));
        prefs.setDefaultUnits(r.units);
        ScriptedDialogs dialogs;
        DiscoveredDevice found = grbl(300);
        found.perMinuteSpeeds = r.perMinute;
        findsMachine(dialogs, found);
        dialogs.answer("NewDeviceWizard", QDialog::Accepted);
        DevicesDialog dialog;
        dialog.show();
        click(dialog.pbAuto);
        // Keeps its -1 when the device has no Units setting, which is how a row without a switch
        // is recognised.
        int32_t units = -1;
        dialog.devices.last()->getSettingInt("Units", units);
        EXPECT_EQ(units, r.expected);
        if (r.expected >= 0) {
            // It is the machine's display units once it is the current one.
            click(dialog.buttonBox->button(QDialogButtonBox::Ok));
            // prefs.units() follows the current device, so the new one is made current for this
            // check.
            appState().device = prefs.devices.items().last();
            EXPECT_EQ(prefs.units(), r.expected);
            // The pointer leads into the list that the next pass clears, so it must not be left
            // behind.
            appState().device = nullptr;
        }
    }
}

TEST_F(DevicesDialogTest, ImportCommitsFirstThenImportsAndReloads)
{
    QTemporaryDir files;
    LaserDevice *profile = makeDevice("GRBL", "Imported");
    profile->guid = "imported-guid";
    {
        QJsonObject object{{"DeviceList", writeDeviceListJson({profile})}};
        QFile f(files.path() + "/machine.vtdev");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(object).toJson());
    }
    deleteDevice(profile);
    ScriptedDialogs dialogs;
    DevicesDialog dialog;
    dialog.show();
    selectRow(dialog, 0);
    // Not confirmed with OK, yet A must be missing from the preferences after the import, so the
    // import has to write the dialog's pending changes first.
    click(dialog.pbRemove); // committed by the import
    {
        FilePick pick(files.path() + "/machine.vtdev");
        click(dialog.pbImport);
        EXPECT_EQ(pick.requests[0].caption, "Load Device Profile");
        EXPECT_EQ(pick.requests[0].filters, QStringList{"Device Profile (*.vtdev *.vtzip *.vtvendor)"});
    }
    EXPECT_EQ(names(prefs.devices), (QStringList{"U", "B", "Imported"}));
    // The rows are rebuilt from the preferences. B is still the default although its index fell
    // from 2 to 1.
    EXPECT_EQ(rowTexts(dialog), (QStringList{"*B\nGRBL | GCode", "Imported\nGRBL | GCode"}));
    // A single profile is read without a further dialog; the bundle below goes through
    // BundleImportDialog.
    EXPECT_TRUE(dialogs.run().isEmpty());

    QString bundle;
    bool deviceOnly = false;
    dialogs.answer("BundleImportDialog", [&](QDialog &d) {
        bundle = static_cast<BundleImportDialog &>(d).bundlePath();
        deviceOnly = static_cast<BundleImportDialog &>(d).deviceOnly();
        return int(QDialog::Accepted);
    });
    FilePick pick(files.path() + "/settings.vtzip");
    click(dialog.pbImport);
    EXPECT_EQ(bundle, files.path() + "/settings.vtzip");
    EXPECT_TRUE(deviceOnly) << "a device profile from a bundle lists its devices only";
    EXPECT_EQ(dialogs.run(), QList<QByteArray>{"BundleImportDialog"});
}

// A profile that imports nothing says why; the list stays as it was.
TEST_F(DevicesDialogTest, AnImportOfADamagedOrWrongFileSaysWhyNothingCameIn)
{
    QTemporaryDir files;
    // Each text fails at a later stage than a plain reader might expect: broken JSON, no content,
    // valid JSON without DeviceList, and a DeviceList whose entries are not devices.
    const struct
    {
        const char *what;
        QByteArray text;
        const char *why;
    } cases[] = {
        {"cut off", R"({"DeviceList": [{"Name": "GRBL", )", "It is not a device profile: "},
        {"empty", "", "The file is empty."},
        {"no list", R"({"Devices": []})", "It holds no device list."},
        {"nothing usable", R"({"DeviceList": [1, "two"]})", "It holds no device this program can use."},
    };
    DevicesDialog dialog;
    dialog.show();
    const QStringList before = names(prefs.devices);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = files.path() + "/machine.vtdev";
        {
            // The same path serves all the cases, so the file is truncated to leave nothing of a
            // longer text behind.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.text);
        }
        Alerts alerts;
        FilePick pick(path);
        click(dialog.pbImport);
        ASSERT_EQ(alerts.seen.size(), 1);
        EXPECT_EQ(alerts.seen[0].title, "Device Profile Not Imported");
        // Only the start is compared, because for broken JSON a further explanation follows the
        // colon.
        EXPECT_TRUE(alerts.seen[0].text.startsWith("No device was imported from " + QDir::toNativeSeparators(path)
                                                   + ":\n" + c.why))
            << alerts.seen[0].text.toStdString();
        EXPECT_EQ(names(prefs.devices), before);
    }
}

// A galvo profile's settings past the galvo dialog are named at Import with
// the device's own: before, only the device keys were, and a scale of 0 or
// an axis sign of 0 (every mark on one line) came in without a word. A GRBL
// profile has no galvo keys: the same values name nothing.
TEST_F(DevicesDialogTest, AnImportNamesTheGalvoSettingsItHolds)
{
    QTemporaryDir files;
    const QString path = files.path() + "/marker.vtdev";
    for (const char *type : {"JCZFiber", "TVKFiber", "GRBL"}) {
        SCOPED_TRACE(type);
        const bool galvo = QLatin1String(type) != QLatin1String("GRBL");
        // Kept in a variable of its own, since writeProfileFile deletes the profile and the name
        // is needed afterwards.
        const QString name = QLatin1String(type) + QStringLiteral(" marker");
        LaserDevice *profile = makeDevice(QLatin1String(type), name);
        profile->width = profile->height = 110;
        // Both zeros are outside what a galvo can use, and they are written for the GRBL profile
        // too, where they must raise no message.
        profile->settings.insert(QStringLiteral("Galvo_2_Scale"), 0);
        profile->settings.insert(QStringLiteral("Galvo_1_Sign"), 0);
        ASSERT_TRUE(writeProfileFile(profile, path));
        DevicesDialog dialog;
        dialog.show();
        Alerts alerts;
        FilePick pick(path);
        click(dialog.pbImport);
        // The device is imported despite such values; the message tells about them and does not
        // refuse the profile.
        ASSERT_EQ(names(prefs.devices).last(), name);
        if (!galvo) {
            EXPECT_TRUE(alerts.seen.isEmpty());
            continue;
        }
        ASSERT_EQ(alerts.seen.size(), 1);
        EXPECT_EQ(alerts.seen[0].title, "Device Profile Values Held");
        // Split into lines so that each value can be looked for on its own, wherever it stands in
        // the message.
        const QStringList lines = alerts.seen[0].text.split(QLatin1Char('\n'));
        EXPECT_TRUE(lines.contains("Galvo_2_Scale 0 is outside 0.01 to 1.99: it is 0.01")) << alerts.seen[0].text.toStdString();
        EXPECT_TRUE(lines.contains("Galvo_1_Sign 0 is neither -1 nor 1: it is 1")) << alerts.seen[0].text.toStdString();
        // What the device keeps is what the file said; the protocol holds it on reading.
        EXPECT_EQ(prefs.devices.items().last()->settings.value(QStringLiteral("Galvo_2_Scale")).toDouble(), 0.0);
    }
}

TEST_F(DevicesDialogTest, F1OpensTheTopicAndImportPreferencesShowsOnlyWithoutKnownDevices)
{
    QStringList opened;
    // Catches the address instead of opening a browser. Returning true reports success to the
    // caller.
    setDesktopUrlOpener([&](const QUrl &url) {
        opened << url.toString();
        return true;
    });
    {
        DevicesDialog dialog;
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_F1);
        EXPECT_EQ(opened.size(), 1);
        // Asking for help must leave the dialog open.
        EXPECT_TRUE(dialog.isVisible());
    }
    setDesktopUrlOpener({});
    prefs.clearDevices();
    prefs.devices.append(makeDevice("FutureLaser", "U"));
    DevicesDialog dialog;
    // isVisibleTo tells whether the button would be seen if the dialog were shown, so no show() is
    // needed. The list does hold a device, but one of an unknown type, which counts as having
    // none.
    EXPECT_TRUE(dialog.pbImportPrefs->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.lvDevices->count(), 0);
}

TEST_F(DevicesDialogTest, TheBridgeFindsADeviceAndExportHandsOverTheSelectedOne)
{
    ScriptedDialogs dialogs;
    dialogs.answer("BridgeDiscoveryWizard", [](QDialog &d) {
        static_cast<BridgeDiscoveryWizard &>(d).setFoundDevice({"GRBL", "10.0.0.9", 600, 400, "Bridge laser", 4});
        return int(QDialog::Accepted);
    });
    dialogs.answer("NewDeviceWizard", [](QDialog &d) {
        auto &w = static_cast<NewDeviceWizard &>(d);
        // A device found by the bridge enters the wizard at the same page as a GRBL machine from
        // Find My Laser, with its values already filled in.
        EXPECT_EQ(w.startId(), 5);
        EXPECT_FALSE(w.applyTypeDefaults);
        EXPECT_TRUE(w.setup().originRear && w.setup().homeOnStartup);
        EXPECT_FALSE(w.setup().deviceText1.isEmpty());
        return int(QDialog::Accepted);
    });
    DevicesDialog dialog;
    dialog.show();
    click(dialog.pbBridge);
    ASSERT_EQ(dialog.devices.size(), 4);
    // Row 2 is the new device at index 3. The preset rear origin shows up in its summary as "rear
    // left".
    selectRow(dialog, 2);
    EXPECT_EQ(dialog.lblSummary->text(), "GRBL - Vantor Bridge : 10.0.0.9");
    EXPECT_EQ(dialog.lblSummary2->text(), "600mm x 400mm, origin at rear left, home on startup");

    LaserDevice *exported = nullptr;
    // Starts as true so that the false expected below must have come from the export dialog.
    bool vendor = true;
    dialogs.answer("BundleExportDialog", [&](QDialog &d) {
        exported = static_cast<BundleExportDialog &>(d).device();
        vendor = static_cast<BundleExportDialog &>(d).vendor();
        return int(QDialog::Rejected); // OK would ask where to write the bundle
    });
    click(dialog.pbExport);
    // The export gets the selected device object itself, the one in the dialog's list.
    EXPECT_EQ(exported, dialog.devices.last());
    EXPECT_FALSE(vendor);
    // A cancelled bridge search adds nothing.
    dialogs.answer("BridgeDiscoveryWizard", QDialog::Rejected);
    click(dialog.pbBridge);
    EXPECT_EQ(dialog.devices.size(), 4);
}

TEST(DeviceRows, DarkThemeIconsInvertTheirLightness)
{
    // One pixel for each case: white and black, which must change places, and one with an alpha of
    // 5 that is too faint to be inverted.
    QImage image(3, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 255, 255, 255));
    image.setPixel(1, 0, qRgba(0, 0, 0, 255));
    image.setPixel(2, 0, qRgba(10, 20, 30, 5));
    // A pixmap may hand its image back in another format, so it is converted before exact pixel
    // values are compared.
    const QImage out = invertPixmapLightness(QPixmap::fromImage(image)).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(out.pixel(0, 0), qRgba(0, 0, 0, 255));
    EXPECT_EQ(out.pixel(1, 0), qRgba(255, 255, 255, 255));
    EXPECT_EQ(qAlpha(out.pixel(2, 0)), 5); // nearly transparent: left alone
    // Inverted, the red of 10 would come out far above 128. The loose limit leaves room for the
    // rounding that colours suffer at so low an alpha.
    EXPECT_LT(qRed(out.pixel(2, 0)), 128);
}
