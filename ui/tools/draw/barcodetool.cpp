// The bar code tool: the square drag, the new barcode and its dialog.

#include "ui/tools/draw/barcodetool.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/textshape.h"
#include "model/shapes/barcodeshape.h"
#include "model/undo/undoaddshapes.h"
#include "model/undo/undomanager.h"
#include "model/undo/undoselectioncommands.h"
#include "ui/canvas/canvashost.h"
#include "ui/canvas/canvasprefs.h"
#include "ui/canvas/editwindow.h"
#include "ui/dialogs/properties/barcodewidget.h"
#include "ui/machine/keyboardmodifiers.h"
#include "ui/tools/draw/basicshapetool.h"
#include "ui/tools/snapcursor.h"

#include <QCoreApplication>
#include <QPainter>

// Turns a square drag into a barcode shape and opens a properties dialog on it. A press goes to
// the selection tool first, and a box draw starts if no handle or guide drag came of it. Moves
// store the snapped pointer in currentPoint, and refresh() works out centre and size from it and
// pressPoint. The release runs one last move before createBarCode() reads those two fields. Press,
// move, refresh and release do nothing while a modeless dialog is open.
QString BarCodeTool::hintText()
{
    return QCoreApplication::translate("BarCodeTool", "Click and drag to create and size a new bar code");
}

BarCodeTool::BarCodeTool(EditWindow *canvasWindow) : SelectionTool(canvasWindow)
{
    pressed = false;
    dragStarted = false;
    moveOnPress = false;
    showHint();
    setCursorId(CursorBarCode);
}

BarCodeTool::~BarCodeTool()
{
    if (canvas && canvas->host())
        canvas->host()->ClearHighlitMessage_Slot();
    setArrowCursor();
}

void BarCodeTool::showHint()
{
    if (canvas && canvas->host())
        canvas->host()->showHighlitMessage(hintText(), true);
}

bool BarCodeTool::dialogOpen() const
{
    return canvas && canvas->host() && canvas->host()->modelessDialogOpen();
}

void BarCodeTool::mousePress(Point2 &point)
{
    if (dialogOpen())
        return;
    if (canvas->host())
        canvas->host()->ClearHighlitMessage_Slot();
    SelectionTool::mousePress(point);
    // Any mode but DragNone means the selection tool has taken this press for a drag of its own,
    // so no box may start.
    if (dragMode != DragNone)
        return;
    beginBoxDraw(*this, point, size);
    refresh();
}

void BarCodeTool::mouseMove(Point2 &point)
{
    if (dialogOpen())
        return;
    if (!drawing()) {
        SelectionTool::mouseMove(point);
        return;
    }
    moveBoxDraw(*this, point, CursorBarCode, MidpointAsLine);
    refresh();
}

void BarCodeTool::refresh()
{
    if (dialogOpen())
        return;
    if (!drawing()) {
        updateInteraction(CursorBarCode);
        return;
    }
    const Qt::KeyboardModifiers mods = heldKeyboardModifiers();
    snapPointDefault(currentPoint, nullptr, -1, -1, nullptr, 0x8, false);
    // Set before dragBox() and kept, so statusText() shows one side length instead of width and
    // height.
    square = true;
    alignPoint(mods & Qt::AltModifier, false, snap, currentPoint);
    // Pressed at (10, 10) with the pointer at (40, 30), the extents 30 and 20 become a side of 30
    // with centre (25, 25). With Ctrl the side is 60 around (10, 10).
    dragBox(pressPoint, currentPoint, true, mods & Qt::ControlModifier, dragStarted, centre, size);
    if (dragStarted)
        changed = true;
}

void BarCodeTool::mouseRelease(Point2 &point)
{
    if (dialogOpen())
        return;
    // mouseMove() writes the snapped position back into its argument, so it gets a copy and the
    // selection tool's release still sees the point as given.
    Point2 moved = point;
    mouseMove(moved);
    if (dragMode != DragNone || !dragStarted) {
        SelectionTool::mouseRelease(point);
        return;
    }
    if (pressed) {
        // Cleared before the creation, so drawing() is already false for whatever calls in while
        // the dialog opens.
        pressed = false;
        createBarCode();
    }
    textQuickPreview = false;
    pickedShape = nullptr;
    dragStarted = false;
    pressed = false;
    showHint();
    alignActive = false;
    setCursorId(CursorBarCode);
    rebuildHandles(false);
    dragMode = DragIdle;
}

void BarCodeTool::createBarCode()
{
    auto *barcode = new BarCodeShape;
    // The shape is described by half extents about its own origin, and the transform below moves
    // that origin to the box centre. A side of 30 gives 15 and 15.
    barcode->halfWidth = size.x / 2.0f;
    barcode->halfHeight = size.y / 2.0f;
    barcode->content.clear();
    barcode->invalidate();
    Matrix2 placement = barcode->transform;
    placement.setTranslation(centre);
    barcode->setTransform(placement);
    barcode->invalidate();
    barcode->layer = defaultCutSettingForCurrentLayer(false);
    barcode->invalidate();
    // Unlike a type change, the settings keep the options as last used.
    const AppPrefs &prefs = canvasPrefs();
    barcode->setSettings(prefs.lastBarCode);
    barcode->invalidate();

    UndoManager *undo = appState().undoManager;
    // Creation and selection share one group, so a single undo takes back both.
    undo->beginGroup();
    auto *command = new UndoImportShape(barcode, QCoreApplication::translate("BarCodeTool", "Create Bar Code"), nullptr);
    undo->push(command);
    undo->setGroupName(command->name());
    undo->push(new UndoChangeSelection(barcode));
    undo->endGroup();

    // The shape is complete and recorded by now, so the return without a host costs the dialog and
    // nothing else.
    setArrowCursor();
    CanvasHost *host = canvas->host();
    if (!host)
        return;
    auto *dialog = new BarCodeWidget(canvas->window());
    dialog->loadShape(barcode);
    // A refused dialog is the window's to delete.
    host->showModelessDialog(dialog, [host](int result) { host->CreateBarCode_CallBack(result); });
}

void BarCodeTool::drawOverlay(QPainter *painter, const QTransform &view)
{
    if (!drawing()) {
        SelectionTool::drawOverlay(painter, view);
        return;
    }
    drawAlignmentGuides(painter, view);
    if (!dragStarted || size == Point2(0.0f, 0.0f))
        return;
    painter->setPen(layerPreviewPen(currentLayerPaletteEntry()));
    painter->setBrush(Qt::NoBrush);
    // The view may flip an axis, which would swap the mapped corners; normalized() puts them back
    // in order.
    const QPointF a = view.map(QPointF(centre.x - size.x / 2.0f, centre.y - size.y / 2.0f));
    const QPointF b = view.map(QPointF(centre.x + size.x / 2.0f, centre.y + size.y / 2.0f));
    painter->drawRect(QRectF(a, b).normalized());
}

bool BarCodeTool::statusText(QString &text, bool &replace)
{
    if (dragMode != DragNone)
        return SelectionTool::statusText(text, replace);
    replace = false;
    text = boxSizeText(size, square);
    return true;
}
