/*
 * Drives the barcode tool through a drawing rig with presses, moves and releases, and checks what
 * a drag leaves behind: a square barcode shape, the selection, one undo entry and an open
 * properties dialog. The settings run in a circle: the preferences give a new shape its last-used
 * options, the dialog edits them, and accepting it stores them for the next barcode. The tool
 * takes no input while a dialog is open, so a test must close it before drawing again.
 */
#include "ui/tools/draw/drawrig.h"

#include "model/shapes/barcodeshape.h"
#include "ui/dialogs/properties/barcodewidget.h"
#include "ui/tools/draw/barcodetool.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

class BarCodeRig : public DrawRig
{
public:
    BarCodeRig() : DrawRig(ToolBarCode) {}
    BarCodeShape *barcode() const
    {
        // Stops at the first barcode, so a test that draws two has to walk the list itself. The
        // type check is what makes the static_cast valid.
        for (Shape *s : shapes())
            if (s->type() == ShapeType::BarCode)
                return static_cast<BarCodeShape *>(s);
        return nullptr;
    }
};

TEST(BarCodeTool, ADragMakesASquareBarcodeWithTheLastSettingsAndOpensItsDialog)
{
    BarCodeRig rig;
    EXPECT_STREQ(rig.tool()->name(), "BarCode");
    EXPECT_EQ(rig.host->highlit, QStringLiteral("Click and drag to create and size a new bar code"));
    EXPECT_TRUE(showsCursor(rig.canvas, CursorBarCode));
    BarCodeSettings last;
    last.barCodeType = 20;
    last.option1 = 3;
    last.option2 = 7;
    last.showText = false;
    rig.prefs.lastBarCode = last;
    // Selected beforehand, so that undo has an earlier selection to bring back.
    PathShape *before = rig.rect(300, 200, 20, 20);
    rig.select({before});

    // No Shift: still a square of the larger extent, spanned from the press.
    rig.drawHeld(Point2(100, 100), Point2(130, 110));
    BarCodeShape *code = rig.barcode();
    ASSERT_NE(code, nullptr);
    // The drag spans 30 by 10. The larger extent gives a side of 30, so half is 15 and the centre
    // lies at 115, 115.
    EXPECT_FLOAT_EQ(code->halfWidth, 15.0f);
    EXPECT_FLOAT_EQ(code->halfHeight, 15.0f);
    EXPECT_EQ(code->transform.map(Point2(0, 0)), Point2(115, 115));
    EXPECT_TRUE(code->content.isEmpty());
    EXPECT_EQ(code->layer, rig.currentLayer());
    // The options stay as last used, not the symbology's defaults.
    EXPECT_EQ(code->settings(), last);
    EXPECT_EQ(rig.selected(), QList<Shape *>{code});
    ASSERT_EQ(rig.undoCount(), 1);
    EXPECT_EQ(rig.newestUndo()->name(), QStringLiteral("Create Bar Code"));

    ASSERT_TRUE(rig.host->modelessDialogOpen());
    auto *dialog = qobject_cast<BarCodeWidget *>(rig.host->modelessDialog.data());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->shape(), code);
    EXPECT_EQ(rig.host->highlit, QStringLiteral("Click and drag to create and size a new bar code"));
    EXPECT_TRUE(showsCursor(rig.canvas, CursorBarCode));

    // The window's closing callback reaches the barcode callback.
    rig.host->closeModeless(QDialog::Rejected);
    // The 0 is QDialog::Rejected, passed on to the callback.
    EXPECT_EQ(rig.host->count(QStringLiteral("CreateBarCode_CallBack 0")), 1);

    appState().undoManager->undo();
    EXPECT_EQ(rig.shapes(), QList<Shape *>{before});
    EXPECT_EQ(rig.selected(), QList<Shape *>{before});
}

