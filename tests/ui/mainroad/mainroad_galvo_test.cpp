// The main road of a new user with a JCZ fiber marker, through the window
// only: a fresh settings folder, the licence and the first-start device
// list, the new-device wizard's galvo road (JCZFiber, the configuration
// import page with its file dialog cancelled, a 110 x 110 mm lens field),
// the board found on the fake USB bus, File > Import of an SVG and a DXF,
// the galvo layer editor, the numeric edit bar's position, the red-light
// frame, Start, the lists the board stored read back command by command,
// File > Save, Exit, a second start (the board found again) and the recent
// file opened again. Every dialog the road touches is also opened from the
// window and cancelled, changing nothing.
//
// The design, by hand. The SVG (mm, y down) holds a black L, (0, 0) down to
// (0, 20) and on to (30, 20), and a black 10 x 4 rectangle at (40, 16):
// bounds 50 x 20. The DXF (mm, y up) holds one black line from (0, 0) to
// (20, 10). Both imports land centred on one point; the edit bar moves that
// centre to (60, 52). On the bed (origin front left, y up):
//   SVG (sx, sy) -> (60 + sx - 25, 52 - (sy - 10)):
//     the L (35, 62), (35, 42), (65, 42); the rectangle x 75 .. 85, y 42 .. 46;
//   DXF (dx, dy) -> (60 + dx - 10, 52 + dy - 5): the line (50, 47) to (70, 57).
//
// Galvo units. The field is the larger side of the bed, 110 mm, and the job
// is output around its centre (55, 55). With default geometry (no angle,
// offset, sign or scale) the transform is k = 65535 / 110 = 595.7727 board
// units per mm on both axes, and a wire word is round(k * (v - 55)) + 0x8000:
//   x 35: -11915.45 -> 20853   x 65: 5957.73 -> 38726   x 75: 11915.45 -> 44683
//   x 85: 17873.18 -> 50641    x 50: -2978.86 -> 29789  x 70: 8936.59 -> 41705
//   y 62: 4170.41 -> 36938     y 42: -7745.05 -> 25023  y 46: -5361.95 -> 27406
//   y 47: -4766.18 -> 28002    y 57: 1191.55 -> 33960
// (the centre of the design is off the field's centre on both axes, so a
// swapped or mirrored axis would show).
// Speeds: factor = k * 1.278 / 1000 = 0.7613975 (galvo scale 1): the layer's
// 500 mm/s marks at round(380.699) = 381 (0x800C), the default 4000 mm/s
// jumps at round(3045.59) = 3046 (0x8006). Power, a fiber source: 30 % x
// 40.95 = 1228.5, rounded half up 1229 (0x8012). Frequency: the Q-switch
// period in 50 ns, round(2e7 / 30000) = round(666.67) = 667 (0x801B).
// The red-light frame (live framing, its default outline: each shape's
// bounds on its own) traces the L's x 35 .. 65, y 42 .. 62, the
// rectangle's x 75 .. 85, y 42 .. 46 and the line's x 50 .. 70, y 47 .. 57
// with jumps only (0x8001), the output word's red-light bit (0x100) set and
// no mark, power or oscillator command, its jump and mark speed the default
// frame speed of 4000 mm/s: 3046 on both 0x8006 and 0x800C.

#include "tests/ui/mainroad/mainroadkit.h"

#include "CoreGui/laser/galvo/jcz/protocol_jczfiber.h"
#include "fakes/jcz/fakejczboard.h"
#include "ui/dialogs/framing/frameadvanced.h"

#include "ui_cutsettingeditgalvo.h"
#include "support/waitfor.h"

#include <QTextBrowser>

#include <set>
#include <utility>

