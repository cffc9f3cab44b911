// The offset dialog driven through its controls over a real document: the
// live preview at every change that matters, Both, the inch field, and a
// Cancel that leaves the design, its modified flag and the settings alone.

#include "ui/dialogs/properties/offsetdialog.h"

#include "shapedialogrig.h"

#include "geometry/offset/shapeoffsetter.h"
#include "model/shapes/shape.h"
#include "ui/widgets/qnumentry.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct OffsetRig : ShapeDialogRig
{
    explicit OffsetRig(int units = 0) : ShapeDialogRig(units) {}
    ~OffsetRig() { dialog.reset(); }

    // Opens over the selection and lets the first preview's single shot run.
    OffsetDialog &open()
    {
        dialog = std::make_unique<OffsetDialog>();
        dialog->show();
        EXPECT_TRUE(QTest::qWaitFor([this] { return dialog->previewCount > 0; }, 2000));
        return *dialog;
    }
    static float width(Shape *s) { return s ? s->bounds().width : -1.0f; }

    std::unique_ptr<OffsetDialog> dialog;
};

} // namespace

TEST(OffsetDialog, TypingPreviewsAtEveryChangeAndEnterOnTheSameDistanceDoesNot)
{
    OffsetRig rig;
    PathShape *square = rig.square(0, 0);
    rig.select({square});
    OffsetDialog &d = rig.open();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Offset"));
    EXPECT_TRUE(d.rbOutward->isChecked());
    EXPECT_TRUE(d.rbRoundCorner->isChecked());
    ASSERT_NE(d.firstPreview, nullptr);
    EXPECT_NEAR(OffsetRig::width(d.firstPreview), 20.0f, 0.05f); // the stored 5 mm
    EXPECT_EQ(rig.topLevel(), (QList<Shape *>{square, d.firstPreview}));
    EXPECT_FALSE(appState().undoManager->canUndo());
    EXPECT_TRUE(rig.host->laserEvents.contains(1001));

    // The text is typed as the field writes it, so Enter leaves it as it is.
    const int before = d.previewCount;
    OffsetRig::type(d.sbDistance, QStringLiteral("2.50"));
    EXPECT_EQ(d.previewCount, before + 4);
    EXPECT_NEAR(OffsetRig::width(d.firstPreview), 15.0f, 0.05f);
    EXPECT_EQ(rig.topLevel().size(), 2);

    QTest::keyClick(d.sbDistance, Qt::Key_Return);
    EXPECT_EQ(d.previewCount, before + 4);

    // Inward: the signed distance is -2.5, so Enter on 2.5 computes again.
    OffsetRig::click(d.rbInward);
    EXPECT_EQ(d.previewCount, before + 5);
    EXPECT_NEAR(OffsetRig::width(d.firstPreview), 5.0f, 0.05f);
    d.sbDistance->setFocus();
    QTest::keyClick(d.sbDistance, Qt::Key_Return);
    EXPECT_GT(d.previewCount, before + 5);

    // An invalid text keeps the previous distance.
    OffsetRig::type(d.sbDistance, QStringLiteral("x"));
    EXPECT_NEAR(OffsetRig::width(d.firstPreview), 5.0f, 0.05f);
}

TEST(OffsetDialog, OnlyTheSettingsThatShapeThePreviewRecomputeIt)
{
    OffsetRig rig;
    PathShape *square = rig.square(0, 0);
    rig.select({square});
    OffsetDialog &d = rig.open();
    struct Case
    {
        QAbstractButton *button;
        int previews;
    };
    const Case cases[] = {
        {d.cbSelectResult, 0}, {d.cbDeleteOriginal, 0}, {d.cbOptimize, 0},  {d.cbOuterOnly, 1},
        {d.rbSquareCorner, 1}, {d.rbMiteredCorner, 1},  {d.rbRoundCorner, 1}, {d.rbBoth, 1},
        {d.rbOutward, 1},
    };
    for (const Case &c : cases) {
        const int before = d.previewCount;
        OffsetRig::click(c.button);
        EXPECT_EQ(d.previewCount - before, c.previews) << c.button->objectName().toStdString();
    }
    // Square corners keep the corners: a bevel cuts them, a mitre does not.
    OffsetRig::click(d.rbMiteredCorner);
    EXPECT_NEAR(OffsetRig::width(d.firstPreview), 20.0f, 0.05f);
    EXPECT_EQ(d.offsetter->cornerStyle, int(OffsetCorner_Mitre));
}

