// The DSP controllers' machine-settings rows: counts per family and model,
// the model-dependent rows, keys and the field-key bit rule, and spot checks
// of labels, limits and choices.

#include "CoreGui/laser/controllersetting.h"
#include "CoreGui/laser/dsp/dspsettings.h"
#include "CoreGui/laser/dsp/protocol_ruida.h"
#include "CoreGui/laser/dsp/protocol_topwisdom.h"
#include "CoreGui/laser/dsp/protocol_trocen.h"
#include "CoreGui/laser/protocol_stubs.h"

#include <gtest/gtest.h>

#include <QSet>

#include <memory>

namespace {

using T = ControllerSettingType;

// The list comes back by value, so it outlives the protocol, which is deleted on return.
QList<ControllerSetting> ruidaRows(int model)
{
    std::unique_ptr<Protocol> p(createProtocol_Ruida());
    // The factory hands back the base class, and the model is a field of the Ruida class, so the
    // cast is needed to reach it. It holds only because this pointer came from
    // createProtocol_Ruida. The model has to be set before the layout call, since the rows chosen
    // there depend on it.
    static_cast<Protocol_Ruida *>(p.get())->model = model;
    QList<ControllerSetting> rows;
    p->machineSettingsLayout(rows);
    return rows;
}

// Works for any family through its factory function. No model is set, so the rows are those a
// newly created protocol gives.
QList<ControllerSetting> familyRows(Protocol *(*factory)())
{
    std::unique_ptr<Protocol> p(factory());
    QList<ControllerSetting> rows;
    p->machineSettingsLayout(rows);
    return rows;
}

// Returns the first row with this exact label, or null when there is none. The pointer leads into
// the caller's list, so that list must be a named variable that outlives it and is not changed
// meanwhile. Labels can repeat within a list, so a row that is not the first of its name has to be
// reached by position instead.
const ControllerSetting *find(const QList<ControllerSetting> &rows, const char *label)
{
    for (const ControllerSetting &s : rows)
        if (s.name == QLatin1String(label))
            return &s;
    return nullptr;
}

// Turns the choices into texts such as "0=Low", in list order, so that one list comparison checks
// values, wording and order together.
QStringList optionTexts(const ControllerSetting &s)
{
    QStringList t;
    for (const ControllerSettingOption &o : s.options)
        t << QString::number(o.value) + QLatin1Char('=') + o.text;
    return t;
}

} // namespace

// The totals include the group heading rows. The larger ones are sums: 118 common rows plus the 14
// labels listed in the next test make 132, and "Tube 2 Type" makes 133 for RDC6445G_AEON. A row
// added for all Ruida models therefore shifts every number here, and the 118 used as a threshold
// below.
TEST(DspSettings, RowCountsPerFamilyAndModel)
{
    const struct
    {
        int model;
        qsizetype rows;
    } ruida[] = {{RDLC220, 118}, {RDLC320, 118}, {RDC644XG, 118}, {RDC644XG_LY, 118}, {RDC5121, 118},
                 {KT332N, 118},  {RDC658XG, 132}, {RDC6445G, 132}, {RDC6640_Y_Cloud, 132},
                 {RDC6445S, 132}, {RDC6445H, 132}, {RDC8445S, 132}, {RDC6445G_AEON, 133}};
    for (const auto &c : ruida) {
        EXPECT_EQ(ruidaRows(c.model).size(), c.rows) << "model " << c.model;
        // Ties the class test to the row count: a model must count as RDC6445 class exactly when
        // it has more than the common 118 rows.
        EXPECT_EQ(isRdc6445Class(c.model), c.rows > 118) << "model " << c.model;
    }
    EXPECT_EQ(familyRows(&createProtocol_Topwisdom).size(), 85);
    EXPECT_EQ(familyRows(&createProtocol_Trocen).size(), 59);
    // A fresh Ruida protocol has not identified its controller: no extra rows.
    EXPECT_EQ(familyRows(&createProtocol_Ruida).size(), 118);
}

