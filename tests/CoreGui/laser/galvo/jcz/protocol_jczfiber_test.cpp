// The JCZ protocol object's own routines: the field move onto the list, the
// correction tables from the factors or a correction file, the resend
// request, and the board type.

#include "CoreGui/laser/connection/connection_libusb.h"
#include "CoreGui/laser/galvo/jcz/corfiles.h"
#include "CoreGui/laser/galvo/jcz/protocol_jczfiber.h"
#include "fakes/jcz/fakejczboard.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using Cmd = FakeJczBoard::Command;

std::vector<Cmd> commandsOf(const QByteArray &bytes)
{
    return FakeJczBoard::decodePacket(bytes);
}

} // namespace

TEST(JczProtocol, FieldMovesGoThroughTheGalvoTransform)
{
    Protocol_JCZFiber p;
    p.thread = std::make_unique<Protocol_JCZFiber_Thread>();
    // (a·x + c·y + e, b·x + d·y + f)
    p.galvoTransform = Matrix2(2, 0, 1, 3, 10, 20);
    p.queueMoveTo(false, Point2(100, 50));
    p.queueMoveTo(true, Point2(100, 60));
    const std::vector<Cmd> got = commandsOf(p.thread->pendingList);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].opcode, 0x8001);
    EXPECT_EQ(got[1].p[0], 260 + 32768);
    EXPECT_EQ(got[1].p[1], 170 + 32768);
    EXPECT_EQ(got[2].opcode, 0x8005);
    EXPECT_EQ(got[2].p[0], 270 + 32768);
    EXPECT_EQ(got[2].p[1], 200 + 32768);
}

TEST(JczProtocol, CorrectionTablesFollowTheFactors)
{
    Protocol_JCZFiber p;
    p.buildCorrectionTables();
    EXPECT_TRUE(p.correctionTableX.empty());
    EXPECT_TRUE(p.correctionTableY.empty());
    EXPECT_TRUE(p.correctionPending);

    p.settings.galvo1Trapezoid = 1.01f;
    p.buildCorrectionTables();
    ASSERT_EQ(p.correctionTableX.size(), 65u * 65u);
    EXPECT_EQ(p.correctionTableX.size() * 2, 8450u);
    for (int i = -32; i <= 32; ++i) {
        for (int j = -32; j <= 32; ++j) {
            if (i == 0 || j == 0) {
                EXPECT_EQ(p.correctionTableX[size_t((j + 32) * 65 + (i + 32))], 0) << i << " " << j;
            }
        }
    }

    // Every word against the formula written out on its own.
    p.settings.galvo1Bulge = 1.2f;
    p.settings.galvo1Skew = 0.99f;
    p.settings.galvo2Bulge = 0.9f;
    p.settings.galvo2Skew = 1.03f;
    p.settings.galvo2Trapezoid = 0.97f;
    p.buildCorrectionTables();
    const long double theta = 3.0L * 3.14159265358979323846L / 180.0L;
    auto expected = [&](double bulge, double skew, double trap, int i, int j) {
        const long double u = i / 32.0L, y = j / 32.0L;
        const long double bulgeTerm =
            (std::cos(std::fabs(y) * theta) - std::cos(theta)) * 4096.0L / (1 - std::cos(theta)) * (bulge - 1) * 8;
        const long double trapTerm = (trap - 1) * 4 * 8191 * y;
        const long double skewTerm = (skew - 1) * 4 * 4095 * y;
        const long w = std::lround(double(u * (bulgeTerm + trapTerm) + skewTerm));
        const uint16_t mag = uint16_t(std::min(std::labs(w), 4095L));
        return uint16_t(w < 0 ? mag | 0x8000 : mag);
    };
    int mismatches = 0;
    for (int i = -32; i <= 32; ++i) {
        for (int j = -32; j <= 32; ++j) {
            const uint16_t g1 = expected(p.settings.galvo1Bulge, p.settings.galvo1Skew, p.settings.galvo1Trapezoid, i, j);
            const uint16_t g2 = expected(p.settings.galvo2Bulge, p.settings.galvo2Skew, p.settings.galvo2Trapezoid, i, j);
            mismatches += p.correctionTableX[size_t((j + 32) * 65 + (i + 32))] != g1;
            mismatches += p.correctionTableY[size_t((i + 32) * 65 + (j + 32))] != g2;
        }
    }
    EXPECT_EQ(mismatches, 0);
    // Negative words are sign and magnitude.
    const uint16_t corner = p.correctionTableY[size_t(0 * 65 + 64)]; // i = -32, j = 32
    EXPECT_EQ(corner, expected(p.settings.galvo2Bulge, p.settings.galvo2Skew, p.settings.galvo2Trapezoid, -32, 32));

    p.settings.galvo1Bulge = p.settings.galvo1Skew = p.settings.galvo1Trapezoid = 1.0f;
    p.settings.galvo2Bulge = p.settings.galvo2Skew = p.settings.galvo2Trapezoid = 1.0f;
    p.buildCorrectionTables();
    EXPECT_TRUE(p.correctionTableX.empty());
}

