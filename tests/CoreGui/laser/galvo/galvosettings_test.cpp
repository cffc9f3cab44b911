// The galvo device keys: every key's type, default and reader, the forced
// values and the field size, and the rotary and external-motor records.

#include "CoreGui/laser/galvo/galvosettings.h"
#include "model/document/laserdevice.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace {

// Tests how galvo settings, rotary and external-axis records are read from and written to a
// LaserDevice, using expectations typed in by hand. The kKeys table is the reference: helpers look
// up the matching entry of galvoSettingsKeys() and turn the record's field into a double or a type
// tag, so one loop can check fields of different types. Another helper fills a device with values
// that differ from the table, which shows which keys a protocol really reads. Each test builds its
// own devices and records, so the tests can run in any order. Within a test, records are often
// reused between reads on purpose, because what survives a second read is part of what is checked.
enum class T { Int, Float, Bool, String };
// The order matters: the first test uses these values as indexes 0, 1 and 2 into an array of the
// matching GalvoSettingsKey marks.
enum Who { Both, TVK, JCZ };

// Written from the galvo settings' key tables, not from the code.
struct KeyRow
{
    const char *key;
    T type;
    // Compared with EXPECT_DOUBLE_EQ against a float widened to double, so a float default has to
    // be exact in float. Whole numbers are; 0.1 would not match, since the widened float is about
    // 0.1000000015.
    double value; // the default (bools 0/1; the string default is empty)
    Who readBy;
};

// One row per key whose default is the same for both protocols. A key added to galvoSettingsKeys()
// needs a row here too, or the size comparison in the first test fails.
const KeyRow kKeys[] = {
    {"FrameSpeed", T::Float, 4000, Both},
    {"MaxSpeed", T::Float, 7000, Both},
    {"Default_LaserOn_TC", T::Int, 100, Both},
    {"Default_LaserOff_TC", T::Int, 100, Both},
    {"Default_End_TC", T::Int, 100, Both},
    {"Default_Polygon_TC", T::Int, 100, Both},
    {"Default_JumpSpeed", T::Float, 4000, Both},
    {"Default_MinJumpDelay", T::Int, 200, Both},
    {"Default_MaxJumpDelay", T::Int, 400, Both},
    {"Default_MaxJumpDistance", T::Float, 10, Both},
    {"CorrectionFile", T::String, 0, Both},
    {"FieldOffsetX", T::Float, 0, Both},
    {"FieldOffsetY", T::Float, 0, Both},
    {"FieldAngle", T::Float, 0, Both},
    {"Galvo_1_is_X", T::Bool, 1, Both},
    {"Galvo_1_Sign", T::Float, 1, Both},
    {"Galvo_2_Sign", T::Float, 1, Both},
    {"Galvo_1_Scale", T::Float, 1, Both},
    {"Galvo_2_Scale", T::Float, 1, Both},
    {"Galvo_1_Bulge", T::Float, 1, Both},
    {"Galvo_2_Bulge", T::Float, 1, Both},
    {"Galvo_1_Skew", T::Float, 1, Both},
    {"Galvo_2_Skew", T::Float, 1, Both},
    {"Galvo_1_Trapezoid", T::Float, 1, Both},
    {"Galvo_2_Trapezoid", T::Float, 1, Both},
    {"CorScaleOverride", T::Bool, 0, JCZ},
    {"Laser_Type", T::Int, 1, Both},
    {"Laser_FiberType", T::Int, 0, Both},
    {"Laser_MinFreq", T::Float, 20, Both},
    {"Laser_MaxFreq", T::Float, 80, Both},
    {"Laser_TicklePulse", T::Float, 1.0, Both},
    {"Laser_TickleFreq", T::Float, 5.0, Both},
    {"Laser_TickleEnable", T::Bool, 1, Both},
    {"Laser_PWMEnabled", T::Bool, 1, Both},
    {"Laser_AnalogEnabled", T::Bool, 0, TVK},
    {"Laser_QPulseWidthEnabled", T::Bool, 0, Both},
    {"Laser_OscillatorOnDemand", T::Bool, 0, JCZ},
    {"Laser_OpenMODelay", T::Float, 8000, Both},
    {"Laser_UV_MinPulse", T::Float, 1.0, JCZ},
    {"Laser_UV_MaxPulse", T::Float, 20, JCZ},
    {"Laser_SPI_Simmer", T::Float, 0, JCZ},
    {"Laser_CO2FPKEnable", T::Bool, 0, Both},
    {"Laser_CO2FPKStart", T::Float, 10, Both},
    {"Laser_CO2FPKIncrement", T::Float, 10, Both},
    {"ReadyPortBit", T::Int, -1, Both},
    {"ReadyBitHigh", T::Bool, 1, Both},
    {"BusyPortBit", T::Int, -1, Both},
    {"BusyBitHigh", T::Bool, 1, Both},
    {"RedLightPortBit", T::Int, -1, Both},
    {"RedLightBitHigh", T::Bool, 1, Both},
    {"StartFramePortBit", T::Int, -1, Both},
    {"StartFrameBitHigh", T::Bool, 1, Both},
    {"StartMarkPortBit", T::Int, -1, Both},
    {"StartMarkBitHigh", T::Bool, 1, Both},
    {"StopMarkPortBit", T::Int, -1, Both},
    {"StopMarkBitHigh", T::Bool, 1, Both},
    {"DoorProtectPortBit", T::Int, -1, Both},
    {"DoorProtectBitHigh", T::Bool, 1, Both},
    {"DoneMarkPortBit", T::Int, -1, Both},
    {"DoneMarkBitHigh", T::Bool, 1, Both},
    {"FocusLightPortBit", T::Int, -1, TVK},
    {"FocusLightBitHigh", T::Bool, 1, TVK},
    {"ChooseLaser2PortBit", T::Int, -1, Both},
    {"ChooseLaser2BitHigh", T::Bool, 1, Both},
    {"StartMarkPulseMode", T::Bool, 1, Both},
    {"DoneMarkDuration", T::Int, 50, Both},
    {"RedLightAlways", T::Bool, 0, Both},
    // "RedLightBlanking": TVK true, JCZ false (below).
    {"RedLightJumpDelay", T::Int, 100, Both},
    {"RedDotOffsetX", T::Float, 0, Both},
    {"RedDotOffsetY", T::Float, 0, Both},
    {"RedDotScaleX", T::Float, 1.0, Both},
    {"RedDotScaleY", T::Float, 1.0, Both},
    {"RedDotRestX", T::Float, 0, Both},
    {"RedDotRestY", T::Float, 0, Both},
};

