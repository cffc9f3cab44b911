// Device set-up helpers: address checks, default devices and their export,
// the wizard's set-up record and catalogue.

#include "CoreGui/laser/devicesetup.h"

#include "CoreGui/laser/protocoldescriptor.h"
#include "tests/support/filesizelimit.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

QStringList g_warnings;

void captureWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        g_warnings << text;
}

struct WarningCapture
{
    QtMessageHandler old;
    WarningCapture()
    {
        g_warnings.clear();
        old = qInstallMessageHandler(captureWarnings);
    }
    ~WarningCapture() { qInstallMessageHandler(old); }
};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeText(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

int registeredTypes()
{
    int n = 0;
    for (const ProtocolDescriptor *d = ProtocolDescriptor::first(); d; d = d->nextDescriptor())
        ++n;
    return n;
}

} // namespace

TEST(DeviceSetup, AddressChecks)
{
    const QString label63(63, QLatin1Char('a'));
    const QString label64(64, QLatin1Char('a'));
    // Four letter-only labels, 63 + 63 + 63 + 61 characters and three dots.
    const QString text253 = label63 + '.' + label63 + '.' + label63 + '.' + QString(61, 'b');
    const QString text254 = text253 + 'b';

    struct Case
    {
        QString text;
        bool hostOrIPv4;
        bool network;
    };
    const Case cases[] = {
        {"192.168.1.10", true, true},
        {"0.0.0.0", true, true},
        {"255.255.255.255", true, true},
        {"192.168.1.256", false, false},
        {"192.168.01.10", false, false},
        {"1234.1.1.1", false, false},
        {"192.168.1.10.", false, false},
        {"192.168.1", true, true}, // three numeric labels: a host name
        {"laser.shop.local", true, true},
        {"laser", true, true},
        {"my-laser.local", true, true},
        {"laser1.lab.example.com", false, false}, // four labels, one mixed
        {"laser.lab.example.com", true, true},
        {"-laser.local", false, false},
        {"laser-.local", false, false},
        {"laser..local", false, false},
        {".laser", false, false},
        {"", false, false},
        {"las er.local", false, false},
        {label63 + ".local", true, true},
        {label64 + ".local", false, false},
        {text253, true, true},
        {text254, false, false},
        // "$" also matches before a final line feed; such texts stay refused.
        {"192.168.1.10\n", false, false},
        {"laser\n", false, false},
        {"2001:0db8:85a3:0000:0000:8a2e:0370:7334", false, true},
        {"fe80:0:0:0:0:0:0:1", false, true},
        {"FE80:0:0:0:0:0:0:1", false, true},
        {"2001:db8::1", false, false},
        {"::1", false, false},
        {"1:2:3:4:5:6:7:8:9", false, false},
        {"1:2:3:4:5:6:7", false, false},
        {"12345:2:3:4:5:6:7:8", false, false},
        {"g:2:3:4:5:6:7:8", false, false},
        {"1:2:3:4:5:6:7:8\n", false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isValidHostNameOrIPv4(c.text), c.hostOrIPv4) << c.text.toStdString();
        EXPECT_EQ(isValidNetworkAddress(c.text), c.network) << c.text.toStdString();
    }
}

// Four all-digit labels are an IPv4 address: each label at most 255, with
// no leading zero in a label of more than one digit.
TEST(DeviceSetup, RandomDottedQuadsFollowTheOctetRule)
{
    auto octetOk = [](const std::string &label) {
        if (label.size() > 1 && label[0] == '0')
            return false;
        return label.size() <= 3 && std::stoi(label) <= 255;
    };
    std::mt19937 random(20261229);
    std::uniform_int_distribution<int> length(1, 4), digit(0, 9);
    for (int n = 0; n < 5000; ++n) {
        std::string text;
        bool expected = true;
        for (int part = 0; part < 4; ++part) {
            std::string label;
            const int len = length(random);
            for (int i = 0; i < len; ++i)
                label += char('0' + digit(random));
            expected = expected && octetOk(label);
            text += (part ? "." : "") + label;
        }
        ASSERT_EQ(isValidHostNameOrIPv4(QString::fromStdString(text)), expected) << text;
    }
}