// Compares three models: one with all the extra rows, one without "Tube 2 Type" and one with the
// common rows only. It checks first which rows exist, then where they stand.
TEST(DspSettings, RuidaModelRowsFollowTheModel)
{
    const char *const wideOnly[] = {"X Axis docking position (mm)", "Y Axis docking position (mm)",
                                    "Z Axis docking position (mm)", "Reset delay (ms)",
                                    "Status on delay (ms)", "Status off delay (ms)", "Finish delay (ms)",
                                    "Focus Enabled", "Z Axis return to docking", "Air Assist Mode",
                                    "Z Home Speed (mm/sec)", "Z Work Speed (mm/sec)",
                                    "U Home Speed (mm/sec)", "U Work Speed (mm/sec)"};
    // Kept as named lists because find returns pointers into them and the position checks below
    // index them again.
    const QList<ControllerSetting> m18 = ruidaRows(RDC6445G_AEON), m13 = ruidaRows(RDC6445G),
                                   m5 = ruidaRows(RDC644XG);
    for (const char *label : wideOnly) {
        EXPECT_NE(find(m18, label), nullptr) << label;
        EXPECT_NE(find(m13, label), nullptr) << label;
        EXPECT_EQ(find(m5, label), nullptr) << label;
    }
    EXPECT_NE(find(m18, "Tube 2 Type"), nullptr);
    EXPECT_EQ(find(m13, "Tube 2 Type"), nullptr);
    EXPECT_EQ(find(m5, "Tube 2 Type"), nullptr);

    const QStringList three = {"0=Absolute Origin", "1=No Return", "2=Origin"};
    EXPECT_EQ(optionTexts(*find(m5, "Return Position")), three);
    // The wider model must keep the three common choices with their values and add the fourth at
    // the end.
    EXPECT_EQ(optionTexts(*find(m13, "Return Position")), three + QStringList{"3=Docking point"});

    // The Z and U speeds close their axis blocks, just before the next group.
    const qsizetype z = m13.indexOf(*find(m13, "Z Work Speed (mm/sec)"));
    EXPECT_EQ(m13[z + 1].name, QStringLiteral("U Axis Settings"));
    // Two rows before "Z Work Speed (mm/sec)" is the last row of the common Z block, which leaves
    // room for exactly one row between them. Looking up "Home offset (mm)" by label would not do,
    // as find stops at the first row of that name.
    EXPECT_EQ(m13[z - 2].name, QStringLiteral("Home offset (mm)"));
    const qsizetype u = m13.indexOf(*find(m13, "U Work Speed (mm/sec)"));
    EXPECT_EQ(m13[u + 1].name, QStringLiteral("Laser Settings"));
    // "Tube 2 Type" follows "Tube Type"; the docking rows follow the wireless ones.
    EXPECT_EQ(m18[m18.indexOf(*find(m18, "Tube Type")) + 1].name, QStringLiteral("Tube 2 Type"));
    EXPECT_EQ(m13[m13.indexOf(*find(m13, "Wireless panel speed slow (mm/sec)")) + 1].name,
              QStringLiteral("X Axis docking position (mm)"));
    EXPECT_EQ(m13[m13.indexOf(*find(m13, "Air Assist Mode")) + 1].name, QStringLiteral("Engraving Mode"));
}

