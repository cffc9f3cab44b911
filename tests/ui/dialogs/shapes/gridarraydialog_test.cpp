// The grid array dialog driven through its controls: the counts that fit a
// total size, the spacing-mode conversions, the flat and virtual previews in
// the document, the 1x1 question and the choices it stores.

#include "ui/dialogs/shapes/gridarraydialog.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/selection.h"
#include "model/undo/undohooks.h"
#include "support/linepath.h"
#include "support/memorylimit.h"
#include "ui/alerts/alertbox.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Records the events the dialog sends or posts to the main window.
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
};

struct GridRig
{
    GridRig()
        : savedPrefs(appState().prefs), savedDocument(appState().document), savedSelection(undoSelection()),
          savedReceiver(LaserEvent::receiver()), savedUnits(appState().uiUnits.mode)
    {
        appState().prefs = &prefs;
        appState().document = new ProjectDocument;
        setUndoSelection(&selection);
        LaserEvent::setReceiver(&events);
        appState().uiUnits.setMode(0);
        square = linePath(nullptr, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
        appState().document->addShape(square, false);
        selection.shapes = {square};
    }
    ~GridRig()
    {
        dialog.reset();
        // The selection reads its shapes as it clears; they die with the document.
        selection.clear();
        delete appState().document;
        appState().document = savedDocument;
        appState().prefs = savedPrefs;
        setUndoSelection(savedSelection);
        LaserEvent::setReceiver(savedReceiver);
        appState().uiUnits.setMode(savedUnits);
        setAlertHandler({});
    }
    GridArrayDialog &open(ArrayShape *array = nullptr)
    {
        dialog = std::make_unique<GridArrayDialog>(nullptr, true, array);
        dialog->show();
        return *dialog;
    }
    static void type(QAbstractSpinBox *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    // Space on the focused button, as a user toggles it.
    static void toggle(QAbstractButton *button)
    {
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
    }
    int shapes() const { return appState().document->shapeCount(); }

    AppPrefs prefs;
    Selection selection;
    EventRecorder events;
    PathShape *square = nullptr;
    std::unique_ptr<GridArrayDialog> dialog;
    AppPrefs *savedPrefs;
    ProjectDocument *savedDocument;
    Selection *savedSelection;
    QObject *savedReceiver;
    int savedUnits;
};

} // namespace

TEST(GridArrayDialog, CountsForATotalSize)
{
    struct Case
    {
        float total, spacing, source;
        bool centres;
        int count;
    };
    const Case cases[] = {
        {10, 5, 10, false, 1},    // not larger than the source
        {9, 5, 10, false, 1},
        {100, 5, 0, false, 1},    // a source of width 0
        {100, 5, 10, false, 7},   // floor(105 / 15)
        {100, 15, 10, true, 7},   // floor((15 + 100 - 10) / 15)
        {100, 0, 10, true, 1},    // no distance between centres
        {100, 95, 10, true, 1},   // w + s > W
        {100, 0, 10, false, 10},
        {100, -5, 10, false, 19}, // floor(95 / 5)
        {100, -15, 10, false, 19}, // floor(85 / -5) = -17, less 2, magnitude
        {100, -30, 10, false, 2},  // |floor((30 - 20 + 100) / (10 - 100))|
        {100, -10, 10, false, 200}, // copies on top of each other: no division by zero
        {5000, 0, 1, false, 200},   // clamped to the boxes' range
    };
    for (const Case &c : cases)
        EXPECT_EQ(GridArrayDialog::countForTotal(c.total, c.spacing, c.source, c.centres), c.count)
            << c.total << " " << c.spacing << " " << c.source << " " << c.centres;
}

TEST(GridArrayDialog, TheTotalBoxesSetTheCountsAndTheRowShiftNarrowsTheWidth)
{
    GridRig rig;
    GridArrayDialog &d = rig.open();
    EXPECT_EQ(d.windowTitle(), "Create Grid Array");
    rig.type(d.sbTotalWidth, "100");
    EXPECT_EQ(d.sbCols->value(), 7);
    // The count is computed once: the box keeps the total typed.
    EXPECT_EQ(d.sbTotalWidth->value(), 100.0);
    rig.type(d.sbRowShift, "10");
    rig.type(d.sbTotalWidth, "100");
    EXPECT_EQ(d.sbCols->value(), 6); // floor((5 + 90) / 15)
    rig.type(d.sbTotalHeight, "40");
    EXPECT_EQ(d.sbRows->value(), 3);
    // A new count by hand writes the size it makes into the totals.
    rig.type(d.sbCols, "2");
    EXPECT_NEAR(d.sbTotalWidth->value(), 25.0 + 10.0, 0.05); // two columns and the odd row's shift
}

TEST(GridArrayDialog, SwitchingTheSpacingModeKeepsTheCopiesInPlace)
{
    struct Case
    {
        int units;
        double edges, centres;
    };
    for (const Case &c : {Case{0, 5.0, 15.0}, Case{2, 5.0 / 25.4, 15.0 / 25.4}}) {
        GridRig rig;
        appState().uiUnits.setMode(c.units);
        GridArrayDialog &d = rig.open();
        const double tolerance = std::pow(10.0, -d.sbColSpacing->decimals());
        EXPECT_NEAR(d.sbColSpacing->value(), c.edges, tolerance) << c.units;
        rig.toggle(d.rbColSpaceCenters);
        EXPECT_NEAR(d.sbColSpacing->value(), c.centres, tolerance) << c.units;
        rig.toggle(d.rbColSpaceEdges);
        EXPECT_NEAR(d.sbColSpacing->value(), c.edges, tolerance) << c.units;
        rig.toggle(d.rbRowSpaceCenters);
        EXPECT_NEAR(d.sbRowSpacing->value(), c.centres, tolerance) << c.units;
    }
}

TEST(GridArrayDialog, TheFlatPreviewAndTheVirtualArraySwapPlaces)
{
    GridRig rig;
    GridArrayDialog &d = rig.open();
    // "GridArray_CreateVirtual" is off: flat copies, beside the empty array shape.
    EXPECT_FALSE(d.isVirtual);
    rig.type(d.sbCols, "3");
    EXPECT_EQ(d.settings.copies.size(), 2);
    EXPECT_EQ(rig.shapes(), 4);
    EXPECT_EQ(d.lblTotalSize->text(), "Total Size: 40 mm x 10 mm  (Count: 3)");
    EXPECT_TRUE(rig.events.types.contains(1001));

    rig.toggle(d.cbVirtualArray);
    EXPECT_TRUE(d.isVirtual);
    EXPECT_TRUE(d.settings.copies.isEmpty());
    EXPECT_EQ(rig.shapes(), 2);
    EXPECT_EQ(d.arrayShape->sourceShapes(), QList<Shape *>{rig.square});
    EXPECT_EQ(d.arrayShape->settings.numCols, 3);
    EXPECT_FALSE(d.cbGroupResults->isEnabled());

    rig.toggle(d.cbVirtualArray);
    EXPECT_FALSE(d.isVirtual);
    EXPECT_EQ(d.settings.copies.size(), 2);
    EXPECT_EQ(rig.shapes(), 4);
    EXPECT_TRUE(d.cbGroupResults->isEnabled());

    // Cancelled and destroyed: the document as it was.
    QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    rig.dialog.reset();
    EXPECT_EQ(rig.shapes(), 1);
    EXPECT_EQ(rig.square->owningArray, nullptr);
}

TEST(GridArrayDialog, AOneByOneVirtualArrayIsAskedAbout)
{
    for (const int answer : {1, 0}) { // No, then Yes
        GridRig rig;
        rig.prefs.gridArrayCreateVirtual = true;
        QStringList titles;
        setAlertHandler([&](const AlertBoxRequest &box) {
            titles << box.title;
            return answer;
        });
        GridArrayDialog &d = rig.open();
        ASSERT_TRUE(d.isVirtual);
        QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        EXPECT_EQ(titles, QStringList{"Invalid virtual array size"});
        EXPECT_EQ(d.isVisible(), answer == 1);
        EXPECT_EQ(rig.shapes(), 2); // the array shape still previews
        EXPECT_EQ(d.arrayShape->sourceShapes(), QList<Shape *>{rig.square});
    }
}

TEST(GridArrayDialog, OkStoresTheChoicesAndPostsTheViewChange)
{
    GridRig rig;
    GridArrayDialog &d = rig.open();
    rig.type(d.sbCols, "2");
    rig.toggle(d.rbColSpaceCenters);
    rig.toggle(d.cbRowReverse);
    rig.toggle(d.cbColShiftHalf);
    EXPECT_FALSE(d.sbColShift->isEnabled());
    rig.toggle(d.cbRandomOrientation);
    EXPECT_TRUE(d.sbRandomSeed->isEnabled());
    rig.type(d.sbRandomSeed, "42");
    rig.toggle(d.cbGroupResults);
    rig.events.types.clear();
    QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(rig.prefs.gridArrayBetweenCentersX);
    EXPECT_FALSE(rig.prefs.gridArrayBetweenCentersY);
    EXPECT_FLOAT_EQ(rig.prefs.gridArrayXSpace, 15.0f);
    EXPECT_FLOAT_EQ(rig.prefs.gridArrayYSpace, 5.0f);
    EXPECT_TRUE(rig.prefs.gridArrayYReverse);
    EXPECT_TRUE(rig.prefs.gridArrayXShiftByHalf);
    EXPECT_TRUE(rig.prefs.gridArrayRandomOrientation);
    EXPECT_EQ(rig.prefs.gridArrayRandomSeed, 42);
    EXPECT_FALSE(rig.prefs.gridArrayGroupResults);
    EXPECT_FALSE(rig.prefs.gridArrayCreateVirtual);
    QCoreApplication::processEvents();
    EXPECT_TRUE(rig.events.types.contains(1026));

    // The next new array starts from them.
    rig.dialog.reset();
    GridArrayDialog &next = rig.open();
    EXPECT_TRUE(next.rbColSpaceCenters->isChecked());
    EXPECT_EQ(next.sbColSpacing->value(), 15.0);
    EXPECT_EQ(next.sbRandomSeed->value(), 42);
    EXPECT_FALSE(next.cbGroupResults->isChecked());
}

TEST(GridArrayDialog, EditingAVirtualArrayLoadsItAndHidesTheResultChoices)
{
    GridRig rig;
    auto *array = new ArrayShape;
    array->settings.numCols = 4;
    array->settings.colSpace = 2.0f;
    array->settings.rowReverseDir = true;
    array->addSourceShapes({rig.square});
    appState().document->addShape(array, false);
    rig.prefs.gridArrayGroupResults = false;
    GridArrayDialog &d = rig.open(array);
    EXPECT_TRUE(d.isEditing);
    EXPECT_TRUE(d.isVirtual);
    EXPECT_EQ(d.sbCols->value(), 4);
    EXPECT_EQ(d.sbColSpacing->value(), 2.0);
    EXPECT_TRUE(d.cbRowReverse->isChecked());
    EXPECT_FALSE(d.cbSelectResults->isVisible());
    EXPECT_FALSE(d.cbGroupResults->isVisible());
    EXPECT_FALSE(d.cbGroupResults->isChecked());
    EXPECT_EQ(d.savedSettings.numCols, 4);
    rig.type(d.sbCols, "5");
    EXPECT_EQ(array->settings.numCols, 5);
    // The edited array is the owner's: the dialog never deletes it.
    rig.dialog.reset();
    EXPECT_EQ(rig.shapes(), 2);
}

// 400 shapes at 200 x 200 would be sixteen million copies: the preview draws
// the copies' boxes in one path within a few hundred megabytes, and OK
// says how many shapes that would be and keeps the dialog open.
TEST(GridArrayDialog, FourHundredShapesAtTwoHundredByTwoHundredPreviewAsBoxesAndOkIsRefused)
{
    if (!memorylimit::inChildUnder(qint64(300) << 20))
        return;
    GridRig rig;
    for (int k = 1; k < 400; ++k) {
        PathShape *s = linePath(nullptr, {{0, float(k)}, {5, float(k)}, {5, float(k) + 0.5f}}, true);
        appState().document->addShape(s, false);
        rig.selection.shapes.append(s);
    }
    QStringList texts;
    setAlertHandler([&](const AlertBoxRequest &box) {
        texts << box.text;
        return 0;
    });
    GridArrayDialog &d = rig.open();
    ASSERT_FALSE(d.isVirtual);
    GridRig::type(d.sbCols, "200");
    GridRig::type(d.sbRows, "200");
    EXPECT_TRUE(d.settings.copies.isEmpty());
    EXPECT_EQ(rig.shapes(), 400 + 2) << "the sources, the array shape and one stand-in";
    EXPECT_TRUE(d.lblTotalSize->text().endsWith("(Count: 40000)")) << d.lblTotalSize->text().toStdString();
    QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.first().contains("15999600 shapes")) << texts.first().toStdString();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(rig.shapes(), 400 + 2);

    // Fewer rows: past the preview's bound still boxes, and OK makes the
    // copies themselves.
    GridRig::type(d.sbRows, "2");
    EXPECT_EQ(rig.shapes(), 400 + 2);
    texts.clear();
    QTest::mouseClick(d.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_TRUE(texts.isEmpty());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.settings.copies.size(), 399 * 400);
    EXPECT_EQ(rig.shapes(), 400 + 1 + 399 * 400);
}
