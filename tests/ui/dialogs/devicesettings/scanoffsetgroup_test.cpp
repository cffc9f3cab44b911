// The scanning-offset group driven through its buttons and table: entries
// typed into the real entry dialog, the large-offset question and the file
// dialogs answered through their seams, and the tables exchanged with the
// fake Ruida controller.

#include "ui/dialogs/devicesettings/scanoffsetgroup.h"

#include "app/core/appstate.h"
#include "app/core/units.h"
#include "model/document/laserdevice.h"
#include "tests/CoreGui/laser/dsp/dspcontrolrig.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/readonlyfolder.h"
#include "tests/support/testfiles.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/dialogs/job/reverseintervalitementry.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

// Drives one group through its real widgets. A test loads a device, scripts the answers to the
// dialogs, clicks, and then reads the tables with offsets(). Modal dialogs, alerts and file
// choosers are answered by handlers that also record what was asked, so a test can check both that
// a question came and that none did.
class ScanOffsets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The warning flag is static and outlives a group. It is set here and again in TearDown,
        // so a test that silences it does not affect the next.
        ScanOffsetGroup::setLargeOffsetWarning(true);
        units.setMode(0);
        // The group is given the address of units, so a test can change the mode later. The member
        // is declared before group and is therefore destroyed after it.
        group.setUnits(&units);
        group.resize(400, 400);
        group.show();
        setAlertHandler([this](const AlertBoxRequest &r) {
            alerts << r;
            return alertAnswer;
        });
        setFileDialogHandler([this](const FileDialogRequest &r, int &) {
            fileRequests << r;
            // An empty fileAnswer stands for a chooser that was cancelled.
            return fileAnswer.isEmpty() ? QStringList() : QStringList{fileAnswer};
        });
    }
    void TearDown() override
    {
        // The handlers capture this fixture, so they must be gone before it is destroyed.
        setAlertHandler({});
        setFileDialogHandler({});
        ScanOffsetGroup::setLargeOffsetWarning(true);
    }

    // The entry dialog answered by typing into its boxes (in the shown
    // units) and pressing OK, or Cancel when speed is negative.
    void answerEntry(double speed, double shift, double start = 0.0)
    {
        // The arguments are captured by copy because the lambda runs after this function has
        // returned, when the group opens the dialog.
        dialogs.answer("ReverseIntervalItemEntry", [=, this](QDialog &d) {
            auto &e = static_cast<ReverseIntervalItemEntry &>(d);
            e.show();
            // Read before anything is typed, so this is what the group filled in: the defaults for
            // a new row, or the row being edited. It is recorded for a cancelled entry too.
            shownInEntry = ScanOffset{float(e.sbSpeed->value()), float(e.sbLineShift->value()),
                                      float(e.sbStartOffset->value())};
            entryRange = {e.sbLineShift->minimum(), e.sbLineShift->maximum(), e.sbStartOffset->minimum(),
                          e.sbStartOffset->maximum()};
            if (speed < 0) {
                QTest::mouseClick(e.buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
                return e.result();
            }
            // setValue clamps to the box's range and rounds to its decimals, as Qt's spin boxes
            // do. What reaches the table can therefore differ from the argument, which the tests
            // of the range edges rely on.
            e.sbSpeed->setValue(speed);
            e.sbLineShift->setValue(shift);
            e.sbStartOffset->setValue(start);
            QTest::mouseClick(e.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
            return e.result();
        });
    }
    void add(double speed, double shift, double start = 0.0)
    {
        // The script must be in place before the click, since the entry dialog opens and closes
        // within it. The table can be checked as soon as add() returns.
        answerEntry(speed, shift, start);
        QTest::mouseClick(group.pbAddOffset, Qt::LeftButton);
    }
    QString speeds(int laser = -1) const
    {
        // Speeds come from the stored table in mm/s, whatever units are shown; a negative laser
        // means the table on display.
        QStringList s;
        for (const ScanOffset &e : group.offsets(laser < 0 ? group.shownLaser() : laser))
            s << QString::number(e.speed);
        return s.join(' ');
    }
    QString column(int c) const
    {
        // Gives the displayed text, which follows the units and the system's locale, unlike
        // speeds().
        QStringList s;
        for (int i = 0; i < group.twScanOffset->topLevelItemCount(); ++i)
            s << group.twScanOffset->topLevelItem(i)->text(c);
        return s.join(' ');
    }
    // On the indicator: a radio button takes clicks on its circle and text only.
    static void clickRadio(QRadioButton *b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }
    // Without a protocol the group behaves as if no controller were there.
    void load(const LaserDevice &device, Protocol *protocol = nullptr) { group.load(device, protocol); }

    Units units;
    ScanOffsetGroup group;
    ScriptedDialogs dialogs;
    QList<AlertBoxRequest> alerts;
    int alertAnswer = 0;
    QList<FileDialogRequest> fileRequests;
    QString fileAnswer;
    ScanOffset shownInEntry;
    QList<double> entryRange; // line shift, then initial offset: minimum and maximum
    QTemporaryDir dir;
};

TEST_F(ScanOffsets, TheFormHasTheGroupsWidgets)
{
    EXPECT_EQ(group.objectName(), QStringLiteral("grpScanCompensation"));
    EXPECT_EQ(group.title(), QStringLiteral("Scanning Offset Adjust"));
    const QTreeWidgetItem *h = group.twScanOffset->headerItem();
    EXPECT_EQ(h->text(0), QStringLiteral("Speed"));
    EXPECT_EQ(h->text(1), QStringLiteral("Line Shift"));
    EXPECT_EQ(h->text(2), QStringLiteral("Initial Offset"));
    EXPECT_EQ(group.twScanOffset->columnWidth(1), 100);
    EXPECT_EQ(group.twScanOffset->header()->minimumSectionSize(), 30);
    EXPECT_TRUE(group.rbLaser1Offsets->isChecked());
    EXPECT_FALSE(group.pbDeleteOffset->isEnabled());
}

TEST_F(ScanOffsets, AddingKeepsTheTableInSpeedOrderAndReplacesAnEqualSpeed)
{
    load(LaserDevice());
    add(200, 0.1);
    EXPECT_FLOAT_EQ(shownInEntry.speed, 100.0f); // a new row starts at 100 mm/s
    add(100, 0.2);
    add(150, 0.3);
    EXPECT_EQ(speeds(), QStringLiteral("100 150 200"));
    // The speed identifies a row: a second 150 takes the place of the first, so the table keeps
    // three rows and index 1 holds the new shift and start.
    add(150, -0.5, 1.25);
    EXPECT_EQ(speeds(), QStringLiteral("100 150 200"));
    EXPECT_FLOAT_EQ(group.offsets(0)[1].lineShift, -0.5f);
    EXPECT_FLOAT_EQ(group.offsets(0)[1].startAdjust, 1.25f);
    // The table's text uses the system's decimal sign, so the expected strings are built with the
    // same locale.
    const QLocale l = QLocale::system();
    EXPECT_EQ(column(0), QStringList({l.toString(100.0, 'f', 1), l.toString(150.0, 'f', 1), l.toString(200.0, 'f', 1)})
                             .join(' '));
    EXPECT_EQ(group.twScanOffset->topLevelItem(1)->text(1), l.toString(-0.5, 'f', 3));
    // The number itself is kept beside the localized text, so code can use the speed without
    // parsing the display.
    EXPECT_FLOAT_EQ(group.twScanOffset->topLevelItem(2)->data(0, Qt::UserRole).toFloat(), 200.0f);
    // A cancelled entry must leave the table as it was.
    answerEntry(-1, 0);
    QTest::mouseClick(group.pbAddOffset, Qt::LeftButton);
    EXPECT_EQ(speeds(), QStringLiteral("100 150 200"));
}

// The table and the entry dialog show one unit set: inches and mm/min here.
TEST_F(ScanOffsets, RowsAndEntriesAreInTheShownUnits)
{
    units.setMode(3);
    LaserDevice device;
    device.reverseIntervals = {{100.0f, 0.254f, -2.54f}};
    load(device);
    const QLocale l = QLocale::system();
    // 100 mm/s is 6000 mm/min, shown as 6000 / 25.4, about 236.2 inches per minute.
    EXPECT_EQ(column(0), l.toString(6000.0 / 25.4, 'f', 1));
    // 0.254 mm is 0.01 inch. Inch columns carry five decimals where the millimetre ones carry
    // three.
    EXPECT_EQ(column(1), l.toString(0.01, 'f', 5));
    EXPECT_EQ(column(2), l.toString(-0.1, 'f', 5));

    // 3000 / 25.4 inches per minute is 50 mm/s, and 0.02 inch is 0.508 mm. Being slower than the
    // loaded 100 mm/s, the new row is sorted to index 0.
    answerEntry(3000.0 / 25.4, 0.02);
    QTest::mouseClick(group.pbAddOffset, Qt::LeftButton);
    ASSERT_EQ(group.offsets(0).size(), 2);
    // The tolerance allows for the entry box rounding the typed inch value to its decimals before
    // it is converted back.
    EXPECT_NEAR(group.offsets(0)[0].speed, 50.0f, 0.01f);
    EXPECT_NEAR(group.offsets(0)[0].lineShift, 0.508f, 1e-4f);
}

TEST_F(ScanOffsets, ALargeInchOffsetAsksFirst)
{
    struct Case
    {
        int mode;
        float shift;
        bool asks;
    };
    // The shift is in millimetres in all modes. Modes 2 and 5 ask at 0.5 mm but not at 0.3 mm,
    // while modes 0 and 1 do not ask even at 5 mm.
    const Case cases[] = {{2, 0.5f, true}, {2, 0.3f, false}, {5, 0.5f, true}, {0, 0.5f, false}, {1, 5.0f, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode * 10 + c.shift);
        units.setMode(c.mode);
        alerts.clear();
        alertAnswer = 0;
        EXPECT_TRUE(group.confirmScanOffset({100.0f, c.shift, 0.0f}));
        // An assert, since first() below needs an entry to read.
        ASSERT_EQ(alerts.size(), c.asks ? 1 : 0);
        if (!c.asks)
            continue;
        const AlertBoxRequest &r = alerts.first();
        EXPECT_EQ(r.title, QStringLiteral("Large offset entered"));
        EXPECT_TRUE(r.text.startsWith(QStringLiteral("You have entered a large offset, and your units are set to "
                                                     "inches.\nIf you are entering")));
        EXPECT_EQ(r.captions, (QStringList{QStringLiteral("Yes, continue"), QStringLiteral("No, cancel"),
                                           QStringLiteral("Don't show this again.")}));
        // The index counts within the captions, so the preset button is the third one, which stops
        // further warnings.
        EXPECT_EQ(r.defaultIndex, 2);
        EXPECT_EQ(r.icon, AlertBoxIcon::Warning);
    }
}

TEST_F(ScanOffsets, TheLargeOffsetAnswersRefuseAcceptOrSilence)
{
    units.setMode(2);
    load(LaserDevice());
    // Typed in inches, so both values are divided by 25.4. The later multiples give each row a
    // speed of its own; an equal speed would replace a row and spoil the counts.
    const double speed = 100.0 / 25.4, shift = 0.5 / 25.4; // 100 mm/s, 0.5 mm

    // A refusal drops the entry although the entry dialog itself was accepted with OK.
    alertAnswer = 1; // No, cancel
    add(speed, shift);
    EXPECT_TRUE(group.offsets(0).isEmpty());

    alertAnswer = 0; // Yes, continue
    add(speed, shift);
    EXPECT_EQ(group.offsets(0).size(), 1);
    EXPECT_TRUE(ScanOffsetGroup::largeOffsetWarning());

    // This answer does two things: it accepts the row and turns the warning off.
    alertAnswer = 2; // Don't show this again.
    add(2 * speed, 2 * shift);
    EXPECT_EQ(group.offsets(0).size(), 2);
    EXPECT_EQ(alerts.size(), 3);
    // 1.5 mm is larger than what was asked about before, yet the count of alerts stays at three
    // because the flag is now off.
    add(3 * speed, 3 * shift);
    EXPECT_EQ(group.offsets(0).size(), 3);
    EXPECT_EQ(alerts.size(), 3);
    EXPECT_FALSE(ScanOffsetGroup::largeOffsetWarning());
}

TEST_F(ScanOffsets, DoubleClickEditsTheRowAndDeleteRemovesTheSelection)
{
    LaserDevice device;
    device.reverseIntervals = {{100.0f, 0.1f, 0.0f}, {150.0f, 0.2f, 0.0f}, {200.0f, 0.3f, 0.0f}};
    load(device);
    QTreeWidget *t = group.twScanOffset;
    // Sends a plain click before the double click, as a mouse would, at the middle of the row. The
    // group has to be shown, or the row has no rectangle to aim at.
    const auto doubleClick = [t](int row) {
        const QPoint at = t->visualItemRect(t->topLevelItem(row)).center();
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, at);
    };

    // Cancelling still proves that the dialog opened with the clicked row's own values.
    answerEntry(-1, 0);
    doubleClick(1);
    EXPECT_FLOAT_EQ(shownInEntry.speed, 150.0f);
    EXPECT_FLOAT_EQ(shownInEntry.lineShift, 0.2f);
    EXPECT_EQ(speeds(), QStringLiteral("100 150 200"));

    // Changing the speed moves the row: 150 disappears, 250 is sorted to the end, and 200 moves up
    // to index 1.
    answerEntry(250, 0.4);
    doubleClick(1);
    EXPECT_EQ(speeds(), QStringLiteral("100 200 250"));
    EXPECT_FLOAT_EQ(group.offsets(0)[2].lineShift, 0.4f);

    t->clearSelection();
    EXPECT_FALSE(group.pbDeleteOffset->isEnabled());
    // Two rows that are not neighbours, so that deleting one must not shift the other out of the
    // selection.
    t->topLevelItem(0)->setSelected(true);
    t->topLevelItem(2)->setSelected(true);
    EXPECT_TRUE(group.pbDeleteOffset->isEnabled());
    QTest::mouseClick(group.pbDeleteOffset, Qt::LeftButton);
    EXPECT_EQ(speeds(), QStringLiteral("200"));
    EXPECT_EQ(t->topLevelItemCount(), 1);

    // Nothing reaches the device before the group is saved.
    EXPECT_EQ(device.reverseIntervals.size(), 3);
    group.cbEnableReverseInterval->setChecked(true);
    // save() is the step that copies the tick box and the table into the device; until then the
    // edits live in the group.
    group.save(device);
    EXPECT_TRUE(device.reverseIntervalCompensation);
    ASSERT_EQ(device.reverseIntervals.size(), 1);
    EXPECT_FLOAT_EQ(device.reverseIntervals[0].speed, 200.0f);
}

