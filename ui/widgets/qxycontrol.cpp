// The X/Y control: its form, the unit modes and the change report.

#include "ui/widgets/qxycontrol.h"

#include "ui/widgets/qnumentry.h"

#include <QFontMetrics>
#include <QGridLayout>

#include <algorithm>
#include <cmath>

namespace {

ClickableLabel *makeLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new ClickableLabel(parent);
    label->setText(text);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// Changes smaller than this are the field's own rounding, not an edit.
constexpr float kReportThreshold = 0.0005f;

// The most the field's rewrite of a typed text moves its value, in the
// reported unit. Enter reports the typed text and then the text rewritten
// to the field's decimals; the second must not count as another edit.
float roundingOf(const QNumEntry *entry, bool inches)
{
    float step = 0.5f * float(std::pow(10.0, -entry->decimals()));
    if (inches)
        step *= 25.4f;
    // A little slack for the float arithmetic of the two readings.
    return std::max(kReportThreshold, step * 1.001f);
}

} // namespace

QXYControl::QXYControl(QWidget *parent, QXYControlChange *listener) : QWidget(parent), m_listener(listener)
{
    setObjectName(QStringLiteral("QXYControl"));
    setWindowTitle(tr("XY Control"));
    resize(123, 37);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(1);
    grid->setContentsMargins(2, 0, 0, 0);
    lblX = makeLabel(this, "lblX", tr("X Label"));
    lblY = makeLabel(this, "lblY", tr("Y Label"));
    lblXPostfix = makeLabel(this, "lblXPostfix", QString());
    lblYPostfix = makeLabel(this, "lblYPostfix", QString());
    for (ClickableLabel *postfix : {lblXPostfix, lblYPostfix}) {
        postfix->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        postfix->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    }
    sbX = new QNumEntry(this);
    sbX->setObjectName(QStringLiteral("sbX"));
    sbY = new QNumEntry(this);
    sbY->setObjectName(QStringLiteral("sbY"));
    for (QNumEntry *entry : {sbX, sbY}) {
        entry->setMinimumSize(0, 18);
        entry->setKeyboardTracking(false);
    }
    grid->addWidget(lblX, 0, 0);
    grid->addWidget(sbX, 0, 1);
    grid->addWidget(lblXPostfix, 0, 2);
    grid->addWidget(lblY, 1, 0);
    grid->addWidget(sbY, 1, 1);
    grid->addWidget(lblYPostfix, 1, 2);
    setTabOrder(sbX, sbY);
    for (ClickableLabel *label : {lblX, lblXPostfix})
        connect(label, &ClickableLabel::clicked, this, &QXYControl::XClicked);
    for (ClickableLabel *label : {lblY, lblYPostfix})
        connect(label, &ClickableLabel::clicked, this, &QXYControl::YClicked);
    QMetaObject::connectSlotsByName(this);
}

QXYControl::~QXYControl() = default;

void QXYControl::setRange(float minimum, float maximum, float step, int decimals, int unitMode)
{
    m_updating = true;
    sbX->setRange(minimum, maximum, step, decimals, unitMode);
    sbY->setRange(minimum, maximum, step, decimals, unitMode);
    m_updating = false;
}

void QXYControl::setUnitMode(int unitMode)
{
    m_updating = true;
    m_unitMode = unitMode;
    sbX->setUnitMode(unitMode);
    sbY->setUnitMode(unitMode);
    const QString unit = unitMode == Millimetres ? QStringLiteral("mm") : QStringLiteral("in");
    lblXPostfix->setText(unit);
    lblYPostfix->setText(unit);
    m_updating = false;
}

void QXYControl::setValues(float x, float y, int unit)
{
    m_updating = true;
    sbX->setValueInUnits(x, unit);
    sbY->setValueInUnits(y, unit);
    m_lastX = x;
    m_lastY = y;
    m_updating = false;
}

void QXYControl::setValue(float value, int axis)
{
    m_updating = true;
    if (axis == 0) {
        sbX->setDisplayValue(value);
        m_lastX = value;
    } else {
        sbY->setDisplayValue(value);
        m_lastY = value;
    }
    m_updating = false;
}

void QXYControl::setLabels(const QString &xText, const QString &yText)
{
    lblX->setText(xText);
    lblY->setText(yText);
}

void QXYControl::setPostfix(const QString &text)
{
    lblXPostfix->setText(text);
    lblYPostfix->setText(text);
}

void QXYControl::linkTo(QXYControl *previous)
{
    if (previous)
        setTabOrder(previous->yEntry(), xEntry());
}

void QXYControl::XClicked()
{
    sbX->setFocus(Qt::OtherFocusReason);
    sbX->selectAll();
}

void QXYControl::YClicked()
{
    sbY->setFocus(Qt::OtherFocusReason);
    sbY->selectAll();
}

void QXYControl::on_sbX_editingFinished()
{
    editingFinished(true);
}

void QXYControl::on_sbY_editingFinished()
{
    editingFinished(false);
}

void QXYControl::editingFinished(bool isX)
{
    if (m_updating || !m_listener)
        return;
    QNumEntry *entry = isX ? sbX : sbY;
    // The typed text as it stands, not rewritten into the field.
    float value = entry->evaluateText(false);
    if (m_unitMode == Inches)
        value *= 25.4f;
    float &last = isX ? m_lastX : m_lastY;
    if (!(std::fabs(value - last) > roundingOf(entry, m_unitMode == Inches)))
        return;
    last = value;
    m_listener->xyControlChanged(this, isX, value);
}

void QXYControl::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_firstShow)
        return;
    m_firstShow = false;
    const QFontMetrics metrics(font());
    const int width = metrics.horizontalAdvance(QStringLiteral("mm")) + lblXPostfix->width()
                      - lblXPostfix->fontMetrics().horizontalAdvance(lblXPostfix->text());
    lblXPostfix->setMinimumWidth(width);
    lblYPostfix->setMinimumWidth(width);
}
