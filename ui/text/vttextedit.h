#pragma once

// The text editor of the text dialog: a paste takes plain text only and
// turns each tab into spaces up to the next multiple of four columns, since
// a text shape has no tab stops.

#include <QTextEdit>

class VTTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit VTTextEdit(QWidget *parent = nullptr) : QTextEdit(parent) {}

    // The text as it would be inserted with the cursor at column `column`.
    static QString expandTabs(const QString &text, int column);

    // Plain text only, its tabs expanded from the cursor's column.
    void insertFromMimeData(const QMimeData *source) override;
};