TEST_F(ScanOffsets, ExportWritesTheShownTableInTheFileLayout)
{
    load(LaserDevice());
    // A file name is ready, so an empty request list below means that the chooser was never
    // opened.
    fileAnswer = dir.filePath(QStringLiteral("offsets.vtso"));
    QTest::mouseClick(group.pbExportOffsets, Qt::LeftButton);
    EXPECT_TRUE(fileRequests.isEmpty()); // nothing to export, nothing asked

    LaserDevice device;
    device.reverseIntervals = {{100.0f, 0.5f, -0.25f}, {250.0f, 0.1f, 0.0f}};
    device.reverseIntervals2 = {{40.0f, 1.0f, 2.0f}};
    load(device);
    QTest::mouseClick(group.pbExportOffsets, Qt::LeftButton);
    ASSERT_EQ(fileRequests.size(), 1);
    EXPECT_EQ(fileRequests[0].caption, QStringLiteral("Export Scanning Offsets"));
    EXPECT_EQ(fileRequests[0].filters, QStringList{QStringLiteral("Scanning Offsets (*.vtso)")});
    EXPECT_EQ(fileRequests[0].mode, int(FileDialogSaveFile));
    EXPECT_EQ(fileRequests[0].defaultExtension, QStringLiteral("vtso"));
    // Written out by hand: members in key order, four spaces a level, 0.1f
    // widened to double.
    EXPECT_EQ(readTestFile(fileAnswer), QByteArray("{\n"
                                                   "    \"ScanOffsets\": [\n"
                                                   "        {\n"
                                                   "            \"LineShift\": 0.5,\n"
                                                   "            \"Speed\": 100,\n"
                                                   "            \"StartAdjust\": -0.25\n"
                                                   "        },\n"
                                                   "        {\n"
                                                   "            \"LineShift\": 0.10000000149011612,\n"
                                                   "            \"Speed\": 250,\n"
                                                   "            \"StartAdjust\": 0\n"
                                                   "        }\n"
                                                   "    ]\n"
                                                   "}\n"));

    // Laser 2's table alone when it is shown.
    clickRadio(group.rbLaser2Offsets);
    EXPECT_EQ(group.shownLaser(), 1);
    // The same file name is used again, so the second export has to replace the first one's
    // content completely.
    QTest::mouseClick(group.pbExportOffsets, Qt::LeftButton);
    EXPECT_TRUE(readTestFile(fileAnswer).contains("\"Speed\": 40"));
    EXPECT_FALSE(readTestFile(fileAnswer).contains("\"Speed\": 100"));
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(ScanOffsets, AnExportThatCannotBeWrittenSaysSoAndLeavesTheFileWhole)
{
    LaserDevice device;
    device.reverseIntervals = {{100.0f, 0.5f, 0.0f}};
    load(device);
    const QString folder = dir.filePath(QStringLiteral("locked"));
    fileAnswer = folder + QStringLiteral("/offsets.vtso");
    // The old file must exist before the folder is locked, as nothing new can be created there
    // afterwards.
    writeTestFile(fileAnswer, "old");
    ReadOnlyFolder locked(folder);
    if (!locked.available())
        GTEST_SKIP() << "no folder here refuses new files";
    QTest::mouseClick(group.pbExportOffsets, Qt::LeftButton);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].icon, AlertBoxIcon::Critical);
    EXPECT_TRUE(alerts[0].text.contains(fileAnswer));
    // The old bytes survive only if the export does not empty the target before it knows that it
    // can write.
    EXPECT_EQ(readTestFile(fileAnswer), QByteArray("old"));
}

