#pragma once

// The editor of one custom G-code block. Its placeholder is the block's
// default text: entering an empty editor copies the default in, so it can be
// changed rather than retyped, and leaving it unchanged empties it again, so
// an untouched block keeps standing for the flavour's default.

#include <QPlainTextEdit>

class BlockEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};
