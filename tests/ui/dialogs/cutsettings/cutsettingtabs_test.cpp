// The layer editor's tabs group, acting on the document layer's live tabs
// and its shapes, and the buttons that make or reset the device's default
// layers.

#include "support/localeguard.h"
#include "ui/dialogs/cutsettings/cutsettingedit.h"
#include "ui_cutsettingedit.h"
#include "ui_cutsettingeditgalvo.h"

#include "tests/fakes/recordingprotocol.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/rectshape.h"
#include "ui/alerts/alertbox.h"
#include "ui/machine/keyboardmodifiers.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLocale>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Records the type of each event delivered to it, in arrival order. The fixture installs it as the
// receiver of LaserEvent, so a test can count canvas repaints without a main window. Overriding
// event() itself catches any event type, and returning true marks it as handled.
class EventLog : public QObject
{
public:
    bool event(QEvent *e) override
    {
        types << int(e->type());
        return true;
    }
    QList<int> types;
};

// Replaces a spin box's text by keyboard. Ctrl+A selects what is there so that the first typed key
// overwrites it, and the closing Tab moves the focus on, which makes the box commit its value. The
// window has to be active for the focus to move, which is why open() waits for that first.
void typeAndLeave(QAbstractSpinBox *box, const QString &text)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
}

class CutSettingTabs : public ::testing::Test
{
protected:
    LocaleGuard localeGuard; // SetUp sets the default locale
    void SetUp() override
    {
        // Set before any dialog is built, because widgets take over the default locale. With US
        // English the decimal point is a dot, the same as in the texts that QString::number
        // produces for typing.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        AppState &s = appState();
        // The values fill the fields of Saved by position, so this list and the struct must keep
        // the same order.
        saved = {s.prefs, s.device, s.document, LaserEvent::receiver(), s.uiUnits.mode, s.defaultVectorCuts,
                 s.defaultImageCuts};
        s.prefs = &prefs;
        s.device = &device;
        s.document = &doc;
        // In mode 0 lengths pass unchanged between the boxes and the settings: a typed 3 becomes a
        // tab size of 3.0f.
        s.uiUnits.setMode(0);
        LaserEvent::setReceiver(&events);
        // The lambda reads the answer at the moment a box is raised, so a test can change it
        // between two clicks. In these tests 0 goes ahead and 1 declines.
        setAlertHandler([this](const AlertBoxRequest &r) {
            asked << r.title;
            return answer;
        });
        // Gives the two layers the palette indices 5 and 6 and the padded names "C05" and "C06".
        // Both begin with tabs switched on in the first sub-layer and placed automatically; a test
        // that wants manual tabs changes that before it opens an editor.
        for (int i = 0; i < 2; ++i) {
            entries[i].index = 5 + i;
            layers[i].setPaletteEntry(&entries[i]);
            layers[i].name = QStringLiteral("C%1").arg(5 + i, 2, 10, QLatin1Char('0'));
            layers[i].subLayer(0).tabsEnabled = true;
            layers[i].updateTabsFlag();
            layers[i].manualTabs = false;
        }
    }
    // Puts the shared application state back before the fixture's members are destroyed, since the
    // state, the event receiver and the alert handler all point into this object.
    void TearDown() override
    {
        AppState &s = appState();
        s.prefs = saved.prefs;
        s.device = saved.device;
        s.document = saved.document;
        s.uiUnits.setMode(saved.mode);
        s.defaultVectorCuts = saved.vector;
        s.defaultImageCuts = saved.image;
        LaserEvent::setReceiver(saved.receiver);
        setAlertHandler(nullptr);
        // The readers installed by the tests capture a local variable by reference, so none may
        // stay installed after its test.
        setKeyboardModifiersReader({});
        // Frees what is left in the device's lists, both the entries a test allocated and those
        // the buttons added. A test that deletes them itself must also clear the list, or they
        // would be deleted twice.
        qDeleteAll(device.defaultVectorCuts);
        qDeleteAll(device.defaultImageCuts);
        for (CutSetting &l : layers)
            l.setPaletteEntry(nullptr);
    }

