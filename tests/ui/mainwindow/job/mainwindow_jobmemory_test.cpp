// Memory running out while a job is built, through the window's Start and
// Preview, and while it is written, through every road that writes one: the
// box names the stage (and the layer where there is one), nothing reaches
// the machine, a file or the preview, the design is as it was, and the
// program goes on to run the next job.

#include "ui/mainwindow/mainwindow.h"

#include "CoreGui/laser/gcode/protocol_gcode_flavours.h"
#include "job/plan/cutplan.h"
#include "tests/fakes/recordinggalvoprotocol.h"
#include "tests/support/memorylimit.h"
#include "tests/support/scopedalertboxes.h"
#include "tests/ui/mainwindow/job/jobwindowkit.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/dialogs/testpatterns/materialtest.h"
#include "ui/galvo/rotary/rotaryrunner_galvo.h"

#include "ui_mainwindow.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// What the road may use above the window it starts from.
constexpr qint64 kBudget = qint64(32) << 20;

// A disc of n points around (cx, cy).
PathShape *disc(float cx, float cy, float r, int n, CutSetting *layer)
{
    std::vector<Point2> points;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * i / n;
        points.push_back({cx + r * float(std::cos(a)), cy + r * float(std::sin(a))});
    }
    return linePath(layer, points, true);
}

// An open path of n cubics in rows of 500, 0.1 mm apart, each with its
// handles 40 mm above and below: every one flattens to many lines.
PathShape *wildCurves(int n, CutSetting *layer)
{
    auto *p = new PathShape;
    p->layer = layer;
    for (int i = 0; i <= n; ++i) {
        Vert v(10.0f + 0.1f * float(i % 500), 50.0f + 0.1f * float(i / 500));
        v.c0x = v.x;
        v.c0y = v.y + 40.0f;
        v.c1x = v.x;
        v.c1y = v.y - 40.0f;
        p->verts.append(v);
    }
    for (int i = 0; i < n; ++i)
        p->prims.append(Prim(Prim::Cubic, i, i + 1));
    p->invalidate();
    return p;
}

// The points of the shapes' paths.
qint64 pointsOf(const QList<Shape *> &shapes)
{
    qint64 n = 0;
    for (Shape *s : shapes)
        n += s->toPath()->verts.size();
    return n;
}

// The builder's box reaches the window's boxes as in the program.
class JobMemoryTest : public JobWindowTest<>
{
protected:
    JobMemoryTest() : JobWindowTest(QStringLiteral("GRBL")) {}
    void SetUp() override
    {
        JobWindowTest::SetUp();
        protocol.sendResult = 0;
        line.subLayer(0).type = CutType_Line;
        line.name = QStringLiteral("Cut");
    }
    QList<Shape *> documentShapes()
    {
        QList<Shape *> out;
        for (Shape *s = appState().document->firstShape(); s; s = GroupShape::nextSibling(s))
            out << s;
        return out;
    }

    ScopedAlertBoxes alertBoxes;
    CutSetting line;
};

} // namespace

