// Installs the protocol layer's answers to the hooks below it: the active
// protocol behind MachineLink, the two registries behind device profiles,
// and the head position behind print-and-cut registration.
#include "CoreGui/laser/protocolservices.h"

#include "CoreGui/laser/connection/connectiontype.h"
#include "CoreGui/laser/protocol.h"
#include "CoreGui/laser/protocoldescriptor.h"
#include "app/core/appstate.h"
#include "geometry/printcut/printcutregistration.h"
#include "model/document/laserdevice.h"
#include "model/document/machinelink.h"

namespace {

// Forwards to whatever protocol is active at the call, so a link taken
// before a device switch never reaches a deleted protocol.
class ActiveProtocolLink : public MachineLink
{
public:
    // The null test comes first in each of these forwards, so without an active protocol a
    // question is answered false and nothing is dereferenced.
    bool isGalvo() const override { return protocol() && protocol()->isGalvo(); }
    bool supportsRotary() const override { return protocol() && protocol()->supportsRotary(); }
    bool supportsCylinderCorrection() const override
    {
        return protocol() && protocol()->supportsCylinderCorrection();
    }
    bool getRotarySettings(bool &enabled, int32_t &axis, float &steps, float &diameter) override
    {
        // Without a protocol the call ends at the null test and leaves the four output arguments
        // as the caller set them, so they may be read only after true.
        return protocol() && protocol()->rotarySettings(enabled, axis, steps, diameter);
    }
    bool setRotarySettings(bool enabled, int32_t axis, float steps, float diameter) override
    {
        return protocol() && protocol()->setRotarySettings(enabled, axis, steps, diameter);
    }
    bool getRotaryEnabled(bool &enabled) override { return protocol() && protocol()->rotaryEnabled(enabled); }
    void setRotaryEnabled(bool enabled) override
    {
        // The setters without a result are dropped silently when no protocol is active.
        if (Protocol *p = protocol())
            p->setRotaryEnabled(enabled);
    }
    bool getGalvoRotarySettings(GalvoRotaryConfig &config) override
    {
        return protocol() && protocol()->galvoRotarySettings(config);
    }
    void setGalvoRotarySettings(const GalvoRotaryConfig &config) override
    {
        if (Protocol *p = protocol())
            p->setGalvoRotarySettings(config);
    }
    bool getCylinderCorrection(bool &enabled, int32_t &axis, float &diameter, float &focus, bool &convex) override
    {
        return protocol() && protocol()->cylinderCorrection(enabled, axis, diameter, focus, convex);
    }
    bool setCylinderCorrection(bool enabled, int32_t axis, float diameter, float focus, bool convex) override
    {
        return protocol() && protocol()->setCylinderCorrection(enabled, axis, diameter, focus, convex);
    }

private:
    // Read afresh from the application state on each call; a pointer kept in this class could
    // outlive the protocol it names.
    static Protocol *protocol() { return appState().protocol; }
};

// Null tells the caller that no controller is active. A link handed out earlier stays valid, since
// the static object lives until the program ends, and it answers false once the protocol is gone.
MachineLink *activeProtocolLink()
{
    static ActiveProtocolLink link;
    return appState().protocol ? &link : nullptr;
}

// An unknown type name gives an empty string, so a caller can't tell it from a type without an
// icon; deviceTypeKnown makes that distinction.
QString deviceTypeIcon(const QString &typeName)
{
    const ProtocolDescriptor *type = ProtocolDescriptor::findByName(typeName);
    return type ? type->shownIconPath() : QString();
}

bool deviceTypeKnown(const QString &typeName)
{
    return ProtocolDescriptor::findByName(typeName) != nullptr;
}

// Writes the id only when the key is found; on false the caller's value is untouched.
// connectionTypeKey is the reverse look-up and keeps the same rule.
bool connectionTypeId(const QString &key, int &id)
{
    const ConnectionType *type = findConnectionType(key);
    if (!type)
        return false;
    id = type->id;
    return true;
}

bool connectionTypeKey(int id, QString &key)
{
    const ConnectionType *type = findConnectionType(id);
    if (!type)
        return false;
    key = type->key;
    return true;
}

} // namespace

// Hands over plain function pointers, so the document and geometry code can call up into this
// layer without including its headers. The look-ups are filled in one struct and set together.
void installProtocolServices()
{
    setMachineLinkProvider(&activeProtocolLink);
    DeviceRegistryLookups lookups;
    lookups.deviceTypeIcon = &deviceTypeIcon;
    lookups.deviceTypeKnown = &deviceTypeKnown;
    lookups.connectionTypeId = &connectionTypeId;
    lookups.connectionTypeKey = &connectionTypeKey;
    setDeviceRegistryLookups(lookups);
    // The protocol is used without a null test, so the reader must be called with a live one.
    setPositionXYReader([](Protocol *protocol, float &x, float &y) { return protocol->positionXY(x, y); });
}
