// The layer editor dialog: construction, its two set-up calls, the layer
// palette, F1 and the DPI question on OK.

#include "support/localeguard.h"
#include "ui/dialogs/cutsettings/cutsettingedit.h"
#include "ui_cutsettingedit.h"
#include "ui_cutsettingeditgalvo.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/appprefs.h"
#include "model/layers/cutlibrary.h"
#include "model/layers/cutsetting.h"
#include "ui/alerts/alertbox.h"
#include "ui/help/core_docs.h"
#include "ui/help/desktopurl.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Records the events the editor sends to the main window.
class EventLog : public QObject
{
public:
    // Notes the type and reports the event as handled without passing it to QObject, so the log
    // has no effect of its own. It serves as the LaserEvent receiver in place of the main window.
    bool event(QEvent *e) override
    {
        types << int(e->type());
        return true;
    }
    // Type numbers in order of arrival, kept as int so that they compare directly with values such
    // as RepaintCanvas.
    QList<int> types;
};

// The one entry of the test's cut library.
CutLibraryEntry *libraryEntry = nullptr;
// Answers only for one path and only while libraryEntry is set; otherwise the hit comes back as
// constructed. The setting points into the entry and is no copy, so it is valid only as long as
// the entry lives.
CutLibraryHit findInLibrary(const QString &path)
{
    CutLibraryHit hit;
    if (libraryEntry && path == "Wood/3/Fill") {
        hit.entry = libraryEntry;
        hit.setting = &libraryEntry->settings;
    }
    return hit;
}

// Each call builds a new icon with its own cache key, while copies of that icon share the key.
// selectedIconRows depends on this to tell the icons apart.
QIcon solidIcon(const QColor &c)
{
    QPixmap p(60, 40);
    p.fill(c);
    return QIcon(p);
}

// Points the application's global state at objects owned by the fixture and puts the old state
// back afterwards. Every test starts with six layers, C00 to C05, whose speeds run from 10 to 60.
class CutSettingDialog : public ::testing::Test
{
protected:
    LocaleGuard localeGuard; // SetUp sets the default locale
    void SetUp() override
    {
        // Fixes how numbers are written and read in the spin boxes, whatever the machine's own
        // locale is.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        AppState &s = appState();
        // Has to come before the first change below. The values are assigned by position, so their
        // order must match the fields of Saved.
        saved = {s.prefs, s.paletteIcons, s.paletteIconsAlt, LaserEvent::receiver()};
        s.prefs = &prefs;
        // The icons are looked up by palette index, so anything left in the lists would shift the
        // ones appended next.
        s.paletteIcons.clear();
        s.paletteIconsAlt.clear();
        for (int i = 0; i < 32; ++i) {
            // The largest hue is 31 x 11 = 341, still below 360, so all 32 are valid and
            // different. The second list has the same hues at lower brightness and stands for the
            // selected state.
            s.paletteIcons << solidIcon(QColor::fromHsv(i * 11, 200, 200));
            s.paletteIconsAlt << solidIcon(QColor::fromHsv(i * 11, 200, 90));
        }
        LaserEvent::setReceiver(&events);
        // Palette index, array position and the number in the name agree for each layer: layer 3
        // is C03 with index 3 and speed 40.
        for (int i = 0; i < 6; ++i) {
            entries[i].index = i;
            layers[i].setPaletteEntry(&entries[i]);
            layers[i].name = QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0'));
            layers[i].subLayer(0).speed = 10.0f * float(i + 1);
        }
    }
    // Runs even when an ASSERT has ended a test early, so cleaning up here covers what the tests
    // install themselves as well as what SetUp changed.
    void TearDown() override
    {
        AppState &s = appState();
        s.prefs = saved.prefs;
        s.paletteIcons = saved.icons;
        s.paletteIconsAlt = saved.iconsAlt;
        LaserEvent::setReceiver(saved.receiver);
        // The tests' alert handlers capture local variables by reference, so none may stay
        // installed once the test body has ended.
        setAlertHandler(nullptr);
        setCutLibraryFinder(nullptr);
        // Points at a local of the test that set it, which is gone by now.
        libraryEntry = nullptr;
        setDesktopUrlOpener({});
        for (CutSetting &l : layers)
            l.setPaletteEntry(nullptr);
    }

    // Pointers to the fixture's own layers, in index order, so a test can check afterwards whether
    // a dialog touched them.
    QList<CutSetting *> layerList()
    {
        QList<CutSetting *> out;
        for (CutSetting &l : layers)
            out << &l;
        return out;
    }

