// The Cut Optimization Settings dialog driven through its controls against
// an open document and preferences of the test's own.

#include "ui/dialogs/job/optimizationsettingsdialog2.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "ui/help/core_docs.h"
#include "ui/help/desktopurl.h"
#include "ui/machine/keyboardmodifiers.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Counts the change notices that reach the main window.
struct EventCounter : QObject
{
    // Qt delivers sent and posted events through event(), so an override here sees the custom
    // types too. Returning true reports the event as handled.
    bool event(QEvent *e) override
    {
        // Kept as an int so that it compares directly with the program's own event numbers.
        types << int(e->type());
        return true;
    }
    int count(int type) const { return int(types.count(type)); }
    QList<int> types;
};

// Each test runs the dialog on the fixture's own preferences and document, reached through
// appState(). A dialog must therefore be constructed inside the test body, after SetUp() has
// swapped the pointers. The members outlive the dialogs, which are locals of the tests, so what OK
// or Set As Defaults wrote can be read back from doc and prefs.
class OptimizationSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The three old pointers are taken before any is replaced, since TearDown() has no other
        // way to get them back.
        savedPrefs = appState().prefs;
        savedDocument = appState().document;
        savedReceiver = LaserEvent::receiver();
        appState().prefs = &prefs;
        appState().document = &doc;
        LaserEvent::setReceiver(&events);
        // The lambda reads the member at each call, so a test can change held after the dialog
        // exists and the next click sees it.
        setKeyboardModifiersReader([this] { return held; });
        // The document starts equal to the saved defaults, so a dialog accepted without edits has
        // no difference to report.
        doc.optimizeSettings = prefs.optimize;
    }
    void TearDown() override
    {
        // The reader holds this and the receiver points at a member, so both are taken out while
        // the fixture is still alive.
        setKeyboardModifiersReader({});
        LaserEvent::setReceiver(savedReceiver);
        appState().prefs = savedPrefs;
        appState().document = savedDocument;
    }
    // Takes the step ids from the rows' user data, apart from dialog.steps(). Comparing both shows
    // that the visible list and the internal order have not drifted apart.
    static QList<int> rowSteps(const OptimizationSettingsDialog2 &d)
    {
        QList<int> out;
        for (int i = 0; i < d.lwOpts->count(); ++i)
            out << d.lwOpts->item(i)->data(Qt::UserRole).toInt();
        return out;
    }
    static QStringList rowTexts(const OptimizationSettingsDialog2 &d)
    {
        QStringList out;
        for (int i = 0; i < d.lwOpts->count(); ++i)
            out << d.lwOpts->item(i)->text();
        return out;
    }
    // click() triggers an enabled button even when the dialog was not shown, so most tests skip
    // show().
    static void ok(OptimizationSettingsDialog2 &d) { d.buttonBox->button(QDialogButtonBox::Ok)->click(); }
    // The count runs from the start of the test and is not reset between dialogs, so expected
    // values are totals, not per-dialog figures.
    int modified() const { return events.count(ShapesAddedOrRemoved); }

    AppPrefs prefs;
    ProjectDocument doc;
    EventCounter events;
    Qt::KeyboardModifiers held = Qt::NoModifier;
    // Borrowed pointers, held between SetUp() and TearDown() and not deleted here.
    AppPrefs *savedPrefs = nullptr;
    ProjectDocument *savedDocument = nullptr;
    QObject *savedReceiver = nullptr;
};

// Short aliases, so that an expected order such as {P, L, G} reads at a glance in the tables
// below.
constexpr int G = OptimizationSettingsDialog2::GroupStep;
constexpr int L = OptimizationSettingsDialog2::LayerStep;
constexpr int P = OptimizationSettingsDialog2::PriorityStep;

} // namespace