TEST(OffsetDialog, BothShowsTwoPreviewsAndCancelLeavesTheDocumentAndSettingsAsTheyWere)
{
    OffsetRig rig;
    rig.prefs.offsetDirection = 2;
    rig.prefs.offsetDistance = 2.0f;
    PathShape *square = rig.square(0, 0);
    appState().document->modified = false;
    rig.select({square});
    OffsetDialog &d = rig.open();
    EXPECT_TRUE(d.rbBoth->isChecked());
    ASSERT_NE(d.firstPreview, nullptr);
    ASSERT_NE(d.secondPreview, nullptr);
    // The first is the one the entry's sign gives, the second the other way.
    EXPECT_NEAR(OffsetRig::width(d.firstPreview), 14.0f, 0.05f);
    EXPECT_NEAR(OffsetRig::width(d.secondPreview), 6.0f, 0.05f);
    EXPECT_EQ(rig.topLevel().size(), 3);

    OffsetRig::type(d.sbDistance, QStringLiteral("3"));
    OffsetRig::click(d.rbOutward);
    EXPECT_EQ(d.secondPreview, nullptr);
    EXPECT_EQ(rig.topLevel().size(), 2);
    QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_EQ(d.result(), int(QDialog::Rejected));
    rig.dialog.reset();

    EXPECT_EQ(rig.topLevel(), (QList<Shape *>{square}));
    EXPECT_FALSE(appState().document->modified);
    EXPECT_FALSE(appState().undoManager->canUndo());
    EXPECT_EQ(rig.prefs.offsetDirection, 2);
    EXPECT_FLOAT_EQ(rig.prefs.offsetDistance, 2.0f);

    // The next opening shows the stored settings again.
    OffsetDialog &again = rig.open();
    EXPECT_TRUE(again.rbBoth->isChecked());
    EXPECT_FLOAT_EQ(again.sbDistance->valueInUnits(0, false), 2.0f);
}

TEST(OffsetDialog, InchUnitsShowTheDistanceInInchesAndStoreMillimetres)
{
    for (int mode : {2, 3, 4, 5}) {
        OffsetRig rig(mode);
        PathShape *square = rig.square(0, 0);
        rig.select({square});
        OffsetDialog &d = rig.open();
        EXPECT_EQ(d.sbDistance->unitMode(), 1) << mode;
        EXPECT_EQ(d.sbDistance->decimals(), 4) << mode;
        EXPECT_FLOAT_EQ(d.sbDistance->maximum(), 40.0f) << mode;
        EXPECT_TRUE(d.sbDistance->text().startsWith(QStringLiteral("0.1969"))) << mode;
        EXPECT_NEAR(OffsetRig::width(d.firstPreview), 20.0f, 0.05f) << mode;

        OffsetRig::type(d.sbDistance, QStringLiteral("0.5"));
        EXPECT_NEAR(OffsetRig::width(d.firstPreview), 10.0f + 2 * 12.7f, 0.05f) << mode;
        rig.prefs.offsetSelectOutput = true;
        d.saveSettings();
        EXPECT_NEAR(rig.prefs.offsetDistance, 12.7f, 1e-4f) << mode;
        EXPECT_FALSE(rig.prefs.offsetSelectOutput) << mode; // from the box, not kept
        EXPECT_EQ(d.firstPreview, nullptr) << mode;
        EXPECT_EQ(rig.topLevel(), (QList<Shape *>{square})) << mode;

        // More than 40 inches is not taken.
        OffsetRig::type(d.sbDistance, QStringLiteral("50"));
        d.saveSettings();
        EXPECT_NEAR(rig.prefs.offsetDistance, 40.0f * 25.4f, 1e-2f) << mode;
    }
    OffsetRig metric(1);
    metric.select({metric.square(0, 0)});
    OffsetDialog &d = metric.open();
    EXPECT_EQ(d.sbDistance->unitMode(), 0);
    EXPECT_EQ(d.sbDistance->decimals(), 2);
    EXPECT_FLOAT_EQ(d.sbDistance->maximum(), 1000.0f);
}

TEST(OffsetDialog, AnEmptySelectionGivesNoPreview)
{
    OffsetRig rig;
    PathShape *square = rig.square(0, 0);
    OffsetDialog &d = rig.open();
    EXPECT_EQ(d.firstPreview, nullptr);
    OffsetRig::type(d.sbDistance, QStringLiteral("3"));
    OffsetRig::click(d.rbBoth);
    EXPECT_EQ(d.firstPreview, nullptr);
    EXPECT_EQ(d.secondPreview, nullptr);
    EXPECT_EQ(rig.topLevel(), (QList<Shape *>{square}));
}
