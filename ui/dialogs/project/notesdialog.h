#pragma once

// The project notes: a plain text kept in the open document with the flag
// that shows it whenever the project file is opened. OK writes both back
// and tells the window the project changed, even when nothing was edited.

#include <QDialog>

#include <memory>

class ProjectDocument;

namespace Ui {
class NotesDialog;
}

class NotesDialog : public QDialog
{
    Q_OBJECT
public:
    // document is the open one; it must outlive the dialog.
    NotesDialog(QWidget *parent, ProjectDocument *document);
    ~NotesDialog() override;

    ProjectDocument *document() const { return m_document; }
    Ui::NotesDialog *form() const { return m_ui.get(); }

private slots:
    void on_buttonBox_accepted();

private:
    std::unique_ptr<Ui::NotesDialog> m_ui;
    ProjectDocument *m_document; // not owned
};
