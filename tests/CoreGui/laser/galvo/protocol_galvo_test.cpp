// The answers both galvo protocols share, asked of each of them, and the
// per-protocol answers they give before their machine operations exist.

#include "CoreGui/laser/galvo/jcz/protocol_jczfiber.h"
#include "CoreGui/laser/galvo/tvk/protocol_tvkfiber.h"
#include "CoreGui/laser/protocoldescriptor.h"
#include "job/plan/cutplan.h"
#include "job/sim/simsettings.h"
#include "model/document/laserdevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Records the offset the shared job hand-over passes to the job output.
template<typename Base>
class OffsetProbe : public Base
{
public:
    // Stands in for the job output: it keeps the offset and answers with accept, so a test decides
    // whether the hand-over succeeds. The byte array is left untouched.
    bool runGalvoJob(CutPlan &, JobOptions &, QByteArray &, bool, const Point2 &offset) override
    {
        seen = offset;
        return accept;
    }
    // Starts at -1, -1 so that an offset never handed over can't pass for the 55, 55 expected
    // below.
    Point2 seen{-1, -1};
    bool accept = true;
};

// Builds new objects on each call, so settings loaded in one case can't carry over into the next.
// They are held as Protocol_Galvo, so the tests reach both through the shared interface.
std::vector<std::unique_ptr<Protocol_Galvo>> bothProtocols()
{
    std::vector<std::unique_ptr<Protocol_Galvo>> out;
    out.push_back(std::make_unique<Protocol_TVKFiber>());
    out.push_back(std::make_unique<Protocol_JCZFiber>());
    return out;
}

} // namespace

TEST(GalvoProtocol, OnlyTheTwoGalvoTypesAreGalvo)
{
    int galvo = 0;
    for (auto *d = ProtocolDescriptor::first(); d; d = d->nextDescriptor()) {
        const QString type = d->name;
        // A descriptor may have no factory, and a factory may return nothing; both are skipped
        // rather than counted as failures.
        std::unique_ptr<Protocol> p(d->factory ? d->factory() : nullptr);
        if (!p)
            continue;
        const bool isGalvoType = type == QStringLiteral("TVKFiber") || type == QStringLiteral("JCZFiber");
        EXPECT_EQ(p->isGalvo(), isGalvoType) << type.toStdString();
        // The flag and the class have to agree, so code may ask isGalvo() or cast and get the same
        // verdict.
        EXPECT_EQ(qobject_cast<Protocol_Galvo *>(p.get()) != nullptr, isGalvoType) << type.toStdString();
        // Adds 0 or 1 per protocol. The total matters because the checks inside the loop would
        // also pass if neither galvo type were registered.
        galvo += p->isGalvo();
    }
    EXPECT_EQ(galvo, 2);
    EXPECT_EQ(Protocol_TVKFiber().name(), QStringLiteral("TVKFiber"));
    EXPECT_EQ(Protocol_JCZFiber().name(), QStringLiteral("JCZFiber"));
}

TEST(GalvoProtocol, LaserTypeAnswers)
{
    // The pulse width column is true for laser type 2, and for type 1 only when the fiber type is
    // 1 or 3 and the switch is on. The last two rows keep fiber type 1 and the switch on under
    // other laser types, to show that the fiber type alone doesn't grant it.
    const struct
    {
        int laserType, fiberType;
        bool qPulseEnabled;
        bool uv, pulseWidth, powerField;
    } cases[] = {
        {2, 0, false, true, true, false},  // UV: the power is a pulse width
        {1, 0, true, false, false, true},  // plain fiber: no pulse width even when enabled
        {1, 1, true, false, true, true},   // MOPA fiber
        {1, 3, true, false, true, true},
        {1, 3, false, false, false, true},
        {1, 2, true, false, false, true},
        {0, 1, true, false, false, true},  // CO2
        {3, 1, true, false, false, true},  // SPI
    };
    for (const auto &c : cases) {
        // Each row gets its own pair, so an answer can't be left over from the row before.
        for (auto &p : bothProtocols()) {
            LaserDevice d;
            d.setSettingInt("Laser_Type", c.laserType);
            d.setSettingInt("Laser_FiberType", c.fiberType);
            d.setSettingBool("Laser_QPulseWidthEnabled", c.qPulseEnabled);
            p->setDevice(&d);
            // The answers below follow the loaded settings, so the device has to be filled and set
            // before this call.
            p->loadDeviceSettings();
            const std::string what = p->name().toStdString() + " type " + std::to_string(c.laserType) + "/" +
                                     std::to_string(c.fiberType);
            EXPECT_EQ(p->usesPulseWidthSource(), c.uv) << what;
            EXPECT_EQ(p->hasFinePulseWidth(), c.uv) << what;
            EXPECT_EQ(p->supportsQPulseWidth(), c.pulseWidth) << what;
            EXPECT_EQ(p->supportsPowerField(), c.powerField) << what;
            EXPECT_EQ(p->supportsPowerField(), c.powerField) << what;
        }
    }
}

