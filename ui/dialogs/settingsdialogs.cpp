// The licence viewer.

#include "ui/dialogs/settingsdialogs.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"

#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

EULAViewer::EULAViewer(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EULAViewer"));
    setWindowTitle(tr("End User License Agreement"));
    // Removes the "?" button that Windows can show in a dialog's title bar.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *layout = new QVBoxLayout(this);
    tbLicence = new QTextBrowser(this);
    tbLicence->setObjectName(QStringLiteral("tbLicence"));
    tbLicence->setOpenExternalLinks(true);
    tbLicence->setHtml(QString::fromUtf8(licenceText()));
    layout->addWidget(tbLicence);
    buttonBox = new QDialogButtonBox(this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->addButton(tr("Accept"), QDialogButtonBox::AcceptRole);
    buttonBox->addButton(tr("Decline"), QDialogButtonBox::RejectRole);
    // QDialog's accept() and reject() both end in done(), where the acceptance is recorded.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttonBox);
    resize(640, 480);
}

EULAViewer::~EULAViewer() = default;

QByteArray EULAViewer::licenceText()
{
    QFile file(QString::fromLatin1(kResourcePath));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString EULAViewer::licenceDigest()
{
    // The hash is 32 bytes, so the text has 64 digits.
    return QString::fromLatin1(QCryptographicHash::hash(licenceText(), QCryptographicHash::Sha256).toHex());
}

bool EULAViewer::alreadyAccepted()
{
    const AppPrefs *prefs = appState().prefs;
    // Missing preferences or an empty record count as not accepted, and these cheap tests spare
    // reading and hashing the licence.
    return prefs && !prefs->lastAcceptedEULA.isEmpty() && prefs->lastAcceptedEULA == licenceDigest();
}

// Overridden because the ways of closing the dialog meet here, so the button and a direct accept()
// are treated alike.
void EULAViewer::done(int result)
{
    if (result == QDialog::Accepted) {
        // Without preferences the dialog still closes, but nothing is recorded. The digest is
        // stored before the base class call, so handlers of the finished signal already find it.
        if (AppPrefs *prefs = appState().prefs)
            prefs->lastAcceptedEULA = licenceDigest();
    }
    QDialog::done(result);
}
