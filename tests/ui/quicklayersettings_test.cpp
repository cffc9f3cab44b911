/*
 * Drives the quick cut settings box of the layer window and checks what each edit does to the
 * layer, the undo stack and the display. A test sets up a layer, adds a shape and selects its row,
 * which fills the box; it then changes a control and reads the sub-layer fields back. The box
 * edits the sub-layer at panel->currentSubLayerTab, so tab changes decide where a value lands.
 * Undo counts matter throughout: filling the box must record nothing, and one user action must
 * make one step.
 */
#include "layerwindowkit.h"

#include "model/document/appprefs.h"
#include "model/undo/undochangecutsetting.h"
#include "model/undo/undolayercommands.h"
#include "ui/widgets/qnumentry.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>

namespace {

CutSubLayer subLayerOfType(qint32 type)
{
    CutSubLayer s;
    s.type = type;
    return s;
}

// The cut library as the finder sees it: one entry.
struct FakeLibrary
{
    // Static, because the finder is installed as a plain function and has no object to carry its
    // state. A test has to set these before it selects a linked layer.
    static inline CutSetting *record = nullptr;
    static inline QString path;
    static inline QString shownPath;
    static CutLibraryHit find(const QString &p)
    {
        if (p != path)
            return {};
        // The entry pointer is just a non-null token that really points to a CutSetting, so it
        // must not be read as a library entry.
        return {reinterpret_cast<CutLibraryEntry *>(record), record, shownPath};
    }
};

} // namespace

class QuickSettingsTest : public LayerWindowTest
{
protected:
    // A used, selected layer.
    CutSetting *selectLayer(CutSetting *layer)
    {
        // Order matters: the shape puts the layer in use, the rebuild gives it a row, and then
        // that row can be selected.
        if (layer->isImage())
            addBitmap(layer);
        else
            addRect(layer);
        rebuild();
        selectRow(layer);
        return layer;
    }

    QStringList tabTexts() const
    {
        QStringList texts;
        for (int i = 0; i < quick->tabCuts->count(); ++i)
            texts << quick->tabCuts->tabText(i);
        return texts;
    }
};

TEST_F(QuickSettingsTest, FillingTheBoxRecordsNothingAndShowsTheLayer)
{
    CutSetting *layer = vec(4);
    layer->subLayer(0).speed = 33.0f;
    layer->subLayer(0).maxPower = 55.0f;
    layer->subLayer(0).numPasses = 3;
    selectLayer(layer);
    quick->RedrawQuickCutSettings();
    // Setting spin boxes from code emits the same change signals as a user's edit, so a count of
    // zero shows that the refill is not taken for one.
    EXPECT_EQ(undoCount(), 0);
    EXPECT_TRUE(quick->gbCutInfoBox->isEnabled());
    EXPECT_DOUBLE_EQ(quick->sbSpeed->value(), 33.0);
    EXPECT_DOUBLE_EQ(quick->sbMaxPower->value(), 55.0);
    EXPECT_EQ(quick->sbNumberOfPasses->value(), 3);
    EXPECT_FALSE(quick->sbInterval->isEnabled()); // a line layer has no interval
    const QColor c = layer->paletteEntry->color;
    EXPECT_EQ(quick->lblCutColor->styleSheet(),
              QString::asprintf("QLabel { background-color : #%02x%02x%02x; }", c.red(), c.green(), c.blue()));

    CutSetting *tool = vec(30);
    selectLayer(tool);
    EXPECT_FALSE(quick->gbCutInfoBox->isEnabled());
    tv->clearSelection();
    EXPECT_FALSE(quick->gbCutInfoBox->isEnabled());
}

