// The camera chooser's recommendations and the mounting question.

#include "ui/dialogs/camera/camerachooser.h"
#include "ui/dialogs/camera/cameratypechooser.h"

#include "app/core/statictables.h"
#include "model/document/laserdevice.h"

#include "ui_camerachooser.h"
#include "ui_cameratypechooser.h"

#include <QDesktopServices>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Catches product pages, so no browser starts.
struct PageCatcher : QObject
{
    Q_OBJECT
public:
    // Registers the open slot for the three schemes. Qt keeps URL handlers for the whole process
    // and looks the slot up by name when a URL arrives, so open has to stay a slot that takes one
    // QUrl and the struct has to keep Q_OBJECT.
    PageCatcher()
    {
        for (const char *scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    // Hands the schemes back to the platform, so that later tests in the same process don't run
    // into this object. The list must name the same schemes as the constructor's.
    ~PageCatcher() override
    {
        for (const char *scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    // The caught URLs in order of arrival.
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

} // namespace

// Table test of cameraViewOf. The camera keeps its own shape and grows until it covers the bed, so
// one side equals the bed's and the other is equal or larger. The mounting height is the seen
// width divided by the factor: 600 / 1.5 = 400 and 888.889 / 2 = 444.444.
TEST(CameraChooser, TheCameraSpansTheSideTheWorkAreaFillsFirst)
{
    const struct
    {
        // The aspect is picture width over height; the factor divides the seen width to give the
        // mounting height.
        double w, h, aspect, factor;
        double seenW, seenH, mount;
    } cases[] = {
        // 600 x 400 is wider than 4:3: the camera spans the width.
        {600, 400, 4.0 / 3.0, 1.5, 600, 450, 400},
        // A square bed with a 16:9 camera spans the height.
        {500, 500, 16.0 / 9.0, 2.0, 888.889, 500, 444.444},
        // Exactly the camera's shape: either way gives the same.
        {400, 300, 4.0 / 3.0, 1.0, 400, 300, 400},
    };
    for (const auto &c : cases) {
        // CameraProduct holds floats, so 4:3 arrives slightly off its double value. That and the
        // expected numbers, rounded to three decimals, are why the checks below allow 1e-3.
        const CameraView view = cameraViewOf(c.w, c.h, CameraProduct{"x", float(c.aspect), float(c.factor), ""});
        EXPECT_NEAR(view.seenWidth, c.seenW, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(view.seenHeight, c.seenH, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(view.mountingHeight, c.mount, 1e-3) << c.w << "x" << c.h;
    }
}

// Follows one dialog through two showings: the first takes the bed from the device, the second
// keeps what the user entered.
TEST(CameraChooser, ShowsTheDevicesBedOnceAndTheTableForIt)
{
    LaserDevice device;
    // The fractions show that the size is cut down to whole millimetres: 600.7 becomes 600, where
    // rounding would give 601.
    device.width = 600.7f;
    device.height = 400.2f;
    // The chooser gets a pointer to the device, which is declared first and so outlives it.
    CameraChooser chooser(nullptr, &device);
    EXPECT_EQ(chooser.windowTitle(), "Camera Selection Help");
    EXPECT_EQ(chooser.size(), QSize(606, 437));
    chooser.show();
    Ui::CameraChooser *form = chooser.form();
    EXPECT_EQ(form->sbWidth->value(), 600);
    EXPECT_EQ(form->sbHeight->value(), 400);
    // The inches are the whole millimetres over 25.4: 600 / 25.4 = 23.62 and 400 / 25.4 = 15.75,
    // cut to one decimal as 23.6 and 15.7. The ratio is 600 / 400.
    EXPECT_EQ(form->lblPageSize->text(), "(23.6\" x 15.7\") - Aspect ratio: 1.500");

    QTreeWidget *table = form->twTable;
    EXPECT_EQ(table->headerItem()->text(3), "Minimum mounting height");
    // Stops here on a wrong count, because rows 0 and 6 are dereferenced below.
    ASSERT_EQ(table->topLevelItemCount(), 10);
    // "5ze - 66", 4:3 with 1.04: 600 / 1.04 = 576.9 mm = 22.71".
    QTreeWidgetItem *first = table->topLevelItem(0);
    EXPECT_EQ(first->text(0), "5ze - 66");
    EXPECT_EQ(first->text(1), "1.333");
    EXPECT_EQ(first->text(2), "600 mm x 450 mm");
    EXPECT_EQ(first->text(3), "577 mm / 22.71\"");
    // "8da Z - 85", 16:9 with 1.5, spans the height: 400 x 1.778 = 711 mm,
    // 711.1 / 1.5 = 474.1 mm = 18.66".
    EXPECT_EQ(table->topLevelItem(6)->text(1), "1.778");
    // The bed's 1.5 is narrower than 16:9, so the height is the side that is matched and the width
    // overhangs, unlike in row 0.
    EXPECT_EQ(table->topLevelItem(6)->text(2), "711 mm x 400 mm");
    EXPECT_EQ(table->topLevelItem(6)->text(3), "474 mm / 18.66\"");

    // A narrower bed than 4:3 turns the first row to the height (400 x 1.333);
    // the user's size stays when the same dialog is shown again.
    form->sbWidth->setValue(300);
    // 300 / 400 = 0.75 is below 1.333, so the row now spans the height: 400 x 1.333 = 533. No call
    // lies between the edit and this check, so the table must follow the spin box at once.
    EXPECT_EQ(table->topLevelItem(0)->text(2), "533 mm x 400 mm");
    chooser.hide();
    // Changed while the dialog is hidden: were the device read on every show, the width would
    // become 900.
    device.width = 900;
    chooser.show();
    EXPECT_EQ(form->sbWidth->value(), 300);
}

// Tries two items without a page: a real row that is double-clicked with the mouse, and an item
// that is not in the table at all.
TEST(CameraChooser, ADoubleClickOpensOnlyAPageThereIs)
{
    // Must exist before the first click, so that a page opened by mistake lands here and not in a
    // browser.
    PageCatcher pages;
    CameraChooser chooser;
    // The row's rectangle and the mouse event need a table that is laid out and on screen.
    chooser.show();
    QTreeWidget *table = chooser.form()->twTable;
    // The table links no product pages.
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {},
                       table->visualItemRect(table->topLevelItem(0)).center());
    // This item belongs to no tree, so a lookup of its row finds nothing. A mouse click can't
    // deliver such an item, so the slot is called by name through the meta-object.
    QTreeWidgetItem outside;
    QMetaObject::invokeMethod(&chooser, "on_twTable_itemDoubleClicked", Q_ARG(QTreeWidgetItem *, &outside),
                              Q_ARG(int, 0));
    EXPECT_TRUE(pages.opened.isEmpty());
}

// Covers the three ways out: closing without an answer, and each of the two buttons.
TEST(CameraTypeChooser, AnswersTheButtonPressedOrNothing)
{
    // Rejecting the dialog has to leave it at NoChoice, so that a caller can tell a cancel from an
    // answer.
    CameraTypeChooser closed;
    closed.show();
    closed.reject();
    EXPECT_EQ(closed.choice(), int(CameraTypeChooser::NoChoice));
    EXPECT_FALSE(closed.hasChoice());

    const struct
    {
        // A pointer to a form member lets the table name a button before any dialog exists; it is
        // applied to each new chooser's own form below.
        QPushButton *Ui::CameraTypeChooser::*button;
        int answer;
    } cases[] = {{&Ui::CameraTypeChooser::pbOverhead, 1}, {&Ui::CameraTypeChooser::pbHeadMounted, 2}};
    for (const auto &c : cases) {
        // A new dialog for each row, so the answer of the row before can't pass for this one's.
        CameraTypeChooser chooser;
        chooser.show();
        EXPECT_EQ(chooser.form()->pbOverhead->iconSize(), QSize(192, 192));
        EXPECT_FALSE(chooser.form()->pbHeadMounted->icon().isNull());
        QTest::mouseClick(chooser.form()->*c.button, Qt::LeftButton);
        EXPECT_EQ(chooser.choice(), c.answer);
        // One click does it all: it stores the answer, accepts the dialog and closes it, with no
        // separate OK.
        EXPECT_EQ(chooser.result(), int(QDialog::Accepted));
        EXPECT_FALSE(chooser.isVisible());
    }
}

#include "camerachoosers_test.moc"
