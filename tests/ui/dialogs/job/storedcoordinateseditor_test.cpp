// The saved positions editor driven through its list, buttons and editors
// over a device of the test's own: what each action does to the working
// copy, and what OK and Cancel leave in the device.

#include "ui/dialogs/job/storedcoordinateseditor.h"

#include "app/core/appstate.h"
#include "app/core/units.h"
#include "tests/support/treedrag.h"
#include "ui/widgets/qdragtreewidget.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

UserCoord coord(const char *name, float x, float y, float z = 0.0f, bool includeZ = false)
{
    UserCoord c;
    c.name = QLatin1String(name);
    c.x = x;
    c.y = y;
    c.z = z;
    c.includeZ = includeZ;
    return c;
}

// Joins the names in list order, so one comparison checks count, order and spelling together. This
// works as long as the test names contain no spaces.
QString names(const QList<UserCoord> &list)
{
    QStringList n;
    for (const UserCoord &c : list)
        n << c.name;
    return n.join(' ');
}

// The editor works on its own copy, read through coords(), while device.userCoords is the target
// that OK writes. Comparing the two shows which changes are still pending. Tests start in unit
// mode 0 unless they set another.
class SavedPositions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedMode = appState().deviceUnits.mode;
        appState().deviceUnits.setMode(0);
    }
    void TearDown() override { appState().deviceUnits.setMode(savedMode); }

    // The device may be null and is not owned. Head position and Z axis are set by the tests
    // before this call.
    void open(StoredCoordinatesEditor &d, LaserDevice *device)
    {
        d.setDevice(device);
        d.show();
    }
    static void clickRow(StoredCoordinatesEditor &d, int row)
    {
        // The item is null for a row that does not exist. ASSERT_NE then leaves this helper only,
        // not the calling test.
        QTreeWidgetItem *item = d.twList->topLevelItem(row);
        ASSERT_NE(item, nullptr);
        // Item views take mouse input on their viewport, and visualItemRect() is in the same
        // coordinates. The dialog has to be shown for the rectangle to be meaningful.
        QTest::mouseClick(d.twList->viewport(), Qt::LeftButton, {}, d.twList->visualItemRect(item).center());
    }
    // Handles spin boxes and line edits alike, selecting the old content so that the keys replace
    // it.
    static void type(QWidget *w, const QString &text)
    {
        w->setFocus();
        if (auto *box = qobject_cast<QDoubleSpinBox *>(w))
            box->selectAll();
        if (auto *line = qobject_cast<QLineEdit *>(w))
            line->selectAll();
        QTest::keyClicks(w, text);
    }
    static QString rowName(StoredCoordinatesEditor &d, int row) { return d.twList->topLevelItem(row)->text(0); }
    static QString rowPosition(StoredCoordinatesEditor &d, int row)
    {
        return d.twList->topLevelItem(row)->text(1);
    }

    int savedMode = 0;
};

