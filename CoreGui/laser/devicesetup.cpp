// The device set-up helpers: address checks, default devices and their
// export, and the new-device wizard's record and catalogue.

#include "CoreGui/laser/devicesetup.h"

#include "CoreGui/laser/protocoldescriptor.h"
#include "app/core/jsonfile.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <limits>

namespace {

constexpr int maxHostLength = 253;
constexpr int maxLabelLength = 63;

QRegularExpression compiled(const char *pattern)
{
    QRegularExpression re(QString::fromLatin1(pattern));
    re.optimize();
    return re;
}

// Compiled on first use and shared by every check.
const QRegularExpression &labelPattern()
{
    static const QRegularExpression re = compiled("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$");
    return re;
}

const QRegularExpression &digitsPattern()
{
    static const QRegularExpression re = compiled("^\\d+$");
    return re;
}

const QRegularExpression &hexGroupPattern()
{
    static const QRegularExpression re = compiled("^[0-9a-fA-F]{1,4}$");
    return re;
}

// "$" also matches before a final line feed, so "10\n" would pass as a
// label; the match has to cover the whole text.
bool matchesWhole(const QRegularExpression &re, const QString &text)
{
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() && m.capturedLength() == text.size();
}

bool containsDigit(const QString &text)
{
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            return true;
    }
    return false;
}

bool isIPv4Label(const QString &label)
{
    if (label.isEmpty() || label.size() > 3)
        return false;
    if (label.size() > 1 && label.at(0) == QLatin1Char('0'))
        return false;
    bool ok = false;
    const int value = label.toInt(&ok);
    return ok && value <= 255;
}

void mergeInto(QJsonObject &target, const QJsonObject &source)
{
    for (auto it = source.begin(); it != source.end(); ++it)
        target.insert(it.key(), it.value());
}

QStringList pathParts(const QString &path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// What the wizard chose, written over a device (its loaded profile first,
// so whatever the wizard does not ask for survives an edit).
void applySetupToDevice(const WizardDeviceSetup &setup, LaserDevice &device)
{
    if (!setup.deviceJson.isEmpty())
        device.readJson(setup.deviceJson);
    device.profilePath = setup.name;
    splitNameText(device.profilePath, device.profileGroup, device.profileItem);
    device.name = setup.deviceName;
    device.guid = setup.deviceText1;
    if (!setup.deviceText2.isEmpty())
        device.displayName = setup.deviceText2;
    device.connectionTypeId = setup.connectionType;
    if (!setup.deviceText3.isEmpty())
        device.info = setup.deviceText3;
    device.width = setup.width;
    device.height = setup.height;
    device.mirrorX = setup.originRight;
    device.mirrorY = setup.originRear;
    device.homeOnStartup = setup.homeOnStartup;
    mergeInto(device.settings, setup.settings);
}

} // namespace

bool isValidHostNameOrIPv4(const QString &text)
{
    if (text.isEmpty() || text.size() > maxHostLength)
        return false;
    const QLatin1Char dot('.');
    if (text.startsWith(dot) || text.endsWith(dot) || text.contains(QLatin1String("..")))
        return false;

    const QStringList labels = text.split(dot, Qt::KeepEmptyParts);
    bool allNumeric = true;
    bool mixed = false;
    for (const QString &label : labels) {
        if (label.isEmpty() || label.size() > maxLabelLength)
            return false;
        if (!matchesWhole(labelPattern(), label))
            return false;
        if (!matchesWhole(digitsPattern(), label)) {
            allNumeric = false;
            if (labels.size() == 4 && containsDigit(label))
                mixed = true;
        }
    }
    if (labels.size() != 4)
        return true;
    if (mixed)
        return false;
    if (!allNumeric)
        return true;
    for (const QString &label : labels) {
        if (!isIPv4Label(label))
            return false;
    }
    return true;
}

bool isValidNetworkAddress(const QString &text)
{
    if (text.size() > maxHostLength)
        return false;
    if (isValidHostNameOrIPv4(text))
        return true;
    const QStringList groups = text.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    if (groups.size() != 8)
        return false;
    for (const QString &group : groups) {
        if (group.isEmpty() || !matchesWhole(hexGroupPattern(), group))
            return false;
    }
    return true;
}

int32_t digitsToInt(const QString &text)
{
    int64_t value = 0;
    bool any = false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            continue;
        any = true;
        value = value * 10 + (c.unicode() - '0');
        if (value > std::numeric_limits<int32_t>::max())
            return 0;
    }
    return any ? int32_t(value) : 0;
}

LaserDevice makeDefaultDevice(const ProtocolDescriptor &type)
{
    LaserDevice device;
    if (!type.connectionTypes.isEmpty())
        device.connectionTypeId = type.connectionTypes.first();
    // A profile's "Name" is its device type's name.
    device.name = type.name;
    device.width = type.defaultWidth;
    device.height = type.defaultHeight;
    device.mirrorX = type.defaultOriginRight;
    device.mirrorY = type.defaultOriginRear;
    device.homeOnStartup = type.homeOnStartupDefault;
    device.setSettingBool("EnableZ", type.enableZDefault);
    return device;
}