// The road may take 32 MB above the window. The box comes from the build's
// one door as soon as memory runs out, whichever stage it is in; the next
// job, a square on a line layer, then runs.
TEST_F(JobMemoryTest, MemoryRunningOutInTheBuildEndsWithABoxAndTheProgramGoesOn)
{
    if (!memorylimit::inChildUnder(kBudget))
        return;
    CutSetting offset;
    offset.name = QStringLiteral("Rings");
    offset.subLayer(0).type = CutType_OffsetFill;
    offset.subLayer(0).interval = 0.01f;
    CutSetting curves;
    curves.name = QStringLiteral("Curves");
    curves.subLayer(0).type = CutType_Line;
    CutSetting fill;
    fill.name = QStringLiteral("Merged");
    fill.subLayer(0).type = CutType_Fill;
    fill.subLayer(0).scanOpt = 2; // all outlines of the layer as one
    struct Case
    {
        const char *name;
        CutSetting *layer;
        std::function<QList<Shape *>()> design;
        const char *stage;
    } cases[] = {
        // An Offset Fill layer at 0.01 mm over a 90 mm disc of 2 000 points:
        // 4 500 rings of 2 000 points.
        {"offset fill", &offset, [&] { return QList<Shape *>{disc(50, 50, 45, 2000, &offset)}; },
         "generating offset fills"},
        // 27 discs of 10 000 points on a layer that fills all its outlines
        // as one: their copies fit, merged into one outline they do not (22
        // to 32 discs do that here; from 34 on even the copies do not fit).
        // 20 000 cubics 0.1 mm apart whose handles reach 40 mm away: the
        // design holds 20 000 points, its flattened copy millions.
        {"flattening", &curves, [&] { return QList<Shape *>{wildCurves(20000, &curves)}; },
         "flattening the shapes"},
        {"a fill layer's outlines", &fill,
         [&] {
             QList<Shape *> discs;
             for (int k = 0; k < 27; ++k)
                 discs << disc(10.0f + float(k % 6) * 15.0f, 10.0f + float(k / 6) * 15.0f, 6, 10000, &fill);
             return discs;
         },
         "grouping the outlines of a fill layer"},
    };
    struct Road
    {
        const char *name;
        std::function<void()> press;
    } roads[] = {
        {"Start", [&] { window().ui->pbStart->click(); }},
        {"Preview", [&] { window().ui->actionPreview->trigger(); }},
    };
    for (const Case &c : cases) {
        for (const Road &road : roads) {
            SCOPED_TRACE(std::string(c.name) + ", " + road.name);
            const QList<Shape *> design = c.design();
            for (Shape *s : design)
                appState().document->addShape(s, false);
            window().updateOutputButtons();
            const qint64 points = pointsOf(design);
            ScriptedDialogs dialogs;
            dialogs.answer("PreviewDialog", int(QDialog::Rejected));
            boxes.clear();
            road.press();
            ASSERT_EQ(boxes.size(), 1) << boxes.value(0).title.toStdString() << ": " << boxes.value(0).text.toStdString()
                                       << " / " << boxes.value(1).title.toStdString() << ": "
                                       << boxes.value(1).text.toStdString();
            EXPECT_EQ(boxes[0].title, QStringLiteral("Out of memory error"));
            EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("There is not enough memory to build the job.")))
                << boxes[0].text.toStdString();
            EXPECT_TRUE(boxes[0].text.contains(QString::fromLatin1(c.stage))) << boxes[0].text.toStdString();
            EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("on layer '%1'").arg(c.layer->name)))
                << boxes[0].text.toStdString();
            EXPECT_TRUE(protocol.encodedOptions.isEmpty());
            EXPECT_TRUE(protocol.sent.isEmpty());
            EXPECT_TRUE(dialogs.run().isEmpty()) << "no preview of a job that was not built";
            EXPECT_FALSE(window().isGenerating());
            EXPECT_EQ(documentShapes(), design);
            EXPECT_EQ(pointsOf(design), points);
            for (Shape *s : design) {
                appState().document->removeShape(s, false);
                delete s;
            }

            // The program goes on: a square on a line layer is built and run.
            Shape *square = squareAt(10, 10, 20, &line);
            addToDocument({square});
            window().updateOutputButtons();
            boxes.clear();
            window().ui->pbStart->click();
            EXPECT_TRUE(boxes.isEmpty());
            EXPECT_EQ(protocol.sent.size(), 1);
            protocol.sent.clear();
            protocol.encodedOptions.clear();
            appState().document->removeShape(square, false);
            delete square;
        }
    }
}

namespace {

const QString kWriteBox = QStringLiteral("There is not enough memory to build the job.\n\nIt ran out while writing "
                                         "the job for the machine.");

} // namespace

// The writer runs out of memory with part of the job written, on every road
// that writes one: the one box, nothing sent, uploaded or saved (no file is
// even asked for), and the next Start runs.
TEST_F(JobMemoryTest, MemoryRunningOutWhileTheJobIsWrittenEndsWithTheBoxOnEveryRoad)
{
    protocol.uploadResult = 0;
    protocol.fileType = QStringLiteral("GCode");
    protocol.fileExtensions = {"nc"};
    addToDocument({squareAt(10, 10, 20, &line)});
    window().updateOutputButtons();
    int fileDialogs = 0;
    setFileDialogHandler([&](const FileDialogRequest &, int &) {
        ++fileDialogs;
        return QStringList();
    });
    CutSetting material, text, border;
    const QList<CutSetting *> templates{&material, &text, &border};
    struct Road
    {
        const char *name;
        std::function<void()> press;
    } roads[] = {
        {"Start", [&] { QTest::mouseClick(window().ui->pbStart, Qt::LeftButton); }},
        {"Send",
         [&] {
             window().ui->pbSendFile->show();
             QTest::mouseClick(window().ui->pbSendFile, Qt::LeftButton);
         }},
        {"Save", [&] { QTest::mouseClick(window().ui->pbSaveToUFile, Qt::LeftButton); }},
        {"Save cut file", [&] { window().ui->actionSave_cut_file->trigger(); }},
        {"Material Test Start",
         [&] {
             MaterialTest d(nullptr, &protocol, templates, nullptr);
             d.show();
             QTest::mouseClick(d.pbStart, Qt::LeftButton);
         }},
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        protocol.encodeRunsOutOfMemory = true;
        boxes.clear();
        road.press();
        protocol.encodeRunsOutOfMemory = false;
        ASSERT_EQ(titles(), QStringList{QStringLiteral("Out of memory error")});
        EXPECT_EQ(boxes[0].text, kWriteBox);
        EXPECT_TRUE(protocol.sent.isEmpty());
        EXPECT_TRUE(protocol.uploaded.isEmpty());
        EXPECT_EQ(fileDialogs, 0);
        EXPECT_FALSE(window().isGenerating());

        boxes.clear();
        QTest::mouseClick(window().ui->pbStart, Qt::LeftButton);
        EXPECT_TRUE(boxes.isEmpty()) << titles().join(", ").toStdString();
        EXPECT_EQ(protocol.sent.size(), 1);
        protocol.sent.clear();
    }
    setFileDialogHandler(nullptr);
}

