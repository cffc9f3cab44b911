#pragma once

// A tool-bar button that stands for a group of actions, one of them
// current: a click triggers the current action, while a click on the marked
// lower-right corner of the icon, or holding the button down, opens a menu
// of the whole group from which the user picks the next current action.

#include <QList>
#include <QToolButton>

class QAction;

class MultiActionButton : public QToolButton
{
    Q_OBJECT
public:
    // How long the button is held before the menu opens.
    static constexpr int HoldMs = 250;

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
    void button_triggered(QAction *action);
    void action_toggled(bool checked);
    void action_changed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void takeOverAction(QAction *action);
    // The marker's side, as a cut-off of the icon square of side s.
    int markerOffset(int s) const;
    void showActionMenu();
    QPoint menuPosition(const QSize &menuSize) const;

    QList<QAction *> m_actions; // not owned
    QAction *m_current = nullptr;
    int m_holdTimer = 0;
    float m_markerFraction = 0.5f;
    // Where the last mouse release was, for the click's corner test; a click
    // from the keyboard has none and counts as an ordinary click.
    QPoint m_releasePos;
    bool m_haveReleasePos = false;
};
