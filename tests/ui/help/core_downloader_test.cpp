#include "ui/help/core_downloader.h"

#include "fakes/http/fakehttpserver.h"
#include "tests/support/waitfor.h"

#include <QFile>
#include <QSslSocket>

#include <gtest/gtest.h>

namespace {

QString address(const FakeHttpServer &server, const char *path)
{
    return QStringLiteral("http://%1/%2").arg(server.hostText(), QLatin1String(path));
}

// Counts the downloader's completes.
struct CompleteCount
{
    explicit CompleteCount(Core_Downloader &d)
    {
        QObject::connect(&d, &Core_Downloader::complete, &d, [this] { ++count; });
    }
    // Runs events until one more has come, and a little longer, so a second
    // one would be seen too; the number since the last call.
    int wait()
    {
        const int before = seen;
        processUntil([&] { return count > before; }, kHangMs);
        processFor(50);
        const int n = count - seen;
        seen = count;
        return n;
    }
    int count = 0;
    int seen = 0;
};

FakeHttpResponse text(const QByteArray &body, int status = 200)
{
    FakeHttpResponse r;
    r.status = status;
    r.contentType = "text/html";
    r.body = body;
    return r;
}

QByteArray readTestData(const char *name)
{
    QFile f(QStringLiteral(VT_TEST_DATA_DIR "/tls/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(CoreDownloader, ABodyOnceAndAFailureSaysWhy)
{
    FakeHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.setHandler([](const FakeHttpRequest &r) {
        if (r.path == "gone")
            return text("no", 404);
        if (r.path == "cut") {
            FakeHttpResponse a;
            a.closeWithoutAnswer = true;
            return a;
        }
        return text(QByteArray(100000, 'x'));
    });
    Core_Downloader d;
    CompleteCount spy(d);
    d.startDownload(address(server, "big"));
    EXPECT_EQ(spy.wait(), 1);
    EXPECT_TRUE(d.success);
    EXPECT_TRUE(d.error.isEmpty());
    EXPECT_EQ(d.data, QByteArray(100000, 'x'));

    for (const char *path : {"gone", "cut"}) {
        SCOPED_TRACE(path);
        d.startDownload(address(server, path));
        EXPECT_EQ(spy.wait(), 1);
        EXPECT_FALSE(d.success);
        EXPECT_FALSE(d.error.isEmpty());
    }
}

TEST(CoreDownloader, AnHtmlRedirectIsFollowedBeforeComplete)
{
    FakeHttpServer server;
    const QByteArray page = "<HTML><BODY><A HREF=\"" + address(server, "real").toUtf8()
        + "\">moved</A></BODY></HTML>";
    server.setHandler([&](const FakeHttpRequest &r) {
        if (r.path == "moved")
            return text(page);
        if (r.path == "lower") // the marker is upper case only
            return text("<a href=\"" + address(server, "real").toUtf8() + "\">x</a>");
        return text("the real one");
    });
    Core_Downloader d;
    CompleteCount spy(d);
    d.startDownload(address(server, "moved"));
    EXPECT_EQ(spy.wait(), 1);
    EXPECT_TRUE(d.success);
    EXPECT_EQ(d.data, "the real one");
    EXPECT_EQ(server.paths(), (QList<QByteArray>{"moved", "real"}));

    d.startDownload(address(server, "lower"));
    EXPECT_EQ(spy.wait(), 1);
    EXPECT_TRUE(d.data.startsWith("<a href"));
}

// A page that names itself ends after a bounded number of steps.
TEST(CoreDownloader, RedirectsEndSomewhere)
{
    FakeHttpServer server;
    const QByteArray self = "<A HREF=\"" + address(server, "loop").toUtf8() + "\">";
    server.setHandler([&](const FakeHttpRequest &) { return text(self); });
    Core_Downloader d;
    CompleteCount spy(d);
    d.startDownload(address(server, "loop"));
    EXPECT_EQ(spy.wait(), 1);
    EXPECT_FALSE(d.success);
    EXPECT_FALSE(d.error.isEmpty());
    EXPECT_EQ(server.requests().size(), 1 + Core_Downloader::MaxHtmlRedirects);
}

// What the update check does: the change log's download starts from the
// version data's complete, on the same kind of object, and each download
// says complete once.
TEST(CoreDownloader, ASecondDownloadFromTheCompleteHandler)
{
    FakeHttpServer server;
    server.setHandler([](const FakeHttpRequest &r) { return text("body of " + r.path); });
    Core_Downloader d;
    QList<QByteArray> bodies;
    QObject::connect(&d, &Core_Downloader::complete, [&] {
        bodies << d.data;
        if (bodies.size() == 1)
            d.startDownload(address(server, "CHANGELOG"));
    });
    CompleteCount spy(d);
    d.startDownload(address(server, "version.json"));
    processUntil([&] { return spy.count >= 2; }, kHangMs);
    processFor(50);
    EXPECT_EQ(spy.count, 2);
    EXPECT_EQ(bodies, (QList<QByteArray>{"body of version.json", "body of CHANGELOG"}));
    EXPECT_TRUE(d.success);
}

TEST(CoreDownloader, ATlsErrorEndsTheDownloadAsAFailure)
{
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "Qt has no TLS backend here";
    FakeHttpServer server(FakeHttpTls{readTestData("loopback.crt"), readTestData("loopback.key")});
    ASSERT_TRUE(server.isListening());
    server.setHandler([](const FakeHttpRequest &) { return text("secret"); });
    Core_Downloader d;
    CompleteCount spy(d);
    d.startDownload(QStringLiteral("https://%1/index.json").arg(server.hostText()));
    EXPECT_EQ(spy.wait(), 1);
    EXPECT_FALSE(d.success); // the certificate is its own signer
    EXPECT_FALSE(d.error.isEmpty());
    EXPECT_TRUE(d.data.isEmpty());
}