    // The items of the palette that show their selected icon.
    static QList<int> selectedIconRows(const QListWidget *list, const QList<CutSetting> &copies)
    {
        // Compares cache keys, as QIcon has no equality operator. For each row it takes the
        // palette index of the copy in the same position and tests whether the item carries that
        // index's icon from the alternate list.
        QList<int> rows;
        for (int row = 0; row < list->count(); ++row) {
            const qint64 key = list->item(row)->icon().cacheKey();
            if (key == appState().paletteIconsAlt.at(copies.at(row).paletteIndex()).cacheKey())
                rows << row;
        }
        return rows;
    }

    // The global state as it was before SetUp. The field order is relied on by the assignment
    // there.
    struct Saved
    {
        AppPrefs *prefs;
        QList<QIcon> icons, iconsAlt;
        QObject *receiver;
    } saved{};
    // AppState holds a pointer to this member during a test. The fixture is built anew for each
    // test, so a changed simpleMode does not carry over.
    AppPrefs prefs;
    EventLog events;
    // Declared before the layers that point to them, so they are destroyed after them.
    LayerPaletteEntry entries[6];
    CutSetting layers[6];
};

// Checks what the constructors alone set up, before a layer is loaded.
TEST_F(CutSettingDialog, ConstructionNamesTheLayerControlsAndTheImageModes)
{
    CutSettingEdit laser;
    // A wrong size ends the test, as the index 12 below could lie outside the list.
    ASSERT_EQ(laser.layerControls.size(), 24);
    EXPECT_EQ(laser.layerControls.first(), laser.form->swTypePane);
    EXPECT_EQ(laser.layerControls.at(12), laser.form->swPowerMode);
    EXPECT_EQ(laser.layerControls.last(), laser.form->sbQPulseWidth);
    EXPECT_EQ(laser.windowTitle(), "Cut Settings Editor");
    EXPECT_EQ(laser.tipMergeAll, laser.form->rbMergeAll->toolTip());
    ASSERT_EQ(laser.form->cbImgMode->count(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(laser.form->cbImgMode->itemData(i, Qt::ToolTipRole).toString(), imageModeTooltip(i)) << i;

    CutSettingEditGalvo galvo;
    ASSERT_EQ(galvo.layerControls.size(), 15);
    EXPECT_EQ(galvo.layerControls.at(7), galvo.form->pbEditTiming);
    EXPECT_EQ(galvo.layerControls.last(), galvo.form->cbSubOutput);
    // The form file lists twelve modes; the constructor leaves eleven. Index 10 is still "3D
    // Sliced", so it is the last entry, "Dot Mode", that is gone.
    ASSERT_EQ(galvo.form->cbImgMode->count(), 11);
    EXPECT_EQ(galvo.form->cbImgMode->itemText(10), "3D Sliced");
    EXPECT_EQ(galvo.form->cbImgMode->itemData(10, Qt::ToolTipRole).toString(), imageModeTooltip(10));
    // The form file opens on page 2, so the constructor has turned to the first page.
    EXPECT_EQ(galvo.form->swTypePane->currentIndex(), 0);

    laser.SetLayerControlsEnabled(false);
    // isEnabledTo looks at the widget and its parents up to the dialog, so the answer does not
    // depend on the dialog being shown or enabled.
    EXPECT_FALSE(laser.form->sbSpeed->isEnabledTo(&laser));
    // The group box starts out checkable in the form, so switching the controls off also takes
    // away the check box in its title.
    EXPECT_FALSE(laser.form->grp_Tabs->isCheckable());
    // Measured only up to its own page the spin box is still enabled: it was switched off through
    // a parent further up, swTypePane being in the list, and not one by one.
    EXPECT_TRUE(laser.form->sbNumPasses->isEnabledTo(laser.form->pgCutSettings));

    // Set before the two dialogs below are built, since the title is already expected right after
    // construction.
    prefs.simpleMode = true;
    EXPECT_EQ(CutSettingEdit().windowTitle(), "Cut Settings Editor (Beginner Mode)");
    EXPECT_EQ(CutSettingEditGalvo().windowTitle(), "Cut Settings Editor (Beginner Mode)");
}

// Both editors answer F1, each with its own topic key.
TEST_F(CutSettingDialog, F1OpensTheEditorsHelpTopic)
{
    QStringList opened;
    // Returning true reports the page as opened; the URL is only noted and no browser starts.
    setDesktopUrlOpener([&opened](const QUrl &url) {
        opened << url.toString();
        return true;
    });
    Core_Docs *docs = coreDocs();
    ASSERT_NE(docs, nullptr);
    // The topics belong to an object shared by the whole process, and TearDown does not restore
    // them. Both values are copied here and go back right after the second key press.
    const auto topics = docs->topics;
    const bool loaded = docs->loaded;
    docs->topics = {{"CutSettings", "https://docs.example/cut"}, {"CutSettingsGalvo", "https://docs.example/galvo"}};
    docs->loaded = true;
    CutSettingEdit laser;
    // The key event is sent straight to the dialog, so it need not be shown or have the focus.
    QTest::keyClick(&laser, Qt::Key_F1);
    CutSettingEditGalvo galvo;
    QTest::keyClick(&galvo, Qt::Key_F1);
    docs->topics = topics;
    docs->loaded = loaded;
    EXPECT_EQ(opened, QStringList({"https://docs.example/cut", "https://docs.example/galvo"}));
}

// Presses OK twice in the rows that ask: first the answer is No and the dialog must stay, then Yes
// and it must close.
TEST_F(CutSettingDialog, DpiAboveTheModesLimitAsksAndNoKeepsTheDialogOpen)
{
    struct Case
    {
        bool beginner;
        // Index into cbImgMode.
        int mode;
        int dpi;
        // Also the number that the question must quote.
        int limit; // 0: no question
    };
    // The limit itself is still allowed: mode 4 is quiet at 600 and asks at 601, mode 7 is quiet
    // at 1000 and asks at 1001. Beginner mode lowers the limit for mode 7, so 700 already asks
    // there and quotes 600.
    const Case cases[] = {{false, 4, 601, 600},  {false, 4, 600, 0},  {false, 7, 1000, 0},
                          {false, 7, 1001, 1000}, {true, 7, 700, 600}, {false, 0, 1001, 1000},
                          {false, 6, 999, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " at " << c.dpi);
        // Set before the dialog is constructed, as the constructor reads it.
        prefs.simpleMode = c.beginner;
        CutSetting image;
        image.subLayer(0).type = CutType_Image;
        QList<AlertBoxRequest> asked;
        // Captured by reference, so changing it further down changes what the installed handler
        // returns.
        int answer = 1; // No
        setAlertHandler([&](const AlertBoxRequest &r) {
            asked << r;
            return answer;
        });
        CutSettingEdit dialog;
        dialog.SetCutSetting(&image, nullptr);
        // Mode and DPI are entered after the layer is loaded, so that loading can't replace them.
        dialog.form->cbImgMode->setCurrentIndex(c.mode);
        dialog.form->sbImgDPI->setValue(c.dpi);
        // Has to be visible first, otherwise a hidden dialog after the click would prove nothing.
        dialog.show();
        QPushButton *ok = dialog.form->buttonBox->button(QDialogButtonBox::Ok);
        QTest::mouseClick(ok, Qt::LeftButton);
        if (!c.limit) {
            EXPECT_TRUE(asked.isEmpty());
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            continue;
        }
        // An ASSERT, because asked[0] is read next; on failure the remaining rows are not run.
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].title, "Setting sanity check");
        EXPECT_EQ(asked[0].icon, AlertBoxIcon::Warning);
        EXPECT_TRUE(asked[0].yesNo);
        EXPECT_EQ(asked[0].text, QStringLiteral("Your DPI setting is over %1, and very few lasers are physically "
                                                "capable of this.\n500 DPI is the highest most CO2 lasers are able "
                                                "to achieve without customized lenses.\nDid you intend to set it "
                                                "this high?")
                                     .arg(c.limit));
        // No leaves the dialog open with the entered DPI unchanged, so the user can correct it.
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.form->sbImgDPI->value(), c.dpi);
        // The DPI is still too high, so the second click goes through the question again and this
        // time is let past.
        answer = 0; // Yes
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
}