// Matches the key by exact, case-sensitive text. The result points into the list that
// galvoSettingsKeys() gives, so that list has to outlive this call.
const GalvoSettingsKey *findKey(const char *key)
{
    for (const GalvoSettingsKey &k : galvoSettingsKeys())
        if (std::strcmp(k.key, key) == 0)
            return &k;
    // The first test checks for this null. The other callers dereference the result directly and
    // rely on each row of kKeys having its entry.
    return nullptr;
}

// The record's field behind a key, as a double (bools 0/1, strings by size).
double fieldValue(const GalvoSettings &s, const GalvoSettingsKey &k)
{
    // The key holds a variant of pointers to members, and visit calls the lambda with the one that
    // is set. The explicit double return type is needed because all alternatives must return the
    // same type.
    return std::visit(
        [&](auto member) -> double {
            using V = std::remove_cvref_t<decltype(s.*member)>;
            // This has to be if constexpr: a QString cannot be cast to double, so the other branch
            // must not be compiled for it.
            if constexpr (std::is_same_v<V, QString>)
                return double((s.*member).size());
            else
                return double(s.*member);
        },
        k.member);
}

// Gets the tag from the static type of the member pointer alone, so no GalvoSettings object is
// needed; declval appears only inside decltype and is not evaluated.
T typeOf(const GalvoSettingsKey &k)
{
    return std::visit(
        [](auto member) {
            using V = std::remove_cvref_t<decltype(std::declval<GalvoSettings>().*member)>;
            // The match is on exact types. Whatever is not int32_t, float or bool ends up as
            // String, so a field of a new type, such as double, would disagree with its row until
            // a branch is added here.
            if constexpr (std::is_same_v<V, int32_t>)
                return T::Int;
            else if constexpr (std::is_same_v<V, float>)
                return T::Float;
            else if constexpr (std::is_same_v<V, bool>)
                return T::Bool;
            else
                return T::String;
        },
        k.member);
}

