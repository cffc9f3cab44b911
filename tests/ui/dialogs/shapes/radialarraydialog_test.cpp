// The circular array dialog driven through its controls: the linked angle
// fields, the copies it keeps in the document while open, what Cancel,
// Escape and the close button leave, and the choices OK stores.

#include "ui/dialogs/shapes/radialarraydialog.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/shapes/selection.h"
#include "model/shapes/shape.h"
#include "model/shapes/textshape.h"
#include "model/undo/undohooks.h"
#include "support/linepath.h"
#include "ui/alerts/alertbox.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Stands in as the LaserEvent receiver while a rig lives. It answers true to every event without
// passing it on, and notes those from QEvent::User upwards as their distance from User plus 1000,
// so User + 1 is kept as 1001. Those numbers are the ones compared with RepaintCanvas and
// DeviceChanged.
class EventRecorder : public QObject
{
public:
    QList<int> types;
    bool event(QEvent *e) override
    {
        if (e->type() >= QEvent::User)
            types << int(e->type()) - int(QEvent::User) + 1000;
        return true;
    }
    int count(int type) const { return int(types.count(type)); }
};

// The point given is the corner with the smallest coordinates, so square(20, -5, 10) has its
// centre at (25, 0).
PathShape *square(float x, float y, float size)
{
    return linePath(nullptr, {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}}, true);
}

// Taken from the bounding box, which stays centred on a square however the square is turned, so it
// can be used on rotated copies.
Point2 centreOf(Shape *s)
{
    const Rect2 r = s->bounds();
    return Point2(r.x + r.width / 2.0f, r.y + r.height / 2.0f);
}

// A 10 mm square centred 25 mm right of a small centre square at the origin.
struct RadialRig
{
    // The initialisers read the global state before the body replaces any of it. The destructor
    // needs those values to put everything back for the next test.
    RadialRig()
        : savedPrefs(appState().prefs), savedDocument(appState().document), savedSelection(undoSelection()),
          savedReceiver(LaserEvent::receiver()), savedUnits(appState().deviceUnits.mode)
    {
        appState().prefs = &prefs;
        // Owned by the rig and deleted in the destructor, together with the shapes still in it.
        appState().document = new ProjectDocument;
        setUndoSelection(&selection);
        LaserEvent::setReceiver(&events);
        // Fixes the unit mode, so that the numbers typed and expected don't depend on the mode
        // found at the start.
        appState().deviceUnits.setMode(0);
        source = square(20, -5, 10);
        centre = square(-1, -1, 2);
        appState().document->addShape(source, false);
        appState().document->addShape(centre, false);
        // The order matters: the last shape is the one the others turn about, so centre has to
        // follow source.
        selection.shapes = {source, centre};
    }
    ~RadialRig()
    {
        // The dialog goes first, because on destruction it takes the copies it still holds out of
        // the document. The selection is emptied next, while its shapes still exist, and the
        // document is deleted after that.
        dialog.reset();
        selection.clear();
        delete appState().document;
        appState().document = savedDocument;
        appState().prefs = savedPrefs;
        setUndoSelection(savedSelection);
        LaserEvent::setReceiver(savedReceiver);
        appState().deviceUnits.setMode(savedUnits);
    }
    // The dialog loads its starting values from the preferences when it is built, so a test sets
    // rig.prefs and the selection before calling this. The reference returned is valid until
    // dialog.reset().
    RadialArrayDialog &open()
    {
        dialog = std::make_unique<RadialArrayDialog>();
        dialog->show();
        return *dialog;
    }
    static void type(QAbstractSpinBox *box, const QString &text)
    {
        box->setFocus();
        // With the old text selected, the first key replaces it. The digits are separate edits:
        // typing 30 sets 3 and then 30, and linked fields follow both times.
        box->selectAll();
        // Each key reaches the value; Return would press OK.
        QTest::keyClicks(box, text);
    }
    int shapes() const { return appState().document->shapeCount(); }
    // The angles of the copies about the centre square, in [0, 360).
    QList<float> angles() const
    {
        QList<float> out;
        for (Shape *copy : dialog->results()) {
            const Point2 c = centreOf(copy);
            // The centre square lies on the origin, so the copy's own centre gives the angle
            // directly. atan2 yields -180 to 180, and adding 720 before fmod makes it positive:
            // -90 becomes 630 and then 270.
            float a = std::atan2(c.y, c.x) * 180.0f / float(M_PI);
            out << std::fmod(a + 720.0f, 360.0f);
        }
        return out;
    }