TEST(GalvoProtocol, SharedCapabilityAnswers)
{
    // Everything up to the LaserDevice below is asked with no device set, so these answers must
    // hold without one.
    for (auto &p : bothProtocols()) {
        const std::string n = p->name().toStdString();
        EXPECT_TRUE(p->supportsReadSimParams()) << n;
        EXPECT_TRUE(p->supportsUserOrigin()) << n;
        EXPECT_TRUE(p->supportsGoToUserOrigin()) << n;
        EXPECT_TRUE(p->supportsRubberBandFrame()) << n;
        EXPECT_TRUE(p->hidesRubberBandFrame()) << n;
        EXPECT_TRUE(p->supportsFrequencyOverride()) << n;
        EXPECT_TRUE(p->supportsLaser2Port()) << n;
        EXPECT_TRUE(p->supportsExternalAxis()) << n;
        EXPECT_TRUE(p->supportsCylinderCorrection()) << n;
        EXPECT_FALSE(p->supportsMachineFiles()) << n;
        EXPECT_TRUE(p->machineFileType().isEmpty()) << n;
        EXPECT_FALSE(p->init()) << n;
        EXPECT_FALSE(p->home(100)) << n;
        EXPECT_FALSE(p->JogZ(1, 1, 0, 0)) << n;
        float x = 0, y = 0;
        std::optional<float> z, u;
        EXPECT_FALSE(p->position(x, y, z, u)) << n;
        for (int axis : {0, 1})
            EXPECT_TRUE(p->supportsRotaryAxis(axis)) << n << axis;
        // Only axes 0 and 1 can be rotary; a negative index is refused like one that is too high.
        for (int axis : {2, 3, -1})
            EXPECT_FALSE(p->supportsRotaryAxis(axis)) << n << axis;
        // The units don't depend on support: axes 2 and 3 also answer 2, though they were just
        // refused as rotary axes.
        for (int axis : {0, 1, 2, 3})
            EXPECT_EQ(p->rotaryAxisUnits(axis), 2) << n;
        // Supporting the port and having it are separate answers. The first is true from the
        // start, the second turns true only once a device with a port bit has been loaded.
        EXPECT_FALSE(p->hasLaser2Port()) << n;
        LaserDevice d;
        d.setSettingInt("ChooseLaser2PortBit", 4);
        p->setDevice(&d);
        p->loadDeviceSettings();
        EXPECT_TRUE(p->hasLaser2Port()) << n;
    }
    Protocol_TVKFiber tvk;
    EXPECT_FALSE(tvk.JogXY(1, 1, 10, 0, 0));
    EXPECT_TRUE(tvk.machineFileFilter().isEmpty());
    EXPECT_FALSE(tvk.SupportsAutoLaserSelect());
    // The main window's Focus button reaches the focus light through Protocol.
    Protocol &asTvk = tvk;
    // Asked through the base reference, so the change to true below shows that the call reaches
    // the TVK answer and not a fixed one in Protocol.
    EXPECT_FALSE(asTvk.hasFocusMode());
    LaserDevice focus;
    focus.setSettingInt("FocusLightPortBit", 5);
    tvk.setDevice(&focus);
    tvk.loadDeviceSettings();
    EXPECT_TRUE(asTvk.hasFocusMode());

    Protocol_JCZFiber jcz;
    // Here the two protocols differ: with no device set, JCZ accepts the same jog that TVK refuses
    // above.
    EXPECT_TRUE(jcz.JogXY(1, 1, 10, 0, 0));
    EXPECT_EQ(jcz.machineFileFilter(), QStringList{QString()});
    EXPECT_TRUE(jcz.canSend());
    EXPECT_FALSE(jcz.HasFocusLight());
    EXPECT_FALSE(jcz.SupportsAutoLaserSelect());
    // Auto laser select depends on the thread object's boardKind: the answer is false while there
    // is no thread and true with the kind set here. The test constructs the thread but doesn't
    // start it.
    jcz.thread = std::make_unique<Protocol_JCZFiber_Thread>(&jcz);
    jcz.thread->boardKind = 7;
    EXPECT_TRUE(jcz.SupportsAutoLaserSelect());
}