// Checks the order of the headings and the rules each row must keep by its type. Headings carry 0,
// -1 or -2 as key, while every other row needs a key above zero, so the sign alone tells that a
// key cannot be a heading's.
TEST(DspSettings, GroupRowsAndTheirKeys)
{
    const struct
    {
        const char *family;
        QList<ControllerSetting> rows;
        // Title and key are joined, so "X Axis Settings:-1" fails if either the wording, the key
        // or the place in the order changes.
        QStringList groups; // title:key in list order
    } cases[] = {
        {"Ruida", ruidaRows(RDC644XG),
         {"Cut Parameters:0", "Engraving Parameters:0", "Rotary Parameters:0", "Miscellaneous:0",
          "Vendor Settings:-2", "X Axis Settings:-1", "Y Axis Settings:-1", "Z Axis Settings:-1",
          "U Axis Settings:-1", "Laser Settings:-1"}},
        {"TopWisdom", familyRows(&createProtocol_Topwisdom),
         {"User Settings:0", "Rotary Settings:0", "Manufacturer Settings:-2", "X Axis Settings:-1",
          "Y Axis Settings:-1", "Z Axis Settings:-1", "U Axis Settings:-1", "V Axis Settings:-1",
          "Laser Settings:-1"}},
        {"Trocen", familyRows(&createProtocol_Trocen),
         {"User Settings:0", "Manufacturer Settings:-2", "X Axis Settings:-1", "Y Axis Settings:-1",
          "Z Axis Settings:-1", "U Axis Settings:-1"}},
    };
    for (const auto &c : cases) {
        QStringList groups;
        for (const ControllerSetting &s : c.rows) {
            if (s.type == T::Group)
                groups << s.name + QLatin1Char(':') + QString::number(s.key);
            else
                EXPECT_GT(s.key, 0) << c.family << " " << s.name.toStdString();
            // Only Enum rows carry choices; only numbers carry limits.
            EXPECT_EQ(s.type == T::Enum, !s.options.isEmpty()) << s.name.toStdString();
            // Flags, choices and headings must leave the numeric fields at exactly zero.
            if (s.type != T::Int && s.type != T::Double) {
                EXPECT_EQ(s.minimum, 0.0) << s.name.toStdString();
                EXPECT_EQ(s.maximum, 0.0) << s.name.toStdString();
                EXPECT_EQ(s.decimals, 0u) << s.name.toStdString();
            }
        }
        EXPECT_EQ(groups, c.groups) << c.family;
        // A list has to open with a heading, so that no setting stands before the first group.
        EXPECT_EQ(c.rows.first().type, T::Group) << c.family;
    }
}

TEST(DspSettings, KeysAreUniqueButTopWisdomShowsRegister522Twice)
{
    // The RDC6445G_AEON list is used for Ruida because it has the most rows, so the
    // model-dependent keys are checked against the common ones too.
    for (const QList<ControllerSetting> &rows : {ruidaRows(RDC6445G_AEON), familyRows(&createProtocol_Trocen)}) {
        QSet<int32_t> keys;
        for (const ControllerSetting &s : rows) {
            // Headings share keys such as -1, so they have to stay out of the uniqueness check.
            if (s.type == T::Group)
                continue;
            EXPECT_FALSE(keys.contains(s.key)) << s.name.toStdString();
            keys.insert(s.key);
        }
    }
    const QList<ControllerSetting> tw = familyRows(&createProtocol_Topwisdom);
    QSet<int32_t> keys;
    QStringList twice;
    for (const ControllerSetting &s : tw) {
        if (s.type == T::Group)
            continue;
        // The label noted is that of the later row with a key already seen. "Idle acceleration
        // (mm/s^2)" comes first and takes 522, so only "Pulse time (ms)", the last row, ends up in
        // the list.
        if (keys.contains(s.key))
            twice << s.name;
        keys.insert(s.key);
    }
    EXPECT_EQ(twice, QStringList{QStringLiteral("Pulse time (ms)")});
    EXPECT_EQ(find(tw, "Idle acceleration (mm/s^2)")->key, 522);
    EXPECT_EQ(find(tw, "Pulse time (ms)")->key, 522);
}