    AppPrefs prefs;
    Selection selection;
    EventRecorder events;
    PathShape *source = nullptr;
    PathShape *centre = nullptr;
    std::unique_ptr<RadialArrayDialog> dialog;
    AppPrefs *savedPrefs;
    ProjectDocument *savedDocument;
    Selection *savedSelection;
    QObject *savedReceiver;
    int savedUnits;
};

// The same angles, turned either way (the turning sense is the device's).
bool sameAngles(QList<float> actual, QList<float> expected)
{
    // Compares the two lists as sets of directions. Both are sorted, so the order in which the
    // dialog makes its copies doesn't matter, and lists of different length fail before any
    // indexing.
    auto near = [](QList<float> a, QList<float> b) {
        if (a.size() != b.size())
            return false;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        for (qsizetype i = 0; i < a.size(); ++i) {
            // The difference is measured the short way round the circle: 359.98 and 0.02 are 0.04
            // apart, not 359.96.
            const float d = std::fabs(a[i] - b[i]);
            if (std::min(d, 360.0f - d) > 0.1f)
                return false;
        }
        return true;
    };
    // The same angles turned the other way: 45 becomes 675 and then 315, while 0 stays 0.
    QList<float> mirrored;
    for (float e : expected)
        mirrored << std::fmod(720.0f - e, 360.0f);
    // The whole list has to match in one sense; a mixture of both senses fails.
    return near(actual, expected) || near(actual, mirrored);
}

} // namespace

