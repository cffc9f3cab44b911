// The Optimize Shapes dialog over a real history: the counts before and
// after, a run again at every change, and OK leaving one step where Cancel
// leaves none.

#include "ui/dialogs/properties/optimizeshapesdialog.h"

#include "shapedialogrig.h"

#include "model/shapes/ellipseshape.h"
#include "model/shapes/rectshape.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A 20 mm square drawn with 10 points on each side.
PathShape *densePath(float x0)
{
    std::vector<Point2> pts;
    // Each side stops one step short of its far corner (here at x0 + 18) and the next side starts
    // on that corner, so no point is doubled. That gives 4 * 10 = 40 points and, with the closing
    // line, 40 lines.
    for (int i = 0; i < 10; ++i)
        pts.push_back({x0 + 2.0f * i, 0});
    for (int i = 0; i < 10; ++i)
        pts.push_back({x0 + 20, 2.0f * i});
    for (int i = 0; i < 10; ++i)
        pts.push_back({x0 + 20 - 2.0f * i, 20});
    for (int i = 0; i < 10; ++i)
        pts.push_back({x0, 20 - 2.0f * i});
    return linePath(nullptr, pts, true);
}

struct OptimizeRig : ShapeDialogRig
{
    explicit OptimizeRig(int units = 0) : ShapeDialogRig(units) {}
    // The dialog goes first, while the document, the history and the preferences that the base rig
    // tears down are still there.
    ~OptimizeRig() { dialog.reset(); }

    // Squares 20 mm wide set 30 mm apart leave gaps of 10 mm, so they never touch. The returned
    // pointers are there for selecting and comparing.
    QList<Shape *> addDense(int n)
    {
        QList<Shape *> out;
        for (int i = 0; i < n; ++i) {
            PathShape *p = densePath(30.0f * i);
            appState().document->addShape(p, false);
            out << p;
        }
        return out;
    }
    // Select the shapes before calling this: the dialog makes its first run over the selection as
    // it opens. The reference is valid until the rig's dialog is reset.
    OptimizeShapesDialog &open()
    {
        dialog = std::make_unique<OptimizeShapesDialog>();
        dialog->show();
        return *dialog;
    }
    // What the design holds now, counted by hand.
    void countDocument(int &points, int &lines, int &curves) const
    {
        points = lines = curves = 0;
        // Looks at top-level paths alone, without going into groups. The expected texts are built
        // from these totals, so they rest on the document and not on the dialog's own counting.
        for (Shape *s : topLevel()) {
            if (s->type() != ShapeType::Path)
                continue;
            auto *p = static_cast<PathShape *>(s);
            points += int(p->verts.size());
            // The conditional yields one of the two counters itself, so the increment lands on it.
            // Whatever is not a line counts as a curve.
            for (const Prim &prim : p->prims)
                (prim.type == Prim::Line ? lines : curves)++;
        }
    }

    std::unique_ptr<OptimizeShapesDialog> dialog;
};

} // namespace

TEST(OptimizeShapesDialog, OpeningShowsTheCountsOfARunAtZeroDistances)
{
    OptimizeRig rig;
    const QList<Shape *> sources = rig.addDense(2);
    rig.select(sources);
    OptimizeShapesDialog &d = rig.open();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Optimize Shapes"));
    EXPECT_FALSE(d.cbSmoothShapes->isChecked());
    EXPECT_TRUE(d.cbLineFit->isChecked());
    EXPECT_TRUE(d.cbArcFit->isChecked());
    for (QLabel *l : {d.lblSmoothDistance, d.lblLineTolerance, d.lblArcTolerance})
        EXPECT_EQ(l->text(), QStringLiteral("0.000 mm"));
    // The run made on opening is already in the history as a step, and it has replaced the source
    // shapes in the document.
    EXPECT_EQ(rig.undoDepth(), 1);
    EXPECT_EQ(appState().undoManager->undoName(), QStringLiteral("Smooth / Optimize shapes"));
    EXPECT_FALSE(rig.topLevel().contains(sources.first()));

    int points = 0, lines = 0, curves = 0;
    rig.countDocument(points, lines, curves);
    // Two squares of 40 points make 80. Even at zero distances the points lying along a straight
    // side can go, so fewer must remain.
    EXPECT_LT(points, 80);
    EXPECT_EQ(d.lblResults->text(), QStringLiteral("80 points  -=>  %1 points").arg(points));
    EXPECT_EQ(d.lblResults_stats->text(),
              QStringLiteral("80 lines / 0 curves -=>  %1 lines / %2 curves").arg(lines).arg(curves));
}

