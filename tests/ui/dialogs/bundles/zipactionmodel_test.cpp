// The bundle entry tree and its item model, the manifest writer and the
// link refresh; the archive member list.

#include "ui/dialogs/bundles/zipactionmodel.h"
#include "ui/dialogs/bundles/zipreaderlistmodel.h"

#include "io/zip/zipreader.h"
#include "io/zip/zipwriter.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPixmap>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Counts destructions through a pointer to the test's own integer, which makes visible when the
// model lets go of an entry. That integer must still exist when the last counted entry is
// destroyed.
struct CountedAction : ZipAction
{
    explicit CountedAction(QVariantMap v, int *destroyed) : ZipAction(std::move(v)), m_destroyed(destroyed) {}
    ~CountedAction() override { ++*m_destroyed; }
    int *m_destroyed;
};

// Wraps a set of values in an owned entry, ready to be handed to addToGroup.
std::unique_ptr<ZipAction> entry(QVariantMap values)
{
    return std::make_unique<ZipAction>(std::move(values));
}

class ZipActionModelTest : public ::testing::Test
{
protected:
    // Size texts such as "2.00 KB" are compared literally, so the number format must not depend on
    // the machine's locale. The default locale belongs to the whole process, hence the reset to
    // the C locale after each test.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

} // namespace

