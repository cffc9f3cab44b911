// DSP controller settings against the fake controller: the register lists
// read, the values decoded for the editor, edits encoded, merged and written
// in order, refused edits that send nothing, and the small exchanges (the
// simulation figures, the user origin, the Trocen origin mode and the
// scanning-offset table).

#include "CoreGui/laser/dsp/dspprogress.h"
#include "CoreGui/laser/dsp/dspsettings.h"
#include "CoreGui/laser/dsp/dspsettingscodec.h"
#include "CoreGui/laser/dsp/protocol_ruida.h"
#include "CoreGui/laser/dsp/protocol_topwisdom.h"
#include "CoreGui/laser/dsp/protocol_trocen.h"
#include "CoreGui/laser/machinesettingvalues.h"
#include "model/document/scanoffset.h"
#include "app/core/point2.h"
#include "tests/CoreGui/laser/dsp/dspcontrolrig.h"
#include "fakes/dsp/fakedsp.h"
#include "job/joboptions.h"
#include "job/sim/simsettings.h"

#include <gtest/gtest.h>

namespace {

using dsptest::bytes;
using dsptest::kSerial;
using dsptest::kShortWaitMs;
using dsptest::kUdp;
using Writes = QList<QPair<uint16_t, int32_t>>;

struct RuidaRig : dsptest::RuidaRig
{
    using dsptest::RuidaRig::RuidaRig;
    // The registers asked for from the first settings register (5) on;
    // detection asks before it.
    QList<uint16_t> requested() const
    {
        QList<uint16_t> out;
        for (const QByteArray &p : core.packets) {
            if (p.size() != 4 || uint8_t(p[0]) != 0xDA || p[1] != 0)
                continue;
            const uint16_t r = uint16_t(uint8_t(p[2]) << 8 | uint8_t(p[3]));
            if (r == 5 || !out.isEmpty())
                out << r;
        }
        return out;
    }
};

// Records the progress window's label and closings.
struct Window : DspProgress
{
    explicit Window(QStringList &log) : log(log) {}
    void open(int maximum, const QString &label, bool, int delay) override
    {
        log << QStringLiteral("%1 %2 %3").arg(label).arg(maximum).arg(delay);
    }
    void setValue(int) override {}
    void setLabel(const QString &) override {}
    bool cancelled() const override { return false; }
    void close() override { log << QStringLiteral("close"); }
    QStringList &log;
};

struct WindowGuard
{
    WindowGuard() { setDspProgressFactory([this] { return std::make_unique<Window>(log); }); }
    ~WindowGuard() { setDspProgressFactory({}); }
    QStringList log;
};

} // namespace

TEST(DspRuidaSettings, ReadListsByModelAndAFailedRegisterLeavesTheMapAlone)
{
    WindowGuard window;
    RuidaRig plain;
    plain.core.registers[512] = 0xC000;
    plain.core.registers[17] = -1; // groups 0F 7F 7F 7F 7F
    plain.core.registers[11] = 125;
    plain.core.registers[32] = 0x8000 | 0x100;
    MachineSettingValues values;
    ASSERT_TRUE(plain.protocol.readMachineSettings(values));
    const QList<uint16_t> asked = plain.requested();
    ASSERT_EQ(asked.size(), 78);
    EXPECT_EQ(asked.first(), 5);
    EXPECT_EQ(asked.last(), 29);
    EXPECT_EQ(window.log, QStringList({"Reading controller settings... 78 100", "close"}));
    EXPECT_EQ(values.values.value(512).toInt(), 3);
    EXPECT_EQ(values.values.value(17).toInt(), -1);
    EXPECT_DOUBLE_EQ(values.values.value(11).toDouble(), 12.5);
    EXPECT_TRUE(values.values.value(ruidaFieldKey(32, 0x8000)).toBool());
    EXPECT_TRUE(values.values.value(ruidaFieldKey(32, 0x100)).toBool());
    EXPECT_FALSE(values.values.value(ruidaFieldKey(32, 0x200)).toBool());
    EXPECT_EQ(values.values.value(32).toInt(), 0x8100);

    RuidaRig wide(0x7210); // a 6445-class model
    ASSERT_TRUE(wide.protocol.readMachineSettings(values));
    EXPECT_EQ(wide.requested().size(), 90);
    EXPECT_EQ(wide.requested().last(), 579);

    RuidaRig broken;
    broken.core.missingRegisters = {40};
    values.values = {{1, 2}};
    EXPECT_FALSE(broken.protocol.readMachineSettings(values));
    EXPECT_EQ(values.values, (QMap<int32_t, QVariant>{{1, 2}}));
    EXPECT_EQ(broken.requested().last(), 40);
}