    // A shape on the first layer, in the editing state the opener gives it.
    RectShape *addShape(const QList<Point2> &tabs, bool manual)
    {
        // The document takes the shape over and deletes it, so the returned pointer is just for
        // looking at. Tabs are set before the editing mode starts, and starting it here lets a
        // shape added under an already open editor behave like one that was there from the
        // beginning.
        auto *r = new RectShape;
        r->layer = &layers[0];
        r->setTabs(tabs, manual);
        doc.addShape(r, false);
        r->setEditingTabMode(true, true);
        return r;
    }

    // A template because the two editors are separate classes that take the same list, row and
    // protocol. The recorded events are cleared last, so what a test finds in the log came after
    // the opening.
    template <class Dialog>
    void open(Dialog &d, int row = 0)
    {
        d.SetCutSettingList({&layers[0], &layers[1]}, row, protocol.get());
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        events.types.clear();
    }

    // The state SetUp replaces. The two lists copy pointers, not layers, and the unit mode is kept
    // as a number because it is put back through setMode().
    struct Saved
    {
        AppPrefs *prefs;
        LaserDevice *device;
        ProjectDocument *document;
        QObject *receiver;
        int mode;
        QList<CutSetting *> vector, image;
    } saved{};
    AppPrefs prefs;
    LaserDevice device;
    EventLog events;
    QStringList asked;
    int answer = 0;
    LayerPaletteEntry entries[2];
    CutSetting layers[2];
    ProjectDocument doc; // after the layers: its shapes go first
    std::unique_ptr<RecordingProtocol> protocol = std::make_unique<RecordingProtocol>("GRBL");
};

// A click on either choice goes straight to the live layer's editingTabSettings, which the canvas
// preview can use, while the layer's own tabsUseSpacing keeps its value. Choosing the count
// disables the spacing and maximum fields and renames the label, since the number is then exact
// and no longer a minimum.
TEST_F(CutSettingTabs, TheChoiceOfSpacingOrCountGovernsTheFields)
{
    CutSettingEdit d;
    open(d);
    Ui::CutSettingEdit *f = d.form;
    ASSERT_TRUE(f->grp_Tabs->isChecked());
    f->rbTabUseCount->click();
    EXPECT_FALSE(f->cbTabsLimitMax->isEnabled());
    EXPECT_FALSE(f->sbTabCountMax->isEnabled());
    EXPECT_FALSE(f->sbTabSpacing->isEnabled());
    EXPECT_EQ(f->lblMinTabs->text(), "Tab Count");
    EXPECT_FALSE(layers[0].editingTabSettings.tabsUseSpacing);
    EXPECT_TRUE(layers[0].tabsUseSpacing); // the layer's own, until OK
    // One click must cost one repaint; the log was emptied when the editor opened.
    EXPECT_EQ(events.types.count(RepaintCanvas), 1);
    f->rbTabUseSpacing->click();
    EXPECT_EQ(f->lblMinTabs->text(), "Min Tabs");
    EXPECT_TRUE(f->cbTabsLimitMax->isEnabled());
    EXPECT_TRUE(f->sbTabSpacing->isEnabled());
    f->rbTabsManual->click();
    // The combined condition is false just when all three controls are disabled, so one enabled
    // control is enough to fail it.
    EXPECT_FALSE(f->sbTabCount->isEnabled() || f->rbTabUseCount->isEnabled() || f->cbSkipInner->isEnabled());

    CutSettingEditGalvo g;
    open(g);
    g.form->rbTabUseCount->click();
    EXPECT_EQ(g.form->lblMinTabs->text(), "Tab Count");
    EXPECT_FALSE(g.form->sbTabCountMax->isEnabled());
}

