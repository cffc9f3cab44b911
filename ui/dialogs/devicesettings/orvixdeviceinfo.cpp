// The Orvix head's information and temperatures. Each query blocks until
// the head answers or the reply wait runs out; an unanswered query keeps
// what the protocol held.

#include "ui/dialogs/devicesettings/orvixdeviceinfo.h"

#include "CoreGui/laser/gcode/protocol_orvix.h"

#include "ui_orvixdeviceinfo.h"

#include <QTimer>

namespace {

QString temperatureText(float t)
{
    return QString::number(double(t), 'g', 6);
}

} // namespace

OrvixDeviceInfo::OrvixDeviceInfo(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::OrvixDeviceInfo>())
{
    ui->setupUi(this);
    // Fires inside exec, once the dialog's event loop runs.
    QTimer::singleShot(kFirstShownDelayMs, this, &OrvixDeviceInfo::first_shown);
}

OrvixDeviceInfo::~OrvixDeviceInfo() = default;

void OrvixDeviceInfo::first_shown()
{
    refresh();
}

void OrvixDeviceInfo::on_pbRefresh_clicked()
{
    refresh();
}

void OrvixDeviceInfo::refresh()
{
    if (!protocol)
        return;
    protocol->readDeviceInfo();
    protocol->readAdcValues();
    ui->lblName->setText(QString::fromUtf8(protocol->deviceName));
    ui->lblHardwareVersion->setText(QString::fromUtf8(protocol->hardwareVersion));
    ui->lblSoftwareVersion->setText(QString::fromUtf8(protocol->firmwareVersion));
    ui->lblRoomTemp->setText(temperatureText(protocol->temperatures[0]));
    ui->lblOutletTemp->setText(temperatureText(protocol->temperatures[1]));
    ui->lblTankTemp->setText(temperatureText(protocol->temperatures[2]));
}