// Too little room, one byte short and with a few hundred bytes left: the
// box gives the system's reason; the old file stays with nothing beside it.
TEST_F(ScanOffsets, AnExportWithTooLittleRoomSaysWhyAndLeavesTheFileWhole)
{
    LaserDevice device;
    // Twelve rows make the file longer than the smaller cap of 300 bytes used below.
    for (int i = 1; i <= 12; ++i)
        device.reverseIntervals.append({float(i * 25), 0.5f, -0.25f});
    load(device);
    fileAnswer = dir.filePath(QStringLiteral("probe.vtso"));
    // A trial export of the same table measures the exact size, from which the cap of one byte too
    // few is taken.
    QTest::mouseClick(group.pbExportOffsets, Qt::LeftButton);
    const qint64 size = QFileInfo(fileAnswer).size();
    // With more than 301 bytes, size - 1 stays above 300 and the two caps are different cases.
    ASSERT_GT(size, 301);
    // Removed so that the folder listing at the end can expect a single name.
    ASSERT_TRUE(QFile::remove(fileAnswer));
    fileAnswer = dir.filePath(QStringLiteral("offsets.vtso"));
    writeTestFile(fileAnswer, "old");
    for (const qint64 cap : {size - 1, qint64(300)}) {
        SCOPED_TRACE(cap);
        alerts.clear();
        {
            // The limit lasts for this block alone, so the checks after it run with normal file
            // writing.
            FileSizeLimit limit{rlim_t(cap)};
            ASSERT_TRUE(limit.active());
            QTest::mouseClick(group.pbExportOffsets, Qt::LeftButton);
        }
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_EQ(alerts[0].icon, AlertBoxIcon::Critical);
        // EFBIG is the system's error for a write beyond the file size limit; its text must reach
        // the user through the alert.
        EXPECT_EQ(alerts[0].text, "The scanning offsets could not be written to\n" + fileAnswer + "\n\n"
                                      + QString::fromLocal8Bit(std::strerror(EFBIG)));
        EXPECT_EQ(readTestFile(fileAnswer), QByteArray("old"));
        // Hidden files are listed as well, so a temporary file left behind would be noticed.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"offsets.vtso"});
    }
}