// With the limit on, each box drags the other along so that the count never passes the maximum.
// From 2 and 4, typing a count of 6 lifts the maximum to 6, and typing a maximum of 3 pulls the
// count down to 3.
TEST_F(CutSettingTabs, CountAndMaximumFollowEachOther)
{
    layers[0].tabCount = 2;
    layers[0].tabCountMax = 4;
    CutSettingEdit d;
    open(d);
    Ui::CutSettingEdit *f = d.form;
    f->cbTabsLimitMax->click();
    EXPECT_TRUE(f->sbTabCountMax->isEnabled());
    typeAndLeave(f->sbTabCount, "6");
    EXPECT_EQ(f->sbTabCountMax->value(), 6);
    EXPECT_EQ(layers[0].editingTabSettings.tabCountMax, 6);
    typeAndLeave(f->sbTabCountMax, "3");
    EXPECT_EQ(f->sbTabCount->value(), 3);
    EXPECT_EQ(layers[0].editingTabSettings.tabCount, 3);
    // Turning the limit on lifts a maximum that is not above the count.
    f->cbTabsLimitMax->click();
    // With the limit off the pair is free to disagree: the count becomes 5 and the maximum stays
    // at 3 until the limit is switched on again.
    typeAndLeave(f->sbTabCount, "5");
    EXPECT_EQ(f->sbTabCountMax->value(), 3);
    f->cbTabsLimitMax->click();
    EXPECT_EQ(f->sbTabCountMax->value(), 5);
    EXPECT_EQ(layers[0].editingTabSettings.tabCountMax, 5);
    // All the changes above went to the editing settings, so the layer still has the 4 it started
    // with.
    EXPECT_EQ(layers[0].tabCountMax, 4);
}

// The spacing may not fall below the tab size plus one, measured in the layer's units and scaled
// for display. With spacing 8, a size of 5 sets the minimum to 6 and leaves 8 alone, while a size
// of 9 pushes the spacing to 10. Running it in two unit modes shows that the added one is scaled
// as well.
TEST_F(CutSettingTabs, SpacingStaysAboveTheTabSize)
{
    layers[0].tabSpacing = 8.0f;
    // No pass is confirmed with OK, so the second one starts again from the layer's spacing of 8.
    for (const int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        appState().uiUnits.setMode(mode);
        CutSettingEditGalvo g;
        open(g);
        Ui::CutSettingEditGalvo *f = g.form;
        const double L = appState().uiUnits.lengthFactor;
        // The text gets exactly as many decimals as the box holds, because a spin box refuses
        // further digits.
        typeAndLeave(f->sbTabSize, QString::number(5.0 * L, 'f', f->sbTabSize->decimals()));
        // Read back instead of reusing the typed number, since the box rounds to its decimals and
        // the limits follow the rounded value.
        const double size = f->sbTabSize->value();
        EXPECT_NEAR(layers[0].editingTabSettings.tabSize, size / L, 1e-3);
        EXPECT_NEAR(f->sbTabSpacing->minimum(), size + 1.0 * L, 0.01);
        EXPECT_NEAR(f->sbTabSpacing->value(), 8.0 * L, 0.01);
        // A size that passes the spacing pushes it up to size plus one.
        typeAndLeave(f->sbTabSize, QString::number(9.0 * L, 'f', f->sbTabSize->decimals()));
        EXPECT_NEAR(f->sbTabSpacing->value(), f->sbTabSize->value() + 1.0 * L, 0.01);
        // The check before this one allows a deviation to either side; this one narrows the lower
        // side to a rounding error of 0.005.
        EXPECT_GE(f->sbTabSpacing->value(), f->sbTabSize->value() + 1.0 * L - 0.005);
        EXPECT_NEAR(layers[0].editingTabSettings.tabSpacing, f->sbTabSpacing->value() / L, 0.01);
    }
}

// Goes through the three outcomes of the button: no tabs and therefore no question, a declined
// question that leaves everything alone, and a confirmed one that empties the shapes and turns the
// layer to manual tabs.
TEST_F(CutSettingTabs, ClearTabsAsksOnlyWhenThereAreTabs)
{
    RectShape *a = addShape({}, false);
    CutSettingEdit d;
    open(d);
    Ui::CutSettingEdit *f = d.form;
    QTest::mouseClick(f->pbClearAllTabs, Qt::LeftButton);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(f->rbTabsAuto->isChecked());
    EXPECT_FALSE(layers[0].tabsResetPending);

    // Added while the editor is open: the button looks at the document's shapes when it is
    // clicked, not at a list taken at the opening.
    RectShape *b = addShape({Point2(1, 1), Point2(2, 2)}, true);
    answer = 1; // No
    QTest::mouseClick(f->pbClearAllTabs, Qt::LeftButton);
    EXPECT_EQ(asked, QStringList{"Clear All Tabs"});
    EXPECT_EQ(b->activeTabs().size(), 2);
    EXPECT_TRUE(f->rbTabsAuto->isChecked());
    EXPECT_FALSE(layers[0].tabsResetPending);

    answer = 0;
    QTest::mouseClick(f->pbClearAllTabs, Qt::LeftButton);
    EXPECT_TRUE(b->activeTabs().isEmpty());
    EXPECT_TRUE(a->activeTabs().isEmpty());
    // The pending reset is marked on the layer itself, whereas the switch to manual placement goes
    // to its editing settings.
    EXPECT_TRUE(layers[0].tabsResetPending);
    EXPECT_TRUE(layers[0].editingTabSettings.manualTabs);
    EXPECT_TRUE(f->rbTabsManual->isChecked());
    EXPECT_FALSE(f->rbTabsAuto->isChecked());
    EXPECT_TRUE(events.types.contains(RepaintCanvas));
}

