// The immediate entry points over a card whose executor records what it is
// asked (laser control, mark parameters, IO and counter readings, axis
// states), and over a fake USB board where the commands themselves count
// (the jump delays of set_delay_mode).

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <limits>

#include "capi/capi_control.h"
#include "capi/capi_list.h"
#include "capi/kmxmark.h"
#include "executor/executor7.h"
#include "sdk/capi/usbboards.h"

namespace {

// The codes separate three cases. kUnknown means the card number is not among the manager's cards,
// kNotReady means the card has no state or there is no manager, and kBadValue means an argument
// was refused.
constexpr uint32_t kUnknown = 0x220000;
constexpr uint32_t kNotReady = 0x230000;
constexpr uint32_t kBadValue = 0x210001;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// An executor without a board: it records the calls the entry points
// make and answers the readings from its fields.
struct SpyExecutor : Executor7 {
    bool setStartMark() override
    {
        ++starts;
        return true;
    }
    bool setStopMark() override
    {
        ++stops;
        return true;
    }
    void sendMarkPara(const LmcParam &lmc, bool redLight, MarkType markType) override
    {
        // Only the laser type is kept from lmc. It is read at the moment of the call, so a test
        // can tell whether the new type was already stored when the parameters went out.
        ++markParas;
        sentLaserType = lmc.laserParam.laserType;
        sentRedLight = redLight;
        sentMarkType = markType;
    }
    bool getInPortState(unsigned &bits, bool) override
    {
        // A failing reading leaves bits unassigned, so whatever the entry point returns afterwards
        // is its own preset and not a value from here. The other readings follow the same rule.
        if (readingsFail)
            return false;
        bits = inPort;
        return true;
    }
    bool getOutPortState(unsigned &bits, bool) override
    {
        if (readingsFail)
            return false;
        bits = outPort;
        return true;
    }
    bool getMarkCount(bool, unsigned long &count) override
    {
        if (readingsFail)
            return false;
        count = marks;
        return true;
    }
    bool getAxisStates(const std::vector<AxisSetting> &settings, std::vector<AxisState> &states,
                       bool) override
    {
        // The axis ids are recorded before the failure test, so the request can be checked even
        // when the reading is made to fail.
        askedAxes.clear();
        for (const AxisSetting &s : settings)
            askedAxes.push_back(s.axisId);
        if (readingsFail)
            return false;
        states = axisStates;
        return true;
    }

    int starts = 0, stops = 0, markParas = 0;
    // The starting value differs from the type the tests send, so a call that was never made
    // cannot pass for a correct one.
    LaserType sentLaserType = LaserType(-1);
    bool sentRedLight = false;
    MarkType sentMarkType = MarkType(0);
    bool readingsFail = false;
    unsigned inPort = 0x1234, outPort = 0x0F0F;
    unsigned long marks = 77;
    std::vector<int32_t> askedAxes;
    std::vector<AxisState> axisStates;
};

// Card 1 acquired with a spy executor, card 2 assigned without state.
class CapiControl : public testing::Test {
protected:
    void SetUp() override
    {
        KmxMark::setInstance(std::make_unique<KmxMark>());
        m = KmxMark::instance();
        // An entry in cards() makes a number known, and an entry in markers() gives it state. Card
        // 1 has both, card 2 only the first, and card 3 neither, which is how the tests reach
        // success, kNotReady and kUnknown.
        m->cards()[1] = DevPar{};
        state = std::make_shared<CardMarker>();
        spy = new SpyExecutor; // owned by the card from here on
        state->executor = spy;
        m->markers()[1] = state;
        m->cards()[2] = DevPar{};
    }
    void TearDown() override
    {
        // The fixture gives up its own reference before the manager is replaced. From here on
        // neither m nor spy may be used.
        state.reset();
        KmxMark::setInstance(nullptr);
    }