TEST_F(ScanOffsets, ImportReplacesTheShownTableInFileOrder)
{
    LaserDevice device;
    device.reverseIntervals = {{300.0f, 0.1f, 0.0f}};
    load(device);
    fileAnswer = dir.filePath(QStringLiteral("in.vtso"));
    // A number and a string are skipped; a missing or non-number member
    // keeps the previous element's value, 0 before the first.
    writeTestFile(fileAnswer, R"({"ScanOffsets": [1, "x",
        {"Speed": 200, "LineShift": 0.25},
        {"Speed": 100, "LineShift": "wide", "StartAdjust": -1}]})");

    // The chooser comes first and the question after it, so a refused import still leaves a file
    // request to check.
    alertAnswer = 1; // No
    QTest::mouseClick(group.pbImportOffsets, Qt::LeftButton);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].title, QStringLiteral("Import Scanning Offsets"));
    EXPECT_EQ(alerts[0].text, QStringLiteral("Proceeding will overwrite all existing scanning offsets. Are you "
                                             "sure you want to continue?"));
    EXPECT_TRUE(alerts[0].yesNo);
    // Index 1 is No, so accepting the preset answer keeps the table.
    EXPECT_EQ(alerts[0].defaultIndex, 1);
    EXPECT_EQ(speeds(), QStringLiteral("300"));
    EXPECT_EQ(fileRequests[0].caption, QStringLiteral("Import Scanning Offsets"));
    EXPECT_EQ(fileRequests[0].mode, int(FileDialogOpenFile));

    alertAnswer = 0; // Yes
    QTest::mouseClick(group.pbImportOffsets, Qt::LeftButton);
    // Unlike Add, Import does not sort: 200 stays ahead of 100, as in the file.
    EXPECT_EQ(speeds(), QStringLiteral("200 100"));
    EXPECT_FLOAT_EQ(group.offsets(0)[0].startAdjust, 0.0f);
    // "wide" is not a number, so the second row takes over 0.25 from the first.
    EXPECT_FLOAT_EQ(group.offsets(0)[1].lineShift, 0.25f);
    EXPECT_FLOAT_EQ(group.offsets(0)[1].startAdjust, -1.0f);
    EXPECT_EQ(group.twScanOffset->topLevelItemCount(), 2);

    // Into the empty second table nothing is asked.
    alerts.clear();
    clickRadio(group.rbLaser2Offsets);
    // Whether the question is asked depends on the shown table. Laser 1's two rows do not matter
    // while laser 2's empty table is the target.
    QTest::mouseClick(group.pbImportOffsets, Qt::LeftButton);
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(speeds(1), QStringLiteral("200 100"));
}

