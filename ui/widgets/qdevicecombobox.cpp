// Nothing beyond the base class yet.

#include "ui/widgets/qdevicecombobox.h"

QDeviceComboBox::QDeviceComboBox(QWidget *parent) : QComboBox(parent) {}

QDeviceComboBox::~QDeviceComboBox() = default;
