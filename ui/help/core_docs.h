#pragma once

// Context help: a topic key ("AddDevice", "Optimization") becomes the page
// of the online documentation that the index names, opened in the browser.
// The index is downloaded per minor version with every update check and
// kept as docs.json in the settings folder; without a usable one every key
// opens the documentation's home page.

#include <QMap>
#include <QObject>
#include <QString>

struct AppVersion;
class Core_Downloader;

class Core_Docs : public QObject
{
    Q_OBJECT
public:
    explicit Core_Docs(QObject *parent = nullptr);
    ~Core_Docs() override;

    // Reads docs.json of the settings folder; an empty or missing file
    // leaves no topics, one that does not parse is logged.
    void loadIndex();
    // Downloads this version's index; on success it replaces docs.json
    // (whole or not at all) and is read.
    void download();
    // Opens the key's page, or the home page when the index lacks the key
    // or names something other than a web page. The desktop's answer.
    bool openTopic(const QString &key);

    QMap<QString, QString> topics;
    bool loaded = false;
    QString homeUrl;
    QString indexUrl;
    Core_Downloader *downloader = nullptr; // owned (a child)

public slots:
    void download_complete();
};

// The index address of a version: the index location and
// "AppDocs/<product>/v<major>.<minor>.json".
QString docsIndexAddress(const AppVersion &version);

// The program's one instance, made on first use once the application
// object exists (and going with it); null before.
Core_Docs *coreDocs();
