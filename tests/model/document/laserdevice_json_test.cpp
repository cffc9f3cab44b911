/*
 * Checks how a LaserDevice is filled from a JSON profile and written back. Most tests hand a
 * literal through parse to readJson and compare the record, its heldOnLoad notes or the captured
 * log; others write a record with writeJson and read the result into a second device. Tests that
 * load layer lists pair the device with an OwnedLayers, since reading allocates layers that the
 * record does not free. The last tests concern limits: values outside their range must be held or
 * refused, and reported.
 */
#include "model/document/laserdevice.h"

#include "model/layers/cutsetting.h"
#include "tests/model/shapes/shapetestsupport.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>

namespace {

// Malformed JSON yields an empty object rather than an error, so a typo in a literal shows up as a
// profile full of defaults.
QJsonObject parse(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Frees the layers a profile read created (the record never does).
struct OwnedLayers
{
    // Declare it after its device: locals are destroyed in reverse order, so the lists still exist
    // when their layers are deleted.
    explicit OwnedLayers(LaserDevice &d) : device(d) {}
    ~OwnedLayers()
    {
        qDeleteAll(device.defaultVectorCuts);
        qDeleteAll(device.defaultImageCuts);
        qDeleteAll(device.jczVectorCuts);
        qDeleteAll(device.jczImageCuts);
    }
    LaserDevice &device;
};

// The caller owns the layer. The kind sits on sublayer 0, and the list tests sort layers by it.
CutSetting *layerOfType(qint32 type, const char *name)
{
    auto *c = new CutSetting;
    c->subLayer(0).type = type;
    c->name = QString::fromLatin1(name);
    return c;
}

} // namespace

TEST(DeviceProfile, IdentityAndDefaultsFromAMinimalProfile)
{
    // An unknown type makes readJson return false, yet the rest of the profile is still read.
    for (const char *type : {"Serial", "Foo"}) {
        SCOPED_TRACE(type);
        LaserDevice d;
        // Set to a non-default value first, so the 300 below shows that reading resets a width
        // missing from the profile.
        d.width = 5;
        const bool known = d.readJson(parse(QStringLiteral(R"({"Name":"GRBL","Type":"%1"})")
                                                .arg(QLatin1String(type))
                                                .toUtf8()));
        EXPECT_EQ(known, QByteArray(type) == "Serial");
        // With no DisplayName or ProfilePath given, the first is built from name and type and the
        // second is the name.
        EXPECT_EQ(d.displayName, QStringLiteral("GRBL - %1").arg(QLatin1String(type)));
        EXPECT_EQ(d.profilePath, QStringLiteral("GRBL"));
        EXPECT_EQ(d.profileGroup, QStringLiteral("GRBL"));
        EXPECT_TRUE(d.profileItem.isEmpty());
        EXPECT_FLOAT_EQ(d.width, 300.0f);
        EXPECT_FLOAT_EQ(d.height, 200.0f);
        EXPECT_EQ(d.connectionTypeId, 0);
    }

    LaserDevice d;
    // Starts true so that the check below shows the number 1 being refused and the field going
    // back to false.
    d.mirrorX = true;
    // The profile path is split at its slashes: the first part is the group, the second the item,
    // and "Extra" appears in neither.
    EXPECT_TRUE(d.readJson(parse(R"({"Name":"N","Type":"TCP","ProfilePath":"Vendor/Model/Extra",
                                     "MirrorX":1,"MirrorY":true,"DisplayName":"Mine","Width":"400"})")));
    EXPECT_EQ(d.connectionTypeId, 3);
    EXPECT_EQ(d.profileGroup, QStringLiteral("Vendor"));
    EXPECT_EQ(d.profileItem, QStringLiteral("Model"));
    EXPECT_FALSE(d.mirrorX); // a number is not a boolean
    EXPECT_TRUE(d.mirrorY);
    EXPECT_EQ(d.displayName, QStringLiteral("Mine"));
    EXPECT_FLOAT_EQ(d.width, 300.0f); // a string is no number
}

TEST(DeviceProfile, MacrosFromTheListOrTheLegacyKeys)
{
    LaserDevice d;
    EXPECT_TRUE(d.readJson(parse(R"({"Name":"GRBL","Type":"Serial",
        "Settings":{"Macro0_Label":"Home","Macro0_Content":"$H","Macro1_Label":"","Baud":1}})")));
    // The second legacy macro has an empty label and no content, so it makes no entry.
    ASSERT_EQ(d.macros.size(), 1);
    EXPECT_EQ(d.macros[0].label, QStringLiteral("Home"));
    EXPECT_EQ(d.macros[0].content, QStringLiteral("$H"));
    // The legacy keys are taken out of the settings once they have become macros; otherwise the
    // next save would write them twice.
    EXPECT_EQ(d.settings.keys(), QStringList{QStringLiteral("Baud")});
    QJsonObject out;
    d.writeJson(out, false);
    EXPECT_TRUE(out.value(QStringLiteral("Macros")).isArray());
    EXPECT_FALSE(out.value(QStringLiteral("Settings")).toObject().contains(QStringLiteral("Macro0_Label")));

    DebugCapture log;
    LaserDevice e;
    // An object in place of the array is logged and the legacy keys are used instead. A lone
    // Macro2 becomes entry 0, so gaps in the numbering close up.
    e.readJson(parse(R"({"Name":"G","Macros":{},"Settings":{"Macro2_Content":"M3"}})"));
    EXPECT_TRUE(log.lines().join(QLatin1Char(10)).contains(QStringLiteral("Macros entry is not an array!")));
    ASSERT_EQ(e.macros.size(), 1);
    EXPECT_EQ(e.macros[0].content, QStringLiteral("M3"));

    LaserDevice f;
    // The number 1 is logged and skipped, and the two objects after it move up to entries 0 and 1.
    f.readJson(parse(R"({"Name":"G","Macros":[1,{"Label":"A"},{"Content":"B"}]})"));
    EXPECT_TRUE(log.lines().join(QLatin1Char(10)).contains(QStringLiteral("item is not a json object")));
    ASSERT_EQ(f.macros.size(), 2);
    EXPECT_EQ(f.macros[0].label, QStringLiteral("A"));
    EXPECT_TRUE(f.macros[0].content.isEmpty());
    EXPECT_EQ(f.macros[1].content, QStringLiteral("B"));
}

TEST(DeviceProfile, ReverseIntervalsReplaceOnlyFromAnArray)
{
    LaserDevice d;
    // Seeded with one entry so that the string below can be seen to leave the list alone.
    d.reverseIntervals = {{1, 2, 3}};
    d.readJson(parse(R"({"ReverseIntervals":"x"})"));
    EXPECT_EQ(d.reverseIntervals.size(), 1);
    // The 7 is skipped without breaking the chain: the last entry still starts from the speed 10
    // and shift 0.5 of the first.
    d.readJson(parse(R"({"ReverseIntervals":[{"Speed":10,"LineShift":0.5},7,{"StartAdjust":2}]})"));
    ASSERT_EQ(d.reverseIntervals.size(), 2);
    EXPECT_FLOAT_EQ(d.reverseIntervals[0].startAdjust, 0.0f);
    // A later entry starts from the one before it.
    EXPECT_FLOAT_EQ(d.reverseIntervals[1].speed, 10.0f);
    EXPECT_FLOAT_EQ(d.reverseIntervals[1].lineShift, 0.5f);
    EXPECT_FLOAT_EQ(d.reverseIntervals[1].startAdjust, 2.0f);
    // An empty array is still an array, so it clears the list.
    d.readJson(parse(R"({"ReverseIntervals":[]})"));
    EXPECT_TRUE(d.reverseIntervals.isEmpty());
}

TEST(DeviceProfile, LayerListsSplitByKindAndToolLayersNeverComeBack)
{
    LaserDevice d;
    OwnedLayers owned(d);
    d.name = QStringLiteral("GRBL");
    // The tool layer shares the vector list in memory, but is written to a list of its own.
    d.defaultVectorCuts = {layerOfType(CutType_Line, "Cut"), layerOfType(CutType_Tool, "T")};
    d.defaultImageCuts = {layerOfType(CutType_Image, "Img")};
    QJsonObject out;
    EXPECT_TRUE(d.writeJson(out, false));
    // Vector and image layers are saved together, so the line and the image make 2; the tool layer
    // is counted separately below.
    EXPECT_EQ(out.value(QStringLiteral("DefaultCutList")).toArray().size(), 2);
    EXPECT_EQ(out.value(QStringLiteral("DefaultToolCutList")).toArray().size(), 1);
    EXPECT_FALSE(out.contains(QStringLiteral("CutList")));

    LaserDevice back;
    OwnedLayers ownedBack(back);
    back.readJson(out);
    // Reading splits the joint list by kind again, and the saved tool layer is not loaded.
    ASSERT_EQ(back.defaultVectorCuts.size(), 1);
    ASSERT_EQ(back.defaultImageCuts.size(), 1);
    EXPECT_FALSE(back.defaultVectorCuts[0]->isTool());
    EXPECT_TRUE(back.defaultImageCuts[0]->isImage());

    // "CutList" belongs to the JCZ fiber device only, by exact name.
    QJsonObject jcz = out;
    // Reuses the two saved layers as the device list, so an exact name match gives one vector and
    // one image layer.
    jcz.insert(QStringLiteral("CutList"), out.value(QStringLiteral("DefaultCutList")));
    for (const char *name : {"JCZFiber", "jczfiber"}) {
        SCOPED_TRACE(name);
        jcz.insert(QStringLiteral("Name"), QLatin1String(name));
        LaserDevice j;
        OwnedLayers ownedJ(j);
        j.readJson(jcz);
        const bool exact = QByteArray(name) == "JCZFiber";
        EXPECT_EQ(j.jczVectorCuts.size(), exact ? 1 : 0);
        EXPECT_EQ(j.jczImageCuts.size(), exact ? 1 : 0);
        QJsonObject again;
        j.writeJson(again, false);
        // Writing follows the same exact name, so "jczfiber" does not get the list back.
        EXPECT_EQ(again.contains(QStringLiteral("CutList")), exact);
    }
}

TEST(DeviceProfile, NameOnlyAndUnknownTypes)
{
    LaserDevice d;
    d.name = QStringLiteral("GRBL");
    d.connectionTypeId = 0;
    QJsonObject out;
    EXPECT_TRUE(d.writeJson(out, true));
    // QJsonObject returns its keys sorted, which makes a comparison with a fixed list reliable.
    // The path falls back to the name.
    EXPECT_EQ(out.keys(), (QStringList{QStringLiteral("Name"), QStringLiteral("ProfilePath")}));
    EXPECT_EQ(out.value(QStringLiteral("ProfilePath")).toString(), QStringLiteral("GRBL"));

    // A device of a connection type unknown here keeps its identity and bed
    // through a save instead of dropping them.
    LaserDevice odd;
    EXPECT_FALSE(odd.readJson(parse(R"({"Name":"X","Type":"Warp","Width":123,"GUID":"g-1",
                                         "Settings":{"k":1}})")));
    // An id that belongs to no connection type, so the save has no Type to write; the fields
    // checked after the second read must survive without it.
    odd.connectionTypeId = 99;
    QJsonObject saved;
    odd.writeJson(saved, false);
    EXPECT_FALSE(saved.contains(QStringLiteral("Type")));
    LaserDevice reread;
    reread.readJson(saved);
    EXPECT_EQ(reread.name, QStringLiteral("X"));
    EXPECT_FLOAT_EQ(reread.width, 123.0f);
    EXPECT_EQ(reread.guid, QStringLiteral("g-1"));
    EXPECT_EQ(reread.settings.value(QStringLiteral("k")).toInt(), 1);
}

// Each field gets a recognisable value, goes through writeJson and readJson, and is compared one
// by one. A new profile field needs a line in both halves.
TEST(DeviceProfile, RoundTripKeepsTheRecord)
{
    LaserDevice d;
    d.name = QStringLiteral("Ruida");
    d.connectionTypeId = 2;
    d.info = QStringLiteral("shop");
    d.displayName = QStringLiteral("Big one");
    d.guid = QStringLiteral("{1234}");
    d.width = 1300.5f;
    d.height = 900.25f;
    d.mirrorX = true;
    d.homeOnStartup = false;
    d.enableProcessOffset = true;
    d.processOffsetX = 1.5f;
    d.laser2OffsetY = -2.5f;
    d.lastCamera = QStringLiteral("cam");
    d.reverseIntervalCompensation = true;
    d.reverseIntervals = {{100, 0.1f, 0.2f}};
    // Two different entries, so that losing the second or mixing up their order shows.
    d.reverseIntervals2 = {{50, 1, 2}, {60, 3, 4}};
    d.userCoords = {{QStringLiteral("corner"), 1, 2, 3, true}};
    d.setSettingBool("AirAssist", true);
    d.macros = {{QStringLiteral("Home"), QStringLiteral("$H")}};
    d.checklist = QStringLiteral("Lid shut?");
    d.jogSpeed = 42;
    d.jogZDistance = 0.5f;
    d.toolPower = 3;
    d.jogFromOrigin = false;
    d.jogContinuous = true;
    d.positionTimerEnable = false;

    QJsonObject out;
    ASSERT_TRUE(d.writeJson(out, false));
    LaserDevice b;
    ASSERT_TRUE(b.readJson(out));
    EXPECT_EQ(b.name, d.name);
    EXPECT_EQ(b.connectionTypeId, 2);
    EXPECT_EQ(b.info, d.info);
    EXPECT_EQ(b.displayName, d.displayName);
    EXPECT_EQ(b.guid, d.guid);
    EXPECT_EQ(b.width, d.width);
    EXPECT_EQ(b.height, d.height);
    EXPECT_EQ(b.mirrorX, true);
    EXPECT_EQ(b.homeOnStartup, false);
    EXPECT_EQ(b.enableProcessOffset, true);
    EXPECT_EQ(b.processOffsetX, 1.5f);
    EXPECT_EQ(b.laser2OffsetY, -2.5f);
    EXPECT_EQ(b.lastCamera, d.lastCamera);
    EXPECT_TRUE(b.reverseIntervalCompensation);
    ASSERT_EQ(b.reverseIntervals.size(), 1);
    // Plain equality is fine: JSON numbers are doubles, and a float widened to double and narrowed
    // again is unchanged.
    EXPECT_EQ(b.reverseIntervals[0].lineShift, 0.1f);
    ASSERT_EQ(b.reverseIntervals2.size(), 2);
    EXPECT_EQ(b.reverseIntervals2[1].startAdjust, 4.0f);
    ASSERT_EQ(b.userCoords.size(), 1);
    EXPECT_EQ(b.userCoords[0].name, QStringLiteral("corner"));
    EXPECT_EQ(b.userCoords[0].z, 3.0f);
    EXPECT_TRUE(b.userCoords[0].includeZ);
    EXPECT_EQ(b.settings, d.settings);
    ASSERT_EQ(b.macros.size(), 1);
    EXPECT_EQ(b.macros[0].content, QStringLiteral("$H"));
    EXPECT_EQ(b.checklist, d.checklist);
    EXPECT_EQ(b.jogSpeed, 42.0f);
    EXPECT_EQ(b.jogZDistance, 0.5f);
    EXPECT_EQ(b.toolPower, 3.0f);
    EXPECT_FALSE(b.jogFromOrigin);
    EXPECT_TRUE(b.jogContinuous);
    EXPECT_FALSE(b.positionTimerEnable);

    QJsonObject again;
    b.writeJson(again, false);
    // Writing the reread record must give the same object, which also covers written fields that
    // have no check of their own above.
    EXPECT_EQ(again, out);
}

// The device's kept layers enter where the lists are read: a MOPA's 500
// kHz loads as written, a dot time past every box is held to it and named
// for the place that imported the file.
TEST(DeviceProfile, KeptLayersLoadAsAnyBoxTakesAndAHeldValueIsNamed)
{
    LaserDevice d;
    OwnedLayers owned(d);
    d.readJson(parse(R"({"Name":"JCZFiber","DefaultCutList":[
        {"type":"Cut","index":1,"name":"Mopa","frequency":500000},
        {"type":"Cut","index":2,"name":"Dots","dotTime":100000}]})"));
    // Both layers are kept; a value out of range is corrected and does not cost the layer.
    ASSERT_EQ(d.defaultVectorCuts.size(), 2);
    EXPECT_EQ(d.defaultVectorCuts[0]->subLayer(0).frequency, 500000);
    EXPECT_EQ(d.defaultVectorCuts[1]->subLayer(0).dotTime, 5000.0f);
    // Comparing the whole list also shows that the 500000 frequency caused no note.
    EXPECT_EQ(d.heldOnLoad, QStringList{QStringLiteral("Layer 'Dots': dotTime 100000 was set to 5000.")});
}

// A device file comes from other people: a bed or galvo field the device
// dialogs could not hold (10 to 15000 mm) is refused with a word and the
// default stays, for a galvo field of 0 mm would put a whole job on one
// spot; the fire power of framing and the test fire is held to its fields'
// 0-20 %, the tool power to 0-100 %.
TEST(DeviceProfile, SizesAndPowersOutsideTheirFieldsAreHeld)
{
    struct Case
    {
        const char *json;
        float width, height, fire, tool;
        bool warned;
    };
    // The second row has a width below 10 and a height above 15000, so both fall back to 100,
    // while the powers 150 and 80 are cut to 100 and 20. The last row sits on the size limits and
    // passes unchanged, as the ends are allowed.
    const Case cases[] = {
        // A galvo file keeps the galvo field, not a laser bed's.
        {R"({"Name":"JCZFiber","Width":0,"Height":0,"ToolPower":-5,"Settings":{"LaserFire_Power":-1}})", 100, 100, 0,
         0, true},
        {R"({"Name":"JCZFiber","Width":5,"Height":20000,"ToolPower":150,"Settings":{"LaserFire_Power":80}})", 100,
         100, 20, 100, true},
        {R"({"Name":"GRBL","Width":0,"Height":16000})", 300, 200, -100, 0, true},
        {R"({"Name":"GRBL","Width":10,"Height":15000,"ToolPower":40,"Settings":{"LaserFire_Power":20}})", 10, 15000,
         20, 40, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        LaserDevice d;
        QStringList log;
        {
            // The capture lives in its own block, so it is gone before the checks run; the lines
            // are copied out first.
            DebugCapture capture;
            d.readJson(parse(c.json));
            log = capture.lines();
        }
        EXPECT_FLOAT_EQ(d.width, c.width);
        EXPECT_FLOAT_EQ(d.height, c.height);
        // Stands for a setting that was not found: the third row stores no fire power and expects
        // this value untouched.
        float fire = -100.0f;
        d.getSettingFloat("LaserFire_Power", fire);
        EXPECT_FLOAT_EQ(fire, c.fire);
        EXPECT_FLOAT_EQ(d.toolPower, c.tool);
        // Said once, in the log and for the place that imported the file.
        EXPECT_EQ(log.filter(QStringLiteral("Width")).size(), c.warned ? 1 : 0) << log.join('\n').toStdString();
        EXPECT_EQ(!d.heldOnLoad.filter(QStringLiteral("Width")).isEmpty(), c.warned);
    }
}

// Every ranged number of the profile, below and above its box: the record
// gets the nearest end and the device is named once. (JSON has no NaN; a
// non-number is held through the same table by getHeldSettingFloat.)
TEST(DeviceProfile, EveryRangedNumberFromAFileIsHeldToItsBox)
{
    // Maps the JSON keys kept outside the settings to their members. A new ranged key of that kind
    // needs an entry here, or the test fails with "no field for the key".
    const std::map<std::string, float LaserDevice::*> fields = {
        {"ProcessOffsetX", &LaserDevice::processOffsetX}, {"ProcessOffsetY", &LaserDevice::processOffsetY},
        {"Laser2OffsetX", &LaserDevice::laser2OffsetX},   {"Laser2OffsetY", &LaserDevice::laser2OffsetY},
        {"MoveJogDistance", &LaserDevice::jogDistance},   {"MoveJogSpeed", &LaserDevice::jogSpeed},
        {"MoveJogZDistance", &LaserDevice::jogZDistance}, {"MoveJogZSpeed", &LaserDevice::jogZSpeed},
        {"ToolPower", &LaserDevice::toolPower},
    };
    for (const DeviceValueRange &r : deviceValueRanges()) {
        SCOPED_TRACE(r.key);
        // The fallback replaces a value that is no number, so it must itself lie within the range.
        EXPECT_GE(r.fallback, r.low);
        EXPECT_LE(r.fallback, r.high);
        const QString key = QLatin1String(r.key);
        // Steps out by half the limit or at least 1, so a limit of 0 still gives a value outside:
        // -1 below, and 1 above. A low end of 10 is tested with 5.
        const double below = double(r.low) - std::max(std::fabs(double(r.low)) / 2.0, 1.0);
        const double above = double(r.high) + std::max(std::fabs(double(r.high)), 1.0);
        for (const double v : {below, above}) {
            QJsonObject o{{QStringLiteral("Name"), QStringLiteral("GRBL")}};
            // The key tells where the number belongs in the file: in an entry of the coordinate
            // array, in the settings, or at the top level.
            if (key == QLatin1String("ZPos"))
                o.insert(QStringLiteral("UserCoords"), QJsonArray{QJsonObject{{key, v}}});
            else if (r.inSettings)
                o.insert(QStringLiteral("Settings"), QJsonObject{{key, v}});
            else
                o.insert(key, v);
            LaserDevice d;
            d.readJson(o);
            // NaN equals nothing, so a value that was never loaded cannot pass the comparison
            // below.
            float loaded = std::numeric_limits<float>::quiet_NaN();
            // value(0) returns a default entry if the list is empty, so a lost entry gives a
            // failed check instead of a crash.
            if (key == QLatin1String("ZPos"))
                loaded = d.userCoords.value(0).z;
            else if (r.inSettings)
                EXPECT_TRUE(d.getSettingFloat(r.key, loaded));
            else if (fields.count(r.key))
                loaded = d.*fields.at(r.key);
            else
                ADD_FAILURE() << "no field for the key";
            EXPECT_FLOAT_EQ(loaded, v < r.low ? r.low : r.high);
            // Only one field is out of range per load, so exactly one note is due.
            EXPECT_EQ(d.heldOnLoad.size(), 1);
        }
        if (r.inSettings) {
            LaserDevice d;
            // Put straight into the settings, past readJson, as no file could carry it.
            d.settings.insert(key, std::numeric_limits<double>::quiet_NaN());
            float read = -1.0f;
            // Reporting the setting as not found is also accepted; if a value is returned, it must
            // be the fallback.
            if (d.getHeldSettingFloat(r.key, read)) {
                EXPECT_FLOAT_EQ(read, r.fallback);
            }
        }
    }
}