// A field key holds the register in its upper part and a selector in the low 16 bits. For the axis
// registers 32, 48, 64 and 80 the selector is the bit number less 7: mask 0x8000 is bit 15, which
// gives 8, and with register 48 (0x30) the key is 0x300008.
TEST(DspSettings, RuidaAxisFlagsUseBitNumbers)
{
    const QList<ControllerSetting> rows = ruidaRows(RDC644XG);
    // Y's block is the second; its first row is "Enable Homing".
    const qsizetype y = rows.indexOf(*find(rows, "Y Axis Settings"));
    EXPECT_EQ(rows[y + 1].name, QStringLiteral("Enable Homing"));
    EXPECT_EQ(rows[y + 1].key, 0x300008);
    EXPECT_EQ(ruidaFieldMask(0x300008), 0x8000u);

    const struct
    {
        int32_t reg;
        uint32_t mask;
        int32_t key;
    } keys[] = {{32, 0x8000, 0x200008}, {48, 0x4000, 0x300007}, {64, 0x1000, 0x400005},
                {80, 0x0800, 0x500004}, {32, 0x0400, 0x200003}, {80, 0x0200, 0x500002},
                // Outside the axis registers the selector is the mask.
                {16, 0x0400, 0x100400}, {4, 0x0200, 0x40200}, {783, 0x600, 0x030F0600}};
    // Both directions are checked, so each key must lead back to the very mask it was built from.
    // For register 783 (0x30F) the two-bit mask 0x600 is kept unchanged, giving 0x030F0600.
    for (const auto &k : keys) {
        EXPECT_EQ(ruidaFieldKey(k.reg, k.mask), k.key) << k.reg << " " << k.mask;
        EXPECT_EQ(ruidaFieldMask(k.key), k.mask) << k.key;
    }
    EXPECT_EQ(find(rows, "Engraving Mode")->key, 0x100400);
    // Register keys stand for the whole register.
    EXPECT_EQ(ruidaFieldMask(512), 0u);
}