// The centre boxes show the middle of the whole selection even though cbUseLastSelected is ticked.
// With that box ticked the copies still turn about the last shape, as the next test checks by
// their distance from the origin.
TEST(RadialArrayDialog, TheFormAndItsStartingValues)
{
    RadialRig rig;
    RadialArrayDialog &d = rig.open();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Circular Array"));
    EXPECT_EQ(d.objectName(), QStringLiteral("RadialArrayDialog"));
    EXPECT_FALSE(d.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_EQ(d.sbStart->minimum(), -360000.0);
    EXPECT_EQ(d.sbEnd->maximum(), 360000.0);
    EXPECT_EQ(d.sbStep->minimum(), -360.0);
    EXPECT_EQ(d.sbCopies->maximum(), 720);
    EXPECT_EQ(d.sbCenterX->minimum(), -5000.0);
    EXPECT_EQ(d.sbCenterX->maximum(), 15000.0);
    EXPECT_EQ(d.sbCenterX->decimals(), 2);
    // The selection's centre: (-1 .. 30) by (-5 .. 5).
    EXPECT_DOUBLE_EQ(d.sbCenterX->value(), 14.5);
    EXPECT_DOUBLE_EQ(d.sbCenterY->value(), 0.0);
    EXPECT_EQ(d.cbIncVariableText->toolTip(),
              QStringLiteral("When using variable text objects automatically increment the Offset value for each "
                             "duplicated text entry"));
    // The preferences' first-run values: 8 copies round the full circle.
    EXPECT_EQ(d.sbCopies->value(), 8);
    EXPECT_DOUBLE_EQ(d.sbStep->value(), 45.0);
    EXPECT_TRUE(d.cbUseLastSelected->isChecked());
    EXPECT_FALSE(d.cbGroupResults->isChecked());
}

// The copies' places as the labels promise them; only the first shape is
// copied, about the last one's centre.
TEST(RadialArrayDialog, CopiesLieAtStartPlusStepAboutTheLastShape)
{
    // start, end and copies go in through the preferences. step and endShown are what the boxes
    // must read afterwards, and angles holds one entry for each copy expected in the document.
    struct Case
    {
        const char *what;
        float start, end;
        int copies;
        const char *typeStep; // typed into Step after the rest, or null
        double step, endShown;
        QList<float> angles;
    };
    // Step is (end - start) / copies. When the sweep is a whole number of turns, zero included,
    // one copy fewer is made: 360 over 8 gives seven, as the eighth would cover the source, but
    // 180 over 4 gives all four. Typing Step rewrites End, so 30 x 8 shows 240. In the clamped
    // case the sweep left is 1000, so the copies lie 125 apart although Step reads 300; 359000 is
    // 80 past a whole turn, which puts the first at 205.
    const Case cases[] = {
        {"full circle", 0, 360, 8, nullptr, 45, 360, {45, 90, 135, 180, 225, 270, 315}},
        {"half circle", 0, 180, 4, nullptr, 45, 180, {45, 90, 135, 180}},
        {"end equals start", 30, 30, 4, nullptr, 0, 30, {30, 30, 30}},
        {"typed step", 0, 360, 8, "30", 30, 240, {30, 60, 90, 120, 150, 180, 210, 240}},
        // 359000 + 300 x 8 is beyond the box: End clamps, the copies follow.
        {"clamped end", 359000, 360000, 8, "300", 300, 360000, {205, 330, 95, 220, 345, 110, 235, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RadialRig rig;
        rig.prefs.radialArrayStart = c.start;
        rig.prefs.radialArrayEnd = c.end;
        rig.prefs.radialArrayNumCopies = c.copies;
        RadialArrayDialog &d = rig.open();
        if (c.typeStep)
            RadialRig::type(d.sbStep, QString::fromLatin1(c.typeStep));
        EXPECT_DOUBLE_EQ(d.sbStep->value(), c.step);
        EXPECT_DOUBLE_EQ(d.sbEnd->value(), c.endShown);
        EXPECT_TRUE(sameAngles(rig.angles(), c.angles)) << rig.angles().size();
        // Sources stay; the centre square is not copied.
        EXPECT_EQ(rig.shapes(), 2 + c.angles.size());
        // Turning about the origin keeps the distance, so each copy's centre stays as far out as
        // the source's, at (25, 0).
        for (Shape *copy : d.results()) {
            const Rect2 r = copy->bounds();
            EXPECT_NEAR(std::hypot(r.x + r.width / 2, r.y + r.height / 2), 25.0, 1e-3);
        }
    }
}

// With no sweep the copies all lie in one place, so their number and their rotation are checked.
// Zero counts as a whole turn, hence seven copies from the preference of 8.
TEST(RadialArrayDialog, EndEqualToStartTurnsEveryCopyByStart)
{
    RadialRig rig;
    rig.prefs.radialArrayStart = 30;
    rig.prefs.radialArrayEnd = 30;
    RadialArrayDialog &d = rig.open();
    ASSERT_EQ(d.results().size(), 7);
    for (Shape *copy : d.results()) {
        // atan2(b, a) reads the rotation out of the copy's transform, and fabs accepts either
        // turning sense.
        const float turned = std::fabs(std::atan2(copy->transform.b, copy->transform.a)) * 180.0f / float(M_PI);
        EXPECT_NEAR(turned, 30.0f, 1e-3);
    }
}

TEST(RadialArrayDialog, StartAloneMovesTheCopiesAndLeavesStepStale)
{
    RadialRig rig;
    RadialArrayDialog &d = rig.open();
    RadialRig::type(d.sbStart, QStringLiteral("10"));
    // Editing Start rewrites neither linked box. The copies are placed from Start and End, (360 -
    // 10) / 8 = 43.75 apart, and not from the 45 still shown in Step.
    EXPECT_DOUBLE_EQ(d.sbStep->value(), 45.0);
    EXPECT_DOUBLE_EQ(d.sbEnd->value(), 360.0);
    // 350 degrees is no whole turn: eight copies, 43.75 apart from 10.
    QList<float> expected;
    // The eighth copy comes to 10 + 350 = 360, which is the source's own place. It is still made,
    // because the sweep of 350 is what decides whether the last one is dropped.
    for (int k = 1; k <= 8; ++k)
        expected << std::fmod(10.0f + 43.75f * float(k), 360.0f);
    EXPECT_TRUE(sameAngles(rig.angles(), expected));
}

// A linked write neither loops nor builds the copies a second time.
TEST(RadialArrayDialog, OneEditMakesOnePreview)
{
    RadialRig rig;
    RadialArrayDialog &d = rig.open();
    // The edits build on each other, so the order of the boxes matters to the values checked after
    // the loop. An arrow key is used because it makes a single change, where typing would make one
    // for each digit.
    for (QAbstractSpinBox *box : std::initializer_list<QAbstractSpinBox *>{d.sbEnd, d.sbStep, d.sbCopies}) {
        // Drops the repaints caused by opening the dialog and by the previous box.
        rig.events.types.clear();
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Up);
        EXPECT_EQ(rig.events.count(RepaintCanvas), 1) << box->objectName().toStdString();
    }
    // End 361 → step 45.125; step 46.1 → end 368.8; 9 copies → step 40.98.
    EXPECT_NEAR(d.sbEnd->value(), 368.8, 1e-9);
    // Step is held to one decimal: 45.125 became 45.1 before the key raised it to 46.1, and 368.8
    // / 9 = 40.98 is held as 41.0.
    EXPECT_NEAR(d.sbStep->value(), 41.0, 1e-9);
    EXPECT_EQ(d.results().size(), 9);
}

TEST(RadialArrayDialog, CancelEscapeAndTheCloseButtonLeaveTheDocumentAsItWas)
{
    for (const char *how : {"cancel", "escape", "close"}) {
        SCOPED_TRACE(how);
        RadialRig rig;
        RadialArrayDialog &d = rig.open();
        ASSERT_EQ(rig.shapes(), 2 + 7);
        const QString what = QString::fromLatin1(how);
        if (what == QStringLiteral("cancel"))
            QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        else if (what == QStringLiteral("escape"))
            QTest::keyClick(&d, Qt::Key_Escape);
        else
            d.close();
        EXPECT_EQ(d.result(), int(QDialog::Rejected));
        // Escape and close keep the copies until the dialog goes.
        rig.dialog.reset();
        EXPECT_EQ(rig.shapes(), 2);
        // Delivers whatever is still queued for the recorder. Without this a posted DeviceChanged
        // would go unseen and the count of 0 would prove nothing.
        QCoreApplication::sendPostedEvents(&rig.events);
        EXPECT_EQ(rig.events.count(DeviceChanged), 0); // nothing stored
    }
}

// A sweep from 15 to 195 is half a turn, so all three copies are made.
TEST(RadialArrayDialog, OkStoresTheChoicesAndKeepsTheCopiesForTheWindow)
{
    RadialRig rig;
    RadialArrayDialog &d = rig.open();
    RadialRig::type(d.sbStart, QStringLiteral("15"));
    RadialRig::type(d.sbEnd, QStringLiteral("195"));
    RadialRig::type(d.sbCopies, QStringLiteral("3"));
    // Flips each of these from its starting state: rotating and selecting go off, grouping goes
    // on. cbUseLastSelected is left alone and has to be stored as it was.
    for (QCheckBox *box : {d.cbRotateObjects, d.cbGroupResults, d.cbSelectResults}) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Space);
    }
    QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_FLOAT_EQ(rig.prefs.radialArrayStart, 15.0f);
    EXPECT_FLOAT_EQ(rig.prefs.radialArrayEnd, 195.0f);
    EXPECT_EQ(rig.prefs.radialArrayNumCopies, 3);
    EXPECT_FALSE(rig.prefs.radialArrayRotateCopies);
    EXPECT_TRUE(rig.prefs.radialArrayUseLastAsCenter);
    EXPECT_TRUE(rig.prefs.radialArrayGroupResults);
    EXPECT_FALSE(rig.prefs.radialArraySelectResults);
    // The notice is posted rather than sent, so it has to be delivered before it can be counted.
    QCoreApplication::sendPostedEvents(&rig.events);
    EXPECT_EQ(rig.events.count(DeviceChanged), 1);
    // Unturned copies: their transforms only move.
    ASSERT_EQ(d.results().size(), 3);
    for (Shape *copy : d.results())
        EXPECT_FLOAT_EQ(copy->transform.b, 0.0f);
    EXPECT_EQ(rig.shapes(), 2 + 3);
    // The window takes them over; the dialog then removes nothing.
    const QList<Shape *> taken = d.results();
    // results() gives access to the dialog's own list, and emptying it is what passes the copies
    // on. The list is copied into taken first, since that is then the way to reach them.
    d.results().clear();
    rig.dialog.reset();
    EXPECT_EQ(rig.shapes(), 5);
    for (Shape *copy : taken)
        appState().document->removeShape(copy, true);
    // The copies are taken out of the document before they are deleted, so the rig's destructor
    // doesn't meet them again.
    qDeleteAll(taken);
}

