#pragma once

// Joins a Faelite Pro to a Wi-Fi network over its current connection: the
// machine scans, the user picks a network and types its password, the join
// goes out and, on the machine's success reply, the current device is
// switched to a TCP connection at the address the machine reports. It talks
// only to a Faelite Pro: on any other protocol nothing is sent, so a join
// with a password never reaches another machine.

#include <QElapsedTimer>
#include <QWizard>

class Protocol_GCode_Base;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class Faelite3WifiWizard : public QWizard
{
    Q_OBJECT
public:
    explicit Faelite3WifiWizard(QWidget *parent = nullptr);
    ~Faelite3WifiWizard() override;

    void setBackNextEnabled(bool back, bool next);
    // One pass of the reply watch; the timer calls it every kTickMs.
    void watchReply();
    bool watching() const { return m_timerId != 0; }
    QString networkName() const { return m_networkName; }

    static constexpr int kTickMs = 100;
    static constexpr int kRetryAfterMs = 15000;
    // Tests shorten it.
    int retryAfterMs = kRetryAfterMs;

    QLabel *lblScanProgress = nullptr;
    QPushButton *pbRetryScan = nullptr;
    QListWidget *lwNetworkList = nullptr;
    QLabel *lblEnterPw = nullptr;
    QLineEdit *lePassword = nullptr;
    QLabel *lblConnectMsg = nullptr;
    QLabel *lblConnectStatus = nullptr;
    QPushButton *pbRetryPassword = nullptr;

public slots:
    void on_Faelite3WifiWizard_currentIdChanged(int id);
    void on_lwNetworkList_itemSelectionChanged();
    void on_lePassword_textEdited(const QString &text);
    void on_pbRetryPassword_clicked();
    void on_pbRetryScan_clicked();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void buildForm();
    // The active protocol when it is a Faelite Pro, else null.
    static Protocol_GCode_Base *faelitePro();
    // Empties the stored reply and sends text to a Faelite Pro only.
    void send(const QByteArray &text);
    void startWatch();
    void stopWatch();
    void turnDots(QLabel *label);
    void watchScan(const QString &reply);
    void watchJoin(const QString &reply);
    // The join did not succeed: the message, Retry, and the watch stopped.
    void joinFailed(const QString &message);

    int m_timerId = 0;
    QElapsedTimer m_stopwatch;
    int m_dots = 0;
    QString m_networkName;
    QString m_password; // kept here only: never logged, never stored
};