TEST_F(ZipActionModelTest, ASecondEntryWithAnEqualIdIsDestroyedAndRefused)
{
    ZipActionModel model;
    int destroyed = 0;
    const QModelIndex first =
        model.addToGroup(std::make_unique<CountedAction>(QVariantMap{{"id", "data:Laser"}, {"name", "first"}}, &destroyed),
                         QStringLiteral("Devices"));
    ASSERT_TRUE(first.isValid());
    const QModelIndex second =
        model.addToGroup(std::make_unique<CountedAction>(QVariantMap{{"id", "data:Laser"}, {"name", "second"}}, &destroyed),
                         QStringLiteral("Devices"));
    EXPECT_FALSE(second.isValid());
    // The model owns an entry from the moment it is passed in: the refused one is already
    // destroyed here, while the first is still in the tree.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 1);
    // The earlier entry stays; a duplicate id does not replace it.
    EXPECT_EQ(model.data(model.index(0, 0, model.index(0, 0))).toString(), QStringLiteral("first"));
    // Entries without an id are never refused.
    EXPECT_TRUE(model.addToGroup(entry({{"name", "a"}}), QStringLiteral("Devices")).isValid());
    EXPECT_TRUE(model.addToGroup(entry({{"name", "a"}}), QStringLiteral("Devices")).isValid());
    // Emptied by hand because the counter is declared after the model and so goes out of scope
    // first. The total of 2 is the refused entry plus the first one; the two entries without an id
    // are not counted.
    model.clear();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(ZipActionModelTest, GroupsInFirstUseOrderWithTheirEntriesInAddedOrder)
{
    ZipActionModel model;
    model.addToGroup(entry({{"name", "Settings"}}), QStringLiteral("Application"));
    model.addToGroup(entry({{"name", "Laser"}}), QStringLiteral("Devices"));
    model.addToGroup(entry({{"name", "Hotkeys"}}), QStringLiteral("Application"));
    QStringList order;
    // The walk names each group before its own entries and does not report the root. Hotkeys was
    // added last but comes before Devices, because its group Application was already in use.
    model.root().forEach([&order](ZipAction *a) { order << a->value("name").toString(); });
    EXPECT_EQ(order, (QStringList{"Application", "Settings", "Hotkeys", "Devices", "Laser"}));
    ZipAction *hotkeys = model.root().findFirst("name", QStringLiteral("Hotkeys"));
    ASSERT_NE(hotkeys, nullptr);
    // The row counts within the group, not over the whole tree: Settings is 0 and Hotkeys is 1.
    EXPECT_EQ(hotkeys->row(), 1);
    const QModelIndex index = model.indexOf(hotkeys);
    EXPECT_EQ(model.parent(index), model.index(0, 0));
    EXPECT_EQ(model.sibling(0, 3, index), model.index(0, 3, model.index(0, 0)));
    QList<ZipAction *> groups;
    // Groups are nodes of the same kind as entries and are told apart by the value of "class".
    model.root().findAll("class", QStringLiteral("group"), groups);
    EXPECT_EQ(groups.size(), 2);
}

TEST_F(ZipActionModelTest, WhatEachColumnShows)
{
    ZipActionModel model;
    // Loaded before the entries are added, since the decoration checks further down expect a
    // pixmap for the material-library icon.
    model.loadIcons(24);
    const QModelIndex lib = model.addToGroup(
        entry({{"name", "Birch"}, {"size", qint64(2048)}, {"desc", "/libs/Birch.clb"}, {"checkable", true},
               {"checked", true}, {"icon", "filetype:material-library"}}),
        QStringLiteral("Material Libraries"));
    // A size is shown as an unsigned 32-bit number.
    const QModelIndex wrapped = model.addToGroup(
        entry({{"name", "Huge"}, {"size", qint64(4294967296LL + 3 * 1048576)}, {"checkable", true}}),
        QStringLiteral("Material Libraries"));
    const QModelIndex device = model.addToGroup(
        entry({{"name", "Laser"}, {"link-name", "Birch"}, {"checkable", true}, {"checked", false}}),
        QStringLiteral("Devices"));
    const QModelIndex done = model.addToGroup(entry({{"name", "Old"}, {"status", "done"}, {"size", 1}}),
                                              QStringLiteral("Devices"));
    // Carries both a status and a note, to show that the status wins: the notes cell must read
    // "error", not "unused".
    const QModelIndex broken = model.addToGroup(entry({{"name", "Bad"}, {"status", "error"}, {"note", "unused"}}),
                                                QStringLiteral("Devices"));
    const QModelIndex noted = model.addToGroup(entry({{"name", "N"}, {"note", "a note"}}), QStringLiteral("Devices"));
    const QModelIndex group = model.index(0, 0);

    // Reads the display text of another column in the same row, so one index per entry is enough
    // for the checks below.
    const auto text = [&model](const QModelIndex &i, int column) {
        return model.data(i.siblingAtColumn(column)).toString();
    };
    EXPECT_EQ(text(lib, 0), QStringLiteral("Birch"));
    EXPECT_EQ(text(lib, 1), QStringLiteral("2.00 KB"));
    EXPECT_EQ(text(wrapped, 1), QStringLiteral("3.00 MB"));
    EXPECT_EQ(text(device, 1), QStringLiteral("Birch")) << "no size: the link name";
    EXPECT_EQ(text(device, 3), QStringLiteral("Birch"));
    EXPECT_EQ(text(done, 3), QStringLiteral("already done"));
    EXPECT_EQ(text(broken, 3), QStringLiteral("error"));
    EXPECT_EQ(text(noted, 3), QStringLiteral("a note"));
    EXPECT_EQ(model.data(lib.siblingAtColumn(0), Qt::ToolTipRole).toString(), QStringLiteral("/libs/Birch.clb"));
    EXPECT_EQ(model.data(lib.siblingAtColumn(1), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(model.data(lib.siblingAtColumn(0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(model.data(device.siblingAtColumn(0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // An invalid value, not Unchecked, is what keeps a view from drawing a check box in the other
    // columns.
    EXPECT_FALSE(model.data(lib.siblingAtColumn(1), Qt::CheckStateRole).isValid());
    EXPECT_FALSE(model.data(device.siblingAtColumn(3), Qt::DecorationRole).value<QPixmap>().isNull())
        << "the material-library icon beside a link";
    EXPECT_FALSE(model.data(lib.siblingAtColumn(0), Qt::DecorationRole).value<QPixmap>().isNull());

    // A group node: its name in column 0 only, no check box, selectable and enabled.
    EXPECT_EQ(text(group, 0), QStringLiteral("Material Libraries"));
    // Groups must give an invalid value in these columns; an empty string would not pass.
    for (int column = 1; column < 4; ++column)
        EXPECT_FALSE(model.data(group.siblingAtColumn(column)).isValid()) << column;
    EXPECT_FALSE(model.data(group, Qt::CheckStateRole).isValid());
    EXPECT_EQ(model.flags(group), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    EXPECT_TRUE(model.data(group, Qt::DecorationRole).value<QPixmap>().isNull()) << "the key \"group\" has no icon";

    // Done rows are disabled; the notes cell follows "link-checked".
    EXPECT_EQ(model.flags(lib), Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    EXPECT_EQ(model.flags(done), Qt::ItemIsSelectable);
    EXPECT_EQ(model.flags(device.siblingAtColumn(3)), Qt::ItemIsSelectable);
    // Written straight into the entry's values, without a signal. The next flags call already
    // gives the new answer, so flags are worked out from the values each time.
    model.ZipActionModel::actionAt(device)->values.insert("link-checked", true);
    EXPECT_EQ(model.flags(device.siblingAtColumn(3)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);

    const QStringList headers{model.headerData(0, Qt::Horizontal).toString(), model.headerData(1, Qt::Horizontal).toString(),
                              model.headerData(2, Qt::Horizontal).toString(), model.headerData(3, Qt::Horizontal).toString()};
    EXPECT_EQ(headers, (QStringList{"Name", "Size", "", "Notes"}));
}

TEST_F(ZipActionModelTest, OnlyTheCheckBoxOfColumnZeroCanBeSet)
{
    ZipActionModel model;
    const QModelIndex row = model.addToGroup(entry({{"name", "a"}, {"checkable", true}, {"checked", true}}),
                                             QStringLiteral("G"));
    // Both spies are attached before the first setData call, so they also prove that the two
    // refused calls emit nothing.
    QSignalSpy checked(&model, &ZipActionModel::rowChecked);
    QSignalSpy changed(&model, &ZipActionModel::dataChanged);
    EXPECT_FALSE(model.setData(row.siblingAtColumn(2), int(Qt::Unchecked), Qt::CheckStateRole));
    EXPECT_FALSE(model.setData(row, QStringLiteral("b"), Qt::EditRole));
    EXPECT_TRUE(ZipActionModel::actionAt(row)->value("checked").toBool());
    EXPECT_EQ(checked.count(), 0);
    EXPECT_TRUE(model.setData(row, int(Qt::Unchecked), Qt::CheckStateRole));
    EXPECT_FALSE(ZipActionModel::actionAt(row)->value("checked").toBool());
    ASSERT_EQ(checked.count(), 1);
    EXPECT_EQ(checked.at(0).at(0).value<QModelIndex>(), row);
    EXPECT_FALSE(checked.at(0).at(1).toBool());
    // Setting the box changes the value and emits rowChecked, but not dataChanged. Code that needs
    // views to repaint the row has to call actionChanged, as the next line does.
    EXPECT_EQ(changed.count(), 0);
    model.actionChanged(ZipActionModel::actionAt(row));
    ASSERT_EQ(changed.count(), 1);
    // The changed range must reach column 3, so the notes cell is repainted together with the
    // check box.
    EXPECT_EQ(changed.at(0).at(1).value<QModelIndex>(), row.siblingAtColumn(3));
}

// Four entries in three groups are written out and read back from the archive. The tree is
// prepared first, then the link state is refreshed, then the manifest is written, because the
// refreshed link values are part of what is written.
TEST_F(ZipActionModelTest, TheManifestHoldsTheSelectedWriterEntriesWithoutTheProgramsKeys)
{
    QTemporaryDir dir;
    const QString libraryPath = dir.filePath("Birch.clb");
    {
        // The inner block closes the file, so its 13 bytes are on disk before the size and time of
        // the library are read for its entry.
        QFile f(libraryPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<CutLibrary/>");
    }
    ZipActionModel model;
    auto prefs = ZipWriterDataAction("Settings", "settings.vtprefs", "/home/prefs.ini", QByteArray("{}"));
    prefs->values.insert("group", "Application");
    model.addToGroup(std::move(prefs), "Application");
    auto library = ZipWriterFileAction(libraryPath, libraryPath);
    library->values.insert("group", "Material Libraries");
    model.addToGroup(std::move(library), "Material Libraries");
    auto device = ZipWriterDataAction("Laser", "ABC.vtdev", "Vantor Device", QByteArray("{}"));
    // The device refers to the library twice: by the member name, which goes into the manifest,
    // and by the local path, which must not. Both match the Birch entry added above.
    device->values.insert("link-filename", "Birch.clb");
    device->values.insert("link-path", libraryPath);
    // A pixmap has no JSON form. It is included to show that such a value ends up as null in the
    // manifest.
    device->values.insert("icon-pixmap", QPixmap(4, 4));
    model.addToGroup(std::move(device), "Devices");
    auto unselected = ZipWriterDataAction("Other", "DEF.vtdev", "Vantor Device", QByteArray("{}"));
    // The other three entries reach the manifest without setting this key, so entries made by
    // these functions count as selected unless told otherwise.
    unselected->values.insert("checked", false);
    model.addToGroup(std::move(unselected), "Devices");

    // Sets "link-checked" on Laser, whose linked library is selected. An entry without a link gets
    // a "link-filename" key holding an invalid value, which is why the key is found in every
    // manifest entry below.
    UpdateLinkStatus(model);
    ZipAction *laser = model.root().findFirst("name", QStringLiteral("Laser"));
    EXPECT_TRUE(laser->value("link-checked").toBool());
    ZipAction *settings = model.root().findFirst("name", QStringLiteral("Settings"));
    EXPECT_TRUE(settings->values.contains("link-filename"));
    EXPECT_FALSE(settings->value("link-filename").isValid());

    const QString archive = dir.filePath("m.vtzip");
    {
        // The writer lives in its own block so that the archive is finished before the reader
        // opens it.
        ZipWriter writer(archive);
        ASSERT_TRUE(ZipWriterManifest(&writer, model, "VantorSoftware.json"));
    }
    ZipReader reader(archive);
    const QJsonObject root = QJsonDocument::fromJson(reader.readFile("VantorSoftware.json", 1 << 20)).object();
    const QJsonObject bundle = root.value("VantorSoftware").toObject();
    EXPECT_EQ(root.keys(), QStringList{"VantorSoftware"});
    EXPECT_EQ(bundle.value("version").toObject().value("Bundle").toString(), QStringLiteral("1.0"));
    EXPECT_EQ(bundle.value("guid").toString().size(), 10);
    const QJsonArray manifest = bundle.value("manifest").toArray();
    // The tree has seven nodes: three groups and four entries. Without the groups and the
    // unselected "Other", three remain, in tree order: Settings, Birch, Laser.
    ASSERT_EQ(manifest.size(), 3) << "groups and unselected entries are left out";
    for (const QJsonValue &v : manifest) {
        const QJsonObject e = v.toObject();
        // These keys serve the running program, among them the local paths, and must not travel
        // with the bundle.
        for (const char *key : {"id", "class", "path", "link-path", "checked", "checkable", "desc"})
            EXPECT_FALSE(e.contains(QLatin1String(key))) << key;
        EXPECT_TRUE(e.contains("link-filename"));
    }
    const QJsonObject lib = manifest.at(1).toObject();
    EXPECT_EQ(lib.value("filename").toString(), QStringLiteral("Birch.clb"));
    EXPECT_EQ(lib.value("name").toString(), QStringLiteral("Birch"));
    EXPECT_EQ(lib.value("size").toInt(), 13);
    EXPECT_EQ(lib.value("modified").toString(),
              QFileInfo(libraryPath).lastModified().toString(Qt::ISODateWithMs));
    // isNull is false for a missing key, so this shows that the key is present and holds null.
    EXPECT_TRUE(lib.value("link-filename").isNull());
    const QJsonObject laserEntry = manifest.at(2).toObject();
    EXPECT_TRUE(laserEntry.value("icon-pixmap").isNull());
    EXPECT_EQ(laserEntry.value("link-filename").toString(), QStringLiteral("Birch.clb"));
    EXPECT_EQ(laserEntry.value("link-checked"), QJsonValue(true));
}

TEST(ZipReaderListModel, ListsTheMembersWithTheirKindAndCheckMarks)
{
    QTemporaryDir dir;
    const QString archive = dir.filePath("l.zip");
    {
        ZipWriter writer(archive);
        writer.addData("a.json", QByteArray(300, 'a'));
        writer.addData("b.clb", QByteArray("b"));
    }
    ZipReader reader(archive);
    // The model works on the reader through a pointer, so the reader is declared first and
    // outlives it.
    ZipReaderListModel model(&reader);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("a.json"));
    // The original length is listed, not the space taken in the archive: 300 equal bytes would
    // compress to far fewer.
    EXPECT_EQ(model.data(model.index(0, 1)).toLongLong(), 300);
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), QStringLiteral("File"));
    EXPECT_GT(model.data(model.index(0, 3)).toLongLong(), 0);
    // The value 2 is Qt::AlignRight alone, unlike the entry tree, which also centres its sizes
    // vertically.
    EXPECT_EQ(model.data(model.index(0, 1), Qt::TextAlignmentRole).toInt(), 2);
    EXPECT_EQ(model.data(model.index(0, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_TRUE(model.setData(model.index(1, 0), int(Qt::Checked), Qt::CheckStateRole));
    EXPECT_EQ(model.data(model.index(1, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // As in the entry tree, only column 0 takes a check mark; the same call on the size column is
    // refused.
    EXPECT_FALSE(model.setData(model.index(1, 1), int(Qt::Checked), Qt::CheckStateRole));
    EXPECT_TRUE(model.setData(model.index(1, 0), int(Qt::Unchecked), Qt::CheckStateRole));
    EXPECT_EQ(model.data(model.index(1, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_TRUE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsUserCheckable));
    EXPECT_FALSE(model.flags(model.index(0, 2)).testFlag(Qt::ItemIsUserCheckable));
    QStringList headers;
    for (int i = 0; i < 4; ++i)
        headers << model.headerData(i, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{"Name", "Size", "Type", "Modified"}));
}
