#pragma once

// Two small widgets of the forms: a label that reports left clicks and a
// push button that reports the mouse entering, leaving and resting on it.

#include <QLabel>
#include <QPushButton>

class ClickableLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ClickableLabel(QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

class HoverPushButton : public QPushButton
{
    Q_OBJECT
public:
    // How long the mouse rests on the button before HoverTrigger.
    static constexpr int kHoverDelayMs = 200;

    explicit HoverPushButton(QWidget *parent = nullptr);
    ~HoverPushButton() override;

    // The running hover timer, 0 when none.
    int hoverTimerId() const { return m_timerId; }

signals:
    void HoverEnter();
    void HoverLeave();
    void HoverTrigger();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    int m_timerId = 0;
};
