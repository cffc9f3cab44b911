// The least project notes dialog.

#include "ui/dialogs/notesdialog.h"

NotesDialog::NotesDialog(QWidget *parent, ProjectDocument *document)
    : LeastDialog(parent, tr("Project Notes")), m_document(document)
{
    setObjectName(QStringLiteral("NotesDialog"));
}
