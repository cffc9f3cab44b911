/*
 * Shows the licence text and records its acceptance in the preferences. The constructor builds the
 * form, loads the text and compares its fingerprint with the stored one, which decides between
 * Accept and Reject buttons and a plain viewer. Accepting stores the fingerprint, so the next
 * viewer built on the same text and preferences finds it accepted. The slots are tied to the
 * widgets by object name.
 */
#include "ui/help/eulaviewer.h"

#include "app/core/appstate.h"
#include "app/core/atomicfile.h"
#include "app/core/laserevent.h"
#include "model/document/appprefs.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/formobject.h"
#include "ui/help/documentfingerprint.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace Ui {

void EULAViewer::setupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("EULAViewer"));
    dialog->resize(640, 480);
    dialog->setWindowTitle(QCoreApplication::translate("EULAViewer", "End User License Agreement"));
    auto *layout = new QVBoxLayout(dialog);
    txtEULA = namedWidget<QTextBrowser>(dialog, "txtEULA");
    // Opens links outside the program, so a click does not replace the licence in the viewer.
    txtEULA->setOpenExternalLinks(true);
    layout->addWidget(txtEULA);
    auto *row = new QHBoxLayout;
    pbSave = namedWidget<QPushButton>(dialog, "pbSave");
    pbSave->setText(QCoreApplication::translate("EULAViewer", "Save EULA to Computer"));
    // Push buttons in a dialog are auto-default, so Enter could otherwise press Save.
    pbSave->setAutoDefault(false);
    row->addWidget(pbSave);
    row->addStretch();
    buttonBox = namedWidget<QDialogButtonBox>(dialog, "buttonBox");
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    row->addWidget(buttonBox);
    layout->addLayout(row);
    // Rejecting runs through on_buttonBox_rejected alone, which closes an
    // already accepted viewer as accepted.
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    // Must come after the widgets exist, since it looks them up by name. The accept connection is
    // made earlier, so on_buttonBox_accepted runs after QDialog::accept.
    QMetaObject::connectSlotsByName(dialog);
}

} // namespace Ui

EULAViewer::EULAViewer(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::EULAViewer>())
{
    ui->setupUi(this);
    file.setFileName(QStringLiteral(":/res/EULA.html"));
    if (file.open(QIODevice::ReadOnly))
        text = QString::fromUtf8(file.readAll());
    file.close();
    ui->txtEULA->setHtml(text);
    // Taken from the loaded text, not from txtEULA, which would return HTML rewritten by Qt.
    fingerprint = documentFingerprint(text);
    const AppPrefs *prefs = appState().prefs;
    // Without preferences the licence counts as not accepted.
    accepted = prefs && prefs->lastAcceptedEULA == QString::fromLatin1(fingerprint);
    if (accepted) {
        ui->buttonBox->button(QDialogButtonBox::Cancel)->hide();
    } else {
        ui->buttonBox->button(QDialogButtonBox::Ok)->setText(tr("Accept"));
        ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Reject"));
    }
}

EULAViewer::~EULAViewer() = default;

void EULAViewer::on_pbSave_clicked()
{
    const QStringList paths = getFileNameExt(this, tr("Save EULA"), tr("EULA File (*.html)"), QString(),
                                             FileDialogSaveFile, QString(), QStringLiteral("html"));
    // Anything but exactly one path ends the save without a message.
    if (paths.size() != 1)
        return;
    // Through a temporary file, so a failed write keeps what was there.
    QString reason;
    if (writeFileAtomically(paths.first(), text.toUtf8(), &reason))
        return;
    showAlertCritical(tr("Save EULA"),
                      tr("The agreement could not be saved to %1:\n%2").arg(QDir::toNativeSeparators(paths.first()),
                                                                          reason),
                      false, false, this);
}

// Accepting a text that was accepted before stores the same value again. The event is sent even
// when there are no preferences to write to.
void EULAViewer::on_buttonBox_accepted()
{
    if (AppPrefs *prefs = appState().prefs)
        prefs->lastAcceptedEULA = QString::fromLatin1(fingerprint);
    LaserEvent::send(DeviceChanged);
}

void EULAViewer::on_buttonBox_rejected()
{
    // Closes with the Accepted result, so a caller that reads it does not take the closing for a
    // refusal.
    if (accepted)
        done(QDialog::Accepted);
    else
        reject();
}
