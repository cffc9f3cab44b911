#pragma once

// The machine console dock in its least form: the output box that takes
// plain and error lines, and the switch of its input. Stand-in: the verbose
// box, the command entry and its history come with the console's own work.

#include <QDockWidget>

class QTextEdit;

class ConsoleWidget : public QDockWidget
{
    Q_OBJECT
public:
    explicit ConsoleWidget(QWidget *parent = nullptr);
    ~ConsoleWidget() override;

    // A plain line, or with error an HTML paragraph in dark red with the
    // text escaped.
    void appendText(const QString &text, bool error = false);
    // Enables the container of the output box and the entry.
    void setInputEnabled(bool enabled);
    void retranslate();

    QWidget *container = nullptr;
    QTextEdit *teConsole = nullptr;
};