TEST(BarCodeTool, CtrlCentresTheSquareOnThePressPoint)
{
    BarCodeRig rig;
    rig.drawHeld(Point2(100, 100), Point2(110, 104), Qt::ControlModifier);
    BarCodeShape *code = rig.barcode();
    ASSERT_NE(code, nullptr);
    // With Ctrl the larger extent, 10, is half the side; without it the same drag would give a
    // half of 5.
    EXPECT_FLOAT_EQ(code->halfWidth, 10.0f);
    EXPECT_FLOAT_EQ(code->halfHeight, 10.0f);
    EXPECT_EQ(code->transform.map(Point2(0, 0)), Point2(100, 100));
}

TEST(BarCodeTool, TheSizeTextShowsTheSideWhileDrawing)
{
    // The expected text has a decimal point, which another default locale could turn into a comma.
    QLocale::setDefault(QLocale::c());
    BarCodeRig rig;
    // Snapping could move 212.5 to a grid point and change the size.
    rig.prefs.setGridSnapEnabled(false);
    rig.canvas.zoom = 2.0f; // half a millimetre per pixel
    rig.canvas.updateTransform();
    rig.press(Point2(200, 150));
    rig.moveTo(Point2(212.5f, 155));
    EXPECT_TRUE(rig.host->positionText.endsWith(QStringLiteral("s: 12.50"))) << rig.host->positionText.toStdString();
    rig.release(Point2(212.5f, 155));
    ASSERT_NE(rig.barcode(), nullptr);
    EXPECT_FLOAT_EQ(rig.barcode()->halfWidth, 6.25f);
}

TEST(BarCodeTool, AClickSelectsAndAnOpenToolDialogStopsAllInput)
{
    BarCodeRig rig;
    PathShape *a = rig.rect(100, 100, 50, 50);
    rig.click(Point2(100, 125));
    EXPECT_EQ(rig.shapes(), QList<Shape *>{a});
    EXPECT_EQ(rig.selected(), QList<Shape *>{a});

    const int entries = rig.undoCount();
    auto *other = new QDialog;
    other->setObjectName(QStringLiteral("other"));
    ASSERT_TRUE(rig.host->showModelessDialog(other, {}));
    rig.drawHeld(Point2(200, 100), Point2(240, 140));
    rig.click(Point2(300, 250));
    EXPECT_EQ(rig.shapes(), QList<Shape *>{a});
    EXPECT_EQ(rig.selected(), QList<Shape *>{a});
    EXPECT_EQ(rig.undoCount(), entries);

    rig.host->closeModeless(QDialog::Rejected);
    // The same drag now makes a barcode, which shows that the open dialog was what held it back.
    rig.drawHeld(Point2(200, 100), Point2(240, 140));
    EXPECT_NE(rig.barcode(), nullptr);
}

// The dialog restores the shape it loaded when it closes (the window's
// callback applies the edit), and an accepted dialog's settings become the
// ones the next barcode gets.
TEST(BarCodeTool, AnAcceptedDialogKeepsItsSettingsForTheNextBarcode)
{
    BarCodeRig rig;
    rig.drawHeld(Point2(100, 100), Point2(130, 130));
    auto *dialog = qobject_cast<BarCodeWidget *>(rig.host->modelessDialog.data());
    ASSERT_NE(dialog, nullptr);
    // Typing in the field changes the shape at once, before the dialog is accepted.
    dialog->teLine->setText(QStringLiteral("12345"));
    EXPECT_EQ(rig.barcode()->content, QByteArray("12345"));
    EXPECT_TRUE(dialog->isModified());
    dialog->settings.barCodeType = 34;
    dialog->variableOffset = 2;
    rig.host->closeModeless(QDialog::Accepted);
    EXPECT_TRUE(rig.barcode()->content.isEmpty());
    EXPECT_EQ(rig.prefs.lastBarCode.barCodeType, 34);
    EXPECT_EQ(rig.prefs.lastBarCodeVarOffset, 2);

    rig.drawHeld(Point2(200, 100), Point2(230, 130));
    // Two barcodes exist now. A count of 1 means that the new one took type 34 from the
    // preferences while the first kept its own.
    int type34 = 0;
    for (Shape *s : rig.shapes())
        if (s->type() == ShapeType::BarCode && static_cast<BarCodeShape *>(s)->settings().barCodeType == 34)
            ++type34;
    EXPECT_EQ(type34, 1);
}

} // namespace