TEST_F(OptimizationSettings, ThePlacesLoadAsAStepListAndAcceptingStoresItsOrder)
{
    // Steps are ordered by ascending place, and -1 means the step is not in the list. With layer
    // 1, group 1 and priority 0, priority comes first and the tie goes to layer before group,
    // giving {P, L, G}. A group place of 5 counts as absent, so {2, 5, -1} loads as layer alone.
    const struct
    {
        int byLayer, byGroup, byPriority;
        QList<int> steps;
        // Accepting renumbers the places from 0 without gaps: a lone layer loaded from place 2 is
        // stored as 0, and the tied 1, 1, 0 becomes 1, 2, 0.
        int layerAfter, groupAfter, priorityAfter;
    } cases[] = {
        {-1, -1, -1, {}, -1, -1, -1},
        {0, -1, 1, {L, P}, 0, -1, 1},
        {1, 1, 0, {P, L, G}, 1, 2, 0},
        {0, 0, 0, {L, G, P}, 0, 1, 2},
        {2, 5, -1, {L}, 0, -1, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.byLayer << " " << c.byGroup << " " << c.byPriority);
        // OK in the previous round rewrote these places, so all three are set again before the
        // next dialog loads them.
        doc.optimizeSettings.byLayer = c.byLayer;
        doc.optimizeSettings.byGroup = c.byGroup;
        doc.optimizeSettings.byPriority = c.byPriority;
        OptimizationSettingsDialog2 dialog;
        EXPECT_EQ(dialog.steps(), c.steps);
        EXPECT_EQ(rowSteps(dialog), c.steps);
        ok(dialog);
        EXPECT_EQ(doc.optimizeSettings.byLayer, c.layerAfter);
        EXPECT_EQ(doc.optimizeSettings.byGroup, c.groupAfter);
        EXPECT_EQ(doc.optimizeSettings.byPriority, c.priorityAfter);
    }
}

TEST_F(OptimizationSettings, TheOrderButtonsAppendOrMoveToTheFrontAndRemoveTakesTheCurrentRow)
{
    OptimizationSettingsDialog2 dialog; // layer, priority from the defaults
    // The clicks below build on this starting order, so the test stops here if the defaults
    // differ.
    ASSERT_EQ(dialog.steps(), (QList<int>{L, P}));
    EXPECT_EQ(rowTexts(dialog), (QStringList{"Order by Layer", "Order by Priority"}));

    // Priority is already listed, so its button moves it to the front instead of adding a second
    // row: {L, P} becomes {P, L}.
    QTest::mouseClick(dialog.pbOrderByPriority, Qt::LeftButton);
    EXPECT_EQ(dialog.steps(), (QList<int>{P, L}));
    EXPECT_EQ(rowSteps(dialog), (QList<int>{P, L}));
    // A step already at the front stays there, and the list gets no duplicate.
    QTest::mouseClick(dialog.pbOrderByPriority, Qt::LeftButton);
    EXPECT_EQ(dialog.steps(), (QList<int>{P, L}));
    EXPECT_EQ(rowTexts(dialog), (QStringList{"Order by Priority", "Order by Layer"}));

    // Group is not in the list yet, so it goes to the end, not to the front.
    QTest::mouseClick(dialog.pbOrderByGroup, Qt::LeftButton);
    EXPECT_EQ(rowTexts(dialog), (QStringList{"Order by Priority", "Order by Layer", "Order by Group"}));

    // Clears the current row explicitly, because the clicks above may have left one selected.
    dialog.lwOpts->setCurrentRow(-1);
    QTest::mouseClick(dialog.pbRemove, Qt::LeftButton);
    EXPECT_EQ(dialog.steps().size(), 3) << "no current row, nothing removed";
    // Row 1 of {P, L, G} is the layer step, so {P, G} remains.
    dialog.lwOpts->setCurrentRow(1);
    QTest::mouseClick(dialog.pbRemove, Qt::LeftButton);
    EXPECT_EQ(dialog.steps(), (QList<int>{P, G}));
    EXPECT_EQ(rowSteps(dialog), (QList<int>{P, G}));

    // Group sat in row 2 before the removal and is stored as place 1. The removed layer step is
    // stored as -1.
    ok(dialog);
    EXPECT_EQ(doc.optimizeSettings.byPriority, 0);
    EXPECT_EQ(doc.optimizeSettings.byGroup, 1);
    EXPECT_EQ(doc.optimizeSettings.byLayer, -1);
}