TEST(JczProtocol, BoardTypeNeedsAConnectionAndAThread)
{
    Protocol_JCZFiber p;
    EXPECT_EQ(p.boardType(), 0);
    p.thread = std::make_unique<Protocol_JCZFiber_Thread>();
    p.thread->boardKind = 3;
    EXPECT_EQ(p.boardType(), 0);
    Connection_LibUSB c;
    p.setConnection(&c);
    EXPECT_EQ(p.boardType(), 3);
    p.thread.reset();
    EXPECT_EQ(p.boardType(), 0);
    p.setConnection(nullptr);

    const char *names[] = {"", "LMC2-Lite", "LMC2-Lite-Digital", "USB-Lite", "LMC4", "LMC4-Digital",
                           "LMC-Dynamic", "USB-Lite (dual source)", ""};
    for (int t = 0; t < 9; ++t)
        EXPECT_EQ(Protocol_JCZFiber::boardName(t), QString::fromLatin1(names[t])) << t;

    std::unique_ptr<Protocol> made(createProtocol_JCZFiber());
    EXPECT_EQ(made->name(), QStringLiteral("JCZFiber"));
}

TEST(JczProtocol, ACorrectionFileReplacesTheFactorsTables)
{
    QTemporaryDir dir;
    const QString withTable = corfiles::writeFile(dir.filePath(QStringLiteral("t.cor")), corfiles::format2(595.78, [](int k, qint32 &x, qint32 &y) {
        x = k % 7;
        y = -(k % 5);
    }));
    const double lens[6] = {1.1, 1.2, 1.3, 1.4, 1.5, 1.6};
    const QString noTable = corfiles::writeFile(dir.filePath(QStringLiteral("n.cor")), corfiles::format1(false, lens));
    const QString shortTable = corfiles::writeFile(dir.filePath(QStringLiteral("s.cor")), corfiles::format1(true, lens).left(68127));

    Protocol_JCZFiber p;
    p.settings.galvo1Bulge = 1.2f; // the factors would build a table
    p.settings.correctionFile = dir.filePath(QStringLiteral("missing.cor"));
    p.buildCorrectionTables();
    EXPECT_FALSE(p.corValid);
    ASSERT_EQ(p.correctionTableX.size(), 4225u);
    EXPECT_NE(p.correctionTableX, std::vector<uint16_t>(4225, 0));

    p.settings.correctionFile = withTable;
    p.correctionPending = false;
    p.buildCorrectionTables();
    EXPECT_TRUE(p.corValid);
    EXPECT_TRUE(p.corHasTable);
    EXPECT_TRUE(p.correctionPending);
    ASSERT_EQ(p.correctionTableX.size(), 4225u);
    EXPECT_EQ(p.correctionTableX[8], 1);
    EXPECT_EQ(p.correctionTableY[8], 0x8003);

    // A valid file that gives no table leaves the board without correction,
    // not with what an earlier file or the factors built.
    for (const QString &file : {noTable, shortTable}) {
        p.settings.correctionFile = withTable;
        p.buildCorrectionTables();
        ASSERT_FALSE(p.correctionTableX.empty());
        p.settings.correctionFile = file;
        p.buildCorrectionTables();
        EXPECT_TRUE(p.corValid) << file.toStdString();
        EXPECT_TRUE(p.correctionTableX.empty()) << file.toStdString();
        EXPECT_TRUE(p.correctionTableY.empty()) << file.toStdString();
    }
}

TEST(JczProtocol, NewTablesAskTheThreadForTheStartupParametersButKeepAStop)
{
    Protocol_JCZFiber p;
    p.buildCorrectionTables(); // no thread: nothing to ask
    p.thread = std::make_unique<Protocol_JCZFiber_Thread>(&p);
    const struct
    {
        int before, after;
    } cases[] = {{0, 1}, {2, 1}, {7, 1}, {1, 1}, {5, 5}};
    for (const auto &c : cases) {
        p.thread->request = c.before;
        p.thread->requestDone = true;
        p.buildCorrectionTables();
        EXPECT_EQ(p.thread->request, c.after) << c.before;
        EXPECT_TRUE(p.thread->requestDone); // left alone
    }
}
