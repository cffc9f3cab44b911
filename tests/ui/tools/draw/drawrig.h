#pragma once

// A canvas rig for the drawing tools: the 32 palette entries with their
// vector layers (index 5 current), the held keys said by the test, and the
// tool chosen through the recording window.

#include "ui/canvas/canvasrig.h"

#include "model/layers/layerpalette.h"
#include "model/shapes/groupshape.h"
#include "model/undo/undoselectioncommands.h"
#include "ui/machine/keyboardmodifiers.h"

// Whether the widget shows the cursor of a tool cursor id.
inline bool showsCursor(const QWidget &w, int id)
{
    const QCursor want = UITool::cursorFor(id);
    const QCursor have = w.cursor();
    return have.shape() == want.shape() && have.hotSpot() == want.hotSpot()
           && have.pixmap().toImage() == want.pixmap().toImage();
}

class DrawRig : public CanvasRig
{
public:
    explicit DrawRig(int toolId)
        : savedPalette(appState().palette), savedVector(appState().defaultVectorCuts),
          savedIndex(appState().currentLayerIndex)
    {
        AppState &s = appState();
        s.palette.clear();
        s.defaultVectorCuts.clear();
        for (int i = 0; i < 33; ++i) {
            auto *e = new LayerPaletteEntry;
            e->index = i < 32 ? i : -1;
            e->color = QColor(i * 7, 255 - i * 7, 100);
            s.palette.append(e);
            auto *v = new CutSetting;
            v->setPaletteEntry(e);
            s.defaultVectorCuts.append(v);
        }
        s.currentLayerIndex = 5;
        setKeyboardModifiersReader([this] { return held; });
        host->selectTool(toolId);
    }
    ~DrawRig()
    {
        canvas.setTool(0);
        appState().undoManager->clear();
        setKeyboardModifiersReader({});
        AppState &s = appState();
        // The selection lets go of the shapes before they are freed, and the
        // document's shapes go before the layers they point at.
        host->selectionList.clear();
        delete s.document;
        s.document = new ProjectDocument;
        qDeleteAll(s.defaultVectorCuts);
        qDeleteAll(s.palette);
        s.palette = savedPalette;
        s.defaultVectorCuts = savedVector;
        s.currentLayerIndex = savedIndex;
    }

    UITool *tool() const { return canvas.tool.get(); }
    CutSetting *currentLayer() const { return appState().defaultVectorCuts.at(5); }
    QList<Shape *> selected() const { return host->selectionList.shapes; }
    QList<Shape *> shapes() const
    {
        QList<Shape *> out;
        for (Shape *s = appState().document->firstShape(); s; s = GroupShape::nextSibling(s))
            out.append(s);
        return out;
    }
    void select(const QList<Shape *> &list)
    {
        appState().undoManager->push(new UndoChangeSelection(list));
        appState().undoManager->clear();
    }
    // A drag with the keys held throughout, as the user makes it.
    void drawHeld(const Point2 &from, const Point2 &to, Qt::KeyboardModifiers mods = {}, int steps = 4)
    {
        held = mods;
        drag(from, to, mods, steps);
        held = {};
    }
    void click(const Point2 &p, Qt::KeyboardModifiers mods = {})
    {
        held = mods;
        press(p, mods);
        release(p, mods);
        held = {};
    }

    Qt::KeyboardModifiers held;

private:
    QList<LayerPaletteEntry *> savedPalette;
    QList<CutSetting *> savedVector;
    int savedIndex;
};
