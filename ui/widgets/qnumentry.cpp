// The number entry: its own value and text, read through the field
// expressions with the unit words turned into variables.

#include "ui/widgets/qnumentry.h"

#include "app/core/expression.h"
#include "app/core/numberseparators.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMmPerInch = 25.4;
// A clamp closer than this is the float's own rounding, not a change.
constexpr float kClampTolerance = 1e-7f;
constexpr int kPlain = 2;
constexpr int kInches = 1;

// Converts between millimetres and inches; the plain mode and equal units
// leave the value as it is.
double convertUnits(double value, int from, int to)
{
    if (from == to || from == kPlain || to == kPlain)
        return value;
    return to == kInches ? value / kMmPerInch : value * kMmPerInch;
}

// Unit words become products with the unit variables; "in" inside a longer
// word (sin, sinh) stays, as does an "in" that starts the text.
void normaliseUnitWords(QString &text)
{
    text.replace(QLatin1String("mm"), QLatin1String("*m"));
    text.replace(QLatin1String("cm"), QLatin1String("*c"));
    text.replace(QLatin1String("ft"), QLatin1String("*f"));
    text.replace(QLatin1Char('\''), QLatin1String("*f"));
    text.replace(QLatin1Char('"'), QLatin1String("*i"));
    text.replace(QLatin1Char('%'), QLatin1String("*p"));
    for (qsizetype at = text.indexOf(QLatin1String("in"), 1); at > 0;
         at = text.indexOf(QLatin1String("in"), at + 2)) {
        if (!text.at(at - 1).isLetter()) {
            text[at] = QLatin1Char('*');
            text[at + 1] = QLatin1Char('i');
        }
    }
}

// Group separators go and the program's decimal point reads as ".". The two
// characters are swapped in one pass: one replacement after the other would
// turn both into the same character.
void normaliseSeparators(QString &text)
{
    const QChar point = decimalPointChar();
    const QChar group = groupSeparatorChar();
    if (point != QLatin1Char('.') || group != QLatin1Char(',')) {
        for (QChar &ch : text) {
            if (ch == point)
                ch = QLatin1Char('.');
            else if (ch == group)
                ch = QLatin1Char(',');
        }
    }
    text.remove(QLatin1Char(','));
}

} // namespace

QNumEntry::QNumEntry(QWidget *parent) : QAbstractSpinBox(parent)
{
    setKeyboardTracking(false);
    connect(lineEdit(), &QLineEdit::textChanged, this, &QNumEntry::lineEdit_textChanged);
    connect(lineEdit(), &QLineEdit::editingFinished, this, &QNumEntry::lineEdit_updateValueAfterEdit);
    connect(lineEdit(), &QLineEdit::returnPressed, this, &QNumEntry::lineEdit_updateValueAfterEdit);
}

void QNumEntry::setRange(float minimum, float maximum, float step, int decimals, int unitMode)
{
    RangeSet &set = unitMode == kInches ? m_inch : m_metric;
    set = {minimum, maximum, step, decimals};
    updateMinimumWidth(unitMode);
}

void QNumEntry::setUnitMode(int unitMode)
{
    if (unitMode == m_unitMode)
        return;
    float value = m_value;
    if (m_unitMode != kPlain && unitMode != kPlain)
        value = float(convertUnits(evaluateText(false), m_unitMode, unitMode));
    m_unitMode = unitMode;
    setUnitVariables();
    setDisplayValue(value);
}

void QNumEntry::setUnitVariables()
{
    if (m_unitMode == 0) {
        m_m = 1.0;
        m_c = 10.0;
        m_i = kMmPerInch;
        m_f = 12.0 * kMmPerInch;
    } else if (m_unitMode == kInches) {
        m_m = 1.0 / kMmPerInch;
        m_c = 10.0 / kMmPerInch;
        m_i = 1.0;
        m_f = 12.0;
    }
    m_p = 1.0;
}

void QNumEntry::setDisplayValue(float value)
{
    m_value = clamped(value);
    m_valid = true;
    lineEdit()->setText(textOf(m_value));
}

void QNumEntry::setValueInUnits(float value, int unit)
{
    setDisplayValue(float(convertUnits(value, unit, m_unitMode)));
}

float QNumEntry::valueInUnits(int unit, bool rewrite)
{
    return float(convertUnits(evaluateText(rewrite), m_unitMode, unit));
}