TEST_F(OptimizationSettings, HideBacklashForcesFourOptionsOnAndLocksThem)
{
    // A reference, so after OK the same name reads the values the dialog wrote.
    OptimizeSettings &s = doc.optimizeSettings;
    s.hideBacklash = true;
    // The record contradicts itself on purpose: backlash hiding is on while the four options it
    // needs are off. Loading has to tick them regardless of what is stored.
    s.reduceTravel = s.optimalEntryPoint = s.chooseCorners = s.allowReverse = false;
    OptimizationSettingsDialog2 dialog;
    for (QCheckBox *box : {dialog.cbReduceTravel, dialog.cbChooseBestStart, dialog.cbChooseCorners,
                           dialog.cbChooseBestDirection}) {
        EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
        EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
    }
    ok(dialog);
    // The forced ticks are written back as real values. That makes the record differ from the
    // loaded one, so one notice goes out although no box was clicked.
    EXPECT_TRUE(s.reduceTravel && s.optimalEntryPoint && s.chooseCorners && s.allowReverse);
    EXPECT_EQ(modified(), 1);

    // Unticked again: the four are free and keep their ticks.
    OptimizationSettingsDialog2 again;
    // The first dialog stored all four options as on, and the second one loads them that way.
    // Clicking the box off lifts the lock without bringing back the earlier unticked state.
    again.cbHideBacklash->click();
    EXPECT_TRUE(again.cbReduceTravel->isEnabled());
    EXPECT_TRUE(again.cbChooseBestStart->isChecked());
}

TEST_F(OptimizationSettings, TheDependentControlsFollowTheirSwitches)
{
    OptimizeSettings &s = doc.optimizeSettings;
    s.byDirection = false;
    // Direction 2 is shown by the Left To Right button. The stored choice stays visible even while
    // the whole direction setting is off.
    s.whichDirection = 2;
    s.optimalEntryPoint = false;
    s.removeOverlaps = false;
    OptimizationSettingsDialog2 dialog;
    EXPECT_TRUE(dialog.rbLeftToRight->isChecked());
    EXPECT_FALSE(dialog.rbLeftToRight->isEnabled());
    EXPECT_FALSE(dialog.cbChooseCorners->isEnabled());
    EXPECT_FALSE(dialog.sbOverlapDist->isEnabled());
    EXPECT_FALSE(dialog.lblOverlapDist->isEnabled());

    // Three independent switches go on, each freeing its own controls: the direction buttons, the
    // corner option, and the overlap distance with its label.
    dialog.cbByDirection->click();
    dialog.cbChooseBestStart->click();
    dialog.cbRemoveOverlaps->click();
    EXPECT_TRUE(dialog.rbTopDown->isEnabled());
    EXPECT_TRUE(dialog.cbChooseCorners->isEnabled());
    EXPECT_TRUE(dialog.sbOverlapDist->isEnabled());
    EXPECT_TRUE(dialog.lblOverlapDist->isEnabled());

    // The main switch starts on, so this first click turns it off and disables both groups and the
    // two defaults buttons.
    dialog.cbEnableOptimizing->click();
    // The element type is spelled out because the list mixes group boxes and push buttons, from
    // which a plain braced list could not deduce a common type.
    for (QWidget *w : std::initializer_list<QWidget *>{dialog.grpOrders, dialog.grpFlags, dialog.pbResetToDefaults,
                                                       dialog.pbSetAsDefaults})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    dialog.cbEnableOptimizing->click();
    EXPECT_TRUE(dialog.grpFlags->isEnabled());

    // The switch loads from the preferences.
    prefs.optimizeCuts = false;
    // A second dialog is needed, since the switch is read while a dialog is being constructed.
    OptimizationSettingsDialog2 off;
    EXPECT_FALSE(off.cbEnableOptimizing->isChecked());
    EXPECT_FALSE(off.grpOrders->isEnabled());
}

