// The clickable label and the hover-aware push button.

#include "ui/widgets/clickablewidgets.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QTimerEvent>

ClickableLabel::ClickableLabel(QWidget *parent) : QLabel(parent)
{
}

void ClickableLabel::mousePressEvent(QMouseEvent *event)
{
    // The label's own press handling (text selection, links) is not wanted.
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

HoverPushButton::HoverPushButton(QWidget *parent) : QPushButton(parent)
{
}

HoverPushButton::~HoverPushButton()
{
    if (m_timerId)
        killTimer(m_timerId);
}

void HoverPushButton::enterEvent(QEnterEvent *event)
{
    if (m_timerId)
        killTimer(m_timerId);
    m_timerId = startTimer(kHoverDelayMs, Qt::CoarseTimer);
    QPushButton::enterEvent(event);
    emit HoverEnter();
}

void HoverPushButton::leaveEvent(QEvent *event)
{
    if (m_timerId) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    QPushButton::leaveEvent(event);
    emit HoverLeave();
}

void HoverPushButton::timerEvent(QTimerEvent *event)
{
    // The button's own timers (a shortcut's animated click, auto-repeat)
    // still reach it, or a shortcut would leave the button down unclicked.
    if (!m_timerId || event->timerId() != m_timerId) {
        QPushButton::timerEvent(event);
        return;
    }
    killTimer(m_timerId);
    m_timerId = 0;
    emit HoverTrigger();
}