TEST_F(QuickSettingsTest, IntervalOnAnImageLayerAlsoSetsTheDpiInOneStep)
{
    CutSetting *image = img(2);
    image->subLayer(0).interval = 0.05f;
    image->dpi = 508.0f;
    selectLayer(image);
    // The DPI follows from 25.4 mm per inch divided by the interval: 0.05 mm gives 508 and 0.1 mm
    // gives 254.
    quick->sbInterval->setDisplayValue(0.1);
    quick->on_sbInterval_editingFinished();
    ASSERT_EQ(undoCount(), 1);
    EXPECT_EQ(undo().undoName(), "Set scan interval");
    EXPECT_FLOAT_EQ(image->subLayer(0).interval, 0.1f);
    EXPECT_FLOAT_EQ(image->dpi, 254.0f);
    EXPECT_FALSE(quick->intervalCommitting);
    quick->on_sbInterval_editingFinished(); // unchanged: nothing more
    EXPECT_EQ(undoCount(), 1);
    // One undo has to bring back both values, or interval and DPI would no longer agree.
    undo().undo();
    EXPECT_FLOAT_EQ(image->subLayer(0).interval, 0.05f);
    EXPECT_FLOAT_EQ(image->dpi, 508.0f);

    CutSetting *fill = vec(3);
    fill->subLayer(0).type = CutType_Fill;
    selectLayer(fill);
    quick->sbInterval->setDisplayValue(0.2);
    quick->on_sbInterval_editingFinished();
    // The undo above took the count back to zero, so this one step is the fill layer's own.
    EXPECT_EQ(undoCount(), 1);
    EXPECT_FLOAT_EQ(fill->subLayer(0).interval, 0.2f);
    // A fill layer's DPI is left alone; had it followed the interval, 25.4 / 0.2 would have made
    // it 127.
    EXPECT_FLOAT_EQ(fill->dpi, 254.0f);
}

TEST_F(QuickSettingsTest, SecondLaserOnlyOneAtOnceIsOneStep)
{
    protocol.lasers = 2;
    protocol.mask = 3;
    device.setSettingBool("Laser2_OnlyOneAtOnce", true);
    CutSetting *layer = selectLayer(vec(0));
    layer->subLayer(0).maxPower2 = 42.0f;
    // Choosing the laser changes which fields the box shows: the power entry now holds maxPower2,
    // and this switch alone is not an undo step.
    quick->rbLaser2->click();
    EXPECT_FALSE(quick->cbLaserEnabled->isChecked());
    EXPECT_DOUBLE_EQ(quick->sbMaxPower->value(), 42.0);
    EXPECT_EQ(undoCount(), 0);

    quick->cbLaserEnabled->click();
    ASSERT_EQ(undoCount(), 1);
    // Named after the laser switched on, not the one switched off with it.
    EXPECT_EQ(undo().undoName(), "Set enable laser 2 flag");
    EXPECT_TRUE(layer->subLayer(0).enableLaser2);
    EXPECT_FALSE(layer->subLayer(0).enableLaser1);
    // Both flags changed in the same step, so one undo restores laser 1 and switches laser 2 off
    // again.
    undo().undo();
    EXPECT_TRUE(layer->subLayer(0).enableLaser1);
    EXPECT_FALSE(layer->subLayer(0).enableLaser2);

    // Without the setting both may fire.
    device.settings = QJsonObject();
    quick->RedrawQuickCutSettings();
    quick->cbLaserEnabled->click();
    EXPECT_TRUE(layer->subLayer(0).enableLaser2);
    EXPECT_TRUE(layer->subLayer(0).enableLaser1);
}

TEST_F(QuickSettingsTest, MinimumAboveMaximumRaisesTheMaximumAndBack)
{
    CutSetting *layer = selectLayer(vec(0));
    // The minimum may not exceed the maximum, and the field just edited wins: 60 pulls the maximum
    // up to 60, and later a maximum of 10 pulls the minimum down to 10.
    quick->sbMinPower->setValue(60.0);
    quick->on_sbMinPower_editingFinished();
    EXPECT_FLOAT_EQ(layer->subLayer(0).minPower, 60.0f);
    EXPECT_FLOAT_EQ(layer->subLayer(0).maxPower, 60.0f);

    quick->sbMaxPower->setValue(10.0);
    quick->on_sbMaxPower_editingFinished();
    EXPECT_FLOAT_EQ(layer->subLayer(0).maxPower, 10.0f);
    EXPECT_FLOAT_EQ(layer->subLayer(0).minPower, 10.0f);
}

