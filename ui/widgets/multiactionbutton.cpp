// The multi-action button's group, current action and click.

#include "ui/widgets/multiactionbutton.h"

#include <QAction>

MultiActionButton::MultiActionButton(QWidget *parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("MultiActionButton"));
    setSizePolicy(QSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed, QSizePolicy::ToolButton));
    connect(this, &QToolButton::clicked, this, &MultiActionButton::button_clicked);
}

MultiActionButton::~MultiActionButton() = default;

void MultiActionButton::addAction(QAction *action)
{
    if (action && !m_actions.contains(action))
        m_actions.append(action);
}

void MultiActionButton::setCurrentAction(QAction *action)
{
    if (action == m_current || !m_actions.contains(action))
        return;
    if (m_current)
        disconnect(m_current, nullptr, this, nullptr);
    m_current = action;
    setIcon(action->icon());
    setText(action->text());
    setToolTip(action->toolTip());
    setCheckable(action->isCheckable());
    setChecked(action->isChecked());
    setEnabled(action->isEnabled());
    connect(action, &QAction::toggled, this, &MultiActionButton::action_toggled);
    connect(action, &QAction::changed, this, &MultiActionButton::action_changed);
}

void MultiActionButton::button_clicked()
{
    if (isEnabled() && m_current)
        m_current->trigger();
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
