#pragma once

// The one-line status of wizards and device dialogs: an alert icon and a
// bold message.

#include <QWidget>

class QLabel;

class StatusWidget : public QWidget
{
    Q_OBJECT
public:
    explicit StatusWidget(QWidget *parent = nullptr);

    // Level 0 information, 1 question, 2 warning, 3 critical, 4 tick; any
    // other level changes only the text and leaves the previous icon.
    void setStatus(const QString &text, int level);

    QLabel *iconLabel() const { return m_icon; }
    QLabel *textLabel() const { return m_text; }

private:
    QLabel *m_icon = nullptr;
    QLabel *m_text = nullptr;
};
