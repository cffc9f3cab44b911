// The vendor page of the bundle dialogs.

#include "ui/dialogs/bundles/vendorpage.h"

#include "model/shapes/imagedecoder.h"
#include "ui/help/desktopurl.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Turns a vendor's JSON record into a rich-text table and puts it, below a scaled banner, into a
// layout the caller supplies. tableHtml reads each field as a string and passes it through
// textValue or linkValue, which escape it or substitute a red placeholder, and row then wraps the
// result. isOpenableLink is asked twice, once when a link is written into the table and again when
// the user activates it, so both places follow the same scheme list.
QString placeholder(const QString &text)
{
    return QStringLiteral("<span style=\"color:red;\">&lt;") + text.toHtmlEscaped()
           + QStringLiteral("&gt;</span>");
}

// Escapes before the line breaks are inserted, since the other order would escape the break tags
// too: "A<B" and "C" on two lines become "<p>A&lt;B<br/>C</p>".
QString textValue(const QString &value, const QString &missing)
{
    if (value.isEmpty())
        return QStringLiteral("<p>") + placeholder(missing) + QStringLiteral("</p>");
    return QStringLiteral("<p>") + value.toHtmlEscaped().split(QLatin1Char('\n')).join(QStringLiteral("<br/>"))
           + QStringLiteral("</p>");
}

// Builds an anchor from a web or mail value. A value without a scheme is taken as https:
// "shop/help" is linked that way and still shown as "shop/help", because the scheme and the
// leading slashes are cut from the visible text.
QString linkValue(const QString &value, const QString &missing, bool mail)
{
    if (value.isEmpty())
        return placeholder(missing);
    QUrl url(mail ? QStringLiteral("mailto:") + value : value);
    if (url.scheme().isEmpty())
        url = QUrl(QStringLiteral("https://") + value);
    QString shown = url.toString(QUrl::RemoveScheme);
    if (shown.startsWith(QLatin1String("//")))
        shown.remove(0, 2);
    // Other schemes (file:, javascript:, a program's own) stay text.
    if (!VendorPage::isOpenableLink(url))
        return value.toHtmlEscaped();
    // Both texts go into a single arg() call. With two chained calls a "%2F" in the encoded
    // address would be taken for the second marker.
    return QStringLiteral("<a href=\"%1\">%2</a>")
        .arg(QString::fromLatin1(url.toEncoded()).toHtmlEscaped(), shown.toHtmlEscaped());
}

// Inserts label and value as they are, so the value has to be finished, escaped HTML, as textValue
// and linkValue return it.
QString row(const QString &label, const QString &value)
{
    return QStringLiteral("<tr><td class=\"label\" align=\"right\" style=\"padding-right:8px;\"><b>") + label
           + QStringLiteral(":</b></td><td class=\"value\">") + value + QStringLiteral("</td></tr>");
}

} // namespace

bool VendorPage::isOpenableLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https")
           || scheme == QLatin1String("mailto");
}

QString VendorPage::tableHtml(const QJsonObject &vendor)
{
    // A missing key and a value that is not a string both read as empty and so lead to the
    // placeholder.
    const auto text = [&vendor](const char *key) { return vendor.value(QLatin1String(key)).toString(); };
    QString rows;
    rows += row(tr("Vendor"), textValue(text("vendor_name"), tr("no vendor name")));
    rows += row(tr("About"), textValue(text("vendor_about"), tr("no vendor about")));
    rows += row(tr("Website"), linkValue(text("vendor_url"), tr("no website url"), false));
    rows += row(tr("Resources"), linkValue(text("support_url"), tr("no resources url"), false));
    rows += row(tr("Email"), linkValue(text("support_email"), tr("no email address"), true));
    return QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" "
                          "\"http://www.w3.org/TR/REC-html40/strict.dtd\">"
                          "<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">"
                          ".label { vertical:align:top;  }.value { vertical:align:top; }</style></head>"
                          "<body><table>")
           + rows + QStringLiteral("</table><body></html>");
}

// Appends to the layout and clears nothing, so a second call on the same layout would add a second
// page. The labels are children of contents.
void VendorPage::build(QWidget *contents, QVBoxLayout *layout, const QJsonObject &vendor,
                       bool bannerPlaceholder)
{
    auto *banner = new QLabel(contents);
    banner->setObjectName(QStringLiteral("lblVendorBanner"));
    banner->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // A missing banner, or data that does not decode to a picture, ends in a null image and is
    // handled like no banner.
    const QByteArray png = QByteArray::fromBase64(vendor.value(QLatin1String("banner_png")).toString().toLatin1());
    const QImage image = png.isEmpty() ? QImage() : decodePicture(png, "PNG").image;
    if (!image.isNull()) {
        // Fits the picture into 512 by 128 in either direction: 1024 by 128 shrinks to 512 by 64,
        // while 64 by 64 grows to 128 by 128.
        const QPixmap scaled = QPixmap::fromImage(
            image.scaled(BannerWidth, BannerHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        banner->setPixmap(scaled);
        // Keeps the layout from squeezing the label and cropping the banner.
        banner->setMinimumSize(scaled.size());
    } else if (bannerPlaceholder) {
        banner->setTextFormat(Qt::RichText);
        banner->setText(placeholder(tr("no banner image")));
    }

    auto *table = new QLabel(contents);
    table->setObjectName(QStringLiteral("lblVendorInfo"));
    table->setTextFormat(Qt::RichText);
    table->setText(tableHtml(vendor));
    table->setWordWrap(true);
    table->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                   | Qt::LinksAccessibleByKeyboard);
    table->setMinimumWidth(100);
    table->setMaximumWidth(800);
    // The label opens links itself, so that a scheme written into a bundle
    // never reaches the desktop unless it is a web or mail address.
    table->setOpenExternalLinks(false);
    // The label is the context object, so the connection ends with it.
    QObject::connect(table, &QLabel::linkActivated, table, [](const QString &link) {
        const QUrl url(link);
        if (isOpenableLink(url))
            openDesktopUrl(url);
    });

    auto *tableRow = new QHBoxLayout;
    tableRow->setContentsMargins(0, 0, 0, 0);
    tableRow->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
    tableRow->addWidget(table);
    tableRow->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));

    layout->addWidget(banner);
    layout->addLayout(tableRow);
    // Takes up the spare height, so banner and table stay at the top.
    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
}
