// The multi-action button: its group, the marked icon, the click's corner
// test and the menu of actions with its placement beside the button.

#include "ui/widgets/multiactionbutton.h"

#include <QAction>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimerEvent>
#include <QToolBar>

// Shows one action of a group on a tool button and lets the user switch to another. takeOverAction
// copies the current action's look and state onto the button, and the action's toggled and changed
// signals keep the checked and enabled state in step. A press starts the hold timer; it ends
// either in timerEvent, which opens the menu, or in a release, whose position button_clicked tests
// against the marked corner. The menu's pick goes back through setCurrentAction.
MultiActionButton::MultiActionButton(QWidget *parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("MultiActionButton"));
    setSizePolicy(QSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed, QSizePolicy::ToolButton));
    connect(this, &QToolButton::triggered, this, &MultiActionButton::button_triggered);
    connect(this, &QToolButton::clicked, this, &MultiActionButton::button_clicked);
}

MultiActionButton::~MultiActionButton()
{
    if (m_holdTimer)
        killTimer(m_holdTimer);
}

void MultiActionButton::addAction(QAction *action)
{
    if (action && !m_actions.contains(action))
        m_actions.append(action);
}

void MultiActionButton::setCurrentAction(QAction *action)
{
    if (action == m_current || !m_actions.contains(action))
        return;
    if (m_current) {
        disconnect(m_current, &QAction::toggled, this, &MultiActionButton::action_toggled);
        disconnect(m_current, &QAction::changed, this, &MultiActionButton::action_changed);
    }
    m_current = action;
    takeOverAction(action);
    connect(action, &QAction::toggled, this, &MultiActionButton::action_toggled);
    connect(action, &QAction::changed, this, &MultiActionButton::action_changed);
}

int MultiActionButton::markerOffset(int s) const
{
    // With the fraction 0.5 and s = 32 this gives 16, so the marker is the triangle (32, 16), (32,
    // 32), (16, 32).
    return int((1.0f - m_markerFraction) * float(s));
}

void MultiActionButton::takeOverAction(QAction *action)
{
    // A copy: the marked pixmaps go into it and the action's own icon stays unmarked in menus.
    QIcon icon = action->icon();
    static const QIcon::Mode modes[] = {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected};
    for (QIcon::Mode mode : modes) {
        for (QIcon::State state : {QIcon::On, QIcon::Off}) {
            const QSize size = icon.actualSize(QSize(128, 128), mode, state);
            QPixmap pixmap = icon.pixmap(size, mode, state);
            if (pixmap.isNull())
                continue; // an action without an icon gets no marker
            const int s = qMin(size.width(), size.height());
            const int t = markerOffset(s);
            {
                QPainter painter(&pixmap);
                painter.setBrush(mode == QIcon::Disabled ? QColor(140, 140, 140, 192) : QColor(0, 192, 192, 192));
                const QPoint corner[] = {QPoint(s, t), QPoint(s, s), QPoint(t, s)};
                painter.drawPolygon(corner, 3);
            }
            icon.addPixmap(pixmap, mode, state);
        }
    }
    setIcon(icon);
    setText(action->text());
    setToolTip(action->toolTip());
    setCheckable(action->isCheckable());
    if (action->isCheckable())
        setChecked(action->isChecked());
    setEnabled(action->isEnabled());
}

void MultiActionButton::button_clicked()
{
    // Read and cleared at once, so that a later click from the keyboard does not find an old
    // position.
    const bool fromMouse = m_haveReleasePos;
    m_haveReleasePos = false;
    if (fromMouse) {
        const int w = width();
        const int s = qMin(width(), height());
        const int t = markerOffset(s);
        // Beyond the marker's slanted edge: for a 32 by 32 button t is 16 and the test is x + y >
        // 48, the line through (32, 16) and (16, 32). The icon square is taken as centred across
        // the width.
        if (m_releasePos.x() - (w - s) / 2 - 2 * t + m_releasePos.y() > t) {
            showActionMenu();
            return;
        }
    }
    if (isEnabled() && m_current)
        m_current->trigger();
}

