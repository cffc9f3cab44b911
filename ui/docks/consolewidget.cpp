// The machine console dock and its entry line.

#include "ui/docks/consolewidget.h"

#include "CoreGui/laser/gcode/protocol_gcode_base.h"
#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"

#include <QCheckBox>
#include <QCursor>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

constexpr int kHistoryLimit = 33;

const char kSwitchSheet[] =
    "QCheckBox::indicator { width: 16px; height: 16px; }\n"
    "QCheckBox::indicator:checked, QCheckBox::indicator:checked:hover, QCheckBox::indicator:checked:pressed "
    "{ image: url(:/res/icons/switch-on-128-g.png); }\n"
    "QCheckBox::indicator:unchecked, QCheckBox::indicator:unchecked:hover, QCheckBox::indicator:unchecked:pressed "
    "{ image: url(:/res/icons/switch-off-128-r.png); }\n"
    "QCheckBox::indicator:checked:disabled { image: url(:/res/icons/switch-on-128-disabled.png); }\n"
    "QCheckBox::indicator:unchecked:disabled { image: url(:/res/icons/switch-off-128-disabled.png); }";

} // namespace

ConsoleLineEdit::ConsoleLineEdit(QWidget *parent) : QLineEdit(parent) {}

void ConsoleLineEdit::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_history.size() > kHistoryLimit - 1)
            m_history.removeLast();
        m_history.prepend(text());
        m_position = -1;
        break;
    case Qt::Key_Up:
        if (m_position < m_history.size() - 1) {
            ++m_position;
            setText(m_history.at(m_position));
            end(false);
        }
        return;
    case Qt::Key_Down:
        if (m_position >= 0) {
            --m_position;
            if (m_position < 0)
                clear();
            else {
                setText(m_history.at(m_position));
                end(false);
            }
        }
        return;
    default:
        break;
    }
    QLineEdit::keyPressEvent(event);
}

ConsoleWidget::ConsoleWidget(QWidget *parent) : QDockWidget(parent)
{
    setObjectName(QStringLiteral("ConsoleWidget"));
    resize(400, 317);

    dockWidgetContents = new QWidget(this);
    dockWidgetContents->setObjectName(QStringLiteral("dockWidgetContents"));
    verticalLayout = new QVBoxLayout(dockWidgetContents);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    container = new QWidget(dockWidgetContents);
    container->setObjectName(QStringLiteral("container"));
    gridLayout = new QGridLayout(container);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(2, 2, 2, 2);
    gridLayout->setColumnStretch(0, 5);

    teConsole = new QPlainTextEdit(container);
    teConsole->setObjectName(QStringLiteral("teConsole"));
    teConsole->setReadOnly(true);
    teConsole->setUndoRedoEnabled(false);
    teConsole->setMaximumBlockCount(kMaxLines);
    teConsole->setCenterOnScroll(false);
    teConsole->setContextMenuPolicy(Qt::CustomContextMenu);
    gridLayout->addWidget(teConsole, 0, 0, 1, 3);

    leConsoleEntry = new ConsoleLineEdit(container);
    leConsoleEntry->setObjectName(QStringLiteral("leConsoleEntry"));
    gridLayout->addWidget(leConsoleEntry, 1, 0, 1, 2);

    cbVerbose = new QCheckBox(container);
    cbVerbose->setObjectName(QStringLiteral("cbVerbose"));
    cbVerbose->setLayoutDirection(Qt::RightToLeft);
    cbVerbose->setStyleSheet(QString::fromLatin1(kSwitchSheet));
    gridLayout->addWidget(cbVerbose, 1, 2);

    verticalLayout->addWidget(container);
    setWidget(dockWidgetContents);

    setTabOrder(teConsole, leConsoleEntry);
    setTabOrder(leConsoleEntry, cbVerbose);
    retranslate();

    QMetaObject::connectSlotsByName(this);
    connect(leConsoleEntry, &QLineEdit::returnPressed, this, &ConsoleWidget::sendCommand);
}

ConsoleWidget::~ConsoleWidget() = default;

void ConsoleWidget::on_cbVerbose_stateChanged(int state)
{
    if (m_verbose)
        m_verbose(state != Qt::Unchecked);
}

void ConsoleWidget::on_teConsole_customContextMenuRequested(const QPoint &)
{
    auto *menu = new QMenu(this);
    QAction *copy = menu->addAction(tr("Copy"), teConsole, &QPlainTextEdit::copy);
    copy->setEnabled(teConsole->textCursor().hasSelection());
    menu->addAction(tr("Select All"), teConsole, &QPlainTextEdit::selectAll);
    menu->addAction(tr("Clear Console"), teConsole, &QPlainTextEdit::clear);
    menu->exec(QCursor::pos());
    menu->deleteLater();
}

void ConsoleWidget::sendCommand()
{
    const QString text = leConsoleEntry->text();
    Protocol *protocol = appState().protocol;
    // The protocol adds no second line end (see Protocol::sendCommand).
    const QByteArray command = text.toLatin1() + '\n';
    // Several lines (a paste) stream one by one, each answered: written at
    // once they could overflow the controller's buffer, and a refused one
    // ends them as it ends a job, with the laser switched off.
    auto *gcode = dynamic_cast<Protocol_GCode_Base *>(protocol);
    const bool severalLines = gcode && command.count('\n') + command.count('\r') > 1;
    const bool sent = severalLines ? gcode->sendCommandSequence(command)
                                   : protocol && protocol->sendCommand(command.constData(), false);
    if (!sent) {
        // Not sent: the line stays to be sent again, and nothing in the
        // console makes it look sent.
        appendText(refusalText(protocol), true);
        return;
    }
    if (m_messages)
        m_messages->postMessage(text, 0);
    leConsoleEntry->clear();
}

QString ConsoleWidget::refusalText(const Protocol *protocol)
{
    if (!protocol)
        return tr("Not sent: no machine is connected.");
    if (protocol->isBusy())
        return tr("Not sent: the machine is running a job.");
    if (!protocol->isConnected())
        return tr("Not sent: the machine is not connected.");
    return tr("Not sent: the machine did not take the command.");
}

void ConsoleWidget::appendText(const QString &text, bool error)
{
    if (error) {
        teConsole->appendHtml(QStringLiteral("<p style=\"color:darkred\">") + text.toHtmlEscaped()
                              + QStringLiteral("</p>"));
        return;
    }
    // As plain text, whatever it looks like: a controller's reply is no
    // markup, and its spacing stays.
    // Fresh formats, so an error line's red never carries over.
    QScrollBar *bar = teConsole->verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    QTextCursor cursor(teConsole->document());
    cursor.movePosition(QTextCursor::End);
    if (!teConsole->document()->isEmpty())
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    cursor.insertText(text, QTextCharFormat());
    // Follow the output unless the user scrolled back to read.
    if (atEnd)
        bar->setValue(bar->maximum());
}

void ConsoleWidget::setInputEnabled(bool enabled)
{
    container->setEnabled(enabled);
}

void ConsoleWidget::retranslate()
{
    setWindowTitle(tr("Console"));
    cbVerbose->setText(tr("Show all"));
    cbVerbose->setToolTip(tr("Show all commands sent to the controller"));
    leConsoleEntry->setPlaceholderText(tr("(type commands here)"));
}
