#include "ui/help/core_docs.h"

#include "app/core/appversion.h"
#include "app/core/onlineaddresses.h"
#include "fakes/http/fakehttpserver.h"
#include "tests/model/shapes/shapetestsupport.h"
#include "tests/support/settingsfolderguard.h"
#include "tests/support/waitfor.h"
#include "tests/support/testfiles.h"
#include "ui/help/core_downloader.h"
#include "ui/help/desktopurl.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A settings folder of its own, the documentation on the loopback server,
// and the addresses the desktop would have opened.
class CoreDocs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = onlineAddresses();
        onlineAddresses().docsHome = QStringLiteral("http://%1/home").arg(server.hostText());
        onlineAddresses().docsIndexLocation = QStringLiteral("http://%1/").arg(server.hostText());
        folder = std::make_unique<ScopedSettingsFolder>(settings.path());
        setDesktopUrlOpener([this](const QUrl &url) {
            opened << url.toString();
            return true;
        });
    }
    void TearDown() override
    {
        setDesktopUrlOpener({});
        folder.reset();
        onlineAddresses() = saved;
    }
    QString docsJson() const { return settings.path() + "/docs.json"; }
    // Downloads the index and waits for the downloader to finish.
    void download(Core_Docs &docs)
    {
        bool done = false;
        QObject::connect(docs.downloader, &Core_Downloader::complete, [&] { done = true; });
        docs.download();
        ASSERT_TRUE(processUntil([&] { return done; }, kHangMs));
        processFor(20);
    }

    FakeHttpServer server;
    QTemporaryDir settings;
    QStringList opened;
    OnlineAddresses saved;
    std::unique_ptr<ScopedSettingsFolder> folder;
};

} // namespace

TEST_F(CoreDocs, OneIndexPerMinorVersion)
{
    const QString location = onlineAddresses().docsIndexLocation;
    EXPECT_EQ(docsIndexAddress(AppVersion("2.0.1")), location + "AppDocs/Vantor/v2.0.json");
    EXPECT_EQ(docsIndexAddress(AppVersion("2.0.9")), location + "AppDocs/Vantor/v2.0.json");
    EXPECT_EQ(docsIndexAddress(AppVersion("2.11.0")), location + "AppDocs/Vantor/v2.11.json");
    Core_Docs docs;
    EXPECT_EQ(docs.indexUrl, docsIndexAddress(AppVersion::current()));
    EXPECT_EQ(docs.homeUrl, onlineAddresses().docsHome);
    EXPECT_FALSE(docs.loaded);
}

TEST_F(CoreDocs, TopicsOpenTheirPagesOrTheHomePage)
{
    const QString home = onlineAddresses().docsHome;
    Core_Docs docs;
    {
        DebugCapture log;
        docs.loadIndex(); // no docs.json
        EXPECT_TRUE(docs.openTopic("AddDevice"));
        EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('|').toStdString();
    }
    EXPECT_EQ(opened, QStringList{home});

    writeTestFile(docsJson(), R"json({"AddDevice": "https://docs.example/add", "Trace": "file:///etc/passwd",
                                  "Forum": "javascript:alert(1)", "Count": 3})json");
    docs.loadIndex();
    ASSERT_TRUE(docs.loaded);
    EXPECT_EQ(docs.topics.value("Count"), "3");
    opened.clear();
    DebugCapture log;
    docs.openTopic("AddDevice");
    docs.openTopic("Optimization");
    docs.openTopic("Trace");
    docs.openTopic("Forum");
    EXPECT_EQ(opened, (QStringList{"https://docs.example/add", home, home, home}));
    EXPECT_TRUE(log.lines().contains("Docs key not found: Optimization"));

    // An index that does not parse: logged, and every key opens the home page.
    writeTestFile(docsJson(), R"({"AddDevice": )");
    docs.loadIndex();
    EXPECT_FALSE(docs.loaded);
    EXPECT_TRUE(docs.topics.isEmpty());
    EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(),
                            [](const QString &l) { return l.startsWith("Docs file parse error:"); }));
}

TEST_F(CoreDocs, ADownloadedIndexIsStoredAsItCameAndRead)
{
    const QByteArray index = "{\n  \"AddDevice\": \"https://docs.example/add\",\r\n \"Home\":\"https://docs.example/\" }\n";
    server.setHandler([&](const FakeHttpRequest &) {
        FakeHttpResponse r;
        r.body = index;
        return r;
    });
    Core_Docs docs;
    download(docs);
    EXPECT_EQ(readTestFile(docsJson()), index);
    EXPECT_TRUE(docs.loaded);
    EXPECT_EQ(docs.topics.value("AddDevice"), "https://docs.example/add");
    const QString expected = "AppDocs/Vantor/v" + QString::number(AppVersion::current().major) + "."
        + QString::number(AppVersion::current().minor) + ".json";
    ASSERT_EQ(server.paths().size(), 1);
    EXPECT_EQ(QString::fromUtf8(server.paths().first()), expected);
}

TEST_F(CoreDocs, AFailedDownloadKeepsTheOldIndex)
{
    const QByteArray old = R"({"AddDevice": "https://docs.example/old"})";
    writeTestFile(docsJson(), old);
    server.setHandler([](const FakeHttpRequest &) {
        FakeHttpResponse r;
        r.status = 500;
        r.body = R"({"AddDevice": "https://docs.example/new"})";
        return r;
    });
    Core_Docs docs;
    docs.loadIndex();
    DebugCapture log;
    download(docs);
    EXPECT_EQ(readTestFile(docsJson()), old);
    EXPECT_EQ(docs.topics.value("AddDevice"), "https://docs.example/old");
    EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(),
                            [](const QString &l) { return l.startsWith("Docs download error: "); }));
}

TEST_F(CoreDocs, TheProgramsInstanceWaitsForTheApplication)
{
    Core_Docs *docs = coreDocs();
    ASSERT_NE(docs, nullptr);
    EXPECT_EQ(coreDocs(), docs);
    EXPECT_EQ(docs->parent(), QCoreApplication::instance());
}