// Stores a value for every key that differs from its default.
void fillEveryKey(LaserDevice &d)
{
    // The loop also stores 1 + 7 = 8 for Laser_Type, so the line that sets it to 0 has to stay
    // after the loop.
    for (const KeyRow &r : kKeys) {
        switch (r.type) {
        // Integers are shifted without looking at the key's range: a port bit of -1 becomes 6, a
        // delay of 100 becomes 107.
        case T::Int: d.setSettingInt(r.key, int32_t(r.value) + 7); break;
        case T::Float: {
            // Another value the key's range holds, so that reading it shows.
            const GalvoSettingsKey &k = *findKey(r.key);
            // If the default already is the upper limit, the clamp gives it back unchanged and the
            // lower limit is used instead. With a default of 1 and a range of -1 to 1, 3.5 is
            // clamped to 1, so -1 is stored. An infinite limit leaves the sum as it is.
            double v = std::clamp(r.value + 2.5, k.low, k.high);
            if (v == r.value)
                v = k.low;
            d.setSettingFloat(r.key, float(v));
            break;
        }
        // Stores the opposite of the default.
        case T::Bool: d.setSettingBool(r.key, r.value == 0); break;
        // Strings are compared by size, so these five characters differ from the empty default's
        // 0.
        case T::String: d.setSettingString(r.key, QStringLiteral("a.cor")); break;
        }
    }
    // This is already the JCZ default, so only the TVK record, which starts with true, can show
    // that the key was read.
    d.setSettingBool("RedLightBlanking", false);
    // Keep the source a CO2 one, so no forced value hides what was read.
    d.setSettingInt("Laser_Type", 0);
}

} // namespace

TEST(GalvoSettings, EveryKeyWithItsTypeDefaultAndReaders)
{
    const GalvoSettings jcz(GalvoKind::JCZ);
    const GalvoSettings tvk(GalvoKind::TVK);
    for (const KeyRow &r : kKeys) {
        const GalvoSettingsKey *k = findKey(r.key);
        // ASSERT rather than EXPECT, because the lines below dereference k.
        ASSERT_NE(k, nullptr) << r.key;
        EXPECT_EQ(typeOf(*k), r.type) << r.key;
        EXPECT_DOUBLE_EQ(fieldValue(jcz, *k), r.value) << r.key;
        EXPECT_DOUBLE_EQ(fieldValue(tvk, *k), r.value) << r.key;
        // Listed in the order of the Who enumerators, so that readBy can be used as the index.
        const int marks[] = {GalvoSettingsKey::Both, GalvoSettingsKey::TVKOnly, GalvoSettingsKey::JCZOnly};
        EXPECT_EQ(k->readBy, marks[r.readBy]) << r.key;
    }
    // Every key of the record is in the list above, plus the blanking key.
    EXPECT_EQ(galvoSettingsKeys().size(), std::size(kKeys) + 1);
    EXPECT_TRUE(tvk.redLightBlanking);
    EXPECT_FALSE(jcz.redLightBlanking);
    EXPECT_FLOAT_EQ(jcz.fieldSize, 100.0f);

    // Without any galvo key the defaults stay (and the forced values agree with them).
    LaserDevice empty;
    empty.width = empty.height = 100.0f;
    // The default Laser_Type is 1, for which PWM is forced on and, with TVK, analog off. These
    // equal the table's defaults of 1 and 0, so the same comparison works after a read.
    for (GalvoKind kind : {GalvoKind::JCZ, GalvoKind::TVK}) {
        GalvoSettings read(kind);
        readGalvoSettings(read, &empty, kind);
        for (const KeyRow &r : kKeys)
            EXPECT_DOUBLE_EQ(fieldValue(read, *findKey(r.key)), r.value) << r.key;
    }
}

TEST(GalvoSettings, EachProtocolReadsOnlyItsOwnKeys)
{
    LaserDevice d;
    fillEveryKey(d);
    for (GalvoKind kind : {GalvoKind::JCZ, GalvoKind::TVK}) {
        GalvoSettings s(kind);
        readGalvoSettings(s, &d, kind);
        for (const KeyRow &r : kKeys) {
            // For a row with a single reader, the two comparisons agree exactly when the protocol
            // is the row's own. A TVK row read as TVK gives false == false, so it is read; a JCZ
            // row read as TVK gives true == false, so it is not.
            const bool reads = r.readBy == Both || (r.readBy == JCZ) == (kind == GalvoKind::JCZ);
            const double v = fieldValue(s, *findKey(r.key));
            // fillEveryKey stored 0 here, so the exact value can be checked instead of just a
            // difference from the default.
            if (std::strcmp(r.key, "Laser_Type") == 0)
                EXPECT_EQ(v, 0);
            else if (reads)
                EXPECT_NE(v, r.value) << r.key << " should be read";
            else
                EXPECT_EQ(v, r.value) << r.key << " should not be read";
        }
        EXPECT_FALSE(s.redLightBlanking);
    }
}

