#pragma once

// Least form of the project notes dialog, made and run through the dialog
// factory. Stand-in: the notes editor with its show-on-load choice comes
// with the preferences' own work, under this name.

#include "ui/dialogs/dialogfactory.h"

class ProjectDocument;

class NotesDialog : public LeastDialog
{
    Q_OBJECT
public:
    NotesDialog(QWidget *parent, ProjectDocument *document);

    ProjectDocument *document() const { return m_document; }

private:
    ProjectDocument *m_document;
};