// The question protects tabs placed by hand, so it depends on the shapes having some and not on
// the manual setting alone. The first editor works on a shape without tabs and switches back and
// forth unasked; the second meets a shape with one tab.
TEST_F(CutSettingTabs, SwitchingToAutomaticAsksOnlyOverManualTabs)
{
    layers[0].manualTabs = true;
    RectShape *a = addShape({}, true);
    {
        CutSettingEdit d;
        open(d);
        QTest::mouseClick(d.form->rbTabsAuto, Qt::LeftButton);
        EXPECT_TRUE(asked.isEmpty());
        EXPECT_FALSE(a->activeTabsManual());
        EXPECT_FALSE(layers[0].editingTabSettings.manualTabs);
        QTest::mouseClick(d.form->rbTabsManual, Qt::LeftButton);
        EXPECT_TRUE(a->activeTabsManual());
        EXPECT_TRUE(layers[0].editingTabSettings.manualTabs);
    }
    RectShape *b = addShape({Point2(1, 1)}, true);
    CutSettingEditGalvo g;
    open(g);
    answer = 1;
    QTest::mouseClick(g.form->rbTabsAuto, Qt::LeftButton);
    // The click has already checked the automatic button when the question comes up, so declining
    // has to move the check back to manual. Comparing the whole list also shows that the first
    // editor's switch back to manual asked nothing.
    EXPECT_EQ(asked, QStringList{"Switch to Automatic Tabs"});
    EXPECT_TRUE(g.form->rbTabsManual->isChecked());
    EXPECT_TRUE(b->activeTabsManual());
    EXPECT_EQ(b->activeTabs().size(), 1);
    answer = 0;
    QTest::mouseClick(g.form->rbTabsAuto, Qt::LeftButton);
    EXPECT_FALSE(b->activeTabsManual());
    EXPECT_FALSE(g.form->rbTabsManual->isChecked());
}

