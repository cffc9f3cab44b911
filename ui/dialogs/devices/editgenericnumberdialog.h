#pragma once

// One number with a caption: the caller sets the label, the range and the
// start value, and reads the value after acceptance. A value outside the
// range cannot be entered: the entry box holds it to the range.

#include <QDialog>

class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;

class EditGenericNumberDialog : public QDialog
{
    Q_OBJECT
public:
    explicit EditGenericNumberDialog(QWidget *parent = nullptr);

    void setTitle(const QString &title) { setWindowTitle(title); }
    void setLabel(const QString &text);
    void setRange(float minimum, float maximum);
    void setValue(float value);
    float value() const;

    QLabel *lblNumberLabel = nullptr;
    QDoubleSpinBox *sbValue = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
};
