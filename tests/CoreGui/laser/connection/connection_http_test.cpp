/*
 * Tests the HTTP connection against a local fake server that records what it receives. Most tests
 * set a handler or a mode on the server, point the connection at its host text, make blocking
 * requests and then check both the returned HttpReply and the recorded requests. The replies tell
 * two things apart: finished, that an exchange took place, and succeeded, that it also went well.
 * The server is declared before the connection, so it outlives it in each test that uses both.
 */
#include "CoreGui/laser/connection/connection_http.h"
#include "CoreGui/laser/connection/connectiontype.h"
#include "fakes/http/fakehttpserver.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QThread>

#include <memory>
#include <thread>

using Params = QMap<QByteArray, QByteArray>;

// Type 7 in the registry yields the HTTP class, whose worker thread already runs after
// construction. The byte-stream calls of the common interface report closed, zero or false; start
// and the two closes are called to show that they return without harm.
TEST(HttpConnection, RegistryEntryAndInertByteStream)
{
    std::unique_ptr<Connection> c(createConnection(7, false));
    ASSERT_TRUE(c);
    auto *http = qobject_cast<Connection_HTTP_Sync *>(c.get());
    ASSERT_TRUE(http);
    EXPECT_EQ(c->connectionType(), 7);
    EXPECT_EQ(http->httpThread()->objectName(), QStringLiteral("Tessaly HTTP Sync Thread"));
    EXPECT_TRUE(http->httpThread()->isRunning());
    EXPECT_FALSE(c->isOpen());
    EXPECT_FALSE(c->open(50));
    EXPECT_EQ(c->write("abc", 3), 0);
    QByteArray buf;
    EXPECT_FALSE(c->read(buf));
    EXPECT_FALSE(c->readLine(buf));
    c->start();
    c->close();
    c->closeAndDiscard();
}

TEST(HttpConnection, UrlFormsAndSortedEncodedQuery)
{
    Connection_HTTP_Sync c;
    c.setHost(QStringLiteral("laser.local"));
    EXPECT_EQ(c.baseUrl(), QByteArray("http://laser.local"));
    EXPECT_EQ(c.makeUrl("status").toEncoded(), QByteArray("http://laser.local/status"));
    // A path that already holds the base is taken as it is.
    EXPECT_EQ(c.makeUrl("http://laser.local/a/b").toEncoded(),
              QByteArray("http://laser.local/a/b"));

    // The keys go in as y, p, x, name and come out as name, p, x, y, because QMap keeps them
    // sorted. In the value, plus, ampersand, hash and equals sign must be encoded, or the server
    // would read them as part of the query's own structure.
    Params p;
    p.insert("y", "-5.00");
    p.insert("p", "50.0");
    p.insert("x", "-10.00");
    p.insert("name", "a+b&c#d=e f");
    EXPECT_EQ(c.makeUrl("motor-moveto", p).toEncoded(),
              QByteArray("http://laser.local/motor-moveto?name=a%2Bb%26c%23d%3De%20f&p=50.0"
                         "&x=-10.00&y=-5.00"));
    // An empty parameter map adds no question mark, so the address equals the one made without
    // parameters.
    EXPECT_EQ(c.makeUrl("status", Params()).toEncoded(), QByteArray("http://laser.local/status"));
}

TEST(HttpConnection, GetPostJsonDeleteAndMultipartReachTheServer)
{
    FakeHttpServer server;
    // Echoes method and path in the body, so each reply shows which request it answers; the path
    // arrives without its leading slash.
    server.setHandler([](const FakeHttpRequest &r) {
        FakeHttpResponse a;
        a.body = r.method + " " + r.path;
        if (r.path == "missing")
            a.status = 404;
        return a;
    });
    Connection_HTTP_Sync c;
    c.setHost(server.hostText());

    Params p;
    p.insert("b", "2");
    p.insert("a", "1+1");
    HttpReply r = c.get("status", p);
    EXPECT_TRUE(r.succeeded());
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, QByteArray("GET status"));

    r = c.get("missing");
    // A 404 is a complete answer from the server: finished is true while succeeded is false.
    EXPECT_TRUE(r.finished);
    EXPECT_FALSE(r.succeeded());
    EXPECT_EQ(r.status, 404);

    QJsonObject obj{{"speed", 20}, {"name", "job"}};
    r = c.postJson("settings", obj);
    EXPECT_TRUE(r.succeeded());

    r = c.postFile("upload", "vantor.txt", "G0 X1\nG1 Y2\n");
    EXPECT_TRUE(r.succeeded());
    EXPECT_EQ(r.body, QByteArray("POST upload"));

    r = c.deleteResource("files/vantor.txt");
    EXPECT_EQ(r.body, QByteArray("DELETE files/vantor.txt"));

    // Five requests went out, the 404 among them, so the indexes are 0 status, 1 missing, 2
    // settings, 3 upload and 4 delete.
    const QList<FakeHttpRequest> seen = server.requests();
    ASSERT_EQ(seen.size(), 5);
    using Item = QPair<QByteArray, QByteArray>;
    // The value "1+1" comes back with its plus sign, which shows that it was encoded on the way;
    // an unencoded plus is commonly decoded as a space. The order is by key, not by insertion.
    EXPECT_EQ(seen[0].queryItems(), (QList<Item>{{"a", "1+1"}, {"b", "2"}}));

    EXPECT_EQ(seen[2].method, QByteArray("POST"));
    EXPECT_EQ(seen[2].headers.value("content-type"), QByteArray("application/json"));
    // Compared byte for byte, so the connection has to send the indented form of the JSON and not
    // the compact one.
    EXPECT_EQ(seen[2].body, QJsonDocument(obj).toJson(QJsonDocument::Indented));

    const QByteArray type = seen[3].headers.value("content-type");
    EXPECT_TRUE(type.startsWith("multipart/form-data")) << type.constData();
    // The boundary between the parts is named in the content type, so the splitter needs that
    // header as well as the body.
    const auto parts = splitMultipart(seen[3].body, type);
    ASSERT_EQ(parts.size(), 1);
    EXPECT_TRUE(parts[0].first.contains(
        "Content-Disposition: form-data; name=\"data\"; filename=\"vantor.txt\""))
        << parts[0].first.constData();
    EXPECT_TRUE(parts[0].first.contains("Content-Type: text/plain"));
    EXPECT_EQ(parts[0].second, QByteArray("G0 X1\nG1 Y2\n"));

    EXPECT_EQ(seen[4].method, QByteArray("DELETE"));
}

