#pragma once

// The framed numeric field of the edit bar's rotation: a label and a spin
// box that tell one listener when editing ends on a text other than the one
// the program last set.

#include "ui/widgets/qnumeditchange.h"

#include <QFrame>

class QDoubleSpinBox;
class QLabel;

class QNumEdit : public QFrame
{
    Q_OBJECT
public:
    explicit QNumEdit(QWidget *parent = nullptr, QNumEditChange *listener = nullptr);
    ~QNumEdit() override;

    void setDecimals(int decimals);
    void setRange(float minimum, float maximum);
    void setName(const QString &name);
    // Nothing when the box shows v already; reports nothing.
    void setValue(float value);
    float value() const;

    QLabel *lblName = nullptr;
    QDoubleSpinBox *sbValue = nullptr;

private slots:
    void on_sbValue_editingFinished();

private:
    QNumEditChange *m_listener = nullptr; // not owned
    QString m_lastText;
    bool m_updating = false;
};
