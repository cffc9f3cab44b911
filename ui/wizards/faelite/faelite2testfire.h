#pragma once

// Test fire of a Faelite machine: the laser on at a chosen power while the
// button is down, and seven command macros kept in the device's settings
// (a right click edits one). Whatever happens, the laser is switched off
// when the dialog goes. A "fire off" the busy machine does not take is sent
// again until it does (within a bound); meanwhile the button shows the
// laser on, and one that never goes out is shown as an error, also when
// the dialog closes. A macro switches a firing laser off before it is sent;
// one the machine does not take is said, with why.

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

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

    Protocol *protocol() const;
    LaserDevice *device() const { return m_device; }

    // "fire <power>" or, for exactly 0, "fire off"; the protocol ends the line.
    void fireLaser(float power);
    void refreshMacroButtons();
    void runMacro(const QString &name);
    void editMacro(const QString &name);

    // A "fire off" the machine has not taken yet.
    bool fireOffPending() const { return m_offPending; }

    // How long a fire command waits for the previous one to be taken; how
    // often and for how long a "fire off" that was not taken is sent again.
    // Tests shorten the waits.
    static constexpr int kBusyWaitMs = 2000;
    static constexpr int kFireOffRetryMs = 100;
    static constexpr int kFireOffRetryLimitMs = 30000;
    int busyWaitMs = kBusyWaitMs;
    int fireOffRetryLimitMs = kFireOffRetryLimitMs;

    // Closing switches a firing laser off first; one that cannot be switched
    // off is said so before the dialog goes.
    void done(int result) override;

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
    // Sends the command, waiting (bounded) for a busy machine; whether the
    // machine took it.
    bool sendFireCommand(const QByteArray &command);
    // A "fire off" not taken: the button shows the laser on and the off is
    // sent again; taken: the button shows what the user asked for.
    void fireOffNotTaken();
    // The off before a macro, sent and its answer waited for; false when
    // the machine did not take it or did not answer.
    bool switchOffForMacro();
    void fireOffTaken();
    void retryFireOff();
    // The button down and "Laser FIRING", or up and "Laser off".
    void showFiring(bool firing);
    void showFireOffError();

    // Not owned; one that goes while the dialog is open is forgotten.
    QPointer<Protocol> m_protocol;
    LaserDevice *m_device = nullptr; // not owned
    bool m_offPending = false;
    // The button was off when the pending "fire off" was asked for.
    bool m_offFromButton = false;
    // done() tried the closing "fire off"; the destructor tries no second.
    bool m_closingOffTried = false;
    QTimer m_retry;
    QElapsedTimer m_pendingSince;
};
