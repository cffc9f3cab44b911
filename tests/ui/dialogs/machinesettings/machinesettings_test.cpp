// The machine settings dialog against the recording protocol with a GRBL-like
// table (groups, a register with two bit fields, a choice with raw values 5,
// 7 and 9, read-only text, a vendor group with a sub-group), driven through
// its grid's editors and buttons, the boxes' and file dialogs' seams and the
// dialog factory's scripted answers.

#include "ui/dialogs/machinesettings/machinesettings.h"

#include "app/core/appstate.h"
#include "app/core/settingsfolders.h"
#include "model/document/appprefs.h"
#include "model/document/backuphandler.h"
#include "model/document/laserdevice.h"
#include "tests/fakes/recordingconnection.h"
#include "tests/fakes/recordingprotocol.h"
#include "tests/support/settingsfolderguard.h"
#include "tests/support/testfiles.h"
#include "tests/ui/mainwindow/windowprobes.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/backups/backupbrowser.h"
#include "ui/dialogs/devices/calibrateaxis.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/dialogs/machinesettings/propertygrid.h"
#include "ui/machine/keyboardmodifiers.h"

#include "ui_machinesettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

using T = ControllerSettingType;

// Builds a table of settings and matching values, hands both to a recording protocol and works the
// dialog with clicks and keys. The fixture swaps in its own preferences, device, alert answers,
// file dialog answers and modifier keys, and keeps what the dialog asked and wrote for the tests
// to compare. A typical test opens the dialog, which reads the controller, edits a row, presses a
// button, then checks the status text, the recorded calls and the backup folder. The device's GUID
// decides where backups go. Two tests work the property grid or the bare form without a
// controller.
constexpr int32_t kStatusMask = 10;
// A field's key holds its register in the upper 16 bits and the bit's index below: register 10
// gives 10 * 65536 = 0xa0000 for bit 0.
const int32_t kBit0 = controllerFieldKey(10, 0); // 0xa0000
const int32_t kBit1 = controllerFieldKey(10, 1); // 0xa0001
// Key 0 is a real setting here, so an ID that cannot be parsed must not quietly turn into 0.
constexpr int32_t kPulse = 0, kRate = 110, kMode = 32, kFirmware = 900, kUnreported = 200, kSteps = 300;

// The order of the entries is the layout: a group takes the rows after it until the next group,
// and the sub-group goes inside the vendor group before it. "Homing" has no rows of its own. The
// limits 1.9 and 255.7 on a whole-number setting let a test tell truncation from rounding.
QList<ControllerSetting> grblLikeTable()
{
    return {
        makeFlagSetting(kTopGroupKey, "General config", T::Group),
        makeNumberSetting(kPulse, "Step pulse time", T::Int, 1.9, 255.7, 0),
        makeNumberSetting(kStatusMask, "Status report", T::Int, 0, 3, 0),
        makeFlagSetting(kBit0, "Report machine position", T::Bool),
        makeFlagSetting(kBit1, "Report buffer state", T::Bool),
        makeNumberSetting(kRate, "X max rate", T::Double, 0, 100000, 3),
        makeChoiceSetting(kMode, "Laser mode", {{5, "Off"}, {7, "On"}, {9, "Auto"}}),
        makeFlagSetting(kFirmware, "Firmware", T::Text),
        makeNumberSetting(kUnreported, "Not reported", T::Int, 0, 10, 0),
        makeFlagSetting(kTopGroupKey, "Homing", T::Group),
        makeFlagSetting(kVendorGroupKey, "Vendor Settings", T::Group),
        makeFlagSetting(kSubGroupKey, "X Axis Settings", T::Group),
        makeNumberSetting(kSteps, "X steps", T::Double, 1, 1000, 2),
    };
}

// Gives a value to each setting of the table but kUnreported, which therefore gets no row.
MachineSettingValues grblLikeValues()
{
    MachineSettingValues v;
    // The register and its bits agree: 3 is binary 11, so both bits are true. The mode is the raw
    // value 7, not the option's index 1.
    v.values = {{kPulse, 10},         {kStatusMask, 3},  {kBit0, true},         {kBit1, true},
                {kRate, 5000.0},       {kMode, 7},        {kFirmware, "1.1h"},   {kSteps, 80.0}};
    return v;
}

// A file that cannot be opened or parsed gives an empty object, so a comparison in the test fails
// instead of the helper.
QJsonObject readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The default name equals the recording protocol's own, which a file needs in order to load. An
// empty name leaves the key out altogether, which is a different case from a wrong name.
QString settingsFile(const QJsonArray &settings, const QString &name = QStringLiteral("Recording"))
{
    QJsonObject root{{"Settings", settings}};
    if (!name.isEmpty())
        root.insert("Name", name);
    return QString::fromUtf8(QJsonDocument(root).toJson());
}

// The value keeps its JSON type, since a load judges number, bool, text and null differently. The
// ID is text and is read as hexadecimal.
QJsonObject entry(const char *id, const char *desc, const QJsonValue &value)
{
    return {{"ID", id}, {"Desc", desc}, {"Value", value}};
}

// Each test gets fresh preferences, device, connection and protocol, installed in the
// application's global state for as long as the test runs. The alert, file dialog and modifier
// hooks lead back into the fixture's members, so a test scripts them by setting those members.
class MachineSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pointers are kept before they are replaced, since the global state outlives this
        // fixture and TearDown has to put them back.
        savedPrefs = appState().prefs;
        savedDevice = appState().device;
        appState().prefs = &prefs;
        appState().device = &device;
        // The GUID names the backup folder; tests clear it to see the dialog work without backups.
        device.guid = QStringLiteral("GUID-1");
        // A successful write reconnects through this connection, which counts the discards and
        // starts.
        protocol.connection = &connection;
        protocol.settingsLayout = grblLikeTable();
        protocol.settingsRead = grblLikeValues();
        // A box with no scripted answer gets 1, which is No, so a test that expects no question
        // still goes on and can find the box in the list.
        setAlertHandler([this](const AlertBoxRequest &box) {
            boxes << box;
            return answers.isEmpty() ? 1 : answers.takeFirst();
        });
        // The member is looked up at each call, so a test may change the held keys between two
        // openings.
        setKeyboardModifiersReader([this] { return held; });
        // This flag belongs to the class and outlives a dialog, so a Yes given in one test would
        // otherwise silence the question in the next.
        MachineSettings::setVendorWarningArmed(true);
    }
    void TearDown() override
    {
        // The dialog goes first, while the preferences, device and hooks it was opened with are
        // still in place.
        dialog.reset();
        // The handlers capture this fixture and have to be gone before it is destroyed.
        setAlertHandler({});
        setFileDialogHandler({});
        setKeyboardModifiersReader({});
        MachineSettings::setVendorWarningArmed(true);
        appState().prefs = savedPrefs;
        appState().device = savedDevice;
    }

    // Opened as the window's action does; the first read runs on its own.
    MachineSettings &open(Protocol *p)
    {
        // When a dialog is already open, the new one is constructed before the assignment destroys
        // the old one.
        dialog = std::make_unique<MachineSettings>(nullptr, p);
        dialog->show();
        // Gives the event loop a turn; the tests rely on the first read being finished when this
        // returns.
        QCoreApplication::processEvents();
        return *dialog;
    }
    MachineSettings &open() { return open(&protocol); }
    Ui::MachineSettings &form() { return *dialog->form(); }
    PropertyGrid &grid() { return *form().widget; }
    // Null for a key without a row, such as a setting the controller did not report.
    QTreeWidgetItem *row(int32_t key) { return dialog->propertyOf(key); }

    // A click on the row's value, which opens its editor.
    QWidget *editorOf(QTreeWidgetItem *item)
    {
        // The row is brought into view first, because the click below goes to a position in the
        // viewport.
        grid().scrollToItem(item);
        const QRect r = grid().visualItemRect(item);
        // Column 1 holds the values. Five pixels in from its left edge lands on the value and not
        // on the name.
        QTest::mouseClick(grid().viewport(), Qt::LeftButton, {},
                          QPoint(grid().columnViewportPosition(1) + 5, r.center().y()));
        // Null when the row has no editor, as for read-only text; callers cast the result to the
        // box they expect.
        return grid().editor();
    }
    // Replaces the whole content: Ctrl+A selects the old text, the typed text overwrites it and
    // Return commits the edit.
    void type(QWidget *box, const QString &text)
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // The titles in the order the boxes came up, so one comparison checks both which questions
    // were asked and how many.
    QStringList titles() const
    {
        QStringList out;
        for (const AlertBoxRequest &b : boxes)
            out << b.title;
        return out;
    }
    // The file names start with date and time, so sorting by name lists the oldest backup first. A
    // folder that does not exist gives an empty list.
    QStringList backups() const
    {
        return QDir(machineSettingsFolder("GUID-1")).entryList({"*.vtset"}, QDir::Files, QDir::Name);
    }
    // Answers the next file dialog with a path, and keeps what it was asked.
    void chooseFile(const QString &path)
    {
        // The handler stays installed until another call replaces it or TearDown removes it, so
        // each file dialog in between gets the same path.
        setFileDialogHandler([this, path](const FileDialogRequest &request, int &) {
            asked << request;
            // An empty list is what a cancelled file dialog returns.
            return path.isEmpty() ? QStringList() : QStringList{path};
        });
    }
    QString writeFile(const char *name, const QString &text)
    {
        const QString path = dir.filePath(name);
        writeTestFile(path, text.toUtf8());
        return path;
    }

    // Declared before the settings folder below, which is built from its path and so has to be
    // destroyed before it.
    QTemporaryDir dir;
    ScopedSettingsFolder folder{dir.path()};
    AppPrefs prefs;
    LaserDevice device;
    RecordingConnection connection;
    RecordingProtocol protocol;
    // Declared after the protocol and the connection, so that even without TearDown the dialog
    // would be destroyed before them.
    std::unique_ptr<MachineSettings> dialog;
    // Each box shown so far, in order. Tests clear the list between cases.
    QList<AlertBoxRequest> boxes;
    QList<int> answers; // 0 Yes, 1 No; No once they run out
    // The requests file dialogs made, kept so that caption, filters and mode can be checked.
    QList<FileDialogRequest> asked;
    Qt::KeyboardModifiers held = Qt::NoModifier;
    AppPrefs *savedPrefs = nullptr;
    LaserDevice *savedDevice = nullptr;
};

} // namespace

