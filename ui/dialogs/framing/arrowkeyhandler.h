#pragma once

// Hands the four arrow keys to a dialog's own key handling while one of its
// controls has the focus, so a focused spin box or button does not take
// them (changing its value or moving the focus). The dialog owns one
// handler, installs it on the controls concerned and sets itself as the
// target; every other key and event reaches the control as usual.

#include <QObject>

class QWidget;

class ArrowKeyHandler : public QObject
{
    Q_OBJECT
public:
    explicit ArrowKeyHandler(QObject *parent = nullptr);

    QWidget *target = nullptr; // not owned: the dialog that owns the handler

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
