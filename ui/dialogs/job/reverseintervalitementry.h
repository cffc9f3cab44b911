#pragma once

// The "Scan Offset Entry" dialog: one row of a device's scanning-offset table,
// typed in the user's units and handed back in mm/s and mm.

#include "model/document/scanoffset.h"

#include <QDialog>
#include <QShowEvent>

class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class Units;

class ReverseIntervalItemEntry : public QDialog
{
    Q_OBJECT
public:
    // units: the set the boxes show; the program's device units when null.
    // A caller whose table shows another set passes that one, so the entry
    // and the table never disagree about what a typed number means.
    explicit ReverseIntervalItemEntry(QWidget *parent = nullptr, const Units *units = nullptr);
    ~ReverseIntervalItemEntry() override;

    // The range of both lengths, in mm (-50 to 50 unless set), for a
    // controller whose registers hold less; set before the run.
    void setLengthRange(double lowestMm, double highestMm);

    // The row: set by the owner before the run, changed only on OK.
    ScanOffset entry{100.0f, 0.0f, 0.0f};

    QLabel *lblSpeed = nullptr;
    QDoubleSpinBox *sbSpeed = nullptr;
    QLabel *lblSpeedUnits = nullptr;
    QLabel *label_2 = nullptr;
    QLabel *lblReverseAdjust = nullptr;
    QDoubleSpinBox *sbLineShift = nullptr;
    QLabel *lblShiftUnits = nullptr;
    QLabel *lblStartOffset = nullptr;
    QDoubleSpinBox *sbStartOffset = nullptr;
    QLabel *lblStartOffsetUnits = nullptr;
    QLabel *label = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_buttonBox_accepted();

private:
    const Units &m_units;
};
