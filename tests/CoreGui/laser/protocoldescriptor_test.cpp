/*
 * Pins the registry of device types to a second copy of its contents written out by hand. rows()
 * lists the expected values in registry order, and the first test walks that table and the
 * descriptors' nextDescriptor() chain in step, also creating a protocol from each factory to
 * compare its class. The remaining tests cover descriptions, models, lookup by name, unique names
 * and the splitting of a name at a slash. A change to the registration must be repeated here.
 */
#include "CoreGui/laser/protocoldescriptor.h"

#include "CoreGui/laser/protocol_stubs.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

namespace {

template <typename T>
std::string cls()
{
    // Returned as a string so that comparisons look at the text and not at pointers. The spelling
    // is up to the compiler, so it serves for comparing within one build and cannot be written out
    // by hand.
    return typeid(T).name();
}

// One device type in the registration table's own terms: origin is
// (preset, editable, right, rear), home is (configurable, default), Z is
// (configurable, default).
struct Row
{
    const char *name;
    const char *icon;
    // Compared as a list, so the order of the ids counts as well as their presence.
    QList<int> connections;
    std::string protocol;
    float bedW, bedH, finishX, finishY;
    bool fixedBed;
    std::array<bool, 4> origin;
    std::array<bool, 2> home;
    std::array<bool, 2> z;
    const char *category;
};

// O0 and OFrontLeft give the same corner, with right and rear both false. O0 is editable and not
// preset, while OFrontLeft is preset and not editable. ODsp is preset to right and rear and stays
// editable.
constexpr std::array<bool, 4> O0{false, true, false, false};
constexpr std::array<bool, 4> OFrontLeft{true, false, false, false};
constexpr std::array<bool, 4> ODsp{true, true, true, true};
constexpr std::array<bool, 2> Z0{true, false};

const std::vector<Row> &rows()
{
    // A type put in a different place than in the registry makes the rows after it fail as well.
    // The flags follow the order given above Row: an origin of {1, 0, 1, 1} is preset, not
    // editable, right and rear. A bed or finish size of 0 is compared like the other values.
    static const std::vector<Row> r = {
        {"No Machine", ":/res/icons/ghostie.png", {10}, cls<Protocol_Dummy>(), 300, 200, 0, 0, false, O0, {0, 0}, Z0, "GCode"},
        {"CanCam", ":/res/graphics/cancam_logo.png", {0}, cls<Protocol_CanCam>(), 0, 0, 0, 0, false, O0, {1, 0}, Z0, "GCode"},
        {"Custom GCode", ":/res/icons/vantor-square-256.png", {10, 0, 3}, cls<Protocol_GCode_Custom>(), 0, 0, 0, 0, false, O0, {1, 0}, Z0, "GCode"},
        {"Gerbil-STM", ":/res/icons/gerbil_logo.png", {0}, cls<Protocol_Gerbil_STM>(), 0, 0, 0, 0, false, O0, {1, 1}, Z0, "GCode"},
        {"GRBL", ":/res/icons/grbl_logo.png", {0, 3}, cls<Protocol_GRBL>(), 0, 0, 0, 0, false, O0, {1, 1}, Z0, "GCode"},
        {"GRBL-LPC", ":/res/icons/grbl_logo.png", {0, 3}, cls<Protocol_GRBL_LPC>(), 300, 200, 0, 0, false, O0, {1, 1}, Z0, "GCode"},
        {"GRBL-M3 (1.1e or earlier)", ":/res/icons/grbl_logo.png", {0}, cls<Protocol_GRBL_M3>(), 0, 0, 0, 0, false, O0, {1, 1}, Z0, "GCode"},
        {"LinuxCNC", ":/res/icons/linuxcnc_logo.png", {10}, cls<Protocol_LinuxCNC>(), 0, 0, 0, 0, false, O0, {0, 0}, Z0, "GCode"},
        {"Marlin", ":/res/icons/marlin_logo.png", {0}, cls<Protocol_Marlin>(), 0, 0, 0, 0, false, O0, {0, 0}, Z0, "GCode"},
        {"Smoothieware", ":/res/icons/smoothie-icon.png", {0}, cls<Protocol_Smoothie>(), 300, 200, 0, 0, false, O0, {1, 1}, Z0, "GCode"},
        {"SnapMaker", ":/res/icons/marlin_logo.png", {0}, cls<Protocol_SnapMaker>(), 0, 0, 0, 0, false, O0, {0, 0}, Z0, "GCode"},
        {"TVKFiber", ":/res/icons/TVK_logo.png", {10}, cls<Protocol_TVKFiber>(), 0, 0, 0, 0, false, OFrontLeft, {0, 0}, Z0, "Galvo"},
        {"Tessaly 2", ":/res/icons/Tessaly-Logo.png", {7}, cls<Protocol_Tessaly>(), 0, 0, 0, 0, false, OFrontLeft, {0, 1}, {0, 1}, "GCode"},
        {"Faelite 1 A3", ":/res/icons/ombrel-logo-w.png", {0}, cls<Protocol_Faelite1A3>(), 410, 285, 410, 285, true, OFrontLeft, {0, 1}, {0, 0}, "GCode"},
        {"Faelite 1 A4", ":/res/icons/ombrel-logo-w.png", {0}, cls<Protocol_Faelite1A4>(), 300, 210, 300, 210, true, OFrontLeft, {0, 1}, {0, 0}, "GCode"},
        {"Faelite 2 / Core", ":/res/icons/ombrel-logo-w.png", {0, 3}, cls<Protocol_Faelite2>(), 500, 300, 0, 300, true, OFrontLeft, {0, 0}, {0, 1}, "GCode"},
        {"Faelite Pro", ":/res/icons/ombrel-logo-w.png", {0, 3}, cls<Protocol_Faelite3>(), 500, 300, 0, 300, true, OFrontLeft, {0, 0}, {0, 1}, "GCode"},
        {"FabKit", ":/res/icons/fabcreator_logo_2.png", {0}, cls<Protocol_FabKit>(), 0, 0, 0, 0, false, O0, {1, 1}, Z0, "GCode"},
        {"Orvix", ":/res/icons/orvix-icon.png", {0}, cls<Protocol_GRBL_Orvix>(), 580, 380, 0, 0, false, {1, 0, 1, 1}, {0, 1}, Z0, "GCode"},
        {"JCZFiber", ":/res/icons/JCZ_logo.png", {5}, cls<Protocol_JCZFiber>(), 0, 0, 0, 0, false, OFrontLeft, {0, 0}, Z0, "Galvo"},
        {"Ruida", ":/res/icons/ruida_logo.png", {2, 0, 1, 4}, cls<Protocol_Ruida>(), 0, 0, 0, 0, false, ODsp, {0, 1}, Z0, "DSP"},
        {"TopWisdom", ":/res/icons/topwisdom_logo.png", {0, 5}, cls<Protocol_Topwisdom>(), 0, 0, 0, 0, false, ODsp, {0, 1}, Z0, "DSP"},
        {"Trocen-AWC", ":/res/icons/trocen_logo.png", {2, 5, 0}, cls<Protocol_Trocen>(), 0, 0, 0, 0, false, ODsp, {0, 1}, Z0, "DSP"},
        {"xTool", ":/res/icons/XTool_logo.png", {0}, cls<Protocol_XTool>(), 0, 0, 0, 0, false, O0, {1, 1}, Z0, "GCode"},
    };
    return r;
}

} // namespace

