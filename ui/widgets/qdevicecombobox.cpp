// The device combo's refill from the preferences.

#include "ui/widgets/qdevicecombobox.h"

#include "CoreGui/laser/protocoldescriptor.h"
#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"

#include <QFontMetrics>

QDeviceComboBox::QDeviceComboBox(QWidget *parent) : QComboBox(parent) {}

QDeviceComboBox::~QDeviceComboBox() = default;

void QDeviceComboBox::refreshDevices(const LaserDevice *imported)
{
    clear();
    const int side = QFontMetrics(font()).lineSpacing();
    setIconSize(QSize(side, side));

    const AppState &state = appState();
    int importedItem = -1, activeItem = -1, currentItem = -1;
    if (const AppPrefs *prefs = state.prefs) {
        const QList<LaserDevice *> &devices = prefs->devices.items();
        for (int i = 0; i < devices.size(); ++i) {
            const LaserDevice *device = devices.at(i);
            if (!device || !ProtocolDescriptor::findByName(device->name))
                continue;
            addItem(device->deviceIcon(), device->displayName, i);
            const int item = count() - 1;
            if (device == state.device)
                activeItem = item;
            else if (imported && device == imported)
                importedItem = item;
            else if (i == prefs->defaultDevice)
                currentItem = item;
        }
    }
    int chosen = importedItem >= 0 ? importedItem : activeItem >= 0 ? activeItem : currentItem;
    if (chosen < 0)
        chosen = count() - 1;
    setCurrentIndex(chosen);
    setToolTip(count() == 0 ? tr("No active devices - click the Devices button to configure") : QString());
}