// The file name is placed between quotes in a part header, where a quote or a line break would end
// the field early. Such names are refused before anything is sent: finished stays false, and the
// server sees one request, the one with the plain name.
TEST(HttpConnection, FileNameThatWouldBreakTheHeaderIsRefused)
{
    FakeHttpServer server;
    Connection_HTTP_Sync c;
    c.setHost(server.hostText());
    for (const QByteArray &name : {QByteArray("a\"b.txt"), QByteArray("a\r\nX: y"), QByteArray("a\n")}) {
        const HttpReply r = c.postFile("upload", name, "data");
        EXPECT_FALSE(r.finished);
        EXPECT_FALSE(r.succeeded());
    }
    EXPECT_TRUE(c.postFile("upload", "ok name.txt", "data").succeeded());
    EXPECT_EQ(server.requests().size(), 1);
}

TEST(HttpConnection, SilentServerEndsAfterTheTransferTimeout)
{
    FakeHttpServer server;
    server.setSilent(true);
    Connection_HTTP_Sync c;
    c.setHost(server.hostText());
    QElapsedTimer t;
    t.start();
    const HttpReply r = c.get("status");
    const qint64 ms = t.elapsed();
    EXPECT_FALSE(r.succeeded());
    EXPECT_NE(r.error, QNetworkReply::NoError);
    // The lower bound allows 100 ms of timer tolerance; it shows that the request ended through
    // the time-out and not through an early connection error. The upper bound keeps a hanging
    // request from passing.
    EXPECT_GE(ms, kHttpTransferTimeoutMs - 100);
    EXPECT_LT(ms, 15000);
}

TEST(HttpConnection, OverlongReplyIsCutOff)
{
    FakeHttpServer server;
    server.setHandler([](const FakeHttpRequest &) {
        FakeHttpResponse a;
        // The body is 1024 bytes over the limit. The caller gets an empty body rather than a
        // truncated one, so a partial reply cannot be taken for a whole one.
        a.body = QByteArray(kHttpMaxReplyBytes + 1024, 'x');
        return a;
    });
    Connection_HTTP_Sync c;
    c.setHost(server.hostText());
    const HttpReply r = c.get("list-uploads");
    EXPECT_FALSE(r.succeeded());
    EXPECT_TRUE(r.body.isEmpty());
}

TEST(HttpConnection, EachRequestKeepsItsOwnReplyAcrossThreads)
{
    FakeHttpServer server;
    server.setHandler([](const FakeHttpRequest &r) {
        FakeHttpResponse a;
        a.body = r.path;
        return a;
    });
    Connection_HTTP_Sync c;
    c.setHost(server.hostText());

    // A second request leaves the first caller's reply as it was.
    const HttpReply first = c.get("one");
    const HttpReply second = c.get("two");
    EXPECT_EQ(first.body, QByteArray("one"));
    EXPECT_EQ(second.body, QByteArray("two"));

    constexpr int kRounds = 15;
    std::atomic<int> wrong{0};
    // Each path is unique, a0 to a14 and b0 to b14, and the server returns it as the body, so a
    // reply handed to the wrong thread shows up as a mismatch.
    auto caller = [&](const char *prefix) {
        for (int i = 0; i < kRounds; ++i) {
            const QByteArray path = QByteArray(prefix) + QByteArray::number(i);
            if (c.get(path).body != path)
                ++wrong;
        }
    };
    std::thread a(caller, "a");
    std::thread b(caller, "b");
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
    // The two requests made first plus 15 from each thread: 2 + 2 * 15 = 32, so none was lost or
    // sent twice.
    EXPECT_EQ(server.requests().size(), 2 + 2 * kRounds);
}
