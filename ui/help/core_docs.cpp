// The documentation index. Addresses read from a downloaded file go to the
// desktop only when they are web pages: a "file:" or other scheme there
// would have the desktop open whatever it names.

#include "ui/help/core_docs.h"

#include "app/core/appversion.h"
#include "app/core/atomicfile.h"
#include "app/core/onlineaddresses.h"
#include "app/core/settingsfolders.h"
#include "app/core/statictables.h"
#include "ui/help/core_downloader.h"
#include "ui/help/desktopurl.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QUrl>

namespace {

// Both loadIndex and download_complete take the path from here, so what is written is what is
// read.
QString docsPath()
{
    return settingsFolder() + QStringLiteral("/docs.json");
}

// Compares the scheme alone. An address without one has an empty scheme and is refused too.
bool isWebAddress(const QString &address)
{
    const QString scheme = QUrl(address, QUrl::TolerantMode).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

// Version 2.1 gives a name ending in "v2.1.json". The location is put in front as it is, so it has
// to bring its own closing slash.
QString docsIndexAddress(const AppVersion &version)
{
    return onlineAddresses().docsIndexLocation
        + QStringLiteral("AppDocs/%1/v%2.%3.json")
              .arg(productName())
              .arg(version.major)
              .arg(version.minor);
}

// Neither reads nor downloads anything; until loadIndex succeeds, openTopic uses the home page for
// every key.
Core_Docs::Core_Docs(QObject *parent)
    : QObject(parent),
      homeUrl(onlineAddresses().docsHome),
      indexUrl(docsIndexAddress(AppVersion::current())),
      downloader(new Core_Downloader(this))
{
}

Core_Docs::~Core_Docs() = default;

void Core_Docs::loadIndex()
{
    // Reset before reading, so a missing or broken file cannot leave topics of an earlier index
    // behind.
    loaded = false;
    topics.clear();
    QFile file(docsPath());
    const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (text.isEmpty())
        return;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        qDebug() << "Docs file parse error:" << error.errorString() << error.offset;
        return;
    }
    const QJsonObject root = doc.object();
    // A value that is a nested object turns into an empty string, which openTopic later refuses as
    // no web address.
    for (auto it = root.begin(); it != root.end(); ++it)
        topics.insert(it.key(), it.value().toVariant().toString());
    loaded = true;
}

void Core_Docs::download()
{
    // The connection lasts for one signal. A permanent one would add up, and a second download
    // would then run download_complete twice.
    connect(downloader, &Core_Downloader::complete, this, &Core_Docs::download_complete,
            Qt::SingleShotConnection);
    downloader->startDownload(indexUrl);
}

void Core_Docs::download_complete()
{
    // After a failure the topics already in memory stay in use.
    if (!downloader->success) {
        qDebug().noquote() << QStringLiteral("Docs download error: ") + downloader->error;
        return;
    }
    // Stored exactly as downloaded; a failed write keeps the old index.
    if (!writeFileAtomically(docsPath(), downloader->data))
        return;
    // Reads the file just written, so the topics in memory match docs.json.
    loadIndex();
}

bool Core_Docs::openTopic(const QString &key)
{
    // The home page is the fallback, replaced only when the index is loaded, has the key and names
    // a web page for it.
    QString address = homeUrl;
    if (loaded) {
        const auto it = topics.constFind(key);
        if (it == topics.cend()) {
            qDebug().noquote() << QStringLiteral("Docs key not found: ") + key;
        } else if (isWebAddress(*it)) {
            address = *it;
        } else {
            qDebug().noquote() << QStringLiteral("Docs address is not a web page:") << *it;
        }
    }
    return openDesktopUrl(QUrl(address, QUrl::TolerantMode));
}

Core_Docs *coreDocs()
{
    // The application object deletes its child; QPointer then turns null, where a plain pointer
    // would dangle.
    static QPointer<Core_Docs> docs;
    if (!docs && QCoreApplication::instance())
        docs = new Core_Docs(QCoreApplication::instance());
    return docs.data();
}
