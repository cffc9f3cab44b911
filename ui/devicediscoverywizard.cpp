// The device discovery wizard's found list, probe hand-off and device tree.

#include "ui/devicediscoverywizard.h"

#include "CoreGui/laser/connection/connectiontype.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHeaderView>
#include <QProgressDialog>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWizardPage>

DeviceDiscoveryWizard::DeviceDiscoveryWizard(QWidget *parent) : QWizard(parent)
{
    auto *page = new QWizardPage(this);
    auto *layout = new QVBoxLayout(page);
    tvDevices = new QTreeWidget(page);
    tvDevices->setColumnCount(3);
    tvDevices->setRootIsDecorated(false);
    tvDevices->header()->setStretchLastSection(true);
    layout->addWidget(tvDevices);
    addPage(page);
}

bool DeviceDiscoveryWizard::probeGCodePort(const QString &port, int familyCode,
                                           QProgressDialog *progress, int progressValue)
{
    // The callback holds the caller's raw pointer, so it is installed for this one probe and
    // cleared before returning. A null progress is handled inside it, which lets the probe report
    // without checking.
    m_probes.setProgress = [progress](int value) {
        if (progress)
            progress->setValue(value);
    };
    // The result is kept in a variable so that the callback can be cleared first.
    const bool added = m_probes.probeGCodePort(port, familyCode, progressValue);
    m_probes.setProgress = {};
    return added;
}

void DeviceDiscoveryWizard::fillDeviceList()
{
    QAbstractButton *finish = button(QWizard::FinishButton);
    finish->setText(tr("Add Device"));
    tvDevices->clear();
    for (const DiscoveredDevice &d : m_found) {
        // Sizes are cut to whole millimetres, so 300.9 shows as 300. A 400 by 300 device on COM3
        // at 115200 reads "(400mm x 300mm) at COM3 115200 baud" after its description; an empty
        // port or a zero rate drops its part.
        QString info = d.description +
                       QString::asprintf(" (%dmm x %dmm)", int(d.width), int(d.height));
        if (!d.port.isEmpty())
            info += QLatin1String(" at ") + d.port;
        if (d.baudRate != 0)
            info += QString::asprintf(" %d baud", d.baudRate);
        QString kind;
        // The order decides when several flags are set: not supported wins over DSP, and DSP over
        // galvo. A supported device with neither flag is shown as GCode.
        if (!d.isSupported)
            kind = tr("(Not Supported)", "unsupported controller type");
        else if (d.isDSP)
            kind = tr("(DSP)", "dsp controller type");
        else if (d.isGalvo)
            kind = tr("(Galvo)", "galvo controller type");
        else
            kind = tr("(GCode)", "gcode controller type");
        const ConnectionType *type = findConnectionType(d.connectionType);
        // Rows are appended in the order of m_found, and chosenDevice() uses the row number as the
        // index into it. Sorting or filtering the tree would break that link.
        auto *item = new QTreeWidgetItem(tvDevices);
        item->setText(0, info);
        item->setText(1, kind);
        item->setText(2, type ? type->displayName : QString());
    }
    if (tvDevices->topLevelItemCount() == 0) {
        finish->setEnabled(false);
    } else {
        finish->setEnabled(true);
        // Choosing the first row gives chosenDevice() a record even if the user never clicks one.
        tvDevices->setCurrentItem(tvDevices->topLevelItem(0));
    }
}

DiscoveredDevice DeviceDiscoveryWizard::chosenDevice() const
{
    // With no current item the index is -1. The upper bound matters when the found list was
    // cleared after the tree was filled, which leaves rows without a record.
    const int row = tvDevices->indexOfTopLevelItem(tvDevices->currentItem());
    if (row < 0 || row >= m_found.size())
        return {};
    return m_found.at(row);
}