    KmxMark *m = nullptr;
    std::shared_ptr<CardMarker> state;
    SpyExecutor *spy = nullptr;
};

TEST_F(CapiControl, LaserControlAndMode)
{
    EXPECT_EQ(n_set_laser_control(1, 1), 0u);
    EXPECT_EQ(spy->starts, 1);
    // The cast turns 0x100 into 0 before the call is made, so this is the stop case and raises
    // stops, not starts.
    EXPECT_EQ(n_set_laser_control(1, uint8_t(0x100)), 0u) << "only the low byte counts";
    EXPECT_EQ(spy->stops, 1);
    EXPECT_EQ(n_set_laser_control(2, 1), kNotReady);
    EXPECT_EQ(n_set_laser_control(3, 1), kUnknown);

    // The trigger input is switched on and given an index first, so that its reset by
    // n_set_laser_mode can be seen.
    state->lmc.ioParam.triggerMarkGpi.bEnable = true;
    state->lmc.ioParam.triggerMarkGpi.index = 5;
    ASSERT_EQ(n_set_laser_mode(1, 3, 1), 0u);
    EXPECT_EQ(state->lmc.laserParam.laserType, LaserType(3));
    EXPECT_FALSE(state->lmc.ioParam.triggerMarkGpi.bEnable);
    EXPECT_EQ(state->lmc.ioParam.triggerMarkGpi.index, 0);
    EXPECT_TRUE(state->markCtrl.bRedLightMark);
    // A mode change sends the mark parameters once, carrying the new laser type, the red light
    // flag from the third argument and the card's present mark type.
    EXPECT_EQ(spy->markParas, 1);
    EXPECT_EQ(spy->sentLaserType, LaserType(3));
    EXPECT_TRUE(spy->sentRedLight);
    EXPECT_EQ(spy->sentMarkType, state->markCtrl.markType);
    EXPECT_EQ(n_set_laser_mode(2, 3, 1), kNotReady);

    ASSERT_EQ(n_set_laser_pulses_ctrl(1, 40.0, 12.5, 7), 0u);
    // The first value is a period and the pen keeps a frequency: 1000 / 40 = 25. The expected
    // value is converted to float as well, because the comparison is exact.
    EXPECT_EQ(state->pen().laserFreq, float(1000.0 / 40.0));
    EXPECT_EQ(state->pen().pulseWidth, 12.5f);
    EXPECT_EQ(state->pen().mopaPulse, 7);
    // A period of 0 has no frequency, and NaN is refused with it. Both calls pass a pulse width of
    // 1.0, so the 12.5 still found afterwards shows that nothing is stored before the period has
    // been checked.
    for (double period : {0.0, kNaN})
        EXPECT_EQ(n_set_laser_pulses_ctrl(1, period, 1.0, 1), kBadValue) << period;
    EXPECT_EQ(state->pen().pulseWidth, 12.5f) << "nothing changed";

    // One call writes to two parameter groups: the enable flag lies in yagPar, the time in uvPar.
    ASSERT_EQ(n_set_firstpulse_killer(1, 9), 0u);
    EXPECT_TRUE(state->lmc.laserParam.yagPar.fpsEnable);
    EXPECT_EQ(state->lmc.laserParam.uvPar.fpsTime, 9);
    ASSERT_EQ(n_set_qswitch_delay(1, 33), 0u);
    EXPECT_EQ(state->pen().openBehind, 33);
}

TEST_F(CapiControl, FieldAndPenValues)
{
    ASSERT_EQ(n_set_offset(1, 0, 1.5, -2.5), 0u);
    EXPECT_EQ(state->lmc.galvoParam.offset.x, 1.5);
    EXPECT_EQ(state->lmc.galvoParam.offset.y, -2.5);
    ASSERT_EQ(n_set_angle(1, 0, 12.25), 0u);
    EXPECT_EQ(state->lmc.galvoParam.rotateAngle, 12.25f);
    ASSERT_EQ(n_set_mark_speed_ctrl(1, 1500), 0u);
    EXPECT_EQ(state->pen().runSpeed, 1500.0f);
    ASSERT_EQ(n_set_jump_speed_ctrl(1, 6000), 0u);
    EXPECT_EQ(state->pen().jumpSpeed, 6000.0f);
    ASSERT_EQ(n_set_delay_mode(1, 0, 120, 480, 30.5), 0u);
    EXPECT_FALSE(state->pen().bChangeCornerDelay);
    EXPECT_EQ(state->pen().jumpMinDelay, 120);
    EXPECT_EQ(state->pen().jumpMaxDelay, 480);
    EXPECT_EQ(state->pen().jumpMaxDist, 30.5f);

    // Values that are not finite change nothing.
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(n_set_offset(1, 0, kNaN, 0), kBadValue);
    EXPECT_EQ(n_set_angle(1, 0, inf), kBadValue);
    EXPECT_EQ(n_set_mark_speed_ctrl(1, kNaN), kBadValue);
    EXPECT_EQ(n_set_jump_speed_ctrl(1, -inf), kBadValue);
    EXPECT_EQ(n_set_delay_mode(1, 1, 0, 0, kNaN), kBadValue);
    EXPECT_EQ(n_goto_xy(1, kNaN, 0), kBadValue);
    EXPECT_EQ(n_home_position(1, 0, inf), kBadValue);
    // The values stored by the successful calls above serve as witnesses: a refused call that had
    // written anything would have replaced them or set home.
    EXPECT_EQ(state->lmc.galvoParam.offset.x, 1.5);
    EXPECT_EQ(state->pen().runSpeed, 1500.0f);
    EXPECT_FALSE(state->home);

    EXPECT_EQ(n_set_offset(2, 0, 1, 1), kNotReady);
    EXPECT_EQ(n_set_delay_mode(3, 0, 1, 1, 1), kUnknown);
}

TEST_F(CapiControl, HomePositionNeedsOnlyTheCard)
{
    ASSERT_EQ(n_home_position(1, 3, 4), 0u);
    EXPECT_TRUE(state->home);
    EXPECT_EQ(state->homePos.x, 3);
    // Only the card number is tested here, so a card without state still gets 0, whereas n_goto_xy
    // answers kNotReady for the same card.
    EXPECT_EQ(n_home_position(2, 3, 4), 0u) << "a released card: no effect";
    EXPECT_EQ(n_home_position(3, 3, 4), kUnknown);
}

TEST_F(CapiControl, CorrectionValues)
{
    GalvoParam &g = state->lmc.galvoParam;
    ASSERT_EQ(n_select_cor_table(1, 1), 0u);
    EXPECT_TRUE(g.bUseCorFile);
    // A file that cannot be loaded and a null path both give the plain result 1, which is distinct
    // from the card codes.
    EXPECT_EQ(n_load_correction_file(1, "/nonexistent/field.ucf", 0), 1u);
    EXPECT_EQ(n_load_correction_file(1, nullptr, 0), 1u);
    EXPECT_TRUE(g.bUseCorFile) << "a failed load leaves the flag";
    EXPECT_EQ(n_load_correction_file(2, "x.ucf", 0), kNotReady);
    EXPECT_EQ(n_load_correction_file(3, "x.ucf", 0), kUnknown);

    // Manual values and the correction file exclude each other, so this call clears bUseCorFile.
    // The eight values all differ, so two swapped fields would be noticed.
    ASSERT_EQ(n_set_manual_correction_params(1, 101, 102, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6), 0u);
    EXPECT_FALSE(g.bUseCorFile);
    EXPECT_EQ(g.boxCorPar.scaleX, 101);
    EXPECT_EQ(g.boxCorPar.scaleY, 102);
    EXPECT_EQ(g.boxCorPar.bucketX, 1.1);
    EXPECT_EQ(g.boxCorPar.bucketY, 1.2);
    EXPECT_EQ(g.boxCorPar.prrlX, 1.3);
    EXPECT_EQ(g.boxCorPar.prrlY, 1.4);
    EXPECT_EQ(g.boxCorPar.trapeX, 1.5);
    EXPECT_EQ(g.boxCorPar.trapeY, 1.6);
    // Only the last of the eight values is bad. Since scaleX is still 101 and not 1, all of them
    // are checked before the first is stored.
    EXPECT_EQ(n_set_manual_correction_params(1, 1, 1, 1, 1, 1, 1, 1, kNaN), kBadValue);
    EXPECT_EQ(g.boxCorPar.scaleX, 101);

    // select_cor_table looks only at the state: an unknown card without
    // state is "not acquired".
    EXPECT_EQ(n_select_cor_table(3, 1), kNotReady);

    // The arguments are the field size, the XY flip, the X and Y inversion, the angle and the
    // offset. Each flag is stored twice, as a bool in the galvo parameters and as a number in
    // galvoCalPar, and the two must agree.
    ASSERT_EQ(n_set_scanahead_params(1, 100.0, 1, 0, 1, 30.0, 2.0, 3.0), 0u);
    EXPECT_EQ(g.galvoSize, 100.0);
    EXPECT_DOUBLE_EQ(g.unitsPerMm, g.nResolution / 100.0) << "the scale follows the field";
    EXPECT_TRUE(g.bXYFlip);
    EXPECT_FALSE(g.bXInvert);
    EXPECT_TRUE(g.bYInvert);
    EXPECT_EQ(g.galvoCalPar.calXYFlip, 1);
    EXPECT_EQ(g.galvoCalPar.calXInvert, 0);
    EXPECT_EQ(g.galvoCalPar.calYInvert, 1);
    EXPECT_EQ(g.rotateAngle, 30.0f);
    EXPECT_EQ(g.offset.y, 3.0);
    EXPECT_EQ(n_set_scanahead_params(3, 100.0, 1, 0, 1, 30.0, 2.0, 3.0), kUnknown);
}

TEST_F(CapiControl, ReadingsAndTheirPresetsOnFailure)
{
    EXPECT_EQ(n_read_io_port(1), 0x1234u);
    EXPECT_EQ(n_get_io_status(1), 0x0F0Fu);
    EXPECT_EQ(n_get_mark_count(1), 77u);
    spy->readingsFail = true;
    // The fields get a value that is none of the presets, so a 5 in a result would mean that a
    // failed reading got through.
    spy->inPort = spy->outPort = 5;
    spy->marks = 5;
    EXPECT_EQ(n_read_io_port(1), 0xFFFFu);
    EXPECT_EQ(n_get_io_status(1), 0u);
    EXPECT_EQ(n_get_mark_count(1), 0u);
    // The two port readings return their presets for a bad card too, while n_get_mark_count
    // returns the card code in place of the count.
    EXPECT_EQ(n_read_io_port(2), 0xFFFFu);
    EXPECT_EQ(n_get_io_status(3), 0u);
    EXPECT_EQ(n_get_mark_count(2), kNotReady);
    EXPECT_EQ(n_get_mark_count(3), kUnknown);
}

TEST_F(CapiControl, AxisStatusPacksBothAxes)
{
    AxisState a, b;
    a.flag1 = 1;
    a.flag3 = 1;
    a.rawPosition = 0x40000010;
    b.flag2 = 1;
    b.flag4 = 1;
    b.rawPosition = 0x3FFFFFF0;
    spy->axisStates = {a, b};
    // The flags start with stray bits, so the result shows that the word is written whole and not
    // merged into the old one.
    uint32_t flags = 0xDEAD, p1 = 0, p2 = 0;
    ASSERT_EQ(n_get_axis_status(1, &flags, &p1, &p2), 0u);
    EXPECT_EQ(spy->askedAxes, (std::vector<int32_t>{0, 1}));
    // Each axis takes one byte, with flag1 in bit 0 up to flag4 in bit 3. For a, flags 1 and 3
    // give 0x05 in the low byte. For b, flags 2 and 4 give 0x0A in the next, together 0x0A05.
    EXPECT_EQ(flags, 0x0A05u);
    EXPECT_EQ(p1, 0x40000010u);
    EXPECT_EQ(p2, 0x3FFFFFF0u);

    // States are placed by their position in the answer. With b alone, its flags move to the low
    // byte and its position to p1, and the high byte is cleared.
    spy->axisStates = {b};
    p2 = 0x1111;
    ASSERT_EQ(n_get_axis_status(1, &flags, &p1, &p2), 0u);
    EXPECT_EQ(flags, 0x0Au);
    EXPECT_EQ(p1, 0x3FFFFFF0u);
    EXPECT_EQ(p2, 0x1111u) << "written only for a state that came back";

    spy->readingsFail = true;
    EXPECT_EQ(n_get_axis_status(1, &flags, &p1, &p2), 1u);
    EXPECT_EQ(n_get_axis_status(2, &flags, &p1, &p2), kNotReady);
}

TEST_F(CapiControl, GotoWaitsForTheCardMutex)
{
    // The test holds the mutex as a running list would. The call needs its own thread, since on
    // this one it would wait for a lock that only this thread can release.
    std::unique_lock<std::mutex> running(state->mutex);
    auto done = std::async(std::launch::async, [] { return n_goto_xy(1, 5, 5); });
    EXPECT_EQ(done.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout)
        << "waits while a list runs";
    // This has to come before done.get(), which would otherwise wait forever.
    running.unlock();
    EXPECT_EQ(done.get(), 0u);
    EXPECT_EQ(state->logicalPos.x, 5.0);
    EXPECT_EQ(n_goto_xy(2, 0, 0), kNotReady);
}

TEST_F(CapiControl, NoManager)
{
    // The fixture still holds the state of card 1, but the entry points find cards only through
    // the manager, so even a card that was ready now gives kNotReady.
    KmxMark::setInstance(nullptr);
    EXPECT_EQ(n_set_laser_control(1, 1), kNotReady);
    EXPECT_EQ(n_read_io_port(1), 0xFFFFu);
    EXPECT_EQ(n_get_io_status(1), 0u);
    EXPECT_EQ(n_get_mark_count(1), kNotReady);
    EXPECT_EQ(n_set_offset(1, 0, kNaN, 0), kNotReady) << "the manager test comes first";
}

// The jump delays a list gets after set_delay_mode, on a fake USB board.
TEST(CapiControlBoard, DelayModeLimitsTheJumpDelay)
{
    UsbBoards board(1);
    KmxMark::setInstance(std::make_unique<KmxMark>());
    KmxMark *m = KmxMark::instance();
    ASSERT_EQ(m->searchUsb(), 1);
    ASSERT_EQ(m->assignUsb(0, 0), SdkError::Success);
    ASSERT_EQ(n_set_delay_mode(0, 1, 100, 500, 30.5), 0u);
    // Dropping what the assignment sent leaves only the list's own commands in queued().
    board.model.clearRecord();

    // From (0, 0): 40 mm (beyond the limit), 15.25 mm (half of it), 0.
    ASSERT_EQ(n_set_start_list(0, 1), 0u);
    ASSERT_EQ(n_jump_abs(0, 40, 0), 0u);
    ASSERT_EQ(n_jump_abs(0, 40, 15.25), 0u);
    ASSERT_EQ(n_jump_abs(0, 40, 15.25), 0u);
    ASSERT_EQ(n_set_end_of_list(0), 0u);
    ASSERT_EQ(n_execute_list(0, 1), 0u);
    bool ended = false;
    // The wait is bounded to 1000 rounds of 5 ms, about 5 s. A failed status read counts as not
    // ended, and bit 0x100 is set while the list is busy.
    for (int i = 0; i < 1000 && !ended; ++i) {
        uint32_t status = 0;
        ended = n_read_status(0, &status) == 0 && !(status & 0x100u);
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(ended);
    std::vector<int> delays;
    // 0x41 marks a jump, and its delay lies in bytes 10 and 11, high byte first, so 500 arrives as
    // 0x01 0xF4. The size test keeps both indexes inside the command.
    for (const fakes::Bytes &c : board.model.queued())
        if (c.size() >= 12 && c[1] == 0x41)
            delays.push_back(c[10] << 8 | c[11]);
    // The delay grows linearly with the jump length up to 30.5 mm. Half that length gives 100 +
    // (500 - 100) * 15.25 / 30.5 = 300, the 40 mm jump is held at 500, and the jump to the same
    // point gets the minimum of 100.
    EXPECT_EQ(delays, (std::vector<int>{500, 300, 100}));
    KmxMark::setInstance(nullptr);
}

} // namespace