// A window whose device is the 100 x 100 bed its protocol reads, with the
// program's boxes behind the lower floors' hooks.
template <class P>
class WriteMemoryTest : public JobWindowTest<P>
{
protected:
    void SetUp() override
    {
        JobWindowTest<P>::SetUp();
        this->device.width = this->device.height = 100.0f;
        this->protocol.setDevice(&this->device);
    }
    void TearDown() override
    {
        setFileDialogHandler(nullptr);
        JobWindowTest<P>::TearDown();
    }
    ScopedAlertBoxes alertBoxes;
};

// On a galvo board the job is handed over as it is written: memory running
// out there stops the board, through the rotary runner's slices too.
using GalvoWriteMemoryTest = WriteMemoryTest<RecordingGalvoProtocol>;

TEST_F(GalvoWriteMemoryTest, MemoryRunningOutHandingAGalvoJobOverStopsTheBoard)
{
    CutSetting layer;
    addToDocument({squareAt(10, 10, 20, &layer)});
    CutPlan plan;
    plan.items.append(squareAt(60.0f, 40.0f, 2.0f, &layer));
    const int idleSleepWas = RotaryRunner_Galvo::idleSleepMs;
    RotaryRunner_Galvo::idleSleepMs = 0;
    struct Road
    {
        const char *name;
        std::function<void()> press;
    } roads[] = {
        {"Start", [&] { window().startJob(); }},
        {"Rotary Marking Start",
         [&] {
             RotaryRunner_Galvo r;
             r.protocol = &protocol;
             r.device = &device;
             r.plan = &plan;
             r.show();
             QTest::mouseClick(r.pbStart, Qt::LeftButton);
             for (int i = 0; i < 50 && r.runTimer; ++i)
                 QCoreApplication::processEvents();
         }},
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        protocol.take();
        boxes.clear();
        protocol.jobRunsOutOfMemory = true;
        road.press();
        protocol.jobRunsOutOfMemory = false;
        const QStringList calls = protocol.take();
        const qsizetype handed = calls.indexOf(QStringLiteral("runGalvoJob()"));
        ASSERT_GE(handed, 0) << calls.join(", ").toStdString();
        EXPECT_TRUE(calls.mid(handed).contains(QStringLiteral("stop()"))) << calls.join(", ").toStdString();
        ASSERT_FALSE(boxes.isEmpty());
        EXPECT_EQ(boxes[0].title, QStringLiteral("Out of memory error"));
        EXPECT_EQ(boxes[0].text, kWriteBox);
        EXPECT_FALSE(window().isGenerating());
    }
    RotaryRunner_Galvo::idleSleepMs = idleSleepWas;
    qDeleteAll(plan.items);
    plan.items.clear();
}

// The G-code writer of a GRBL machine, with the window made before a test
// limits what it may take.
using GCodeWriteMemoryTest = WriteMemoryTest<Protocol_GRBL>;

// The G-code writer itself with 32 MB above the window: 40 discs of 360
// points at 1000 passes are some 360 MB of G-code. Save ends with the box
// and asks for no file; at one pass the same design is saved.
TEST_F(GCodeWriteMemoryTest, TheGCodeWriterRunningOutOfMemoryEndsWithTheBoxAndTheNextSaveWrites)
{
    if (!memorylimit::inChildUnder(kBudget))
        return;
    CutSetting layer;
    layer.name = QStringLiteral("Discs");
    layer.subLayer(0).type = CutType_Line;
    layer.subLayer(0).numPasses = 1000;
    for (int k = 0; k < 40; ++k)
        appState().document->addShape(disc(10.0f + float(k % 8) * 11.0f, 10.0f + float(k / 8) * 11.0f, 5, 360, &layer),
                                      false);
    window().updateOutputButtons();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("discs.gc"));
    int fileDialogs = 0;
    setFileDialogHandler([&](const FileDialogRequest &, int &) {
        ++fileDialogs;
        return QStringList{path};
    });
    window().ui->pbSaveToUFile->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Out of memory error"));
    EXPECT_EQ(boxes[0].text, kWriteBox);
    EXPECT_EQ(fileDialogs, 0);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(window().isGenerating());

    boxes.clear();
    layer.subLayer(0).numPasses = 1;
    window().ui->pbSaveToUFile->click();
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(fileDialogs, 1);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("G1 "));
    for (Shape *s : appState().document->topLevelShapes()) {
        appState().document->removeShape(s, false);
        delete s;
    }
}
