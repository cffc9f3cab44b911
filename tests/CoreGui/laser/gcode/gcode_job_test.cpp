// The job text of the fixed flavours and the custom flavour: golden files
// per flavour, the body's edge cases, the header and the entry's frame.

#include "CoreGui/laser/gcode/protocol_gcode_custom.h"
#include "CoreGui/laser/faelite/protocol_faelite.h"
#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "CoreGui/laser/xtool/protocol_xtool.h"
#include "app/core/appstate.h"
#include "app/core/appversion.h"
#include "job/plan/cutplan.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/ellipseshape.h"
#include "model/shapes/pathshape.h"

#include "support/gcodejobplan.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QImage>
#include <QRegularExpression>

#include <cctype>
#include <functional>
#include <limits>
#include <memory>
#include <tuple>
#include <vector>

namespace {

using gcodetest::Plan;

// One job that touches the main paths of the writers: a closed cut with Z steps, overcut and
// delay, an open line with two passes, a plain fill and an image. The image has a gap from 10.4 to
// 11.0, so its raster also needs a move without burning. A change here changes the golden files of
// the fixed flavours.
void buildSmallPlan(Plan &plan)
{
    CutSetting *cut = plan.layer("Square", CutType_Line, 20.0f, 80.0f, 3);
    CutSubLayer &c = cut->subLayers[0];
    c.zOffset = 1.0f;
    c.zPerPass = 0.5f;
    c.overcut = 2.0f;
    c.startDelay = 50.0f;
    c.enableCutThroughStart = true;
    c.throughPower = 90.0f;
    plan.path(cut, {{10, 10}, {20, 10}, {20, 20}, {10, 20}}, true);

    CutSetting *line = plan.layer("Line", CutType_Line, 10.0f, 50.0f, 2);
    line->subLayers[0].endDelay = 100.0f;
    plan.path(line, {{30, 10}, {40, 10}, {40, 15}}, false);

    CutSetting *scan = plan.layer("Fill", CutType_Fill, 100.0f, 40.0f, 1);
    plan.raster(scan, 30.0f, {{{10.0f, 12.0f, 1.0f}}, {{14.0f, 16.5f, 1.0f}}});

    CutSetting *image = plan.layer("Photo", CutType_Image, 80.0f, 60.0f, 1);
    plan.raster(image, 40.0f,
                {{{10.0f, 10.1f, 0.3f}}, {{10.1f, 10.2f, 0.6f}}, {{10.2f, 10.4f, 1.0f}},
                 {{11.0f, 11.1f, 0.5f}}});
}

// The file stem of the golden file and a factory. The factory returns an object the caller owns,
// so each use wraps it in a unique_ptr.
struct Flavour
{
    const char *file;
    std::function<Protocol_GCode *()> make;
};

const std::vector<Flavour> &flavours()
{
    static const std::vector<Flavour> list{
        {"grbl", [] { return new Protocol_GRBL; }},
        {"grbl_m3", [] { return new Protocol_GRBL_M3; }},
        {"grbl_lpc", [] { return new Protocol_GRBL_LPC; }},
        {"gerbil_stm", [] { return new Protocol_Gerbil_STM; }},
        {"marlin", [] { return new Protocol_Marlin; }},
        {"snapmaker", [] { return new Protocol_SnapMaker; }},
        {"linuxcnc", [] { return new Protocol_LinuxCNC; }},
        {"smoothie", [] { return new Protocol_Smoothie; }},
        {"cancam", [] { return new Protocol_CanCam; }},
    };
    return list;
}

// Runs one job the way these tests need it: binds the device, loads its settings, sets origin and
// start mode, and returns the text with the title replaced. The mode argument and the origin
// chosen here overwrite what the given options hold.
QByteArray job(Protocol_GCode &p, LaserDevice &device, const QList<Shape *> &items,
               StartFromMode mode = StartFromMode::CurrentPosition, JobOptions options = {})
{
    p.setDevice(&device);
    // The settings are read from the device, so it must be bound first.
    p.loadDeviceSettings();
    // The caller's origin: the head position for mode 0, else the bed's.
    const bool current = mode == StartFromMode::CurrentPosition;
    // With the head at 5,5 a relative job is shifted by that much: a design point at 10,20 shows
    // up in the bounds as X5 Y15.
    options.originX = current ? 5.0f : 0.0f;
    options.originY = current ? 5.0f : 0.0f;
    options.startFromMode = mode;
    QByteArray out;
    EXPECT_TRUE(p.generateJob(items, options, out));
    // The protocol keeps pointing at the caller's device after the job, so the pointer is cleared
    // here before the device can go out of scope.
    p.device = nullptr;
    // The title carries the build's version.
    out.replace(programTitle().toUtf8(), "<title>");
    return out;
}

TEST(GCodeJob, GoldenFilesPerFlavour)
{
    // With this variable set, the test writes the golden files instead of comparing them, so such
    // a run passes whatever the output is. Look through the changed files before keeping them.
    const bool update = qEnvironmentVariableIsSet("VT_UPDATE_GOLDEN");
    for (const Flavour &f : flavours()) {
        Plan plan;
        buildSmallPlan(plan);
        LaserDevice device;
        // A small bed keeps the SnapMaker thumbnail line short.
        device.width = 24.0f;
        device.height = 16.0f;
        device.settings[QStringLiteral("EnableZ")] = true;
        device.settings[QStringLiteral("StartGCode")] = QStringLiteral("M117 start");
        std::unique_ptr<Protocol_GCode> p(f.make());
        QByteArray text = job(*p, device, plan.items);
        // The assignment replaces the whole settings object, so the clustered half runs without
        // the EnableZ and StartGCode of the first half. A new protocol object keeps state of the
        // first job out of it.
        device.settings = QJsonObject{{"GCodeClustering", true}};
        std::unique_ptr<Protocol_GCode> q(f.make());
        text += "; ---- clustered ----\n" + job(*q, device, plan.items, StartFromMode::AbsoluteCoords);

        const QString path = QStringLiteral(VT_TEST_DATA_DIR "/gcode/%1.gcode").arg(f.file);
        if (update) {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(text);
            continue;
        }
        QFile in(path);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_EQ(text.toStdString(), in.readAll().toStdString()) << f.file;
    }
}

// A delay after a cut stands the head still: the beam goes off first, on
// every flavour, however it switches its power.
TEST(GCodeJob, AnEndDelayStandsWithTheBeamOff)
{
    struct Case
    {
        const char *what;
        std::function<Protocol_GCode *()> make;
        const char *expected; // after the last cut of the line
    };
    // The path runs from 30 to 40 and back, so the last cut is the one that ends at X30. The 100
    // ms delay is written in seconds, P0.1, by the two GRBL flavours and in milliseconds, P100, by
    // the other ones listed.
    const Case cases[] = {
        {"GRBL", [] { return new Protocol_GRBL; }, "G1 X30\nG0\nG4 P0.1\n"},
        {"GRBL-M3", [] { return new Protocol_GRBL_M3; }, "G1 X30\nM5\nG0\nG4 P0.1\n"},
        {"CanCam", [] { return new Protocol_CanCam; }, "G1X30\nM05\nG0\nG4 P100\n"},
        {"Marlin", [] { return new Protocol_Marlin; }, "G1 X30\nM106 S0 \nG0\nG4 P100\n"},
        {"SnapMaker", [] { return new Protocol_SnapMaker; }, "G1 X30\nM05\nG0\nG4 P100\n"},
        {"LinuxCNC", [] { return new Protocol_LinuxCNC; }, "G1 X30\nM67 E0 Q0\nG0\nG4 P100\n"},
    };
    for (const Case &c : cases) {
        Plan plan;
        CutSetting *line = plan.layer("Line", CutType_Line, 10.0f, 50.0f, 1);
        line->subLayers[0].endDelay = 100.0f;
        plan.path(line, {{30, 10}, {40, 10}, {30, 10}}, false);
        LaserDevice device;
        std::unique_ptr<Protocol_GCode> p(c.make());
        const QByteArray text = job(*p, device, plan.items, StartFromMode::AbsoluteCoords);
        EXPECT_TRUE(text.contains(c.expected)) << c.what << "\n" << text.toStdString();
        // Nothing switches the beam on again where the head stands.
        const QByteArray after = text.mid(text.indexOf(c.expected) + qstrlen(c.expected));
        EXPECT_FALSE(after.startsWith("M3") || after.startsWith("M03") || after.startsWith("M106 S5"))
            << c.what << "\n" << after.toStdString();
    }
}

// A cluster line carries its powers as S words: where a move's S is not the
// power (constant-power switching, Marlin's power lines) the image is
// written step by step and burns; and a gap of a CanCam raster, which has no
// S words, is passed with the tool off.
TEST(GCodeJob, ClusteringOnlyWherePowerRidesOnMovesAndCanCamGapsAreOff)
{
    for (const auto &make : std::vector<std::function<Protocol_GCode *()>>{
             [] { return new Protocol_GRBL_M3; }, [] { return new Protocol_Marlin; },
             [] { return new Protocol_CanCam; }}) {
        Plan plan;
        CutSetting *image = plan.layer("Photo", CutType_Image, 50.0f, 100.0f, 1);
        // The burns end at 0.2 and start again at 0.5. The job is relative, so the move over this
        // gap appears as X0.3, which the search below relies on.
        plan.raster(image, 0.0f, {{{0.0f, 0.1f, 0.3f}}, {{0.1f, 0.2f, 0.6f}}, {{0.5f, 0.6f, 1.0f}}});
        LaserDevice device;
        device.settings[QStringLiteral("GCodeClustering")] = true;
        std::unique_ptr<Protocol_GCode> p(make());
        const QByteArray text = job(*p, device, plan.items);
        // The search for a colon starts at the layer's comment, because header lines such as ";
        // Bounds:" contain one too. Within the body it would betray a cluster word like S300:600.
        const QByteArray body = text.mid(text.indexOf("; Layer Photo\n"));
        EXPECT_FALSE(body.contains(':')) << p->name().toStdString();
        const qsizetype travel = body.indexOf("X0.3");
        ASSERT_GE(travel, 0) << body.toStdString();
        // The line before the gap switches the beam off (or sets S0 on it).
        const QByteArray gap = body.mid(body.lastIndexOf('\n', travel - 1) + 1);
        const QByteArray before = body.left(body.lastIndexOf('\n', travel - 1));
        const QByteArray lastLine = before.mid(before.lastIndexOf('\n') + 1);
        EXPECT_TRUE(gap.startsWith("G1 X0.3S0") || lastLine.startsWith("M106 S0") || lastLine == "M05")
            << p->name().toStdString() << "\n" << body.toStdString();
    }
}

TEST(GCodeJob, ClusteredBurnsCarryOneSValuePerStep)
{
    Plan plan;
    CutSetting *image = plan.layer("Photo", CutType_Image, 50.0f, 100.0f, 1);
    plan.raster(image, 0.0f, {{{0.0f, 0.1f, 0.3f}}, {{0.1f, 0.2f, 0.6f}}});
    LaserDevice device;
    device.settings[QStringLiteral("GCodeClustering")] = true;
    Protocol_GRBL p;
    const QByteArray text = job(p, device, plan.items);
    // The two steps of 0.1 mm become one relative move of 0.2. The feed is 50 mm/s times 60, and
    // the S values are 0.3 and 0.6 of 1000, since the layer runs at 100 % power.
    EXPECT_TRUE(text.contains("G1 X0.2F3000S300:600\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("; GCode clustering enabled (max 8)\nG4 P1\n"));
}

TEST(GCodeJob, PassesRunTheirDirections)
{
    Plan plan;
    CutSetting *square = plan.layer("Square", CutType_Line, 10.0f, 50.0f, 3);
    plan.path(square, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    CutSetting *line = plan.layer("Line", CutType_Line, 10.0f, 50.0f, 2);
    plan.path(line, {{20, 0}, {30, 0}}, false);
    LaserDevice device;
    Protocol_GRBL p;
    const QByteArray text = job(p, device, plan.items, StartFromMode::AbsoluteCoords);
    // The closed square: the same four cuts each pass.
    EXPECT_EQ(text.count("G1 X10S500F600\n") + text.count("G1 X10\n"), 3);
    EXPECT_TRUE(text.contains("; Layer Square Pass 3 of 3\n"));
    // The open line: forward, then back with no rapid between.
    const qsizetype second = text.indexOf("; Layer Line Pass 2 of 2\n");
    ASSERT_GE(second, 0);
    // The first pass ended at X30, so the second starts cutting straight back to X20; a G0 in
    // between would mean the direction was not turned round.
    const QByteArray tail = text.mid(second);
    EXPECT_TRUE(tail.startsWith("; Layer Line Pass 2 of 2\nG1 X20\n")) << tail.toStdString();
}

TEST(GCodeJob, ResumePointSkipsEverythingBeforeIt)
{
    Plan plan;
    CutSetting *l = plan.layer("Lines", CutType_Line, 10.0f, 50.0f, 3);
    // Five short lines come first, so the zigzag added after them is item 5. Its 21 points make 20
    // primitives, with primitive i starting at x 100 + i.
    for (int e = 0; e < 5; ++e)
        plan.path(l, {{float(e), 50}, {float(e), 60}}, false);
    std::vector<Point2> pts;
    for (int i = 0; i <= 20; ++i)
        pts.push_back({100.0f + float(i), i % 2 ? 1.0f : 0.0f});
    plan.path(l, pts, false);
    LaserDevice device;
    Protocol_GRBL p;
    JobOptions resume;
    // Item, pass and primitive count from 0: this asks for the sixth path, its third pass and its
    // eleventh primitive.
    resume.startFromHere = true;
    resume.resumeItem = 5;
    resume.resumePass = 2;
    resume.resumePrimitive = 10;
    const QByteArray text = job(p, device, plan.items, StartFromMode::AbsoluteCoords, resume);
    // The header is cut off first, because its bounds line may name coordinates of skipped items.
    const QByteArray body = text.mid(text.indexOf("G54\n"));
    EXPECT_FALSE(body.contains("Y50") || body.contains("Y60")) << body.toStdString();
    // The head still goes to the start of the path, and from there by a rapid to the resume point.
    // Point 10 has y 0 like the start, so that rapid needs just X110.
    EXPECT_TRUE(body.contains("G0 X100Y0\n"));
    EXPECT_FALSE(text.contains("Pass 1 of 3") || text.contains("Pass 2 of 3"));
    const qsizetype pass = text.indexOf("; Layer Lines Pass 3 of 3\n");
    ASSERT_GE(pass, 0);
    // The third pass of an open path runs forward again; its eleventh
    // primitive starts at x 110.
    EXPECT_TRUE(text.mid(pass).startsWith("; Layer Lines Pass 3 of 3\nG0 X110\nG1 X111Y1S500F600\n"))
        << text.mid(pass, 80).toStdString();

    // The resume point is the job's own: the next job is whole again.
    EXPECT_TRUE(job(p, device, plan.items, StartFromMode::AbsoluteCoords).contains("Y60"));
}

TEST(GCodeJob, ZeroPassesZSignsAndRotaryZ)
{
    Plan plan;
    // Zero passes still write the layer's description, the rapid to the start, the Z move and the
    // start delay of 20 ms as P0.02. What is missing is the pass itself with its "; Layer" line.
    CutSetting *l = plan.layer("None", CutType_Line, 10.0f, 50.0f, 0);
    l->subLayers[0].startDelay = 20.0f;
    l->subLayers[0].zOffset = 2.0f;
    plan.path(l, {{1, 1}, {5, 1}}, false);
    LaserDevice device;
    device.settings[QStringLiteral("EnableZ")] = true;
    // With relative Z switched off and a start height of 0, the Z word shows the target itself. An
    // offset of 2 gives Z-2, and NegativeZ turns it into Z2.
    device.settings[QStringLiteral("RelativeZOnly")] = false;
    Protocol_GRBL p;
    p.startZ = 0.0f;
    QByteArray text = job(p, device, plan.items, StartFromMode::AbsoluteCoords);
    EXPECT_TRUE(text.contains("; Cut @ 10 mm/sec, 50% power\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("G0 X1Y1\n"));
    EXPECT_TRUE(text.contains("G4 P0.02\n"));
    EXPECT_FALSE(text.contains("; Layer"));
    EXPECT_TRUE(text.contains("G0 Z-2\n"));

    device.settings[QStringLiteral("NegativeZ")] = true;
    Protocol_GRBL n;
    text = job(n, device, plan.items, StartFromMode::AbsoluteCoords);
    EXPECT_TRUE(text.contains("G0 Z2\n")) << text.toStdString();

    device.settings = QJsonObject{{"EnableZ", true}};
    Protocol_GRBL r;
    r.setDevice(&device);
    r.loadDeviceSettings();
    JobOptions options;
    options.startFromMode = StartFromMode::AbsoluteCoords;
    options.rotaryMode = 1;
    // With the rotary on axis 2 the layer's offset of 2 must not come out as a Z move, although
    // EnableZ is set.
    options.rotaryAxis = 2;
    options.rotarySteps = 100.0f;
    options.rotaryDiameter = 20.0f;
    QByteArray out;
    r.generateJob(plan.items, options, out);
    EXPECT_FALSE(out.contains(" Z") || out.contains("G0 Z")) << out.toStdString();
    r.device = nullptr;
}

TEST(GCodeJob, EmptyPlanAndForeignEntries)
{
    LaserDevice device;
    Protocol_GRBL_M3 p;
    const QByteArray empty = job(p, device, {});
    // An empty plan is still a successful job with its full frame. The empty bounds at 0,0 are
    // shifted by the head position of 5,5, which gives X-5 Y-5 at both ends.
    EXPECT_EQ(empty, "; <title>\n"
                     "; GRBL-M3 (1.1e or earlier) device profile, current position\n"
                     "; Bounds: X-5 Y-5 to X-5 Y-5\n"
                     "G00 G17 G40 G21 G54\n"
                     "G91\n"
                     "M5\n"
                     "M9\n"
                     "G1 S0\n"
                     "; return to starting pos\n"
                     "G0 X0Y0\n"
                     "M2\n");

    Plan plan;
    CutSetting *l = plan.layer("Cut", CutType_Line, 10.0f, 50.0f, 1);
    // An ellipse that was not turned into a path is passed over, and the path after it must still
    // be written.
    auto *ellipse = new EllipseShape;
    ellipse->layer = l;
    plan.items.append(ellipse);
    plan.path(l, {{1, 1}, {2, 1}}, false);
    Protocol_GRBL g;
    const QByteArray text = job(g, device, plan.items, StartFromMode::AbsoluteCoords);
    EXPECT_TRUE(text.contains("G1 X2S500F600\n")) << text.toStdString();
}

TEST(GCodeJob, UnknownStartModeWritesAbsoluteAfterARelativeJob)
{
    Plan plan;
    CutSetting *l = plan.layer("Cut", CutType_Line, 10.0f, 50.0f, 1);
    plan.path(l, {{1, 1}, {2, 1}}, false);
    LaserDevice device;
    Protocol_GRBL p;
    // The same protocol object runs both jobs on purpose: the first leaves relativeMode true, and
    // the second has to clear it instead of inheriting it.
    const QByteArray first = job(p, device, plan.items, StartFromMode::CurrentPosition);
    EXPECT_TRUE(p.relativeMode);
    const QByteArray text = job(p, device, plan.items, StartFromMode::ControllerSetting);
    EXPECT_FALSE(p.relativeMode);
    EXPECT_TRUE(text.contains("device profile, origin type unset (error)\n"));
    EXPECT_TRUE(text.contains("G00 G17 G40 G21 G54\nG90\n"));
    EXPECT_FALSE(text.contains("G91\n"));
    EXPECT_TRUE(text.contains("G0 X1Y1\n")) << text.toStdString();
    EXPECT_FALSE(text.contains("return to"));
}

TEST(GCodeJob, FrameHeaderScriptsAndLineCounts)
{
    Plan plan;
    CutSetting *l = plan.layer("Cut", CutType_Line, 10.0f, 50.0f, 1);
    plan.path(l, {{10, 20}, {30, 40}}, false);
    LaserDevice device;

    Protocol_GRBL grbl;
    QByteArray text = job(grbl, device, plan.items, StartFromMode::CurrentPosition);
    EXPECT_TRUE(text.endsWith("M2\n"));
    EXPECT_TRUE(text.contains("; Bounds: X5 Y15 to X25 Y35\n"));
    text = job(grbl, device, plan.items, StartFromMode::UserOrigin);
    EXPECT_TRUE(text.contains("; Bounds: X10 Y20 to X30 Y40\n"));
    // For the user origin the head is first sent to 0,0 in absolute mode; the relative moves of
    // the job then count from there.
    EXPECT_TRUE(text.contains("G90\nG0 X0 Y0\nG91\n"));

    for (Protocol_GCode *p : std::initializer_list<Protocol_GCode *>{
             new Protocol_Marlin, new Protocol_LinuxCNC, new Protocol_SnapMaker}) {
        std::unique_ptr<Protocol_GCode> owned(p);
        EXPECT_FALSE(job(*p, device, plan.items).contains("M2\n")) << p->name().toStdString();
    }

    // An empty start script writes no section at all, while the end script below gets the same
    // marker line before and after it.
    device.settings[QStringLiteral("StartGCode")] = QString();
    device.settings[QStringLiteral("EndGCode")] = QStringLiteral("M300");
    Protocol_SnapMaker snap;
    text = job(snap, device, plan.items, StartFromMode::AbsoluteCoords);
    EXPECT_FALSE(text.contains("USER START SCRIPT"));
    EXPECT_TRUE(text.contains("\n;USER END SCRIPT\nM300\n;USER END SCRIPT\n"));
    ASSERT_TRUE(text.startsWith(";Header Start\n;header_type: laser\n;file_total_lines:"));
    // The count covers the whole file, including the header that carries it. A header line added
    // after the counting would make it wrong, which the thumbnail case below checks once more.
    const QByteArray count = QByteArray::number(text.count('\n'));
    EXPECT_TRUE(text.contains(";file_total_lines:" + count + "\n"));
    EXPECT_TRUE(text.contains(";max_x(mm): 30\n;max_y(mm): 40\n;max_z(mm): 0\n"
                              ";min_x(mm): 10\n;min_y(mm): 20\n;min_z(mm): 0\n;Header End\n"));

    // With a bed, the thumbnail: a PNG one pixel per whole millimetre of it,
    // with the job drawn dark on white.
    device.width = 120.7f;
    device.height = 80.0f;
    text = job(snap, device, plan.items, StartFromMode::AbsoluteCoords);
    const QByteArray tag = ";min_z(mm): 0\n;thumbnail: data:image/png;base64,";
    const qsizetype at = text.indexOf(tag);
    ASSERT_GE(at, 0) << text.left(400).toStdString();
    const qsizetype from = at + tag.size();
    const QByteArray base64 = text.mid(from, text.indexOf('\n', from) - from);
    EXPECT_TRUE(text.mid(from + base64.size()).startsWith("\n;Header End\n"));
    QImage thumbnail;
    ASSERT_TRUE(thumbnail.loadFromData(QByteArray::fromBase64(base64), "PNG"));
    EXPECT_EQ(thumbnail.size(), QSize(120, 80));
    // A picture of the right size could still be blank, so the pixels of the drawn diagonal are
    // counted as well.
    int dark = 0;
    for (int y = 0; y < thumbnail.height(); ++y)
        for (int x = 0; x < thumbnail.width(); ++x)
            dark += qGray(thumbnail.pixel(x, y)) < 128;
    EXPECT_GT(dark, 20);
    EXPECT_TRUE(text.contains(";file_total_lines:" + QByteArray::number(text.count('\n')) + "\n"));
    // No bed size, or one too big to draw: no thumbnail line.
    device.width = float(kGCodePreviewMaxSide + 1);
    EXPECT_FALSE(job(snap, device, plan.items).contains(";thumbnail:"));

    // This subclass differs from GRBL in its name alone, so the M101 line checked below must
    // depend on name().
    class Orvix : public Protocol_GRBL
    {
    public:
        QString name() const override { return QStringLiteral("Orvix"); }
    } orvix;
    // The end script set earlier is cleared so that it does not reach this job. The number after P
    // counts the lines of the whole text, the M101 line among them.
    device.settings = QJsonObject{};
    text = job(orvix, device, plan.items);
    EXPECT_TRUE(text.contains("\nM101 P" + QByteArray::number(text.count('\n')) + "\nG00 G17"));
}

TEST(GCodeJob, GenerateCutsWritesThePlansItems)
{
    CutPlan plan;
    auto *layer = new CutSetting;
    layer->name = QStringLiteral("Cut");
    plan.layers.append(layer);
    auto *path = new PathShape;
    path->verts.append(Vert(1, 1));
    // The plan is built by hand: the primitive joins vertices 0 and 1 by index, and the layer
    // pointer gives it speed and power. Both entry points then have to write the same bytes, with
    // no device set on either protocol.
    path->verts.append(Vert(4, 1));
    path->prims.append(Prim(Prim::Line, 0, 1));
    path->layer = layer;
    plan.items.append(path);
    JobOptions options;
    options.startFromMode = StartFromMode::AbsoluteCoords;
    Protocol_GRBL p;
    QByteArray viaPlan, viaItems;
    EXPECT_TRUE(p.GenerateCuts(plan, options, viaPlan, false));
    p.generateJob(plan.items, options, viaItems);
    EXPECT_EQ(viaPlan, viaItems);
    EXPECT_TRUE(viaPlan.contains("G0 X1Y1\n"));
    Protocol_GCode_Custom custom;
    QByteArray customText;
    EXPECT_TRUE(custom.GenerateCuts(plan, options, customText, false));
    EXPECT_TRUE(customText.contains(";Bounds: X1 Y1 to X4 Y1\n"));
}

// A custom-flavour job on one device; the title is replaced as above.
QByteArray customJob(LaserDevice &device, const QList<Shape *> &items,
                     StartFromMode mode = StartFromMode::AbsoluteCoords)
{
    // A new protocol for each call, so that nothing carries over between the jobs of one test.
    // Unlike job above, it sets no origin and makes no separate call to load the settings.
    Protocol_GCode_Custom p;
    p.setDevice(&device);
    JobOptions options;
    options.startFromMode = mode;
    QByteArray out;
    EXPECT_TRUE(p.generateJob(items, options, out));
    p.device = nullptr;
    out.replace(programTitle().toUtf8(), "<title>");
    return out;
}

// The plan of the custom flavour's golden files, also used for its options. The start delay of 250
// ms is what the options test looks for as P0.25 or P250, and the image has a gap between 10.5 and
// 11.
void buildCustomPlan(Plan &plan)
{
    CutSetting *cut = plan.layer("Square", CutType_Line, 20.0f, 80.0f, 2);
    CutSubLayer &c = cut->subLayers[0];
    c.zOffset = 1.0f;
    c.zPerPass = 0.5f;
    c.startDelay = 250.0f;
    plan.path(cut, {{10, 10}, {20, 10}, {20, 20}}, false);
    CutSetting *image = plan.layer("Photo", CutType_Image, 80.0f, 60.0f, 1);
    plan.raster(image, 40.0f, {{{10.0f, 10.5f, 0.5f}}, {{11.0f, 12.0f, 1.0f}}});
}

// A cut that turns the rotary on A is fed at the surface speed, by the
// custom writer as by the fixed one.
TEST(GCodeJob, CustomRotaryCutsTakeTheSurfaceFeed)
{
    Plan plan;
    CutSetting *l = plan.layer("Wrap", CutType_Line, 10.0f, 50.0f, 1);
    // The first cut turns the rotary alone, the second moves X along with it, so the two need
    // different feeds and each writes its own F word.
    plan.path(l, {{1, 1}, {1, 11}, {6, 21}}, false);
    JobOptions options;
    options.startFromMode = StartFromMode::AbsoluteCoords;
    options.rotaryMode = 1;
    options.rotaryAxis = 3; // A
    options.rotarySteps = 360.0f;
    options.rotaryDiameter = 20.0f;
    // Collects the feeds of the burning rotary cuts as text. It takes everything from behind the F
    // to the line end, so F has to be the last word on such a line.
    auto feeds = [](const QByteArray &text) {
        QList<QByteArray> out;
        for (const QByteArray &line : text.split('\n')) {
            const qsizetype f = line.indexOf('F');
            if (line.startsWith("G1") && line.contains('A') && !line.contains("S0") && f >= 0)
                out.append(line.mid(f + 1));
        }
        return out;
    };
    LaserDevice fixedDevice;
    Protocol_GRBL fixed;
    fixed.setDevice(&fixedDevice);
    fixed.loadDeviceSettings();
    QByteArray fixedText;
    ASSERT_TRUE(fixed.generateJob(plan.items, options, fixedText));
    fixed.device = nullptr;

    LaserDevice customDevice;
    customDevice.settings[QStringLiteral("GCodeFlavor")] = QStringLiteral("grbl");
    Protocol_GCode_Custom custom;
    custom.setDevice(&customDevice);
    QByteArray customText;
    ASSERT_TRUE(custom.generateJob(plan.items, options, customText));
    custom.device = nullptr;

    const QList<QByteArray> expected = feeds(fixedText);
    ASSERT_EQ(expected.size(), 2) << fixedText.toStdString();
    // 10 mm/s over a 20 mm cylinder: not the plain 600 mm/min.
    EXPECT_NE(expected.first(), QByteArray("600"));
    // The feeds are compared as written, so the custom writer must also agree in rounding and
    // number of decimals.
    EXPECT_EQ(feeds(customText), expected) << customText.toStdString();
}

TEST(GCodeJob, CustomGoldenFilesPerProfile)
{
    const bool update = qEnvironmentVariableIsSet("VT_UPDATE_GOLDEN");
    // Each profile has its own file, custom_grbl or custom_marlin, and both use the same plan. The
    // update variable works as for the fixed flavours.
    for (const char *flavour : {"grbl", "marlin"}) {
        Plan plan;
        buildCustomPlan(plan);
        LaserDevice device;
        device.name = QStringLiteral("Custom GCode");
        device.settings[QStringLiteral("GCodeFlavor")] = QString::fromLatin1(flavour);
        device.settings[QStringLiteral("EnableZ")] = true;
        const QByteArray text = customJob(device, plan.items);
        const QString path =
            QStringLiteral(VT_TEST_DATA_DIR "/gcode/custom_%1.gcode").arg(QLatin1String(flavour));
        if (update) {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(text);
            continue;
        }
        QFile in(path);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_EQ(text.toStdString(), in.readAll().toStdString()) << flavour;
    }
}

// On a Marlin laser a bare "M106" is full output: every tool line of the
// custom flavour carries its layer's power. And a relative Z step counts
// from where the last one left the head, also after moves without Z.
TEST(GCodeJob, CustomToolLinesCarryTheirPowerAndZStepsAddUp)
{
    Plan plan;
    CutSetting *cut = plan.layer("Square", CutType_Line, 20.0f, 80.0f, 3);
    cut->subLayers[0].zOffset = 1.0f;
    cut->subLayers[0].zPerPass = 0.5f;
    plan.path(cut, {{10, 10}, {20, 10}, {20, 20}}, false);
    CutSetting *dim = plan.layer("Dim", CutType_Line, 20.0f, 20.0f, 1);
    plan.path(dim, {{30, 10}, {40, 10}}, false);
    CutSetting *image = plan.layer("Photo", CutType_Image, 80.0f, 60.0f, 1);
    plan.raster(image, 40.0f, {{{10.0f, 10.5f, 0.5f}}, {{11.0f, 12.0f, 1.0f}}});
    LaserDevice device;
    device.settings[QStringLiteral("GCodeFlavor")] = QStringLiteral("marlin");
    device.settings[QStringLiteral("EnableZ")] = true;
    const QByteArray text = customJob(device, plan.items);

    QList<QByteArray> toolOns;
    double z = 0.0;
    QList<double> steps;
    for (const QByteArray &line : text.split('\n')) {
        if (line.startsWith("M106")) {
            // "M106 S" is six characters long, so index 6 is the first character of the value. The
            // size is tested before it is read, which also catches a line that stops at the S.
            EXPECT_TRUE(line.startsWith("M106 S") && line.size() > 6 && std::isdigit(uchar(line[6])))
                << line.toStdString();
            if (line.endsWith(";tool on"))
                toolOns << line;
        }
        if (line.startsWith("G0 Z")) {
            steps << line.mid(4).toDouble();
            z += steps.last();
        }
    }
    // A pass header and a first cut each switch on: 80 % of 255 for the
    // square, 20 % for the dim line; the image's tool goes on at 60 %, its
    // first burn at 30 %.
    EXPECT_EQ(toolOns.count("M106 S204 ;tool on"), 6) << text.toStdString();
    EXPECT_EQ(toolOns.count("M106 S51 ;tool on"), 2);
    EXPECT_EQ(toolOns.mid(toolOns.size() - 2),
              QList<QByteArray>({"M106 S153 ;tool on", "M106 S76.5 ;tool on"}));
    // The first pass goes down by the offset of 1, the next two by 0.5 each, and the last step of
    // 2 takes the head back up. A step lost or counted twice would leave the sum away from 0.
    EXPECT_EQ(steps, QList<double>({-1.0, -0.5, -0.5, 2.0}));
    EXPECT_DOUBLE_EQ(z, 0.0);
}

TEST(GCodeJob, CustomJobOptions)
{
    Plan plan;
    buildCustomPlan(plan);
    LaserDevice device;
    device.settings[QStringLiteral("SuppressComments")] = true;
    const QByteArray quiet = customJob(device, plan.items);
    // No semicolon at all may remain, so the title and the header comments have to be gone too.
    EXPECT_FALSE(quiet.contains(';'));
    EXPECT_FALSE(quiet.contains("Layer"));
    // 250 ms in seconds.
    EXPECT_TRUE(quiet.contains("G4 P0.25\n"));

    device.settings = QJsonObject{{"ToolStateIsAutomatic", true}, {"DwellIsMilliseconds", true}};
    const QByteArray automatic = customJob(device, plan.items);
    // With automatic tool state the tool is switched on once for the whole job instead of for each
    // pass and cut.
    EXPECT_EQ(automatic.count("M4\n"), 1);
    EXPECT_TRUE(automatic.contains("G4 P250\n"));

    // The overcut runs on along the closed path: 2 mm past the start.
    Plan square;
    CutSetting *sq = square.layer("Square", CutType_Line, 10.0f, 50.0f, 1);
    sq->subLayers[0].overcut = 2.0f;
    square.path(sq, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    device.settings = QJsonObject{{"SuppressComments", true}};
    const QByteArray overcut = customJob(device, square.items);
    // The last edge closes the square at Y0, and the overcut then repeats the first 2 mm of the
    // first edge.
    EXPECT_TRUE(overcut.contains("G1 Y0\nG1 X2\n")) << overcut.toStdString();

    // A profile without moves writes no job.
    device.settings = QJsonObject{{"GCodeFlavor", "grblhal"}};
    Protocol_GCode_Custom p;
    p.setDevice(&device);
    JobOptions options;
    QByteArray out;
    // The refusal has to leave the output empty as well, so that no half-written header is taken
    // for a job.
    EXPECT_FALSE(p.generateJob(plan.items, options, out));
    EXPECT_TRUE(out.isEmpty());
    p.device = nullptr;
}

} // namespace

// Every power word of a flavour's job stays within 0 to its S maximum: the
// layers ask for 80, -50, 150 and no number, one after the other.
TEST(GCodeJob, EveryFlavoursPowerWordsStayWithinZeroToSMax)
{
    Plan plan;
    float y = 10.0f;
    // One path for each power, 5 mm apart. 150 must be held to the maximum and -50 to zero, and
    // the value that is no number must not reach the text.
    for (const float power : {80.0f, -50.0f, 150.0f, std::numeric_limits<float>::quiet_NaN()}) {
        plan.path(plan.layer("L", CutType_Line, 10.0f, power, 1, false), {{10, y}, {20, y}}, false);
        y += 5.0f;
    }
    Protocol_GRBL grbl;
    Protocol_GCode_Custom custom;
    Protocol_Faelite2 faelite;
    Protocol_XTool xtool;
    JobOptions options;
    options.startFromMode = StartFromMode::AbsoluteCoords;
    using Writer = std::function<bool(QByteArray &)>;
    // The protocols are set up through their common base, but each job is written through a lambda
    // that calls the concrete type's own generateJob.
    const std::vector<std::tuple<const char *, Protocol_GCode_Base *, Writer>> flavours = {
        {"GRBL", &grbl, [&](QByteArray &out) { return grbl.generateJob(plan.items, options, out); }},
        {"custom", &custom, [&](QByteArray &out) { return custom.generateJob(plan.items, options, out); }},
        {"Faelite 2", &faelite, [&](QByteArray &out) { return faelite.generateJob(plan.items, options, out); }},
        {"xTool", &xtool, [&](QByteArray &out) { return xtool.generateJob(plan.items, options, out); }},
    };
    for (const auto &[name, p, write] : flavours) {
        SCOPED_TRACE(name);
        LaserDevice device;
        p->setDevice(&device);
        p->loadDeviceSettings();
        QByteArray out;
        ASSERT_TRUE(write(out));
        p->device = nullptr;
        // The pattern below matches digits, so an "Snan" would slip past it unseen and is looked
        // for separately.
        EXPECT_FALSE(out.contains("nan")) << out.toStdString();
        const QRegularExpression word(QStringLiteral("S(-?[0-9.]+)"));
        double least = 1e9, most = -1e9;
        for (auto m = word.globalMatch(QString::fromLatin1(out)); m.hasNext();) {
            const double v = m.next().captured(1).toDouble();
            least = std::min(least, v);
            most = std::max(most, v);
        }
        // Both ends are compared exactly. If a job had no S words, least would still be 1e9 here
        // and the check would fail instead of passing on nothing.
        EXPECT_EQ(least, 0.0) << out.toStdString();
        EXPECT_EQ(most, double(p->sMax)) << out.toStdString();
    }
}

namespace {

// Every number after `letter` on the lines that start with `start`.
std::vector<double> wordsOf(const QByteArray &text, const char *start, char letter)
{
    std::vector<double> out;
    // The letter goes into the pattern as it is, so it must be one without a special meaning in a
    // regular expression. The optional minus lets negative values be seen.
    const QRegularExpression word(QStringLiteral("%1(-?[0-9.]+)").arg(QLatin1Char(letter)));
    for (const QByteArray &line : text.split('\n')) {
        if (!line.startsWith(start))
            continue;
        for (auto it = word.globalMatch(QString::fromLatin1(line)); it.hasNext();)
            out.push_back(it.next().captured(1).toDouble());
    }
    return out;
}

} // namespace

// A device file's S max, finish point and process offset past the boxes of
// Machine Settings: S words GRBL refuses (S-500) or a job that never fires
// (S0), a finish move into the frame, a job moved off the bed. The job gets
// the values held to the boxes: S max 1 to 100000, the finish point on the
// bed, the offset at most 1000 mm.
TEST(GCodeJob, ValuesOfADeviceFilePastTheirBoxesReachTheJobHeld)
{
    // The settings text is a piece of JSON put at the end of the device's "Settings" object, so it
    // must not end with a comma. sAtHalf is the S word expected for a layer at 50 % power.
    struct Case
    {
        const char *settings;
        double sAtHalf;
    };
    // S maxima of -1000 and 0 are both held to 1, which halves to 0.5; 5e6 is held to 100000,
    // giving 50000. The last row lies within the range and has to pass through unchanged.
    const Case cases[] = {{R"("S_Scale":-1000)", 0.5}, {R"("S_Scale":0)", 0.5}, {R"("S_Scale":5e6)", 50000.0},
                          {R"("S_Scale":1000)", 500.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.settings);
        LaserDevice device;
        // Reading the device from JSON, instead of setting its fields, sends the values along the
        // way a device file takes.
        device.readJson(QJsonDocument::fromJson(
                            QByteArray(R"({"Name":"GRBL","Width":300,"Height":200,"EnableProcessOffset":true,
                            "ProcessOffsetX":250000,"ProcessOffsetY":-3e5,"Settings":{"EnableUserFinish":true,
                            "UserFinishX":-5000,"UserFinishY":90000,)")
                            + c.settings + "}}")
                            .object());
        Plan plan;
        plan.path(plan.layer("Half", CutType_Line, 20.0f, 50.0f, 1), {{10, 10}, {20, 10}}, false);
        Protocol_GRBL p;
        const QByteArray text = job(p, device, plan.items, StartFromMode::AbsoluteCoords);
        // The cut's own S words; the S0 after it puts the beam out.
        const std::vector<double> s = wordsOf(text, "G1 X", 'S');
        ASSERT_FALSE(s.empty()) << text.toStdString();
        for (double v : s)
            EXPECT_NEAR(v, c.sAtHalf, 0.5) << text.toStdString();
        // The cut stands 1000 mm right of and below the design, no further.
        const std::vector<double> x = wordsOf(text, "G1 X", 'X');
        ASSERT_FALSE(x.empty());
        for (double v : x)
            EXPECT_LE(v, 1020.0) << text.toStdString();
        const int finish = text.indexOf("; return to user-defined finish pos\nG0 ");
        ASSERT_GE(finish, 0) << text.toStdString();
        // The line after the comment is the finish move. -5000 is held to the left edge at 0, and
        // 90000 to the bed height of 200.
        const QByteArray finishLine = text.mid(finish).split('\n').value(1);
        EXPECT_EQ(wordsOf(finishLine, "G0", 'X'), std::vector<double>{0.0}) << finishLine.toStdString();
        EXPECT_EQ(wordsOf(finishLine, "G0", 'Y'), std::vector<double>{200.0}) << finishLine.toStdString();
    }
}
