// The numeric edit: its form and the listener rule.

#include "ui/widgets/qnumedit.h"

#include "ui/widgets/vtspinbox.h"

#include <QHBoxLayout>
#include <QLabel>

QNumEdit::QNumEdit() : QNumEdit(nullptr, nullptr) {}

QNumEdit::QNumEdit(QWidget *parent, QNumEditChange *listener) : QFrame(parent), m_updating(true)
{
    setObjectName(QStringLiteral("QNumEdit"));
    setWindowTitle(tr("Frame"));
    resize(101, 20);
    setFrameShape(QFrame::NoFrame);
    setFrameShadow(QFrame::Raised);
    setLineWidth(0);
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(2);
    layout->setContentsMargins(2, 0, 1, 0);
    lblName = new QLabel(tr("Name"), this);
    lblName->setObjectName(QStringLiteral("lblName"));
    lblName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sbValue = new VTSpinBox(this);
    sbValue->setObjectName(QStringLiteral("sbValue"));
    sbValue->setDecimals(3);
    sbValue->setRange(0.0, 99.0);
    layout->addWidget(lblName);
    layout->addWidget(sbValue);
    QMetaObject::connectSlotsByName(this);
    m_listener = listener;
    m_updating = false;
}

QNumEdit::~QNumEdit() = default;

void QNumEdit::setDecimals(int decimals)
{
    m_updating = true;
    sbValue->setDecimals(decimals);
    m_updating = false;
}

void QNumEdit::setRange(float minimum, float maximum)
{
    m_updating = true;
    sbValue->setRange(minimum, maximum);
    m_updating = false;
}

void QNumEdit::setName(const QString &name)
{
    lblName->setText(name);
}

void QNumEdit::setValue(float value)
{
    if (float(sbValue->value()) == value)
        return;
    m_updating = true;
    sbValue->setValue(value);
    m_lastText = sbValue->text();
    m_updating = false;
}

float QNumEdit::value() const
{
    return float(sbValue->value());
}

void QNumEdit::on_sbValue_editingFinished()
{
    if (m_updating || !m_listener)
        return;
    if (sbValue->text() == m_lastText)
        return;
    // Return and then leaving the field both finish the edit: the value
    // reported counts as set, so it reaches the listener once.
    m_lastText = sbValue->text();
    m_listener->numEditChanged(this, float(sbValue->value()));
}
