#pragma once

// The small device dialogs other parts open on the stack and read back: the
// first-device choice, the single-axis calibration of a galvo scale, and the
// device's job checklist.

#include <QDialog>
#include <QString>

class LaserDevice;
class QDialogButtonBox;
class QDoubleSpinBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// Shown by the start-up checks when no device profile exists. Closing it
// counts as going back.
class InitialDeviceDialog : public QDialog
{
    Q_OBJECT
public:
    // 0 ask again at the next event-loop turn, 1 work without a machine,
    // anything else quit.
    enum Answer : int { AskAgain = 0, NoMachine = 1, Quit = 2 };

    explicit InitialDeviceDialog(QWidget *parent = nullptr);

    QLabel *lblMsg = nullptr;
    QPushButton *pbGoBack = nullptr;
    QPushButton *pbNoDevice = nullptr;
    QPushButton *pbQuit = nullptr;

public slots:
    void on_pbGoBack_clicked();
    void on_pbNoDevice_clicked();
    void on_pbQuit_clicked();
};

// adjusted = requested / measured * current; 0 while the measured size is 0,
// which the caller takes as "keep the old value".
class CalibrateSingleAxisDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CalibrateSingleAxisDialog(QWidget *parent = nullptr);

    void setTitle(const QString &text);
    void setCurrent(double value);
    double adjusted() const { return m_adjusted; }

    QLabel *lblTitle = nullptr;
    QFrame *line = nullptr;
    QDoubleSpinBox *sbRequested = nullptr;
    QDoubleSpinBox *sbMeasured = nullptr;
    QDoubleSpinBox *sbCurrent = nullptr;
    QDoubleSpinBox *sbAdjusted = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void on_sbRequested_valueChanged(double value);
    void on_sbMeasured_valueChanged(double value);

private:
    void recompute();

    double m_requested = 100.0;
    double m_measured = 100.0;
    double m_current = 0.0;
    double m_adjusted = 0.0;
};

// Edits a device's checklist text; the device itself is never written here.
// The caller copies checklist into it after an accepted dialog that
// isChanged.
class ChecklistEditDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ChecklistEditDialog(QWidget *parent = nullptr);

    // Not owned.
    void setDevice(LaserDevice *device);
    bool isChanged() const { return m_current != m_initial; }

    // The edited text after acceptance, the initial one after a rejection.
    QString checklist;

    QGroupBox *groupBox = nullptr;
    QLabel *label = nullptr;
    QPlainTextEdit *teChecklist = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void on_teChecklist_textChanged();
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();

private:
    LaserDevice *m_device = nullptr;
    QString m_initial;
    QString m_current;
};
