#pragma once

// The wizard with which the user adds a machine to the device list, or
// edits, duplicates or completes one: device type, connection, network
// address, galvo configuration import, name, units and work area, origin
// and homing, the options of a custom G-code machine, and a summary. All
// choices go into one set-up record; the caller builds the device from it
// with resultDevice after Finish. The wizard writes no file and talks to
// no machine.
//
// The caller may loadDevice, set the two public flags and a start page
// (QWizard::setStartId, only when page(id) exists), then exec.

#include "CoreGui/laser/devicesetup.h"
#include "app/core/units.h"
#include "model/document/laserdevice.h"

#include <QList>
#include <QModelIndex>
#include <QPixmap>
#include <QString>
#include <QWizard>
#include <QWizardPage>

#include <memory>

class GCodeProfileSet;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTextBrowser;
class QWidget;
class StatusWidget;
class VTLineEdit;

// A page whose Next button the wizard switches itself, as the pages'
// own checks decide.
class NewDeviceWizardPage : public QWizardPage
{
    Q_OBJECT
public:
    explicit NewDeviceWizardPage(QWidget *parent = nullptr) : QWizardPage(parent) {}
    bool isComplete() const override { return m_complete; }
    void setComplete(bool complete);

private:
    bool m_complete = true;
};

class NewDeviceWizard : public QWizard
{
    Q_OBJECT
public:
    // The fixed page ids (1 is not used); callers start on 4 or 5.
    enum PageId {
        ChooseDevicePage = 0,
        ChooseCommPage = 2,
        NetworkAddressPage = 3,
        ConfigImportPage = 4,
        DeviceNamePage = 5,
        OriginPage = 6,
        FlavorPage = 7,
        SummaryPage = 8,
    };

    explicit NewDeviceWizard(QWidget *parent = nullptr);
    ~NewDeviceWizard() override;

    void loadDevice(LaserDevice device);
    // The device the record describes, on the loaded profile when there is
    // one. The caller owns the layers it carries (deleteDevice frees them).
    LaserDevice resultDevice() const;
    const WizardDeviceSetup &setup() const { return m_setup; }

    // Entering the connection page copies the type's default origin.
    bool applyTypeDefaults = true;
    // The galvo types skip the configuration import.
    bool configurationDone = false;

    int nextId() const override;
    bool validateCurrentPage() override;

    // The form.
    NewDeviceWizardPage *wp_ChooseDevice = nullptr;
    QLabel *lblDevicePrompt = nullptr;
    QListWidget *lwDevices = nullptr;
    QLabel *lblTip = nullptr;

    NewDeviceWizardPage *wp_ChooseComm = nullptr;
    QLabel *lblIcon = nullptr;
    QLabel *lblDeviceName = nullptr;
    QLabel *label_2 = nullptr;
    QListWidget *lw_Comms = nullptr;

    NewDeviceWizardPage *wpNetworkAddress = nullptr;
    QLabel *lblIcon_2 = nullptr;
    QLabel *lblDeviceName_2 = nullptr;
    QLabel *label_17 = nullptr;
    VTLineEdit *tbAddress = nullptr;
    StatusWidget *addressStatWidget = nullptr;

    NewDeviceWizardPage *wp_ConfigImport = nullptr;
    QTextBrowser *textEZCadSummary = nullptr;
    QLabel *lblStrongRecommend = nullptr;
    QPushButton *pbImportConfig = nullptr;

    NewDeviceWizardPage *wpDeviceName = nullptr;
    QLabel *label_3 = nullptr;
    QLabel *label_4 = nullptr;
    QLineEdit *leDevName = nullptr;
    QGroupBox *grpUnitAndGrids = nullptr;
    QRadioButton *rbMmSec = nullptr;
    QRadioButton *rbMmMin = nullptr;
    QRadioButton *rbInSec = nullptr;
    QRadioButton *rbInMin = nullptr;
    QRadioButton *rbMixedUnitsSec = nullptr;
    QRadioButton *rbMixedUnitsMin = nullptr;
    QStackedWidget *stackedWidget = nullptr;
    QWidget *pg_NumericArea = nullptr;
    QLabel *label_5 = nullptr;
    QLabel *lblSizeDesc = nullptr;
    QDoubleSpinBox *sbSizeX = nullptr;
    QDoubleSpinBox *sbSizeY = nullptr;
    QLabel *lblXUnit = nullptr;
    QLabel *lblYUnit = nullptr;
    QWidget *pg_SelectArea = nullptr;
    QLabel *label_20 = nullptr;
    QLabel *label_21 = nullptr;
    QListWidget *lwSizes = nullptr;