TEST_F(ScanOffsets, FilesThatAreNotTablesChangeNothing)
{
    LaserDevice device;
    device.reverseIntervals = {{300.0f, 0.1f, 0.0f}};
    load(device);
    // In turn: no content, JSON cut short, a missing key, an array at the top level, and a key
    // whose value is not an array.
    const QByteArray files[] = {"", "{\"ScanOffsets\": [", "{\"Other\": []}", "[1, 2]", "{\"ScanOffsets\": 5}"};
    int n = 0;
    for (const QByteArray &bytes : files) {
        SCOPED_TRACE(bytes.constData());
        fileAnswer = dir.filePath(QStringLiteral("bad%1.vtso").arg(n++));
        writeTestFile(fileAnswer, bytes);
        QTest::mouseClick(group.pbImportOffsets, Qt::LeftButton);
        EXPECT_EQ(speeds(), QStringLiteral("300"));
    }
    // Only the non-array table got as far as the question.
    EXPECT_EQ(alerts.size(), 1);
    fileAnswer = dir.filePath(QStringLiteral("missing.vtso"));
    QTest::mouseClick(group.pbImportOffsets, Qt::LeftButton);
    EXPECT_EQ(speeds(), QStringLiteral("300"));
}

// Read fills laser 1's table and shows it; Write sends laser 1's table
// whichever is shown (the fake Ruida's table registers).
TEST_F(ScanOffsets, TheControllersTableIsReadIntoLaserOneAndWrittenFromIt)
{
    dsptest::RuidaRig rig;
    rig.link.open(0);
    rig.protocol.controllerFound = true;
    // The low part of this header register is the row count, here 2. It is set before load(),
    // which looks for the table to decide whether the buttons are offered.
    rig.core.registers[0x0544] = int32_t(0x77885502);
    // Speeds are held in micrometres per second from 0x0545 on, so 120000 reads as 120 mm/s.
    rig.core.registers[0x0545] = 120000;
    // One register holds both offsets in micrometres: line shift in the upper half, initial offset
    // in the lower. The cast to uint16_t keeps the sign bits of -500 from spilling into the upper
    // half. It reads back as 0.25 and -0.5 mm.
    rig.core.registers[0x0555] = int32_t(uint32_t(250) << 16 | uint32_t(uint16_t(-500)));
    rig.core.registers[0x0546] = 300000;
    rig.core.registers[0x0556] = int32_t(uint32_t(uint16_t(-100)) << 16 | 0u);

    LaserDevice device;
    // Laser 2 gets a row of its own, so that a Read or Write that used the shown table would be
    // caught.
    device.reverseIntervals2 = {{40.0f, 1.0f, 0.0f}};
    load(device, &rig.protocol);
    EXPECT_FALSE(group.pbReadOffsets->isHidden());
    EXPECT_FALSE(group.pbWriteOffsets->isHidden());
    clickRadio(group.rbLaser2Offsets);
    EXPECT_EQ(column(0), QLocale::system().toString(40.0, 'f', 1));

    QTest::mouseClick(group.pbReadOffsets, Qt::LeftButton);
    EXPECT_EQ(group.shownLaser(), 0);
    EXPECT_TRUE(group.rbLaser1Offsets->isChecked());
    // Reading a table also ticks the box that enables the compensation.
    EXPECT_TRUE(group.cbEnableReverseInterval->isChecked());
    ASSERT_EQ(speeds(0), QStringLiteral("120 300"));
    EXPECT_FLOAT_EQ(group.offsets(0)[0].lineShift, 0.25f);
    EXPECT_FLOAT_EQ(group.offsets(0)[0].startAdjust, -0.5f);
    EXPECT_FLOAT_EQ(group.offsets(0)[1].lineShift, -0.1f);
    EXPECT_EQ(speeds(1), QStringLiteral("40"));

    clickRadio(group.rbLaser2Offsets);
    // Drops what was recorded so far, leaving the writes made by the button.
    rig.core.writes.clear();
    QTest::mouseClick(group.pbWriteOffsets, Qt::LeftButton);
    QList<QPair<uint16_t, int32_t>> table;
    for (const auto &w : rig.core.writes)
        if (w.first >= 0x0544 && w.first < 0x0565)
            table << w;
    // The header comes first, then speed and offsets row by row. -500 is 0xFE0C and -100 is 0xFF9C
    // as 16-bit halves, so the registers end up as they were before the Read.
    EXPECT_EQ(table, (QList<QPair<uint16_t, int32_t>>{{0x0544, int32_t(0x77885502)},
                                                      {0x0545, 120000},
                                                      {0x0555, int32_t(uint32_t(250) << 16 | 0xFE0Cu)},
                                                      {0x0546, 300000},
                                                      {0x0556, int32_t(0xFF9C0000u)}}));
    EXPECT_EQ(group.shownLaser(), 1);

    // A read the controller cannot answer changes nothing.
    rig.core.registers[0x0544] = 0;
    // The buttons are still there because load() has not run again. The failed read must neither
    // clear laser 1's rows nor switch the view away from laser 2.
    QTest::mouseClick(group.pbReadOffsets, Qt::LeftButton);
    EXPECT_EQ(speeds(0), QStringLiteral("120 300"));
    EXPECT_EQ(group.shownLaser(), 1);
}