TEST_F(QuickSettingsTest, TabsOnlyForVectorLayersWithSeveralSubLayers)
{
    CutSetting *layer = vec(0);
    selectLayer(layer);
    EXPECT_TRUE(quick->tabCuts->isHidden());

    CutSubLayer fill = subLayerOfType(CutType_Fill);
    // A sub-layer with its output off is marked by red tab text.
    fill.suboutput = false;
    layer->subLayers.append(fill);
    layer->subLayers.append(subLayerOfType(CutType_OffsetFill));
    layer->subLayer(0).subname = QStringLiteral("Outline");
    quick->RedrawQuickCutSettings();
    EXPECT_FALSE(quick->tabCuts->isHidden());
    // A tab's text is its position counted from 1, then the sub-layer's own name or, without one,
    // the name of its type.
    EXPECT_EQ(tabTexts(), (QStringList{"1 Outline", "2 Fill", "3 Offset Fill"}));
    EXPECT_EQ(quick->tabCuts->tabTextColor(1), QColor(Qt::red));
    EXPECT_TRUE(quick->tabCuts->isMovable());

    // Two sub-layers would be enough for tabs on a vector layer; an image layer still shows none.
    CutSetting *image = img(1);
    image->subLayers.append(subLayerOfType(CutType_Line));
    selectLayer(image);
    EXPECT_TRUE(quick->tabCuts->isHidden());
}

TEST_F(QuickSettingsTest, DraggingATabReordersTheSubLayersInOneReplaceAndRelabels)
{
    CutSetting *layer = vec(0);
    layer->subLayers.append(subLayerOfType(CutType_Fill));
    layer->subLayers.append(subLayerOfType(CutType_OffsetFill));
    selectLayer(layer);
    ASSERT_EQ(quick->tabCuts->count(), 3);

    // Moving the last tab to the front turns Line, Fill, Offset Fill into Offset Fill, Line, Fill.
    // The numbers in the labels have to be written anew, since they give the position.
    quick->tabCuts->moveTab(2, 0);
    ASSERT_EQ(undoCount(), 1);
    EXPECT_NE(dynamic_cast<UndoReplaceCutSetting *>(newestUndo()), nullptr);
    EXPECT_EQ(layer->subLayer(0).type, CutType_OffsetFill);
    EXPECT_EQ(layer->subLayer(1).type, CutType_Line);
    EXPECT_EQ(layer->subLayer(2).type, CutType_Fill);
    EXPECT_EQ(tabTexts(), (QStringList{"1 Offset Fill", "2 Line", "3 Fill"}));
    EXPECT_FALSE(panel->quickTabMoved);
    EXPECT_EQ(panel->currentSubLayerTab, quick->tabCuts->currentIndex());

    undo().undo();
    EXPECT_EQ(layer->subLayer(0).type, CutType_Line);
}

TEST_F(QuickSettingsTest, SubLayerIndexOutsideTheLayerEditsTheFirstSubLayer)
{
    CutSetting *layer = selectLayer(vec(0));
    for (int bad : {5, -3}) {
        SCOPED_TRACE(bad);
        panel->currentSubLayerTab = bad;
        // Adding to the shown value guarantees a real change; setting an equal value would emit no
        // signal and leave the bad index in place.
        quick->sbSpeed->setValue(quick->sbSpeed->value() + 10.0);
        EXPECT_EQ(panel->currentSubLayerTab, 0);
    }
    // The speed starts at 100 and both edits reach sub-layer 0: 100 + 10 + 10 = 120. They stay two
    // undo steps.
    EXPECT_FLOAT_EQ(layer->subLayer(0).speed, 120.0f);
    EXPECT_EQ(undoCount(), 2);
}