// Follows the editingTabs flag of both layers as the selected row and the group's switch change.
// Leaving a row ends the preview of its layer, and the second layer gets none because its
// sub-layer is a fill.
TEST_F(CutSettingTabs, OnlyTheShownLineSubLayerWithTabsPreviews)
{
    layers[1].subLayer(0).type = CutType_Fill; // tabs on, but no line
    CutSettingEdit d;
    open(d);
    EXPECT_TRUE(layers[0].editingTabs);
    EXPECT_TRUE(layers[0].editingTabSettings.tabsEnabled);
    EXPECT_FALSE(layers[1].editingTabs);
    d.form->lwPalette->setCurrentRow(1);
    EXPECT_FALSE(layers[0].editingTabs);
    EXPECT_FALSE(layers[1].editingTabs);
    d.form->lwPalette->setCurrentRow(0);
    EXPECT_TRUE(layers[0].editingTabs);

    // The group's switch ends and restarts the preview.
    QGroupBox *group = d.form->grp_Tabs;
    // Space toggles a checkable group box when it has the focus, so the focus is set first.
    group->setFocus();
    QTest::keyClick(group, Qt::Key_Space);
    EXPECT_FALSE(group->isChecked());
    EXPECT_FALSE(d.workingCopy.subLayer(0).tabsEnabled);
    EXPECT_FALSE(layers[0].editingTabs);
    QTest::keyClick(group, Qt::Key_Space);
    EXPECT_TRUE(layers[0].editingTabs);
    EXPECT_TRUE(layers[0].editingTabSettings.tabsEnabled);
    EXPECT_TRUE(events.types.contains(RepaintCanvas));

    // The typed size reaches the preview at once, and Cancel then drops it. The 0.5 expected
    // afterwards is the size the layer was constructed with, as neither the fixture nor this test
    // sets another.
    typeAndLeave(d.form->sbTabSize, "3");
    EXPECT_FLOAT_EQ(layers[0].editingTabSettings.tabSize, 3.0f);
    QTest::mouseClick(d.form->buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_FLOAT_EQ(layers[0].tabSize, 0.5f);
    EXPECT_TRUE(layers[0].subLayer(0).tabsEnabled);
}

// Pressing the button removes the stored default with the layer's palette index and appends the
// new one. The layer has index 5, so the order 3, 5, 7 becomes 3, 7, 5. The second press replaces
// the entry made by the first, which keeps the list at three and leaves the later speed of 45.
TEST_F(CutSettingTabs, MakeDefaultReplacesTheIndexEntryAtTheEnd)
{
    // A new CutSetting comes with a palette entry of its own, so the index can be written through
    // it directly. The device's list holds these objects from here on, and TearDown frees what
    // remains there.
    const auto entryOf = [](int index, float speed) {
        auto *c = new CutSetting;
        c->paletteEntry->index = index;
        c->subLayer(0).speed = speed;
        return c;
    };
    device.defaultVectorCuts = {entryOf(3, 1.0f), entryOf(5, 2.0f), entryOf(7, 3.0f)};
    CutSettingEdit d;
    open(d);
    typeAndLeave(d.form->sbSpeed, "40");
    QTest::mouseClick(d.form->pbMakeDefault, Qt::LeftButton);
    typeAndLeave(d.form->sbSpeed, "45");
    QTest::mouseClick(d.form->pbMakeDefault, Qt::LeftButton);
    const QList<CutSetting *> &list = device.defaultVectorCuts;
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.at(0)->paletteIndex(), 3);
    EXPECT_EQ(list.at(1)->paletteIndex(), 7);
    EXPECT_EQ(list.at(2)->paletteIndex(), 5);
    EXPECT_FLOAT_EQ(list.at(2)->subLayer(0).speed, 45.0f);
    EXPECT_EQ(list.at(2)->name, "C05");
    EXPECT_TRUE(device.defaultImageCuts.isEmpty());
    // The layer itself changes only with OK.
    EXPECT_FLOAT_EQ(layers[0].subLayer(0).speed, CutSubLayer().speed);
}

// Each layer of the palette yields one new default that keeps its own name, index and priority and
// takes the cut settings from the editor. The previous list is discarded as a whole, so the entry
// with index 9, which the palette lacks, disappears.
TEST_F(CutSettingTabs, MakeDefaultForAllGivesEveryPaletteLayerTheSettings)
{
    LayerPaletteEntry paletteEntries[4];
    CutSetting paletteLayers[4];
    QList<CutSetting *> palette;
    for (int i = 0; i < 4; ++i) {
        paletteEntries[i].index = i;
        paletteLayers[i].setPaletteEntry(&paletteEntries[i]);
        paletteLayers[i].name = QStringLiteral("P%1").arg(i);
        paletteLayers[i].priority = 10 + i;
        palette << &paletteLayers[i];
    }
    // The application's list now points at local objects; TearDown puts the saved list back.
    appState().defaultVectorCuts = palette;
    auto *old = new CutSetting;
    old->paletteEntry->index = 9;
    device.defaultVectorCuts = {old};

    CutSettingEditGalvo g;
    open(g);
    typeAndLeave(g.form->sbSpeed, "40");
    answer = 1;
    QTest::mouseClick(g.form->pbMakeDefaultForAll, Qt::LeftButton);
    EXPECT_EQ(asked, QStringList{"Make Default for All Layers"});
    ASSERT_EQ(device.defaultVectorCuts.size(), 1);
    answer = 0;
    QTest::mouseClick(g.form->pbMakeDefaultForAll, Qt::LeftButton);
    const QList<CutSetting *> &list = device.defaultVectorCuts;
    ASSERT_EQ(list.size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.at(i)->name, QStringLiteral("P%1").arg(i));
        EXPECT_EQ(list.at(i)->paletteIndex(), i);
        EXPECT_EQ(list.at(i)->priority, 10 + i);
        EXPECT_FLOAT_EQ(list.at(i)->subLayer(0).speed, 40.0f);
        // The stored defaults must be copies. The palette layers are elements of a local array, so
        // a shared pointer would be deleted below.
        EXPECT_NE(list.at(i), palette.at(i));
    }
    qDeleteAll(device.defaultVectorCuts);
    // Cleared after the deletion because TearDown deletes whatever the list still holds.
    device.defaultVectorCuts.clear();
    for (CutSetting &l : paletteLayers)
        l.setPaletteEntry(nullptr);
}