TEST_F(ScanOffsets, ReadAndWriteAreHiddenWithoutATableOnTheController)
{
    dsptest::RuidaRig rig;
    rig.link.open(0);
    rig.protocol.controllerFound = true;
    // A header of 0 means that the controller has no offset table, although the connection works.
    rig.core.registers[0x0544] = 0;
    load(LaserDevice(), &rig.protocol);
    EXPECT_TRUE(group.pbReadOffsets->isHidden());
    EXPECT_TRUE(group.pbWriteOffsets->isHidden());
    load(LaserDevice(), nullptr);
    EXPECT_TRUE(group.pbReadOffsets->isHidden());
}

// The controller's table: 16 rows, each offset a signed 16-bit half of its
// register in micrometres, so -32.768 to 32.767 mm. The entry dialog takes
// no more; without such a controller it keeps its -50 to 50 mm.
TEST_F(ScanOffsets, TheEditorTakesOnlyWhatTheControllersTableHolds)
{
    dsptest::RuidaRig rig;
    rig.link.open(0);
    rig.protocol.controllerFound = true;
    // The table exists but has no rows, which is enough for the group to apply the controller's
    // limits.
    rig.core.registers[0x0544] = int32_t(0x77885500);
    LaserDevice device;
    // Fourteen rows leave room for two more, one for each of the additions below.
    for (int i = 0; i < 14; ++i)
        device.reverseIntervals.append({float(10 * (i + 1)), 0.1f, 0.0f});
    load(device, &rig.protocol);

    add(500, 32.767, -32.768); // the register's edges
    EXPECT_EQ(entryRange, (QList<double>{-32.768, 32.767, -32.768, 32.767}));
    ASSERT_EQ(group.offsets(0).size(), 15);
    EXPECT_FLOAT_EQ(group.offsets(0).last().lineShift, 32.767f);
    EXPECT_FLOAT_EQ(group.offsets(0).last().startAdjust, -32.768f);
    // The boxes clamp both values to the register's edges, so the row is accepted as the sixteenth
    // with 32.767 and -32.768, and no alert is raised.
    add(600, 32.768, -32.769); // one step past them
    ASSERT_EQ(group.offsets(0).size(), 16);
    EXPECT_FLOAT_EQ(group.offsets(0).last().lineShift, 32.767f);
    EXPECT_FLOAT_EQ(group.offsets(0).last().startAdjust, -32.768f);
    EXPECT_TRUE(alerts.isEmpty());

    // The table is full: Add says so and asks for no row.
    const qsizetype entries = dialogs.run().size();
    add(700, 0.1);
    EXPECT_EQ(group.offsets(0).size(), 16);
    // The number of dialogs run is unchanged: the limit is checked before the entry dialog opens.
    EXPECT_EQ(dialogs.run().size(), entries);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].title, "Add Scanning Offset");
    EXPECT_EQ(alerts[0].text, "The controller holds at most 16 scanning offsets. Edit or delete a row to make "
                              "room.");
    // Editing a row of a full table is still open.
    answerEntry(650, 0.2);
    QTreeWidget *t = group.twScanOffset;
    const QPoint at = t->visualItemRect(t->topLevelItem(15)).center();
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, at);
    // The edited row was the last one, at 600. Its new speed keeps it there, and the count does
    // not grow.
    EXPECT_FLOAT_EQ(group.offsets(0).last().speed, 650.0f);

    // In inches the box's edge, rounded to its decimals, still fits.
    units.setMode(2);
    // An empty device, since the full table would refuse the addition.
    LaserDevice few;
    load(few, &rig.protocol);
    // Scripted by hand because the values typed are the boxes' own limits, known only once the
    // dialog is open.
    dialogs.answer("ReverseIntervalItemEntry", [](QDialog &d) {
        auto &e = static_cast<ReverseIntervalItemEntry &>(d);
        e.show();
        e.sbSpeed->setValue(4.0);
        e.sbLineShift->setValue(e.sbLineShift->maximum());
        e.sbStartOffset->setValue(e.sbStartOffset->minimum());
        QTest::mouseClick(e.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        return e.result();
    });
    // An offset this large in inches would otherwise bring up the warning.
    ScanOffsetGroup::setLargeOffsetWarning(false);
    QTest::mouseClick(group.pbAddOffset, Qt::LeftButton);
    ASSERT_EQ(group.offsets(0).size(), 1);
    // Counted in micrometres as the register does. A limit rounded upwards in inches could come
    // back as 32768, which a signed 16-bit half cannot hold.
    EXPECT_EQ(std::lround(group.offsets(0)[0].lineShift * 1000.0), 32767);
    EXPECT_EQ(std::lround(group.offsets(0)[0].startAdjust * 1000.0), -32768);

    // No controller table: the entry keeps its own range.
    units.setMode(0);
    load(LaserDevice());
    // 40 mm is more than a register takes but within the entry's own range, so it passes when no
    // controller table is involved.
    add(100, 40.0);
    EXPECT_EQ(entryRange, (QList<double>{-50.0, 50.0, -50.0, 50.0}));
    ASSERT_EQ(group.offsets(0).size(), 1);
    EXPECT_FLOAT_EQ(group.offsets(0)[0].lineShift, 40.0f);
}

