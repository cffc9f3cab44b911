#pragma once

// Least forms of the device list dialog and the one-number entry, made and
// run through the dialog factory. Each is replaced by its real class, under
// the same name, by the device list dialogs' own work.

#include "ui/dialogs/dialogfactory.h"

class QDoubleSpinBox;
class QLabel;

// The list of device profiles: add, edit, remove, choose. The start-up
// checks open it with atStartup set.
class DevicesDialog : public LeastDialog
{
    Q_OBJECT
public:
    explicit DevicesDialog(QWidget *parent = nullptr, bool atStartup = false);
    bool atStartup() const { return m_atStartup; }

private:
    bool m_atStartup = false;
};

// One number with a caption: the caller sets the title, the range, the value
// and the label, and reads the value after acceptance. A value outside the
// range cannot be entered: the entry box holds it to the range.
class EditGenericNumberDialog : public LeastDialog
{
    Q_OBJECT
public:
    explicit EditGenericNumberDialog(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setRange(double minimum, double maximum);
    void setValue(double value);
    void setLabel(const QString &text);
    double value() const;

    QLabel *lblValue = nullptr;
    QDoubleSpinBox *sbValue = nullptr;
};
