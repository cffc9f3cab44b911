// The new-device wizard driven as a user drives it: list items clicked,
// names and addresses typed, Next, Back and Finish pressed; the device it
// hands back is checked against what was chosen.

#include "ui/wizards/device/newdevicewizard.h"

#include "CoreGui/laser/connection/connectiontype.h"
#include "CoreGui/laser/devicesetup_gcode.h"
#include "CoreGui/laser/protocoldescriptor.h"
#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/devicelist.h"
#include "support/settingsfolderguard.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/widgets/statuswidget.h"
#include "ui/widgets/vtlineedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// With no position given, QTest clicks the centre of the widget, which is enough for push buttons.
void click(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// A radio button or check box answers a click on its mark or caption only,
// which a stretched one does not have at its centre.
void clickMark(QAbstractButton *button)
{
    // The style works out the clickable part from the option, so it must first carry this button's
    // current geometry and state.
    QStyleOptionButton option;
    option.initFrom(button);
    // Anything that is not a radio button is measured as a check box, so only those two kinds
    // belong here.
    const bool radio = qobject_cast<QRadioButton *>(button) != nullptr;
    const QRect mark = button->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonClickRect : QStyle::SE_CheckBoxClickRect, &option, button);
    QTest::mouseClick(button, Qt::LeftButton, {}, mark.center());
}

bool nextEnabled(QWizard &w)
{
    return w.button(QWizard::NextButton)->isEnabled();
}

void next(QWizard &w)
{
    click(w.button(QWizard::NextButton));
}

void back(QWizard &w)
{
    click(w.button(QWizard::BackButton));
}

// A missing item is a fatal failure, but ASSERT leaves only this helper: the calling test runs on
// with the selection unchanged.
void clickItem(QListWidget *list, QListWidgetItem *item)
{
    ASSERT_NE(item, nullptr);
    // An item outside the visible part has a rectangle outside the viewport, where the click would
    // miss it. The click goes to the viewport because item rectangles are in its coordinates.
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// Looks up the stored type name and not the shown text, which can differ: "SnapMaker" is shown as
// "SnapMaker (Marlin)". Gives null when nothing matches.
QListWidgetItem *itemWithData(QListWidget *list, const QString &data)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toString() == data)
            return list->item(i);
    return nullptr;
}

