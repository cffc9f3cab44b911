#pragma once

// A combo box that says when its list is about to open, so that its owner
// can refill it first (the serial ports, the cameras).

#include <QComboBox>

class QDynamicComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit QDynamicComboBox(QWidget *parent = nullptr);
    ~QDynamicComboBox() override;

    // popupShown first, then the base class's list: a receiver that refills
    // the box in its slot is shown the new entries.
    void showPopup() override;

signals:
    void popupShown();
};
