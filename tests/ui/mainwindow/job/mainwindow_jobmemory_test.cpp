// Memory running out while a job is built, through the window's Start and
// Preview: the box names the stage and the layer, nothing reaches the
// machine or the preview, the design is as it was, and the program goes on
// to run the next job.

#include "ui/mainwindow/mainwindow.h"

#include "tests/support/memorylimit.h"
#include "tests/support/scopedalertboxes.h"
#include "tests/ui/mainwindow/job/jobwindowkit.h"
#include "ui/dialogs/dialogfactory.h"

#include "ui_mainwindow.h"

#include <QPushButton>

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
            ASSERT_EQ(boxes.size(), 1);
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