TEST(GalvoProtocol, MotionFiguresKeepTheCallersFactors)
{
    for (auto &p : bothProtocols()) {
        LaserDevice d;
        d.setSettingFloat("Default_JumpSpeed", 2500.0f);
        p->setDevice(&d);
        p->loadDeviceSettings();
        SimSettings s;
        // These five belong to the caller. readSimParams fills in the machine's limits around them
        // and must hand them back unchanged.
        s.speedFactor = 90.0f;
        s.globalFactor = 1.5f;
        s.cornerTolerance = 0.2f;
        s.minCornerSpeed = 3.0f;
        s.fastWhiteScanSpeed = 123.0f;
        ASSERT_TRUE(p->readSimParams(s));
        EXPECT_FLOAT_EQ(s.maxSpeedX, 7000.0f);
        EXPECT_FLOAT_EQ(s.maxSpeedY, 7000.0f);
        EXPECT_FLOAT_EQ(s.maxSpeedZ, 100.0f);
        EXPECT_FLOAT_EQ(s.maxAccelX, 1500000.0f);
        EXPECT_FLOAT_EQ(s.maxAccelY, 1500000.0f);
        EXPECT_FLOAT_EQ(s.maxAccelZ, 1000.0f);
        EXPECT_FLOAT_EQ(s.scanAccelX, 1500000.0f);
        EXPECT_FLOAT_EQ(s.scanAccelY, 1500000.0f);
        EXPECT_FLOAT_EQ(s.scanAccelZ, 1000.0f);
        // The one figure here taken from the device: Default_JumpSpeed 2500 comes back as the
        // rapid speed.
        EXPECT_FLOAT_EQ(s.rapidSpeed, 2500.0f);
        // Fast white scan reads as on, while its speed stays at the caller's 123.
        EXPECT_TRUE(s.fastWhiteScan);
        EXPECT_FLOAT_EQ(s.speedFactor, 90.0f);
        EXPECT_FLOAT_EQ(s.globalFactor, 1.5f);
        EXPECT_FLOAT_EQ(s.cornerTolerance, 0.2f);
        EXPECT_FLOAT_EQ(s.minCornerSpeed, 3.0f);
        EXPECT_FLOAT_EQ(s.fastWhiteScanSpeed, 123.0f);
    }
}

