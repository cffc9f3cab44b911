/*
 * Pastes text into the document with its tabs already replaced by spaces, counting columns from
 * the start of the cursor's paragraph.
 */
#include "ui/text/vttextedit.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>

QString VTTextEdit::expandTabs(const QString &text, int column)
{
    QString out;
    out.reserve(text.size());
    int c = column;
    for (const QChar ch : text) {
        if (ch == QLatin1Char('\t')) {
            // One space less than needed, as the last is appended below: at column 5, two and then
            // one reach 8. A tab already on a multiple of four gives four.
            const int extra = 3 - c % 4;
            out.append(QString(extra, QLatin1Char(' ')));
            c += extra;
            out.append(QLatin1Char(' '));
            ++c;
        } else if (ch == QLatin1Char('\n')) {
            out.append(ch);
            c = 0;
        } else {
            out.append(ch);
            ++c;
        }
    }
    return out;
}

void VTTextEdit::insertFromMimeData(const QMimeData *source)
{
    if (!source || !source->hasText())
        return;
    QTextCursor cursor = textCursor();
    cursor.insertText(expandTabs(source->text(), cursor.positionInBlock()));
    setTextCursor(cursor);
}
