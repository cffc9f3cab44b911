#pragma once

// The update check: asks the release server for the newest version, tells
// the user the verdict, shows the change log of an offered update and, on
// consent, hands the installer's address to the desktop's browser. A silent
// check stays hidden unless an update is offered.

#include <QDialog>
#include <QString>

class Core_Downloader;
class QDialogButtonBox;
class QLabel;
class QTextBrowser;

class CheckForUpdatesDialog : public QDialog
{
    Q_OBJECT
public:
    // A release of the running version made at or after this time (seconds
    // since 1970-01-01 UTC, 2025-07-07 14:34:50) is a critical patch.
    static constexpr qint64 CriticalPatchDate = 1751898890;
    // A visible check starts this long after the dialog shows.
    static constexpr int StartDelayMs = 250;
    // The reply's entry for this build's installer.
    static constexpr const char *PlatformKey = "linux64";

    explicit CheckForUpdatesDialog(QWidget *parent = nullptr);
    ~CheckForUpdatesDialog() override;

    // The silent flag, set before checkNow.
    void setAutomaticCheck(bool automatic) { m_silent = automatic; }
    bool automaticCheck() const { return m_silent; }
    void checkNow();

    // The installer address of an offered update; empty otherwise.
    QString downloadAddress() const { return m_downloadAddress; }

    QTextBrowser *txtChangeLog = nullptr;
    QLabel *lblStatus = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

public slots:
    void on_CheckForUpdatesDialog_accepted();
    void on_CheckForUpdatesDialog_rejected();
    void StartDownload();
    void download_complete();
    void changelog_complete();

private:
    // The reply's verdict is final: status, the Ok button, no address, and
    // a silent check closes unseen.
    void endWith(const QString &status);
    void fetchChangeLog();
    void showResult();
    // "https://", the release web host and "/": the only addresses this
    // dialog offers, fetches from or opens.
    bool isReleaseAddress(const QString &address) const;

    Core_Downloader *m_versionCheck = nullptr;
    Core_Downloader *m_changeLog = nullptr;
    QString m_downloadAddress;
    QString m_message;
    bool m_silent = false;
};
