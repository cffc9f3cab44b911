// The vendor page of a bundle: a third party's record shown as text, with
// only web and mail links made clickable.

#include "ui/dialogs/bundles/vendorpage.h"

#include "ui/help/desktopurl.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

TEST(VendorPage, TextsAreEscapedAndOnlyWebAndMailAddressesBecomeLinks)
{
    // Each row is one key, the value a vendor might supply and the piece of HTML that must appear.
    // Web and mail values give an anchor, other schemes stay plain cell text, and empty values
    // give a red placeholder.
    const struct
    {
        const char *key;
        const char *value;
        const char *shown;
    } cases[] = {
        {"vendor_name", "<b>Acme</b> & Co", "<p>&lt;b&gt;Acme&lt;/b&gt; &amp; Co</p>"},
        {"vendor_about", "Line one\nLine <two>", "<p>Line one<br/>Line &lt;two&gt;</p>"},
        {"vendor_url", "acme.example/shop", "<a href=\"https://acme.example/shop\">acme.example/shop</a>"},
        {"vendor_url", "http://acme.example", "<a href=\"http://acme.example\">acme.example</a>"},
        {"support_url", "https://acme.example/a b", "<a href=\"https://acme.example/a%20b\">acme.example/a b</a>"},
        {"support_email", "help@acme.example", "<a href=\"mailto:help@acme.example\">help@acme.example</a>"},
        {"vendor_url", "file:///etc/passwd", "<td class=\"value\">file:///etc/passwd</td>"},
        {"support_url", "javascript:alert(1)", "<td class=\"value\">javascript:alert(1)</td>"},
        {"vendor_name", "", "<span style=\"color:red;\">&lt;no vendor name&gt;</span>"},
        {"support_email", "", "<span style=\"color:red;\">&lt;no email address&gt;</span>"},
    };
    for (const auto &c : cases) {
        const QString html = VendorPage::tableHtml(QJsonObject{{QLatin1String(c.key), QLatin1String(c.value)}});
        EXPECT_TRUE(html.contains(QLatin1String(c.shown))) << c.value << "\n" << html.toStdString();
    }
    // The table above shows that the address appears as plain text; this check adds that no file
    // link stands anywhere else on the page.
    const QString html = VendorPage::tableHtml(QJsonObject{{"vendor_url", "file:///etc/passwd"}});
    EXPECT_FALSE(html.contains("href=\"file:")) << html.toStdString();
}

TEST(VendorPage, AnActivatedLinkReachesTheDesktopOnlyForWebAndMail)
{
    QList<QUrl> opened;
    // Records the addresses instead of opening them, and returns true as a successful opener
    // would.
    setDesktopUrlOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    QWidget contents;
    auto *layout = new QVBoxLayout(&contents);
    VendorPage::build(&contents, layout, QJsonObject{{"vendor_url", "acme.example"}}, true);
    auto *label = contents.findChild<QLabel *>("lblVendorInfo");
    ASSERT_NE(label, nullptr);
    // With this property on, QLabel would open links itself and not emit linkActivated, so the
    // page's own filter would never run.
    EXPECT_FALSE(label->openExternalLinks());
    // The signal is emitted by hand, as a click would do. Of the four addresses only the https and
    // mailto ones may reach the opener.
    for (const char *link : {"https://acme.example", "mailto:a@b.example", "file:///etc/passwd", "smb://host/share"})
        emit label->linkActivated(QLatin1String(link));
    // Removed before the local list it refers to goes out of scope.
    setDesktopUrlOpener({});
    EXPECT_EQ(opened, (QList<QUrl>{QUrl("https://acme.example"), QUrl("mailto:a@b.example")}));
    EXPECT_TRUE(contents.findChild<QLabel *>("lblVendorBanner")->text().contains("no banner image"));
}