TEST_F(SavedPositions, WithoutADeviceTheListIsEmptyAndOkWritesNothing)
{
    StoredCoordinatesEditor d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Saved Positions"));
    EXPECT_FALSE(d.grpEditInfo->isEnabled());
    // isVisibleTo() asks whether the label would appear once the dialog is shown. Plain
    // isVisible() is false for everything in a dialog that is not open yet.
    EXPECT_FALSE(d.lblOrigin->isVisibleTo(&d));
    open(d, nullptr);
    EXPECT_EQ(d.twList->topLevelItemCount(), 0);
    // Pressed with no device set, so that OK is tried after an action and not just on an untouched
    // editor.
    QTest::mouseClick(d.pbAddNew, Qt::LeftButton);
    QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

// Add New takes the head's position; Z only as the caller gives it, and the
// Z switch only on a machine with a Z axis.
TEST_F(SavedPositions, AddNewRecordsTheCurrentPosition)
{
    struct Case
    {
        bool hasZ;
        bool zGiven;
        float z;
    };
    // In the second case a Z value is given on a machine without a Z axis. It is still recorded as
    // 7.5, and only the switch stays disabled.
    for (const Case &c : {Case{false, false, 0.0f}, Case{false, true, 7.5f}, Case{true, true, 7.5f}}) {
        SCOPED_TRACE(int(c.hasZ) * 2 + int(c.zGiven));
        LaserDevice device;
        StoredCoordinatesEditor d;
        d.setCurrentPosition(12.5f, 30.0f);
        if (c.zGiven)
            d.setCurrentZ(c.z);
        d.setHasZAxis(c.hasZ);
        open(d, &device);
        // Asked relative to the group, because the group itself is disabled while the list is
        // empty and would make isEnabled() false in every case.
        EXPECT_EQ(d.cbIncludeZ->isEnabledTo(d.grpEditInfo), c.hasZ);
        QTest::mouseClick(d.pbAddNew, Qt::LeftButton);
        ASSERT_EQ(d.coords().size(), 1);
        const UserCoord &added = d.coords().first();
        EXPECT_EQ(added.name, QStringLiteral("<None>"));
        EXPECT_FLOAT_EQ(added.x, 12.5f);
        EXPECT_FLOAT_EQ(added.y, 30.0f);
        EXPECT_FLOAT_EQ(added.z, c.z);
        // The Z value is stored but not switched on, so the row text below has no Z part.
        EXPECT_FALSE(added.includeZ);
        EXPECT_EQ(rowName(d, 0), QStringLiteral("<None>"));
        // The expected text is built with the default locale, so the check also holds where the
        // decimal separator is a comma.
        const QLocale l;
        EXPECT_EQ(rowPosition(d, 0),
                  QStringLiteral("X: %1, Y: %2").arg(l.toString(12.5, 'f', 2), l.toString(30.0, 'f', 2)));
        EXPECT_TRUE(d.grpEditInfo->isEnabled());
        // The name editor gets the focus, so the placeholder name can be typed over at once.
        EXPECT_EQ(d.focusWidget(), d.leName);
        EXPECT_EQ(d.twList->currentItem(), d.twList->topLevelItem(0));
    }
}

// Rows and editors in the user's unit; edits stored in millimetres.
TEST_F(SavedPositions, ShowsAndStoresPositionsInTheUsersUnit)
{
    struct Case
    {
        int mode;
        int decimals;
        double x, y, z; // shown for 25.4, 50.8, 12.7 mm
        const char *typedX;
        float storedX;
    };
    // Inch modes show four decimals and millimetre modes two. A typed 2 in mode 2 is stored as 2 ×
    // 25.4 = 50.8 mm, and 0.25 in mode 5 as 6.35 mm.
    const Case cases[] = {
        {0, 2, 25.4, 50.8, 12.7, "100.25", 100.25f},
        {1, 2, 25.4, 50.8, 12.7, "3", 3.0f},
        {2, 4, 1.0, 2.0, 0.5, "2", 50.8f},
        {5, 4, 1.0, 2.0, 0.5, "0.25", 6.35f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        appState().deviceUnits.setMode(c.mode);
        LaserDevice device;
        // The first entry includes Z and the second does not, so the two row texts differ in their
        // third part.
        device.userCoords = {coord("one", 25.4f, 50.8f, 12.7f, true), coord("two", 25.4f, 50.8f)};
        StoredCoordinatesEditor d;
        d.setHasZAxis(true);
        open(d, &device);
        const QLocale l;
        const auto shown = [&](double v) { return l.toString(v, 'f', c.decimals); };
        EXPECT_EQ(rowPosition(d, 0), QStringLiteral("X: %1, Y: %2, Z: %3").arg(shown(c.x), shown(c.y), shown(c.z)));
        EXPECT_EQ(rowPosition(d, 1), QStringLiteral("X: %1, Y: %2").arg(shown(c.x), shown(c.y)));

        clickRow(d, 0);
        EXPECT_EQ(d.leName->text(), QStringLiteral("one"));
        EXPECT_NEAR(d.sbXPos->value(), c.x, 1e-4);
        EXPECT_NEAR(d.sbZPos->value(), c.z, 1e-4);
        EXPECT_TRUE(d.cbIncludeZ->isChecked());
        type(d.sbXPos, QLatin1String(c.typedX));
        // Typing alone updates the working copy, before OK and without leaving the box.
        EXPECT_NEAR(d.coords()[0].x, c.storedX, 1e-3);
        // Turns the stored millimetres back into the shown unit. Of the modes listed, 2 and 5 use
        // inches, so 50.8 is expected as 2.0000.
        EXPECT_TRUE(rowPosition(d, 0).startsWith(QStringLiteral("X: ") + shown(double(c.storedX) * (c.mode >= 2 ? 1 / 25.4 : 1.0))));
        QTest::mouseClick(d.cbIncludeZ, Qt::LeftButton);
        EXPECT_FALSE(d.coords()[0].includeZ);
        // Each coordinate has one colon in the text, so two colons mean that the Z part is gone.
        EXPECT_EQ(rowPosition(d, 0).count(QLatin1Char(':')), 2);
        // Nothing reaches the device before OK.
        EXPECT_FLOAT_EQ(device.userCoords[0].x, 25.4f);
    }
}

TEST_F(SavedPositions, ValuesStayWithinZeroAndTenMetres)
{
    LaserDevice device;
    device.userCoords = {coord("p", 5.0f, 5.0f)};
    StoredCoordinatesEditor d;
    open(d, &device);
    clickRow(d, 0);
    // How many of the digits the box takes is its own affair, so the stored value is checked
    // against the limit and not against an exact number.
    type(d.sbXPos, QStringLiteral("20000"));
    EXPECT_LE(d.coords()[0].x, 10000.0f);
    EXPECT_DOUBLE_EQ(d.sbXPos->maximum(), 10000.0);
    type(d.sbYPos, QStringLiteral("-3"));
    EXPECT_GE(d.coords()[0].y, 0.0f);
    EXPECT_DOUBLE_EQ(d.sbYPos->minimum(), 0.0);
}

TEST_F(SavedPositions, DeletingTheLastEntryEmptiesTheEditors)
{
    LaserDevice device;
    device.userCoords = {coord("a", 1, 1), coord("b", 2, 2)};
    StoredCoordinatesEditor d;
    open(d, &device);
    // With the last row deleted, the editors move to the remaining entry "a" at index 0 instead of
    // keeping the deleted one.
    clickRow(d, 1);
    QTest::mouseClick(d.pbDelete, Qt::LeftButton);
    EXPECT_EQ(names(d.coords()), QStringLiteral("a"));
    EXPECT_EQ(d.leName->text(), QStringLiteral("a"));
    EXPECT_EQ(d.currentIndex(), 0);
    QTest::mouseClick(d.pbDelete, Qt::LeftButton);
    EXPECT_TRUE(d.coords().isEmpty());
    EXPECT_EQ(d.twList->topLevelItemCount(), 0);
    EXPECT_TRUE(d.leName->text().isEmpty());
    EXPECT_FALSE(d.grpEditInfo->isEnabled());
    // Index -1 means that no entry is shown, which goes together with the disabled group and the
    // empty name.
    EXPECT_EQ(d.currentIndex(), -1);
    // Deleting from an empty list changes nothing, and OK then writes the empty list over the two
    // positions the device had.
    QTest::mouseClick(d.pbDelete, Qt::LeftButton);
    QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_TRUE(device.userCoords.isEmpty());
}

// After a sort or a drag the editors still edit the entry they show, whose
// row stays the current one.
TEST_F(SavedPositions, EditsFollowTheShownEntryThroughSortAndDrag)
{
    LaserDevice device;
    device.userCoords = {coord("b", 1, 1), coord("A", 2, 2), coord("a", 3, 3)};
    StoredCoordinatesEditor d;
    open(d, &device);
    clickRow(d, 0); // "b"
    QTest::mouseClick(d.pbSortByName, Qt::LeftButton);
    EXPECT_EQ(names(d.coords()), QStringLiteral("A a b"));
    EXPECT_EQ(rowName(d, 0), QStringLiteral("A"));
    // "b" moved from row 0 to row 2, and the current row moved with it.
    EXPECT_EQ(d.twList->currentItem(), d.twList->topLevelItem(2));
    // The editors must write to index 2 now. Writing to the old index 0 would rename "A".
    type(d.leName, QStringLiteral("bee"));
    EXPECT_EQ(names(d.coords()), QStringLiteral("A a bee"));
    EXPECT_EQ(rowName(d, 2), QStringLiteral("bee"));

    // Drag "A" below "bee": "bee" moves up one row and keeps the editors.
    dragTreeRow(d.twList, d.twList->topLevelItem(0), d.twList->topLevelItem(2));
    // Moving "A" from the front to the end shifts "bee" from index 2 to 1.
    EXPECT_EQ(names(d.coords()), QStringLiteral("a bee A"));
    EXPECT_EQ(d.currentIndex(), 1);
    EXPECT_EQ(d.twList->currentItem(), d.twList->topLevelItem(1));
    type(d.sbXPos, QStringLiteral("42"));
    EXPECT_FLOAT_EQ(d.coords()[1].x, 42.0f);
    // "A" now sits at index 2, where "bee" was before the drag. Its unchanged 2 shows that the
    // edit did not go to the old index.
    EXPECT_FLOAT_EQ(d.coords()[2].x, 2.0f);

    // Dragging the shown row itself takes the editors along.
    dragTreeRow(d.twList, d.twList->topLevelItem(1), d.twList->topLevelItem(0));
    EXPECT_EQ(names(d.coords()), QStringLiteral("bee a A"));
    EXPECT_EQ(d.currentIndex(), 0);
    type(d.sbYPos, QStringLiteral("9"));
    EXPECT_FLOAT_EQ(d.coords()[0].y, 9.0f);

    QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    // OK hands over the new order together with the edits, which stayed with "bee" through the
    // sort and both drags.
    EXPECT_EQ(names(device.userCoords), QStringLiteral("bee a A"));
    EXPECT_FLOAT_EQ(device.userCoords[0].x, 42.0f);
    EXPECT_FLOAT_EQ(device.userCoords[0].y, 9.0f);
}

TEST_F(SavedPositions, CancelDiscardsEveryChange)
{
    LaserDevice device;
    device.userCoords = {coord("b", 1, 1), coord("a", 2, 2)};
    StoredCoordinatesEditor d;
    open(d, &device);
    clickRow(d, 0);
    // A rename, a sort and an addition are all pending when Cancel is pressed, so edits, order and
    // count are each put to the test.
    type(d.leName, QStringLiteral("renamed"));
    QTest::mouseClick(d.pbSortByName, Qt::LeftButton);
    QTest::mouseClick(d.pbAddNew, Qt::LeftButton);
    QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    // The device list was left alone throughout, so there is nothing to roll back on Cancel.
    EXPECT_EQ(names(device.userCoords), QStringLiteral("b a"));
}

} // namespace
