// The project notes dialog.

#include "ui/dialogs/project/notesdialog.h"

#include "app/core/laserevent.h"
#include "model/document/projectdocument.h"

#include "ui_notesdialog.h"

// Fills the notes form from the document and writes text and flag back when OK is pressed. With a
// null document the form keeps its defaults and OK does nothing.
NotesDialog::NotesDialog(QWidget *parent, ProjectDocument *document)
    : QDialog(parent), m_ui(std::make_unique<Ui::NotesDialog>()), m_document(document)
{
    m_ui->setupUi(this);
    if (m_document) {
        m_ui->checkBox->setChecked(m_document->notesShowOnLoad == 1);
        m_ui->textEdit->setPlainText(m_document->notes);
    }
}

// Defined here because deleting the form through the unique_ptr needs its complete type.
NotesDialog::~NotesDialog() = default;

void NotesDialog::on_buttonBox_accepted()
{
    if (!m_document)
        return;
    m_document->setShowNotesOnLoad(m_ui->checkBox->isChecked() ? 1 : 0);
    m_document->setNotes(m_ui->textEdit->toPlainText());
    // The window marks the project modified on this, whatever changed.
    LaserEvent::send(ShapesAddedOrRemoved);
}