namespace {

using Cmd = FakeJczBoard::Command;
using Word = std::pair<uint16_t, uint16_t>;
using Segment = std::pair<Word, Word>; // ordered low to high, so either direction matches

constexpr uint16_t kX35 = 20853, kX65 = 38726, kX75 = 44683, kX85 = 50641, kX50 = 29789, kX70 = 41705;
constexpr uint16_t kY62 = 36938, kY42 = 25023, kY46 = 27406, kY47 = 28002, kY57 = 33960;

Segment segment(Word a, Word b)
{
    return a < b ? Segment{a, b} : Segment{b, a};
}

const std::set<Segment> &designSegments()
{
    static const std::set<Segment> s = {
        segment({kX35, kY62}, {kX35, kY42}), segment({kX35, kY42}, {kX65, kY42}), // the L
        segment({kX75, kY42}, {kX85, kY42}), segment({kX85, kY42}, {kX85, kY46}), // the rectangle
        segment({kX85, kY46}, {kX75, kY46}), segment({kX75, kY46}, {kX75, kY42}),
        segment({kX50, kY47}, {kX70, kY57}), // the DXF line
    };
    return s;
}

// The live frame's default outline: each shape's bounds on its own.
const std::set<Word> &frameCorners()
{
    static const std::set<Word> s = {
        {kX35, kY42}, {kX65, kY42}, {kX65, kY62}, {kX35, kY62}, // the L
        {kX75, kY42}, {kX85, kY42}, {kX85, kY46}, {kX75, kY46}, // the rectangle
        {kX50, kY47}, {kX70, kY47}, {kX70, kY57}, {kX50, kY57}, // the DXF line
    };
    return s;
}

// What a stretch of list packets does, read as the board runs it.
struct ListRead
{
    std::vector<Segment> marks;
    std::set<Word> jumps;
    std::set<uint16_t> markSpeeds, jumpSpeeds, powers, qPeriods;
    int lists = 0, dwells = 0, oscillatorOn = 0;
    Word last{0x8000, 0x8000};
};

ListRead readLists(const std::vector<FakeJczBoard::Record> &records)
{
    ListRead r;
    for (const FakeJczBoard::Record &rec : records) {
        if (!rec.packet)
            continue;
        for (const Cmd &c : rec.commands) {
            const Word to{c.p[0], c.p[1]};
            switch (c.opcode) {
            case 0x8051: ++r.lists; break;
            case 0x8001: r.jumps.insert(to); r.last = to; break;
            case 0x8005: r.marks.push_back(segment(r.last, to)); r.last = to; break;
            case 0x8003: ++r.dwells; break;
            case 0x8006: r.jumpSpeeds.insert(c.p[0]); break;
            case 0x800C: r.markSpeeds.insert(c.p[0]); break;
            case 0x8012: r.powers.insert(c.p[0]); break;
            case 0x801B: r.qPeriods.insert(c.p[0]); break;
            case 0x8021: r.oscillatorOn += c.p[0] == 1; break;
            default: break;
            }
        }
    }
    return r;
}

std::vector<Cmd> singlesOf(const std::vector<FakeJczBoard::Record> &records)
{
    std::vector<Cmd> out;
    for (const FakeJczBoard::Record &r : records)
        if (!r.packet)
            out.push_back(r.command);
    return out;
}

class MainRoadGalvo : public MainRoadTest
{
protected:
    Protocol_JCZFiber *jcz() { return dynamic_cast<Protocol_JCZFiber *>(appState().protocol); }
    // The board found and its start-up done: the thread idle and not busy.
    bool boardIdle(int ms)
    {
        return processUntil([&] {
            Protocol_JCZFiber *p = jcz();
            return p && p->thread && p->thread->linkState == Protocol_JCZFiber_Thread::kIdle && !p->isBusy();
        }, ms);
    }
    std::vector<FakeJczBoard::Record> since(size_t from) const
    {
        std::vector<FakeJczBoard::Record> all = board.records();
        return {all.begin() + long(std::min(from, all.size())), all.end()};
    }

