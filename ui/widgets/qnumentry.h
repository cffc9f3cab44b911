#pragma once

// The number field of the tool bars and dialogs: its text is arithmetic that
// may carry unit words ("3 in + 5 mm", "10cm", "50%"), shown in millimetres,
// inches or as a plain number, with one range per unit system.

#include <QAbstractSpinBox>
#include <QPointer>

class QNumEntry : public QAbstractSpinBox
{
    Q_OBJECT
public:
    // Unit modes: 0 millimetres, 1 inches, 2 plain number.
    explicit QNumEntry(QWidget *parent = nullptr);

    // Mode 0 or 2 sets the metric range, 1 the inch range. The shown value is
    // left as it is; the next evaluation or set clamps it.
    void setRange(float minimum, float maximum, float step, int decimals, int unitMode);
    // Between millimetres and inches the value is converted; to and from the
    // plain mode it is carried over as it stands.
    void setUnitMode(int unitMode);
    int unitMode() const { return m_unitMode; }

    // A value in the units of the current mode, clamped and shown.
    void setDisplayValue(float value);
    // A value given in unit 0, 1 or 2, converted to the current mode.
    void setValueInUnits(float value, int unit);
    // The text's value converted to the given unit; with rewrite the text is
    // replaced by the clamped value's.
    float valueInUnits(int unit, bool rewrite);
    // Reads the typed text; invalid text keeps the stored value.
    float evaluateText(bool rewrite);
    // Whether the text was last accepted.
    bool isValid() const { return m_valid; }

    void setSuffix(const QString &suffix);
    QString suffix() const { return m_suffix; }

    // The widget Shift+Tab goes to (not owned); null for the tab chain's own.
    void setBackTabTarget(QWidget *target) { m_backTabTarget = target; }
    QWidget *backTabTarget() const { return m_backTabTarget; }

    // The active range: the inch set in inch mode, the metric set otherwise.
    float minimum() const { return activeSet().minimum; }
    float maximum() const { return activeSet().maximum; }
    float singleStep() const { return activeSet().step; }
    int decimals() const { return activeSet().decimals; }

    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
    void stepBy(int steps) override;

signals:
    void textChanged(const QString &text);

protected:
    bool event(QEvent *event) override;
    StepEnabled stepEnabled() const override;

private slots:
    void lineEdit_textChanged(const QString &text);
    void lineEdit_updateValueAfterEdit();

private:
    struct RangeSet
    {
        float minimum;
        float maximum;
        float step;
        int decimals;
    };
    const RangeSet &activeSet() const { return m_unitMode == 1 ? m_inch : m_metric; }
    float clamped(float value) const;
    QString textOf(float value) const;
    // The text's finite value, or false when it does not evaluate.
    bool parse(const QString &text, double *result) const;
    void setUnitVariables();
    void updateMinimumWidth(int unitMode);

    RangeSet m_metric{0.0f, 10000000.0f, 1.0f, 2};
    RangeSet m_inch{0.0f, 1000000.0f, 0.0625f, 4};
    float m_value = 0.0f;
    bool m_valid = false;
    int m_unitMode = 0;
    // The worth of a millimetre, centimetre, inch, foot and percent sign.
    double m_m = 1.0;
    double m_c = 10.0;
    double m_i = 25.4;
    double m_f = 304.8;
    double m_p = 1.0;
    QString m_suffix;
    QPointer<QWidget> m_backTabTarget;
};