// Each entry pins a row by position as well as by content, so inserting or moving a row breaks the
// entries behind it, or those before it when they count from the end.
TEST(DspSettings, SpotChecksOfLabelsLimitsAndChoices)
{
    const struct
    {
        const char *family;
        int index; // from the end when negative
        const char *label;
        // Flag and choice keys are written as register << 16 | selector. The TopWisdom and Trocen
        // entries use the plain mask even for axis registers: 32 << 16 | 0x4000 is 0x204000,
        // unlike the bit numbers Ruida uses there.
        int32_t key;
        T type;
        double minimum, maximum;
        uint32_t decimals;
    } rows[] = {
        {"Ruida", 1, "Idle speed (mm/s)", 5, T::Double, 0, 1000, 3},
        {"Ruida", 7, "Accel factor % (0 to 200)", 538, T::Int, 0, 200, 0},
        {"Ruida", 16, "Facula Size (50 - 99%)", 11, T::Double, 50, 99, 3},
        {"Ruida", 19, "Enable Rotary", 550 << 16 | 1, T::Bool, 0, 0, 0},
        {"Ruida", 20, "Pulses per rotation", 543, T::Double, 0, 100000000, 3},
        {"Ruida", 24, "X Axis Backlash (mm)", 43, T::Double, -1000, 1000, 3},
        {"Ruida", 25, "Y Axis Backlash (mm)", 59, T::Double, -1000, 1000, 3},
        {"Ruida", 38, "Enable door open protect", 4 << 16 | 1, T::Bool, 0, 0, 0},
        {"Ruida", 46, "Step length (um)", 33, T::Double, 0, 10000, 6},
        {"Ruida", 50, "Max travel (mm)", 38, T::Double, 0, 1000000, 6},
        {"Ruida", 102, "Home offset (mm)", 90, T::Double, 0, 1000000, 3},
        {"Ruida", -1, "Laser 2 pre-ignition percent (%)", 29, T::Int, 0, 100, 0},
        {"Ruida", -8, "Laser 1 frequency (hz)", 17, T::Int, 0, 100000, 0},
        {"TopWisdom", 1, "Key speed (mm/s)", 536, T::Double, 0, 1000, 3},
        {"TopWisdom", 6, "Speed rate (0.1 to 5.0)", 530, T::Double, 0.1, 5, 2},
        {"TopWisdom", 7, "Back speed (mm/s)", 518, T::Int, 1, 100, 0},
        {"TopWisdom", 13, "Reference resolution", 11, T::Double, 0, 1000000, 8},
        {"TopWisdom", 17, "X Pulse Edge", 32 << 16 | 0x4000, T::Enum, 0, 0, 0},
        {"TopWisdom", 18, "X Limit Enabled", 32 << 16 | 0x2000, T::Bool, 0, 0, 0},
        {"TopWisdom", 22, "X Step length (um)", 33, T::Double, 0, 1000, 6},
        {"TopWisdom", 27, "X Max Jerk (mm/sec^3)", 40, T::Double, 0, 100000, 3},
        {"TopWisdom", 75, "V Max Jerk (mm/sec^3)", 104, T::Double, 0, 100000, 3},
        {"TopWisdom", -3, "Door Protect Enable", 4 << 16 | 1, T::Bool, 0, 0, 0},
        {"TopWisdom", -2, "Water Protect Enable", 4 << 16 | 4, T::Bool, 0, 0, 0},
        {"TopWisdom", -1, "Pulse time (ms)", 522, T::Double, 0, 5000, 3},
        {"Trocen", 9, "Speed factor", 530, T::Double, 0.1, 5, 1},
        {"Trocen", 17, "Frame cut speed (mm/s)", 1403, T::Double, 0.1, 1000, 3},
        {"Trocen", 20, "X Pulse Edge", 32 << 16 | 0x2000, T::Enum, 0, 0, 0},
        {"Trocen", 23, "X Homing Direction", 32 << 16 | 0x0200, T::Enum, 0, 0, 0},
        {"Trocen", -5, "U Step length (um)", 81, T::Double, 0, 1000, 6},
        {"Trocen", -3, "U Start Speed (mm/sec)", 84, T::Double, 0, 1000, 3},
        {"Trocen", -1, "U Range (mm)", 86, T::Double, 0, 10000, 3},
    };
    // The order here must match the index chosen from the family name below: Ruida 0, TopWisdom 1,
    // and any other name 2. Ruida is taken with the common 118 rows, on which its positions rest.
    const QList<ControllerSetting> lists[] = {ruidaRows(RDC644XG), familyRows(&createProtocol_Topwisdom),
                                              familyRows(&createProtocol_Trocen)};
    for (const auto &r : rows) {
        const QString family = QString::fromLatin1(r.family);
        const QList<ControllerSetting> &list =
            lists[family == QLatin1String("Ruida") ? 0 : family == QLatin1String("TopWisdom") ? 1 : 2];
        // A negative index counts back from the end: -1 in the 118-row Ruida list is row 117, and
        // -8 is row 110.
        const ControllerSetting &s = list[r.index >= 0 ? r.index : list.size() + r.index];
        // Adds the label to every failure in this pass, since the checks below do not name the row
        // themselves.
        SCOPED_TRACE(r.label);
        EXPECT_EQ(s.name, QString::fromLatin1(r.label));
        EXPECT_EQ(s.key, r.key);
        EXPECT_EQ(s.type, r.type);
        EXPECT_EQ(s.minimum, r.minimum);
        EXPECT_EQ(s.maximum, r.maximum);
        EXPECT_EQ(s.decimals, r.decimals);
    }
}

