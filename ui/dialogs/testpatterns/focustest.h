#pragma once

// The "Focus Test": a row of short lines each burned at its own Z offset,
// labelled with its Z, previewed, framed, started or saved through the main
// window's job road. Its settings live in the current device; the test
// design never enters the document. Made and run by the window's Focus Test
// command through the dialog factory.

#include "ui/dialogs/testpatterns/focustestpattern.h"

#include <QDialog>

class LaserDevice;
class Protocol;
class QCheckBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

class FocusTest : public QDialog
{
    Q_OBJECT
public:
    FocusTest(QWidget *parent, Protocol *protocol, LaserDevice *device);
    ~FocusTest() override;

    Protocol *protocol() const { return m_protocol; }
    LaserDevice *device() const { return m_device; }

    // Builds the test anew from the controls; the bounds of the result.
    Rect2 generateTest();
    void clearTest();
    const TestPattern &pattern() const { return m_pattern; }
    void runTest(int mode);

    QLabel *lblMaxPower = nullptr;
    QLabel *lblMinPower = nullptr;
    QDoubleSpinBox *sbStart = nullptr;
    QDoubleSpinBox *sbEnd = nullptr;
    QDoubleSpinBox *sbSpeed = nullptr;
    QDoubleSpinBox *sbMaxPower = nullptr;
    QDoubleSpinBox *sbMinPower = nullptr;
    QSpinBox *sbSteps = nullptr;
    QCheckBox *cbHighPowerLaser = nullptr;
    QPushButton *pbPreview = nullptr;
    QPushButton *pbFrame = nullptr;
    QPushButton *pbSave = nullptr;
    QPushButton *pbStart = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    static constexpr int kMaxSteps = 30;
    static constexpr int kMaxStepsHighPower = 15;

protected:
    void showEvent(QShowEvent *event) override;

public slots:
    void on_pbPreview_clicked();
    void on_pbStart_clicked();
    void on_pbSave_clicked();
    void on_pbFrame_clicked();
    void on_FocusTest_accepted();
    void on_cbHighPowerLaser_stateChanged(int state);

private:
    void buildForm();
    bool lowersStepsForHighPower() const;

    Protocol *m_protocol = nullptr; // not owned
    LaserDevice *m_device = nullptr; // not owned
    bool m_firstShow = true;
    TestPattern m_pattern;
};