TEST(GalvoSettings, WrongTypesKeepTheValueAndForcedValuesStayInTheCopy)
{
    LaserDevice d;
    d.setSettingFloat("FrameSpeed", 1234.0f);
    // The same record goes through all the reads up to the correction file checks, so a value that
    // is kept can be told from one that is reset.
    GalvoSettings s(GalvoKind::JCZ);
    readGalvoSettings(s, &d, GalvoKind::JCZ);
    EXPECT_FLOAT_EQ(s.frameSpeed, 1234.0f);
    // Replaces the number under the same key with text. The record must hold on to 1234 from the
    // earlier read and not fall back to the default of 4000.
    d.setSettingString("FrameSpeed", QStringLiteral("fast"));
    readGalvoSettings(s, &d, GalvoKind::JCZ);
    // The second read shows that the kept value also survives repeated reads.
    readGalvoSettings(s, &d, GalvoKind::JCZ);
    EXPECT_FLOAT_EQ(s.frameSpeed, 1234.0f);

    // A correction file of an earlier read is forgotten when the key goes.
    d.setSettingString("CorrectionFile", QStringLiteral("/lens.cor"));
    readGalvoSettings(s, &d, GalvoKind::JCZ);
    EXPECT_EQ(s.correctionFile, QStringLiteral("/lens.cor"));
    // A missing correction file key clears the field, unlike the unusable FrameSpeed above, which
    // leaves its field alone.
    d.removeSetting("CorrectionFile");
    readGalvoSettings(s, &d, GalvoKind::JCZ);
    EXPECT_TRUE(s.correctionFile.isEmpty());

    const struct
    {
        GalvoKind kind;
        int laserType;
        bool pwm, analog;
    } cases[] = {
        {GalvoKind::JCZ, 1, true, false}, // fiber: PWM forced on
        {GalvoKind::TVK, 1, true, false}, // fiber: analog forced off
        {GalvoKind::TVK, 2, false, false}, // UV: analog off, PWM as stored
        {GalvoKind::TVK, 0, false, true},  // CO2: both as stored
        {GalvoKind::JCZ, 0, false, false}, // JCZ never reads the analog key
    };
    // Every device stores PWM off and analog on, the reverse of both defaults. So pwm true in a
    // case means forced or left at the default, and analog true means the stored value was read.
    for (const auto &c : cases) {
        LaserDevice dev;
        dev.setSettingInt("Laser_Type", c.laserType);
        dev.setSettingBool("Laser_PWMEnabled", false);
        dev.setSettingBool("Laser_AnalogEnabled", true);
        GalvoSettings copy(c.kind);
        readGalvoSettings(copy, &dev, c.kind);
        EXPECT_EQ(copy.pwmEnabled, c.pwm) << c.laserType;
        EXPECT_EQ(copy.analogEnabled, c.analog) << c.laserType;
        // Starts as the opposite of the expected value, so the check passes only if the getter
        // really writes it. After the PWM check it is false, which again is the opposite of what
        // the analog check expects. Both show that forcing changes the record and leaves the
        // device's settings as they were.
        bool stored = true;
        ASSERT_TRUE(dev.getSettingBool("Laser_PWMEnabled", stored));
        EXPECT_FALSE(stored);
        ASSERT_TRUE(dev.getSettingBool("Laser_AnalogEnabled", stored));
        EXPECT_TRUE(stored);
    }
}

TEST(GalvoSettings, TheFieldSizeComesFromTheBed)
{
    LaserDevice d;
    // The sides differ so that the protocols can be told apart: a 200 by 300 bed gives TVK 200 and
    // JCZ 300.
    d.width = 200.0f;
    d.height = 300.0f;
    GalvoSettings tvk(GalvoKind::TVK), jcz(GalvoKind::JCZ);
    readGalvoSettings(tvk, &d, GalvoKind::TVK);
    readGalvoSettings(jcz, &d, GalvoKind::JCZ);
    EXPECT_FLOAT_EQ(tvk.fieldSize, 200.0f);
    EXPECT_FLOAT_EQ(jcz.fieldSize, 300.0f);
    // Without a device TVK falls back to 100 mm, JCZ keeps what it read.
    readGalvoSettings(tvk, nullptr, GalvoKind::TVK);
    // The record still holds 300 from the read above, which differs from the 100 it was
    // constructed with, so keeping and resetting give different results.
    readGalvoSettings(jcz, nullptr, GalvoKind::JCZ);
    EXPECT_FLOAT_EQ(tvk.fieldSize, 100.0f);
    EXPECT_FLOAT_EQ(jcz.fieldSize, 300.0f);
}