TEST_F(OptimizationSettings, OnlyAChangedRecordMarksTheProjectModified)
{
    {
        // The blocks share one document and one event counter. The total therefore has to stay 0
        // through all of them until the last, which is the first to store a changed record.
        OptimizationSettingsDialog2 dialog;
        ok(dialog);
        EXPECT_EQ(modified(), 0) << "nothing changed";
    }
    {
        OptimizationSettingsDialog2 dialog;
        dialog.cbEnableOptimizing->click();
        ok(dialog);
        EXPECT_FALSE(prefs.optimizeCuts);
        EXPECT_EQ(modified(), 0) << "the switch is the program's, not the project's";
        // OK stored the switch as off. Left that way, the later dialogs would open with disabled
        // groups, and click() does nothing on a disabled box.
        prefs.optimizeCuts = true;
    }
    {
        // A selection switch the preferences force on is no change either.
        prefs.optimize.cutSelected = true;
        // The document and the preferences disagree here, so a comparison against the raw stored
        // record would see a difference.
        doc.optimizeSettings.cutSelected = false;
        OptimizationSettingsDialog2 dialog;
        ok(dialog);
        EXPECT_EQ(modified(), 0);
        prefs.optimize.cutSelected = false;
    }
    // A copy, not a reference, because a reference would follow the document and the comparison
    // after Cancel would prove nothing.
    const OptimizeSettings before = doc.optimizeSettings;
    {
        OptimizationSettingsDialog2 dialog;
        dialog.cbInnerToOuter->click();
        dialog.buttonBox->button(QDialogButtonBox::Cancel)->click();
        EXPECT_EQ(doc.optimizeSettings.innerToOuter, before.innerToOuter) << "Cancel writes nothing";
    }
    {
        OptimizationSettingsDialog2 dialog;
        dialog.cbByDirection->click();
        dialog.rbRightToLeft->click();
        dialog.cbRemoveOverlaps->click();
        dialog.sbOverlapDist->setValue(0.5);
        ok(dialog);
        // Several fields changed in this dialog, yet a single notice is sent for the whole OK, not
        // one for each control.
        EXPECT_EQ(modified(), 1);
        EXPECT_TRUE(doc.optimizeSettings.byDirection);
        // Right To Left is stored as 3, next to the 2 that selects Left To Right.
        EXPECT_EQ(doc.optimizeSettings.whichDirection, 3);
        EXPECT_TRUE(doc.optimizeSettings.removeOverlaps);
        EXPECT_FLOAT_EQ(doc.optimizeSettings.overlapDist, 0.5f);
    }
}

TEST_F(OptimizationSettings, SetAsDefaultsAndResetGoThroughTheSavedOrTheBuiltInDefaults)
{
    // A copy of the record as it was, to show later that the defaults buttons leave the document
    // alone.
    const OptimizeSettings docBefore = doc.optimizeSettings;
    OptimizationSettingsDialog2 dialog;
    // Group is appended behind layer and priority, which is why its saved place is 2.
    QTest::mouseClick(dialog.pbOrderByGroup, Qt::LeftButton);
    dialog.cbRemoveOverlaps->click();
    dialog.sbOverlapDist->setValue(1.0);
    // This option starts ticked, so the click turns it off, and the saved defaults then differ
    // from the built-in ones in this field too.
    dialog.cbInnerToOuter->click();
    // The controls' state goes into prefs.optimize at once, without OK, while the document keeps
    // its own record.
    QTest::mouseClick(dialog.pbSetAsDefaults, Qt::LeftButton);
    EXPECT_EQ(prefs.optimize.byGroup, 2);
    EXPECT_TRUE(prefs.optimize.removeOverlaps);
    EXPECT_FLOAT_EQ(prefs.optimize.overlapDist, 1.0f);
    EXPECT_FALSE(prefs.optimize.innerToOuter);
    EXPECT_TRUE(prefs.optimizeCuts);
    EXPECT_EQ(doc.optimizeSettings.byGroup, docBefore.byGroup);
    EXPECT_EQ(doc.optimizeSettings.removeOverlaps, docBefore.removeOverlaps);

    // A plain reset loads the saved defaults.
    QTest::mouseClick(dialog.pbOrderByPriority, Qt::LeftButton);
    // Priority at the front differs from the saved order {L, P, G}, so the reset has something to
    // undo.
    ASSERT_EQ(dialog.steps(), (QList<int>{P, L, G}));
    // Unticking also disables the distance box. The reset has to restore the tick and the enabled
    // state that depends on it, not just the value.
    dialog.cbRemoveOverlaps->click();
    QTest::mouseClick(dialog.pbResetToDefaults, Qt::LeftButton);
    EXPECT_EQ(dialog.steps(), (QList<int>{L, P, G}));
    EXPECT_TRUE(dialog.cbRemoveOverlaps->isChecked());
    EXPECT_TRUE(dialog.sbOverlapDist->isEnabled());
    EXPECT_DOUBLE_EQ(dialog.sbOverlapDist->value(), 1.0);

    // Shift: the built-in ones, whatever is saved.
    dialog.cbByDirection->click();
    // Hide Backlash forces the best-start and corner boxes on and locks them. The built-in
    // defaults have all three off, so the reset must undo the forced ticks as well.
    dialog.rbBottomUp->click();
    dialog.cbHideBacklash->click();
    // The simulated click carries no modifier of its own. Shift reaches the dialog through the
    // reader installed in SetUp().
    held = Qt::ShiftModifier;
    QTest::mouseClick(dialog.pbResetToDefaults, Qt::LeftButton);
    // Group is absent because the built-in order lacks it, although the saved defaults have it at
    // place 2.
    EXPECT_EQ(dialog.steps(), (QList<int>{L, P}));
    EXPECT_EQ(rowTexts(dialog), (QStringList{"Order by Layer", "Order by Priority"}));
    const struct
    {
        QCheckBox *box;
        bool checked;
    } boxes[] = {
        {dialog.cbInnerToOuter, true},     {dialog.cbReduceTravel, true},     {dialog.cbChooseBestDirection, true},
        {dialog.cbByDirection, false},     {dialog.cbReduceDirectionChanges, false},
        {dialog.cbChooseBestStart, false}, {dialog.cbChooseCorners, false},   {dialog.cbRemoveOverlaps, false},
        {dialog.cbHideBacklash, false},
    };
    for (const auto &b : boxes)
        EXPECT_EQ(b.box->isChecked(), b.checked) << b.box->objectName().toStdString();
    EXPECT_TRUE(dialog.rbTopDown->isChecked());
    // The built-in distance, where the saved defaults hold 1.0.
    EXPECT_DOUBLE_EQ(dialog.sbOverlapDist->value(), 0.025);
    EXPECT_FALSE(dialog.sbOverlapDist->isEnabled()) << "the saved Remove Overlaps is not the built-in one";
    EXPECT_FALSE(dialog.lblOverlapDist->isEnabled());

    // Nothing reaches the document or the saved defaults until asked.
    EXPECT_TRUE(prefs.optimize.removeOverlaps);
    EXPECT_EQ(doc.optimizeSettings.byGroup, docBefore.byGroup);
    EXPECT_EQ(modified(), 0);
}