// Choice values follow no single rule. TopWisdom's "Machine Mode (rotary, etc)" and "Tube Type"
// use values already in place under the mask, such as 32, 48 and 64 within 0x70. Ruida's "Tube 2
// Type" counts 0, 1, 2 although its mask is 0xC, and the two-way choices use 0 and 1 whatever
// their mask.
TEST(DspSettings, ChoicesCarryTheControllerFieldValues)
{
    const QList<ControllerSetting> ruida = ruidaRows(RDC6445G_AEON);
    const QList<ControllerSetting> tw = familyRows(&createProtocol_Topwisdom);
    const QList<ControllerSetting> trocen = familyRows(&createProtocol_Trocen);
    const QStringList tubes = {"0=Glass Tube", "1=RF (no pre-ignition)", "2=RF (with pre-ignition)"};
    const QStringList negPos = {"0=Negative", "1=Positive"};
    const struct
    {
        // Points at one of the three lists above, which must stay alive and unchanged while the
        // cases are used.
        const QList<ControllerSetting> *rows;
        const char *label;
        int32_t key;
        QStringList options;
    } cases[] = {
        {&ruida, "Tube Type", 16 << 16 | 0x3, tubes},
        {&ruida, "Tube 2 Type", 16 << 16 | 0xC, tubes},
        {&ruida, "Air Assist Mode", 783 << 16 | 0x600, {"0=On/off with laser", "1=On/off by layer"}},
        {&ruida, "Engraving Mode", 16 << 16 | 0x400, {"0=Common Mode", "1=Special Mode"}},
        {&ruida, "Laser 1 Output Signal", 4 << 16 | 0x200, {"0=Low", "1=High"}},
        {&ruida, "Laser 2 Output Signal", 4 << 16 | 0x400, {"0=Low", "1=High"}},
        {&tw, "Machine Mode (rotary, etc)", 1 << 16 | 0x70,
         {"0=Normal", "32=Rotary mode", "48=Metal cutting", "64=Rotating knife"}},
        {&tw, "Tube Type", 16 << 16 | 0x18, {"0=Glass Tube", "8=Coherent", "16=RF"}},
        {&tw, "PWM polarity", 22 << 16 | 0x1, negPos},
        {&tw, "V Limit Switch Polarity", 96 << 16 | 0x200, negPos},
        {&tw, "Y Pulse Edge", 48 << 16 | 0x4000, {"0=Falling Edge", "1=Rising Edge"}},
        {&trocen, "Z Keypad Direction", 64 << 16 | 0x1000, negPos},
        {&trocen, "U Limit Switch Polarity", 80 << 16 | 0x400, negPos},
    };
    for (const auto &c : cases) {
        const ControllerSetting *s = find(*c.rows, c.label);
        // An ASSERT rather than an EXPECT, because the lines below follow the pointer. A missing
        // label ends the whole test here.
        ASSERT_NE(s, nullptr) << c.label;
        EXPECT_EQ(s->key, c.key) << c.label;
        EXPECT_EQ(s->type, T::Enum) << c.label;
        EXPECT_EQ(optionTexts(*s), c.options) << c.label;
    }
}

// A layout call must replace what the list held, so that a caller can reuse one list without old
// rows staying in it.
TEST(DspSettings, EveryCallClearsTheListFirst)
{
    std::unique_ptr<Protocol> p(createProtocol_Topwisdom());
    QList<ControllerSetting> first, second;
    // Gives the second list a row that the first lacks. The two can only be equal afterwards if
    // the call removed it.
    second.append(makeFlagSetting(7, QStringLiteral("stale"), T::Bool));
    p->machineSettingsLayout(first);
    p->machineSettingsLayout(second);
    EXPECT_EQ(first, second);
    // Filling the same list again from the same protocol must give the same rows once, not doubled
    // or changed by the earlier calls.
    p->machineSettingsLayout(second);
    EXPECT_EQ(first, second);

    // Families without a settings page leave the caller's list alone.
    PlaceholderProtocol bare(QStringLiteral("bare"));
    // Starts with one row so that a call that cleared the list would show as size 0, and one that
    // added rows as more than 1.
    QList<ControllerSetting> kept{makeFlagSetting(7, QStringLiteral("kept"), T::Bool)};
    bare.machineSettingsLayout(kept);
    EXPECT_EQ(kept.size(), 1);
}