TEST(GalvoSettings, TheRotaryRecordPresetsItsDefaultsAndWritesOnlyKeyedFields)
{
    // The project file's record and the device keys agree on the defaults.
    const GalvoRotaryConfig fresh;
    EXPECT_EQ(fresh.axis, 0);
    EXPECT_FLOAT_EQ(fresh.stepsPerUnit, 5000.0f);
    EXPECT_EQ(fresh.minSpeed, 500);
    EXPECT_EQ(fresh.maxSpeed, 3000);
    EXPECT_EQ(fresh.accelTimeMs, 100);
    EXPECT_EQ(fresh.returnSpeed, 3000);
    EXPECT_EQ(fresh.homeSpeed, 500);
    EXPECT_EQ(fresh.homeTimeout, 10);
    EXPECT_TRUE(fresh.isRotary);
    EXPECT_FALSE(fresh.reverseDirection);
    EXPECT_TRUE(fresh.doReturn);
    EXPECT_FALSE(fresh.doHome);
    EXPECT_FLOAT_EQ(fresh.diameter, 50.0f);
    EXPECT_FLOAT_EQ(fresh.objDiameter, 50.0f);
    EXPECT_TRUE(fresh.isChuck);
    EXPECT_FALSE(fresh.splitByShape);
    EXPECT_FALSE(fresh.runWholeSlice);
    EXPECT_FLOAT_EQ(fresh.splitSize, 5.0f);
    EXPECT_FLOAT_EQ(fresh.splitOverlap, 0.1f);
    EXPECT_FLOAT_EQ(fresh.maxShapeSize, 20.0f);
    EXPECT_FLOAT_EQ(fresh.outputCenter, -1.0f);

    // The 21 fields checked above less homeSpeed, homeTimeout, isRotary and doHome, which have no
    // device key, leave these 17. The order is checked as well as the names.
    const char *keys[] = {"rotaryAxis", "rotarySteps", "rotaryMinSpeed", "rotaryMaxSpeed", "rotaryAccelTime",
                          "rotaryReturnSpeed", "rotaryReverse", "rotaryReturnToStart", "rotaryDiameter",
                          "rotaryObjDiameter", "rotaryIsChuck", "rotarySplitByShape", "rotaryRunWholeSlice",
                          "rotarySplitSize", "rotarySplitOverlap", "rotaryMaxShapeSize", "rotaryOutputCenter"};
    // Must stop the test on a mismatch, because the loop indexes both lists with the same counter.
    ASSERT_EQ(galvoRotaryKeys().size(), std::size(keys));
    for (size_t i = 0; i < std::size(keys); ++i)
        EXPECT_STREQ(galvoRotaryKeys()[i].key, keys[i]);

    EXPECT_FALSE(readGalvoRotary(nullptr, const_cast<GalvoRotaryConfig &>(fresh)));
    LaserDevice d;
    GalvoRotaryConfig c;
    c.enabled = true;
    c.axis = 1;
    c.stepsPerUnit = 1600.0f;
    // This field and doHome have no device key, so the values set here are lost on the way: the
    // read further down yields 500 and false.
    c.homeSpeed = 9;
    c.doHome = true;
    c.isChuck = false;
    c.outputCenter = 12.5f;
    ASSERT_TRUE(writeGalvoRotary(&d, c));
    EXPECT_EQ(d.settings.size(), qsizetype(std::size(keys))); // the four keyless fields are not written
    EXPECT_FALSE(d.settings.contains(QStringLiteral("rotaryMode")));

    // Starts with values that differ from both the defaults and c where it matters, so each check
    // below shows whether the read kept, reset or loaded the field.
    GalvoRotaryConfig back;
    back.enabled = true;  // the project file's, left alone
    back.homeSpeed = 77;  // keyless: back to its default
    back.minSpeed = 1;    // keyed: read
    ASSERT_TRUE(readGalvoRotary(&d, back));
    EXPECT_TRUE(back.enabled);
    EXPECT_EQ(back.homeSpeed, 500);
    EXPECT_FALSE(back.doHome);
    EXPECT_EQ(back.axis, 1);
    EXPECT_FLOAT_EQ(back.stepsPerUnit, 1600.0f);
    // c left minSpeed at its default, and writing stores keyed fields even when they are at their
    // default, so 500 replaces the 1.
    EXPECT_EQ(back.minSpeed, 500);
    EXPECT_FALSE(back.isChuck);
    EXPECT_FLOAT_EQ(back.outputCenter, 12.5f);
}

