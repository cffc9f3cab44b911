// Copy Along Path driven through its boxes: where the copies land (centres
// worked out by hand along the paths), their turn and size, the numbering,
// the spacing limits, and that Cancel leaves nothing behind.

#include "ui/dialogs/helpers/copyalongpathdialog.h"

#include "helperrig.h"

#include "model/shapes/groupshape.h"
#include "model/shapes/textshape.h"
#include "support/alertrecorder.h"
#include "support/memorylimit.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <memory>

namespace {

Point2 centreOf(Shape *s)
{
    const Rect2 r = s->bounds();
    return {r.x + r.width / 2, r.y + r.height / 2};
}

// Typed with the box's keyboard tracking: no Return, which would press OK.
void typeInto(QAbstractSpinBox *box, const QString &text)
{
    box->selectAll();
    QTest::keyClicks(box, text);
}

// On the indicator: a box's middle may lie beyond its text.
void clickBox(QAbstractButton *box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

} // namespace

TEST(CopyAlongPathDialog, CopiesLandAlongThePathFromTheSourcesNearestPoint)
{
    struct Case
    {
        const char *name;
        std::vector<Point2> path;
        bool closed;
        Rect2 source;
        int copies;
        bool rotate;
        std::vector<Point2> centres; // of the copies, in path order
        std::vector<Point2> sizes;   // of the copies
    };
    const Case cases[] = {
        {"open line, one copy", {{0, 0}, {100, 0}}, false, {-5, -5, 10, 10}, 1, false, {}, {}},
        {"open line, the last at its end",
         {{0, 0}, {100, 0}},
         false,
         {-5, -5, 10, 10},
         4,
         false,
         {{33.333f, 0}, {66.667f, 0}, {100, 0}},
         {{10, 10}, {10, 10}, {10, 10}}},
        // The source sits 10 mm right of the right edge's middle; the copies
        // keep that offset outside as the path turns, on past its start.
        {"closed square",
         {{0, 0}, {100, 0}, {100, 100}, {0, 100}},
         true,
         {105, 48, 10, 4},
         4,
         false,
         {{50, 110}, {-10, 50}, {50, -10}},
         {{10, 4}, {10, 4}, {10, 4}}},
        {"closed square, turning",
         {{0, 0}, {100, 0}, {100, 100}, {0, 100}},
         true,
         {105, 48, 10, 4},
         4,
         true,
         {{50, 110}, {-10, 50}, {50, -10}},
         {{4, 10}, {10, 4}, {4, 10}}},
        // Nearest to the last tenth of the last segment: run back to the start.
        {"reversed",
         {{0, 0}, {100, 0}, {100, 100}},
         false,
         {100, 90, 10, 10},
         4,
         false,
         {{105, 30}, {65, -5}, {0, -5}},
         {{10, 10}, {10, 10}, {10, 10}}},
        // A centre beyond the line's start: from its first vertex.
        {"outside every segment",
         {{0, 0}, {100, 0}},
         false,
         {-25, 5, 10, 10},
         4,
         false,
         {{13.333f, 10}, {46.667f, 10}, {80, 10}},
         {{10, 10}, {10, 10}, {10, 10}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HelperRig rig;
        PathShape *source = rig.rect(c.source.x, c.source.y, c.source.width, c.source.height);
        PathShape *path = rig.path(c.path, c.closed);
        CopyAlongPathDialog dialog(nullptr);
        dialog.setShapes(source, path);
        dialog.show();
        if (c.rotate)
            clickBox(dialog.cbRotateCopies);
        typeInto(dialog.sbCopies, QString::number(c.copies));
        ASSERT_EQ(dialog.copies.size(), qsizetype(c.centres.size()));
        for (size_t i = 0; i < c.centres.size(); ++i) {
            SCOPED_TRACE(i);
            Shape *copy = dialog.copies.at(qsizetype(i));
            EXPECT_TRUE(rig.inDocument(copy));
            const Point2 at = centreOf(copy);
            EXPECT_NEAR(at.x, c.centres[i].x, 0.01f);
            EXPECT_NEAR(at.y, c.centres[i].y, 0.01f);
            EXPECT_NEAR(copy->bounds().width, c.sizes[i].x, 0.01f);
            EXPECT_NEAR(copy->bounds().height, c.sizes[i].y, 0.01f);
        }
        // Cancel: nothing left behind, the path untouched.
        QTest::mouseClick(dialog.buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    }
}

TEST(CopyAlongPathDialog, ScaledCopiesGrowTowardsTheScaleAndStillEndAtThePathsEnd)
{
    HelperRig rig;
    PathShape *source = rig.rect(-5, 5, 10, 10); // centre 10 mm above the start
    PathShape *path = rig.path({{0, 0}, {99, 0}}, false);
    CopyAlongPathDialog dialog(nullptr);
    dialog.setShapes(source, path);
    dialog.show();
    EXPECT_FALSE(dialog.sbScale->isEnabled());
    clickBox(dialog.cbScaleCopies);
    EXPECT_TRUE(dialog.sbScale->isEnabled());
    typeInto(dialog.sbScale, "200");
    // f(k) = 1 + k/4; the steps 33 x 0.8 x (1, 1.25, 1.5) add up to 99.
    const struct
    {
        float x, y, size;
    } expected[] = {{26.4f, 12.5f, 12.5f}, {59.4f, 15.0f, 15.0f}, {99.0f, 17.5f, 17.5f}};
    ASSERT_EQ(dialog.copies.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Point2 at = centreOf(dialog.copies[i]);
        EXPECT_NEAR(at.x, expected[i].x, 0.01f);
        EXPECT_NEAR(at.y, expected[i].y, 0.01f);
        EXPECT_NEAR(dialog.copies[i]->bounds().width, expected[i].size, 0.01f);
    }
    // Spacing mode has no scale.
    clickBox(dialog.rbSpacing);
    EXPECT_FALSE(dialog.cbScaleCopies->isEnabled());
    EXPECT_FALSE(dialog.sbScale->isEnabled());
}

// Many copies on an open path: every one is made, the last on the end.
TEST(CopyAlongPathDialog, ALargeCountOnAnOpenPathMakesEveryCopy)
{
    HelperRig rig;
    PathShape *source = rig.rect(-0.05f, -0.05f, 0.1f, 0.1f);
    PathShape *path = rig.path({{0, 0}, {33.3f, 0}, {33.3f, 71.9f}, {100.1f, 71.9f}}, false);
    CopyAlongPathDialog dialog(nullptr);
    dialog.setShapes(source, path);
    dialog.show();
    typeInto(dialog.sbCopies, "1999");
    ASSERT_EQ(dialog.copies.size(), 1998);
    EXPECT_NEAR(centreOf(dialog.copies.last()).x, 100.1f, 0.01f);
    EXPECT_NEAR(centreOf(dialog.copies.last()).y, 71.9f, 0.01f);
    QTest::mouseClick(dialog.buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
}

TEST(CopyAlongPathDialog, SpacingModeCountsTheCopiesAndNeverDividesByZeroOrRunsAway)
{
    HelperRig rig;
    PathShape *source = rig.rect(-5, -5, 10, 10);
    PathShape *path = rig.path({{0, 0}, {100, 0}}, false);
    {
        CopyAlongPathDialog dialog(nullptr);
        dialog.setShapes(source, path);
        dialog.show();
        typeInto(dialog.sbSpacing, "25");
        EXPECT_TRUE(dialog.rbSpacing->isChecked());
        ASSERT_EQ(dialog.copies.size(), 4);
        EXPECT_EQ(dialog.sbCopies->value(), 5);
        EXPECT_NEAR(centreOf(dialog.copies.last()).x, 100.0f, 0.01f);

        typeInto(dialog.sbSpacing, "0");
        EXPECT_TRUE(dialog.copies.isEmpty());
        EXPECT_EQ(dialog.sbCopies->value(), 5); // kept
        EXPECT_EQ(rig.shapes().size(), 2);

        // 0.01 mm would make 10 001: no more than the count box allows.
        typeInto(dialog.sbSpacing, "0.01");
        EXPECT_EQ(dialog.copies.size(), CopyAlongPathDialog::kMaxCopies - 1);
        EXPECT_EQ(dialog.sbCopies->value(), CopyAlongPathDialog::kMaxCopies);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(rig.shapes().size(), 2);
}

TEST(CopyAlongPathDialog, NumberingAdvancesTheKthCopysVariableTextByK)
{
    HelperRig rig;
    auto *group = new GroupShape;
    auto *text = new TextShape;
    PathShape *square = rig.rect(-5, -5, 10, 10);
    appState().document->removeShape(square, false);
    group->addChild(square, true);
    group->addChild(text, true);
    appState().document->addShape(group, false);
    PathShape *path = rig.path({{0, 0}, {100, 0}}, false);
    CopyAlongPathDialog dialog(nullptr);
    dialog.setShapes(group, path);
    dialog.show();
    auto offsets = [&dialog] {
        QList<int> out;
        for (Shape *copy : std::as_const(dialog.copies)) {
            auto *g = static_cast<GroupShape *>(copy);
            out << static_cast<TextShape *>(GroupShape::nextSibling(g->firstChild()))->variableOffset;
        }
        return out;
    };
    EXPECT_EQ(offsets(), (QList<int>{1, 2, 3}));
    clickBox(dialog.cbIncVariableText);
    EXPECT_EQ(offsets(), (QList<int>{0, 0, 0}));
}

TEST(CopyAlongPathDialog, AcceptingTakesTheCopiesOutForTheCallersStep)
{
    HelperRig rig;
    PathShape *source = rig.rect(-5, -5, 10, 10);
    PathShape *path = rig.path({{0, 0}, {100, 0}}, false);
    QList<Shape *> taken;
    {
        CopyAlongPathDialog dialog(nullptr);
        dialog.setShapes(source, path);
        dialog.show();
        clickBox(dialog.cbSelectResults);
        EXPECT_TRUE(dialog.selectResults);
        QTest::mouseClick(dialog.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        ASSERT_EQ(dialog.copies.size(), 3);
        for (Shape *copy : std::as_const(dialog.copies))
            EXPECT_FALSE(rig.inDocument(copy));
        taken = dialog.copies;
        dialog.copies.clear(); // as the caller does
    }
    EXPECT_EQ(rig.shapes().size(), 2);
    qDeleteAll(taken);
}

// Copies of a large group along a path, with little memory: the preview
// draws the copies' boxes, OK refuses more shapes than a design holds or
// says memory ran out making them, and no failure leaves a slot; the
// design is as it was once the dialog goes.
TEST(CopyAlongPathDialog, CopiesOfALargeGroupAreBoundedAndNeverEndTheProgram)
{
    if (!memorylimit::inChildUnder(qint64(64) << 20))
        return;
    struct Case
    {
        const char *name;
        int members;
        const char *says; // the box OK gives
    } cases[] = {
        // 1999 copies of 601 shapes: more than a design holds.
        {"too many for a design", 600, "more than the 1000000 it can hold"},
        // 1999 copies of 201 shapes: allowed, but not in this memory.
        {"too many for the memory", 200, "There is not enough memory to make the 401799 shapes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HelperRig rig;
        auto *group = new GroupShape;
        for (int i = 0; i < c.members; ++i) {
            PathShape *member = rig.rect(float(i % 30) * 0.2f, float(i / 30) * 0.2f, 0.1f, 0.1f);
            appState().document->removeShape(member, false);
            group->addChild(member, true);
        }
        appState().document->addShape(group, false);
        PathShape *path = rig.path({{0, 20}, {400, 20}}, false);
        const QList<Shape *> before = rig.shapes();
        AlertRecorder alerts;
        {
            CopyAlongPathDialog dialog(nullptr);
            dialog.setShapes(group, path);
            dialog.show();
            typeInto(dialog.sbCopies, "2000");
            EXPECT_EQ(dialog.sbCopies->value(), 2000);
            EXPECT_TRUE(dialog.copies.isEmpty()); // boxes stand in for them
            EXPECT_EQ(rig.shapes().size(), before.size() + 1);
            QTest::mouseClick(dialog.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
            EXPECT_EQ(dialog.result(), 0);
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_TRUE(dialog.copies.isEmpty());
            ASSERT_EQ(alerts.texts.size(), 1);
            EXPECT_TRUE(alerts.texts.first().contains(QString::fromLatin1(c.says))) << alerts.texts.first().toStdString();
            QTest::mouseClick(dialog.buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        }
        EXPECT_EQ(rig.shapes(), before);
    }
}

// A preview past the bound draws boxes; OK then makes every copy.
TEST(CopyAlongPathDialog, OkMakesTheCopiesAPreviewOfBoxesStoodFor)
{
    HelperRig rig;
    auto *group = new GroupShape;
    for (int i = 0; i < 20; ++i) {
        PathShape *member = rig.rect(float(i) * 0.2f, 0.0f, 0.1f, 0.1f);
        appState().document->removeShape(member, false);
        group->addChild(member, true);
    }
    appState().document->addShape(group, false);
    PathShape *path = rig.path({{0, 20}, {400, 20}}, false);
    QList<Shape *> taken;
    {
        CopyAlongPathDialog dialog(nullptr);
        dialog.setShapes(group, path);
        dialog.show();
        typeInto(dialog.sbCopies, "1500"); // 1499 copies of 21 shapes
        EXPECT_TRUE(dialog.copies.isEmpty());
        // The boxes lie where the copies go: along the line to its end.
        ASSERT_EQ(rig.shapes().size(), 3);
        const Rect2 boxes = rig.shapes().last()->bounds();
        // The centre of the source (1.95, 0.05) goes to the end (400, 20).
        EXPECT_NEAR(boxes.x + boxes.width, 401.95f, 0.01f);
        QTest::mouseClick(dialog.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
        ASSERT_EQ(dialog.copies.size(), 1499);
        EXPECT_EQ(static_cast<GroupShape *>(dialog.copies.last())->totalChildCount(), 20);
        EXPECT_NEAR(dialog.copies.last()->bounds().x + dialog.copies.last()->bounds().width, boxes.x + boxes.width,
                    0.01f);
        for (Shape *copy : std::as_const(dialog.copies))
            EXPECT_FALSE(rig.inDocument(copy));
        taken = std::exchange(dialog.copies, {});
    }
    EXPECT_EQ(rig.shapes().size(), 2);
    qDeleteAll(taken);
}
