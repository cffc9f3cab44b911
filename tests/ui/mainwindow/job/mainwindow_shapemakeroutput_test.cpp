// The shape maker's region pieces stand in the drawing while it is the
// current tool: every command that writes, cuts, frames, previews or copies
// the design ends the tool first, so the file, the plan and the clipboard
// hold the user's two circles, never the three pieces.

#include "ui/mainwindow/mainwindow.h"

#include "job/plan/cutplan.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "support/circlepath.h"
#include "tests/fakes/recordingprotocol.h"
#include "tests/ui/mainwindow/job/jobwindowkit.h"
#include "ui/canvas/uitool.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/dialogs/preview/previewdialog.h"

#include "ui_mainwindow.h"

#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Keeps how many items each plan it encodes holds.
class PlanCountingProtocol : public RecordingProtocol
{
public:
    explicit PlanCountingProtocol(const QString &name) : RecordingProtocol(name) {}
    // Forwards to the recording base after noting the size of the plan, so the checks see both
    // what was encoded and what was sent.
    bool GenerateCuts(CutPlan &plan, JobOptions &options, QByteArray &out, bool toFile) override
    {
        // Counted before the base call, so the number is that of the plan as the window handed it
        // over.
        planItems.append(int(plan.items.size()));
        return RecordingProtocol::GenerateCuts(plan, options, out, toFile);
    }
    // One entry for each encoding, so comparing with {2} asks two things: the plan was encoded
    // once, and it held two items. The three pieces would give {3}.
    QList<int> planItems;
};

// The circles have a box 30 mm square; the crescents and the lens between
// them are narrower.
int circles(const QList<Shape *> &shapes)
{
    // The width tells a circle from a piece: with centres 20 mm apart and a radius of 15 mm a
    // crescent is 25 by 30 mm and the lens 10 by about 22.4 mm.
    int n = 0;
    for (Shape *s : shapes) {
        const Rect2 b = s->bounds();
        n += std::abs(b.width - 30.0f) < 0.05f && std::abs(b.height - 30.0f) < 0.05f ? 1 : 0;
    }
    return n;
}

// Follows the sibling chain from the first shape, so a group counts as one entry and the order is
// the document's own.
QList<Shape *> topLevel(const ProjectDocument &document)
{
    QList<Shape *> out;
    for (Shape *s = document.firstShape(); s; s = GroupShape::nextSibling(s))
        out << s;
    return out;
}

class ShapeMakerOutput : public JobWindowTest<PlanCountingProtocol>
{
protected:
    ShapeMakerOutput() : JobWindowTest(QStringLiteral("GRBL")) {}
    void SetUp() override
    {
        JobWindowTest::SetUp();
        protocol.sendResult = 0;
        protocol.uploadResult = 0;
        protocol.streamed = true;
    }
    void TearDown() override
    {
        // Cleared before the base tears down, so no handler is carried into the next test.
        setFileDialogHandler(nullptr);
        JobWindowTest::TearDown();
    }

    // Two overlapping circles, both selected, then the shape maker: its
    // three pieces stand in the drawing in the circles' place.
    void shapeMakerOverTwoCircles()
    {
        // The selection and the undo steps of the previous case go first, as they can refer to
        // shapes of the document that newProject replaces.
        window().setSelectionAndNotify({});
        appState().undoManager->clear();
        window().newProject();
        PathShape *a = makeCircle(40, 50, 15);
        PathShape *b = makeCircle(60, 50, 15);
        a->layer = &layer;
        b->layer = &layer;
        addToDocument({a, b});
        // Kept as pointers: the test later asks for these same objects in this order, not for
        // equal copies.
        circlesMade = {a, b};
        appState().document->modified = true;
        window().updateOutputButtons();
        window().setSelectionAndNotify({a, b});
        window().selectTool(ToolShapeMaker);
        ASSERT_EQ(window().currentToolId(), int(ToolShapeMaker));
        const QList<Shape *> shown = topLevel(*appState().document);
        // Three shapes and no full circle prove that the pieces have replaced the circles;
        // otherwise the later count of two circles could pass without the tool having done
        // anything.
        ASSERT_EQ(shown.size(), 3);
        ASSERT_EQ(circles(shown), 0);
    }

    QList<Shape *> circlesMade;
    QTemporaryDir dir;
};

} // namespace

