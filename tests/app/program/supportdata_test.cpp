/*
 * Checks the support report text from both ends: preferences go in, come out as one line of
 * Base64, and decoding must give back the JSON with its build, prefs and system parts. Credentials
 * are masked while the report is built, so the decoded prefs can differ from those passed in. Text
 * that is no report decodes to an empty array, and the model loader turns that into an empty model
 * plus a logged message.
 */
#include "app/program/supportdata.h"

#include "app/core/appversion.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScreen>
#include <gtest/gtest.h>

TEST(SupportData, RoundTripGivesTheSameDocument)
{
    // Neither key names a credential, so masking leaves these prefs alone and they can be compared
    // whole after the round trip.
    QJsonObject prefs{{"OutputTolerance", 0.05}, {"RecentFiles", QJsonArray{"/a.lbrn"}}};
    const QString report = buildSupportData(QStringLiteral("2.0.02"), prefs);
    EXPECT_FALSE(report.contains('\n'));
    EXPECT_FALSE(report.contains('-')); // standard alphabet, not the URL one
    EXPECT_FALSE(report.contains('_'));

    const QByteArray json = decodeSupportData(report);
    const QJsonObject top = QJsonDocument::fromJson(json).object();
    // QJsonObject returns its keys sorted, so this list is alphabetical. The assert also stops the
    // test if decoding failed, since the object would then be empty.
    ASSERT_EQ(top.keys(), (QStringList{"build", "prefs", "system"}));
    EXPECT_EQ(top["prefs"].toObject(), prefs);
    const QJsonObject build = top["build"].toObject();
    EXPECT_EQ(build["version"].toString(), "2.0.02");
    EXPECT_EQ(build["build_hash"].toString(), appBuildHash());
    EXPECT_EQ(build["build_type"].toString(), "Release");
    EXPECT_EQ(build["date"].toString(), appBuildDateText());
    const QJsonObject system = top["system"].toObject();
    for (const char *key : {"build_arch", "arch", "kernel", "kernel_version", "name", "type", "os_version"})
        EXPECT_TRUE(system[key].isString()) << key;
    const QJsonArray screens = system["screens"].toArray();
    ASSERT_EQ(screens.size(), QGuiApplication::screens().size());
    if (!screens.isEmpty()) {
        const QRect g = QGuiApplication::screens().first()->geometry();
        const QJsonObject s = screens.first().toObject();
        EXPECT_EQ(s["PosX"].toInt(), g.x());
        EXPECT_EQ(s["SizeX"].toInt(), g.width());
        EXPECT_EQ(s["SizeY"].toInt(), g.height());
    }
    // Compact JSON inside the length-prefixed zlib framing.
    EXPECT_FALSE(json.contains('\n'));
    const QByteArray framed = QByteArray::fromBase64(report.toLatin1());
    ASSERT_GT(framed.size(), 6);
    // The prefix is the uncompressed size, high byte first: 300 bytes of JSON would give 00 00 01
    // 2C.
    const quint32 length = (quint32(quint8(framed[0])) << 24) | (quint32(quint8(framed[1])) << 16)
        | (quint32(quint8(framed[2])) << 8) | quint32(quint8(framed[3]));
    EXPECT_EQ(length, quint32(json.size()));
    EXPECT_EQ(quint8(framed[4]), 0x78); // zlib header
}

TEST(SupportData, ForeignOrDamagedTextDecodesToNothing)
{
    // Valid Base64 of valid JSON, but without the length prefix and zlib stream, so it has to fail
    // after the Base64 step.
    const QByteArray plain = "{\"build\":{}}";
    EXPECT_TRUE(decodeSupportData(QString::fromLatin1(plain.toBase64())).isEmpty());
    EXPECT_TRUE(decodeSupportData(QStringLiteral("not a report at all")).isEmpty());
    EXPECT_TRUE(decodeSupportData(QString()).isEmpty());
    // Characters outside the alphabet are skipped.
    const QString good = QString::fromLatin1(qCompress(QByteArray("{\"a\":1}")).toBase64());
    EXPECT_EQ(decodeSupportData(good.left(4) + "\n  " + good.mid(4)), QByteArray("{\"a\":1}"));
}

TEST(SupportData, CredentialsAreMaskedAtAnyDepth)
{
    const QJsonObject prefs{
        {"NumPasses", 3},
        {"Password", "hunter2"},
        {"EmptyPassword", ""},
        {"DeviceList",
         QJsonArray{QJsonObject{{"Name", "Ruida"}, {"WifiPassphrase", "abc"}, {"ApiKey", 1234}}}},
        {"CloudToken", "t0k"},
    };
    const QJsonObject masked = maskCredentials(prefs);
    // The key contains "Pass" but is no credential, so matching on that fragment alone would break
    // this.
    EXPECT_EQ(masked["NumPasses"].toInt(), 3);
    EXPECT_EQ(masked["Password"].toString(), "********");
    // An empty value stays empty, so the report still shows that no password was set.
    EXPECT_EQ(masked["EmptyPassword"].toString(), "");
    EXPECT_EQ(masked["CloudToken"].toString(), "********");
    const QJsonObject dev = masked["DeviceList"].toArray().first().toObject();
    EXPECT_EQ(dev["Name"].toString(), "Ruida");
    EXPECT_EQ(dev["WifiPassphrase"].toString(), "********");
    // The number 1234 becomes the mask string too; masking does not depend on the value being
    // text.
    EXPECT_EQ(dev["ApiKey"].toString(), "********");

    const QJsonObject inReport =
        QJsonDocument::fromJson(decodeSupportData(buildSupportData("2.0.02", prefs))).object()["prefs"].toObject();
    EXPECT_EQ(inReport, masked);
    // Searches the whole JSON, so a leak outside prefs would show as well.
    EXPECT_FALSE(decodeSupportData(buildSupportData("2.0.02", prefs)).contains("hunter2"));
}

namespace {
// Just enough of a JSON tree model for the loader.
struct FakeJsonModel {
    QJsonDocument doc;
    bool loadJson(const QByteArray &json)
    {
        QJsonParseError err;
        doc = QJsonDocument::fromJson(json, &err);
        return err.error == QJsonParseError::NoError && !doc.isNull();
    }
};
// Global because a Qt message handler is a plain function pointer and cannot capture a local list.
QStringList g_messages;
void recordMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_messages << text;
}
} // namespace

TEST(SupportData, ModelLoaderKeepsAnEmptyModelForDamagedText)
{
    std::unique_ptr<FakeJsonModel> good(loadSupportDataModel<FakeJsonModel>(buildSupportData("2.0.02", {})));
    EXPECT_TRUE(good->doc.object().contains("system"));

    const QtMessageHandler old = qInstallMessageHandler(recordMessage);
    // The loader returns a model even on failure, and the caller owns it.
    std::unique_ptr<FakeJsonModel> bad(loadSupportDataModel<FakeJsonModel>("garbage"));
    qInstallMessageHandler(old);
    EXPECT_TRUE(bad->doc.isNull());
    EXPECT_TRUE(g_messages.contains("Unable to load Support Data JSON!"));
}