void MultiActionButton::button_triggered(QAction *)
{
    if (isCheckable() && m_current)
        setChecked(m_current->isChecked());
}

void MultiActionButton::action_toggled(bool checked)
{
    if (isChecked() != checked)
        setChecked(checked);
}

void MultiActionButton::action_changed()
{
    if (m_current && m_current->isEnabled() != isEnabled())
        setEnabled(m_current->isEnabled());
}

void MultiActionButton::mousePressEvent(QMouseEvent *event)
{
    QToolButton::mousePressEvent(event);
    // The base class has set the button down by now, and only for a left press; other mouse
    // buttons start no timer.
    if (isDown() && !m_holdTimer)
        m_holdTimer = startTimer(HoldMs, Qt::CoarseTimer);
}

void MultiActionButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_holdTimer) {
        killTimer(m_holdTimer);
        m_holdTimer = 0;
    }
    // Stored before the base call, which emits clicked and so runs button_clicked while the
    // position is still valid.
    m_releasePos = event->position().toPoint();
    m_haveReleasePos = true;
    QToolButton::mouseReleaseEvent(event);
    m_haveReleasePos = false; // a release that was no click leaves nothing behind
}

void MultiActionButton::timerEvent(QTimerEvent *event)
{
    if (m_holdTimer && event->timerId() == m_holdTimer) {
        // Stopped before the menu opens, because exec runs its own event loop, in which the timer
        // would fire again.
        killTimer(m_holdTimer);
        m_holdTimer = 0;
        showActionMenu();
        if (isCheckable() && m_current)
            setChecked(m_current->isChecked());
        return;
    }
    QToolButton::timerEvent(event);
}

// Below the button on a horizontal bar, beside it on a vertical one, and on the opposite side when
// the screen has no room; a parent that is no QToolBar counts as horizontal.
QPoint MultiActionButton::menuPosition(const QSize &menuSize) const
{
    const QPoint centre = mapToGlobal(rect().center());
    QScreen *scr = QGuiApplication::screenAt(centre);
    if (!scr)
        scr = screen();
    const QRect avail = scr ? scr->availableGeometry() : QRect();
    const auto *toolBar = qobject_cast<const QToolBar *>(parentWidget());
    const bool vertical = toolBar && toolBar->orientation() == Qt::Vertical;
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    const QPoint bottomLeft = mapToGlobal(QPoint(0, height()));
    const QPoint topRight = mapToGlobal(QPoint(width(), 0));
    const QPoint bottomRight = mapToGlobal(QPoint(width(), height()));

    QPoint pos;
    if (!vertical) {
        pos = rightToLeft ? QPoint(bottomRight.x() - menuSize.width(), bottomRight.y()) : bottomLeft;
        if (pos.y() + menuSize.height() > avail.bottom())
            pos.setY(topLeft.y() - menuSize.height());
    } else if (!rightToLeft) {
        pos = topRight;
        if (pos.x() + menuSize.width() > avail.right())
            pos.setX(topLeft.x() - menuSize.width());
    } else {
        const int leftOfButton = topLeft.x() - menuSize.width();
        pos = leftOfButton >= avail.left() ? QPoint(leftOfButton, topLeft.y()) : topRight;
    }
    // Kept on the screen: with avail.right() 1919 and a menu 200 wide, x = 1800 becomes 1719. The
    // outer qMax lets the left edge win when the menu is wider than the screen.
    pos.setX(qMax(avail.left(), qMin(pos.x(), avail.right() - menuSize.width())));
    pos.setY(pos.y() + 1);
    return pos;
}

void MultiActionButton::showActionMenu()
{
    setChecked(false);
    QMenu menu(this);
    for (QAction *action : std::as_const(m_actions))
        menu.addAction(action);
    // The menu triggers the picked action itself.
    QAction *picked = menu.exec(menuPosition(menu.sizeHint()));
    if (picked && picked != m_current && m_actions.contains(picked))
        setCurrentAction(picked);
    // A release that arrives after the menu closes then finds the button up and makes no click.
    setDown(false);
}