    NewDeviceWizardPage *wpOrigin = nullptr;
    QLabel *label_11 = nullptr;
    QLabel *label_12 = nullptr;
    QRadioButton *pbRL = nullptr;
    QRadioButton *pbRR = nullptr;
    QRadioButton *pbFL = nullptr;
    QRadioButton *pbFR = nullptr;
    QCheckBox *cbAutoHome = nullptr;

    NewDeviceWizardPage *wpFlavor = nullptr;
    QLabel *lblCustomConfig = nullptr;
    QComboBox *cmbFlavor = nullptr;
    QPushButton *pbResetFlavorValues = nullptr;
    QGroupBox *grpOptions = nullptr;
    QComboBox *cmbDwellUnits = nullptr;
    QSpinBox *sbSValueMax = nullptr;
    QCheckBox *cbToolStateAuto = nullptr;
    QCheckBox *cbVarLaserPower = nullptr;
    QGroupBox *grpComms = nullptr;
    QCheckBox *cbHardwareFlow = nullptr;
    QCheckBox *cbEnableDTR = nullptr;
    QCheckBox *cbTextBased = nullptr;
    QComboBox *cbBaudRate = nullptr;
    QComboBox *cbTransferMode = nullptr;
    QSpinBox *sbTargetBuffer = nullptr;
    QSpinBox *sbNetworkPort = nullptr;

    NewDeviceWizardPage *wpSummary = nullptr;
    QLabel *label_18 = nullptr;
    QLabel *lblIcon_3 = nullptr;
    QLabel *lblDeviceName_3 = nullptr;
    QLabel *lblConnIcon_3 = nullptr;
    QLabel *lblConnName_3 = nullptr;
    QLabel *lblGivenName = nullptr;
    QLabel *lblSummary = nullptr;
    QLabel *lblSummary2 = nullptr;
    QLabel *label_19 = nullptr;

public slots:
    void on_NewDeviceWizard_currentIdChanged(int id);
    void on_lwDevices_itemSelectionChanged();
    void on_lwDevices_doubleClicked(const QModelIndex &index);
    void on_lw_Comms_itemSelectionChanged();
    void on_lw_Comms_doubleClicked(const QModelIndex &index);
    void on_tbAddress_lineEditChanged(bool valid, int reason);
    void on_leDevName_textChanged(const QString &text);
    void on_sbSizeX_valueChanged(double value);
    void on_sbSizeY_valueChanged(double value);
    void on_pbRL_clicked(bool checked);
    void on_pbRR_clicked(bool checked);
    void on_pbFL_clicked(bool checked);
    void on_pbFR_clicked(bool checked);
    void on_NewDeviceWizard_accepted();
    void on_cbAutoHome_clicked(bool checked);
    void on_lwSizes_itemSelectionChanged();
    void on_pbImportConfig_clicked();
    void on_cmbFlavor_currentIndexChanged(int index);
    void on_pbResetFlavorValues_clicked();
    void on_rbMmMin_clicked();
    void on_rbMmSec_clicked();
    void on_rbInSec_clicked();
    void on_rbInMin_clicked();
    void on_rbMixedUnitsSec_clicked();
    void on_rbMixedUnitsMin_clicked();
    void UpdateUnits(int mode);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    QWidget *buildOptionsPage();
    void connectForm();

    void fillDeviceTypes();
    void fillConnections();
    void initAddressPage();
    void initImportPage();
    void updateSizePage();
    void initOriginPage();
    void initGCodeOptionsPage();
    void initSummaryPage();

    void selectDeviceType(const QString &key);
    bool namePageComplete() const;
    bool isGalvoType() const;
    bool isNetworkConnection() const;
    void setOrigin(bool right, bool rear);
    QPixmap deviceIcon() const;
    void setNextEnabled(bool enabled);

    WizardDeviceSetup m_setup;
    Units m_units;
    std::unique_ptr<GCodeProfileSet> m_profiles;
    bool m_editingExisting = false;
    QString m_rememberedName;
    QString m_preferredConnection;
    QString m_startKey;
    bool m_updating = false;
    bool m_unitsLocked = false;
    QList<int> m_networkConnectionTypes{3, 2, 7, 4};
};