// The limit concerns image layers in the laser editor only; here one of the two conditions is
// missing each time.
TEST_F(CutSettingDialog, GalvoAndNonImageLayersCloseWithoutAQuestion)
{
    int asked = 0;
    // Counts the call and answers 1, which is No. A question would therefore show up twice: in the
    // count and in a dialog that stays open.
    setAlertHandler([&](const AlertBoxRequest &) { return ++asked, 1; });
    CutSetting image;
    image.subLayer(0).type = CutType_Image;
    CutSettingEditGalvo galvo;
    galvo.SetCutSetting(&image, nullptr);
    // Far above both limits, and within the galvo form's range, which goes up to 254000.
    galvo.form->sbImgDPI->setValue(5000);
    galvo.show();
    QTest::mouseClick(galvo.form->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_FALSE(galvo.isVisible());

    // A new setting is a line layer, so the type needs no setting.
    CutSetting line;
    CutSettingEdit laser;
    laser.SetCutSetting(&line, nullptr);
    // Above both limits but below the laser form's maximum of 2540, so the spin box does not cut
    // it down.
    laser.form->sbImgDPI->setValue(2000);
    laser.show();
    QTest::mouseClick(laser.form->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_FALSE(laser.isVisible());
    EXPECT_EQ(asked, 0);
}

// Sets the two set-up calls side by side: one layer hides the palette, a list keeps it.
TEST_F(CutSettingDialog, SingleSettingHidesThePaletteAndEditsOneLayer)
{
    CutSettingEdit dialog;
    dialog.SetCutSetting(&layers[3], nullptr);
    EXPECT_TRUE(dialog.singleSetting);
    // isHidden reads the widget's own flag, so it is meaningful although the dialog was never
    // shown.
    EXPECT_TRUE(dialog.form->lwPalette->isHidden());
    ASSERT_EQ(dialog.layerCopies.size(), 1);
    // The targets are the caller's layers themselves, while layerCopies holds the values being
    // edited.
    EXPECT_EQ(dialog.layerTargets, QList<CutSetting *>{&layers[3]});
    // Counts within the dialog's own list of one, not by palette index, which is 3 for this layer.
    EXPECT_EQ(dialog.currentLayer, 0);
    EXPECT_EQ(dialog.workingCopy.name, "C03");

    CutSettingEditGalvo galvo;
    galvo.SetCutSettingList(layerList(), 1, nullptr);
    EXPECT_FALSE(galvo.singleSetting);
    EXPECT_FALSE(galvo.form->lwPalette->isHidden());
    EXPECT_EQ(galvo.layerCopies.size(), 6);
}

// Checks the palette after set-up and again after a click on another row.
TEST_F(CutSettingDialog, PaletteListsTheLayersAndShowsOneSelectedIcon)
{
    layers[2].tabsResetPending = true;
    CutSettingEdit dialog;
    dialog.SetCutSettingList(layerList(), 2, nullptr);
    // The flag is cleared on the caller's layer itself, not just on the dialog's copy.
    EXPECT_FALSE(layers[2].tabsResetPending);
    QListWidget *list = dialog.form->lwPalette;
    // The form file gives 60; the set-up narrows it.
    EXPECT_EQ(list->maximumWidth(), 44);
    ASSERT_EQ(list->count(), 6);
    for (int row = 0; row < 6; ++row) {
        EXPECT_EQ(list->item(row)->data(Qt::UserRole).toInt(), row);
        EXPECT_EQ(list->item(row)->toolTip(), layers[row].name);
    }
    EXPECT_EQ(list->currentRow(), 2);
    // Comparing the whole list proves two things at once: row 2 has the selected icon and no other
    // row does.
    EXPECT_EQ(selectedIconRows(list, dialog.layerCopies), QList<int>{2});
    // Choosing the starting row during set-up must not be reported to the main window.
    EXPECT_TRUE(events.types.isEmpty());

    dialog.show();
    // visualItemRect is in viewport coordinates, so the click goes to the viewport and not to the
    // list widget.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(5)).center());
    EXPECT_EQ(dialog.currentLayer, 5);
    EXPECT_EQ(dialog.workingCopy.name, "C05");
    EXPECT_EQ(selectedIconRows(list, dialog.layerCopies), QList<int>{5});
    // Exactly one repaint for one change of row.
    EXPECT_EQ(events.types, QList<int>{RepaintCanvas});
}

// Edits travel from the widgets to the copy of the layer being left; the caller's layers stay as
// they are until the dialog is accepted.
TEST_F(CutSettingDialog, RowChangesEditTheCopiesOnly)
{
    CutSettingEdit dialog;
    dialog.SetCutSettingList(layerList(), 0, nullptr);
    dialog.form->sbSpeed->setValue(77.0);
    // Leaving row 0 stores its 77 in copy 0, then row 4 is loaded with its own speed, 10 x (4 + 1)
    // = 50.
    dialog.form->lwPalette->setCurrentRow(4);
    EXPECT_FLOAT_EQ(dialog.layerCopies.at(0).subLayer(0).speed, 77.0f);
    EXPECT_FLOAT_EQ(dialog.workingCopy.subLayer(0).speed, 50.0f);
    EXPECT_FLOAT_EQ(layers[0].subLayer(0).speed, 10.0f);
    // After a cancel every one of the six layers must still have its first speed, including the
    // one that was edited.
    dialog.reject();
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(layers[i].subLayer(0).speed, 10.0f * float(i + 1));
}

// Tries the same library entry on a layer of another type and on one of the same type.
TEST_F(CutSettingDialog, ALinkedLayerShowsItsEntryOnlyWhenTheTypesMatch)
{
    CutLibraryEntry entry;
    entry.settings.subLayer(0).type = CutType_Fill;
    entry.settings.subLayer(0).speed = 400.0f;
    entry.settings.name = "Entry";
    libraryEntry = &entry;
    // The entry and the finder must be in place before a layer list is set, as that is when the
    // link is followed.
    setCutLibraryFinder(findInLibrary);
    // Layer 1 is a line and the entry a fill, so the link is passed over and the layer's own speed
    // of 20 is shown.
    layers[1].linkPath = "Wood/3/Fill";
    CutSettingEdit dialog;
    dialog.SetCutSettingList(layerList(), 1, nullptr);
    EXPECT_FLOAT_EQ(dialog.workingCopy.subLayer(0).speed, 20.0f);
    EXPECT_EQ(dialog.workingCopy.subLayer(0).type, CutType_Line);

    layers[3].linkPath = "Wood/3/Fill";
    layers[3].subLayer(0).type = CutType_Fill;
    layers[3].priority = 7;
    // A second list on the same dialog replaces the first one.
    dialog.SetCutSettingList(layerList(), 3, nullptr);
    // With matching types the cut values come from the entry, 400 in place of the layer's 40.
    // Name, palette index, priority and link path stay the layer's own, so "Entry" must not appear
    // as the name.
    EXPECT_FLOAT_EQ(dialog.workingCopy.subLayer(0).speed, 400.0f);
    EXPECT_EQ(dialog.workingCopy.name, "C03");
    EXPECT_EQ(dialog.workingCopy.paletteIndex(), 3);
    EXPECT_EQ(dialog.workingCopy.priority, 7);
    EXPECT_EQ(dialog.workingCopy.linkPath, "Wood/3/Fill");
}

} // namespace

// The editor on a laptop's 1280 x 800 screen (CTest gives it that screen):
// whatever the layer's mode, the whole dialog and its OK and Cancel row lie
// on the screen, with nothing squeezed below its least size.
class LayerEditorScreenFit : public CutSettingDialog
{
};

// A template because the two dialogs have form members of different types. An ASSERT in here
// leaves only this function, so the caller goes on with the next dialog.
template <class Dialog>
void expectOnScreen(Dialog &dialog, const char *what)
{
    // The available area leaves out panels and docks that the desktop reserves.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    dialog.show();
    // The window frame and final position are only known once the window is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Lets layout changes that are still queued take effect before anything is measured.
    QApplication::processEvents();
    EXPECT_TRUE(screen.contains(dialog.frameGeometry())) << what << ": the dialog at " << dialog.frameGeometry().y()
                                                          << " + " << dialog.frameGeometry().height();
    for (QDialogButtonBox::StandardButton b : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel}) {
        QPushButton *button = dialog.form->buttonBox->button(b);
        // Brought into screen coordinates, since the button's own position is relative to its
        // parent.
        const QRect at(button->mapToGlobal(QPoint(0, 0)), button->size());
        EXPECT_TRUE(screen.contains(at)) << what << ": " << button->text().toStdString() << " at " << at.y();
    }
    // A dialog could also fit by being squeezed; this rules that out.
    EXPECT_GE(dialog.height(), dialog.minimumSizeHint().height()) << what;
    dialog.hide();
}

TEST_F(LayerEditorScreenFit, EveryModeOfBothFormsFitsA1280x800Screen)
{
    // On another screen the measurement would say nothing, so the test is skipped and not failed.
    if (qEnvironmentVariable("VT_TEST_SCREEN") != QLatin1String("1280x800"))
        GTEST_SKIP() << "runs on the 1280 x 800 screen CTest gives it (VT_TEST_SCREEN)";
    // The variable only states the intent; this makes sure the screen really has that size.
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1280, 800));
    const struct
    {
        int type;
        const char *name;
    } modes[] = {{CutType_Line, "Line"}, {CutType_Fill, "Fill"}, {CutType_OffsetFill, "Offset Fill"},
                 {CutType_Image, "Image"}};
    for (const auto &m : modes) {
        // Changed on the source layer before either dialog is built, so both load the same type.
        layers[0].subLayer(0).type = m.type;
        CutSettingEdit laser;
        laser.SetCutSettingList(layerList(), 0, nullptr);
        expectOnScreen(laser, m.name);
        CutSettingEditGalvo galvo;
        galvo.SetCutSettingList(layerList(), 0, nullptr);
        expectOnScreen(galvo, m.name);
    }
}
