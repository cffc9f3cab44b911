#include "ui/widgets/vtlineedit.h"

VTLineEdit::VTLineEdit(QWidget *parent) : QLineEdit(parent)
{
    if (parent)
        parent->setFocusPolicy(Qt::StrongFocus);
    connect(this, &QLineEdit::textEdited, this, &VTLineEdit::onTextEdited);
    connect(this, &QLineEdit::editingFinished, this, &VTLineEdit::onEditingDone);
}

void VTLineEdit::setValidator(ValidationCallback callback)
{
    m_validationCallback = std::move(callback);
}

void VTLineEdit::setTextChecked(const QString &text)
{
    if (text == this->text())
        return;
    // setText sends no textEdited, so this is the only report.
    setText(text);
    if (m_validationCallback)
        emit lineEditChanged(m_validationCallback(this->text()), SetByProgram);
}

void VTLineEdit::onTextEdited(const QString &text)
{
    if (m_validationCallback)
        emit lineEditChanged(m_validationCallback(text), Edited);
}

void VTLineEdit::onEditingDone()
{
    if (m_validationCallback)
        emit lineEditChanged(m_validationCallback(text()), EditingFinished);
}
