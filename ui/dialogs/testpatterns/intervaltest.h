#pragma once

// The "Interval Test": a grid of squares each filled (or engraved as a grey
// ramp) with its own line interval, labelled with it, previewed, framed,
// started, sent or saved through the main window's job road. Its settings
// live in the current device; the test design never enters the document.
// Made and run by the window's Interval Test command through the dialog
// factory.

#include "ui/dialogs/testpatterns/intervaltestpattern.h"

#include <QDialog>

class LaserDevice;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

class IntervalTest : public QDialog
{
    Q_OBJECT
public:
    IntervalTest(QWidget *parent, LaserDevice *device);
    ~IntervalTest() override;

    LaserDevice *device() const { return m_device; }

    Rect2 generateTest();
    const TestPattern &pattern() const { return m_pattern; }
    void runTest(int mode);

    QDoubleSpinBox *sbSpeed = nullptr;
    QDoubleSpinBox *sbPower = nullptr;
    QSpinBox *sbSteps = nullptr;
    QDoubleSpinBox *sbMinInterval = nullptr;
    QDoubleSpinBox *sbMaxInterval = nullptr;
    QDoubleSpinBox *sbSize = nullptr;
    QLabel *lblSpeedUnit = nullptr;
    QLabel *lblSpacingUnitMin = nullptr;
    QLabel *lblSpacingUnitMax = nullptr;
    QLabel *lblSizeUnit = nullptr;
    QRadioButton *rbFill = nullptr;
    QRadioButton *rbDither = nullptr;
    QPushButton *pbPreview = nullptr;
    QPushButton *pbFrame = nullptr;
    QPushButton *pbStart = nullptr;
    QPushButton *pbSend = nullptr;
    QPushButton *pbSave = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

public slots:
    void on_IntervalTest_accepted();
    void on_pbPreview_clicked();
    void on_pbFrame_clicked();
    void on_pbStart_clicked();
    void on_pbSave_clicked();
    void on_pbSend_clicked();

private:
    void buildForm();

    LaserDevice *m_device = nullptr; // not owned
    bool m_firstShow = true;
    TestPattern m_pattern;
};