// With an empty selection the preferences are not loaded, so the 5 set here doesn't reach the box,
// yet OK still writes the 4 typed into it.
TEST(RadialArrayDialog, NothingSelectedAddsNothingAndOkStillStores)
{
    RadialRig rig;
    rig.selection.shapes.clear();
    rig.prefs.radialArrayNumCopies = 5;
    RadialArrayDialog &d = rig.open();
    EXPECT_EQ(d.sbCopies->value(), 8); // the form's own, nothing loaded
    RadialRig::type(d.sbCopies, QStringLiteral("4"));
    EXPECT_EQ(rig.shapes(), 2);
    QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(rig.prefs.radialArrayNumCopies, 4);
    EXPECT_TRUE(d.results().isEmpty());
    EXPECT_EQ(rig.shapes(), 2);
}

TEST(RadialArrayDialog, VariableTextOffsetsCountUpByTheIncrement)
{
    RadialRig rig;
    auto *text = new TextShape;
    text->text = QStringLiteral("SN0ddd");
    text->variableMode = 3;
    text->variableOffset = 5;
    text->setTransform(Matrix2::fromTranslation(Point2(25.0f, 0.0f)));
    appState().document->addShape(text, false);
    // The text takes the square's place as the shape to copy; source stays in the document but is
    // not selected.
    rig.selection.shapes = {text, rig.centre};
    rig.prefs.radialArrayNumCopies = 4;
    RadialArrayDialog &d = rig.open();
    RadialRig::type(d.sbIncrementBy, QStringLiteral("2"));
    QList<int> offsets;
    for (Shape *copy : d.results()) {
        // Guards the cast below, which does no checking of its own.
        ASSERT_EQ(copy->type(), ShapeType::Text);
        offsets << static_cast<TextShape *>(copy)->variableOffset;
    }
    // Four copies round the full circle leave three, and copy k gets 5 + 2k.
    EXPECT_EQ(offsets, (QList<int>{7, 9, 11}));
    // Unticked, the copies keep the source's offset.
    d.cbIncVariableText->setFocus();
    QTest::keyClick(d.cbIncVariableText, Qt::Key_Space);
    // The list is read again after the toggle, since the preview follows the tick box.
    offsets.clear();
    for (Shape *copy : d.results())
        offsets << static_cast<TextShape *>(copy)->variableOffset;
    EXPECT_EQ(offsets, (QList<int>{5, 5, 5}));
}

