#pragma once

// A number box that leaves the keyboard to the application's shortcuts:
// a plain QDoubleSpinBox claims editing keys such as Delete or Home for
// itself while it has the focus.

#include <QDoubleSpinBox>

class VTSpinBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    using QDoubleSpinBox::QDoubleSpinBox;

protected:
    bool event(QEvent *event) override;
};
