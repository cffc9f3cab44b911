// The device discovery wizard: its two pages, the scan over FTDI, serial and
// USB devices, the found-device tree, selection and Finish.

#include "ui/wizards/device/devicediscoverywizard.h"

#include "CoreGui/laser/connection/connection_cdm.h"
#include "CoreGui/laser/connection/connection_serial.h"
#include "CoreGui/laser/connection/connectiontype.h"
#include "CoreGui/laser/connection/portdiscovery.h"
#include "app/core/debuglog.h"
#include "app/core/statictables.h"
#include "platform/usb/usbbackend.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDebug>
#include <QFont>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QSpacerItem>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWizardPage>

#include <vector>

namespace {

void logLine(const QString &text)
{
    if (debugLogFlag)
        qDebug().noquote() << text;
}

// The libusb list and session of one scan, given back on every way out.
struct UsbSession
{
    explicit UsbSession(usb::UsbBackend &backend) : b(backend) {}
    ~UsbSession()
    {
        b.freeDeviceList(devices);
        b.exit();
    }
    usb::UsbBackend &b;
    std::vector<usb::UsbDevice> devices;
};

} // namespace

DeviceDiscoveryWizard::DeviceDiscoveryWizard(QWidget *parent) : QWizard(parent)
{
    setObjectName(QStringLiteral("DeviceDiscoveryWizard"));
    setWindowTitle(tr("Device Discovery Wizard"));
    resize(792, 396);
    setWizardStyle(QWizard::ModernStyle);

    wizardPage1 = new QWizardPage(this);
    wizardPage1->setObjectName(QStringLiteral("wizardPage1"));
    auto *layout1 = new QVBoxLayout(wizardPage1);
    label = new QLabel(wizardPage1);
    label->setObjectName(QStringLiteral("label"));
    QFont font = label->font();
    font.setPointSize(12);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setText(tr("Be sure your device is connected via USB, and click Next\n\nWe will scan for connected "
                      "devices\nand attempt to find ones we recognize."));
    layout1->addWidget(label);
    addPage(wizardPage1);

    wizardPage2 = new QWizardPage(this);
    wizardPage2->setObjectName(QStringLiteral("wizardPage2"));
    auto *grid = new QGridLayout(wizardPage2);
    grid->addItem(new QSpacerItem(20, 13, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 1);
    grid->addItem(new QSpacerItem(87, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
    tvDevices = new QTreeWidget(wizardPage2);
    tvDevices->setObjectName(QStringLiteral("tvDevices"));
    tvDevices->setColumnCount(3);
    tvDevices->setRootIsDecorated(false);
    tvDevices->header()->setStretchLastSection(true);
    grid->addWidget(tvDevices, 1, 1);
    lblStatus = new QLabel(wizardPage2);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    grid->addWidget(lblStatus, 2, 1);
    grid->addItem(new QSpacerItem(20, 18, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 1);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 7);
    addPage(wizardPage2);

    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setPixmap(QWizard::BackgroundPixmap, QPixmap(QStringLiteral(":/res/icons/logo-blur.png")));
    setButtonText(QWizard::NextButton, tr("Next", "go to the next page"));
    QMetaObject::connectSlotsByName(this);
}

DeviceDiscoveryWizard::~DeviceDiscoveryWizard() = default;

bool DeviceDiscoveryWizard::probeGCodePort(const QString &port, int familyCode,
                                           QProgressDialog *progress, int progressValue)
{
    m_probes.setProgress = [progress](int value) {
        if (progress)
            progress->setValue(value);
    };
    const bool added = m_probes.probeGCodePort(port, familyCode, progressValue);
    m_probes.setProgress = {};
    return added;
}

void DeviceDiscoveryWizard::on_DeviceDiscoveryWizard_currentIdChanged(int id)
{
    if (id != 1)
        return;
    setupDeviceColumns();
    scanForDevices();
    fillDeviceList();
}

void DeviceDiscoveryWizard::setupDeviceColumns()
{
    tvDevices->setColumnCount(3);
    tvDevices->setHeaderLabels(
        {tr("Device info"), tr("Type", "device type"), tr("Connection", "connection type")});
    tvDevices->setColumnWidth(0, 300);
    tvDevices->setColumnWidth(1, 60);
    tvDevices->setColumnWidth(2, 90);
}

void DeviceDiscoveryWizard::scanForDevices()
{
    // a.
    m_found.clear();
    const int portCount = int(Connection_Serial::availablePorts().size());
    const int maximum = portCount * 2 + 4;

    // b. One dialog per scan; the last one stays for a look at its figures.
    delete m_progress;
    m_progress = new QProgressDialog(this);
    QProgressDialog *progress = m_progress;
    progress->setObjectName(QStringLiteral("scanProgress"));
    progress->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    progress->setWindowModality(Qt::WindowModal);
    progress->setLabelText(tr("Scanning for connected devices..."));
    progress->setCancelButton(nullptr);
    progress->setMinimumWidth(300);
    progress->setRange(0, maximum);
    progress->setMinimumDuration(0);
    progress->setAutoReset(false);
    progress->setAutoClose(false);
    progress->setValue(0);
    progress->show();
    QThread::msleep(10);
    progress->setValue(0);

    // c.
    {
        Connection_CDM ftdi;
        for (const QString &name : ftdi.listDevices())
            probeRuida(name, true);
    }
    int value = 1;
    progress->setValue(value);

    // d, e.
    scanSerialPorts(value);
    scanUsbDevices();

    // f. Hidden rather than closed: a close would report a cancel and
    // reset the dialog.
    progress->hide();
}

void DeviceDiscoveryWizard::scanSerialPorts(int &value)
{
    QProgressDialog *progress = m_progress;
    for (const SerialPortRecord &port : Connection_Serial::availablePorts()) {
        // The system's serial device nodes (pseudo-terminals only from an
        // injected list): anything else is left alone.
        if (!serialPortInfoMatches(port, 0))
            continue;
        if (debugLogFlag)
            qDebug().noquote() << "Found port: PID" << port.productId << "VID" << port.vendorId
                               << "Manufacturer:" << port.manufacturer << "Product:" << port.description
                               << "on" << port.name;
        const quint16 pid = port.productId, vid = port.vendorId;
        const QString &name = port.name;
        if (pid == 0x6015 && vid == 0x1D50) {
            logLine(QStringLiteral("Smoothieware / Faelite 2"));
            probeGCodePort(name, 2, progress, value);
        } else if (pid == 0x5740 && vid == 0x0483) {
            logLine(QStringLiteral("STM32: Probably Gerbil-STM"));
            probeGCodePort(name, 3, progress, value);
        } else if (pid == 0x81D9 && vid == 0x1FC9) {
            logLine(QStringLiteral("Faelite 2 / Core"));
        } else if (pid == 0x7523 && vid == 0x1A86) {
            if (!probeGCodePort(name, 1, progress, value))
                probeGCodePort(name, 5, progress, value);
        } else if (pid == 0x0005 && vid == 0xFFFF) {
            logLine(QStringLiteral("Atmega: Probably GRBL, could be LPC"));
            probeGCodePort(name, 0, progress, value);
        } else if (pid == 0x2341 && vid == 0x0043) {
            logLine(QStringLiteral("Uno: Probably GRBL"));
            probeGCodePort(name, 0, progress, value);
        } else if (pid == 0xA4A7 && vid == 0x0525) {
            logLine(QStringLiteral("FTDI: Probable Ruida 8 series"));
            probeRuida(name, false);
        } else if (pid == 0x6001 && vid == 0x0403) {
            logLine(QStringLiteral("FTDI: Probable Ruida / TopWisdom (possibly GRBL)"));
            if (!probeRuida(name, false)) {
                QThread::msleep(kTopWisdomPauseMs);
                if (!probeTopWisdom(name, QString(), false))
                    probeGCodePort(name, 0, progress, value);
            }
        } else {
            probeGCodePort(name, 0, progress, value);
        }
        progress->setValue(++value);
    }
}

void DeviceDiscoveryWizard::scanUsbDevices()
{
    usb::UsbBackend &b = usb::usbBackend();
    if (b.init() < 0)
        return;
    UsbSession session(b);
    try {
        if (b.getDeviceList(session.devices) < 0)
            return;
        for (size_t i = 0; i < session.devices.size(); ++i) {
            usb::UsbDevice device = session.devices[i];
            usb::UsbDeviceDescriptor desc;
            if (b.deviceDescriptor(device, desc) < 0)
                continue;
            const quint16 vid = desc.vendorId, pid = desc.productId;
            logLine(QString::asprintf("Vend: 0x%04x  Prod: 0x%04x", vid, pid));
            if (vid == 0x04B4 && pid == 0x1004 && probeTVKFiber())
                continue;

            usb::UsbHandle handle = nullptr;
            if (b.open(device, handle) != 0 || !handle)
                continue;
            const QString port = QStringLiteral("<%1|%2>").arg(i).arg(b.deviceAddress(device));
            QString product;
            if (vid == 0x1FC9 && pid == 0x201E) {
                unsigned char text[257] = {};
                const int n = b.stringDescriptorAscii(handle, desc.productIndex, text, 256);
                if (n > 0)
                    product = QString::fromLatin1(reinterpret_cast<const char *>(text), qMin(n, 256));
            }
            b.close(handle);

            if (vid == 0x1FC9 && (pid == 0x0083 || pid == 0x0085))
                probeTrocen(port);
            else if (vid == 0x1FC9 && pid == 0x201E)
                probeTopWisdom(port, product, true);
            else if (vid == 0x9588 && pid == 0x9899)
                probeJCZFiber(port);

            if (vid == 0x1A86 && pid == 0x5512) {
                DiscoveredDevice nano;
                nano.typeName = QStringLiteral("M2 Nano");
                nano.description = QStringLiteral("LihuiyuLabs (Not Supported)");
                nano.connectionType = 5;
                nano.baudRate = 0;
                nano.isDSP = true;
                nano.isSupported = false;
                m_found.append(nano);
            }
        }
    } catch (...) {
        qDebug() << "DeviceDiscover: Exception thrown during LibUSB scan";
    }
}

void DeviceDiscoveryWizard::fillDeviceList()
{
    setButtonText(QWizard::FinishButton, tr("Add Device"));
    QAbstractButton *finish = button(QWizard::FinishButton);
    tvDevices->clear();
    for (const DiscoveredDevice &d : m_found) {
        QString info = d.description +
                       QString::asprintf(" (%dmm x %dmm)", int(d.width), int(d.height));
        if (!d.port.isEmpty())
            info += QLatin1String(" at ") + d.port;
        if (d.baudRate != 0)
            info += QString::asprintf(" %d baud", d.baudRate);
        QString kind;
        if (!d.isSupported)
            kind = tr("(Not Supported)", "unsupported controller type");
        else if (d.isDSP)
            kind = tr("(DSP)", "dsp controller type");
        else if (d.isGalvo)
            kind = tr("(Galvo)", "galvo controller type");
        else
            kind = tr("(GCode)", "gcode controller type");
        const ConnectionType *type = findConnectionType(d.connectionType);
        auto *item = new QTreeWidgetItem(tvDevices);
        item->setText(0, info);
        item->setText(1, kind);
        item->setText(2, type ? type->displayName : QString());
    }
    if (tvDevices->topLevelItemCount() == 0) {
        finish->setEnabled(false);
    } else {
        finish->setEnabled(true);
        tvDevices->setCurrentItem(tvDevices->topLevelItem(0));
    }
}

int DeviceDiscoveryWizard::selectedRow() const
{
    const QList<QTreeWidgetItem *> selected = tvDevices->selectedItems();
    if (selected.isEmpty())
        return -1;
    const int row = tvDevices->indexOfTopLevelItem(selected.first());
    return row >= 0 && row < m_found.size() ? row : -1;
}

void DeviceDiscoveryWizard::on_tvDevices_itemSelectionChanged()
{
    lblStatus->clear();
    QAbstractButton *finish = button(QWizard::FinishButton);
    const int row = selectedRow();
    if (row < 0) {
        finish->setEnabled(false);
        return;
    }
    if (!m_found.at(row).isSupported) {
        lblStatus->setText(tr("The selected device is not currently supported by %1.").arg(productName()));
        finish->setEnabled(false);
        return;
    }
    finish->setEnabled(true);
}

void DeviceDiscoveryWizard::on_DeviceDiscoveryWizard_accepted()
{
    const int row = selectedRow();
    if (row >= 0)
        m_chosen = m_found.at(row);
}
