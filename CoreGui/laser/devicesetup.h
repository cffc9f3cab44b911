#pragma once

// Helpers of the device dialogs and the new-device wizard around the
// device-type registry: the address checks, the default device of a type and
// the export of every type's default profile, and the wizard's set-up record
// with its catalogue of ready-made profiles.

#include "model/document/laserdevice.h"

#include <QIcon>
#include <QJsonObject>
#include <QMap>
#include <QString>

#include <cstdint>

class ProtocolDescriptor;

// A host name (labels of letters, digits and inner hyphens, at most 253
// characters) or a dotted IPv4 address. Four labels that look like a
// mistyped address (one mixes letters and digits) are refused.
bool isValidHostNameOrIPv4(const QString &text);
// The above, or a full IPv6 address of eight groups (no "::" shortening).
bool isValidNetworkAddress(const QString &text);

// The digits of a list item's text read as one decimal number ("115,200"
// gives 115200); 0 when the text has no digit or the number does not fit.
int32_t digitsToInt(const QString &text);

// A device carrying the type's defaults: its first connection type, its
// name, bed, origin corner, home-on-start-up and "EnableZ".
LaserDevice makeDefaultDevice(const ProtocolDescriptor &type);

// Writes every registered type's default profile to one indented JSON file,
// each under the type's name as {"config": profile}. The folder is made when
// missing; the file is replaced whole or not at all. False, with the warning
// "Couldn't open devices for writing", when it cannot be written.
bool exportDeviceTypeDefaults(const QString &path);

// The device the new-device wizard is putting together.
struct WizardDeviceSetup
{
    QString name;   // the profile path while it is split, then the device's name
    QString vendor; // the part of the profile path before the first '/'
    QString model;  // the part after it
    QString deviceText1; // the device's GUID
    QString deviceName;  // the device's type name
    QString deviceText2; // the device's display name
    int32_t connectionType = 10; // "None" until one is chosen
    QString deviceText3; // the device's network address ("Info")
    float width = 0.0f;  // mm
    float height = 0.0f; // mm
    bool originRight = false;
    bool originRear = false;
    bool homeOnStartup = true;
    QJsonObject settings;   // the device's "Settings" values
    QJsonObject deviceJson; // the whole profile the record was loaded from
};

enum WizardCatalogKind : uint8_t {
    CatalogFolder = 0,
    CatalogProfile = 1,
};

// One ready-made profile the wizard offers.
struct WizardCatalogEntry
{
    uint8_t kind = CatalogProfile;
    QString name;     // its key in its node: the last part of its path
    QString typeName; // the registered device type ("Name")
    QJsonObject settings; // merged into the device built from it
    QString profilePath;  // the whole '/'-separated path
    QString displayName;
    QString categoryName; // the type's "GCode", "DSP" or "Galvo"
    QIcon icon;           // the type's icon
    QString description;  // the type's description
};

// A node of the wizard's catalogue tree; the root is the catalogue itself.
// Both maps are shared implicitly and ordered by case-sensitive name.
struct WizardCatalogNode
{
    uint8_t kind = CatalogFolder;
    QString name;
    QJsonObject settings; // merged into a device built from a profile below it
    QMap<QString, WizardCatalogNode> children;
    QIcon icon;
    QString displayName;
    QString description;
    bool checked = false;
    bool expanded = false;
    QMap<QString, WizardCatalogEntry> entries;
};

// Splits setup.name at '/': vendor becomes the first part (empty first),
// model the second when there is one, else it keeps its value.
void splitVendorModel(WizardDeviceSetup &setup);
// Fills the setup from the device: its whole profile, vendor and model from
// its profile path, its identity, connection, bed, origin, homing and every
// "Settings" key. Nothing happens without a device.
void fillSetupFromDevice(WizardDeviceSetup &setup, const LaserDevice *device);

// Stores the entry under the last part of the '/'-separated path, in the node
// the parts before it name (made when missing). False for an empty path.
bool addCatalogEntry(WizardCatalogNode &catalog, const QString &path,
                     const WizardCatalogEntry &entry);
// The node the '/'-separated name leads to (the root for an empty name);
// null when a part is missing. Valid until the catalogue changes.
const WizardCatalogNode *findCatalogNode(const WizardCatalogNode &catalog, const QString &name);
// Adds a profile under its "ProfilePath" (its "Name" when it has none). False,
// adding nothing, when "Name" is not a registered device type.
bool addProfileToCatalog(WizardCatalogNode &catalog, const QJsonObject &profileJson);
// The profile stored under the '/'-separated name; null when there is none.
const WizardCatalogEntry *findProfileByName(const WizardCatalogNode &catalog, const QString &name);

// The device the setup describes, built on a default device (on the setup's
// loaded profile when it has one). The chosen node's settings and then the
// chosen entry's (either may be null) are merged over the setup's, the more
// specific last. With copyBack the setup takes the built device's display
// name, bed, origin, homing and address.
LaserDevice buildDeviceFromSetup(WizardDeviceSetup &setup, const WizardCatalogNode *node,
                                 const WizardCatalogEntry *entry, bool copyBack);
