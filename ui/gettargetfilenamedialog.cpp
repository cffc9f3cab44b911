// The target file-name dialog and the hook through which the protocol layer
// reaches it.

#include "ui/gettargetfilenamedialog.h"

#include "CoreGui/laser/protocolsupport.h"
#include "app/core/mainwindowobject.h"
#include "ui/alerts/alertbox.h"
#include "ui/dspprogresswindow.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

GetTargetFilenameDialog::GetTargetFilenameDialog(QWidget *parent)
    : QDialog(parent), m_label(new QLabel(this)), m_name(new QLineEdit(this)),
      m_overwrite(new QCheckBox(tr("Overwrite Files by Default"), this))
{
    m_overwrite->setObjectName(QStringLiteral("defaultOverwrite"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept is virtual, so Ok runs this class's override and its character check.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_name);
    layout->addWidget(m_overwrite);
    layout->addWidget(buttons);
    setMinimumWidth(kTargetFilenameMinimumWidth);
}

void GetTargetFilenameDialog::setRequest(const TargetFilenameRequest &request)
{
    setWindowTitle(request.title);
    m_label->setText(request.label);
    m_overwrite->setChecked(request.overwrite);
    m_overwrite->setEnabled(request.canCheckFiles);
    m_overwrite->setToolTip(request.canCheckFiles
                                ? QString()
                                : tr("Vantor can't check existing files in your machine's memory."));
    // A limit of zero or less leaves the line edit's current limit alone. With a limit of 8, the
    // line edit cuts a suggested "ABCDEFGHIJ" to "ABCDEFGH".
    if (request.maxLength > 0)
        m_name->setMaxLength(request.maxLength);
    m_name->setText(QString::fromLatin1(request.name));
    m_name->selectAll();
}

namespace {

// Looks at UTF-16 units: é (0xE9) passes, € (0x20AC) does not, and a character beyond 0xFFFF fails
// on its surrogates. An empty text passes.
bool fitsLatin1(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

} // namespace

void GetTargetFilenameDialog::accept()
{
    const QString name = m_name->text();
    if (!fitsLatin1(name)) {
        showAlertWarning(windowTitle(),
                         tr("The name \"%1\" holds characters the machine cannot store. Use letters, "
                            "digits, blanks and plain punctuation.")
                             .arg(name),
                         false, false, this);
        m_name->setFocus();
        return;
    }
    // Only this base call ends exec() with Accepted; the return above leaves it running.
    QDialog::accept();
}

void GetTargetFilenameDialog::takeResult(TargetFilenameRequest &request) const
{
    // The conversion loses nothing once accept has let the name through, so this belongs after an
    // accepted exec().
    request.name = m_name->text().toLatin1();
    request.overwrite = m_overwrite->isChecked();
}

void installProtocolDialogs()
{
    installDspProgressWindow();
    setTargetFilenameHook([](TargetFilenameRequest &request) {
        // A new dialog for each request, so no length limit or name carries over from the last
        // one. The cast gives null if the main window object is no widget, and the dialog then has
        // no parent.
        GetTargetFilenameDialog dialog(qobject_cast<QWidget *>(mainWindowObject()));
        dialog.setRequest(request);
        // On cancel the request is left as it came, since takeResult alone writes to it.
        if (dialog.exec() != QDialog::Accepted)
            return false;
        dialog.takeResult(request);
        return true;
    });
}
