#pragma once

// The machine console dock: the text exchanged with the machine (at most
// 2000 lines, errors in dark red), the entry line with its history, and the
// "Show all" switch. A typed command is handed to the active protocol with
// one line end; once taken it is echoed through the window's message
// callback and the entry cleared, else it stays with a line saying why.

#include <QDockWidget>
#include <QLineEdit>
#include <QStringList>

#include <functional>

class Protocol;
class ProtocolMsgCallback;
class QCheckBox;
class QGridLayout;
class QPlainTextEdit;
class QVBoxLayout;

// The entry line: Return and Enter remember the text (newest first, at most
// 33), Up and Down walk back and forth through it.
class ConsoleLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit ConsoleLineEdit(QWidget *parent = nullptr);

    const QStringList &history() const { return m_history; }
    int browsePosition() const { return m_position; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QStringList m_history;
    int m_position = -1; // -1: not browsing
};

class ConsoleWidget : public QDockWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxLines = 2000;

    explicit ConsoleWidget(QWidget *parent = nullptr);
    ~ConsoleWidget() override;

    // The window's side, set by the window that makes the dock: where the
    // echo of a typed command goes, and what "Show all" switches. Without
    // them the echo and the switch do nothing.
    void setMessageCallback(ProtocolMsgCallback *callback) { m_messages = callback; }
    void setVerboseHandler(std::function<void(bool)> handler) { m_verbose = std::move(handler); }

    // A plain line, or with error an HTML paragraph in dark red with the
    // text escaped.
    void appendText(const QString &text, bool error = false);
    // Enables the container of the output box and the entry.
    void setInputEnabled(bool enabled);
    void retranslate();

    QWidget *dockWidgetContents = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QWidget *container = nullptr;
    QGridLayout *gridLayout = nullptr;
    QPlainTextEdit *teConsole = nullptr;
    ConsoleLineEdit *leConsoleEntry = nullptr;
    QCheckBox *cbVerbose = nullptr;

private slots:
    void on_cbVerbose_stateChanged(int state);
    void on_teConsole_customContextMenuRequested(const QPoint &position);

private:
    void sendCommand();
    static QString refusalText(const Protocol *protocol);

    ProtocolMsgCallback *m_messages = nullptr; // not owned
    std::function<void(bool)> m_verbose;
};