TEST(DeviceSetup, DigitsOfAListItemReadAsOneNumber)
{
    const struct {
        const char *text;
        int32_t value;
    } cases[] = {
        {"115,200", 115200}, {"9,600", 9600}, {"2,000,000", 2000000}, {"250000", 250000},
        {"", 0}, {"none", 0}, {" 1 2 ", 12}, {"99,999,999,999", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(digitsToInt(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(DeviceSetup, DefaultDevicesCarryTheirTypesDefaults)
{
    const ProtocolDescriptor *ruida = ProtocolDescriptor::findByName("Ruida");
    ASSERT_NE(ruida, nullptr);
    const LaserDevice r = makeDefaultDevice(*ruida);
    EXPECT_EQ(r.name, "Ruida");
    EXPECT_EQ(r.connectionTypeId, 2); // UDP
    EXPECT_TRUE(r.mirrorX);           // origin right
    EXPECT_TRUE(r.mirrorY);           // origin rear
    EXPECT_TRUE(r.homeOnStartup);
    bool z = true;
    ASSERT_TRUE(r.getSettingBool("EnableZ", z));
    EXPECT_FALSE(z);

    const ProtocolDescriptor *jcz = ProtocolDescriptor::findByName("JCZFiber");
    ASSERT_NE(jcz, nullptr);
    const LaserDevice j = makeDefaultDevice(*jcz);
    EXPECT_EQ(j.connectionTypeId, 5);
    EXPECT_FALSE(j.homeOnStartup);
    EXPECT_FALSE(j.mirrorX);
    EXPECT_FALSE(j.mirrorY);

    const ProtocolDescriptor *faelite = ProtocolDescriptor::findByName("Faelite 2 / Core");
    ASSERT_NE(faelite, nullptr);
    const LaserDevice f = makeDefaultDevice(*faelite);
    EXPECT_EQ(f.width, 500.0f);
    EXPECT_EQ(f.height, 300.0f);
    ASSERT_TRUE(f.getSettingBool("EnableZ", z));
    EXPECT_TRUE(z);
}

TEST(DeviceSetup, ExportWritesEveryTypeAsOneConfigObject)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("not/yet/there/devices.json");
    ASSERT_TRUE(exportDeviceTypeDefaults(path));

    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(readAll(path), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    ASSERT_TRUE(doc.isObject());
    const QJsonObject root = doc.object();
    ASSERT_EQ(registeredTypes(), 24);
    EXPECT_EQ(root.size(), 24);
    for (const ProtocolDescriptor *d = ProtocolDescriptor::first(); d; d = d->nextDescriptor()) {
        const QJsonObject entry = root.value(d->name).toObject();
        ASSERT_EQ(entry.keys(), QStringList{"config"}) << d->name.toStdString();
        const QJsonObject config = entry.value("config").toObject();
        EXPECT_EQ(config.value("Name").toString(), d->name);
        EXPECT_EQ(config.value("Width").toDouble(), d->defaultWidth) << d->name.toStdString();
        EXPECT_EQ(config.value("Settings").toObject().value("EnableZ").toBool(), d->enableZDefault);
    }

    // Another install reads a profile back as the type's default device.
    LaserDevice ruida;
    EXPECT_TRUE(ruida.readJson(root.value("Ruida").toObject().value("config").toObject()));
    EXPECT_EQ(ruida.connectionTypeId, 2);
    EXPECT_TRUE(ruida.mirrorX);
    EXPECT_TRUE(ruida.mirrorY);
    EXPECT_TRUE(ruida.homeOnStartup);
}

TEST(DeviceSetup, ExportThatCannotWriteSaysSoAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // The folder cannot be made: a file stands where it should be.
    ASSERT_TRUE(writeText(dir.filePath("blocker"), "x"));
    {
        WarningCapture capture;
        EXPECT_FALSE(exportDeviceTypeDefaults(dir.filePath("blocker/devices.json")));
        EXPECT_TRUE(g_warnings.contains("Couldn't open devices for writing"))
            << g_warnings.join('|').toStdString();
    }

    // The write fails half-way (a file size limit holds even for root): the
    // old file stays as it was and no temporary file is left beside it.
    const QString target = dir.filePath("devices.json");
    const QByteArray old = "{\"old\": true}\n";
    ASSERT_TRUE(writeText(target, old));
    bool ok = true;
    {
        WarningCapture capture;
        FileSizeLimit limit(512);
        ASSERT_TRUE(limit.active());
        ok = exportDeviceTypeDefaults(target);
        limit.lift();
        EXPECT_TRUE(g_warnings.contains("Couldn't open devices for writing"));
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(readAll(target), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"blocker", "devices.json"}));
}

TEST(DeviceSetup, SplitVendorModel)
{
    struct Case
    {
        const char *text;
        const char *vendor;
        const char *model;
    };
    const Case cases[] = {
        {"Ortur/Laser Master 2", "Ortur", "Laser Master 2"},
        {"GRBL", "GRBL", "kept"},
        {"", "", "kept"},
        {"a/b/c", "a", "b"},
        {"/b", "", "b"},
    };
    for (const Case &c : cases) {
        WizardDeviceSetup setup;
        setup.name = c.text;
        setup.vendor = "old";
        setup.model = "kept";
        splitVendorModel(setup);
        EXPECT_EQ(setup.vendor, c.vendor) << c.text;
        EXPECT_EQ(setup.model, c.model) << c.text;
    }
}

namespace {

LaserDevice sampleDevice()
{
    LaserDevice d;
    d.name = "GRBL";
    d.profilePath = "Ortur/Laser Master 2";
    d.guid = "AB12CD34EF";
    d.displayName = "Workshop laser";
    d.info = "192.168.1.20";
    d.connectionTypeId = 3;
    d.width = 400.0f;
    d.height = 430.0f;
    d.mirrorX = true;
    d.mirrorY = false;
    d.homeOnStartup = false;
    d.jogSpeed = 42.0f;
    d.setSettingInt("S_Scale", 1000);
    d.setSettingBool("EnableZ", true);
    return d;
}

} // namespace

TEST(DeviceSetup, FillSetupFromDevice)
{
    const LaserDevice device = sampleDevice();
    WizardDeviceSetup setup;
    setup.settings.insert("Units", 2);
    setup.settings.insert("S_Scale", 5);
    fillSetupFromDevice(setup, &device);

    EXPECT_EQ(setup.name, "GRBL");
    EXPECT_EQ(setup.vendor, "Ortur");
    EXPECT_EQ(setup.model, "Laser Master 2");
    EXPECT_EQ(setup.deviceText1, "AB12CD34EF");
    EXPECT_EQ(setup.deviceName, "GRBL");
    EXPECT_EQ(setup.deviceText2, "Workshop laser");
    EXPECT_EQ(setup.connectionType, 3);
    EXPECT_EQ(setup.deviceText3, "192.168.1.20");
    EXPECT_EQ(setup.width, 400.0f);
    EXPECT_EQ(setup.height, 430.0f);
    EXPECT_TRUE(setup.originRight);
    EXPECT_FALSE(setup.originRear);
    EXPECT_FALSE(setup.homeOnStartup);
    EXPECT_EQ(setup.settings.value("S_Scale").toInt(), 1000);
    EXPECT_EQ(setup.settings.value("Units").toInt(), 2); // keys only the setup has stay
    EXPECT_TRUE(setup.settings.value("EnableZ").toBool());
    EXPECT_EQ(setup.deviceJson.value("ProfilePath").toString(), "Ortur/Laser Master 2");
    EXPECT_EQ(setup.deviceJson.value("MoveJogSpeed").toDouble(), 42.0);

    // Without a profile path the type name is the path; the device itself
    // is left alone.
    LaserDevice bare;
    bare.name = "Marlin";
    WizardDeviceSetup second;
    fillSetupFromDevice(second, &bare);
    EXPECT_EQ(second.vendor, "Marlin");
    EXPECT_TRUE(bare.profilePath.isEmpty());

    WizardDeviceSetup untouched;
    untouched.name = "keep";
    fillSetupFromDevice(untouched, nullptr);
    EXPECT_EQ(untouched.name, "keep");
    EXPECT_TRUE(untouched.deviceJson.isEmpty());
}

TEST(DeviceSetup, BuildDeviceFromSetupMergesTheCatalogueSettings)
{
    LaserDevice loaded = sampleDevice();
    loaded.settings = QJsonObject{{"FromProfile", 1}, {"A", 0}};
    WizardDeviceSetup setup;
    fillSetupFromDevice(setup, &loaded);
    setup.name = "Ortur/LM3";
    setup.deviceText2.clear(); // nothing typed: the loaded profile's name stays
    setup.deviceText3.clear();
    setup.width = 500.0f;
    setup.settings = QJsonObject{{"A", 1}, {"B", 1}};

    WizardCatalogNode node;
    node.settings = QJsonObject{{"B", 2}, {"C", 2}};
    WizardCatalogEntry entry;
    entry.settings = QJsonObject{{"C", 3}, {"D", 3}};

    WizardDeviceSetup before = setup;
    const LaserDevice built = buildDeviceFromSetup(setup, &node, &entry, false);
    EXPECT_EQ(built.profilePath, "Ortur/LM3");
    EXPECT_EQ(built.profileGroup, "Ortur");
    EXPECT_EQ(built.profileItem, "LM3");
    EXPECT_EQ(built.name, "GRBL");
    EXPECT_EQ(built.guid, "AB12CD34EF");
    EXPECT_EQ(built.displayName, "Workshop laser");
    EXPECT_EQ(built.info, "192.168.1.20");
    EXPECT_EQ(built.connectionTypeId, 3);
    EXPECT_EQ(built.width, 500.0f);
    EXPECT_TRUE(built.mirrorX);
    EXPECT_FALSE(built.homeOnStartup);
    EXPECT_EQ(built.jogSpeed, 42.0f); // from the loaded profile
    const QJsonObject expected{{"FromProfile", 1}, {"A", 1}, {"B", 2}, {"C", 3}, {"D", 3}};
    EXPECT_EQ(built.settings, expected);
    EXPECT_TRUE(setup.deviceText2.isEmpty()); // no copy back asked for
    EXPECT_EQ(setup.settings, before.settings);

    buildDeviceFromSetup(setup, nullptr, nullptr, true);
    EXPECT_EQ(setup.deviceText2, "Workshop laser");
    EXPECT_EQ(setup.deviceText3, "192.168.1.20");
    EXPECT_EQ(setup.width, 500.0f);
    EXPECT_EQ(setup.height, 430.0f);
    EXPECT_TRUE(setup.originRight);
    EXPECT_FALSE(setup.homeOnStartup);
    EXPECT_EQ(setup.name, "Ortur/LM3"); // only the listed fields come back
    EXPECT_EQ(setup.settings, before.settings);

    // A new device: nothing loaded, the default record under the choices.
    WizardDeviceSetup fresh;
    fresh.name = "Ruida";
    fresh.deviceName = "Ruida";
    fresh.connectionType = 2;
    const LaserDevice r = buildDeviceFromSetup(fresh, nullptr, nullptr, false);
    EXPECT_EQ(r.displayName, "unnamed");
    EXPECT_EQ(r.connectionTypeId, 2);
    EXPECT_EQ(r.profileGroup, "Ruida");
}

TEST(DeviceSetup, CatalogueLookUps)
{
    WizardCatalogNode catalog;
    const QJsonObject lm2{{"Name", "GRBL"},
                          {"ProfilePath", "Ortur/Laser Master 2"},
                          {"DisplayName", "LM2"},
                          {"Settings", QJsonObject{{"S_Scale", 1000}}}};
    EXPECT_TRUE(addProfileToCatalog(catalog, lm2));
    const QJsonObject ls1416{{"Name", "Ruida"}, {"ProfilePath", "Marrowind/LS 1416"}};
    EXPECT_TRUE(addProfileToCatalog(catalog, ls1416));
    EXPECT_TRUE(addProfileToCatalog(catalog, QJsonObject{{"Name", "Marlin"}}));
    // Unregistered types (names compare case-sensitively) add nothing.
    const QJsonObject lowerCase{{"Name", "grbl"}, {"ProfilePath", "x/y"}};
    EXPECT_FALSE(addProfileToCatalog(catalog, lowerCase));
    EXPECT_FALSE(addProfileToCatalog(catalog, QJsonObject{{"ProfilePath", "x/y"}}));
    EXPECT_EQ(findCatalogNode(catalog, "x"), nullptr);

    WizardCatalogEntry plain;
    plain.name = "plain";
    EXPECT_TRUE(addCatalogEntry(catalog, "alpha/beta/plain", plain));
    EXPECT_TRUE(addCatalogEntry(catalog, "Beta/one", plain));
    EXPECT_FALSE(addCatalogEntry(catalog, "", plain));
    EXPECT_FALSE(addCatalogEntry(catalog, "//", plain));

    EXPECT_EQ(catalog.children.keys(), (QStringList{"Beta", "Marrowind", "Ortur", "alpha"}));
    EXPECT_EQ(findCatalogNode(catalog, ""), &catalog);
    const WizardCatalogNode *ortur = findCatalogNode(catalog, "Ortur");
    ASSERT_NE(ortur, nullptr);
    EXPECT_EQ(ortur->name, "Ortur");
    EXPECT_EQ(ortur->kind, CatalogFolder);
    EXPECT_EQ(findCatalogNode(catalog, "ortur"), nullptr);
    EXPECT_EQ(findCatalogNode(catalog, "Ortur/Laser Master 2"), nullptr); // a profile, not a node
    const WizardCatalogNode *beta = findCatalogNode(catalog, "alpha/beta");
    ASSERT_NE(beta, nullptr);
    EXPECT_TRUE(beta->entries.contains("plain"));

    const WizardCatalogEntry *p = findProfileByName(catalog, "Ortur/Laser Master 2");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->kind, CatalogProfile);
    EXPECT_EQ(p->name, "Laser Master 2");
    EXPECT_EQ(p->typeName, "GRBL");
    EXPECT_EQ(p->profilePath, "Ortur/Laser Master 2");
    EXPECT_EQ(p->displayName, "LM2");
    EXPECT_EQ(p->categoryName, "GCode");
    EXPECT_EQ(p->settings.value("S_Scale").toInt(), 1000);
    const WizardCatalogEntry *ruida = findProfileByName(catalog, "Marrowind/LS 1416");
    ASSERT_NE(ruida, nullptr);
    EXPECT_EQ(ruida->categoryName, "DSP");
    EXPECT_EQ(ruida->description, ProtocolDescriptor::findByName("Ruida")->description);
    const WizardCatalogEntry *marlin = findProfileByName(catalog, "Marlin");
    ASSERT_NE(marlin, nullptr);
    EXPECT_TRUE(catalog.entries.contains("Marlin"));
    EXPECT_EQ(findProfileByName(catalog, "Ortur"), nullptr);
    EXPECT_EQ(findProfileByName(catalog, "Ortur/Laser Master 3"), nullptr);
    EXPECT_EQ(findProfileByName(catalog, "Nowhere/Laser Master 2"), nullptr);
    EXPECT_EQ(findProfileByName(catalog, ""), nullptr);

    // A copy of the catalogue is independent of the original.
    WizardCatalogNode copy = catalog;
    addCatalogEntry(copy, "Ortur/Extra", plain);
    EXPECT_EQ(findProfileByName(catalog, "Ortur/Extra"), nullptr);
    EXPECT_NE(findProfileByName(copy, "Ortur/Extra"), nullptr);
}
