// The update check's form, its verdict on the release server's reply and the
// change log of an offered update.

#include "ui/help/checkforupdatesdialog.h"

#include "app/core/appversion.h"
#include "app/core/onlineaddresses.h"
#include "ui/alerts/alertbox.h"
#include "ui/help/core_downloader.h"
#include "ui/help/desktopurl.h"

#include <QDebug>
#include <QDialogButtonBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLabel>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace {

// "date": whole seconds, 0 when missing or not a number.
qint64 releaseTime(const QJsonValue &value)
{
    // A date written as a quoted string is not a number and counts as missing.
    if (!value.isDouble())
        return 0;
    // Fractions are dropped: 1751898890.7 becomes 1751898890. The negated test below also catches
    // NaN, which fails every comparison, and turns it into 0.
    const double seconds = std::trunc(value.toDouble());
    // Far outside any release time; kept clear of the integer's range.
    if (!(std::fabs(seconds) < 1e15))
        return seconds > 0 ? qint64(1e15) : 0;
    return qint64(seconds);
}

// The closing slash matters in prefix tests: without it, a longer host name that merely begins
// with this one would match too.
QString releasePrefix(const QString &host)
{
    return QStringLiteral("https://") + host + QLatin1Char('/');
}

} // namespace

CheckForUpdatesDialog::CheckForUpdatesDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CheckForUpdatesDialog"));
    setWindowTitle(tr("Check for Updates"));
    resize(781, 875);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    txtChangeLog = new QTextBrowser(this);
    txtChangeLog->setObjectName(QStringLiteral("txtChangeLog"));
    txtChangeLog->hide();
    layout->addWidget(txtChangeLog);
    lblStatus = new QLabel(tr("Checking for updates..."), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    QFont font = lblStatus->font();
    font.setPointSize(12);
    font.setWeight(QFont::Bold);
    lblStatus->setFont(font);
    lblStatus->setAlignment(Qt::AlignCenter);
    layout->addWidget(lblStatus);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(this, &QDialog::accepted, this, &CheckForUpdatesDialog::on_CheckForUpdatesDialog_accepted);
    connect(this, &QDialog::rejected, this, &CheckForUpdatesDialog::on_CheckForUpdatesDialog_rejected);
    // Made once and reused by every StartDownload; as a child it is deleted with the dialog.
    m_versionCheck = new Core_Downloader(this);
}

CheckForUpdatesDialog::~CheckForUpdatesDialog() = default;

void CheckForUpdatesDialog::checkNow()
{
    if (m_silent) {
        StartDownload();
        return;
    }
    show();
    // The delay runs in the event loop, so the window can be painted first. With this as the
    // context object, the call is dropped if the dialog is destroyed before it is due.
    QTimer::singleShot(StartDelayMs, this, &CheckForUpdatesDialog::StartDownload);
}

void CheckForUpdatesDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Replaces the constructor's size at each show, so the dialog fits the widgets then visible.
    resize(sizeHint());
}

// Runs on every accept: Yes on an offer, but also Ok after a final verdict and the silent close in
// endWith. The last two have no address left and therefore open nothing.
void CheckForUpdatesDialog::on_CheckForUpdatesDialog_accepted()
{
    // Checked once more: nothing but the release host's own address opens.
    if (m_downloadAddress.isEmpty() || !isReleaseAddress(m_downloadAddress))
        return;
    openDesktopUrl(QUrl(m_downloadAddress));
    showAlertInformation(tr("Check version"),
                         tr("The download will be handled by your browser. Please quit %1 and run the "
                            "installer when the download completes.")
                             .arg(QStringLiteral("Vantor")),
                         false, false, this);
}

void CheckForUpdatesDialog::on_CheckForUpdatesDialog_rejected()
{
}

void CheckForUpdatesDialog::StartDownload()
{
    // Without the unique connection, a second StartDownload would make download_complete run twice
    // for one reply.
    connect(m_versionCheck, &Core_Downloader::complete, this, &CheckForUpdatesDialog::download_complete,
            Qt::UniqueConnection);
    m_versionCheck->startDownload(updateInfoUrl().toString());
}