TEST(DspRuidaSettings, EditsEncodeMergeAndCloseWith519And523)
{
    RuidaRig rig;
    MachineSettingValues edit;
    // Only X's "Enable Homing": the register as last read comes along.
    edit.values = {{32, 0x0101}, {ruidaFieldKey(32, 0x8000), true}, {512, 1}, {11, 12.5}, {35, 1.0019},
                   {17, 0x7FFFFFFF}, {36, -1.0019}};
    ASSERT_TRUE(rig.protocol.writeMachineSettings(edit));
    EXPECT_EQ(rig.core.writes, (Writes{{11, 125}, {17, 0x7FFFFFFF}, {35, 1001}, {36, -1001}, {512, 0x4000},
                                       {32, 0x8101}, {519, 0}, {523, 0}}));
    EXPECT_EQ(rig.core.badRepeats, 0);
    const QByteArray big = bytes({0xDA, 0x01, 0x00, 17, 0x07, 0x7F, 0x7F, 0x7F, 0x7F});
    EXPECT_TRUE(rig.core.packets.contains(big + big.mid(4)));

    // Refused before anything is sent: a field without its register, a
    // value past its register, a choice past its bits.
    const QMap<int32_t, QVariant> refused[] = {
        {{ruidaFieldKey(4, 0x1), true}},
        {{33, 10000.0}}, // micrometre step length × 1000000
        {{5, 1e300}},
        {{512, -1}},
        {{16, 0}, {controllerFieldKey(16, 0x3), 4}},
    };
    for (const auto &changes : refused) {
        RuidaRig r;
        MachineSettingValues v;
        v.values = changes;
        EXPECT_FALSE(r.protocol.writeMachineSettings(v)) << changes.firstKey();
        EXPECT_TRUE(r.core.writes.isEmpty());
        EXPECT_TRUE(r.core.packets.isEmpty());
    }
}

TEST(DspRuidaSettings, SimulationFiguresFromTheSettings)
{
    RuidaRig rig;
    for (auto [r, v] : std::initializer_list<std::pair<int, int32_t>>{
             {35, 600000}, {51, 500000}, {5, 300000}, {514, 4000000}, {37, 3000000}, {53, 5000000},
             {538, 50}, {549, 2000000}, {565, 6000000}})
        rig.core.registers[uint16_t(r)] = v;
    SimSettings sim;
    sim.globalFactor = 3.0f;
    ASSERT_TRUE(rig.protocol.readSimParams(sim));
    EXPECT_FLOAT_EQ(sim.maxSpeedX, 600.0f);
    EXPECT_FLOAT_EQ(sim.rapidSpeed, 300.0f);
    EXPECT_FLOAT_EQ(sim.maxAccelX, 1500.0f); // min(4000, 3000) × 0.5
    EXPECT_FLOAT_EQ(sim.maxAccelY, 2000.0f);
    EXPECT_FLOAT_EQ(sim.maxAccelZ, SimSettings().maxAccelZ * 0.5f);
    EXPECT_FLOAT_EQ(sim.scanAccelX, 0.925f * 2000.0f);
    EXPECT_FLOAT_EQ(sim.scanAccelY, 0.925f * 5000.0f);
    EXPECT_FLOAT_EQ(sim.globalFactor, 1.0f);
}

TEST(DspRuidaSettings, UserOriginAndScanningOffsets)
{
    RuidaRig rig;
    rig.core.registers[1060] = 12500;
    rig.core.registers[1076] = -3000;
    Point2 origin;
    ASSERT_TRUE(rig.protocol.userOrigin(origin));
    EXPECT_FLOAT_EQ(origin.x, 12.5f);
    EXPECT_FLOAT_EQ(origin.y, -3.0f);

    QList<ScanOffset> table;
    for (int i = 0; i < 20; ++i)
        table.append({float(100 + i), 0.5f, -0.25f});
    ASSERT_TRUE(rig.protocol.writeScanOffsets(table));
    const Writes &w = rig.core.writes;
    ASSERT_EQ(w.size(), 1 + 32 + 2);
    EXPECT_EQ(w[0], (QPair<uint16_t, int32_t>(1348, int32_t(0x77885510))));
    EXPECT_EQ(w[1], (QPair<uint16_t, int32_t>(1349, 100000)));
    EXPECT_EQ(w[2], (QPair<uint16_t, int32_t>(1365, int32_t(500u << 16 | 0xFF06u))));
    EXPECT_EQ(w[31], (QPair<uint16_t, int32_t>(1364, 115000)));
    EXPECT_EQ(w[33].first, 519);
    EXPECT_EQ(w[34].first, 523);

    // An offset past what the 16-bit half holds sends nothing.
    RuidaRig far;
    EXPECT_FALSE(far.protocol.writeScanOffsets({{100.0f, 40.0f, 0.0f}}));
    EXPECT_TRUE(far.core.packets.isEmpty());
}

