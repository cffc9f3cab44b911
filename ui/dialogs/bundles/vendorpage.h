#pragma once

// The read-only vendor page of a vendor bundle: the banner above a table of
// the vendor's name, about text and links. Both bundle dialogs show it. The
// record comes from a third party, so every text is escaped and only web
// and mail links are ever opened.

#include <QCoreApplication>
#include <QJsonObject>
#include <QString>
#include <QUrl>

class QVBoxLayout;
class QWidget;

class VendorPage
{
    Q_DECLARE_TR_FUNCTIONS(VendorPage)

public:
    // The rich-text document of the vendor table.
    static QString tableHtml(const QJsonObject &vendor);
    // Fills contents (through its layout) with the banner, the table and an
    // expanding spacer. bannerPlaceholder shows "no banner image" where the
    // record has no banner (the export dialog's form).
    static void build(QWidget *contents, QVBoxLayout *layout, const QJsonObject &vendor,
                      bool bannerPlaceholder);
    // http, https and mailto.
    static bool isOpenableLink(const QUrl &url);
    static constexpr int BannerWidth = 512;
    static constexpr int BannerHeight = 128;
};