TEST(DeviceTypeRegistry, IteratesTheTwentyFourTypesInOrder)
{
    const MinList &reg = ProtocolDescriptor::registry();
    EXPECT_FALSE(reg.ownsItems);
    // A newly registered type needs both a row above and a higher count here.
    ASSERT_EQ(reg.count, 24);

    const ProtocolDescriptor *d = ProtocolDescriptor::first();
    for (const Row &r : rows()) {
        // Stops before d is dereferenced if the chain ends earlier than the table.
        ASSERT_NE(d, nullptr) << r.name;
        SCOPED_TRACE(r.name);
        EXPECT_EQ(d->name, r.name);
        EXPECT_EQ(d->iconPath, r.icon);
        EXPECT_EQ(d->connectionTypes, r.connections);
        EXPECT_TRUE(d->listed);
        EXPECT_EQ(d->defaultWidth, r.bedW);
        EXPECT_EQ(d->defaultHeight, r.bedH);
        EXPECT_EQ(d->defaultFinishX, r.finishX);
        EXPECT_EQ(d->defaultFinishY, r.finishY);
        EXPECT_EQ(d->fixedBedSize, r.fixedBed);
        EXPECT_EQ(d->originPreset, r.origin[0]);
        EXPECT_EQ(d->originEditable, r.origin[1]);
        EXPECT_EQ(d->defaultOriginRight, r.origin[2]);
        EXPECT_EQ(d->defaultOriginRear, r.origin[3]);
        EXPECT_EQ(d->homingConfigurable, r.home[0]);
        EXPECT_EQ(d->homeOnStartupDefault, r.home[1]);
        EXPECT_EQ(d->zConfigurable, r.z[0]);
        EXPECT_EQ(d->enableZDefault, r.z[1]);
        EXPECT_EQ(d->categoryName(), r.category);
        // Both sides are booleans: the one type named here must have models, and the others must
        // have none.
        EXPECT_EQ(d->models.isEmpty(), d->name != "Tessaly 2");
        ASSERT_NE(d->factory, nullptr);
        // Goes to the factory directly, without a lookup by name. typeid on the dereferenced
        // pointer gives the dynamic type, so a base or derived class in place of the expected one
        // fails.
        std::unique_ptr<Protocol> p(d->factory());
        EXPECT_EQ(typeid(*p).name(), r.protocol);
        d = d->nextDescriptor();
    }
    // The chain must end with the table's last row; a further type would leave d non-null.
    EXPECT_EQ(d, nullptr);
}

