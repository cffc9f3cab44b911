/*
 * Drives JsonFile with real files in a temporary directory: text is loaded into a QVariant root,
 * changed or replaced there, and saved as text again. Failures show up as a false result plus a
 * message in error(). The tests also pin what must survive a failure, namely the earlier root
 * after a bad load and the existing target after a bad save.
 */
#include "app/core/jsonfile.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QPointF>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives an empty array when the file cannot be opened, so a missing file and an empty one look the
// same to the caller.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs that; a failure leaves only this helper, not the calling
// test. The file is closed on return, so the bytes are written out before the caller loads them.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// GoogleTest builds a new fixture for each test, so file names can be reused between tests; the
// directory is removed with it.
class JsonFileTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString file(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
};

} // namespace

TEST_F(JsonFileTest, LoadsObjectsAndArraysIntoVariants)
{
    writeAll(file("a.json"), R"({"b":true,"n":2.5,"s":"x","z":null,"l":[1,{"k":"v"}]})");
    JsonFile doc(file("a.json"));
    ASSERT_TRUE(doc.opened());
    EXPECT_TRUE(doc.error().isEmpty());
    const QVariantMap m = doc.root().toMap();
    EXPECT_EQ(m.value("b").metaType().id(), QMetaType::Bool);
    EXPECT_DOUBLE_EQ(m.value("n").toDouble(), 2.5);
    EXPECT_EQ(m.value("s").toString(), "x");
    // A JSON null stays a real entry of null type, unlike an absent key, for which value() gives
    // an invalid QVariant.
    EXPECT_EQ(m.value("z").metaType().id(), QMetaType::Nullptr);
    const QVariantList l = m.value("l").toList();
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l.at(1).toMap().value("k").toString(), "v");

    writeAll(file("b.json"), "[3, \"y\"]");
    ASSERT_TRUE(doc.load(file("b.json")));
    EXPECT_EQ(doc.root().toList().size(), 2);
    EXPECT_EQ(doc.path(), file("b.json"));
}

TEST_F(JsonFileTest, MalformedJsonKeepsThePreviousRoot)
{
    writeAll(file("good.json"), R"({"keep":1})");
    writeAll(file("bad.json"), R"({"keep": )");
    JsonFile doc(file("good.json"));
    ASSERT_TRUE(doc.error().isEmpty());
    EXPECT_FALSE(doc.load(file("bad.json")));
    // A parse error does not clear opened(), so that flag alone does not tell whether the load
    // succeeded.
    EXPECT_TRUE(doc.opened());
    EXPECT_FALSE(doc.error().isEmpty());
    EXPECT_EQ(doc.root().toMap().value("keep").toInt(), 1);
}

TEST_F(JsonFileTest, MissingFileReportsPathAndReason)
{
    JsonFile doc;
    const QString missing = file("none.json");
    EXPECT_FALSE(doc.load(missing));
    EXPECT_FALSE(doc.opened());
    EXPECT_TRUE(doc.error().startsWith("Unable to open file: " + missing + "\n"));
    // Being longer than the prefix shows that a reason follows the line break, without tying the
    // test to system wording.
    EXPECT_GT(doc.error().size(), ("Unable to open file: " + missing + "\n").size());
}

TEST_F(JsonFileTest, SaveWritesTypeTableAndLeavesOutUnsupported)
{
    QVariantMap inner{{"i", 7}};
    QVariantMap map{
        {"bool", true},
        {"int", int(-3)},
        {"long", QVariant::fromValue<long>(40)},
        {"int64", QVariant(qint64(1) << 40)},
        {"double", 1.5},
        {"float", 0.1f},
        {"text", QString("t")},
        {"map", inner},
        {"list", QVariantList{1, 2u, QString("z")}},
        {"null", QVariant::fromValue(nullptr)},
        {"uint", 5u},
        {"ulonglong", QVariant(quint64(9))},
        {"point", QVariant::fromValue(QPointF(1, 2))},
        {"invalid", QVariant()},
    };
    JsonFile doc = JsonFile::fromVariantMap(map);
    EXPECT_TRUE(doc.path().isEmpty());
    EXPECT_FALSE(doc.opened());
    ASSERT_TRUE(doc.save(file("out.json")));

    const QJsonObject o = QJsonDocument::fromJson(readAll(file("out.json"))).object();
    // QJsonObject keeps its keys sorted, hence this order. The unsigned, point and invalid entries
    // are left out, while the null one is kept.
    EXPECT_EQ(o.keys(), QStringList({"bool", "double", "float", "int", "int64", "list", "long",
                                     "map", "null", "text"}));
    EXPECT_TRUE(o.value("bool").toBool());
    EXPECT_EQ(o.value("int").toInteger(), -3);
    EXPECT_EQ(o.value("long").toInteger(), 40);
    EXPECT_EQ(o.value("int64").toInteger(), qint64(1) << 40);
    // The float is widened, not rounded back to its short decimal form.
    EXPECT_EQ(o.value("float").toDouble(), double(0.1f));
    EXPECT_NE(o.value("float").toDouble(), 0.1);
    EXPECT_EQ(o.value("map").toObject().value("i").toInt(), 7);
    // The unsupported 2u is dropped from inside the list too, so "z" moves from index 2 to index
    // 1.
    EXPECT_EQ(o.value("list").toArray(), QJsonArray({1, "z"}));
    EXPECT_TRUE(o.value("null").isNull());

    bool supported = true;
    variantToJsonValue(QVariant(5u), &supported);
    EXPECT_FALSE(supported);
    // The flag is false from the call before, so this shows that success sets it to true as well.
    variantToJsonValue(QVariant(1.0), &supported);
    EXPECT_TRUE(supported);
}

TEST_F(JsonFileTest, RootWithoutObjectOrArrayGivesEmptyText)
{
    JsonFile doc;
    EXPECT_TRUE(doc.toJsonText(true).isEmpty());
    doc.setRoot(QString("scalar"));
    EXPECT_TRUE(doc.toJsonText(false).isEmpty());
    doc.setRoot(QVariantList{true});
    EXPECT_EQ(doc.toJsonText(false), "[true]");
}

TEST_F(JsonFileTest, SaveWithEmptyPathWritesBackIndented)
{
    writeAll(file("p.json"), R"({"a":1,"b":[2]})");
    JsonFile doc(file("p.json"));
    // root() gives access to the stored value itself; assigning a new map replaces all of it, so
    // "b" is gone from the saved text.
    doc.root() = QVariantMap{{"a", 5}};
    ASSERT_TRUE(doc.save());
    const QByteArray text = readAll(file("p.json"));
    EXPECT_EQ(text, "{\n    \"a\": 5\n}\n");
}

TEST_F(JsonFileTest, FailedSaveReportsAndKeepsOldFile)
{
    JsonFile doc(QVariantMap{{"a", 1}});
    // A directory cannot be replaced by the document.
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    EXPECT_FALSE(doc.save(file("sub")));
    EXPECT_FALSE(doc.error().isEmpty());
    EXPECT_TRUE(QFileInfo(file("sub")).isDir());

    EXPECT_FALSE(doc.save(file("nodir/x.json")));
    EXPECT_TRUE(doc.error().startsWith("Unable to open file: "));
    // A successful save also clears the message left by the failed one.
    EXPECT_TRUE(doc.save(file("ok.json")));
    EXPECT_TRUE(doc.error().isEmpty());
}