QListWidgetItem *itemWithText(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

// Selects all, deletes and types the text key by key, so the field reports its changes as it would
// for a user. No Return is sent and the focus stays, so the edit is not finished; the address test
// depends on that.
void retype(QWidget *field, const QString &text)
{
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

// Frees the layers a result carries.
struct Result
{
    // The device is copied to the heap because deleteDevice takes a pointer. The copy is released
    // at the end of the scope, also when an ASSERT leaves the test early.
    explicit Result(const LaserDevice &device) : d(new LaserDevice(device)) {}
    ~Result() { deleteDevice(d); }
    LaserDevice *operator->() const { return d; }
    LaserDevice *d;
};

// What a user does on each page until the summary.
struct Walk
{
    // The name only labels failures. The type serves both as the key of the list item to click and
    // as the name expected in the finished device.
    const char *name;
    const char *type;
    const char *connection; // the row clicked on page 2; none keeps the preselected one
    const char *address;    // typed on page 3 and finished with Return
    bool configurationDone;
    // The page ids in the order they should be visited, from the first page to the summary.
    QList<int> pages;
};

// Does what each page needs, presses Next and collects the ids of the pages reached. The caller
// compares the whole list, so a skipped, extra or swapped page shows up.
QList<int> walkToSummary(NewDeviceWizard &w, const Walk &c)
{
    QList<int> seen{w.currentId()};
    // The limit of ten steps keeps a wizard that goes round in circles from hanging the test.
    for (int step = 0; step < 10 && w.currentId() != NewDeviceWizard::SummaryPage; ++step) {
        switch (w.currentId()) {
        case NewDeviceWizard::ChooseDevicePage:
            clickItem(w.lwDevices, itemWithData(w.lwDevices, QString::fromLatin1(c.type)));
            break;
        case NewDeviceWizard::ChooseCommPage:
            // One connection must already be selected on arrival, as a walk with a null connection
            // goes on with that one.
            EXPECT_EQ(w.lw_Comms->selectedItems().size(), 1);
            if (c.connection)
                clickItem(w.lw_Comms, itemWithText(w.lw_Comms, QString::fromLatin1(c.connection)));
            break;
        case NewDeviceWizard::NetworkAddressPage:
            retype(w.tbAddress, QString::fromLatin1(c.address));
            break;
        case NewDeviceWizard::DeviceNamePage:
            // The size page has two faces: a list of presets, where one has to be picked, and two
            // number boxes. The boxes are filled in only while one of them is 0, so a size the
            // type brings along is kept.
            if (w.stackedWidget->currentWidget() == w.pg_SelectArea) {
                clickItem(w.lwSizes, w.lwSizes->item(0));
            } else if (w.sbSizeX->value() == 0.0 || w.sbSizeY->value() == 0.0) {
                retype(w.sbSizeX, "600");
                retype(w.sbSizeY, "400");
            }
            break;
        default:
            break;
        }
        if (!nextEnabled(w)) {
            // A page that will not let go ends the walk with -1. A list such as {0, 2, -1} then
            // tells in the failure message that page 2 was the one that blocked.
            seen << -1;
            return seen;
        }
        if (w.currentId() == NewDeviceWizard::NetworkAddressPage)
            QTest::keyClick(w.tbAddress, Qt::Key_Return); // finishes the edit, then Next
        else
            next(w);
        seen << w.currentId();
    }
    return seen;
}

class NewDeviceWizardTest : public testing::Test
{
protected:
    // Every test gets its own preferences and starts in unit mode 0, so neither the real settings
    // nor an earlier test can change the defaults the wizard shows.
    void SetUp() override
    {
        before = appState().prefs;
        appState().prefs = &prefs;
        uiUnits = appState().uiUnits;
        appState().uiUnits.setMode(0);
    }
    void TearDown() override
    {
        // The handler of the import test captures locals of that test by reference. They are gone
        // by now, so it must not stay installed.
        setFileDialogHandler({});
        appState().prefs = before;
        appState().uiUnits = uiUnits;
    }

    // A wizard on the screen, as the device list runs it.
    void open(NewDeviceWizard &w)
    {
        w.show();
        // Clicks are aimed at positions within the widgets, so the window has to be up and laid
        // out first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    }

    void finish(NewDeviceWizard &w)
    {
        ASSERT_EQ(w.currentId(), NewDeviceWizard::SummaryPage);
        click(w.button(QWizard::FinishButton));
        EXPECT_EQ(w.result(), QDialog::Accepted);
    }

    // This must stay above `folder`, whose initialiser uses its path. The reverse order of
    // destruction also ends the guard before the directory is removed.
    QTemporaryDir settings;
    ScopedSettingsFolder folder{settings.path()};
    AppPrefs prefs;
    AppPrefs *before = nullptr;
    Units uiUnits;
};

TEST_F(NewDeviceWizardTest, TheTypeListStartsWithNoMachineAndCustomGCodeThenSortsByText)
{
    NewDeviceWizard w;
    open(w);
    EXPECT_EQ(w.windowTitle(), "New Device Wizard");
    EXPECT_EQ(w.wizardStyle(), QWizard::ModernStyle);
    EXPECT_GE(w.width(), 640);
    EXPECT_GE(w.height(), 480);
    EXPECT_EQ(w.currentId(), NewDeviceWizard::ChooseDevicePage);
    ASSERT_GT(w.lwDevices->count(), 4);
    EXPECT_EQ(w.lwDevices->item(0)->text(), "No Machine");
    EXPECT_EQ(w.lwDevices->item(1)->text(), "Custom GCode");
    QStringList rest;
    // The first two entries are fixed and stay out of the comparison. The rest is compared with a
    // plain QString sort, which orders by character code and so puts capitals before small
    // letters.
    for (int i = 2; i < w.lwDevices->count(); ++i)
        rest << w.lwDevices->item(i)->text();
    QStringList sorted = rest;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(rest, sorted);
    EXPECT_TRUE(rest.contains("SnapMaker (Marlin)"));
    EXPECT_EQ(itemWithText(w.lwDevices, "SnapMaker (Marlin)")->data(Qt::UserRole).toString(), "SnapMaker");
    EXPECT_TRUE(w.lwDevices->selectedItems().isEmpty());
    // Nothing is preselected for a new device, so Next must wait for a choice.
    EXPECT_FALSE(nextEnabled(w));

    clickItem(w.lwDevices, itemWithData(w.lwDevices, "GRBL"));
    EXPECT_TRUE(nextEnabled(w));
    EXPECT_EQ(w.lblTip->text(), itemWithData(w.lwDevices, "GRBL")->toolTip());
    EXPECT_FALSE(w.lblTip->text().isEmpty());
}

// Every type and connection shows a picture that is shipped (the icon engine
// paints a missing one as a red square), and no heading shows a word in place
// of its picture.
TEST_F(NewDeviceWizardTest, TypesAndConnectionsShowShippedPicturesAndNoHeadingShowsAWord)
{
    // The descriptors form a chain that is followed until the null at its end. A type without an
    // icon path is skipped, as it has no picture of its own to check.
    for (const ProtocolDescriptor *type = ProtocolDescriptor::first(); type; type = type->nextDescriptor()) {
        if (!type->iconPath.isEmpty()) {
            EXPECT_TRUE(QFile::exists(type->shownIconPath())) << type->name.toStdString();
        }
    }
    for (const ConnectionType &c : connectionTypes())
        EXPECT_TRUE(QFile::exists(c.iconPath)) << c.displayName.toStdString() << " " << c.iconPath.toStdString();

    NewDeviceWizard w;
    open(w);
    clickItem(w.lwDevices, itemWithData(w.lwDevices, "GRBL"));
    next(w);
    ASSERT_EQ(w.currentId(), NewDeviceWizard::ChooseCommPage);
    EXPECT_TRUE(w.lblIcon->text().isEmpty());
    EXPECT_FALSE(w.lblIcon->pixmap().isNull()) << "the generic machine stands for a logo not shipped";
    ASSERT_GT(w.lw_Comms->count(), 0);
    for (int i = 0; i < w.lw_Comms->count(); ++i)
        EXPECT_FALSE(w.lw_Comms->item(i)->icon().isNull()) << w.lw_Comms->item(i)->text().toStdString();
    for (const QLabel *l : {w.lblIcon_2, w.lblIcon_3, w.lblConnIcon_3})
        EXPECT_TRUE(l->text().isEmpty()) << l->objectName().toStdString();
}

TEST_F(NewDeviceWizardTest, EachKindOfDeviceWalksItsOwnPages)
{
    // The numbers are the page ids: 0 type, 2 connection, 3 address, 4 configuration import, 5
    // name and size, 6 origin, 7 G-code flavour, 8 summary. "Tessaly 2" goes straight from 0 to 3
    // because there is no connection to choose, and a galvo leaves out the origin page.
    const Walk walks[] = {
        {"no machine", "No Machine", nullptr, nullptr, false, {0, 5, 6, 8}},
        {"serial GRBL", "GRBL", nullptr, nullptr, false, {0, 2, 5, 6, 8}},
        {"network GRBL", "GRBL", "Ethernet/TCP", "192.168.1.10", false, {0, 2, 3, 5, 6, 8}},
        {"one network connection", "Tessaly 2", nullptr, "laser-1.local", false, {0, 3, 5, 6, 8}},
        {"galvo", "JCZFiber", nullptr, nullptr, false, {0, 4, 5, 8}},
        {"configured galvo", "JCZFiber", nullptr, nullptr, true, {0, 5, 8}},
        {"custom G-code", "Custom GCode", nullptr, nullptr, false, {0, 2, 5, 6, 7, 8}},
    };
    for (const Walk &c : walks) {
        SCOPED_TRACE(c.name);
        NewDeviceWizard w;
        // Must be set before the type page is left, since it decides whether the galvo goes by way
        // of the import page.
        w.configurationDone = c.configurationDone;
        open(w);
        EXPECT_EQ(walkToSummary(w, c), c.pages);
        finish(w);
        const Result d(w.resultDevice());
        // With no name typed, the type name fills all three fields.
        EXPECT_EQ(d->name, c.type);
        EXPECT_EQ(d->profilePath, c.type);
        EXPECT_EQ(d->displayName, c.type);
        EXPECT_EQ(d->guid.size(), 10);
        if (c.address) {
            EXPECT_EQ(d->info, c.address);
        }
        if (c.connection) {
            // "Ethernet/TCP" is the only connection the table clicks, and 3 is its id.
            EXPECT_EQ(d->connectionTypeId, 3);
        }
        // Starts at a value the wizard does not write, so a setting that is missing cannot pass
        // for unit mode 0.
        int32_t units = -1;
        EXPECT_TRUE(d->getSettingInt("Units", units));
        EXPECT_EQ(units, 0);
    }
}

TEST_F(NewDeviceWizardTest, ANewGrblTakesTheShownUnitsAndHomesWhileMarlinDoesNot)
{
    NewDeviceWizard w;
    open(w);
    clickItem(w.lwDevices, itemWithData(w.lwDevices, "GRBL"));
    next(w);
    next(w);
    ASSERT_EQ(w.currentId(), NewDeviceWizard::DeviceNamePage);
    EXPECT_EQ(w.leDevName->text(), "GRBL");
    // Next needs both lengths: it is still off after the first one alone.
    EXPECT_FALSE(nextEnabled(w)); // no size yet
    retype(w.leDevName, "Shed laser");
    retype(w.sbSizeX, "600");
    EXPECT_FALSE(nextEnabled(w));
    retype(w.sbSizeY, "400");
    EXPECT_TRUE(nextEnabled(w));
    // The unit is changed after the size was typed in millimetres, so the lengths are converted
    // and later stored from the inch boxes. This choice is expected as "Units" 3 below.
    clickMark(w.rbInMin);
    next(w);
    ASSERT_EQ(w.currentId(), NewDeviceWizard::OriginPage);
    // Asks whether the box would show inside the wizard, so the answer rests on the box being
    // hidden or not and not on the window itself.
    EXPECT_TRUE(w.cbAutoHome->isVisibleTo(&w));
    EXPECT_TRUE(w.cbAutoHome->isChecked());
    EXPECT_TRUE(w.pbFL->isChecked());
    next(w);
    EXPECT_EQ(w.lblGivenName->text(), "Shed laser");
    // The summary rounds to whole inches: 600 mm is 23.62 in and shows as 24, 400 mm is 15.75 in
    // and shows as 16.
    EXPECT_EQ(w.lblSummary->text(), "24in x 16in, origin at front left");
    EXPECT_EQ(w.lblConnName_3->text(), "Serial/USB");
    finish(w);
    const Result grbl(w.resultDevice());
    EXPECT_TRUE(grbl->homeOnStartup);
    // Front left is the corner without mirroring; rear right, used in a later test, mirrors both
    // axes.
    EXPECT_FALSE(grbl->mirrorX || grbl->mirrorY);
    EXPECT_EQ(grbl->displayName, "Shed laser");
    // Stored from the inch boxes: within their two decimals.
    EXPECT_NEAR(grbl->width, 600.0f, 0.127f);
    // Two decimals are off by at most 0.005 in, which is 0.127 mm. Here 15.75 in comes back as
    // 400.05 mm.
    EXPECT_NEAR(grbl->height, 400.0f, 0.127f);
    int32_t units = -1;
    EXPECT_TRUE(grbl->getSettingInt("Units", units));
    EXPECT_EQ(units, 3);
    EXPECT_EQ(grbl->guid.size(), 10);
    EXPECT_EQ(grbl->connectionTypeId, 0);

    NewDeviceWizard m;
    open(m);
    clickItem(m.lwDevices, itemWithData(m.lwDevices, "Marlin"));
    next(m);
    ASSERT_EQ(m.currentId(), NewDeviceWizard::DeviceNamePage);
    retype(m.sbSizeX, "200");
    retype(m.sbSizeY, "200");
    next(m);
    EXPECT_FALSE(m.cbAutoHome->isVisibleTo(&m));
    next(m);
    finish(m);
    // The temporary lives until the end of the full expression, so the device is read before it is
    // freed.
    EXPECT_FALSE(Result(m.resultDevice())->homeOnStartup);
}

TEST_F(NewDeviceWizardTest, TheAddressCountsAtOnceForNextButTheRecordTakesItWhenEditingEnds)
{
    NewDeviceWizard w;
    open(w);
    clickItem(w.lwDevices, itemWithData(w.lwDevices, "Tessaly 2"));
    next(w);
    ASSERT_EQ(w.currentId(), NewDeviceWizard::NetworkAddressPage);
    EXPECT_FALSE(nextEnabled(w));
    EXPECT_FALSE(w.addressStatWidget->isVisibleTo(&w)); // empty: hidden
    EXPECT_EQ(w.addressStatWidget->textLabel()->text(), "Invalid IP Address/Hostname");

    const QString label63(63, QLatin1Char('a'));
    // Builds the longest name DNS allows: three labels of 63 characters, one of 61 and three dots
    // make 253. Appending one more letter, as the last case does, gives 254 with every label still
    // within its own limit, so only the total length is at fault.
    const QString longest = QStringList{label63, label63, label63, QString(61, QLatin1Char('a'))}.join('.');
    ASSERT_EQ(longest.size(), 253);
    // The cases pair forms that lie close together: the last number of an address one past 255, an
    // IPv6 address written out in full against its shortened form, and the longest name against
    // one letter more.
    const struct
    {
        QString address;
        bool valid;
    } cases[] = {
        {"192.168.1.10", true},
        {"laser-1.local", true},
        {"fe80:0:0:0:0:0:0:1", true},
        {longest, true},
        {"192.168.1.256", false},
        {"a..b", false},
        {".host", false},
        {"fe80::1", false},
        {"10.laser2.shop.lan", false},
        {longest + "a", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address.left(20).toStdString());
        // The edit is left unfinished on purpose: Next and the warning must follow the text at
        // once, while the record checked below stays empty in every case.
        retype(w.tbAddress, c.address);
        EXPECT_EQ(nextEnabled(w), c.valid);
        EXPECT_EQ(w.addressStatWidget->isVisibleTo(&w), !c.valid);
        EXPECT_TRUE(w.setup().deviceText3.isEmpty());
    }
    retype(w.tbAddress, "10.0.0.7");
    // Return finishes the edit, so the record takes the address, and the same key press moves the
    // wizard on to the next page.
    QTest::keyClick(w.tbAddress, Qt::Key_Return);
    EXPECT_EQ(w.setup().deviceText3, "10.0.0.7");
    EXPECT_EQ(w.currentId(), NewDeviceWizard::DeviceNamePage);
}

TEST_F(NewDeviceWizardTest, TheWorkAreaFollowsTheUnitsPresetsAndAFixedBed)
{
    NewDeviceWizard w;
    open(w);
    clickItem(w.lwDevices, itemWithData(w.lwDevices, "GRBL"));
    next(w);
    next(w);
    retype(w.sbSizeX, "600");
    retype(w.sbSizeY, "400");
    // The boxes convert at two decimals: 600 / 25.4 = 23.622 becomes 23.62 and 400 / 25.4 = 15.748
    // becomes 15.75.
    clickMark(w.rbInSec);
    EXPECT_EQ(w.sbSizeX->decimals(), 2);
    EXPECT_DOUBLE_EQ(w.sbSizeX->value(), 23.62);
    EXPECT_DOUBLE_EQ(w.sbSizeY->value(), 15.75);
    EXPECT_EQ(w.lblXUnit->text(), "in");
    EXPECT_EQ(w.lblSizeDesc->text(), "(The lengths, in inches, of the X and Y axis of your laser)");
    clickMark(w.rbMmSec);
    // Going back must show the typed figure again, although 23.62 in taken by itself is 599.948
    // mm.
    EXPECT_DOUBLE_EQ(w.sbSizeX->value(), 600.0);
    EXPECT_DOUBLE_EQ(w.sbSizeY->value(), 400.0);
    EXPECT_EQ(w.lblXUnit->text(), "mm");

    // A type with presets needs one picked; its data is the size in mm.
    NewDeviceWizard presets;
    open(presets);
    clickItem(presets.lwDevices, itemWithData(presets.lwDevices, "Tessaly 2"));
    next(presets);
    QTest::keyClicks(presets.tbAddress, "10.0.0.2");
    QTest::keyClick(presets.tbAddress, Qt::Key_Return);
    ASSERT_EQ(presets.currentId(), NewDeviceWizard::DeviceNamePage);
    EXPECT_EQ(presets.stackedWidget->currentWidget(), presets.pg_SelectArea);
    ASSERT_GT(presets.lwSizes->count(), 0);
    EXPECT_EQ(presets.lwSizes->item(0)->text(), "Tessaly 2 : 300 x 220 mm");
    // Both lengths share one integer, the width in the upper 16 bits and the height in the lower:
    // 300 * 65536 + 220 = 19661020. They stay in millimetres whatever unit the text shows.
    EXPECT_EQ(presets.lwSizes->item(0)->data(Qt::UserRole).toInt(), (300 << 16) | 220);
    EXPECT_FALSE(nextEnabled(presets));
    clickItem(presets.lwSizes, presets.lwSizes->item(0));
    EXPECT_TRUE(nextEnabled(presets));
    // Changing the unit after the pick must rewrite the text, 300 / 25.4 = 11.81 and 220 / 25.4 =
    // 8.66, and must not disturb the size already chosen.
    clickMark(presets.rbInMin);
    EXPECT_EQ(presets.lwSizes->item(0)->text(), "Tessaly 2 : 11.81 x 8.66 in");
    next(presets);
    // Its origin is fixed.
    for (QRadioButton *b : {presets.pbRL, presets.pbRR, presets.pbFL, presets.pbFR})
        EXPECT_FALSE(b->isEnabled());
    next(presets);
    finish(presets);
    // Picked in mm, left in inches: the preset's size within the inch
    // boxes' two decimals, not the millimetre figures read as inches.
    const Result tessaly(presets.resultDevice());
    // 11.81 in is 299.974 mm, well inside the tolerance. Reading 300 as inches would give 7620 mm.
    EXPECT_NEAR(tessaly->width, 300.0f, 0.127f);
    EXPECT_NEAR(tessaly->height, 220.0f, 0.127f);

    // A fixed bed shows its size and cannot be changed.
    NewDeviceWizard fixed;
    open(fixed);
    clickItem(fixed.lwDevices, itemWithData(fixed.lwDevices, "Faelite 1 A3"));
    next(fixed);
    ASSERT_EQ(fixed.currentId(), NewDeviceWizard::DeviceNamePage);
    EXPECT_FALSE(fixed.pg_NumericArea->isEnabled());
    EXPECT_DOUBLE_EQ(fixed.sbSizeX->value(), 410.0);
    EXPECT_DOUBLE_EQ(fixed.sbSizeY->value(), 285.0);
    // The size comes with the type, so Next is available without any input.
    EXPECT_TRUE(nextEnabled(fixed));
}

// Marlin fixes the homing, the Faelite the corner; going back to a type
// that offers both shows and enables them again, and what is chosen there
// reaches the device.
TEST_F(NewDeviceWizardTest, AfterBackATypeThatOffersOriginAndHomingShowsThemAgain)
{
    // One wizard goes through all three types, because the test is about state that an earlier
    // type leaves in the shared pages.
    NewDeviceWizard w;
    open(w);
    for (const char *fixedType : {"Marlin", "Faelite 1 A3"}) {
        SCOPED_TRACE(fixedType);
        clickItem(w.lwDevices, itemWithData(w.lwDevices, fixedType));
        next(w);
        // Marlin arrives without a size and needs one; the Faelite brings its own, in boxes that
        // are disabled.
        if (w.sbSizeX->value() == 0.0) {
            retype(w.sbSizeX, "200");
            retype(w.sbSizeY, "200");
        }
        next(w);
        ASSERT_EQ(w.currentId(), NewDeviceWizard::OriginPage);
        // One condition serves both types: Marlin meets it through the hidden homing box, the
        // Faelite through the disabled corner.
        EXPECT_TRUE(!w.cbAutoHome->isVisibleTo(&w) || !w.pbRR->isEnabled());
        // These types have no connection page, so two steps back lead from the origin page to the
        // type list.
        back(w);
        back(w);
        ASSERT_EQ(w.currentId(), NewDeviceWizard::ChooseDevicePage);
    }
    clickItem(w.lwDevices, itemWithData(w.lwDevices, "GRBL"));
    next(w);
    next(w);
    retype(w.sbSizeX, "300");
    retype(w.sbSizeY, "300");
    next(w);
    ASSERT_EQ(w.currentId(), NewDeviceWizard::OriginPage);
    EXPECT_TRUE(w.cbAutoHome->isVisibleTo(&w));
    for (QRadioButton *b : {w.pbRL, w.pbRR, w.pbFL, w.pbFR})
        EXPECT_TRUE(b->isEnabled());
    // The box is checked by default for GRBL, so one click turns homing off.
    clickMark(w.cbAutoHome);
    clickMark(w.pbRR);
    next(w);
    EXPECT_EQ(w.lblSummary->text(), "300mm x 300mm, origin at rear right");
    finish(w);
    const Result d(w.resultDevice());
    EXPECT_FALSE(d->homeOnStartup);
    EXPECT_TRUE(d->mirrorX && d->mirrorY);
}

// An edited device keeps all the wizard does not show; its GUID stays
// unless the type changes.
TEST_F(NewDeviceWizardTest, EditingKeepsTheUnshownProfileAndTheGuidOfAnUnchangedType)
{
    // The jog distance, macro, user coordinate and the two extra settings stand for what no page
    // shows. They can reach the result only if the wizard edits a copy of the whole record.
    LaserDevice device;
    device.name = "GRBL";
    device.displayName = "Workshop";
    device.guid = "KEEPME0001";
    device.connectionTypeId = 3;
    device.info = "10.1.1.1";
    device.width = 500;
    device.height = 300;
    device.jogDistance = 7.5f;
    device.macros.append(DeviceMacro{"Hello", "G0 X0"});
    device.setSettingFloat("Galvo_1_Scale", 0.5f);
    device.setSettingString("Mystery", "keep me");
    device.setSettingInt("Units", 1);
    device.userCoords.append(UserCoord{"Corner", 10, 20, 0, false});

    // The two runs differ only in the clicked type, so a difference in the GUID can come from
    // nothing else.
    for (const bool changeType : {false, true}) {
        SCOPED_TRACE(changeType);
        NewDeviceWizard w;
        // Loading comes before the wizard is shown, so the first page already has the stored type
        // selected and Next enabled.
        w.loadDevice(device);
        w.applyTypeDefaults = false;
        open(w);
        EXPECT_EQ(w.lwDevices->selectedItems().size(), 1);
        EXPECT_TRUE(nextEnabled(w));
        if (changeType)
            clickItem(w.lwDevices, itemWithData(w.lwDevices, "Smoothieware"));
        next(w);
        // The condition lets the same steps serve a type that has no connection to choose. The
        // stored address is expected in the result either way.
        if (w.currentId() == NewDeviceWizard::ChooseCommPage) {
            // The stored connection is preselected by its name.
            ASSERT_EQ(w.lw_Comms->selectedItems().size(), 1);
            EXPECT_EQ(w.lw_Comms->selectedItems().first()->text(), "Ethernet/TCP");
            next(w);
            EXPECT_EQ(w.tbAddress->text(), "10.1.1.1");
            EXPECT_TRUE(nextEnabled(w));
            next(w);
        }
        ASSERT_EQ(w.currentId(), NewDeviceWizard::DeviceNamePage);
        EXPECT_EQ(w.leDevName->text(), "Workshop");
        // The loaded device stores "Units" as 1, which selects this button.
        EXPECT_TRUE(w.rbMmMin->isChecked());
        next(w);
        next(w);
        finish(w);
        const Result d(w.resultDevice());
        // Comparing the two booleans covers both runs: the old GUID must survive when the type
        // stays and must be gone when it changes. The length check below holds for a new one as
        // well.
        EXPECT_EQ(d->guid == "KEEPME0001", !changeType);
        EXPECT_EQ(d->guid.size(), 10);
        EXPECT_EQ(d->displayName, "Workshop");
        EXPECT_EQ(d->info, "10.1.1.1");
        EXPECT_FLOAT_EQ(d->jogDistance, 7.5f);
        // A fatal check, since first() on an empty list is not allowed.
        ASSERT_EQ(d->macros.size(), 1);
        EXPECT_EQ(d->macros.first().content, "G0 X0");
        ASSERT_EQ(d->userCoords.size(), 1);
        EXPECT_EQ(d->userCoords.first().name, "Corner");
        EXPECT_EQ(d->settings.value("Mystery").toString(), "keep me");
        EXPECT_DOUBLE_EQ(d->settings.value("Galvo_1_Scale").toDouble(), 0.5);
        EXPECT_EQ(d->name, changeType ? "Smoothieware" : "GRBL");
    }
}

class CustomGCodePage : public NewDeviceWizardTest
{
protected:
    // An edited custom G-code device with these settings, on its G-code page.
    void openOn(NewDeviceWizard &w, const QJsonObject &settings)
    {
        LaserDevice device;
        device.name = "Custom GCode";
        device.displayName = "Custom";
        device.connectionTypeId = 0;
        device.width = device.height = 300;
        // Replaces the settings as a whole, so the page sees just the keys a test passes in,
        // without "Units" unless it is among them.
        device.settings = settings;
        w.loadDevice(device);
        w.applyTypeDefaults = false;
        open(w);
        // A custom G-code device passes the type, connection, name and origin pages, which makes
        // four clicks. The limit ends the loop if the flavour page never comes, and the ASSERT
        // below then reports it.
        for (int i = 0; i < 4 && w.currentId() != NewDeviceWizard::FlavorPage; ++i)
            next(w);
        ASSERT_EQ(w.currentId(), NewDeviceWizard::FlavorPage);
    }
};

TEST_F(CustomGCodePage, StoredValuesShowWhenTheirTypeFitsAndDefaultsOtherwise)
{
    NewDeviceWizard w;
    // Each value tries another path: a known flavour, a rate that is in the list, a transfer mode
    // of 2, a text where a number belongs, and a key this page does not show.
    openOn(w, {{"GCodeFlavor", "marlin"}, {"BaudRate", 250000}, {"TransferMode", 2}, {"S_Scale", "lots"},
               {"Galvo_1_Scale", 0.5}});
    EXPECT_EQ(w.cmbFlavor->count(), 10);
    EXPECT_EQ(w.cmbFlavor->currentText(), "Marlin");
    EXPECT_EQ(w.cbBaudRate->currentText(), "250,000");
    EXPECT_EQ(w.cbTransferMode->currentText(), "Synchronous");
    EXPECT_EQ(w.sbSValueMax->value(), 255); // not a number: Marlin's
    EXPECT_EQ(w.cmbDwellUnits->currentText(), "milliseconds");
    EXPECT_TRUE(w.cbEnableDTR->isEnabled());
    EXPECT_FALSE(w.sbNetworkPort->isEnabled());
    next(w);
    finish(w);
    const Result d(w.resultDevice());
    EXPECT_EQ(d->settings.value("GCodeFlavor").toString(), "marlin");
    EXPECT_EQ(d->settings.value("BaudRate").toInt(), 250000);
    EXPECT_EQ(d->settings.value("S_Scale").toInt(), 255);
    // The stored 2 showed as "Synchronous" and is written back as 1, so leaving the page brings
    // the value into the form the list itself uses.
    EXPECT_EQ(d->settings.value("TransferMode").toInt(), 1);
    EXPECT_DOUBLE_EQ(d->settings.value("Galvo_1_Scale").toDouble(), 0.5);

    // An unknown flavour: no current item, the base profile's values; a
    // rate that is no item keeps the selection.
    NewDeviceWizard u;
    // Neither value matches an item. The flavour box ends up with no current item, while the baud
    // box stays at the rate it had.
    openOn(u, {{"GCodeFlavor", "mach9"}, {"BaudRate", 12345}});
    EXPECT_EQ(u.cmbFlavor->currentIndex(), -1);
    EXPECT_EQ(u.cbBaudRate->currentText(), "115,200");
    EXPECT_EQ(u.sbSValueMax->value(), 1);
    EXPECT_EQ(u.sbTargetBuffer->value(), 128);
    EXPECT_FALSE(u.grpComms->isChecked());
}

TEST_F(CustomGCodePage, ResetValuesShowsTheFlavoursDefaultsAndNextWritesAllThirteen)
{
    NewDeviceWizard w;
    // All of these differ from the GRBL defaults expected after the reset, so a value that is left
    // behind would show.
    openOn(w, {{"GCodeFlavor", "smoothie"}, {"S_Scale", 77}, {"BaudRate", 9600}, {"AllowComms", false},
               {"Mystery", 1}});
    EXPECT_EQ(w.sbSValueMax->value(), 77);
    EXPECT_EQ(w.cbBaudRate->currentText(), "9,600");
    EXPECT_FALSE(w.grpComms->isChecked());

    // Another flavour keeps the stored values and fills the rest.
    w.cmbFlavor->setCurrentIndex(0);
    // The chosen flavour reaches the record at once, before Next is pressed.
    EXPECT_EQ(w.setup().settings.value("GCodeFlavor").toString(), "grbl");
    EXPECT_EQ(w.sbSValueMax->value(), 77);

    // The reset removes the stored option keys apart from the flavour, and the page then shows the
    // defaults of that flavour. The keys come back into the record only when the page is left.
    click(w.pbResetFlavorValues);
    for (const char *key : kGCodeOptionKeys) {
        if (QLatin1String(key) != QLatin1String("GCodeFlavor")) {
            EXPECT_FALSE(w.setup().settings.contains(QLatin1String(key))) << key;
        }
    }
    EXPECT_EQ(w.cmbFlavor->currentText(), "GRBL");
    EXPECT_EQ(w.sbSValueMax->value(), 1000);
    EXPECT_EQ(w.cbBaudRate->currentText(), "115,200");
    EXPECT_EQ(w.sbTargetBuffer->value(), 127);
    EXPECT_TRUE(w.grpComms->isChecked());
    EXPECT_TRUE(w.cbVarLaserPower->isChecked());
    next(w);
    // A copy taken after Next, so it holds what the page has written and not what it merely
    // showed.
    const QJsonObject s = w.setup().settings;
    for (const char *key : kGCodeOptionKeys)
        EXPECT_TRUE(s.contains(QLatin1String(key))) << key;
    EXPECT_EQ(s.value("GCodeFlavor").toString(), "grbl");
    EXPECT_EQ(s.value("S_Scale").toInt(), 1000);
    // The rate is stored as a plain number, without the separator seen in the box.
    EXPECT_EQ(s.value("BaudRate").toInt(), 115200);
    EXPECT_EQ(s.value("TargetBufferSize").toInt(), 127);
    EXPECT_EQ(s.value("NetworkPort").toInt(), 23);
    EXPECT_EQ(s.value("TransferMode").toInt(), 0);
    EXPECT_TRUE(s.value("AllowComms").toBool());
    EXPECT_TRUE(s.value("ToolStateIsAutomatic").toBool());
    EXPECT_FALSE(s.value("DwellIsMilliseconds").toBool());
    // The key is not one of the page's own, so neither the reset nor the writing may touch it.
    EXPECT_EQ(s.value("Mystery").toInt(), 1);
}

// The configuration import of a galvo marker: a cancel, an unreadable file
// and a refused laser type leave the record alone; an accepted one replaces
// the settings, and the name page writes "Units" again.
TEST_F(NewDeviceWizardTest, AGalvoImportReplacesTheSettingsOnlyWhenAccepted)
{
    QTemporaryDir dir;
    // Each file gets its own folder so that all three can carry the same name. The file is closed,
    // and its content written out, when the lambda returns.
    const auto write = [&](const char *folder, const QByteArray &body) {
        QDir().mkpath(dir.filePath(folder));
        QFile f(dir.filePath(QString::fromLatin1(folder) + "/markcfg7"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
        return f.fileName();
    };
    const QString good = write("good", "[LMC_CFG]\nLASERTYPE=0\nFIELDSIZE=110\n");
    const QString refused = write("refused", "[LMC_CFG]\nLASERTYPE=9\nFIELDSIZE=70\n");
    const QString unreadable = write("broken", "no section here\n");
    // The dialog is expected to open here, as checked through `startFolder` below.
    prefs.lastFolder = dir.path();

    QString answer;
    QList<FileDialogRequest> asked;
    // Both lists are captured by reference: changing `answer` later changes the reply to the next
    // dialog, and an empty answer stands for a cancel.
    setFileDialogHandler([&](const FileDialogRequest &r, int &) {
        asked << r;
        return answer.isEmpty() ? QStringList() : QStringList{answer};
    });

    LaserDevice device;
    device.name = "JCZFiber";
    device.displayName = "Marker";
    device.connectionTypeId = 5;
    // The size differs from the field sizes in the files, so a wrongly accepted import would show
    // in the width.
    device.width = device.height = 50;
    device.setSettingInt("Units", 2);
    device.setSettingString("Old", "x");
    NewDeviceWizard w;
    w.loadDevice(device);
    open(w);
    next(w);
    ASSERT_EQ(w.currentId(), NewDeviceWizard::ConfigImportPage);
    EXPECT_EQ(w.pbImportConfig->text(), "Import EZCad Config");
    EXPECT_TRUE(w.textEZCadSummary->toPlainText().contains("typically markcfg7"));
    EXPECT_TRUE(w.lblStrongRecommend->isVisibleTo(&w));
    EXPECT_TRUE(nextEnabled(w));

    click(w.pbImportConfig); // cancelled
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().caption, "Import EZCad Device Config");
    EXPECT_EQ(asked.first().filters, QStringList{"EZCad markcfg (markcfg*)"});
    EXPECT_EQ(asked.first().startFolder, dir.path());
    // The refused file comes last on purpose, because the state of Next and the summary text
    // checked after the loop belong to the last attempt.
    for (const QString &path : {unreadable, refused}) {
        SCOPED_TRACE(path.toStdString());
        answer = path;
        click(w.pbImportConfig);
        EXPECT_EQ(w.setup().settings.value("Old").toString(), "x");
        EXPECT_FLOAT_EQ(w.setup().width, 50.0f);
    }
    EXPECT_FALSE(nextEnabled(w)); // the refused laser type
    EXPECT_TRUE(w.textEZCadSummary->toPlainText().contains("Invalid Laser Type"));

    // A good file must also undo the refusal, which had turned Next off.
    answer = good;
    click(w.pbImportConfig);
    EXPECT_TRUE(nextEnabled(w));
    EXPECT_FALSE(w.lblStrongRecommend->isVisibleTo(&w));
    EXPECT_FALSE(w.setup().settings.contains("Old"));
    EXPECT_FALSE(w.setup().settings.contains("Units"));
    // A single FIELDSIZE of 110 sets both lengths.
    EXPECT_FLOAT_EQ(w.setup().width, 110.0f);
    EXPECT_FLOAT_EQ(w.setup().height, 110.0f);
    next(w);
    ASSERT_EQ(w.currentId(), NewDeviceWizard::DeviceNamePage);
    // The import has dropped "Units" from the settings, yet the unit loaded with the device, 2, is
    // still the one selected, and leaving this page stores it again.
    EXPECT_TRUE(w.rbInSec->isChecked());
    next(w);
    EXPECT_EQ(w.currentId(), NewDeviceWizard::SummaryPage);
    EXPECT_EQ(w.setup().settings.value("Units").toInt(), 2);

    // A TVK marker imports a Velmora file.
    NewDeviceWizard tvk;
    open(tvk);
    clickItem(tvk.lwDevices, itemWithData(tvk.lwDevices, "TVKFiber"));
    next(tvk);
    ASSERT_EQ(tvk.currentId(), NewDeviceWizard::ConfigImportPage);
    EXPECT_EQ(tvk.pbImportConfig->text(), "Import Velmora Config");
    EXPECT_TRUE(tvk.textEZCadSummary->toPlainText().contains("TvkCAD.cfg or LmcPar.cfg"));
    // Back to a cancel: only the wording of the request matters here.
    answer.clear();
    click(tvk.pbImportConfig);
    EXPECT_EQ(asked.last().caption, "Import Velmora Device Config");
    EXPECT_EQ(asked.last().filters, QStringList{"Velmora config (*.cfg)"});
}

} // namespace