TEST_F(QuickSettingsTest, GalvoSpeedAboveTheDeviceLimitIsShownAsTheLimitUntilEdited)
{
    protocol.galvo = true;
    // The entries take their limits from the protocol during this refresh, so it has to follow
    // each change of the galvo flag.
    window->refreshDeviceLayerColumns();
    EXPECT_FLOAT_EQ(quick->sbInterval->minimum(), 0.001f);
    EXPECT_DOUBLE_EQ(quick->sbInterval->maximum(), 100.0);
    EXPECT_EQ(quick->sbInterval->decimals(), 4);

    device.setSettingFloat("MaxSpeed", 500.0f);
    CutSetting *layer = vec(0);
    layer->subLayer(0).speed = 800.0f;
    selectLayer(layer);
    EXPECT_DOUBLE_EQ(quick->sbSpeed->value(), 500.0);
    // Leaving the field untouched must not write the shown 500 over the stored 800, or merely
    // looking at a layer would change it.
    quick->on_sbSpeed_editingFinished();
    EXPECT_EQ(undoCount(), 0);
    EXPECT_FLOAT_EQ(layer->subLayer(0).speed, 800.0f);
    quick->sbSpeed->setValue(450.0);
    EXPECT_FLOAT_EQ(layer->subLayer(0).speed, 450.0f);

    protocol.galvo = false;
    window->refreshDeviceLayerColumns();
    EXPECT_FLOAT_EQ(quick->sbInterval->minimum(), 0.01f);
    EXPECT_EQ(quick->sbInterval->decimals(), 3);
}

TEST_F(QuickSettingsTest, GalvoFrequencyAndPulseWidthEntries)
{
    protocol.galvo = true;
    protocol.pulseWidth = true;
    window->refreshDeviceLayerColumns();
    CutSetting *layer = vec(0);
    layer->subLayer(0).frequency = 30000;
    layer->subLayer(0).QPulseWidth = 120.0f;
    selectLayer(layer);
    // The layer stores hertz and the entry shows kilohertz: 30000 reads as 30, and 45.5 is stored
    // as 45500. The pulse width passes through unscaled.
    EXPECT_DOUBLE_EQ(quick->sbFrequency->value(), 30.0);
    EXPECT_DOUBLE_EQ(quick->sbQPulseWidth->value(), 120.0);
    quick->sbFrequency->setValue(45.5);
    EXPECT_EQ(layer->subLayer(0).frequency, 45500);
    quick->sbQPulseWidth->setValue(80.0);
    EXPECT_FLOAT_EQ(layer->subLayer(0).QPulseWidth, 80.0f);
    EXPECT_EQ(undoCount(), 2);
}

TEST_F(QuickSettingsTest, LinkedLayerShowsTheEscapedLibraryPathAndUnlinks)
{
    CutSetting record;
    FakeLibrary::record = &record;
    FakeLibrary::path = QStringLiteral("lib/wood");
    FakeLibrary::shownPath = QStringLiteral("<b>Wood</b> > 3mm > cut");
    setCutLibraryFinder(&FakeLibrary::find);
    CutSetting *layer = vec(0);
    layer->linkPath = FakeLibrary::path;
    selectLayer(layer);
    EXPECT_EQ(quick->stackCutInfo->currentIndex(), 1);
    // The library path is escaped, because a label can take text with tags for rich text and would
    // then show a bold word instead of the actual name.
    EXPECT_EQ(quick->lblLinkPath->text(), "Linked to: &lt;b&gt;Wood&lt;/b&gt; &gt; 3mm &gt; cut");

    quick->pbUnlinkLayer->click();
    EXPECT_TRUE(layer->linkPath.isEmpty());
    EXPECT_EQ(undo().undoName(), "Unlink from cut library");
    EXPECT_EQ(quick->stackCutInfo->currentIndex(), 0);
    EXPECT_EQ(panel->currentSubLayerTab, 0);
}

