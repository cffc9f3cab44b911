#include "ui/help/checkforupdatesdialog.h"

#include "app/core/appversion.h"
#include "app/core/onlineaddresses.h"
#include "fakes/http/fakehttpserver.h"
#include "tests/support/waitfor.h"
#include "ui/alerts/alertbox.h"
#include "ui/help/desktopurl.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

QByteArray readTls(const char *name)
{
    QFile f(QStringLiteral(VT_TEST_DATA_DIR "/tls/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The version data on a plain loopback server, the change log on one that
// speaks TLS (its certificate trusted for the test), and the addresses
// table pointed at both. The installer's web host is a loopback name that
// is never contacted: its address only reaches the recording opener.
class UpdateCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = onlineAddresses();
        savedTls = QSslConfiguration::defaultConfiguration();
        ASSERT_TRUE(versionServer.isListening());
        onlineAddresses().releaseServer = QStringLiteral("http://") + versionServer.hostText();
        onlineAddresses().updateHost = QStringLiteral("web.release.test");
        versionServer.setHandler([this](const FakeHttpRequest &) {
            FakeHttpResponse r;
            r.status = versionStatus;
            r.body = reply;
            return r;
        });
        if (QSslSocket::supportsSsl()) {
            tlsServer = std::make_unique<FakeHttpServer>(FakeHttpTls{readTls("loopback.crt"), readTls("loopback.key")});
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            tls.addCaCertificates(QSslCertificate::fromData(readTls("loopback.crt")));
            QSslConfiguration::setDefaultConfiguration(tls);
            tlsServer->setHandler([this](const FakeHttpRequest &r) {
                FakeHttpResponse a;
                a.contentType = "text/plain";
                a.status = changeLogStatus;
                a.body = r.path.endsWith("CHANGELOG") ? QByteArray("# What is new\n\n- *faster* cuts\n") : "";
                return a;
            });
            onlineAddresses().releaseFilesHost = tlsServer->hostText();
        } else {
            onlineAddresses().releaseFilesHost = QStringLiteral("127.0.0.1:9");
        }
        setDesktopUrlOpener([this](const QUrl &url) {
            opened << url.toString();
            return true;
        });
        setAlertHandler([this](const AlertBoxRequest &r) {
            boxes << r.title + QLatin1Char('|') + r.text;
            return 0;
        });
    }
    void TearDown() override
    {
        onlineAddresses() = saved;
        QSslConfiguration::setDefaultConfiguration(savedTls);
        setDesktopUrlOpener({});
        setAlertHandler({});
    }

    static QByteArray entry(const QString &ver, const QString &file, const char *date = nullptr)
    {
        QByteArray e = "{\"" + QByteArray(CheckForUpdatesDialog::PlatformKey) + "\":{\"ver\":\"" + ver.toUtf8()
                       + "\",\"file\":\"" + file.toUtf8() + "\"";
        if (date)
            e += ",\"date\":" + QByteArray(date);
        return e + "}}";
    }
    static QString installer() { return QStringLiteral("https://web.release.test/downloads/Vantor-9.9.99.deb"); }
    static QString newer() { return QStringLiteral("%1.0.00").arg(AppVersion::current().major + 1); }
    static QString older() { return QStringLiteral("0.1.00"); }
    static QString running() { return AppVersion::current().text; }

    // Runs a check to its end: the Ok of a verdict or the Yes of an offer.
    void runCheck(CheckForUpdatesDialog &d)
    {
        d.checkNow();
        processUntil(
            [&] {
                return d.buttonBox->button(QDialogButtonBox::Ok) || d.buttonBox->button(QDialogButtonBox::Yes)
                       || (!d.isVisible() && d.result() == QDialog::Accepted);
            },
            kHangMs);
    }

    OnlineAddresses saved;
    QSslConfiguration savedTls;
    FakeHttpServer versionServer;
    std::unique_ptr<FakeHttpServer> tlsServer;
    QByteArray reply;
    int versionStatus = 200;
    int changeLogStatus = 200;
    QStringList opened;
    QStringList boxes;
};

} // namespace

