#pragma once

// The framed numeric field of the edit bar's rotation: a label and a spin
// box that tell one listener when editing ends on a text other than the one
// the program last set.

#include "ui/widgets/qnumeditchange.h"
#include "ui/widgets/vtspinbox.h"

#include <QFrame>

class QLabel;

class QNumEdit : public QFrame
{
    Q_OBJECT
public:
    // For the meta-type system: no parent, no listener.
    QNumEdit();
    // The listener is not owned and may be null.
    QNumEdit(QWidget *parent, QNumEditChange *listener);
    ~QNumEdit() override;

    void setDecimals(int decimals);
    void setRange(float minimum, float maximum);
    void setName(const QString &name);
    // Nothing when the box shows v already; reports nothing.
    void setValue(float value);
    float value() const;

    QLabel *lblName = nullptr;
    VTSpinBox *sbValue = nullptr;

private slots:
    // Keeps the slot order callers index by: every change is told only
    // when the edit is finished.
    void on_sbValue_valueChanged(double) {}
    void on_sbValue_editingFinished();

private:
    QNumEditChange *m_listener = nullptr; // not owned
    QString m_lastText;
    bool m_updating = false;
};