// The reset goes to the working copy. It looks up the stored default by palette index, and holding
// Shift skips that lookup in favour of the built-in settings.
TEST_F(CutSettingTabs, ResetTakesTheStoredDefaultOrWithShiftTheBuiltInOne)
{
    auto *stored = new CutSetting;
    stored->paletteEntry->index = 7;
    stored->name = "Favourite";
    stored->subLayer(0).speed = 77.0f;
    stored->subLayer(0).type = CutType_Fill;
    device.defaultVectorCuts = {stored};
    // The layer keeps its name "C05" from SetUp, so the "C07" expected after the Shift reset shows
    // that the name is made from the index.
    entries[0].index = 7;
    layers[0].subLayer(0).speed = 12.0f;

    bool shift = false;
    setKeyboardModifiersReader([&shift] { return shift ? Qt::ShiftModifier : Qt::NoModifier; });
    CutSettingEdit d;
    open(d);
    QTest::mouseClick(d.form->pbResetToDefault, Qt::LeftButton);
    EXPECT_EQ(d.workingCopy.name, "Favourite");
    EXPECT_FLOAT_EQ(d.workingCopy.subLayer(0).speed, 77.0f);
    EXPECT_EQ(d.form->cbCutMode->currentIndex(), CutType_Fill);
    EXPECT_TRUE(events.types.contains(RepaintCanvas));
    shift = true;
    QTest::mouseClick(d.form->pbResetToDefault, Qt::LeftButton);
    EXPECT_EQ(d.workingCopy.name, "C07");
    EXPECT_FLOAT_EQ(d.workingCopy.subLayer(0).speed, CutSubLayer().speed);
    EXPECT_EQ(d.workingCopy.subLayer(0).type, CutType_Line);

    // No stored default: the built-in one under the index's name.
    shift = false;
    // The stored default has index 7, so nothing matches 8 and a plain click falls back to the
    // built-in settings.
    entries[0].index = 8;
    CutSettingEdit none;
    open(none);
    QTest::mouseClick(none.form->pbResetToDefault, Qt::LeftButton);
    EXPECT_EQ(none.workingCopy.name, "C08");
    EXPECT_FLOAT_EQ(none.workingCopy.subLayer(0).speed, CutSubLayer().speed);
    EXPECT_FLOAT_EQ(layers[0].subLayer(0).speed, 12.0f);
}

// With no stored default, a reset keeps the image type in three of the four combinations. The
// exception is the galvo editor with Shift held, which returns the sub-layer to a line. In all
// four the name comes from index 2.
TEST_F(CutSettingTabs, AnImageLayerStaysAnImageLayer)
{
    entries[0].index = 2;
    layers[0].subLayer(0).type = CutType_Image;
    bool shift = false;
    setKeyboardModifiersReader([&shift] { return shift ? Qt::ShiftModifier : Qt::NoModifier; });
    struct Case
    {
        bool galvo, shift;
        qint32 type;
    } cases[] = {{false, false, CutType_Image}, {false, true, CutType_Image}, {true, false, CutType_Image},
                 {true, true, CutType_Line}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "galvo " << c.galvo << " shift " << c.shift);
        shift = c.shift;
        // Copied out of the editor because each dialog ends with its branch, before the checks
        // run.
        CutSetting after;
        if (c.galvo) {
            CutSettingEditGalvo g;
            open(g);
            QTest::mouseClick(g.form->pbResetToDefault, Qt::LeftButton);
            after = g.workingCopy;
        } else {
            CutSettingEdit d;
            open(d);
            QTest::mouseClick(d.form->pbResetToDefault, Qt::LeftButton);
            after = d.workingCopy;
        }
        EXPECT_EQ(after.subLayer(0).type, c.type);
        EXPECT_EQ(after.name, "C02");
    }
}

} // namespace