void QNumEntry::setSuffix(const QString &suffix)
{
    m_suffix = suffix;
    setDisplayValue(m_value);
}

float QNumEntry::evaluateText(bool rewrite)
{
    m_valid = false;
    double result = 0.0;
    if (!parse(lineEdit()->text(), &result))
        return m_value;
    m_value = float(result);
    m_valid = true;
    const float limited = clamped(m_value);
    if (rewrite) {
        const QString text = textOf(limited);
        if (text != lineEdit()->text())
            lineEdit()->setText(text);
    }
    if (std::fabs(limited - m_value) > kClampTolerance)
        m_value = limited;
    return m_value;
}

bool QNumEntry::parse(const QString &text, double *result) const
{
    QString normal = text;
    if (m_unitMode != kPlain)
        normaliseUnitWords(normal);
    normaliseSeparators(normal);
    // The evaluator reads the variables through pointers; it changes none.
    auto *self = const_cast<QNumEntry *>(this);
    const QList<ExpressionVariable> variables{
        {"m", &self->m_m}, {"c", &self->m_c}, {"i", &self->m_i}, {"f", &self->m_f}, {"p", &self->m_p}};
    double value = 0.0;
    // sqrt(-1) and 0/0 are no numbers a shape or a machine move can take.
    if (!evaluateExpression(normal.toLatin1(), variables, &value) || !std::isfinite(value))
        return false;
    *result = value;
    return true;
}

float QNumEntry::clamped(float value) const
{
    const RangeSet &set = activeSet();
    if (value < set.minimum)
        return set.minimum;
    if (value > set.maximum)
        return set.maximum;
    return value;
}

QString QNumEntry::textOf(float value) const
{
    QString text = QLocale().toString(double(value), 'f', activeSet().decimals);
    if (!m_suffix.isEmpty())
        text += m_suffix;
    return text;
}

void QNumEntry::updateMinimumWidth(int unitMode)
{
    QStringList texts{QString::number(double(m_metric.minimum), 'f', m_metric.decimals),
                      QString::number(double(m_metric.maximum), 'f', m_metric.decimals)};
    if (unitMode != kPlain) {
        texts << QString::number(double(m_inch.minimum), 'f', m_inch.decimals)
              << QString::number(double(m_inch.maximum), 'f', m_inch.decimals);
    }
    const QFontMetrics metrics(lineEdit()->font());
    int width = 0;
    for (const QString &text : std::as_const(texts))
        width = std::max(width, metrics.horizontalAdvance(text));
    const QSize content(width + 4, lineEdit()->sizeHint().height());
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    setMinimumWidth(style()->sizeFromContents(QStyle::CT_SpinBox, &option, content, this).width());
}

QValidator::State QNumEntry::validate(QString &, int &) const
{
    // Any text may be typed; it is judged when it is evaluated.
    return QValidator::Acceptable;
}

void QNumEntry::fixup(QString &) const
{
}

void QNumEntry::stepBy(int steps)
{
    double result = 0.0;
    if (!parse(lineEdit()->text(), &result))
        return;
    setDisplayValue(clamped(float(result + double(steps) * double(activeSet().step))));
    emit editingFinished();
}

QAbstractSpinBox::StepEnabled QNumEntry::stepEnabled() const
{
    double result = 0.0;
    if (isReadOnly() || !parse(lineEdit()->text(), &result))
        return StepNone;
    // Compared as the float it would be stored as, so a text equal to the
    // minimum does not count as above it.
    const float value = float(result);
    StepEnabled enabled = StepNone;
    if (value > activeSet().minimum)
        enabled |= StepDownEnabled;
    if (value < activeSet().maximum)
        enabled |= StepUpEnabled;
    return enabled;
}

bool QNumEntry::event(QEvent *event)
{
    if (event->type() == QEvent::KeyPress && m_backTabTarget) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Backtab
            || (key->key() == Qt::Key_Tab && key->modifiers().testFlag(Qt::ShiftModifier))) {
            m_backTabTarget->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // Not claimed, so a window shortcut on a key the line edit would take
        // still fires while the entry has the focus.
        event->ignore();
        return false;
    }
    return QAbstractSpinBox::event(event);
}

void QNumEntry::lineEdit_textChanged(const QString &text)
{
    emit textChanged(text);
}

void QNumEntry::lineEdit_updateValueAfterEdit()
{
    evaluateText(true);
    emit editingFinished();
}
