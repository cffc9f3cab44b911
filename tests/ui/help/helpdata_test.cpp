/*
 * Drives the support data viewer through its widgets, with the clipboard as the way in and, for
 * copies, the way out. Each test puts a report on the clipboard before the first show, because
 * that show is what loads it, and then reads the tree or clicks the buttons. The fixture replaces
 * the alert boxes and the start of a second program instance with recorders, so nothing blocks and
 * no process starts. What the recorders hold is then compared with the expected boxes and
 * launches.
 */
#include "ui/help/helpdata.h"

#include "app/core/appversion.h"
#include "app/core/supportdatadecoder.h"
#include "ui/alerts/alertbox.h"
#include "ui/profiles/profiles.h"
#include "ui/widgets/qjsonmodel.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// A report as the program hands it out: the JSON compressed the qCompress
// way (a 4-byte length, then zlib) and Base64-encoded.
QString reportOf(const QByteArray &json)
{
    return QString::fromLatin1(qCompress(json).toBase64());
}

// The version is put in without escaping, so it must not hold quotes or backslashes. The rest is
// fixed, and the tests rely on its three top-level keys and on the "Units" and "Name" preferences.
QByteArray reportJson(const QString &version)
{
    return "{\"build\":{\"version\":\"" + version.toUtf8()
           + "\",\"hash\":\"abc\"},\"prefs\":{\"Units\":1,\"Name\":\"Shop\"},\"system\":{\"cpu\":4}}";
}

// The top-level keys the tree shows.
QStringList topKeys(const QJsonModel *model)
{
    QStringList keys;
    // A null model ends the loop at once and gives an empty list, so a missing model shows up as a
    // failed comparison instead of a crash.
    for (int row = 0; model && row < model->rowCount(); ++row)
        keys << model->index(row, 0).data().toString();
    return keys;
}

// One recorded request to start the program.
struct Launch
{
    QString program;
    QStringList arguments;
    QByteArray prefsAtStart; // prefs.ini as it was when the start came
};

class HelpDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each box becomes one "title|text" string, which lets a test compare both at once. The 0
        // is the answer given to each box.
        setAlertHandler([this](const AlertBoxRequest &r) {
            boxes << r.title + QLatin1Char('|') + r.text;
            return 0;
        });
        // Runs at the moment the viewer would start the program. Reading prefs.ini here, not after
        // the click, shows that it was written before the start. If it can't be opened,
        // prefsAtStart stays empty and the comparison in the launch test fails.
        setInstanceStarter([this](const QString &program, const QStringList &arguments) {
            Launch l{program, arguments, {}};
            const qsizetype at = arguments.indexOf(QStringLiteral("--prefsdir"));
            // The folder is the argument after the switch, so a switch standing last is passed
            // over.
            if (at >= 0 && at + 1 < arguments.size()) {
                folders << arguments.at(at + 1);
                QFile f(QDir(arguments.at(at + 1)).filePath(QStringLiteral("prefs.ini")));
                if (f.open(QIODevice::ReadOnly))
                    l.prefsAtStart = f.readAll();
            }
            launches << l;
            return true;
        });
    }
    void TearDown() override
    {
        // Both handlers capture this fixture and must be gone before it is. The folders handed to
        // the launches are then removed, as no started program is there to use them.
        setAlertHandler({});
        setInstanceStarter({});
        for (const QString &folder : folders)
            QDir(folder).removeRecursively();
    }
    static void setClipboard(const QString &text) { QGuiApplication::clipboard()->setText(text); }

    QStringList boxes;
    QList<Launch> launches;
    QStringList folders;
};

} // namespace

TEST_F(HelpDataTest, TheFirstShowLoadsTheClipboard)
{
    // The spaces before and the line break after the report must be trimmed: the text field is
    // compared with the bare report below.
    setClipboard(QStringLiteral("  ") + reportOf(reportJson(appVersionText())) + QStringLiteral("\n"));
    HelpData viewer;
    viewer.show();
    EXPECT_EQ(viewer.textInput->toPlainText(), reportOf(reportJson(appVersionText())));
    EXPECT_EQ(topKeys(viewer.model()), (QStringList{"build", "prefs", "system"}));
    EXPECT_GE(viewer.treeView->columnWidth(0), 200);
    const QModelIndex build = viewer.model()->index(0, 0);
    // Row 0 under "build" is "hash", which comes before "version", and column 1 holds the value.
    EXPECT_EQ(viewer.model()->index(0, 1, build).data().toString(), QStringLiteral("abc"));
    EXPECT_EQ(viewer.model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("value"));

    // Showing it again does not read the clipboard again.
    viewer.hide();
    // This text is no report, so a second read of the clipboard would empty the tree. Three keys
    // still there means that the first load was kept.
    setClipboard(QStringLiteral("something else"));
    viewer.show();
    EXPECT_EQ(topKeys(viewer.model()).size(), 3);
}

