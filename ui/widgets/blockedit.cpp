// The block editor's default text on entering and leaving.

#include "ui/widgets/blockedit.h"

// Without a default there is nothing to copy in or drop: the editor stays a
// plain one, its undo history untouched.
void BlockEdit::focusInEvent(QFocusEvent *event)
{
    const QString fallback = placeholderText();
    if (!fallback.isEmpty() && toPlainText().isEmpty())
        setPlainText(fallback);
    QPlainTextEdit::focusInEvent(event);
}

void BlockEdit::focusOutEvent(QFocusEvent *event)
{
    const QString fallback = placeholderText();
    if (!fallback.isEmpty() && toPlainText() == fallback)
        clear();
    QPlainTextEdit::focusOutEvent(event);
}