TEST(GalvoSettings, ExternalAxesUseTheirIndexedKeysAndSetNoDefaults)
{
    const char *order[] = {"Axis",        "Steps",   "MinSpeed", "MaxSpeed",    "AccelTime", "ReturnSpeed",
                           "ReturnToStart", "HomeSpeed", "DoHome", "HomeTimeout", "IsRotary",  "Reverse"};
    ASSERT_EQ(externalAxisKeys().size(), std::size(order));
    for (size_t i = 0; i < std::size(order); ++i)
        EXPECT_STREQ(externalAxisKeys()[i].key, order[i]);

    // Values set by hand, so that a read that filled in defaults would show up in the comparisons
    // below.
    ExternalAxisConfig caller;
    caller.Axis = 3;
    caller.Steps = 200.0f;
    caller.HomeTimeout = 30;
    // A copy to compare with after the refused calls: a failed read must not change the caller's
    // record in part.
    const ExternalAxisConfig untouched = caller;
    LaserDevice d;
    EXPECT_FALSE(readExternalAxis(nullptr, caller, 0));
    // Only the indexes 0 and 1 are accepted, so both neighbours of that range are tried. A refused
    // write must also leave the device without any new setting.
    EXPECT_FALSE(readExternalAxis(&d, caller, 2));
    EXPECT_FALSE(readExternalAxis(&d, caller, -1));
    EXPECT_FALSE(writeExternalAxis(&d, caller, 2));
    EXPECT_EQ(caller, untouched);
    EXPECT_TRUE(d.settings.isEmpty());

    // Missing keys keep the caller's values.
    d.setSettingInt("external1_MaxSpeed", 4000);
    d.setSettingBool("external1_Reverse", true);
    // Only two keys exist for this axis, so Axis stays 3 and HomeTimeout 30. The rotary read
    // differs here: it resets fields it has no key for.
    ASSERT_TRUE(readExternalAxis(&d, caller, 1));
    EXPECT_EQ(caller.Axis, 3);
    EXPECT_EQ(caller.MaxSpeed, 4000);
    EXPECT_TRUE(caller.Reverse);
    EXPECT_EQ(caller.HomeTimeout, 30);

    ExternalAxisConfig full;
    full.Axis = 1;
    full.Steps = 12.5f;
    full.MinSpeed = 100;
    full.MaxSpeed = 900;
    full.AccelTime = 250;
    full.ReturnSpeed = 800;
    full.HomeSpeed = 300;
    full.HomeTimeout = 15;
    full.IsRotary = true;
    full.ReturnToStart = true;
    full.DoHome = true;
    ASSERT_TRUE(writeExternalAxis(&d, full, 0));
    float steps = 0;
    // Reads the raw key to pin the naming, which is "external", the index, an underscore and the
    // name from the key list. A round trip alone would not notice a changed prefix.
    ASSERT_TRUE(d.getSettingFloat("external0_Steps", steps));
    EXPECT_FLOAT_EQ(steps, 12.5f);
    ExternalAxisConfig read;
    // The device still holds the external1 keys, with a MaxSpeed of 4000 against 900 here, so
    // equality also shows that the two axes do not mix.
    ASSERT_TRUE(readExternalAxis(&d, read, 0));
    EXPECT_EQ(read, full);
}

