// The layer editor's sub-layer tabs: limits, labels and colours, adding
// from the machine's defaults, cloning, removing, renaming, switching off,
// dragging and selecting.

#include "support/localeguard.h"
#include "ui/dialogs/cutsettings/cutsettingedit.h"
#include "ui_cutsettingedit.h"
#include "ui_cutsettingeditgalvo.h"

#include "tests/fakes/recordingprotocol.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/appprefs.h"
#include "model/document/laserdevice.h"
#include "model/layers/cutsetting.h"
#include "ui/theme/core_theme.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Returning true consumes the event, so nothing handles it further. Types are kept as plain ints
// in arrival order, which lets a test compare the whole list as well as search it.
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

// Select-all makes the typed text replace the old value instead of being inserted into it, and Tab
// moves the focus on so the spin box ends the edit as it would for a user. The focus steps rely on
// an active window, which open() waits for.
void typeInto(QAbstractSpinBox *box, const QString &text)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
}

// The click lands at the centre of the tab's rectangle, so the bar must already be shown and laid
// out, and the index must be that of an existing tab.
void clickTab(QTabBar *bar, int index)
{
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

CutSubLayer subLayer(qint32 type, float speed, const QString &name = {}, bool output = true)
{
    CutSubLayer s;
    s.type = type;
    s.speed = speed;
    s.subname = name;
    s.suboutput = output;
    return s;
}

// Tab texts in their present order from left to right, so a single comparison covers number, order
// and wording.
QStringList labels(const QTabBar *bar)
{
    QStringList out;
    for (int i = 0; i < bar->count(); ++i)
        out << bar->tabText(i);
    return out;
}

// The tests give sub-layers distinct speeds, so this list works as a fingerprint of their order
// and shows which one an edit reached. The comparison is exact, which holds because the values are
// whole numbers.
QList<float> speeds(const CutSetting &layer)
{
    QList<float> out;
    for (const CutSubLayer &s : layer.subLayers)
        out << s.speed;
    return out;
}

// Points the global application state at objects the fixture owns and puts the former pointers
// back afterwards. Dialogs are locals of the test bodies, so they are gone before TearDown runs.
class CutSettingSubLayers : public ::testing::Test
{
protected:
    LocaleGuard localeGuard; // SetUp sets the default locale
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        AppState &s = appState();
        // Must run before the assignments below, or the fixture's own pointers would be saved. The
        // values are matched to the fields of Saved by position.
        saved = {s.prefs, s.device, s.theme, LaserEvent::receiver(), s.uiUnits.mode};
        s.prefs = &prefs;
        s.device = &device;
        s.theme = &theme;
        s.uiUnits.setMode(0);
        LaserEvent::setReceiver(&events);
        // The layer's palette index, which the test of adding matches against the machine's
        // defaults.
        entry.index = 3;
        layer.setPaletteEntry(&entry);
        // Starting speeds 10, 20 and 30; the expected lists in tests that don't replace the
        // sub-layers derive from these.
        layer.subLayers = {subLayer(CutType_Line, 10.0f), subLayer(CutType_Line, 20.0f),
                           subLayer(CutType_Line, 30.0f)};
    }
    void TearDown() override
    {
        AppState &s = appState();
        s.prefs = saved.prefs;
        s.device = saved.device;
        s.theme = saved.theme;
        s.uiUnits.setMode(saved.mode);
        LaserEvent::setReceiver(saved.receiver);
        // The device's list holds raw pointers that a test allocated with new. They are deleted
        // here and the list is then emptied, so no dangling pointers remain when the device is
        // destroyed.
        qDeleteAll(device.defaultVectorCuts);
        device.defaultVectorCuts.clear();
        // The entry is a member of the fixture, not a heap object, so the layer lets go of it
        // before either is destroyed.
        layer.setPaletteEntry(nullptr);
    }

    // Loads the one layer and shows the dialog. A failed ASSERT here leaves only this helper, so
    // the calling test would carry on.
    template <class Dialog>
    void open(Dialog &d)
    {
        d.SetCutSettingList({&layer}, 0, protocol.get());
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        // Drops whatever loading and showing sent, so a test sees only the events of its own
        // actions.
        events.types.clear();
    }

    // Returns a reference into the dialog's own list of copies, so it is valid only as long as the
    // dialog lives. Index 0 is the single layer passed by open().
    template <class Dialog>
    const CutSetting &ok(Dialog &d)
    {
        QTest::mouseClick(d.form->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        return d.layerCopies.at(0);
    }

    // SetUp fills this by position: a reordered field needs the same change there.
    struct Saved
    {
        AppPrefs *prefs;
        LaserDevice *device;
        Core_Theme *theme;
        QObject *receiver;
        int mode;
    } saved{};
    AppPrefs prefs;
    LaserDevice device;
    Core_Theme theme{Core_Theme::lightResource()};
    EventLog events;
    LayerPaletteEntry entry;
    CutSetting layer;
    std::unique_ptr<RecordingProtocol> protocol = std::make_unique<RecordingProtocol>("GRBL");
};

TEST_F(CutSettingSubLayers, ElevenAndOneAreTheLimits)
{
    // Ten sub-layers are one short of the limit, so a single click on Add reaches eleven and the
    // new tab has index 10.
    layer.subLayers.clear();
    for (int i = 0; i < 10; ++i)
        layer.subLayers << subLayer(CutType_Line, float(i + 1));
    CutSettingEdit d;
    open(d);
    Ui::CutSettingEdit *f = d.form;
    EXPECT_TRUE(f->btnAddSubLayer->isEnabled());
    QTest::mouseClick(f->btnAddSubLayer, Qt::LeftButton);
    EXPECT_EQ(d.workingCopy.subLayerCount(), 11);
    EXPECT_EQ(f->tabCuts->count(), 11);
    EXPECT_EQ(f->tabCuts->currentIndex(), 10);
    EXPECT_FALSE(f->btnAddSubLayer->isEnabled());
    EXPECT_FALSE(f->btnCloneSubLayer->isEnabled());
    // A disabled button ignores clicks, so the slots are called directly to show that they also
    // refuse a twelfth sub-layer.
    d.on_btnAddSubLayer_clicked();
    d.on_btnCloneSubLayer_clicked();
    EXPECT_EQ(d.workingCopy.subLayerCount(), 11);

    layer.subLayers = {subLayer(CutType_Line, 10.0f)};
    CutSettingEditGalvo g;
    open(g);
    EXPECT_FALSE(g.form->btnRemoveSubLayer->isEnabled());
    // Called directly for the same reason: the last sub-layer must survive even when the button is
    // bypassed.
    g.on_btnRemoveSubLayer_clicked();
    EXPECT_EQ(g.workingCopy.subLayerCount(), 1);
    QTest::mouseClick(g.form->btnCloneSubLayer, Qt::LeftButton);
    EXPECT_EQ(g.workingCopy.subLayerCount(), 2);
    EXPECT_TRUE(g.form->btnRemoveSubLayer->isEnabled());
}

TEST_F(CutSettingSubLayers, TabsNameTheSubLayerAndItsPlaceAndGreyTheSwitchedOff)
{
    // Unnamed sub-layers are labelled by their type and a named one by its name, each followed by
    // its place counted from 1.
    layer.subLayers = {subLayer(CutType_Fill, 10.0f), subLayer(CutType_Line, 20.0f, "Outline", false),
                       subLayer(CutType_OffsetFill, 30.0f)};
    CutSettingEdit d;
    open(d);
    QTabBar *bar = d.form->tabCuts;
    EXPECT_EQ(labels(bar), (QStringList{"Fill 1", "Outline 2", "Offset Fill 3"}));
    // An invalid colour would equal that of a tab that was never coloured, and the next check
    // would then prove nothing.
    ASSERT_TRUE(theme.workspaceColor(45).isValid());
    EXPECT_EQ(bar->tabTextColor(1), theme.workspaceColor(45));
    // An invalid colour means none was set: loading leaves a switched-on tab alone.
    EXPECT_FALSE(bar->tabTextColor(0).isValid());
    EXPECT_EQ(bar->shape(), QTabBar::RoundedNorth);
    EXPECT_FALSE(bar->expanding());
    EXPECT_TRUE(bar->isMovable());

    // Switching the shown sub-layer off and on again.
    clickTab(bar, 0);
    QTest::mouseClick(d.form->cbSubOutput, Qt::LeftButton);
    EXPECT_FALSE(d.workingCopy.subLayer(0).suboutput);
    EXPECT_EQ(bar->tabTextColor(0), theme.workspaceColor(45));
    QTest::mouseClick(d.form->cbSubOutput, Qt::LeftButton);
    EXPECT_TRUE(d.workingCopy.subLayer(0).suboutput);
    // Switching on again sets the theme's text colour explicitly and does not return the tab to
    // the unset state.
    EXPECT_EQ(bar->tabTextColor(0), theme.paletteColor(QPalette::Text, QPalette::Active));

    CutSettingEditGalvo g;
    open(g);
    EXPECT_EQ(labels(g.form->tabCuts), (QStringList{"Fill 1", "Outline 2", "Offset Fill 3"}));
    // The galvo editor marks the tab in plain red and, further down, restores it from the
    // application's palette, not from the theme.
    EXPECT_EQ(g.form->tabCuts->tabTextColor(1), QColor(Qt::red));
    QTest::mouseClick(g.form->cbSubOutput, Qt::LeftButton);
    EXPECT_EQ(g.form->tabCuts->tabTextColor(0), QColor(Qt::red));
    QTest::mouseClick(g.form->cbSubOutput, Qt::LeftButton);
    EXPECT_EQ(g.form->tabCuts->tabTextColor(0), QApplication::palette().color(QPalette::Text));

    // An image layer's passes keep their order in the galvo editor.
    layer.subLayers = {subLayer(CutType_Image, 10.0f), subLayer(CutType_Line, 20.0f)};
    CutSettingEditGalvo image;
    open(image);
    EXPECT_FALSE(image.form->tabCuts->isMovable());
}

TEST_F(CutSettingSubLayers, RenamingRelabelsTheTabUpToSixteenCharacters)
{
    CutSettingEdit d;
    open(d);
    clickTab(d.form->tabCuts, 1);
    QLineEdit *name = d.form->txtSubLayerName;
    name->setFocus();
    QTest::keyClicks(name, "Outline");
    EXPECT_EQ(d.form->tabCuts->tabText(1), "Outline 2");
    name->clear();
    // Seventeen letters are typed, so the Q is the one dropped.
    QTest::keyClicks(name, "ABCDEFGHIJKLMNOPQ");
    EXPECT_EQ(d.workingCopy.subLayer(1).subname, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(ok(d).subLayer(1).subname, "ABCDEFGHIJKLMNOP");
}

TEST_F(CutSettingSubLayers, AddStartsFromTheMachinesLastDefaultOfThePaletteIndex)
{
    // Builds a default through the palette entry and first sub-layer that a new CutSetting already
    // has. The caller owns the result.
    const auto deviceDefault = [](int index, float speed) {
        auto *c = new CutSetting;
        c->paletteEntry->index = index;
        c->subLayer(0).speed = speed;
        c->subLayer(0).type = CutType_Fill;
        return c;
    };
    // Two defaults share index 3. Getting 123 shows that the last match wins: 111 would mean the
    // first was taken, 222 that the index was ignored.
    device.defaultVectorCuts = {deviceDefault(3, 111.0f), deviceDefault(4, 222.0f), deviceDefault(3, 123.0f)};
    CutSettingEdit d;
    open(d);
    typeInto(d.form->sbSpeed, "15");
    QTest::mouseClick(d.form->btnAddSubLayer, Qt::LeftButton);
    EXPECT_EQ(speeds(d.workingCopy), (QList<float>{15.0f, 20.0f, 30.0f, 123.0f}));
    EXPECT_EQ(d.workingCopy.subLayer(3).type, CutType_Fill);
    EXPECT_EQ(d.form->tabCuts->currentIndex(), 3);
    EXPECT_DOUBLE_EQ(d.form->sbSpeed->value(), 123.0);

    // No default of the index: a new sub-layer.
    entry.index = 9;
    CutSettingEditGalvo g;
    open(g);
    QTest::mouseClick(g.form->btnAddSubLayer, Qt::LeftButton);
    EXPECT_FLOAT_EQ(g.workingCopy.subLayer(3).speed, CutSubLayer().speed);
}

TEST_F(CutSettingSubLayers, CloneCopiesTheFormAndRemoveSwitchesTheSurvivorOn)
{
    CutSettingEdit d;
    open(d);
    clickTab(d.form->tabCuts, 1);
    typeInto(d.form->sbSpeed, "25");
    QTest::mouseClick(d.form->btnCloneSubLayer, Qt::LeftButton);
    // The typed 25 is stored in the second sub-layer before the copy is made, so it appears twice,
    // and the clone goes to the end.
    EXPECT_EQ(speeds(d.workingCopy), (QList<float>{10.0f, 25.0f, 30.0f, 25.0f}));
    EXPECT_EQ(d.form->tabCuts->currentIndex(), 3);
    EXPECT_TRUE(events.types.contains(RepaintCanvas));

    // The first sub-layer is switched off, so removing the second would leave a layer with no
    // output unless the survivor is switched on.
    layer.subLayers = {subLayer(CutType_Line, 10.0f, {}, false), subLayer(CutType_Line, 20.0f)};
    CutSettingEditGalvo g;
    open(g);
    clickTab(g.form->tabCuts, 1);
    typeInto(g.form->sbSpeed, "44"); // not stored: the sub-layer goes
    QTest::mouseClick(g.form->btnRemoveSubLayer, Qt::LeftButton);
    ASSERT_EQ(g.workingCopy.subLayerCount(), 1);
    EXPECT_TRUE(g.workingCopy.subLayer(0).suboutput);
    EXPECT_FLOAT_EQ(g.workingCopy.subLayer(0).speed, 10.0f);
    EXPECT_DOUBLE_EQ(g.form->sbSpeed->value(), 10.0);
    EXPECT_FALSE(g.form->btnRemoveSubLayer->isEnabled());
    EXPECT_EQ(labels(g.form->tabCuts), QStringList{"Line 1"});
}

TEST_F(CutSettingSubLayers, SelectingATabStoresTheShownOneAndCancelKeepsTheLayer)
{
    CutSettingEdit d;
    open(d);
    typeInto(d.form->sbSpeed, "15");
    clickTab(d.form->tabCuts, 2);
    EXPECT_DOUBLE_EQ(d.form->sbSpeed->value(), 30.0);
    EXPECT_EQ(d.currentSubLayer, 2);
    EXPECT_FLOAT_EQ(d.workingCopy.subLayer(0).speed, 15.0f);
    // The whole list is compared: typing and changing the tab together send exactly one repaint.
    EXPECT_EQ(events.types, QList<int>{RepaintCanvas});
    clickTab(d.form->tabCuts, 0);
    EXPECT_DOUBLE_EQ(d.form->sbSpeed->value(), 15.0);
    QTest::mouseClick(d.form->buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    // Edits go to the working copy, so after Cancel the 15 has not reached the layer.
    EXPECT_EQ(speeds(layer), (QList<float>{10.0f, 20.0f, 30.0f}));
}

TEST_F(CutSettingSubLayers, ADragMovesTheSubLayerWithoutStoringOrReloading)
{
    CutSettingEdit d;
    open(d);
    QTabBar *bar = d.form->tabCuts;
    d.form->sbSpeed->setValue(55.0); // shown, not yet stored
    bar->moveTab(0, 2);
    // The moved sub-layer still has 10, not the 55 in the form, which shows that the drag stored
    // nothing.
    EXPECT_EQ(speeds(d.workingCopy), (QList<float>{20.0f, 30.0f, 10.0f}));
    EXPECT_EQ(labels(bar), (QStringList{"Line 1", "Line 2", "Line 3"}));
    EXPECT_EQ(d.currentSubLayer, 2);
    EXPECT_DOUBLE_EQ(d.form->sbSpeed->value(), 55.0);
    EXPECT_TRUE(events.types.isEmpty());
    // OK stores the form at the index that followed the drag, 2. With a stale index 0 the result
    // would be 55, 30, 10.
    EXPECT_EQ(speeds(ok(d)), (QList<float>{20.0f, 30.0f, 55.0f}));
}

// A drag that leaves the shown tab where it was is followed by no tab
// change; the next click must still store and reload.
TEST_F(CutSettingSubLayers, ADragBesideTheShownTabLeavesTheNextSelectionWhole)
{
    CutSettingEdit d;
    open(d);
    QTabBar *bar = d.form->tabCuts;
    // Swaps the two tabs beside the shown one, so the current index stays 0 and only the
    // sub-layers' order changes.
    bar->moveTab(2, 1);
    EXPECT_EQ(speeds(d.workingCopy), (QList<float>{10.0f, 30.0f, 20.0f}));
    EXPECT_EQ(bar->currentIndex(), 0);
    typeInto(d.form->sbSpeed, "15");
    clickTab(bar, 2);
    EXPECT_DOUBLE_EQ(d.form->sbSpeed->value(), 20.0);
    EXPECT_EQ(speeds(ok(d)), (QList<float>{15.0f, 30.0f, 20.0f}));
}

// Loading never writes back: the load sets the output box before the galvo
// pauses, and a store on that signal would hand the pauses of the sub-layer
// shown before to this one.
TEST_F(CutSettingSubLayers, LoadingASwitchedOffSubLayerWritesNothingBack)
{
    // The delays differ, 5 and 9, so a value carried over from the first sub-layer to the second
    // would be visible.
    CutSubLayer first = subLayer(CutType_Line, 10.0f);
    first.startDelay = 5.0f;
    CutSubLayer second = subLayer(CutType_Line, 20.0f, {}, false);
    second.startDelay = 9.0f;
    layer.subLayers = {first, second};
    CutSettingEditGalvo g;
    open(g);
    clickTab(g.form->tabCuts, 1);
    EXPECT_EQ(g.form->sbStartDelay->value(), 9);
    // A store during the load would have left 5 here, the delay still in the form from the first
    // sub-layer.
    EXPECT_FLOAT_EQ(g.workingCopy.subLayer(1).startDelay, 9.0f);
    const CutSetting &stored = ok(g);
    EXPECT_FLOAT_EQ(stored.subLayer(0).startDelay, 5.0f);
    EXPECT_FLOAT_EQ(stored.subLayer(1).startDelay, 9.0f);
    EXPECT_FALSE(stored.subLayer(1).suboutput);
}

} // namespace
