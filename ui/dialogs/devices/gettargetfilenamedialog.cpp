// The name prompt and the hook through which the protocol layer reaches it.

#include "ui/dialogs/devices/gettargetfilenamedialog.h"

#include "CoreGui/laser/protocolsupport.h"
#include "app/core/mainwindowobject.h"
#include "ui/alerts/alertbox.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dspprogresswindow.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QVBoxLayout>

GetTargetFilenameDialog::GetTargetFilenameDialog(QWidget *parent) : QDialog(parent)
{
    // The name is part of the wiring: connectSlotsByName at the end uses it to tie the dialog's
    // own accepted signal to on_GetTargetFilenameDialog_accepted.
    setObjectName(QStringLiteral("GetTargetFilenameDialog"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(tr("Dialog"));
    resize(267, 119);
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    lblLabel = new QLabel(tr("Filename: "), this);
    lblLabel->setObjectName(QStringLiteral("lblLabel"));
    lblLabel->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    leEdit = new QLineEdit(this);
    leEdit->setObjectName(QStringLiteral("leEdit"));
    row->addWidget(lblLabel);
    row->addWidget(leEdit);
    layout->addLayout(row);
    defaultOverwrite = new QCheckBox(tr("Overwrite Files by Default"), this);
    defaultOverwrite->setObjectName(QStringLiteral("defaultOverwrite"));
    layout->addWidget(defaultOverwrite);
    layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    QMetaObject::connectSlotsByName(this);
}

void GetTargetFilenameDialog::setup(const QString &title, const QString &label, const QString &text, int maxLength,
                                    bool checked, bool enabled)
{
    setWindowTitle(title);
    lblLabel->setText(label);
    defaultOverwrite->setChecked(checked);
    defaultOverwrite->setEnabled(enabled);
    defaultOverwrite->setToolTip(enabled ? QString()
                                         : tr("Vantor can't check existing files in your machine's memory."));
    // The limit is set before the text so that the edit cuts a name that is too long: with a limit
    // of 8, "LONGFILENAME" becomes "LONGFILE".
    if (maxLength > 0)
        leEdit->setMaxLength(maxLength);
    leEdit->setText(text);
    leEdit->selectAll();
    // Read back from the edit, not from the argument, so the results hold the name as cut. They
    // are valid even if the prompt is never accepted.
    fileName = leEdit->text();
    fileNameBytes = fileName.toLatin1();
    overwrite = checked;
}

namespace {

// Tests each UTF-16 unit: é (0xE9) passes, € (0x20AC) does not, and a character outside the basic
// plane fails because its surrogates lie above 0xFF.
bool fitsLatin1(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

} // namespace

// The OK button ends up here because accept is virtual. On a refusal the base method is not
// called, so the dialog stays open and the result fields keep their earlier values.
void GetTargetFilenameDialog::accept()
{
    const QString name = leEdit->text();
    if (m_latin1Only && !fitsLatin1(name)) {
        showAlertWarning(windowTitle(),
                         tr("The name \"%1\" holds characters the machine cannot store. Use letters, "
                            "digits, blanks and plain punctuation.")
                             .arg(name),
                         false, false, this);
        leEdit->setFocus();
        return;
    }
    // Closes the dialog and emits accepted, which makes the slot below copy the edit and the box
    // into the result fields.
    QDialog::accept();
}

void GetTargetFilenameDialog::on_GetTargetFilenameDialog_accepted()
{
    fileName = leEdit->text();
    fileNameBytes = fileName.toLatin1();
    overwrite = defaultOverwrite->isChecked();
}

void installProtocolDialogs()
{
    installDspProgressWindow();
    setTargetFilenameHook([](TargetFilenameRequest &request) {
        // If the main window object is missing or is no widget, the cast gives null and the prompt
        // opens without a parent.
        GetTargetFilenameDialog dialog(qobject_cast<QWidget *>(mainWindowObject()));
        dialog.setMinimumWidth(kTargetFilenameMinimumWidth);
        // Set before the prompt runs because the name goes back to the request as Latin-1 bytes,
        // where other characters would be lost.
        dialog.setLatin1Only(true);
        dialog.setup(request.title, request.label, QString::fromLatin1(request.name), request.maxLength,
                     request.overwrite, request.canCheckFiles);
        // Through the factory like the window's own dialogs, so the Send
        // road's name prompt is answered like any other.
        if (execDialog(dialog) != QDialog::Accepted)
            return false;
        // Written only after acceptance; a cancelled prompt returns false above and leaves the
        // request as it came.
        request.name = dialog.fileNameBytes;
        request.overwrite = dialog.overwrite;
        return true;
    });
}
