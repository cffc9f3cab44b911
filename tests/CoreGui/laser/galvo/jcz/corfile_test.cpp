// Lens-correction files on synthetic files written from the two formats'
// layouts, bad files included, and the upload of the tables to the fake board.

#include "CoreGui/laser/connection/connectionlogcapture.h"
#include "CoreGui/laser/galvo/jcz/corfile.h"
#include "CoreGui/laser/galvo/jcz/corfiles.h"
#include "CoreGui/laser/galvo/jcz/jczrig.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace corfiles;

namespace {

// The six factors all differ, and none is 1.0, the value a cleared CorFile holds for galvo1Bulge,
// so a lens value read from the wrong place shows up.
const double kLens[6] = {1.01, 1.02, 0.99, 0.98, 1.05, 0.95};

class CorFiles : public ::testing::Test
{
protected:
    // Returns the path even when the file could not be opened. Each test gets its own directory,
    // so names need to differ only within one test.
    QString write(const char *name, const QByteArray &bytes) { return writeFile(dir.filePath(QLatin1String(name)), bytes); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(CorFiles, FormatTwoNeedsFiveUnitsPerMillimetre)
{
    CorFile f;
    // Entry k holds (k, -k), so the index, the sign and the limit can all be read off the result.
    // format2 stores no field size, so the 110 mm expected below has to follow from the units per
    // mm, and only nearly.
    f.setPath(write("a.cor", format2(595.78, [](int k, qint32 &x, qint32 &y) {
        x = k;
        y = -k;
    })));
    ASSERT_TRUE(f.isValid());
    EXPECT_EQ(f.version, 2);
    EXPECT_TRUE(f.hasTable());
    EXPECT_NEAR(f.fieldSizeMm, 110.0, 0.01);
    std::vector<uint16_t> x, y;
    ASSERT_TRUE(f.getTables(x, y));
    ASSERT_EQ(x.size(), 4225u);
    EXPECT_EQ(x[0], 0);
    EXPECT_EQ(x[100], 100);
    // Negative values go out as sign and magnitude: -100 becomes 0x8064, not the two's complement
    // 0xFF9C.
    EXPECT_EQ(y[100], 0x8000 + 100);
    EXPECT_EQ(x[4224], 4095); // 4224 is beyond the board's 4095: limited
    EXPECT_EQ(y[4224], 0x8000 + 4095);

    CorFile low;
    // Just under the limit of five. The rejected value is not kept: unitsPerMm reads -1
    // afterwards.
    low.setPath(write("b.cor", format2(4.9)));
    EXPECT_FALSE(low.isValid());
    EXPECT_DOUBLE_EQ(low.unitsPerMm, -1.0);
    CorFile nan;
    // Comparisons with NaN are false, so a plain "less than five" test would let this file
    // through.
    nan.setPath(write("c.cor", format2(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_FALSE(nan.isValid());
    EXPECT_FALSE(nan.getTables(x, y));

    // A short format 2 file gives zeros for what is missing; one shorter than its header is no file.
    CorFile part;
    // The cut leaves 120 bytes: the 36-byte header, entries 0 to 9 at 8 bytes each, and the 4-byte
    // X of entry 10.
    part.setPath(write("d.cor", format2(595.78, [](int, qint32 &x, qint32 &) { x = 7; }).left(36 + 8 * 10 + 4)));
    ASSERT_TRUE(part.isValid());
    ASSERT_TRUE(part.getTables(x, y));
    EXPECT_EQ(x[9], 7);
    EXPECT_EQ(x[10], 7); // its X value arrived, its Y value did not
    EXPECT_EQ(y[10], 0);
    EXPECT_EQ(x[11], 0);
    CorFile stub;
    // The units per mm take bytes 28 to 35, so only two of their eight bytes are left here.
    stub.setPath(write("e.cor", format2(595.78).left(30)));
    EXPECT_FALSE(stub.isValid());
    EXPECT_FALSE(stub.headerChecked);
}

TEST_F(CorFiles, FormatOneGivesTheLensParametersAndATableOnlyAtItsSize)
{
    CorFile f;
    // Without the flag at 364 the file still has its full 68128 bytes with zero entries, so
    // hasTable() has to go by the flag and not by the size.
    f.setPath(write("a.cor", format1(false, kLens)));
    ASSERT_TRUE(f.isValid());
    EXPECT_EQ(f.version, 1);
    EXPECT_FALSE(f.hasTable());
    // Bulge 1 and 2, skew 1 and 2, trapezoid 1 and 2, in the file's order.
    EXPECT_DOUBLE_EQ(f.galvo1Bulge, 1.01);
    EXPECT_DOUBLE_EQ(f.galvo2Bulge, 1.02);
    EXPECT_DOUBLE_EQ(f.galvo1Skew, 0.99);
    EXPECT_DOUBLE_EQ(f.galvo2Skew, 0.98);
    EXPECT_DOUBLE_EQ(f.galvo1Trapezoid, 1.05);
    EXPECT_DOUBLE_EQ(f.galvo2Trapezoid, 0.95);
    EXPECT_DOUBLE_EQ(f.unitsPerMm, 595.78);
    // Format 1 stores the field size itself, so it is compared as an exact double, unlike the
    // derived one of format 2.
    EXPECT_DOUBLE_EQ(f.fieldSizeMm, 110.0);
    std::vector<uint16_t> x, y;
    EXPECT_FALSE(f.getTables(x, y));

    CorFile withTable;
    // Only X of entry 1 is negative and only Y of entry 2 is positive; the other entries hold
    // (5.9, -1e300).
    withTable.setPath(write("b.cor", format1(true, kLens, [](int k, double &vx, double &vy) {
        vx = k == 1 ? -3.7 : 5.9;
        vy = k == 2 ? 1e9 : -1e300;
    })));
    ASSERT_TRUE(withTable.isValid());
    ASSERT_TRUE(withTable.hasTable());
    ASSERT_TRUE(withTable.getTables(x, y));
    // The fraction is dropped towards zero before the sign bit is added: -3.7 gives 3, then
    // 0x8003, and 5.9 gives 5. The 1e300 values fit no integer type, so they must be limited while
    // still doubles.
    EXPECT_EQ(x[1], 0x8003);
    EXPECT_EQ(x[0], 5);
    EXPECT_EQ(y[2], 4095);           // limited, not wrapped into the sign
    EXPECT_EQ(y[0], 0x8000 + 4095);

    CorFile cut;
    // One byte short of 528 + 4225 * 16 = 68128. Format 1 then refuses the table instead of
    // filling in zeros as format 2 does, while the header alone keeps the file valid.
    cut.setPath(write("c.cor", format1(true, kLens).left(68127)));
    EXPECT_TRUE(cut.isValid());
    EXPECT_FALSE(cut.getTables(x, y));

    QByteArray big = format1(true, kLens);
    // One byte more than 128 KiB (131072). In both formats the extra size costs the table but not
    // the validity.
    big.append(QByteArray(131073 - big.size(), '\0'));
    CorFile tooBig;
    tooBig.setPath(write("d.cor", big));
    EXPECT_TRUE(tooBig.isValid());
    EXPECT_FALSE(tooBig.getTables(x, y));
    QByteArray bigTwo = format2(595.78);
    bigTwo.append(QByteArray(131073 - bigTwo.size(), '\0'));
    CorFile tooBigTwo;
    tooBigTwo.setPath(write("e.cor", bigTwo));
    EXPECT_TRUE(tooBigTwo.isValid());
    EXPECT_FALSE(tooBigTwo.getTables(x, y));

    // A value that is no number spoils the whole table.
    CorFile nan;
    // Infinity is refused rather than limited to 4095 as the finite 1e300 is, even though it sits
    // in a single entry near the end.
    nan.setPath(write("f.cor", format1(true, kLens, [](int k, double &vx, double &) {
        vx = k == 4000 ? std::numeric_limits<double>::infinity() : 1;
    })));
    ASSERT_TRUE(nan.isValid());
    EXPECT_FALSE(nan.getTables(x, y));

    CorFile stub;
    // The lens factors end at byte 87 and survive, but the units per mm at 368 are cut off.
    stub.setPath(write("g.cor", format1(false, kLens).left(300)));
    EXPECT_FALSE(stub.isValid());
}

TEST_F(CorFiles, UnknownMissingAndEmptyNames)
{
    CorFile f;
    EXPECT_FALSE(f.isValid());
    f.setPath(dir.filePath(QStringLiteral("missing.cor")));
    EXPECT_FALSE(f.isValid());
    EXPECT_FALSE(f.headerChecked); // tried again next time
    // 2000 bytes reach past the header of either format, so it is the unknown signature that gets
    // this file refused.
    f.setPath(write("x.cor", QByteArray(2000, 'x')));
    EXPECT_FALSE(f.isValid());
    EXPECT_EQ(f.version, -1);
    std::vector<uint16_t> x, y;
    EXPECT_FALSE(f.getTables(x, y));
    // setPath starts afresh.
    f.setPath(write("y.cor", format2(600)));
    EXPECT_TRUE(f.isValid());
    // An empty path also clears what the valid file before it had set: the 600 units per mm must
    // not linger.
    f.setPath(QString());
    EXPECT_FALSE(f.isValid());
    EXPECT_DOUBLE_EQ(f.unitsPerMm, -1.0);
    EXPECT_DOUBLE_EQ(f.galvo1Bulge, 1.0);
}

TEST(JczCorrectionUpload, TablesGoOutAsEntriesWithoutRepliesAndTheNullTableAsOneCommand)
{
    LogCapture log;
    JczRig rig;
    rig.openDirect();
    {
        // The lock ends with this block. QMutex is not recursive, so a later call on this same
        // thread that locks it would hang if it were still held.
        QMutexLocker lock(&rig.owner.correctionMutex);
        rig.owner.correctionTableX.assign(4225, 0);
        rig.owner.correctionTableY.assign(4225, 0);
        for (int k = 0; k < 4225; ++k) {
            rig.owner.correctionTableX[size_t(k)] = uint16_t(k);
            // X and Y differ in every entry, so swapped columns are noticed: entry 250 is X 250
            // and Y 0x8032.
            rig.owner.correctionTableY[size_t(k)] = uint16_t(0x8000 | (k % 100));
        }
    }
    rig.thread->request = Protocol_JCZFiber_Thread::kResendParameters;
    rig.thread->requestDone = false;
    // Drops the reads made while opening, so that the count below covers the upload alone.
    rig.board.readLengths.clear();
    rig.thread->sendCorrectionTable();
    const std::vector<JczCmd> sent = rig.board.commands();
    // 0x15 first, 4225 entries, then 0x04. The last argument of an entry is 0 for the first one
    // and 1 for the rest.
    ASSERT_EQ(sent.size(), 4227u);
    EXPECT_EQ(sent.front(), jcz(0x15, 1));
    for (int k = 0; k < 4225; ++k)
        ASSERT_EQ(sent[size_t(k) + 1], jcz(0x10, uint16_t(k), uint16_t(0x8000 | (k % 100)), k == 0 ? 0 : 1)) << k;
    EXPECT_EQ(sent.back(), jcz(0x04));
    EXPECT_EQ(rig.board.readLengths.size(), 2u); // only 0x15 and 0x04 are answered
    EXPECT_EQ(rig.board.correctionEntries, 4225);
    EXPECT_EQ(rig.thread->request, 0);
    EXPECT_TRUE(rig.thread->requestDone);
    EXPECT_FALSE(rig.owner.correctionPending);
    EXPECT_TRUE(log.lines().contains(QStringLiteral("Sending correction table")));

    // Without tables; a request other than 1 is left alone.
    rig.board.clearLog();
    {
        QMutexLocker lock(&rig.owner.correctionMutex);
        rig.owner.correctionTableX.clear();
        rig.owner.correctionTableY.clear();
    }
    // The upload may complete only a resend request. Clearing this one would report an axis move
    // as done that never ran.
    rig.thread->request = Protocol_JCZFiber_Thread::kMoveAxis;
    rig.thread->requestDone = false;
    rig.owner.correctionPending = true;
    rig.thread->sendCorrectionTable();
    EXPECT_EQ(rig.board.commands(), (std::vector<JczCmd>{jcz(0x15, 0), jcz(0x04)}));
    EXPECT_EQ(rig.thread->request, Protocol_JCZFiber_Thread::kMoveAxis);
    EXPECT_FALSE(rig.thread->requestDone);
    EXPECT_FALSE(rig.owner.correctionPending);
    EXPECT_TRUE(log.lines().contains(QStringLiteral("Sending null correction table")));

    // An upload that fails midway stops at the failed write.
    rig.board.clearLog();
    {
        QMutexLocker lock(&rig.owner.correctionMutex);
        rig.owner.correctionTableX.assign(4225, 1);
        rig.owner.correctionTableY.assign(4225, 1);
    }
    // A 0 lets a write through and a 3 fails it, so 50 commands get out: 0x15 and entries 0 to 48.
    // The closing 0x04 is not among them.
    rig.board.writeScript.assign(50, 0);
    rig.board.writeScript.push_back(3);
    rig.board.writeScript.push_back(3);
    rig.thread->sendCorrectionTable();
    EXPECT_TRUE(rig.thread->linkError);
    EXPECT_EQ(rig.board.commands().size(), 50u);
}