// Many shapes round a full circle: past the preview's bound the copies'
// boxes stand in, OK makes the copies themselves, and more than a design
// can hold is refused with the number.
TEST(RadialArrayDialog, ManyCopiesPreviewAsBoxesAndTooManyAreRefused)
{
    // The two sizes fall on either side of the limit of 1000000 used below: 719 x 30 = 21570
    // copies are made, 719 x 1400 = 1006600 are refused.
    for (const int extra : {30, 1400}) {
        SCOPED_TRACE(extra);
        RadialRig rig;
        rig.selection.shapes = {};
        for (int k = 0; k < extra; ++k) {
            // Rows of ten small squares, one unit apart: k = 37 goes to (27, 3).
            PathShape *s = square(20.0f + float(k % 10), float(k / 10), 0.5f);
            appState().document->addShape(s, false);
            rig.selection.shapes.append(s);
        }
        rig.selection.shapes.append(rig.centre);
        QStringList texts;
        setAlertHandler([&](const AlertBoxRequest &box) {
            texts << box.text;
            return 0;
        });
        RadialArrayDialog &d = rig.open();
        RadialRig::type(d.sbEnd, QStringLiteral("360"));
        RadialRig::type(d.sbCopies, QStringLiteral("720"));
        // The last step of the whole turn lands on the shapes themselves.
        const qint64 copies = qint64(719) * extra;
        EXPECT_TRUE(d.results().isEmpty());
        // The 2 are the rig's own squares. source is still in the document although it is no
        // longer selected.
        EXPECT_EQ(rig.shapes(), 2 + extra + 1) << "the shapes and one stand-in";
        QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        if (copies > 1000000) {
            ASSERT_EQ(texts.size(), 1);
            EXPECT_TRUE(texts.first().contains(QString::number(copies) + " shapes")) << texts.first().toStdString();
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(rig.shapes(), 2 + extra + 1);
        } else {
            EXPECT_TRUE(texts.isEmpty());
            EXPECT_EQ(d.result(), int(QDialog::Accepted));
            EXPECT_EQ(d.results().size(), copies);
            EXPECT_EQ(rig.shapes(), 2 + extra + copies);
        }
        // The handler refers to texts, which ends with this pass of the loop, and this rig's
        // destructor doesn't reset the handler.
        setAlertHandler({});
    }
}