bool exportDeviceTypeDefaults(const QString &path)
{
    QJsonObject root;
    for (const ProtocolDescriptor *type = ProtocolDescriptor::first(); type;
         type = type->nextDescriptor()) {
        LaserDevice device = makeDefaultDevice(*type);
        QJsonObject profile;
        device.writeJson(profile, false);
        root.insert(type->name, QJsonObject{{QStringLiteral("config"), profile}});
    }

    // A folder that cannot be made shows up as the file failing to open.
    QFileInfo(path).absoluteDir().mkpath(QStringLiteral("."));
    JsonFile file(jsonObjectToVariantMap(root));
    if (!file.save(path)) {
        qWarning("Couldn't open devices for writing");
        return false;
    }
    return true;
}

void splitVendorModel(WizardDeviceSetup &setup)
{
    splitNameText(setup.name, setup.vendor, setup.model);
}

void fillSetupFromDevice(WizardDeviceSetup &setup, const LaserDevice *device)
{
    if (!device)
        return;
    // Writing fills an empty profile path on the record it writes; the
    // caller's device stays as it is.
    LaserDevice written = *device;
    QJsonObject json;
    written.writeJson(json, false);
    setup.deviceJson = json;

    setup.name = written.profilePath;
    splitVendorModel(setup);
    setup.name = device->name;
    setup.deviceText1 = device->guid;
    setup.deviceName = device->name;
    setup.deviceText2 = device->displayName;
    setup.connectionType = device->connectionTypeId;
    setup.deviceText3 = device->info;
    setup.width = device->width;
    setup.height = device->height;
    setup.originRight = device->mirrorX;
    setup.originRear = device->mirrorY;
    setup.homeOnStartup = device->homeOnStartup;
    mergeInto(setup.settings, device->settings);
}

bool addCatalogEntry(WizardCatalogNode &catalog, const QString &path,
                     const WizardCatalogEntry &entry)
{
    const QStringList parts = pathParts(path);
    if (parts.isEmpty())
        return false;
    WizardCatalogNode *node = &catalog;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        WizardCatalogNode &child = node->children[parts[i]];
        child.name = parts[i];
        node = &child;
    }
    node->entries.insert(parts.last(), entry);
    return true;
}

const WizardCatalogNode *findCatalogNode(const WizardCatalogNode &catalog, const QString &name)
{
    const WizardCatalogNode *node = &catalog;
    for (const QString &part : pathParts(name)) {
        const auto it = node->children.constFind(part);
        if (it == node->children.cend())
            return nullptr;
        node = &it.value();
    }
    return node;
}

bool addProfileToCatalog(WizardCatalogNode &catalog, const QJsonObject &profileJson)
{
    const QString typeName = profileJson.value(QLatin1String("Name")).toString();
    const ProtocolDescriptor *type = ProtocolDescriptor::findByName(typeName);
    if (!type)
        return false;
    QString path = profileJson.value(QLatin1String("ProfilePath")).toString();
    QStringList parts = pathParts(path);
    if (parts.isEmpty()) {
        path = typeName;
        parts = pathParts(path);
    }
    if (parts.isEmpty())
        return false;

    WizardCatalogEntry entry;
    entry.kind = CatalogProfile;
    entry.name = parts.last();
    entry.typeName = typeName;
    entry.settings = profileJson.value(QLatin1String("Settings")).toObject();
    entry.profilePath = path;
    entry.displayName = profileJson.value(QLatin1String("DisplayName")).toString();
    entry.categoryName = type->categoryName();
    entry.icon = QIcon(type->shownIconPath());
    entry.description = type->description;
    return addCatalogEntry(catalog, path, entry);
}

const WizardCatalogEntry *findProfileByName(const WizardCatalogNode &catalog, const QString &name)
{
    QStringList parts = pathParts(name);
    if (parts.isEmpty())
        return nullptr;
    const QString key = parts.takeLast();
    const WizardCatalogNode *node = findCatalogNode(catalog, parts.join(QLatin1Char('/')));
    if (!node)
        return nullptr;
    const auto it = node->entries.constFind(key);
    return it == node->entries.cend() ? nullptr : &it.value();
}

LaserDevice buildDeviceFromSetup(WizardDeviceSetup &setup, const WizardCatalogNode *node,
                                 const WizardCatalogEntry *entry, bool copyBack)
{
    LaserDevice device;
    applySetupToDevice(setup, device);
    if (node)
        mergeInto(device.settings, node->settings);
    if (entry)
        mergeInto(device.settings, entry->settings);

    WizardDeviceSetup built;
    fillSetupFromDevice(built, &device);
    if (copyBack) {
        setup.deviceText2 = built.deviceText2;
        setup.width = built.width;
        setup.height = built.height;
        setup.originRight = built.originRight;
        setup.originRear = built.originRear;
        setup.homeOnStartup = built.homeOnStartup;
        setup.deviceText3 = built.deviceText3;
    }
    return device;
}