namespace {

template <class P> struct XorRig
{
    XorRig(DspFamily family, int type) : core(family), link(core, type)
    {
        protocol.setConnection(&link);
        protocol.ackWaitMs = kShortWaitMs;
    }
    FakeDspCore core;
    FakeDspConnection link;
    P protocol;
};

} // namespace

TEST(DspTopwisdomSettings, BatchReadFieldsAndOnePacketWrite)
{
    WindowGuard window;
    XorRig<Protocol_Topwisdom> rig(DspFamily::Topwisdom, kUdp);
    rig.core.registers[16] = 0x1F;
    rig.core.registers[11] = int32_t(0xF0000000u);
    rig.core.registers[530] = 1234;
    rig.core.missingRegisters = {535};
    MachineSettingValues values;
    ASSERT_TRUE(rig.protocol.readMachineSettings(values));
    EXPECT_EQ(rig.link.writes().first().size(), 238);
    EXPECT_EQ(window.log, QStringList({"Reading controller settings... 3 200", "close"}));
    EXPECT_FALSE(values.values.contains(535)); // not shown
    EXPECT_TRUE(values.values.contains(1060));
    EXPECT_DOUBLE_EQ(values.values.value(11).toDouble(), 4026531840.0 / 100000000.0);
    EXPECT_DOUBLE_EQ(values.values.value(530).toDouble(), 12.34);
    EXPECT_EQ(values.values.value(controllerFieldKey(16, 0x18)).toInt(), 0x18);

    // Writes go over the serial link, one packet with the groups twice.
    XorRig<Protocol_Topwisdom> w(DspFamily::Topwisdom, kSerial);
    w.core.registers[4] = 0x4;
    MachineSettingValues edit;
    edit.values = {{16, 0x1F}, {controllerFieldKey(16, 0x18), 16}, {4, 0x5}, {controllerFieldKey(4, 0x4), true},
                   {11, 40.0}};
    ASSERT_TRUE(w.protocol.writeMachineSettings(edit));
    ASSERT_EQ(w.core.packets.size(), 1);
    EXPECT_EQ(w.core.writes, (Writes{{11, int32_t(4000000000u)}, {16, 0x17}, {4, 0x1}}));
    EXPECT_EQ(w.core.badRepeats, 0);
    // Register 4 is not among the batch's registers; its rule reads the
    // written value back as on.
    values.values.clear();
    decodeSettingRegisters(DspSettingsFamily::Topwisdom, 0, {{4, w.core.registers.value(4)}}, values.values);
    EXPECT_TRUE(values.values.value(controllerFieldKey(4, 0x4)).toBool());

    // Nothing to write sends nothing; past the unsigned register is refused.
    XorRig<Protocol_Topwisdom> none(DspFamily::Topwisdom, kSerial);
    edit.values = {{999, 1}};
    EXPECT_TRUE(none.protocol.writeMachineSettings(edit));
    edit.values = {{11, 43.0}}; // past 32 bits once scaled
    EXPECT_FALSE(none.protocol.writeMachineSettings(edit));
    edit.values = {{controllerFieldKey(16, 0x18), 16}};
    EXPECT_FALSE(none.protocol.writeMachineSettings(edit));
    EXPECT_TRUE(none.core.packets.isEmpty());
}

TEST(DspTopwisdomSettings, UserOriginNeedsBothValues)
{
    XorRig<Protocol_Topwisdom> rig(DspFamily::Topwisdom, kUdp);
    rig.core.registers[0x0422] = 1000;
    rig.core.registers[0x0432] = 2000;
    Point2 origin;
    ASSERT_TRUE(rig.protocol.userOrigin(origin));
    EXPECT_FLOAT_EQ(origin.y, 2.0f);
    rig.core.missingRegisters = {0x0432};
    EXPECT_FALSE(rig.protocol.userOrigin(origin));
}