// Runs each command over a freshly built design and then looks at three things: the current tool,
// the drawing, and what the command produced.
TEST_F(ShapeMakerOutput, EveryCommandEndsTheToolFirst)
{
    const QString saved = dir.filePath("saved.vtrn2");
    const struct {
        const char *command;
        std::function<void(MainWindow &)> run;
        // What the command made, checked against the two circles.
        std::function<void(MainWindow &, PlanCountingProtocol &)> check;
    } cases[] = {
        {"Save",
         [&](MainWindow &w) {
             appState().document->filePath = saved;
             w.ui->action_Save->trigger();
         },
         [&](MainWindow &, PlanCountingProtocol &) {
             // Reads the file back from disk, so the check covers what was written and not the
             // document in memory.
             std::unique_ptr<ProjectDocument> back(ProjectDocument::loadFromFile(saved));
             ASSERT_TRUE(back);
             EXPECT_EQ(circles(topLevel(*back)), 2);
             // The count of circles alone would also pass with the pieces saved beside them; two
             // circles and three pieces would make five shapes.
             EXPECT_EQ(back->shapeCount(), 2);
         }},
        {"auto-save",
         [&](MainWindow &w) {
             appState().document->filePath = dir.filePath("named.vtrn2");
             w.autoSave();
         },
         [](MainWindow &w, PlanCountingProtocol &) {
             // Read from the auto-save path, not from the document's own file path set above.
             std::unique_ptr<ProjectDocument> back(ProjectDocument::loadFromFile(w.autoSaveFilePath()));
             ASSERT_TRUE(back);
             EXPECT_EQ(circles(topLevel(*back)), 2);
             EXPECT_EQ(back->shapeCount(), 2);
         }},
        {"Start", [](MainWindow &w) { w.ui->pbStart->click(); },
         [](MainWindow &, PlanCountingProtocol &p) {
             EXPECT_EQ(p.planItems, QList<int>{2});
             EXPECT_EQ(p.sent.size(), 1);
         }},
        {"Send",
         [](MainWindow &w) {
             w.ui->pbSendFile->show();
             w.ui->pbSendFile->click();
         },
         [](MainWindow &, PlanCountingProtocol &p) {
             EXPECT_EQ(p.planItems, QList<int>{2});
             EXPECT_EQ(p.uploaded.size(), 1);
         }},
        {"Frame", [](MainWindow &w) { w.ui->pbFrame->click(); },
         [](MainWindow &, PlanCountingProtocol &p) { EXPECT_EQ(p.frames.size(), 1); }},
        {"Preview",
         [](MainWindow &w) {
             // The plan is read while the dialog is open, so this row checks its result here and
             // leaves its check function empty.
             ScriptedDialogs dialogs;
             // Stays -1 if the dialog never opens, which keeps that failure apart from an empty
             // plan.
             int items = -1;
             dialogs.answer("PreviewDialog", [&](QDialog &d) {
                 items = int(static_cast<PreviewDialog &>(d).plan()->items.size());
                 return int(QDialog::Rejected);
             });
             w.ui->actionPreview->trigger();
             EXPECT_EQ(items, 2);
         },
         [](MainWindow &, PlanCountingProtocol &) {}},
        {"Copy",
         [](MainWindow &w) {
             // With the system clipboard off, the copy is looked for in the window's private
             // clipboard.
             appState().prefs->useSystemClipboard = false;
             w.ui->actionCopy->trigger();
         },
         [](MainWindow &w, PlanCountingProtocol &) {
             EXPECT_EQ(circles(w.privateClipboard().shapes), 2);
             EXPECT_EQ(w.privateClipboard().shapes.size(), 2);
         }},
    };
    window().show();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        // The protocol is shared by the cases: without clearing, the plan of Start would still be
        // listed at Send, giving {2, 2}.
        protocol.planItems.clear();
        protocol.sent.clear();
        protocol.uploaded.clear();
        protocol.frames.clear();
        shapeMakerOverTwoCircles();
        c.run(window());
        // The tool ended as a tool change ends it: the circles are back.
        EXPECT_EQ(window().currentToolId(), int(ToolSelection));
        // Compares pointers and order, so the original circles must be back in their old places
        // with nothing beside them.
        EXPECT_EQ(topLevel(*appState().document), circlesMade);
        c.check(window(), protocol);
    }
    // Checked once after the loop: no command may have raised a message box on the way.
    EXPECT_TRUE(boxes.isEmpty()) << titles().join(", ").toStdString();
}
