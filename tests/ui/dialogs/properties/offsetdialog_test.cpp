// The offset dialog driven through its controls over a real document: the
// live preview at every change that matters (typing once it pauses, off
// the window's thread), Both, the inch field, and a Cancel that leaves the
// design, its modified flag and the settings alone.

#include "ui/dialogs/properties/offsetdialog.h"

#include "shapedialogrig.h"

#include "geometry/offset/shapeoffsetter.h"
#include "model/shapes/shape.h"
#include "support/waitfor.h"
#include "ui/widgets/qnumentry.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QProgressBar>
#include <QThreadPool>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct OffsetRig : ShapeDialogRig
{
    explicit OffsetRig(int units = 0) : ShapeDialogRig(units) {}
    ~OffsetRig() { dialog.reset(); }

    // Opens over the selection and lets the first preview come.
    OffsetDialog &open()
    {
        dialog = std::make_unique<OffsetDialog>();
        dialog->show();
        EXPECT_TRUE(QTest::qWaitFor([this] { return dialog->previewCount > 0; }, kHangMs));
        settle();
        return *dialog;
    }
    // Waits for the preview asked for to be shown.
    void settle() { EXPECT_TRUE(QTest::qWaitFor([this] { return !dialog->previewPending(); }, kHangMs)); }
    void typeAndSettle(QAbstractSpinBox *box, const QString &text)
    {
        type(box, text);
        settle();
    }
    void clickAndSettle(QAbstractButton *button)
    {
        click(button);
        settle();
    }
    static float width(Shape *s) { return s ? s->bounds().width : -1.0f; }

    std::unique_ptr<OffsetDialog> dialog;
};

} // namespace

TEST(OffsetDialog, TypingPreviewsOnceItPausesAndEnterOnTheSameDistanceDoesNot)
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

    // Four keys, one computation, once typing pauses.
    // The text is typed as the field writes it, so Enter leaves it as it is.
    const int before = d.previewCount;
    const int computed = d.computations();
    OffsetRig::type(d.sbDistance, QStringLiteral("2.50"));
    EXPECT_EQ(d.previewCount, before);
    EXPECT_TRUE(d.previewPending());
    rig.settle();
    EXPECT_EQ(d.previewCount, before + 1);
    EXPECT_EQ(d.computations(), computed + 1);
    EXPECT_NEAR(OffsetRig::width(d.firstPreview), 15.0f, 0.05f);
    EXPECT_EQ(rig.topLevel().size(), 2);

    // The field's editing ends as the focus leaves it (Return would also
    // press OK).
    ASSERT_TRUE(d.sbDistance->hasFocus());
    QTest::keyClick(d.sbDistance, Qt::Key_Tab);
    EXPECT_EQ(d.previewCount, before + 1);

    // Inward: the signed distance is -2.5, so editing ended on 2.5 computes
    // again.
    rig.clickAndSettle(d.rbInward);
    EXPECT_EQ(d.previewCount, before + 2);
    EXPECT_NEAR(OffsetRig::width(d.firstPreview), 5.0f, 0.05f);
    d.sbDistance->setFocus();
    ASSERT_TRUE(d.sbDistance->hasFocus());
    QTest::keyClick(d.sbDistance, Qt::Key_Tab);
    EXPECT_GT(d.previewCount, before + 2);
    rig.settle();

    // An invalid text keeps the previous distance.
    rig.typeAndSettle(d.sbDistance, QStringLiteral("x"));
    EXPECT_NEAR(OffsetRig::width(d.firstPreview), 5.0f, 0.05f);
}

// Return in the distance field presses OK: the dialog is done, and nothing
// that reaches it afterwards (a control, the typing pause, a computation
// still coming) puts a preview into the design, where it would stand with
// no step.
TEST(OffsetDialog, NoPreviewComesAfterOk)
{
    OffsetRig rig;
    PathShape *square = rig.square(0, 0);
    rig.select({square});
    OffsetDialog &d = rig.open();
    d.sbDistance->setFocus();
    QTest::keyClick(d.sbDistance, Qt::Key_Return);
    ASSERT_FALSE(d.isVisible()) << "Return did not press OK";
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    QList<Shape *> results;
    ASSERT_TRUE(d.takeResults(*appState().prefs, results));
    qDeleteAll(results);
    const int computed = d.computations();
    d.rbInward->click();
    d.rbBoth->click();
    OffsetRig::type(d.sbDistance, QStringLiteral("1"));
    rig.settle();
    runLoopFor(OffsetDialog::kTypingPauseMs + 50);
    EXPECT_EQ(d.computations(), computed);
    EXPECT_EQ(d.firstPreview, nullptr);
    EXPECT_EQ(rig.topLevel(), QList<Shape *>{square});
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
        rig.clickAndSettle(c.button);
        EXPECT_EQ(d.previewCount - before, c.previews) << c.button->objectName().toStdString();
    }
    // Square corners keep the corners: a bevel cuts them, a mitre does not.
    rig.clickAndSettle(d.rbMiteredCorner);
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

    rig.typeAndSettle(d.sbDistance, QStringLiteral("3"));
    rig.clickAndSettle(d.rbOutward);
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

        rig.typeAndSettle(d.sbDistance, QStringLiteral("0.5"));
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
    rig.typeAndSettle(d.sbDistance, QStringLiteral("3"));
    rig.clickAndSettle(d.rbBoth);
    EXPECT_EQ(d.firstPreview, nullptr);
    EXPECT_EQ(d.secondPreview, nullptr);
    EXPECT_EQ(rig.topLevel(), (QList<Shape *>{square}));
}