TEST(GalvoProtocol, JobsGoOutFromTheFieldCentreAndFailuresAreNotSent)
{
    OffsetProbe<Protocol_JCZFiber> jcz;
    OffsetProbe<Protocol_TVKFiber> tvk;
    LaserDevice d;
    // A square field of 110 has its centre at 110 / 2 = 55 on both axes, which is the offset
    // expected below.
    d.width = d.height = 110.0f;
    for (Protocol_Galvo *p : std::initializer_list<Protocol_Galvo *>{&jcz, &tvk}) {
        p->setDevice(&d);
        p->loadDeviceSettings();
    }
    CutPlan plan;
    JobOptions options;
    QByteArray out;
    // Has to run before the first GenerateCuts, since an accepted job changes the answer from 2 to
    // 0.
    for (auto *probe : {static_cast<Protocol_Galvo *>(&jcz), static_cast<Protocol_Galvo *>(&tvk)}) {
        // Nothing handed over yet: the transfer counts as failed.
        EXPECT_EQ(probe->sendJobData(out, false, false), 2);
    }
    EXPECT_TRUE(jcz.GenerateCuts(plan, options, out, false));
    // The offset was worked out by the shared GenerateCuts; the probe only recorded what it was
    // given.
    EXPECT_FLOAT_EQ(jcz.seen.x, 55.0f);
    EXPECT_FLOAT_EQ(jcz.seen.y, 55.0f);
    EXPECT_EQ(jcz.sendJobData(out, false, false), 0);
    // With the job refused, the offset still arrives, so the output was reached. GenerateCuts
    // passes the refusal on, and both sending and uploading keep answering 2.
    tvk.accept = false;
    EXPECT_FALSE(tvk.GenerateCuts(plan, options, out, false));
    EXPECT_FLOAT_EQ(tvk.seen.x, 55.0f);
    EXPECT_EQ(tvk.sendJobData(out, false, false), 2);
    EXPECT_EQ(tvk.uploadFile(out, false, false), 2);
    // Before the job output exists the plain protocols hand nothing over.
    Protocol_JCZFiber plain;
    EXPECT_FALSE(plain.GenerateCuts(plan, options, out, false));
    EXPECT_EQ(plain.sendJobData(out, false, false), 2);
}

TEST(GalvoProtocol, RotaryKeysAreTheGCodeFamilysAndTheRecordsNeedADevice)
{
    for (auto &p : bothProtocols()) {
        // Starts as true, the opposite of the default read further down, so the later false must
        // have been written by the call.
        bool on = true;
        int32_t axis = 0;
        float steps = 0, diameter = 0;
        EXPECT_FALSE(p->rotarySettings(on, axis, steps, diameter));
        EXPECT_FALSE(p->setRotaryEnabled(true));
        GalvoRotaryConfig rotary;
        EXPECT_FALSE(p->galvoRotarySettings(rotary));
        ExternalAxisConfig external;
        // A marker value: a read that fails for want of a device must leave the caller's record as
        // it was.
        external.Axis = 9;
        EXPECT_FALSE(p->externalAxisSettings(external, 0));
        EXPECT_EQ(external.Axis, 9);

        // An empty device, so the first read gives the defaults: rotary off, axis 1, 360 steps,
        // diameter 50.
        LaserDevice d;
        p->setDevice(&d);
        ASSERT_TRUE(p->rotarySettings(on, axis, steps, diameter));
        EXPECT_FALSE(on);
        EXPECT_EQ(axis, 1);
        EXPECT_FLOAT_EQ(steps, 360.0f);
        EXPECT_FLOAT_EQ(diameter, 50.0f);
        // The axis, steps and diameter all differ from the defaults, so reading them back proves
        // they were stored.
        ASSERT_TRUE(p->setRotarySettings(true, 0, 5000.0f, 30.0f));
        ASSERT_TRUE(p->rotaryEnabled(on));
        EXPECT_TRUE(on);
        // Switching the rotary off must change the switch alone: axis 0 and diameter 30 are still
        // there afterwards.
        ASSERT_TRUE(p->setRotaryEnabled(false));
        ASSERT_TRUE(p->rotarySettings(on, axis, steps, diameter));
        EXPECT_FALSE(on);
        EXPECT_EQ(axis, 0);
        EXPECT_FLOAT_EQ(diameter, 30.0f);
        // The galvo record reads the same axis and steps keys.
        ASSERT_TRUE(p->galvoRotarySettings(rotary));
        EXPECT_EQ(rotary.axis, 0);
        EXPECT_FLOAT_EQ(rotary.stepsPerUnit, 5000.0f);
        external.Axis = 1;
        ASSERT_TRUE(p->setExternalAxisSettings(external, 1));
        // Overwrites the local copy, so the 1 read back can only come from the stored record.
        external.Axis = 0;
        ASSERT_TRUE(p->externalAxisSettings(external, 1));
        EXPECT_EQ(external.Axis, 1);
        // Index 2 is refused even with a device set, while index 1 was just written and read.
        EXPECT_FALSE(p->externalAxisSettings(external, 2));
    }
}