TEST_F(QuickSettingsTest, ChangingTabCommitsTheTypedIntervalToTheTabLeft)
{
    CutSetting *layer = vec(0);
    layer->subLayer(0).type = CutType_Fill;
    layer->subLayers.append(subLayerOfType(CutType_Fill));
    selectLayer(layer);
    window->show();
    QApplication::setActiveWindow(window.get());
    quick->sbInterval->setFocus();
    QApplication::processEvents();
    // The commit under test depends on the entry having focus, which some platforms do not grant
    // in a test run.
    if (!quick->sbInterval->hasFocus())
        GTEST_SKIP() << "no keyboard focus on this platform";
    quick->sbInterval->setDisplayValue(0.3);
    // The typed 0.3 is still uncommitted here. It has to be stored before the current index moves
    // on, or it would land in sub-layer 1, which keeps its 0.1.
    quick->tabCuts->setCurrentIndex(1);
    EXPECT_FLOAT_EQ(layer->subLayer(0).interval, 0.3f);
    EXPECT_FLOAT_EQ(layer->subLayer(1).interval, 0.1f);
    EXPECT_EQ(panel->currentSubLayerTab, 1);
}

TEST_F(QuickSettingsTest, MaterialAndSupportHeights)
{
    quick->sbMaterialHeight->setValue(5.0);
    EXPECT_FLOAT_EQ(doc()->materialHeight, 5.0f);
    EXPECT_EQ(undo().undoName(), "Set Material Height");
    quick->on_sbMaterialHeight_editingFinished(); // same height: nothing more
    EXPECT_EQ(undoCount(), 1);

    // While this flag is set, value changes count as the program's own refresh, so the 7.0 never
    // reaches the document.
    quick->updatingMainControls = true;
    quick->sbMaterialHeight->setValue(7.0);
    EXPECT_FLOAT_EQ(doc()->materialHeight, 5.0f);
    quick->updatingMainControls = false;

    // The support height goes to the preferences and the device settings, not through the undo
    // stack, so the count stays at the one material height step.
    quick->sbSupportHeight->setValue(12.5);
    EXPECT_FLOAT_EQ(appState().prefs->supportHeight(), 12.5f);
    float stored = 0.0f;
    EXPECT_TRUE(device.getSettingFloat("SupportHeight", stored));
    EXPECT_FLOAT_EQ(stored, 12.5f);
    EXPECT_EQ(undoCount(), 1);
}

TEST_F(QuickSettingsTest, IntervalFollowsTheInterfaceUnits)
{
    struct Case
    {
        int mode;
        double shown;
    };
    // The layer keeps millimetres whatever the mode. Mode 2 shows inches, 0.254 / 25.4 = 0.01,
    // while modes 0 and 4 show the stored 0.254.
    const Case cases[] = {{0, 0.254}, {2, 0.01}, {4, 0.254}};
    CutSetting *layer = vec(0);
    layer->subLayer(0).type = CutType_Fill;
    layer->subLayer(0).interval = 0.254f;
    selectLayer(layer);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        appState().uiUnits.setMode(c.mode);
        quick->RedrawQuickCutSettings();
        EXPECT_NEAR(quick->sbInterval->valueInUnits(quick->sbInterval->unitMode(), false), c.shown, 1e-6);
        // Converting to inches and back can shift the last digits, and that rounding must not be
        // recorded as an edit.
        quick->on_sbInterval_editingFinished(); // shown as stored: nothing to record
        EXPECT_EQ(undoCount(), 0);
    }
    appState().uiUnits.setMode(2);
    quick->RedrawQuickCutSettings();
    quick->sbInterval->setDisplayValue(0.02);
    quick->on_sbInterval_editingFinished();
    // The way back multiplies: 0.02 in × 25.4 = 0.508 mm, compared with a tolerance because the
    // field is a float.
    EXPECT_NEAR(layer->subLayer(0).interval, 0.508, 1e-5);
    // The unit mode belongs to the application state, not to the layer, so it is put back once the
    // test is done.
    appState().uiUnits.setMode(0);
}