    // The galvo editor: each used layer set as the table says (and its
    // frequency in kHz), OK.
    void setGalvoLayer(const RoadLayer &layer, double kHz)
    {
        inLayerEditorOf<CutSettingEditGalvo>("CutSettingEditGalvo", [&](CutSettingEditGalvo &editor) {
            Ui::CutSettingEditGalvo &f = *editor.form;
            int set = 0;
            for (int row = 0; row < f.lwPalette->count(); ++row) {
                QTest::mouseClick(f.lwPalette->viewport(), Qt::LeftButton, {},
                                  f.lwPalette->visualItemRect(f.lwPalette->item(row)).center());
                const CutSetting &shown = editor.layerCopies.at(row);
                if (!shown.paletteEntry || shown.paletteEntry->color != layer.colour)
                    continue;
                ++set;
                f.cbCutMode->setCurrentIndex(f.cbCutMode->findText(layer.mode));
                typeIntoSpin(f.sbSpeed, layer.speed);
                typeIntoSpin(f.sbMaxPower, layer.power);
                typeIntoSpin(f.sbFrequency, kHz);
            }
            EXPECT_EQ(set, 1);
            QTest::mouseClick(f.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
            return editor.result();
        });
        expectLayers({layer});
        expectFrequency(layer.colour, kHz * 1000.0);
    }
    // The galvo editor opened, a speed and a frequency typed, Cancel:
    // every layer as it was.
    void cancelGalvoLayerEditor()
    {
        cancelLayerEditorOf<CutSettingEditGalvo>("CutSettingEditGalvo", [](CutSettingEditGalvo &editor) {
            typeIntoSpin(editor.form->sbSpeed, 3.0);
            typeIntoSpin(editor.form->sbFrequency, 55.0);
        });
    }
    static void expectFrequency(const QColor &colour, double hz)
    {
        for (CutSetting *c : usedLayers())
            if (c->paletteEntry && c->paletteEntry->color == colour) {
                EXPECT_NEAR(c->subLayers.value(0).frequency, hz, 1e-3);
            }
    }

    // Declared here so it outlives the window's board thread, which the
    // fixture's tear-down stops.
    FakeJczBoard board;
};

} // namespace

TEST_F(MainRoadGalvo, FromAFreshStartThroughAMarkingJobToTheRecentFileAfterARestart)
{
    // First start: the licence, the empty device list, Create Manually; on
    // the galvo road's import page the file dialog is opened and cancelled.
    bool importAsked = false;
    firstStart(QStringLiteral("JCZFiber"), QStringLiteral("Shop Fiber"), 110, 110, {}, [&](NewDeviceWizard &w) {
        const QString before = w.textEZCadSummary->toHtml();
        setFileDialogHandler([&](const FileDialogRequest &, int &) {
            importAsked = true;
            return QStringList();
        });
        QTest::mouseClick(w.pbImportConfig, Qt::LeftButton);
        setFileDialogHandler({});
        EXPECT_EQ(w.textEZCadSummary->toHtml(), before) << "a cancelled import changed the page";
    });
    EXPECT_TRUE(importAsked) << "the import page offered no file dialog";
    ASSERT_EQ(appState().prefs->devices.size(), 1);
    LaserDevice *device = appState().prefs->devices.items().first();
    EXPECT_EQ(device->name, "JCZFiber");
    EXPECT_EQ(device->displayName, "Shop Fiber");
    EXPECT_FLOAT_EQ(device->width, 110.0f);
    EXPECT_FLOAT_EQ(device->height, 110.0f);
    EXPECT_FALSE(device->mirrorX);
    EXPECT_FALSE(device->mirrorY);
    EXPECT_FALSE(device->settings.contains(QStringLiteral("CorrectionFile")));

    // The board on the USB bus: found and started once the device is chosen.
    ASSERT_TRUE(chooseDevice(QStringLiteral("Shop Fiber")));
    ASSERT_NE(jcz(), nullptr);
    ASSERT_TRUE(boardIdle(kHangMs)) << boxTitles().join(", ").toStdString();
    EXPECT_FLOAT_EQ(jcz()->settings.fieldSize, 110.0f);

    cancelDeviceDialogs(QStringLiteral("JCZFiber"));

    // The design, on one layer.
    importFiles({writeFile("panel.svg", roadSvg("#000000")), writeFile("line.dxf", kRoadDxf)});
    ASSERT_EQ(appState().document->allShapes(false).size(), 3);
    cancelImport();
    const RoadLayer layer{QColor(0, 0, 0), QStringLiteral("Line"), 500.0, 30.0, 0.0};
    setGalvoLayer(layer, 30.0);
    cancelGalvoLayerEditor();
    moveAllWithEditBar(60.0, 52.0);

    // The red-light frame: Frame opens live framing, whose loop sends the
    // outline to the board as jumps with the red light on; Close ends it.
    size_t mark = board.records().size();
    ListRead frame;
    bool framed = false;
    const int undoBeforeFrame = undoDepth();
    const Rect2 designBounds(35.0f, 42.0f, 50.0f, 20.0f);
    {
        ScriptedDialogs dialogs;
        dialogs.answer("FrameAdvanced", [&](QDialog &d) {
            auto &dialog = static_cast<FrameAdvanced &>(d);
            const std::set<Word> &corners = frameCorners();
            framed = processUntil([&] {
                const std::set<Word> jumps = readLists(since(mark)).jumps;
                return std::includes(jumps.begin(), jumps.end(), corners.begin(), corners.end());
            }, kHangMs);
            QTest::mouseClick(dialog.buttonBox->button(QDialogButtonBox::Close), Qt::LeftButton);
            return dialog.result();
        });
        ASSERT_TRUE(form().pbFrame->isEnabled());
        QTest::mouseClick(form().pbFrame, Qt::LeftButton);
        EXPECT_EQ(dialogs.run(), QList<QByteArray>{"FrameAdvanced"});
    }
    EXPECT_TRUE(framed) << "the frame missed a corner of the job's bounds";
    // Closing the live frame left the design where it was.
    EXPECT_EQ(undoDepth(), undoBeforeFrame);
    expectDesignBack({layer}, designBounds, 3);
    ASSERT_TRUE(boardIdle(kHangMs)) << "the frame did not end";
    {
        const std::vector<FakeJczBoard::Record> frameRecords = since(mark);
        frame = readLists(frameRecords);
        EXPECT_GT(frame.lists, 0);
        EXPECT_TRUE(frame.marks.empty()) << frame.marks.size() << " marks in the frame";
        EXPECT_EQ(frame.dwells, 0);
        EXPECT_TRUE(frame.powers.empty());
        // Jumps and marks of the frame at the default 4000 mm/s frame speed.
        EXPECT_EQ(frame.jumpSpeeds, std::set<uint16_t>{3046});
        EXPECT_EQ(frame.markSpeeds, std::set<uint16_t>{3046});
        EXPECT_EQ(frame.oscillatorOn, 0);
        for (const Word &w : frame.jumps) {
            EXPECT_TRUE(w == Word(0x8000, 0x8000) || frameCorners().count(w))
                << "the frame jumped off the bounds to " << w.first << ", " << w.second;
        }
        bool redLight = false;
        for (const Cmd &c : singlesOf(frameRecords)) {
            redLight = redLight || (c.opcode == 0x21 && (c.p[0] & 0x100));
            EXPECT_FALSE(c.opcode == 0x33 && c.p[0] == 1) << "the frame opened the oscillator";
        }
        EXPECT_TRUE(redLight) << "the frame ran without the red light";
    }

    // Start: a galvo device frames first, and the framing dialog's own
    // Start runs the job; then the job's list as the board stores it.
    mark = board.records().size();
    {
        ScriptedDialogs dialogs;
        dialogs.answer("FrameAdvanced", [&](QDialog &d) {
            auto &dialog = static_cast<FrameAdvanced &>(d);
            EXPECT_TRUE(processUntil([&] { return !readLists(since(mark)).jumps.empty(); }, kHangMs));
            mark = board.records().size();
            QTest::mouseClick(dialog.pbStart, Qt::LeftButton);
            // The job runs in the dialog, or the dialog hands it to the window.
            if (dialog.isVisible()) {
                EXPECT_TRUE(processUntil([&] { return !readLists(since(mark)).marks.empty(); }, kHangMs));
                EXPECT_TRUE(processUntil([&] { return !dialog.running() && boardIdle(0); }, kHangMs));
                if (dialog.isVisible())
                    QTest::mouseClick(dialog.buttonBox->button(QDialogButtonBox::Close), Qt::LeftButton);
            }
            return dialog.result();
        });
        ASSERT_TRUE(form().pbStart->isEnabled());
        QTest::mouseClick(form().pbStart, Qt::LeftButton);
        EXPECT_EQ(dialogs.run(), QList<QByteArray>{"FrameAdvanced"});
        ASSERT_TRUE(processUntil([&] { return !readLists(since(mark)).marks.empty(); }, kHangMs))
            << boxTitles().join(", ").toStdString();
        ASSERT_TRUE(boardIdle(kHangMs)) << "the job did not end";
    }
    {
        const std::vector<FakeJczBoard::Record> jobRecords = since(mark);
        const ListRead job = readLists(jobRecords);
        const std::set<Segment> marked(job.marks.begin(), job.marks.end());
        EXPECT_EQ(job.marks.size(), designSegments().size());
        EXPECT_EQ(marked, designSegments());
        EXPECT_EQ(job.markSpeeds, std::set<uint16_t>{381});
        EXPECT_EQ(job.jumpSpeeds, std::set<uint16_t>{3046});
        EXPECT_EQ(job.powers, std::set<uint16_t>{1229});
        EXPECT_EQ(job.qPeriods, std::set<uint16_t>{667});
        EXPECT_EQ(job.last, (Word{0x8000, 0x8000})) << "the head did not return to the field's centre";
        // The laser off at the end: marking without the red light, the
        // oscillator closed after the last packet, nothing left running.
        const std::vector<Cmd> singles = singlesOf(jobRecords);
        int lastOpen = -1, lastClose = -1, lastOutput = -1;
        for (int i = 0; i < int(singles.size()); ++i) {
            if (singles[i].opcode == 0x33)
                (singles[i].p[0] ? lastOpen : lastClose) = i;
            if (singles[i].opcode == 0x21)
                lastOutput = i;
        }
        EXPECT_GT(lastClose, lastOpen) << "the oscillator was left open";
        ASSERT_GE(lastOutput, 0);
        EXPECT_EQ(singles[size_t(lastOutput)].p[0] & 0x100, 0) << "the red light was left on";
        EXPECT_TRUE(board.locked([&] { return !board.executing && board.stored.empty(); }));
    }

    // Save, quit, start again, open the recent file.
    const QString project = saveAs(QStringLiteral("road.vtrn2"));
    mark = board.records().size();
    quitAndStartAgain();
    ASSERT_TRUE(appState().device);
    EXPECT_EQ(appState().device->name, "JCZFiber");
    EXPECT_EQ(appState().device->displayName, "Shop Fiber");
    EXPECT_FLOAT_EQ(appState().device->width, 110.0f);
    EXPECT_FLOAT_EQ(appState().device->height, 110.0f);
    // The board found and started again: identified anew.
    ASSERT_NE(jcz(), nullptr);
    EXPECT_TRUE(boardIdle(kHangMs));
    {
        const std::vector<Cmd> singles = singlesOf(since(mark));
        EXPECT_TRUE(std::any_of(singles.begin(), singles.end(),
                                [](const Cmd &c) { return c.opcode == 0x07 && c.p[0] == 1; }))
            << "the board was not identified after the restart";
    }
    EXPECT_FLOAT_EQ(jcz()->settings.fieldSize, 110.0f);
    openRecent(project);
    expectDesignBack({layer}, designBounds, 3);
    expectFrequency(layer.colour, 30000.0);
    EXPECT_TRUE(boxes.isEmpty()) << boxTitles().join(", ").toStdString();
}