// Checks the bare form against fixed texts, positions and button states, without a controller and
// without showing the dialog.
TEST_F(MachineSettingsTest, TheForm)
{
    // Constructed but not shown, so the states below are those of the form before an opening has
    // changed them.
    MachineSettings d(nullptr, nullptr);
    Ui::MachineSettings &f = *d.form();
    EXPECT_EQ(d.objectName(), "MachineSettings");
    EXPECT_EQ(d.size(), QSize(485, 605));
    EXPECT_EQ(d.windowTitle(), "Machine Settings");
    EXPECT_FALSE(d.windowFlags() & Qt::WindowContextHelpButtonHint);
    // The row and column are the button's cell in the grid layout: two rows of three buttons,
    // starting at column 1.
    const struct
    {
        QPushButton *button;
        const char *text, *tip;
        int row, column;
    } buttons[] = {
        {f.pbSave, "Save to File", "Save settings to disk", 0, 1},
        {f.pbCalibrate, "Calibrate Axis", "Adjust axis step lengths automatically", 0, 2},
        {f.pbRead, "Read", "Read settings from the controller", 0, 3},
        {f.pbLoad, "Load from File", "Load settings from a saved file", 1, 1},
        {f.pbLoadBackup, "Load from Backup", "", 1, 2},
        {f.pbWrite, "Write", "Write settings to the controller", 1, 3},
    };
    for (const auto &b : buttons) {
        SCOPED_TRACE(b.text);
        EXPECT_EQ(b.button->text(), b.text);
        EXPECT_EQ(b.button->toolTip(), b.tip);
        int row = -1, column = -1, rs = 0, cs = 0;
        // The layout is asked by item index, so the button is first turned into its index.
        f.gridLayout->getItemPosition(f.gridLayout->indexOf(b.button), &row, &column, &rs, &cs);
        EXPECT_EQ(row, b.row);
        EXPECT_EQ(column, b.column);
    }
    EXPECT_EQ(f.verticalLayout->itemAt(0)->widget(), f.widget);
    // The property grid takes the extra height when the window grows, while the rows below keep
    // theirs.
    EXPECT_EQ(f.verticalLayout->stretch(0), 1);
    EXPECT_EQ(f.verticalLayout->itemAt(1)->widget(), f.lblStatus);
    EXPECT_EQ(f.verticalLayout->itemAt(2)->layout(), f.gridLayout);
    EXPECT_EQ(f.verticalLayout->itemAt(3)->widget(), f.buttonBox);
    EXPECT_EQ(f.buttonBox->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_TRUE(f.lblStatus->text().isEmpty());
    // Load starts enabled and Save does not. An opening that brings no values then disables Load
    // as well.
    EXPECT_TRUE(f.pbLoad->isEnabled());
    EXPECT_FALSE(f.pbSave->isEnabled());
    EXPECT_FALSE(f.widget->rootIsDecorated());
    EXPECT_EQ(f.widget->columnCount(), 2);
    // Tab goes from Calibrate to Read and then down to Write, not row by row through the buttons.
    EXPECT_EQ(f.pbCalibrate->nextInFocusChain(), f.pbRead);
    EXPECT_EQ(f.pbRead->nextInFocusChain(), f.pbWrite);
}

// Follows one successful read through the status line, the tree, the editors' limits and the
// stored values.
TEST_F(MachineSettingsTest, OpeningReadsTheControllerWithoutAClick)
{
    open();
    // take() hands over the calls recorded so far and empties the record, so a later take() shows
    // just what came after.
    EXPECT_EQ(protocol.take(), QStringList{"readMachineSettings()"});
    EXPECT_EQ(form().lblStatus->text(), "Controller settings read successfully");
    EXPECT_TRUE(form().pbSave->isEnabled());
    EXPECT_TRUE(form().pbLoad->isEnabled());
    EXPECT_TRUE(form().pbLoadBackup->isEnabled());

    // The tree: the groups on top, even the empty one; rows without a value
    // left out; the vendor sub-group inside the vendor group.
    ASSERT_EQ(grid().topLevelItemCount(), 3);
    // The children are turned into "name=value" texts, which checks order, names and shown values
    // in one comparison.
    QTreeWidgetItem *general = grid().topLevelItem(0);
    EXPECT_EQ(general->text(0), "General config");
    QStringList names;
    for (int i = 0; i < general->childCount(); ++i)
        names << general->child(i)->text(0) + "=" + general->child(i)->text(1);
    // The rate is formatted with the user's locale and the table's 3 decimals, so the expected
    // text is built the same way. The mode's raw value 7 shows as its option name "On", and "Not
    // reported" is missing.
    EXPECT_EQ(names, (QStringList{"Step pulse time=10", "Status report=3", "Report machine position=True",
                                  "Report buffer state=True", "X max rate=" + QLocale().toString(5000.0, 'f', 3), "Laser mode=On",
                                  "Firmware=1.1h"}));
    // A group with no rows still appears, as it comes from the table and not from the values.
    EXPECT_EQ(grid().topLevelItem(1)->text(0), "Homing");
    EXPECT_EQ(grid().topLevelItem(1)->childCount(), 0);
    QTreeWidgetItem *vendor = grid().topLevelItem(2);
    // The vendor group can be found by its key, which later tests use to reach it.
    EXPECT_EQ(vendor, row(kVendorGroupKey));
    ASSERT_EQ(vendor->childCount(), 1);
    EXPECT_EQ(vendor->child(0)->text(0), "X Axis Settings");
    EXPECT_EQ(vendor->child(0)->child(0), row(kSteps));
    // The table describes this setting, but no value was read for it, so it has no row.
    EXPECT_EQ(row(kUnreported), nullptr);
    EXPECT_TRUE(general->isExpanded());
    // The vendor group starts closed while the general one starts open; opening it by hand first
    // asks a question.
    EXPECT_FALSE(vendor->isExpanded());

    // The editors' ranges come from the table, the integer ones truncated.
    auto *pulse = qobject_cast<QSpinBox *>(editorOf(row(kPulse)));
    ASSERT_NE(pulse, nullptr);
    // 1.9 becomes 1 and 255.7 becomes 255; rounding would have given 2 and 256.
    EXPECT_EQ(pulse->minimum(), 1);
    EXPECT_EQ(pulse->maximum(), 255);
    EXPECT_EQ(pulse->singleStep(), 1);
    auto *rate = qobject_cast<QDoubleSpinBox *>(editorOf(row(kRate)));
    ASSERT_NE(rate, nullptr);
    // The last argument of the table entry sets the decimals, here 3 for the rate.
    EXPECT_EQ(rate->decimals(), 3);
    EXPECT_EQ(rate->maximum(), 100000.0);
    EXPECT_EQ(rate->singleStep(), 1.0);
    auto *mode = qobject_cast<QComboBox *>(editorOf(row(kMode)));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->count(), 3);
    // The current option is found by the raw value 7, the second entry, not by using 7 as an
    // index.
    EXPECT_EQ(mode->currentText(), "On");
    // Building the grid marked nothing.
    EXPECT_FALSE(dialog->isChanged(kPulse));
    // The snapshot holds the values as last read and is the basis for deciding what has changed.
    EXPECT_EQ(dialog->snapshot().values, grblLikeValues().values);
}

