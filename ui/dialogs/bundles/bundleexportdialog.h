#pragma once

// The bundle export: the user picks settings, devices and libraries from an
// entry tree and writes them into one bundle file. A vendor bundle (the form
// a machine maker ships) carries devices and material libraries with the
// vendor's information, which the dialog shows and edits.

#include <QDialog>
#include <QImage>
#include <QJsonObject>

class LaserDevice;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class ZipAction;
class ZipActionModel;

namespace Ui {
class BundleDialog;
}

// The member of a device: its profile in a one-device "DeviceList", the
// library path cut to its file name, the correction file embedded and, in
// a vendor bundle, the vendor's device image for a device without an icon.
// Empty when the device cannot be written.
QByteArray deviceBundleJson(const LaserDevice &device, bool vendorMode, const QImage &vendorDeviceImage);

class BundleExportDialog : public QDialog
{
    Q_OBJECT
public:
    BundleExportDialog(QWidget *parent, bool vendor);
    ~BundleExportDialog() override;

    bool vendor() const { return m_vendor; }
    // Offers this device alone (not owned); call before showing.
    void setDevice(LaserDevice *device) { m_device = device; }
    LaserDevice *device() const { return m_device; }

    // Accepting asks for the file and writes it; the dialog stays open when
    // vendor fields are missing, the file dialog is cancelled or the
    // bundle could not be written.
    void done(int result) override;

    // false, with nothing written over an existing file, when a member or
    // the archive could not be written.
    bool ExportBundle(const QString &path);
    void refreshEntries();
    void propagateLinkCheck(ZipAction *action);
    QString askExportPath();

    void loadVendorInfo();
    void showVendorInfo(const QJsonObject &vendor);
    void editVendorInfo();
    // false, with the form still open, when the file could not be written.
    bool saveVendorInfo();

    ZipActionModel *model() const { return m_model; }
    const QJsonObject &vendorRecord() const { return m_vendorRecord; }

    static constexpr int MinimumVendorAreaHeight = 240;
    static constexpr int BannerMinWidth = 256;
    static constexpr int BannerFitWidth = 1024;
    static constexpr int BannerFitHeight = 512;
    static constexpr int DeviceImageMinSide = 128;
    static constexpr int DeviceImageMaxSide = 512;
    static constexpr int DeviceIconSide = 64;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void addDeviceEntry(LaserDevice *device, bool checked);
    void setAllChecked(bool checked);
    void clearVendorArea();
    void fitVendorArea();
    QString chooseImageFile();
    void chooseBannerImage();
    void chooseDeviceImage();
    QPushButton *okButton() const;

    bool m_vendor = false;
    QJsonObject m_vendorRecord;
    QImage m_bannerImage;
    QImage m_deviceImage;
    Ui::BundleDialog *m_ui = nullptr; // owned
    ZipActionModel *m_model = nullptr; // child of the dialog
    LaserDevice *m_device = nullptr;  // not owned

    // The vendor form's fields while it is open (children of the form).
    QLineEdit *m_vendorName = nullptr;
    QPlainTextEdit *m_vendorAbout = nullptr;
    QLineEdit *m_vendorUrl = nullptr;
    QLineEdit *m_supportUrl = nullptr;
    QLineEdit *m_supportEmail = nullptr;
    QLabel *m_bannerLabel = nullptr;
    QLabel *m_deviceLabel = nullptr;
};