TEST_F(UpdateCheckTest, TheVerdictFollowsTheReply)
{
    const QString upToDate = QStringLiteral("Your version is up to date. (%1)").arg(running());
    const QString badReply = QStringLiteral("Error parsing current version data.");
    struct Case
    {
        const char *name;
        QByteArray reply;
        int status;
        QString expected; // the status, or its start for the parser's and network's texts
        bool offered;
    };
    const QString web = installer();
    const Case cases[] = {
        {"newer", entry(newer(), web), 200,
         QStringLiteral("A newer version (%1) is available - would you like to download it?").arg(newer()), true},
        {"critical patch", entry(running(), web, "1751898890"), 200,
         QStringLiteral("A critical patch update for your version (%1) is available\nWould you like to download it?")
             .arg(running()),
         true},
        {"critical patch, fractional date", entry(running(), web, "1751898890.7"), 200, QString(), true},
        {"same version a second early", entry(running(), web, "1751898889.9"), 200, upToDate, false},
        {"same version, no date", entry(running(), web), 200, upToDate, false},
        {"same version, date not a number", entry(running(), web, "\"2030-01-01\""), 200, upToDate, false},
        {"older, late date", entry(older(), web, "4000000000"), 200, upToDate, false},
        {"not JSON", "<html>maintenance</html>", 200, QStringLiteral("Error parsing version data:\n\n"), false},
        {"only the Windows entry", "{\"win64\":{\"ver\":\"99.0.00\",\"file\":\"" + web.toUtf8() + "\"}}", 200,
         badReply, false},
        {"no address", "{\"" + QByteArray(CheckForUpdatesDialog::PlatformKey) + "\":{\"ver\":\"99.0.00\"}}", 200,
         badReply, false},
        {"version not a string", "{\"" + QByteArray(CheckForUpdatesDialog::PlatformKey)
                                      + "\":{\"ver\":99,\"file\":\"" + web.toUtf8() + "\"}}",
         200, badReply, false},
        {"a local file", entry(newer(), QStringLiteral("file:///usr/bin/xterm")), 200, badReply, false},
        {"another host", entry(newer(), QStringLiteral("https://web.release.test.example/x.deb")), 200, badReply,
         false},
        {"plain http", entry(newer(), QStringLiteral("http://web.release.test/x.deb")), 200, badReply, false},
        {"server error", entry(newer(), web), 500, QStringLiteral("A network error occurred: "), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reply = c.reply;
        versionStatus = c.status;
        CheckForUpdatesDialog d;
        EXPECT_EQ(d.lblStatus->text(), QStringLiteral("Checking for updates..."));
        EXPECT_NE(d.buttonBox->button(QDialogButtonBox::Cancel), nullptr);
        runCheck(d);
        ASSERT_TRUE(d.isVisible());
        if (!c.expected.isEmpty()) {
            EXPECT_TRUE(d.lblStatus->text().startsWith(c.expected)) << d.lblStatus->text().toStdString();
        }
        if (c.offered) {
            EXPECT_EQ(d.downloadAddress(), web);
            EXPECT_NE(d.buttonBox->button(QDialogButtonBox::No), nullptr);
            EXPECT_EQ(d.buttonBox->button(QDialogButtonBox::Ok), nullptr);
        } else {
            EXPECT_TRUE(d.downloadAddress().isEmpty());
            EXPECT_EQ(d.buttonBox->buttons().size(), 1);
            ASSERT_NE(d.buttonBox->button(QDialogButtonBox::Ok), nullptr);
            // Ok on a verdict opens nothing.
            QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
            EXPECT_FALSE(d.isVisible());
        }
    }
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(boxes.isEmpty());
    // Every check asked the release server at the version data's address.
    for (const QByteArray &path : versionServer.paths())
        EXPECT_EQ(path, "Vantor/cv_private/Release.json");
}

TEST_F(UpdateCheckTest, AnOfferShowsTheChangeLogAndYesHandsTheInstallerToTheBrowser)
{
    if (!tlsServer || !tlsServer->isListening())
        GTEST_SKIP() << "Qt has no TLS backend here";
    reply = entry(newer(), installer());
    CheckForUpdatesDialog d;
    runCheck(d);
    ASSERT_NE(d.buttonBox->button(QDialogButtonBox::Yes), nullptr);
    // The change log lies beside the installer, on the release file host.
    ASSERT_EQ(tlsServer->paths(), QList<QByteArray>{"downloads/CHANGELOG"});
    EXPECT_TRUE(d.txtChangeLog->isVisible());
    EXPECT_TRUE(d.txtChangeLog->toPlainText().contains(QStringLiteral("What is new")));
    EXPECT_FALSE(d.txtChangeLog->toPlainText().contains(QLatin1Char('#'))); // read as Markdown
    QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Yes), Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{installer()});
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], QStringLiteral("Check version|The download will be handled by your browser. Please quit "
                                       "Vantor and run the installer when the download completes."));

    // No declines without a word.
    opened.clear();
    boxes.clear();
    CheckForUpdatesDialog declined;
    runCheck(declined);
    ASSERT_NE(declined.buttonBox->button(QDialogButtonBox::No), nullptr);
    QTest::mouseClick(declined.buttonBox->button(QDialogButtonBox::No), Qt::LeftButton);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(UpdateCheckTest, AFailedChangeLogStillOffersTheUpdate)
{
    reply = entry(newer(), installer());
    changeLogStatus = 404;
    CheckForUpdatesDialog d;
    runCheck(d);
    ASSERT_NE(d.buttonBox->button(QDialogButtonBox::Yes), nullptr);
    EXPECT_FALSE(d.txtChangeLog->isVisible());
    EXPECT_EQ(d.downloadAddress(), installer());
}

TEST_F(UpdateCheckTest, ASilentCheckShowsItselfOnlyForAnOffer)
{
    // Up to date, a bad reply and a network error: finished, never shown.
    const QByteArray quiet[] = {entry(older(), installer()), "{\"win64\":{}}", "not json"};
    for (const QByteArray &r : quiet) {
        SCOPED_TRACE(r.toStdString());
        reply = r;
        CheckForUpdatesDialog d;
        QSignalSpy finished(&d, &QDialog::finished);
        bool everShown = false;
        d.setAutomaticCheck(true);
        d.checkNow();
        EXPECT_FALSE(d.isVisible());
        processUntil([&] {
            everShown = everShown || d.isVisible();
            return finished.size() > 0;
        }, kHangMs);
        EXPECT_EQ(finished.size(), 1);
        EXPECT_FALSE(everShown);
        EXPECT_FALSE(d.isVisible());
    }
    EXPECT_TRUE(opened.isEmpty());

    reply = entry(newer(), installer());
    CheckForUpdatesDialog offer;
    offer.setAutomaticCheck(true);
    offer.checkNow();
    processUntil([&] { return offer.isVisible(); }, kHangMs);
    EXPECT_TRUE(offer.isVisible());
    EXPECT_NE(offer.buttonBox->button(QDialogButtonBox::Yes), nullptr);
}