namespace {

// A closed comb of teeth 1 mm wide and 5 mm deep, four points a tooth: the
// outline of a line of text or of a traced picture.
PathShape *comb(int teeth)
{
    std::vector<Point2> pts;
    pts.reserve(size_t(teeth) * 4 + 2);
    for (int i = 0; i < teeth; ++i) {
        const float x = 2.0f * float(i);
        pts.push_back({x, 0.0f});
        pts.push_back({x, 5.0f});
        pts.push_back({x + 1.0f, 5.0f});
        pts.push_back({x + 1.0f, 0.0f});
    }
    pts.push_back({2.0f * float(teeth), 0.0f});
    pts.push_back({2.0f * float(teeth), -2.0f});
    pts.push_back({0.0f, -2.0f});
    PathShape *p = linePath(nullptr, pts, true);
    appState().document->addShape(p, false);
    return p;
}

bool poolIdle()
{
    return QThreadPool::globalInstance()->waitForDone(kHangMs);
}

} // namespace

// The long outline: the window stays free while its offset is made, a
// computation the user cancels shows nothing and changes nothing, and a
// newer value drops an older one still running.
TEST(OffsetDialog, ALargeOutlineIsOffsetOffTheWindowsThreadAndCanBeCancelled)
{
    OffsetRig rig;
    rig.prefs.offsetDistance = 0.5f;
    PathShape *outline = comb(2000);
    appState().document->modified = false;
    rig.select({outline});
    OffsetDialog &d = rig.open();
    ASSERT_NE(d.firstPreview, nullptr);

    // A value entered over a computation still running starts at once,
    // without waiting for the one it replaces; the last is shown.
    int computed = d.computations();
    // The window answers meanwhile: its timers fire while the 300 mm
    // offset is made.
    int ticksWhileComputing = 0;
    QObject context;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, &context, [&] {
        if (d.computations() == computed + 1 && d.previewPending())
            ++ticksWhileComputing;
    });
    tick.start();
    OffsetRig::type(d.sbDistance, QStringLiteral("300"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.computations() == computed + 1; }, kHangMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticksWhileComputing >= 3 || !d.previewPending(); }, kHangMs));
    EXPECT_GE(ticksWhileComputing, 3);
    tick.stop();
    const int asked = d.previewCount;
    OffsetRig::type(d.sbDistance, QStringLiteral("1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.previewCount == asked + 1; }, kHangMs));
    EXPECT_EQ(d.computations(), computed + 2);
    rig.settle();
    EXPECT_EQ(d.computations(), computed + 2);
    ASSERT_NE(d.firstPreview, nullptr);
    EXPECT_NEAR(OffsetRig::width(d.firstPreview), 4000.0f + 2.0f, 0.05f);
    EXPECT_EQ(rig.topLevel(), (QList<Shape *>{outline, d.firstPreview}));

    // Cancel on the row while computing: the preview asked for goes, and
    // nothing arrives, even when the computation ends later.
    computed = d.computations();
    OffsetRig::type(d.sbDistance, QStringLiteral("400"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.computations() == computed + 1; }, kHangMs));
    QPushButton *cancel = d.findChild<QPushButton *>(QStringLiteral("backgroundPreviewCancel"));
    ASSERT_NE(cancel, nullptr);
    cancel->click(); // the row shows past a second
    EXPECT_FALSE(d.previewPending());
    ASSERT_TRUE(poolIdle());
    QTest::qWait(50);
    EXPECT_EQ(d.firstPreview, nullptr);
    EXPECT_EQ(rig.topLevel(), (QList<Shape *>{outline}));

    // The dialog's Cancel while computing leaves the design as it was.
    OffsetRig::type(d.sbDistance, QStringLiteral("350"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.computations() == computed + 2; }, kHangMs));
    QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_EQ(d.result(), int(QDialog::Rejected));
    rig.dialog.reset();
    ASSERT_TRUE(poolIdle());
    QTest::qWait(50);
    EXPECT_EQ(rig.topLevel(), (QList<Shape *>{outline}));
    EXPECT_FALSE(appState().document->modified);
    EXPECT_FALSE(appState().undoManager->canUndo());
    EXPECT_FLOAT_EQ(rig.prefs.offsetDistance, 0.5f);
}

// OK while the preview of the settings is still being made waits for it
// and hands it over as it is: made once, never again.
TEST(OffsetDialog, OkWaitsForThePreviewAndHandsItOver)
{
    OffsetRig rig;
    rig.prefs.offsetDirection = 2;
    rig.prefs.offsetOptimizeOutput = false;
    PathShape *square = rig.square(0, 0);
    rig.select({square});
    OffsetDialog &d = rig.open();
    const int computed = d.computations();
    OffsetRig::type(d.sbDistance, QStringLiteral("2"));
    QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.result() == int(QDialog::Accepted); }, kHangMs));
    EXPECT_EQ(d.computations(), computed + 1);
    Shape *outward = d.firstPreview;
    Shape *inward = d.secondPreview;
    ASSERT_NE(outward, nullptr);
    ASSERT_NE(inward, nullptr);

    d.saveSettings();
    QList<Shape *> results;
    ASSERT_TRUE(d.takeResults(rig.prefs, results));
    EXPECT_EQ(results, (QList<Shape *>{inward, outward})); // the command's order
    EXPECT_NEAR(OffsetRig::width(results[0]), 6.0f, 0.05f);
    EXPECT_NEAR(OffsetRig::width(results[1]), 14.0f, 0.05f);
    EXPECT_EQ(rig.topLevel(), (QList<Shape *>{square}));
    qDeleteAll(results);

    // Settings other than the preview's: the caller computes itself.
    rig.prefs.offsetDistance = 3.0f;
    EXPECT_FALSE(d.takeResults(rig.prefs, results));
    EXPECT_TRUE(results.isEmpty());
}