TEST(DspTrocenSettings, BatchReadIdleWriteOriginModeAndSimFigures)
{
    XorRig<Protocol_Trocen> rig(DspFamily::Trocen, kUdp);
    rig.core.registers[530] = 125;
    rig.core.registers[32] = 0x2000;
    MachineSettingValues values;
    ASSERT_TRUE(rig.protocol.readMachineSettings(values));
    EXPECT_EQ(rig.link.writes().first().size(), 168);
    EXPECT_DOUBLE_EQ(values.values.value(530).toDouble(), 12.5);
    EXPECT_TRUE(values.values.value(controllerFieldKey(32, 0x2000)).toBool());

    MachineSettingValues edit;
    edit.values = {{32, 0x2000}, {controllerFieldKey(32, 0x0200), true}, {5, 100.0}};
    ASSERT_TRUE(rig.protocol.writeMachineSettings(edit));
    EXPECT_EQ(rig.core.writes, (Writes{{5, 100000}, {32, 0x2200}}));
    const QByteArray last = rig.core.packets.last();
    EXPECT_EQ(last.size(), 18); // two records, groups once

    // A busy controller takes nothing.
    rig.core.busy = true;
    rig.core.writes.clear();
    EXPECT_FALSE(rig.protocol.writeMachineSettings(edit));
    EXPECT_TRUE(rig.core.writes.isEmpty());
    rig.core.busy = false;

    const struct
    {
        int32_t value;
        bool result;
        StartFromMode mode;
    } modes[] = {{0x0, true, StartFromMode::AbsoluteCoords},
                 {0x2, true, StartFromMode::UserOrigin},
                 {0x4, true, StartFromMode::CurrentPosition},
                 {0x6, false, StartFromMode::ControllerSetting},
                 {0x81, true, StartFromMode::AbsoluteCoords}};
    for (const auto &m : modes) {
        rig.core.registers[0x0579] = m.value;
        StartFromMode mode = StartFromMode::ControllerSetting;
        EXPECT_EQ(rig.protocol.readOriginMode(mode), m.result) << m.value;
        EXPECT_EQ(mode, m.mode) << m.value;
    }
    rig.core.silent = true;
    StartFromMode kept = StartFromMode::UserOrigin;
    EXPECT_TRUE(rig.protocol.readOriginMode(kept));
    EXPECT_EQ(kept, StartFromMode::UserOrigin);
    Point2 origin;
    EXPECT_FALSE(rig.protocol.userOrigin(origin));
    rig.core.silent = false;

    for (auto [r, v] : std::initializer_list<std::pair<int, int32_t>>{
             {35, 600000}, {51, 500000}, {5, 300000}, {514, 4000000}, {37, 3000000}, {53, 5000000},
             {549, 2000000}})
        rig.core.registers[uint16_t(r)] = v;
    SimSettings sim;
    ASSERT_TRUE(rig.protocol.readSimParams(sim));
    EXPECT_FLOAT_EQ(sim.maxAccelX, 3000.0f);
    EXPECT_FLOAT_EQ(sim.scanAccelY, 2000.0f);
    EXPECT_FLOAT_EQ(sim.globalFactor, 0.8f);
}

TEST(DspTrocenSettings, UserOriginKeepsALoneXAndAnUnansweredModeLeavesTheModeAlone)
{
    XorRig<Protocol_Trocen> rig(DspFamily::Trocen, kUdp);
    rig.core.registers[0x0422] = 3000;
    rig.core.registers[0x0432] = 4000;
    Point2 origin;
    ASSERT_TRUE(rig.protocol.userOrigin(origin));
    EXPECT_FLOAT_EQ(origin.x, 3.0f);
    EXPECT_FLOAT_EQ(origin.y, 4.0f);

    // Without Y there is no origin, but the X that came is taken.
    rig.core.registers[0x0422] = 5000;
    rig.core.missingRegisters = {0x0432};
    EXPECT_FALSE(rig.protocol.userOrigin(origin));
    EXPECT_FLOAT_EQ(origin.x, 5.0f);
    EXPECT_FLOAT_EQ(origin.y, 4.0f);

    rig.core.missingRegisters = {0x0579};
    StartFromMode mode = StartFromMode::CurrentPosition;
    EXPECT_TRUE(rig.protocol.readOriginMode(mode));
    EXPECT_EQ(mode, StartFromMode::CurrentPosition);
}