// The checks go from transport to content: network, JSON, entry, version, then address. Each
// failure leaves through endWith, so the address is set only when an offer has passed them all.
void CheckForUpdatesDialog::download_complete()
{
    m_message.clear();
    if (!m_versionCheck->success) {
        endWith(tr("A network error occurred: ") + m_versionCheck->error);
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument reply = QJsonDocument::fromJson(m_versionCheck->data, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qDebug().noquote() << parseError.errorString();
        qDebug().noquote() << QString::fromUtf8(m_versionCheck->data);
        endWith(tr("Error parsing version data:\n\n") + parseError.errorString());
        return;
    }
    // A reply without this build's entry, its version or its address is as
    // bad as one whose version does not parse: a silent check must end.
    const QString badReply = tr("Error parsing current version data.");
    // A missing key or a reply that is no object yields undefined values and empty objects here
    // instead of an error, so the single test below covers every such case.
    const QJsonValue entry = reply.object().value(QLatin1String(PlatformKey));
    const QJsonValue ver = entry.toObject().value(QLatin1String("ver"));
    const QJsonValue file = entry.toObject().value(QLatin1String("file"));
    if (!entry.isObject() || !ver.isString() || !file.isString()) {
        endWith(badReply);
        return;
    }
    const AppVersion offered(ver.toString());
    if (!offered.valid) {
        endWith(badReply);
        return;
    }
    const AppVersion running = AppVersion::current();
    // The date counts only when the versions are equal. Then 1751898890 or later is offered as a
    // patch, while a missing date, read as 0, means up to date. An older offered version leaves
    // the message empty as well.
    const qint64 date = releaseTime(entry.toObject().value(QLatin1String("date")));
    if (offered > running)
        m_message = tr("A newer version (%1) is available - would you like to download it?").arg(ver.toString());
    else if (offered == running && date >= CriticalPatchDate)
        m_message = tr("A critical patch update for your version (%1) is available\nWould you like to download it?")
                        .arg(ver.toString());
    if (m_message.isEmpty()) {
        endWith(tr("Your version is up to date.") + QStringLiteral(" (%1)").arg(running.text));
        return;
    }
    // Whoever answers the request must not choose what the desktop opens.
    if (!isReleaseAddress(file.toString())) {
        qDebug().noquote() << "Update address outside the release host refused:" << file.toString();
        m_message.clear();
        endWith(badReply);
        return;
    }
    m_downloadAddress = file.toString();
    fetchChangeLog();
}

// The change log is optional: if it fails to load, the browser stays hidden and the offer is shown
// all the same.
void CheckForUpdatesDialog::changelog_complete()
{
    if (m_changeLog && m_changeLog->success) {
        txtChangeLog->setMarkdown(QString::fromUtf8(m_changeLog->data));
        txtChangeLog->show();
    }
    showResult();
}

void CheckForUpdatesDialog::endWith(const QString &status)
{
    lblStatus->setText(status);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok);
    // Must come before accept(), whose accepted signal runs the handler that opens whatever
    // address is held.
    m_downloadAddress.clear();
    if (m_silent)
        accept();
}

void CheckForUpdatesDialog::fetchChangeLog()
{
    // Everything up to the last slash is kept, so a file at dir/setup.run leads to dir/CHANGELOG.
    // The test for "http" is case-sensitive, unlike isReleaseAddress: an address beginning with
    // "HTTPS" is still offered, but without a change log.
    const qsizetype slash = m_downloadAddress.lastIndexOf(QLatin1Char('/'));
    if (!m_downloadAddress.startsWith(QLatin1String("http")) || slash < 0) {
        showResult();
        return;
    }
    const OnlineAddresses &hosts = onlineAddresses();
    QString address = m_downloadAddress.left(slash + 1) + QStringLiteral("CHANGELOG");
    // The address starts with the web host's prefix; only that host changes.
    address.replace(0, releasePrefix(hosts.updateHost).size(), releasePrefix(hosts.releaseFilesHost));
    // Created on first use and connected only then, so later fetches reuse it without connecting
    // twice.
    if (!m_changeLog) {
        m_changeLog = new Core_Downloader(this);
        connect(m_changeLog, &Core_Downloader::complete, this, &CheckForUpdatesDialog::changelog_complete);
    }
    m_changeLog->startDownload(address);
}

void CheckForUpdatesDialog::showResult()
{
    lblStatus->setText(m_message);
    // Yes raises the button box's accepted signal and No its rejected signal, so the constructor's
    // connections serve these buttons too.
    buttonBox->setStandardButtons(QDialogButtonBox::Yes | QDialogButtonBox::No);
    // This is where a silent check first becomes visible. If the dialog is already open, show()
    // sends no new show event, and the resize below makes room for the change log.
    show();
    resize(sizeHint());
}

bool CheckForUpdatesDialog::isReleaseAddress(const QString &address) const
{
    const QString host = onlineAddresses().updateHost;
    // Case is ignored because scheme and host names do not depend on it. With no host configured,
    // every address is refused.
    return !host.isEmpty() && address.startsWith(releasePrefix(host), Qt::CaseInsensitive);
}