TEST_F(OptimizationSettings, F1OpensTheOptimizationTopicAndLeavesTheDialogOpen)
{
    QStringList opened;
    // Replaces the opener so that addresses are recorded instead of started in a browser. The
    // lambda refers to a local list, so it has to be removed before the test returns.
    setDesktopUrlOpener([&opened](const QUrl &url) {
        opened << url.toString();
        return true;
    });
    Core_Docs *docs = coreDocs();
    ASSERT_NE(docs, nullptr);
    // The topic table is shared by the whole program, so its contents and its loaded flag are
    // copied here and put back at the end.
    const auto savedTopics = docs->topics;
    const bool savedLoaded = docs->loaded;
    // The table is filled by hand, so it is flagged as loaded before F1 looks the topic up.
    docs->loaded = true;
    docs->topics.insert("Optimization", "https://docs.test/optimization");

    OptimizationSettingsDialog2 dialog;
    // Shown because the visibility checks below mean something only for a dialog that was open.
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_F1);
    EXPECT_EQ(opened, QStringList{"https://docs.test/optimization"});
    EXPECT_TRUE(dialog.isVisible());
    // Escape still closes it as any dialog.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());

    docs->topics = savedTopics;
    docs->loaded = savedLoaded;
    setDesktopUrlOpener({});
}

TEST_F(OptimizationSettings, TheFormIsTitledAndItsDistanceIsMillimetres)
{
    OptimizationSettingsDialog2 dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Cut Optimization Settings"));
    // This hint would add a question-mark button to the title bar on platforms that support it.
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_EQ(dialog.pbResetToDefaults->toolTip(),
              QStringLiteral("Click this to restore to your saved defaults.  Hold Shift and click this to restore "
                             "to Vantor original defaults."));
    EXPECT_EQ(dialog.sbOverlapDist->suffix(), QStringLiteral("mm"));
    // Three decimals are what the step of 0.025 needs to be shown without rounding.
    EXPECT_EQ(dialog.sbOverlapDist->decimals(), 3);
    EXPECT_DOUBLE_EQ(dialog.sbOverlapDist->maximum(), 2.0);
    EXPECT_DOUBLE_EQ(dialog.sbOverlapDist->singleStep(), 0.025);
    // Rows cannot be dragged, so the order changes through the buttons alone.
    EXPECT_EQ(dialog.lwOpts->dragDropMode(), QAbstractItemView::NoDragDrop);
}
