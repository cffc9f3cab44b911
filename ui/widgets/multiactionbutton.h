#pragma once

// A tool-bar button that stands for a group of actions, one of them
// current: a click triggers the current action. Least form: the corner
// marker, the hold-to-open menu and its placement come with the button's
// own work.

#include <QList>
#include <QToolButton>

class QAction;

class MultiActionButton : public QToolButton
{
    Q_OBJECT
public:
    explicit MultiActionButton(QWidget *parent = nullptr);
    ~MultiActionButton() override;

    // Appended unless already in the group; the current action stays.
    void addAction(QAction *action);
    // Nothing when already current or not in the group.
    void setCurrentAction(QAction *action);
    QAction *currentAction() const { return m_current; }
    const QList<QAction *> &groupActions() const { return m_actions; }

private slots:
    void button_clicked();
    void action_toggled(bool checked);
    void action_changed();

private:
    QList<QAction *> m_actions; // not owned
    QAction *m_current = nullptr;
};
