// Installs the document layer's answers to the shape model's hooks.
#include "model/document/documentservices.h"

#include "app/core/appstate.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"
#include "model/shapes/shapehost.h"
#include "model/shapes/variabletextformat.h"

namespace {

ShapeHost *openDocument()
{
    return appState().document;
}

QString currentDeviceName()
{
    const LaserDevice *device = appState().device;
    // The user-visible name, not the type in name; empty without a device.
    return device ? device->displayName : QString();
}

} // namespace

void installDocumentServices()
{
    // Functions are registered rather than values, so each call reads the document or device that
    // is current at that moment.
    setShapeHostProvider(&openDocument);
    setDeviceNameReader(&currentDeviceName);
}
