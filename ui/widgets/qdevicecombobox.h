#pragma once

// The list of configured machines in the laser dock. The main window picks
// an entry by the base class's exact, case-sensitive text search (findText
// with its default flags answers -1 when no entry names the device).
// Least form: filling itself from the preferences' device list
// (refreshDevices) comes with the devices work of the main window.

#include <QComboBox>

class QDeviceComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit QDeviceComboBox(QWidget *parent = nullptr);
    ~QDeviceComboBox() override;
};
