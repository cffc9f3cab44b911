#pragma once

// The focus calibration of the Faelite card machines: the wizard waits for
// the machine, walks the user through preparing a calibration card, has the
// machine burn its focus pattern (the Faelite 2 from our own program, the
// Faelite Pro from the program on its card) and takes the value read off the
// card as the device's "CalibrationZOffset". The opener brings the value up
// to date from the card first and hands the wizard the writer that puts it
// back on Finish. A command, program or write the machine does not take is
// shown on its page, and the wizard does not move on past it.

#include <QByteArray>
#include <QWizard>
#include <QWizardPage>

#include <functional>

class LaserDevice;
class QComboBox;
class QDoubleSpinBox;
class QLabel;

// The calibration program with every Z of the pattern raised by by mm, for
// a support higher than the mats: each run of digits after a capital "Z"
// (none counts as 0) becomes its value plus by, except the clearance
// height 50, which stays.
QByteArray raiseCalibrationZ(const QByteArray &program, int by);

// What both wizards share: the device, the detection tick of the first page
// and the form's frame.
class FaeliteCalibrateWizardBase : public QWizard
{
    Q_OBJECT
public:
    FaeliteCalibrateWizardBase(QWidget *parent, LaserDevice *device);
    ~FaeliteCalibrateWizardBase() override;

    LaserDevice *device() const { return m_device; }
    // The 250 ms check of the first page: text and Next follow the machine.
    void checkDetection();
    // Writes the stored "CalibrationZOffset" to the machine on Finish; false
    // keeps the wizard open with the failure shown. Without one Finish
    // writes nothing.
    void setOffsetWriter(std::function<bool(float)> writer) { m_writeOffset = std::move(writer); }
    // The failure line of a page; null while it has shown none.
    static QLabel *failureLabel(const QWizardPage *page);

    static constexpr int kTickMs = 250;
    static constexpr double kOffsetMin = -10.0;
    static constexpr double kOffsetMax = 15.0;

    QLabel *lblConnectStatus = nullptr;

    bool validateCurrentPage() override;

protected:
    void timerEvent(QTimerEvent *event) override;
    // The page that sends the burn, whether what it sent was taken, and
    // its failure shown on the page; the user goes Back and Next to send
    // it again.
    void noteSent(int pageId, bool taken, const QString &failure);
    // A button's caption as the style shows it, to name it in a text.
    QString buttonCaption(QWizard::WizardButton which) const;
    // The spin boxes of the value pages.
    static QDoubleSpinBox *offsetBox(QWidget *parent, const char *name);
    // A page of an illustration above its instruction texts.
    static QWizardPage *illustratedPage(QWizardPage *page, const char *name, const QString &picture,
                                        const QSize &maximum);
    static QLabel *instruction(const QString &text, QWidget *parent, bool left = false);
    void finishSetUp();

private:
    void showFailure(QWizardPage *page, const QString &text);

    LaserDevice *m_device = nullptr; // not owned
    bool m_detected = true;
    bool m_shown = false;
    int m_sendPage = -1;
    bool m_sentTaken = false;
    std::function<bool(float)> m_writeOffset;
};

class Faelite2CalibrateWizard : public FaeliteCalibrateWizardBase
{
    Q_OBJECT
public:
    Faelite2CalibrateWizard(QWidget *parent, LaserDevice *device);

    static constexpr const char *kProgram = ":/res/faelite/faelite2-calibration.gc";
    // The metal tray stands 16 mm higher than the mats.
    static constexpr int kTrayRaise = 16;
    // Tests point it elsewhere.
    QString programPath = QLatin1String(kProgram);

    QComboBox *cbSupportHeight = nullptr;
    QDoubleSpinBox *sbCalibrateVertical = nullptr;
    QDoubleSpinBox *sbCalibrateHorizontal = nullptr;
    QLabel *lblComputedCalibration = nullptr;

    float computedValue() const;

public slots:
    void on_Faelite2CalibrateWizard_currentIdChanged(int id);
    void on_sbCalibrateVertical_valueChanged(double value);
    void on_sbCalibrateHorizontal_valueChanged(double value);

private:
    void sendProgram();
};

class Faelite3CalibrateWizard : public FaeliteCalibrateWizardBase
{
    Q_OBJECT
public:
    Faelite3CalibrateWizard(QWidget *parent, LaserDevice *device);

    QDoubleSpinBox *sbCalibrate = nullptr;

public slots:
    void on_Faelite3CalibrateWizard_currentIdChanged(int id);
};

// The value page of the Faelite 2: both spin boxes start from the stored
// value, and Next stores their mean.
class FaeliteEnterCalibratePage : public QWizardPage
{
    Q_OBJECT
public:
    FaeliteEnterCalibratePage() = default;
    void initializePage() override;
    bool validatePage() override;

private:
    LaserDevice *m_device = nullptr; // not owned
};

// The value page of the Faelite Pro: one spin box, stored on Finish.
class Faelite3EnterCalibratePage : public QWizardPage
{
    Q_OBJECT
public:
    Faelite3EnterCalibratePage() = default;
    void initializePage() override;
    bool validatePage() override;

private:
    LaserDevice *m_device = nullptr; // not owned
};
