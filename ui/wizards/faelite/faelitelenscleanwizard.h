#pragma once

// The lens cleaning walks of the Faelite 2: FaeliteLensCleanWizard for the
// first-generation laser unit, which moves the unit between steps with short
// G-code sequences sent through the window's job road, and
// FaeliteLensCleanWizard2 for the second generation, pages only. A sequence
// the machine does not take keeps the wizard on its page with a warning:
// every sequence re-zeroes Z, so one lost move would leave the unit 60 mm
// from where the next page's instructions assume it, with the user's hands
// at the lens housing.

#include <QWizard>
#include <QWizardPage>

class QLabel;

// A page that moves the laser unit when it is left: forward for the steps
// 0, 2, 9 and 11, backward for 3 and 10.
class FaeliteClean_SendGCode : public QWizardPage
{
    Q_OBJECT
public:
    FaeliteClean_SendGCode() = default;

    int step = -1;

    static QByteArray forwardGCode(int step);
    static QByteArray backwardGCode(int step);

    // Next or Finish: false, with the warning shown, when the machine did
    // not take the move.
    bool validatePage() override;
    // Back: the same for the reverse move, sent before the wizard goes back.
    bool leaveBackward();
};

class FaeliteLensCleanWizard : public QWizard
{
    Q_OBJECT
public:
    explicit FaeliteLensCleanWizard(QWidget *parent = nullptr);
    ~FaeliteLensCleanWizard() override;

    // The 250 ms check of the first page: Next follows the connection.
    void checkConnection();

    static constexpr int kTickMs = 250;

protected:
    void timerEvent(QTimerEvent *event) override;

private slots:
    void goBack();

private:
    void buildForm();

    bool m_connected = true;
    bool m_initialised = false;
    int m_timerId = 0;
};

class FaeliteLensCleanWizard2 : public QWizard
{
    Q_OBJECT
public:
    explicit FaeliteLensCleanWizard2(QWidget *parent = nullptr);
};

// Sends a lens sequence through the job road; true when the machine took it,
// else the warning box (in parent) and false.
bool sendLensGCode(const QByteArray &gcode, QWidget *parent);
