#pragma once

// The list of configured machines in the laser dock. The main window picks
// an entry by the base class's exact, case-sensitive text search (findText
// with its default flags answers -1 when no entry names the device).

#include <QComboBox>

class LaserDevice;

class QDeviceComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit QDeviceComboBox(QWidget *parent = nullptr);
    ~QDeviceComboBox() override;

    // Refills the combo from the preferences' device list: one item per
    // device of a registered type, its user data the device's index in the
    // whole list. Selects the imported device, else the active one, else the
    // preferences' current one, else the last item. The window hands in its
    // newly imported device: this floor cannot ask the window for it.
    void refreshDevices(const LaserDevice *imported = nullptr);
};
