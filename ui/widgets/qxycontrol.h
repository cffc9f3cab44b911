#pragma once

// The paired X/Y number control of the edit bar: two numeric entries with
// their labels and unit labels. It reports each real change of a field, in
// millimetres (or plain numbers), to one listener.

#include "ui/widgets/clickablewidgets.h"
#include "ui/widgets/qxycontrolchange.h"

#include <QWidget>

class QNumEntry;

class QXYControl : public QWidget
{
    Q_OBJECT
public:
    // Unit modes: 0 millimetres, 1 inches, 2 plain numbers (no conversion).
    enum UnitMode : int { Millimetres = 0, Inches = 1, Plain = 2 };

    explicit QXYControl(QWidget *parent = nullptr, QXYControlChange *listener = nullptr);
    ~QXYControl() override;

    // The range of both fields for one unit mode (0 or 2 metric, 1 inch).
    void setRange(float minimum, float maximum, float step, int decimals, int unitMode);
    // Shows the fields in millimetres (0), inches (1) or plain (2); the unit
    // labels read "mm" for 0 and "in" otherwise, until setPostfix.
    void setUnitMode(int unitMode);
    int unitMode() const { return m_unitMode; }
    // Values given in unit 0, 1 or 2, shown converted to the fields' unit;
    // reports nothing.
    void setValues(float x, float y, int unit = Millimetres);
    // One field (0 X, else Y) shown as given, without conversion.
    void setValue(float value, int axis);
    void setLabels(const QString &xText, const QString &yText);
    // One text for both unit labels.
    void setPostfix(const QString &text);
    void setSuffixText(const QString &text) { setPostfix(text); }
    void setInchMode(bool inch) { setUnitMode(inch ? Inches : Millimetres); }

    QNumEntry *xEntry() const { return sbX; }
    QNumEntry *yEntry() const { return sbY; }
    // Chains the tab order on from previous's Y field to this X field.
    void linkTo(QXYControl *previous);

    float lastX() const { return m_lastX; }
    float lastY() const { return m_lastY; }

    ClickableLabel *lblX = nullptr;
    QNumEntry *sbX = nullptr;
    ClickableLabel *lblXPostfix = nullptr;
    ClickableLabel *lblY = nullptr;
    QNumEntry *sbY = nullptr;
    ClickableLabel *lblYPostfix = nullptr;

public slots:
    void XClicked();
    void YClicked();

private slots:
    void on_sbX_editingFinished();
    void on_sbY_editingFinished();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void editingFinished(bool isX);

    float m_lastX = 0.0f;
    float m_lastY = 0.0f;
    bool m_updating = false;
    bool m_firstShow = true;
    int m_unitMode = Millimetres;
    QXYControlChange *m_listener = nullptr; // not owned
};