TEST(OptimizeShapesDialog, UncheckingAnOptionRunsAgainAtZeroAndShowsIt)
{
    struct Case
    {
        int units;
        QString atHundred; // the line fit's slider at 100: 0.2 mm
        QString zero;
    };
    // Modes 0 and 1 show millimetres with three decimals, 2 and 5 inches with five. The slider's
    // 0.2 mm is 0.2 / 25.4 = 0.00787 in.
    const Case cases[] = {
        {0, QStringLiteral("0.200 mm"), QStringLiteral("0.000 mm")},
        {1, QStringLiteral("0.200 mm"), QStringLiteral("0.000 mm")},
        {2, QStringLiteral("0.00787 in"), QStringLiteral("0.00000 in")},
        {5, QStringLiteral("0.00787 in"), QStringLiteral("0.00000 in")},
    };
    for (const Case &c : cases) {
        OptimizeRig rig(c.units);
        rig.select(rig.addDense(1));
        OptimizeShapesDialog &d = rig.open();
        d.hsLineFit->setFocus();
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(d.hsLineFit, Qt::Key_PageUp);
        EXPECT_EQ(d.hsLineFit->value(), 100) << c.units;
        EXPECT_EQ(d.lblLineTolerance->text(), c.atHundred) << c.units;
        // Switching the option off must bring its label back to zero, although the slider had been
        // moved to 100.
        OptimizeRig::click(d.cbLineFit);
        EXPECT_FALSE(d.cbLineFit->isChecked());
        EXPECT_EQ(d.lblLineTolerance->text(), c.zero) << c.units;
        // Still one step after ten key presses and a click: a new run takes the place of the one
        // before instead of piling up.
        EXPECT_EQ(rig.undoDepth(), 1) << c.units;
        // Smoothing at 40 steps is 1 mm.
        OptimizeRig::click(d.cbSmoothShapes);
        // The two sliders have different scales: 40 is 1 mm here, while 100 on the line fit is 0.2
        // mm.
        d.hsSmoothDist->setValue(40);
        if (c.units < 2) {
            EXPECT_EQ(d.lblSmoothDistance->text(), QStringLiteral("1.000 mm"));
        }
        EXPECT_EQ(rig.undoDepth(), 1) << c.units;
    }
}

TEST(OptimizeShapesDialog, CancelAfterSeveralMovesRestoresTheOriginalsAndOkLeavesOneStep)
{
    for (bool accept : {false, true}) {
        OptimizeRig rig;
        const QList<Shape *> sources = rig.addDense(2);
        rig.select(sources);
        OptimizeShapesDialog &d = rig.open();
        d.hsArcFit->setFocus();
        // Moves two sliders in small steps, so that several runs have taken place before the
        // dialog is closed.
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(d.hsArcFit, Qt::Key_Right);
        d.hsLineFit->setFocus();
        QTest::keyClick(d.hsLineFit, Qt::Key_PageUp);
        EXPECT_EQ(rig.undoDepth(), 1);
        QTest::mouseClick(d.buttonBox->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                          Qt::LeftButton);
        // The outcome is checked with the dialog destroyed, so its teardown must neither undo an
        // accepted run nor leave a step after Cancel.
        rig.dialog.reset();
        if (accept) {
            EXPECT_EQ(rig.undoDepth(), 1);
            EXPECT_FALSE(rig.topLevel().contains(sources.first()));
        } else {
            EXPECT_FALSE(appState().undoManager->canUndo());
            // Compares pointers and order: Cancel brings back the very same objects, not equal
            // copies. The 40 points below show that the runs did not thin the originals in place.
            EXPECT_EQ(rig.topLevel(), sources);
            EXPECT_EQ(static_cast<PathShape *>(sources.first())->verts.size(), 40);
        }
    }
}

TEST(OptimizeShapesDialog, NoPathsGiveZeroCountsAndChangeNothing)
{
    OptimizeRig rig;
    auto *rect = new RectShape;
    rect->halfWidth = rect->halfHeight = 5;
    auto *ellipse = new EllipseShape;
    ellipse->radiusX = ellipse->radiusY = 5;
    auto *group = new GroupShape;
    // This path has points that could be removed, but it sits inside a group, so it is neither
    // counted nor optimised.
    group->addChild(densePath(0), true);
    // The list type is spelled out because the three pointers have different types and a plain
    // braced list could not settle on one.
    for (Shape *s : std::initializer_list<Shape *>{rect, ellipse, group})
        appState().document->addShape(s, false);
    rig.select({rect, ellipse, group});
    OptimizeShapesDialog &d = rig.open();
    EXPECT_EQ(d.lblResults->text(), QStringLiteral("0 points  -=>  0 points"));
    EXPECT_EQ(d.lblResults_stats->text(), QStringLiteral("0 lines / 0 curves -=>  0 lines / 0 curves"));
    // A slider change runs again; with no path to work on it must add no step to the history
    // either.
    d.hsLineFit->setValue(50);
    EXPECT_FALSE(appState().undoManager->canUndo());
    EXPECT_EQ(rig.topLevel(), (QList<Shape *>{rect, ellipse, group}));
}
