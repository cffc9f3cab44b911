#pragma once

// The text edit dialog in its least form: the modeless editor the main
// window opens on one text shape. It keeps the shape, a copy of it taken
// when the shape is set (the main window restores from it and deletes it)
// and the text it opened with; OK puts the typed text into the shape.
// Stand-in: the live layout while typing, the options bar's controls and
// the render timer come with the text dialogs' own work.

#include <QDialog>

class QDialogButtonBox;
class QTextEdit;
class QTextOptions;
class TextShape;

class EditTextDialog : public QDialog
{
    Q_OBJECT
public:
    explicit EditTextDialog(QWidget *parent = nullptr);
    ~EditTextDialog() override;

    void setTextShape(TextShape *shape);
    void loadShape(TextShape *shape) { setTextShape(shape); }

    TextShape *textShape() const { return m_shape; }
    // Not deleted by the dialog: the main window's close handling owns it.
    TextShape *shapeBackup() const { return m_backup; }
    QString openingText() const { return m_openingText; }

    QTextEdit *textEdit = nullptr;
    QTextOptions *txtOptions = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

private slots:
    void on_buttonBox_accepted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TextShape *m_shape = nullptr;  // not owned
    TextShape *m_backup = nullptr; // see shapeBackup
    QString m_openingText;
};