TEST_F(HelpDataTest, TextThatIsNoReportGivesAnEmptyTree)
{
    // Valid Base64 of valid JSON, but without the compression step. Together with the plain words
    // and the compressed non-JSON, each stage of decoding gets an input that fails there.
    const QString plainJsonBase64 = QString::fromLatin1(QByteArray("{\"build\":{\"version\":\"1\"}}").toBase64());
    for (const QString &text : {QStringLiteral("hello there"), plainJsonBase64,
                                QString::fromLatin1(qCompress("not json").toBase64())}) {
        SCOPED_TRACE(text.toStdString());
        setClipboard(text);
        HelpData viewer;
        viewer.show();
        EXPECT_EQ(viewer.textInput->toPlainText(), text);
        // The model exists even without a report; it just has no rows.
        ASSERT_NE(viewer.model(), nullptr);
        EXPECT_EQ(viewer.model()->rowCount(), 0);
        EXPECT_TRUE(viewer.supportDocument().isEmpty());
        // Launching on it starts nothing and asks nothing.
        QTest::mouseClick(viewer.pbLaunchWithPrefs, Qt::LeftButton);
    }
    EXPECT_TRUE(launches.isEmpty());
    EXPECT_TRUE(boxes.isEmpty());
}

// A small report whose zlib stream unpacks past any real report (its length
// prefix claims one byte) is refused with a word, on every road that reads
// it, and never unpacked whole.
TEST_F(HelpDataTest, AReportThatUnpacksPastTheLimitIsRefusedWithAWord)
{
    // A run of equal bytes compresses extremely well, so one byte more than the limit still packs
    // into less than 200 KB.
    QByteArray packed = qCompress(QByteArray(kMaxSupportDataBytes + 1, ' '), 9);
    ASSERT_LT(packed.size(), 200 * 1024);
    // The four prefix bytes are a big-endian length, so 0, 0, 0, 1 reads as 1. A size check that
    // trusted the prefix would let this report through.
    packed[0] = 0;
    packed[1] = 0;
    packed[2] = 0;
    packed[3] = 1;
    setClipboard(QString::fromLatin1(packed.toBase64()));
    HelpData viewer;
    viewer.show();
    ASSERT_NE(viewer.model(), nullptr);
    EXPECT_EQ(viewer.model()->rowCount(), 0);
    // Asserted, not just expected, because the next checks index into the list.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("Support Data Viewer|")) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(QString::number(kMaxSupportDataBytes / (1024 * 1024)) + " MB"));
    QTest::mouseClick(viewer.pbExportJson, Qt::LeftButton);
    QTest::mouseClick(viewer.pbLaunchWithPrefs, Qt::LeftButton);
    // Loading gave one box; the export and the launch add one each, which makes three.
    EXPECT_EQ(boxes.size(), 3);
    EXPECT_TRUE(launches.isEmpty());

    // One byte less is a report's size, read as far as it is JSON.
    bool tooLarge = true;
    // The flag starts as true, so the check below proves that the decoder sets it to false. The
    // spaces come back in full although they aren't JSON, since decoding unpacks and leaves the
    // parsing to others.
    EXPECT_TRUE(decodeSupportData(reportOf(QByteArray(kMaxSupportDataBytes, ' ')), &tooLarge).size()
                == kMaxSupportDataBytes);
    EXPECT_FALSE(tooLarge);
}