// Write tells the user when the controller stores less than the table (the
// rows past its 16), refuses a table whose offsets its registers cannot hold
// (naming the rows) before sending anything, and says when the write fails.
TEST_F(ScanOffsets, WriteSaysWhatTheControllerDidNotStore)
{
    struct Case
    {
        const char *name;
        int rows;
        float shift2; // row 2's line shift
        bool silent;
        int header; // the count written into 0x0544, -1 for no table write
        AlertBoxIcon icon;
        const char *text;
    };
    const Case cases[] = {
        {"at the row limit", 16, 0.5f, false, 16, AlertBoxIcon::None, ""},
        {"one over", 17, 0.5f, false, 16, AlertBoxIcon::Warning,
         "The controller holds at most 16 scanning offsets: row 17 of the table was not written."},
        {"four over", 20, 0.5f, false, 16, AlertBoxIcon::Warning,
         "The controller holds at most 16 scanning offsets: rows 17 to 20 of the table were not written."},
        {"at the edge", 3, 32.767f, false, 3, AlertBoxIcon::None, ""},
        {"past the edge", 3, 32.768f, false, -1, AlertBoxIcon::Critical,
         "The scanning offsets could not be written to\nthe controller\n\nThese rows hold a line shift or "
         "initial offset outside what the controller stores (-32.768 to 32.767 mm): 2"},
        {"a 40 mm shift", 3, 40.0f, false, -1, AlertBoxIcon::Critical,
         "The scanning offsets could not be written to\nthe controller\n\nThese rows hold a line shift or "
         "initial offset outside what the controller stores (-32.768 to 32.767 mm): 2"},
        {"a silent controller", 3, 0.5f, true, -1, AlertBoxIcon::Critical,
         "The scanning offsets could not be written to\nthe controller"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dsptest::RuidaRig rig;
        rig.link.open(0);
        rig.protocol.controllerFound = true;
        rig.core.registers[0x0544] = int32_t(0x77885500);
        LaserDevice device;
        // Speeds rise by one from 100, so the rows are distinct and already in order. Row 2 alone
        // carries the shift under test.
        for (int i = 0; i < c.rows; ++i)
            device.reverseIntervals.append({float(100 + i), i == 1 ? c.shift2 : 0.5f, -0.25f});
        load(device, &rig.protocol);
        ASSERT_FALSE(group.pbWriteOffsets->isHidden());
        alerts.clear();
        rig.core.writes.clear();
        // Silenced after load(), which needs the controller's answer to offer the Write button at
        // all.
        rig.core.silent = c.silent;
        QTest::mouseClick(group.pbWriteOffsets, Qt::LeftButton);

        QList<QPair<uint16_t, int32_t>> table;
        for (const auto &w : rig.core.writes)
            if (w.first >= 0x0544 && w.first < 0x0565)
                table << w;
        if (c.header < 0) {
            EXPECT_TRUE(table.isEmpty());
        } else {
            // One header plus two registers a row: 16 rows make 33 writes, also when the table has
            // 17 or 20.
            ASSERT_EQ(table.size(), 1 + 2 * c.header);
            EXPECT_EQ(table[0], (QPair<uint16_t, int32_t>(0x0544, int32_t(0x77885500 + c.header))));
            EXPECT_EQ(table.last().first, 0x0555 + c.header - 1);
            // Row 2's halves: the shift and -0.25 mm.
            const int32_t shift = int32_t(std::lround(double(c.shift2) * 1000.0));
            // Index 4 follows the header, row 1's pair and row 2's speed. A shift of 0.5 mm is
            // 500, or 0x01F4, and -250 is 0xFF06, which makes 0x01F4FF06.
            EXPECT_EQ(table[4], (QPair<uint16_t, int32_t>(0x0556, int32_t(uint32_t(shift) << 16 | 0xFF06u))));
        }
        if (c.icon == AlertBoxIcon::None) {
            EXPECT_TRUE(alerts.isEmpty());
            continue;
        }
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_EQ(alerts[0].title, "Write Scanning Offsets");
        EXPECT_EQ(alerts[0].icon, c.icon);
        const QLocale l = QLocale::system();
        // The case texts are written with a decimal point, while the message follows the system's
        // locale, so the two limits are rewritten before comparing.
        EXPECT_EQ(alerts[0].text, QString::fromUtf8(c.text)
                                      .replace("-32.768", l.toString(-32.768, 'f', 3))
                                      .replace("32.767 mm", l.toString(32.767, 'f', 3) + " mm"));
        // Nothing changes in the dialog's own table.
        EXPECT_EQ(group.offsets(0).size(), c.rows);
    }
}

} // namespace