// Every key with a range, below, above and not a number, from a device
// file: the record gets a value the galvo settings dialog could hold, the
// defaults hold too, and the held keys are named. Before, "Galvo_2_Scale" 0
// and "MaxSpeed" 0 came through and a job burnt onto one line, or stood.
TEST(GalvoSettingsKeys, EveryRangedKeyFromAFileIsHeldToTheDialog)
{
    const GalvoSettings fresh;
    // Counts the keys that were really tested, so that the test cannot pass by skipping all of
    // them.
    int ranged = 0;
    for (const GalvoSettingsKey &k : galvoSettingsKeys()) {
        // A key is skipped only if it is open on both sides; one finite limit is enough to be
        // tested.
        if (!std::isfinite(k.low) && !std::isfinite(k.high))
            continue;
        ++ranged;
        SCOPED_TRACE(k.key);
        EXPECT_GE(fieldValue(fresh, k), k.low);
        EXPECT_LE(fieldValue(fresh, k), k.high);
        // Steps outside the range by at least 1, so that a limit of 0 works too: a low of 0 gives
        // -1, a low of 20 gives 10, and a high of 80 gives 160. On an open side the result is
        // infinite.
        const double below = k.low - std::max(std::fabs(k.low) / 2.0, 1.0);
        const double above = k.high + std::max(std::fabs(k.high), 1.0);
        for (const double v : {below, above, std::numeric_limits<double>::quiet_NaN()}) {
            SCOPED_TRACE(v);
            LaserDevice device;
            // Loads the value through the JSON reader instead of a typed setter, since the limits
            // have to hold for what a device file contains.
            device.readJson(QJsonObject{{QStringLiteral("Name"), QStringLiteral("JCZFiber")},
                                        {QStringLiteral("Settings"), QJsonObject{{QLatin1String(k.key), v}}}});
            GalvoSettings s;
            QStringList held;
            // The protocol has to be one that reads the key, or the value would stay at its
            // default and the range checks would prove nothing.
            readGalvoSettings(s, &device, k.readBy == GalvoSettingsKey::TVKOnly ? GalvoKind::TVK : GalvoKind::JCZ,
                              &held);
            // Compared as the record holds it: 0.01 as a float is the box's 0.01.
            const double loaded = fieldValue(s, k);
            // Float limits are rounded to float before comparing: 0.01 as a float is about
            // 0.0099999998, which is less than the double 0.01 and would fail the lower check.
            const bool isFloat = typeOf(k) == T::Float;
            EXPECT_GE(loaded, isFloat ? double(float(k.low)) : k.low);
            EXPECT_LE(loaded, isFloat ? double(float(k.high)) : k.high);
            // NaN and the infinite value of an open side are left out, because they are not
            // reported as held. For the rest the list must contain this key alone, so no other key
            // may be reported.
            if (std::isfinite(v)) {
                EXPECT_EQ(held, QStringList{QLatin1String(k.key)});
            }
        }
    }
    EXPECT_GT(ranged, 0);
}

// An axis sign from a device file is -1 or +1 for both protocols: a clearly
// signed value takes its side, 0 and what is no finite number the default
// +1 (a JSON value holds no NaN or infinity: it is no number, so unnamed);
// a changed one is named. Before, 0 and 0.3 stood (0 folds the axis).
TEST(GalvoSettingsKeys, AnAxisSignIsMinusOneOrPlusOne)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double stored;
        float sign;
        bool named;
    } cases[] = {
        {-1.0, -1.0f, false}, {1.0, 1.0f, false},  {0.0, 1.0f, true},   {0.3, 1.0f, true},
        {-0.3, -1.0f, true},  {-7.0, -1.0f, true}, {250.0, 1.0f, true}, {std::nan(""), 1.0f, false},
        {inf, 1.0f, false},   {-inf, 1.0f, false},
    };
    for (const auto &c : cases) {
        for (const GalvoKind kind : {GalvoKind::JCZ, GalvoKind::TVK}) {
            SCOPED_TRACE(c.stored);
            LaserDevice device;
            // Put straight into the settings as a double, without going through setSettingFloat,
            // so the reader meets the value as listed.
            device.settings.insert(QStringLiteral("Galvo_1_Sign"), c.stored);
            device.settings.insert(QStringLiteral("Galvo_2_Sign"), c.stored);
            GalvoSettings s(kind);
            QStringList held;
            readGalvoSettings(s, &device, kind, &held);
            // An exact comparison is fine here, since -1 and 1 have exact float values.
            EXPECT_EQ(s.galvo1Sign, c.sign);
            EXPECT_EQ(s.galvo2Sign, c.sign);
            // The comparison of the lists includes their order, so the first axis has to be
            // reported before the second.
            const QStringList both{QStringLiteral("Galvo_1_Sign"), QStringLiteral("Galvo_2_Sign")};
            EXPECT_EQ(held, c.named ? both : QStringList());
        }
    }
}