TEST_F(HelpDataTest, LaunchWritesThePrefsFirstAndWarnsOfAnotherVersion)
{
    // The file is compared byte for byte. QJsonObject keeps its keys sorted, so "Name" is written
    // before "Units" whatever the order in the report.
    const QByteArray expectedPrefs = QJsonDocument(QJsonObject{{"Units", 1}, {"Name", "Shop"}}).toJson(QJsonDocument::Indented);
    for (const QString &version : {appVersionText(), QStringLiteral("0.0.01")}) {
        SCOPED_TRACE(version.toStdString());
        // The recorders are emptied for each version, so the counts below belong to one launch.
        launches.clear();
        boxes.clear();
        setClipboard(reportOf(reportJson(version)));
        HelpData viewer;
        viewer.show();
        QTest::mouseClick(viewer.pbLaunchWithPrefs, Qt::LeftButton);
        if (version == appVersionText()) {
            EXPECT_TRUE(boxes.isEmpty());
        } else {
            EXPECT_EQ(boxes, QStringList{QStringLiteral(
                                 "Support Data Instance|Support data is from v0.0.01 which does not match the "
                                 "version of this install.\nThis may not work as intended!")});
        }
        // Another version brings a warning but doesn't stop the launch.
        ASSERT_EQ(launches.size(), 1);
        const QStringList &args = launches[0].arguments;
        ASSERT_GE(args.size(), 3);
        // Counted from the end, because the folder is the last argument and other arguments may
        // stand in front: with five, these are numbers 2 and 3, and the folder is 4.
        EXPECT_EQ(args.at(args.size() - 3), QStringLiteral("--forcenew"));
        EXPECT_EQ(args.at(args.size() - 2), QStringLiteral("--prefsdir"));
        EXPECT_EQ(launches[0].prefsAtStart, expectedPrefs);
    }

    // A report without preferences starts nothing.
    launches.clear();
    // The version matches, so the missing "prefs" object is what keeps this launch from happening.
    setClipboard(reportOf("{\"build\":{\"version\":\"" + appVersionText().toUtf8() + "\"}}"));
    HelpData viewer;
    viewer.show();
    QTest::mouseClick(viewer.pbLaunchWithPrefs, Qt::LeftButton);
    EXPECT_TRUE(launches.isEmpty());
}

TEST_F(HelpDataTest, CopyingARowACellAndTheDocument)
{
    setClipboard(reportOf(reportJson(appVersionText())));
    HelpData viewer;
    viewer.show();
    // The window has to be on screen before keys and clicks are sent, as item positions come from
    // its layout.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));

    // Ctrl+C with nothing selected leaves the clipboard alone.
    setClipboard(QStringLiteral("untouched"));
    viewer.treeView->setFocus();
    QTest::keyClick(viewer.treeView, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));

    // The "prefs" row opened, its "Name" row clicked: "key: value".
    const QModelIndex prefs = viewer.model()->index(1, 0);
    // A row under a closed parent has no rectangle to click, so the parent is opened first.
    viewer.treeView->expand(prefs);
    // The row is looked up by its key, so the test doesn't depend on the order of the preferences.
    QModelIndex name;
    for (int row = 0; row < viewer.model()->rowCount(prefs); ++row)
        if (viewer.model()->index(row, 0, prefs).data().toString() == QLatin1String("Name"))
            name = viewer.model()->index(row, 0, prefs);
    ASSERT_TRUE(name.isValid());
    // Item views receive mouse events on their viewport, and visualRect() is given in its
    // coordinates.
    QTest::mouseClick(viewer.treeView->viewport(), Qt::LeftButton, {},
                      viewer.treeView->visualRect(name).center());
    QTest::keyClick(viewer.treeView, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Name: Shop"));

    // A double click copies the one cell.
    const QModelIndex value = name.siblingAtColumn(1);
    // The plain click makes the value cell the pressed one, so the double click that follows falls
    // on the same cell.
    QTest::mouseClick(viewer.treeView->viewport(), Qt::LeftButton, {},
                      viewer.treeView->visualRect(value).center());
    QTest::mouseDClick(viewer.treeView->viewport(), Qt::LeftButton, {},
                       viewer.treeView->visualRect(value).center());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Shop"));

    // The whole document, indented.
    QTest::mouseClick(viewer.pbExportJson, Qt::LeftButton);
    const QByteArray copied = QGuiApplication::clipboard()->text().toUtf8();
    // Compared as parsed documents, so key order and spacing don't matter here; the four-space
    // check below covers the indentation.
    EXPECT_EQ(QJsonDocument::fromJson(copied), QJsonDocument::fromJson(reportJson(appVersionText())));
    EXPECT_TRUE(copied.contains("\n    "));
}
