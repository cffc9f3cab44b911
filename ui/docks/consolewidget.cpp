// The least console: its output box.

#include "ui/docks/consolewidget.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

ConsoleWidget::ConsoleWidget(QWidget *parent) : QDockWidget(parent)
{
    setObjectName(QStringLiteral("ConsoleWidget"));
    container = new QWidget(this);
    container->setObjectName(QStringLiteral("container"));
    auto *layout = new QVBoxLayout(container);
    layout->setContentsMargins(2, 2, 2, 2);
    teConsole = new QTextEdit(container);
    teConsole->setObjectName(QStringLiteral("teConsole"));
    teConsole->setReadOnly(true);
    layout->addWidget(teConsole);
    setWidget(container);
    retranslate();
}

ConsoleWidget::~ConsoleWidget() = default;

void ConsoleWidget::appendText(const QString &text, bool error)
{
    if (error) {
        teConsole->append(QStringLiteral("<p style=\"color:darkred\">") + text.toHtmlEscaped()
                          + QStringLiteral("</p>"));
        return;
    }
    // As plain text, whatever it looks like: a controller's reply is no
    // markup, and its spacing stays.
    QTextCursor cursor(teConsole->document());
    cursor.movePosition(QTextCursor::End);
    if (!teConsole->document()->isEmpty())
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    cursor.insertText(text, QTextCharFormat());
    teConsole->ensureCursorVisible();
}

void ConsoleWidget::setInputEnabled(bool enabled)
{
    container->setEnabled(enabled);
}

void ConsoleWidget::retranslate()
{
    setWindowTitle(tr("Console"));
}