TEST(DeviceTypeRegistry, Descriptions)
{
    const std::pair<const char *, const char *> described[] = {
        {"No Machine", "This is a dummy device type that only lets you work on the design."},
        {"GRBL", "Use this for GRBL 1.1f or higher, using variable power mode (M4)"},
        {"GRBL-M3 (1.1e or earlier)", "Use this for GRBL 1.1e or earlier, using constant power "
                                      "mode (M3) - EleksMaker, X-Carve, Shapeoko, etc"},
        {"Ruida", "Use this device for Ruida, Marrowind LS, Kelvadra Nova, LightObject R5, "
                  "Voccell DLS, Baisheng, etc"},
        {"Trocen-AWC", "Use this device for Trocen AWC608, AWC708c, Marrowind HP series, and "
                       "LightObject X7 DSP"},
        {"xTool", "Use this for xTool devices"},
    };
    // Counting over the whole registry catches a text on a type missing from the table, which the
    // lookups below would not notice.
    int withText = 0;
    for (auto *d = ProtocolDescriptor::first(); d; d = d->nextDescriptor())
        withText += d->description.isEmpty() ? 0 : 1;
    EXPECT_EQ(withText, 6);
    for (auto [name, text] : described) {
        const ProtocolDescriptor *d = ProtocolDescriptor::findByName(name);
        ASSERT_NE(d, nullptr) << name;
        EXPECT_EQ(d->description, text) << name;
    }
}

TEST(DeviceTypeRegistry, TessalyModels)
{
    const ProtocolDescriptor *d = ProtocolDescriptor::findByName("Tessaly 2");
    ASSERT_NE(d, nullptr);
    // Asserted first because the indexing below needs both entries. Their order is pinned too,
    // with the type's own name at index 0.
    ASSERT_EQ(d->models.size(), 2);
    EXPECT_EQ(d->models[0].name, "Tessaly 2");
    EXPECT_EQ(d->models[0].width, 300.0f);
    EXPECT_EQ(d->models[0].height, 220.0f);
    EXPECT_EQ(d->models[1].name, "Tessaly 2 Plus");
    EXPECT_EQ(d->models[1].width, 420.0f);
    EXPECT_EQ(d->models[1].height, 300.0f);
}

TEST(DeviceTypeRegistry, LookupByExactName)
{
    // Four steps from the first entry reach index 4, the fifth row of the table. Comparing
    // pointers shows that the lookup returns the registered object itself and not a copy.
    EXPECT_EQ(ProtocolDescriptor::findByName("GRBL"), ProtocolDescriptor::first()->nextDescriptor()
                                                          ->nextDescriptor()->nextDescriptor()
                                                          ->nextDescriptor());
    // This name begins with the one looked up above. Its connections are {0}, against {0, 3} for
    // the shorter name, so a match by prefix would show up here.
    const ProtocolDescriptor *m3 = ProtocolDescriptor::findByName("GRBL-M3 (1.1e or earlier)");
    ASSERT_NE(m3, nullptr);
    EXPECT_EQ(m3->connectionTypes, QList<int>{0});
    // Case counts, a trailing space is not trimmed, and an empty name finds nothing.
    EXPECT_EQ(ProtocolDescriptor::findByName("grbl"), nullptr);
    EXPECT_EQ(ProtocolDescriptor::findByName("GRBL "), nullptr);
    EXPECT_EQ(ProtocolDescriptor::findByName(""), nullptr);

    std::unique_ptr<Protocol> p(ProtocolDescriptor::createProtocol("No Machine"));
    EXPECT_NE(dynamic_cast<Protocol_Dummy *>(p.get()), nullptr);
    // An unknown name gives null, so a caller has to test the result before using it.
    EXPECT_EQ(ProtocolDescriptor::createProtocol("Laser From The Future"), nullptr);
}

TEST(DeviceTypeRegistry, NamesAreUnique)
{
    QStringList names;
    for (auto *d = ProtocolDescriptor::first(); d; d = d->nextDescriptor())
        names << d->name;
    // removeDuplicates returns how many entries it took out. A repeated name would matter because
    // findByName gives back a single descriptor, leaving the other one out of its reach.
    EXPECT_EQ(names.removeDuplicates(), 0);
}

TEST(DeviceTypeRegistry, NameSplitter)
{
    struct Case
    {
        const char *text;
        const char *first;
        const char *second;
    };
    // The text is cut at the slash and a third part is dropped: a/b/c gives a and b. Without a
    // slash the second output keeps its old value, while a trailing slash, as in a/, sets it to
    // empty.
    const Case cases[] = {
        {"Ruida/RDC6445", "Ruida", "RDC6445"},
        {"Ruida", "Ruida", "kept"},
        {"a/b/c", "a", "b"},
        {"/b", "", "b"},
        {"a/", "a", ""},
    };
    for (const Case &c : cases) {
        // Set anew for each case, so a second value of kept cannot be left over from an earlier
        // one.
        QString first = QStringLiteral("old"), second = QStringLiteral("kept");
        splitNameText(QString::fromLatin1(c.text), first, second);
        EXPECT_EQ(first, QString::fromLatin1(c.first)) << c.text;
        EXPECT_EQ(second, QString::fromLatin1(c.second)) << c.text;
    }
}
