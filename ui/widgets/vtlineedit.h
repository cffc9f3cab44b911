#pragma once

// A line edit that tells its owner whether its text passes the owner's
// check: after each user edit, at the end of editing, and when the program
// sets a new text. It shows nothing itself; the owner decides what a failed
// check looks like.

#include <QLineEdit>

#include <functional>

class VTLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    using ValidationCallback = std::function<bool(const QString &)>;

    // A parent given here takes strong focus, so tabbing reaches the form.
    explicit VTLineEdit(QWidget *parent = nullptr);

    // Hides QLineEdit's QValidator setter, which this edit never uses.
    void setValidator(ValidationCallback callback);
    // Nothing, not even a report, when text is already shown.
    void setTextChecked(const QString &text);

    // Reasons of lineEditChanged.
    enum Reason { Edited = 0, EditingFinished = 1, SetByProgram = 2 };

signals:
    void lineEditChanged(bool valid, int reason);

public slots:
    void onTextEdited(const QString &text);
    void onEditingDone();

private:
    ValidationCallback m_validationCallback;
};
