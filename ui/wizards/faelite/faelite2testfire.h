#pragma once

// Test fire of a Faelite machine: the laser on at a chosen power while the
// button is down, and seven command macros kept in the device's settings
// (a right click edits one). Whatever happens, the laser is switched off
// when the dialog goes.

#include <QDialog>

class LaserDevice;
class Protocol;
class QDialogButtonBox;
class QDoubleSpinBox;
class QPushButton;

class Faelite2TestFire : public QDialog
{
    Q_OBJECT
public:
    // protocol and device are not owned; either may be null (then nothing
    // is sent, nothing stored).
    Faelite2TestFire(QWidget *parent, Protocol *protocol, LaserDevice *device);
    ~Faelite2TestFire() override;

    Protocol *protocol() const { return m_protocol; }
    LaserDevice *device() const { return m_device; }

    // "fire <power>" or, for exactly 0, "fire off"; the protocol ends the line.
    void fireLaser(float power);
    void refreshMacroButtons();
    void runMacro(const QString &name);
    void editMacro(const QString &name);

    // How long a fire command waits for the previous one to be taken.
    static constexpr int kBusyWaitMs = 2000;

    QPushButton *pbFireLaser = nullptr;
    QDoubleSpinBox *sbLaserValue = nullptr;
    QPushButton *pbMacro[7] = {};
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void showEvent(QShowEvent *event) override;
    void on_pbFireLaser_clicked(bool checked);
    void on_sbLaserValue_valueChanged(double value);

private:
    void buildForm();
    static QString macroName(int index);

    Protocol *m_protocol = nullptr;  // not owned
    LaserDevice *m_device = nullptr; // not owned
};