// Three ways to end up without values: the read fails, the controller's table is empty, or there
// is no protocol at all. Each leaves an empty grid and nothing to save, load or write.
TEST_F(MachineSettingsTest, AReadThatBringsNothingSaysWhy)
{
    // With a protocol attached, "answers" decides whether a read succeeds and "layout" whether the
    // table has entries.
    const struct
    {
        const char *what;
        bool protocolAttached, answers, layout;
        const char *status;
    } cases[] = {
        {"no machine", true, false, true, "Communication with controller failed"},
        {"no table", true, true, false, "No controller settings returned"},
        {"no protocol", false, true, true, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // An empty optional makes the recording protocol's read fail, which differs from a read
        // that succeeds with no rows.
        if (!c.answers)
            protocol.settingsRead.reset();
        else
            protocol.settingsRead = grblLikeValues();
        protocol.settingsLayout = c.layout ? grblLikeTable() : QList<ControllerSetting>();
        open(c.protocolAttached ? &protocol : nullptr);
        EXPECT_EQ(form().lblStatus->text(), c.status);
        EXPECT_FALSE(form().pbSave->isEnabled());
        // Loading needs values to compare a file against, so both load buttons are off as well.
        EXPECT_FALSE(form().pbLoad->isEnabled());
        EXPECT_FALSE(form().pbLoadBackup->isEnabled());
        // The read made by the opening is taken out of the record first, so that the check after
        // the click sees just what Write did.
        EXPECT_EQ(grid().topLevelItemCount(), 0);
        // Write with nothing read: no write, and no backup of nothing.
        protocol.take();
        QTest::mouseClick(form().pbWrite, Qt::LeftButton);
        EXPECT_TRUE(protocol.take().isEmpty());
        // The reason for the failed read stays visible; Write does not replace it with a text of
        // its own.
        EXPECT_EQ(form().lblStatus->text(), c.status);
    }
    // Checked after the three cases together, as they share one backup folder.
    EXPECT_TRUE(backups().isEmpty());
}

// Follows edits through four presses of Write or OK: a written change, nothing to write, a
// refusal, and a retry through the closing question.
TEST_F(MachineSettingsTest, AChangedBitIsWrittenWithItsRegisterAfterABackupOfTheValuesAsRead)
{
    open();
    auto *box = qobject_cast<QCheckBox *>(editorOf(row(kBit1)));
    ASSERT_NE(box, nullptr);
    // Space toggles the box, so the bit goes from the true that was read to false.
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_EQ(form().lblStatus->text(), "Controller settings changed");
    EXPECT_TRUE(dialog->isChanged(kBit1));
    // The edit goes into the dialog's current values at once, before anything is written.
    EXPECT_EQ(dialog->values().values.value(kBit1), QVariant(false));

    QTest::mouseClick(form().pbWrite, Qt::LeftButton);
    ASSERT_EQ(protocol.settingsWritten.size(), 1);
    // A bit does not travel alone: its register 10 goes along with the 3 that was read, while the
    // bit itself carries the new value. Unchanged settings such as the rate stay out.
    EXPECT_EQ(protocol.settingsWritten[0].values, (QMap<int32_t, QVariant>{{kBit1, false}, {kStatusMask, 3}}));
    EXPECT_EQ(form().lblStatus->text(), "Controller settings written successfully, reconnecting");
    // A successful write makes the written values the new basis, so the mark goes away and the
    // snapshot takes over the false.
    EXPECT_FALSE(dialog->isChanged(kBit1));
    EXPECT_EQ(dialog->snapshot().values.value(kBit1), QVariant(false));
    // One discard and one start make up the reconnect that the status text announces.
    EXPECT_EQ(connection.discards, 1);
    EXPECT_EQ(connection.starts, 1);

    // The backup holds the controller's values from before the write.
    ASSERT_EQ(backups().size(), 1);
    // The backup is found through the device's GUID, the same one set in SetUp.
    const QJsonObject backup = readJson(machineSettingsFolder("GUID-1") + "/" + backups()[0]);
    EXPECT_EQ(backup.value("Name").toString(), "Recording");
    bool found = false;
    // Entries are looked up by their hexadecimal ID, and the flag makes the test fail if the bit
    // is not in the backup at all.
    for (const QJsonValue &e : backup.value("Settings").toArray())
        if (e.toObject().value("ID").toString() == "0xa0001") {
            found = true;
            // Still true, although the controller now holds false: the backup contains the
            // snapshot and not the edited values.
            EXPECT_EQ(e.toObject().value("Value"), QJsonValue(true));
        }
    EXPECT_TRUE(found);

    // Nothing changed: said, with no backup, no write and no reconnect.
    QTest::mouseClick(form().pbWrite, Qt::LeftButton);
    EXPECT_EQ(form().lblStatus->text(), "No settings have changed, nothing was written");
    // The counters stay at their values from the first write, which shows that the second click
    // stopped before the backup.
    EXPECT_EQ(protocol.settingsWritten.size(), 1);
    EXPECT_EQ(connection.discards, 1);
    EXPECT_EQ(connection.starts, 1);
    EXPECT_EQ(backups().size(), 1);

    // A refused write keeps the edit marked, so OK asks, and Yes writes again.
    type(editorOf(row(kRate)), "6000");
    EXPECT_TRUE(dialog->isChanged(kRate));
    // From here on the protocol refuses writes, until the answer is set back below.
    protocol.writeSettingsAnswer = false;
    QTest::mouseClick(form().pbWrite, Qt::LeftButton);
    EXPECT_EQ(form().lblStatus->text(), "Controller settings failed to write");
    EXPECT_TRUE(dialog->isChanged(kRate));
    // A refused write does not reconnect, so the count stays at 1.
    EXPECT_EQ(connection.starts, 1);
    protocol.writeSettingsAnswer = true;
    // Index 0 is Yes. The question comes up because the rate is still marked after the refusal.
    answers = {0};
    QTest::mouseClick(form().buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    ASSERT_EQ(titles(), QStringList{"Settings have changed"});
    EXPECT_EQ(boxes[0].text, "One or more of the loaded settings are different than those in your "
                             "controller.\nWould you like to write the new settings?");
    EXPECT_TRUE(boxes[0].yesNo);
    // Index 1 is No, so pressing Return by habit writes nothing.
    EXPECT_EQ(boxes[0].defaultIndex, 1);
    // Just the rate is sent. The bit from the first write is part of the new basis and is not sent
    // again.
    EXPECT_EQ(protocol.settingsWritten.last().values, (QMap<int32_t, QVariant>{{kRate, 6000.0}}));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

// Yes to the closing question writes as Write does: a refused write keeps
// the dialog open with Write's failure text and the edit still marked, and
// the user tries again or cancels without writing.
TEST_F(MachineSettingsTest, AYesWhoseWriteFailsKeepsTheDialogOpen)
{
    // Both passes start with a refused write; the first then succeeds on a second OK, the second
    // leaves through Cancel.
    for (const bool retry : {true, false}) {
        SCOPED_TRACE(retry ? "retry" : "cancel");
        boxes.clear();
        protocol.settingsWritten.clear();
        // A negative size stands for "nothing stored", so a later positive value proves that the
        // dialog has closed and saved its geometry.
        prefs.machineSettingsSizeX = -1.0f;
        open();
        const double rate = retry ? 6000.0 : 6500.0; // the controller holds the first after its write
        type(editorOf(row(kRate)), QString::number(rate));
        protocol.writeSettingsAnswer = false;
        // One Yes for the closing question. The list is used up by it, so the retry has to add
        // another.
        answers = {0};
        QTest::mouseClick(form().buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        EXPECT_EQ(titles(), QStringList{"Settings have changed"});
        ASSERT_EQ(protocol.settingsWritten.size(), 1);
        // The user's Yes does not close the dialog by itself; closing depends on the write's
        // result.
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(form().lblStatus->text(), "Controller settings failed to write");
        EXPECT_TRUE(dialog->isChanged(kRate));
        EXPECT_EQ(prefs.machineSettingsSizeX, -1.0f); // not closed, so nothing stored

        if (retry) {
            protocol.writeSettingsAnswer = true;
            // OK asks again on the retry, because the edit is still unsaved.
            answers = {0};
            QTest::mouseClick(form().buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
            ASSERT_EQ(protocol.settingsWritten.size(), 2);
            EXPECT_EQ(protocol.settingsWritten[1].values, (QMap<int32_t, QVariant>{{kRate, rate}}));
            EXPECT_EQ(dialog->result(), QDialog::Accepted);
        } else {
            QTest::mouseClick(form().buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
            // Still the one refused attempt: Cancel leaves without trying again.
            EXPECT_EQ(protocol.settingsWritten.size(), 1);
            EXPECT_EQ(dialog->result(), QDialog::Rejected);
            EXPECT_EQ(boxes.size(), 1); // Cancel asks nothing
        }
        EXPECT_FALSE(dialog->isVisible());
        // Both ways of closing store the window size, accepted or not.
        EXPECT_GT(prefs.machineSettingsSizeX, 0.0f);
    }
}

// Covers how values of different kinds reach the dialog: choices by raw value, text not at all,
// and edits lost through Read or Cancel.
TEST_F(MachineSettingsTest, ChoicesTextAndStringsFollowTheirRules)
{
    open();
    // A choice stores the chosen option's raw value.
    auto *mode = qobject_cast<QComboBox *>(editorOf(row(kMode)));
    ASSERT_NE(mode, nullptr);
    mode->setFocus();
    // One step down goes from index 1, "On", to index 2, "Auto".
    QTest::keyClick(mode, Qt::Key_Down);
    EXPECT_EQ(mode->currentText(), "Auto");
    // The stored value is 9, the option's raw value, and not its index 2.
    EXPECT_EQ(dialog->values().values.value(kMode), QVariant(9));

    // Read-only text has no editor, and no string ever marks a setting.
    EXPECT_EQ(editorOf(row(kFirmware)), nullptr);
    dialog->valueChanged(row(kFirmware), QStringLiteral("2.0"));
    dialog->valueChanged(row(kPulse), QStringLiteral("12"));
    // The slot is called directly with strings, past the grid. Neither the text setting nor the
    // numeric one takes them, even though "12" would convert to a number.
    EXPECT_FALSE(dialog->isChanged(kFirmware));
    EXPECT_FALSE(dialog->isChanged(kPulse));
    EXPECT_EQ(dialog->values().values.value(kFirmware), QVariant("1.1h"));

    // A read drops the edits.
    QTest::mouseClick(form().pbRead, Qt::LeftButton);
    EXPECT_FALSE(dialog->isChanged(kMode));
    // The mode is back at the 7 the controller reported, not at the chosen 9.
    EXPECT_EQ(dialog->values().values.value(kMode), QVariant(7));

    // Cancel closes without asking.
    type(editorOf(row(kPulse)), "20");
    EXPECT_TRUE(dialog->isChanged(kPulse));
    QTest::mouseClick(form().buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    // Cancel discards a marked edit without the question that OK would ask.
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(protocol.settingsWritten.isEmpty());
}

// Checks a saved file as data and as text, then a save that fails and one that is cancelled.
TEST_F(MachineSettingsTest, SavedFilesHoldTheShownValuesInTheirFormat)
{
    // A raw value no option has: the first option shows, the file says null.
    protocol.settingsRead->values.insert(kMode, 6);
    open();
    // The raw value 6 matches none of 5, 7 and 9, so the row falls back to showing its first
    // option.
    EXPECT_EQ(row(kMode)->text(1), "Off");
    type(editorOf(row(kPulse)), "12");

    const QString path = dir.filePath("out/shop.vtset");
    // The folder is made by the test, since a save into a missing folder fails, as the case
    // further down shows.
    QDir().mkpath(dir.filePath("out"));
    chooseFile(path);
    QTest::mouseClick(form().pbSave, Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].caption, "Save Machine Settings");
    EXPECT_EQ(asked[0].filters, QStringList{"Machine Settings (*.vtset)"});
    EXPECT_EQ(asked[0].mode, int(FileDialogSaveFile));
    EXPECT_EQ(asked[0].defaultExtension, "vtset");
    // The folder of the saved file is remembered, not the file itself.
    EXPECT_EQ(prefs.lastMachineSettingsPath, dir.filePath("out"));

    // Written by hand from the format: the values as shown, edits included,
    // in table order, without groups, text rows or rows without a value.
    const QJsonArray expected{
        entry("0x0", "Step pulse time", 12),
        entry("0xa", "Status report", 3),
        entry("0xa0000", "Report machine position", true),
        entry("0xa0001", "Report buffer state", true),
        entry("0x6e", "X max rate", 5000),
        entry("0x20", "Laser mode", QJsonValue::Null),
        entry("0x12c", "X steps", 80),
    };
    // Comparing the whole object also proves what is absent: no groups, no firmware text and no
    // unreported setting. The pulse is the edited 12, not the 10 that was read.
    EXPECT_EQ(readJson(path), (QJsonObject{{"Name", "Recording"}, {"Settings", expected}}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The text is compared too, because parsing hides the layout: four spaces of indent and the
    // keys in alphabetical order, "Desc" before "ID" before "Value".
    EXPECT_TRUE(text.startsWith("{\n    \"Name\": \"Recording\",\n    \"Settings\": [\n        {\n"
                                "            \"Desc\": \"Step pulse time\",\n            \"ID\": \"0x0\",\n"
                                "            \"Value\": 12\n        },\n"))
        << text.constData();

    // A file that cannot be written says so, and the old folder stays.
    chooseFile(dir.filePath("missing/folder/x.vtset"));
    // The same button, now with a path whose folder does not exist.
    QTest::mouseClick(form().pbSave, Qt::LeftButton);
    ASSERT_EQ(titles(), QStringList{"Save Failed"});
    EXPECT_TRUE(boxes[0].text.contains("missing/folder/x.vtset"));
    // Only a save that worked moves the remembered folder.
    EXPECT_EQ(prefs.lastMachineSettingsPath, dir.filePath("out"));

    // A cancelled dialog writes nothing.
    chooseFile(QString());
    QTest::mouseClick(form().pbSave, Qt::LeftButton);
    // Still the one box from the failed save; cancelling is not reported as an error.
    EXPECT_EQ(boxes.size(), 1);
}

// Loads one file that mixes usable entries with several kinds of unusable ones, and checks the
// marks, the values, the log and the summary box.
TEST_F(MachineSettingsTest, ALoadedFileMarksOnlyWhatDiffersFromAFreshRead)
{
    protocol.settingsRead->values.insert(0x3e7, 4); // reported, but in no row
    open();
    type(editorOf(row(kPulse)), "50"); // dropped by the load's read
    // Created before the load so that it catches the lines the load logs.
    DebugLines log;
    // The entries pair each reason for passing something over with a setting that stays unchanged.
    // Three usable entries differ from the controller: the rate, the mode and bit 0.
    const QString path = writeFile(
        "load.vtset",
        settingsFile({
            entry("0x0", "Step pulse time", 10),            // as the controller: not marked
            entry("0x6e", "X max rate", 7500.5),             // differs
            entry("20", "Laser mode", "Auto"),               // hex without 0x, by option name
            entry("0xa0001", "Report buffer state", 1),      // not bool
            entry("0xa", "Status report", true),             // not numeric
            entry("0xa0000", "Report machine position", false),
            entry("zz", "Broken id", 5),                     // no setting 0 from this
            entry("0xc8", "Not reported", 4),                // no value: skipped
            entry("0x3e7", "Unknown", 4),                    // not in the table
            entry("0x12c", "X steps", QJsonValue::Null),     // not numeric
            QJsonObject{{"ID", "0x0"}, {"Desc", "no value"}},  // skipped
        }));
    chooseFile(path);
    QTest::mouseClick(form().pbLoad, Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].caption, "Load Machine Settings");
    EXPECT_EQ(asked[0].mode, int(FileDialogOpenFile));
    EXPECT_EQ(asked[0].filters, QStringList{"Machine Settings (*.vtset)"});
    EXPECT_EQ(prefs.lastMachineSettingsPath, dir.path());

    // One read from the opening and one from the load, which compares the file with what the
    // controller holds now.
    EXPECT_EQ(protocol.take().count("readMachineSettings()"), 2);
    QStringList changed;
    // The marks are collected in this loop's order, so the expected list follows the loop and not
    // the file.
    for (int32_t key : {kPulse, kStatusMask, kBit0, kBit1, kRate, kMode, kSteps})
        if (dialog->isChanged(key))
            changed << QString::number(key, 16);
    // The keys in hexadecimal: a0000 is bit 0, 6e is 110 for the rate and 20 is 32 for the mode.
    EXPECT_EQ(changed, (QStringList{"a0000", "6e", "20"}));
    // The typed 50 is gone through the load's read, and the file's 10 equals the controller's
    // value, so nothing is marked.
    EXPECT_EQ(dialog->values().values.value(kPulse), QVariant(10));
    EXPECT_EQ(dialog->values().values.value(kRate), QVariant(7500.5));
    // The name "Auto" is turned into its raw value 9.
    EXPECT_EQ(dialog->values().values.value(kMode), QVariant(9));
    EXPECT_EQ(dialog->values().values.value(kBit0), QVariant(false));
    EXPECT_EQ(row(kMode)->text(1), "Auto");
    // The number at the end is the JSON type of the value found: 2 for a number, 1 for a bool and
    // 0 for null.
    EXPECT_TRUE(log.has("Loaded setting for Report buffer state is not bool, but 2"));
    EXPECT_TRUE(log.has("Loaded setting for Status report is not numeric, but 1"));
    EXPECT_TRUE(log.has("Loaded setting for X steps is not numeric, but 0"));
    EXPECT_TRUE(log.has("Could not find a property for Broken id"));
    EXPECT_TRUE(log.has("Could not find a property for Unknown"));
    // An unreported setting is known to the table, so it is not logged, but the box below still
    // names it.
    EXPECT_FALSE(log.has("Not reported"));
    // One box names what was passed over, in the file's order, and why.
    ASSERT_EQ(titles(), QStringList{"Settings Not All Loaded"});
    // The usable entries and the one without a value are not listed. Each line gives the file's
    // own description, which is why even an unknown ID can be named.
    EXPECT_EQ(boxes[0].text, "These settings of " + QDir::toNativeSeparators(path)
                                 + " were not loaded; the others were:\n"
                                   "Report buffer state: not on or off\n"
                                   "Status report: not a number\n"
                                   "Broken id: no setting has its id\n"
                                   "Not reported: the controller does not report this setting\n"
                                   "Unknown: no setting has its id\n"
                                   "X steps: not a number");

    // OK asks before anything is written; No closes without writing.
    QTest::mouseClick(form().buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(titles(), (QStringList{"Settings Not All Loaded", "Settings have changed"}));
    // No answer was scripted, so the question got No and the loaded values were dropped with the
    // dialog.
    EXPECT_TRUE(protocol.settingsWritten.isEmpty());
}

// A file that cannot apply changes nothing and says why; one whose entries
// partly cannot apply takes the others and names those it passed over.
TEST_F(MachineSettingsTest, FilesThatCannotApplyChangeNothingAndSayWhy)
{
    open();
    // In each row, "log" is the start of an expected log line, or null when none is checked, and
    // "why" is a part of the box's text. The title tells a rejected file from one whose entries
    // were passed over. The value 4294967296 is 2 to the power of 32, one past what 32 bits can
    // hold, and 12.5 would lose its fraction.
    const struct
    {
        const char *what;
        QString text;
        const char *log;
        const char *title;
        const char *why;
    } cases[] = {
        {"another controller's", settingsFile({entry("0x6e", "X max rate", 1.0)}, "Ruida"), nullptr,
         "Settings Not Loaded", "Its settings are for a \"Ruida\" controller, not for this \"Recording\" one."},
        {"no name", settingsFile({entry("0x6e", "X max rate", 1.0)}, QString()), nullptr, "Settings Not Loaded",
         "It does not say which controller its settings are for."},
        {"the name in other letters", settingsFile({entry("0x6e", "X max rate", 1.0)}, "recording"), nullptr,
         "Settings Not Loaded", "not for this \"Recording\" one."},
        {"not JSON", "{\"Name\": ", "Machine settings parse error:", "Settings Not Loaded",
         "It is not a machine settings file: "},
        {"empty", "", nullptr, "Settings Not Loaded", "The file is empty."},
        {"a fraction for a whole number", settingsFile({entry("0x0", "Step pulse time", 12.5)}),
         "Loaded setting for Step pulse time is not a whole number: 12.5", "Settings Not All Loaded",
         "Step pulse time: not a whole number it can hold"},
        {"past 32 bits", settingsFile({entry("0x0", "Step pulse time", 4294967296.0)}),
         "Loaded setting for Step pulse time is not a whole number", "Settings Not All Loaded",
         "Step pulse time: not a whole number it can hold"},
        {"an option nobody has", settingsFile({entry("0x20", "Laser mode", "Turbo")}),
         "Loaded setting for Laser mode : Enum value Turbo not found.", "Settings Not All Loaded",
         "Laser mode: \"Turbo\" is not one of its choices"},
        {"text for a choice", settingsFile({entry("0x20", "Laser mode", 9)}),
         "Loaded setting for Laser mode is not a string, but 2", "Settings Not All Loaded",
         "Laser mode: not one of its choices"},
        {"a setting the controller lacks", settingsFile({entry("0xc8", "Not reported", 3)}), nullptr,
         "Settings Not All Loaded", "Not reported: the controller does not report this setting"},
    };
    // The dialog stays open for the whole list, so each case also starts from whatever the one
    // before it left behind.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new log for each case keeps an earlier message from satisfying a later check.
        DebugLines log;
        boxes.clear();
        const QString path = writeFile("case.vtset", c.text);
        chooseFile(path);
        QTest::mouseClick(form().pbLoad, Qt::LeftButton);
        for (int32_t key : {kPulse, kRate, kMode})
            EXPECT_FALSE(dialog->isChanged(key)) << key;
        // Each file has at most one entry and it cannot be used, so the values must equal those of
        // a plain read.
        EXPECT_EQ(dialog->values().values, grblLikeValues().values);
        if (c.log) {
            EXPECT_TRUE(log.has(c.log)) << log.lines.join('\n').toStdString();
        }
        ASSERT_EQ(titles(), QStringList{c.title});
        // The box shows the path with the platform's separators, so the expected path is converted
        // as well.
        EXPECT_TRUE(boxes[0].text.contains(QDir::toNativeSeparators(path))) << boxes[0].text.toStdString();
        EXPECT_TRUE(boxes[0].text.contains(c.why)) << boxes[0].text.toStdString();
    }
    // A missing file reads nothing from the controller and says so.
    boxes.clear();
    protocol.take();
    // Called directly, as a user could not pick a missing file in the dialog.
    dialog->loadFromFile(dir.filePath("gone.vtset"));
    // The file is checked before the controller is asked, so a bad path costs no read and no
    // unsaved edits.
    EXPECT_TRUE(protocol.take().isEmpty());
    EXPECT_EQ(titles(), QStringList{"Settings Not Loaded"});
}

// Walks the vendor question through No and Yes, then through a new read and a new dialog, to see
// how long a Yes lasts.
TEST_F(MachineSettingsTest, TheVendorGroupOpensOnlyAfterTheSafetyQuestionOncePerRun)
{
    open();
    QTreeWidgetItem *vendor = row(kVendorGroupKey);
    ASSERT_NE(vendor, nullptr);
    EXPECT_FALSE(vendor->isExpanded());

    // Other groups never ask.
    QTreeWidgetItem *homing = grid().topLevelItem(1);
    // A click on a group's row opens or closes it; for ordinary groups that happens without a
    // question.
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, grid().visualItemRect(homing).center());
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, grid().visualItemRect(grid().topLevelItem(0)).center());
    EXPECT_TRUE(boxes.isEmpty());

    // No: collapsed again, and asked again next time.
    grid().scrollToItem(vendor);
    // The same kind of click, this time on the vendor group, and with no answer scripted it gets
    // No.
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, grid().visualItemRect(vendor).center());
    ASSERT_EQ(titles(), QStringList{"Safety warning"});
    EXPECT_EQ(boxes[0].text,
              "Editing vendor settings is potentially dangerous to you and your machine.\n"
              "Settings stored here can affect both operation and safety of the laser.\n"
              "Changes may result in damage to the machine, and/or its safety rating.By choosing to continue, "
              "you acknowledge that you understand this.\n\nDo you wish to continue?");
    EXPECT_TRUE(boxes[0].yesNo);
    // No is the default here too, so a careless Return leaves the group closed.
    EXPECT_EQ(boxes[0].defaultIndex, 1);
    EXPECT_FALSE(vendor->isExpanded());
    // A No does not use up the warning; the next attempt asks again.
    EXPECT_TRUE(MachineSettings::vendorWarningArmed());

    // Yes: open, and never asked again in this run, also by later dialogs.
    answers = {0};
    // The second click brings the second box, and this time the scripted Yes lets the group open.
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, grid().visualItemRect(vendor).center());
    EXPECT_EQ(boxes.size(), 2);
    EXPECT_TRUE(vendor->isExpanded());
    // The flag is shared by the class, so the consent holds for dialogs opened later in the same
    // run.
    EXPECT_FALSE(MachineSettings::vendorWarningArmed());
    QTest::mouseClick(form().pbRead, Qt::LeftButton);
    // The row is looked up again by key instead of using the old pointer, since a read fills the
    // grid anew.
    EXPECT_TRUE(row(kVendorGroupKey)->isExpanded());
    open();
    // With the warning disarmed, a new dialog shows the group open from the start, without a click
    // or a further box.
    EXPECT_TRUE(row(kVendorGroupKey)->isExpanded());
    EXPECT_EQ(boxes.size(), 2);
}

TEST_F(MachineSettingsTest, AVendorSubGroupBeforeAnyVendorGroupIsGatedToo)
{
    // The table starts with a sub-group and has no vendor group to put it in.
    protocol.settingsLayout = {makeFlagSetting(kSubGroupKey, "Y Axis Settings", T::Group),
                               makeNumberSetting(kSteps, "Y steps", T::Double, 1, 1000, 2)};
    open();
    ASSERT_EQ(grid().topLevelItemCount(), 1);
    // Without a parent the sub-group becomes a top-level item, yet it starts closed like the
    // vendor group.
    QTreeWidgetItem *sub = grid().topLevelItem(0);
    EXPECT_FALSE(sub->isExpanded());
    // Opened by code instead of a click: the question hangs on the expansion itself, so this way
    // in is covered too.
    sub->setExpanded(true);
    EXPECT_EQ(titles(), QStringList{"Safety warning"});
    // The unscripted box answered No, which closes the item again.
    EXPECT_FALSE(sub->isExpanded());
}

// Checks that closing stores the geometry and that the next opening uses it, apart from two cases:
// Shift held, or a position on no screen.
TEST_F(MachineSettingsTest, TheWindowComesBackWhereItWasUnlessShiftIsHeld)
{
    // The first opening ever (size -1) keeps the form's geometry.
    open();
    EXPECT_EQ(dialog->size(), QSize(485, 605));
    QTest::mouseClick(form().buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    // Cancel stores the size too; the preferences keep it as float.
    EXPECT_EQ(prefs.machineSettingsSizeX, float(dialog->width()));
    EXPECT_EQ(prefs.machineSettingsSizeY, float(dialog->height()));

    // The positions are taken from the real screen, so the cases work wherever it starts and
    // however large it is.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const struct
    {
        const char *what;
        QPointF at;
        bool shift;
        bool restored;
    } cases[] = {
        {"on a screen", QPointF(screen.x() + 30.7, screen.y() + 40.2), false, true},
        {"Shift held", QPointF(screen.x() + 30.7, screen.y() + 40.2), true, false},
        {"on no screen", QPointF(screen.right() + 5000, screen.bottom() + 5000), false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        prefs.machineSettingsPosX = float(c.at.x());
        prefs.machineSettingsPosY = float(c.at.y());
        // The fractions show that stored numbers are truncated: 600.9 by 650.2 comes back as 600
        // by 650, where rounding would give 601.
        prefs.machineSettingsSizeX = 600.9f;
        prefs.machineSettingsSizeY = 650.2f;
        held = c.shift ? Qt::ShiftModifier : Qt::NoModifier;
        open();
        // Comparing the two bools checks both directions: the stored size is used when it should
        // be and not used otherwise.
        EXPECT_EQ(dialog->size() == QSize(600, 650), c.restored);
        if (c.restored) {
            // The position is truncated the same way, so an offset of 30.7 on a screen at 0 gives
            // 30.
            EXPECT_EQ(dialog->pos(), QPoint(int(c.at.x()), int(c.at.y())));
        }
    }
}

// Fills the folder to its limit of 50, then lets one write add the file that pushes the oldest
// out.
TEST_F(MachineSettingsTest, TheFiftyFirstBackupDeletesTheOldestFirst)
{
    const QString folder = machineSettingsFolder("GUID-1");
    QDir().mkpath(folder);
    // The names run from 20200101_000000 to 20200101_000049; the padding to two digits keeps their
    // sorting by name in order of time.
    for (int i = 0; i < 50; ++i)
        writeTestFile(folder + QStringLiteral("/20200101_0000%1.vtset").arg(i, 2, 10, QLatin1Char('0')), "{}");
    open();
    // Write makes a backup only when something has changed, so an edit is needed first.
    type(editorOf(row(kRate)), "6000");
    QTest::mouseClick(form().pbWrite, Qt::LeftButton);
    const QStringList left = backups();
    // 50 old files and 1 new one make 51, and one is deleted. The two checks below show that it
    // was the first and not the second.
    EXPECT_EQ(left.size(), 50);
    EXPECT_FALSE(left.contains("20200101_000000.vtset"));
    EXPECT_TRUE(left.contains("20200101_000001.vtset"));

    // A device without a GUID gets none.
    device.guid.clear();
    // A value other than the 6000 written before, so that there is again a change to write.
    type(editorOf(row(kRate)), "6500");
    QTest::mouseClick(form().pbWrite, Qt::LeftButton);
    // Without a GUID there is no folder to use, so the list stays as it was, with nothing added
    // and nothing pruned.
    EXPECT_EQ(backups(), left);
}

// A device file from someone else names its device's identifier, which
// names the backup folder. Whatever the file says, each imported device's
// Write backs up into a folder of its own below the machine backups, and
// the backups where the file's identifier would lead are never pruned.
TEST_F(MachineSettingsTest, AnImportedDeviceBacksUpInItsOwnFolderWhateverItsFileCalledIt)
{
    // Deep enough that a path climbing out of the settings folder still
    // lands in the test's own folder.
    const QString settings = dir.filePath("a/b/settings");
    // Replaces the fixture's settings folder until the end of this test, then goes away before the
    // fixture's own.
    ScopedSettingsFolder scoped(settings);
    const QString machines = settings + "/backup/machine_settings";
    // Each path in the second column is the first one followed from the machine backups folder.
    // For "../../../outside" the three steps up pass the backup folder and the settings folder and
    // end in a/b, which gives a/b/outside. The zero character cuts its path off after "a".
    const struct
    {
        QString guid;
        QString leadsTo; // where a path made of it would go, holding 50 backups; empty: none can be made
    } rows[] = {
        {"Ab3De6Gh9J", {}},
        {"../x", settings + "/backup/x"},
        {"../../../outside", dir.filePath("a/b/outside")},
        {"a/b", machines + "/a/b"},
        {dir.filePath("abs"), dir.filePath("abs")},
        {QString("a") + QChar(0) + "b", machines + "/a"},
        {"Ab3De6Gh\\J", machines + "/Ab3De6Gh\\J"},
        {QString(300, u'a'), {}},
    };
    // Collects the identifiers given out so far, to show that no two imported devices share a
    // folder.
    QSet<QString> identifiers;
    // The loop variable hides the fixture's row() function, so the call below has to say
    // this->row.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.guid.toStdString());
        // Fifty files are the limit, so one more backup there would start the pruning.
        for (int i = 0; !row.leadsTo.isEmpty() && i < 50; ++i)
            writeTestFile(row.leadsTo + QStringLiteral("/20200101_0000%1.vtset").arg(i, 2, 10, QLatin1Char('0')), "{}");
        const QJsonObject profile{{"Name", "GRBL"}, {"Type", "Serial"}, {"DisplayName", "Shared"}, {"GUID", row.guid}};
        const QString file = dir.filePath("shared.vtdev");
        writeTestFile(file, QJsonDocument(QJsonObject{{"DeviceList", QJsonArray{profile}}}).toJson());
        LaserDevice *imported = prefs.importDevicesFromFile(file);
        ASSERT_NE(imported, nullptr);
        // Just the first identifier, ten plain letters and digits, is kept as it stands; the
        // import replaces the others.
        EXPECT_EQ(imported->guid == row.guid, row.guid == "Ab3De6Gh9J");
        EXPECT_FALSE(identifiers.contains(imported->guid));
        // Inserted before the edit below, which adds the set's size to 6000: the first device
        // writes 6001, the second 6002 and so on.
        identifiers.insert(imported->guid);

        // The dialog takes the GUID from the application's current device, so the imported one has
        // to be current before the opening.
        appState().device = imported;
        open();
        // A value the controller does not hold yet, so there is a change to write.
        type(editorOf(this->row(kRate)), QString::number(6000 + identifiers.size()));
        QTest::mouseClick(form().pbWrite, Qt::LeftButton);
        // The folder is named by the identifier after the import, not by the one in the file.
        EXPECT_EQ(QDir(machines + "/" + imported->guid).entryList({"*.vtset"}, QDir::Files).size(), 1);
        if (!row.leadsTo.isEmpty()) {
            // The files planted where the file's identifier leads are still there in full.
            EXPECT_EQ(QDir(row.leadsTo).entryList({"*.vtset"}, QDir::Files).size(), 50);
        }
    }
    appState().device = &device;
}

// Goes through the backup browser with an empty folder, with two backups and without a GUID.
TEST_F(MachineSettingsTest, LoadFromBackupOffersTheBackupsNewestLast)
{
    // While this object lives, dialogs run through the factory get their answers from it, chosen
    // by class name.
    ScriptedDialogs dialogs;
    const QString folder = machineSettingsFolder("GUID-1");
    open();

    // An empty folder: the browser says so, and Load changes nothing.
    QString shown;
    // The answer runs in place of the user: it looks at the browser and returns the result the
    // dialog is to end with.
    dialogs.answer("BackupBrowser", [&shown](QDialog &d) {
        auto &browser = static_cast<BackupBrowser &>(d);
        browser.show();
        shown = browser.txtBackupDetails->toPlainText().trimmed();
        // Accepted on purpose with nothing to choose, so the caller has to cope with an accepted
        // but empty choice.
        return int(QDialog::Accepted);
    });
    protocol.take();
    QTest::mouseClick(form().pbLoadBackup, Qt::LeftButton);
    EXPECT_EQ(shown, "No valid backups found.");
    // No backup was chosen, so not even the fresh read of a load takes place.
    EXPECT_TRUE(protocol.take().isEmpty());

    // Two backups: the newest is chosen at once and loads over a fresh read.
    QJsonArray older{entry("0x0", "Step pulse time", 30)};
    // The two files differ in one value, 30 or 40, which tells afterwards which of them was
    // loaded.
    QJsonArray newer{entry("0x0", "Step pulse time", 40)};
    writeTestFile(folder + "/20240101_120000.vtset", settingsFile(older).toUtf8());
    writeTestFile(folder + "/20240102_120000.vtset", settingsFile(newer).toUtf8());
    QStringList rows;
    dialogs.answer("BackupBrowser", [&rows](QDialog &d) {
        auto &browser = static_cast<BackupBrowser &>(d);
        browser.show();
        for (int i = 0; i < browser.lstBackups->count(); ++i)
            rows << browser.lstBackups->item(i)->text();
        // Accepted without touching the list, so the file loaded is the one the browser selected
        // itself.
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(form().pbLoadBackup, Qt::LeftButton);
    ASSERT_EQ(rows.size(), 2);
    // The second row is the later date, so the list runs from oldest to newest.
    EXPECT_TRUE(rows[1].startsWith(BackupHandler::backupDate(QFileInfo("20240102_120000.vtset"))));
    // 40 comes from the newer file. The controller still holds 10, so the setting is marked as
    // changed.
    EXPECT_EQ(dialog->values().values.value(kPulse), QVariant(40));
    EXPECT_TRUE(dialog->isChanged(kPulse));
    // Loading from a backup moves the remembered folder, just as loading from a chosen file does.
    EXPECT_EQ(prefs.lastMachineSettingsPath, QDir(folder).absolutePath());

    // Without a GUID nothing opens.
    device.guid.clear();
    // The count before the click; an unchanged count shows that no browser was even made.
    const qsizetype made = dialogs.made().size();
    QTest::mouseClick(form().pbLoadBackup, Qt::LeftButton);
    EXPECT_EQ(dialogs.made().size(), made);
}

// Calibrates an axis three times: with a write that succeeds, with one that is refused, and with
// no usable axis.
TEST_F(MachineSettingsTest, CalibrateAxisRunsOnTheStepSettingsAndReadsAgainAfterwards)
{
    // Hidden where the controller cannot calibrate.
    open();
    EXPECT_FALSE(form().pbCalibrate->isVisible());

    ScriptedDialogs dialogs;
    // Set before a second opening, since the first dialog was opened without the ability and hides
    // the button.
    protocol.axisCalibration = true;
    // X maps to a setting that has a value, Z to 555, which is not among the values read. The box
    // therefore offers X alone.
    protocol.calibratedAxes = {{'X', kSteps}, {'Z', 555}};
    open();
    EXPECT_TRUE(form().pbCalibrate->isVisible());
    QStringList axes;
    dialogs.answer("CalibrateAxis", [this, &axes](QDialog &d) {
        // The user measures half the requested move and presses Write.
        auto &calibrate = static_cast<CalibrateAxis &>(d);
        calibrate.show();
        for (int i = 0; i < calibrate.cbAxis->count(); ++i)
            axes << calibrate.cbAxis->itemText(i);
        // Tab leaves the box and so commits the typed number, as it would for a user.
        for (auto [box, text] : {std::pair{calibrate.dsReqDist, "100"}, std::pair{calibrate.dsActDist, "50"}}) {
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, text);
            QTest::keyClick(box, Qt::Key_Tab);
        }
        QTest::mouseClick(calibrate.pbWrite, Qt::LeftButton);
        // The result is whatever the dialog set for itself when Write was pressed, and not one the
        // script chooses.
        return d.result();
    });
    // Drops the calls of both openings, so the next check sees those of the calibration alone.
    protocol.take();
    QTest::mouseClick(form().pbCalibrate, Qt::LeftButton);
    EXPECT_EQ(dialogs.run(), QList<QByteArray>{"CalibrateAxis"});
    ASSERT_EQ(axes.size(), 1);
    EXPECT_TRUE(axes[0].contains("X"));
    // The new step value is 80 * 100 / 50 = 160: the axis moved half as far as asked, so it needs
    // twice the steps. The write comes first, then the read that refreshes the grid.
    EXPECT_EQ(protocol.take(), (QStringList{"writeMachineSettings(300=160)", "readMachineSettings()"}));
    // The successful calibration left one backup, like a write from the grid.
    EXPECT_EQ(backups().size(), 1);
    EXPECT_EQ(dialog->values().values.value(kSteps), QVariant(160.0));

    // A write the controller refuses: the dialog stays with the failure
    // shown and Cancel leaves; nothing is backed up or read again, and the
    // grid keeps the values the controller holds.
    protocol.writeSettingsAnswer = false;
    QString shown;
    dialogs.answer("CalibrateAxis", [&shown](QDialog &d) {
        auto &calibrate = static_cast<CalibrateAxis &>(d);
        calibrate.show();
        // Just the measured distance is set this time; the written 400 below is 160 * 100 / 40,
        // from the 160 of the first calibration.
        calibrate.dsActDist->setValue(40);
        QTest::mouseClick(calibrate.pbWrite, Qt::LeftButton);
        EXPECT_TRUE(calibrate.isVisible());
        // A hidden label counts as no message, so the text is taken only if the user could see it.
        shown = calibrate.lblStatus->isVisible() ? calibrate.lblStatus->text() : QString();
        QTest::mouseClick(calibrate.pbCancel, Qt::LeftButton);
        return d.result();
    });
    protocol.take();
    QTest::mouseClick(form().pbCalibrate, Qt::LeftButton);
    EXPECT_EQ(shown, "Controller settings failed to write");
    // One attempt to write and no read after it, since the controller's values have not changed.
    EXPECT_EQ(protocol.take(), QStringList{"writeMachineSettings(300=400)"});
    EXPECT_EQ(backups().size(), 1);
    // 160 is the value from the first calibration; the refused 400 does not show up in the grid.
    EXPECT_EQ(dialog->values().values.value(kSteps), QVariant(160.0));
    protocol.writeSettingsAnswer = true;

    // No step setting among the values: logged, no dialog.
    protocol.calibratedAxes = {{'Z', 555}};
    DebugLines log;
    QTest::mouseClick(form().pbCalibrate, Qt::LeftButton);
    EXPECT_TRUE(log.has("Error fetching axis map"));
    // Two runs from the earlier clicks and none from this one.
    EXPECT_EQ(dialogs.run().size(), 2);
}

// Tests the grid on its own, without the dialog: limits on the values that are set, and the signal
// that the dialog learns of changes through.
TEST(PropertyGrid, ValuesAreClampedAndEveryChangeIsAnnounced)
{
    PropertyGrid grid;
    QList<QVariant> announced;
    // Connected before the first property exists, so announcements made while one is set up are
    // caught as well.
    QObject::connect(&grid, &PropertyGrid::valueChanged,
                     [&announced](QTreeWidgetItem *, const QVariant &v) { announced << v; });
    QTreeWidgetItem *n = grid.createProperty(PropertyGrid::Kind::Int, "n");
    grid.setAttribute(n, "minimum", 1);
    grid.setAttribute(n, "maximum", 10);
    grid.addProperty(n);
    // "set" is the value handed in and "stored" the one expected back. For the range 1 to 10, 50
    // is stored as 10 and -5 as 1.
    const struct
    {
        PropertyGrid::Kind kind;
        QVariantMap attributes;
        QVariant set, stored;
    } cases[] = {
        {PropertyGrid::Kind::Int, {{"minimum", 1}, {"maximum", 10}}, 50, 10},
        {PropertyGrid::Kind::Int, {{"minimum", 1}, {"maximum", 10}}, -5, 1},
        {PropertyGrid::Kind::Double, {{"minimum", 0.5}, {"maximum", 2.0}}, 3.25, 2.0},
        {PropertyGrid::Kind::Double, {{"minimum", 0.5}, {"maximum", 2.0}}, 0.75, 0.75},
        {PropertyGrid::Kind::Enum, {{"enumNames", QStringList{"a", "b"}}}, 1, 1},
        {PropertyGrid::Kind::Enum, {{"enumNames", QStringList{"a", "b"}}}, 7, 0}, // off the list: stays
        {PropertyGrid::Kind::Bool, {}, true, true},
    };
    for (const auto &c : cases) {
        QTreeWidgetItem *p = grid.createProperty(c.kind, "p");
        for (auto it = c.attributes.cbegin(); it != c.attributes.cend(); ++it)
            grid.setAttribute(p, it.key(), it.value());
        grid.addProperty(p);
        // Drops what the setup announced, such as a value pulled into its new range.
        announced.clear();
        grid.setValue(p, c.set);
        // For the choice with two names, 7 is no valid index, so the row keeps its 0 instead of
        // being clamped to 1.
        EXPECT_EQ(PropertyGrid::value(p), c.stored) << c.set.toString().toStdString();
        // Set again to the same: nothing announced.
        grid.setValue(p, c.stored);
        // At most one signal for two calls: the second sets the value already held. A first call
        // that changes nothing stays silent too.
        EXPECT_LE(announced.size(), 1);
    }
    // A narrower range pulls the value in and says so.
    grid.setValue(n, 8);
    // Clears the signal for the 8, which fits the range 1 to 10, so that just the effect of the
    // new limit is seen.
    announced.clear();
    grid.setAttribute(n, "maximum", 5);
    EXPECT_EQ(PropertyGrid::value(n), QVariant(5));
    // Lowering the maximum to 5 turns the 8 into 5 and announces it once, so a listener does not
    // keep the old value.
    EXPECT_EQ(announced, QList<QVariant>{5});
    grid.clearProperties();
    EXPECT_EQ(grid.topLevelItemCount(), 0);
    // Clearing the rows leaves no editor behind that could still point to one of them.
    EXPECT_EQ(grid.editor(), nullptr);
}

// Fixes which raw value a name stands for when the table gives it to two options.
TEST_F(MachineSettingsTest, AChoiceLoadedByANameTwoOptionsShareTakesTheLast)
{
    // "Same" stands for both 5 and 7, so the name alone does not settle the value.
    protocol.settingsLayout = {makeChoiceSetting(kMode, "Laser mode", {{5, "Same"}, {7, "Same"}, {9, "Other"}})};
    // The controller holds 9, a third value, so either meaning of the name would count as a
    // change.
    protocol.settingsRead->values = {{kMode, 9}};
    open();
    chooseFile(writeFile("same.vtset", settingsFile({entry("0x20", "Laser mode", "Same")})));
    QTest::mouseClick(form().pbLoad, Qt::LeftButton);
    // 7 belongs to the later of the two options; the first match would have given 5.
    EXPECT_EQ(dialog->values().values.value(kMode), QVariant(7));
    EXPECT_TRUE(dialog->isChanged(kMode));
}
