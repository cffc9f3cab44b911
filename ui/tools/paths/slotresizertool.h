#pragma once

// The slot resizer tool (tool 26): the canvas side of "Resize Slots". It
// takes no input and only draws the structure of the selected paths and,
// over it, the slots the dialog found, in red where an edge changes length
// and in blue where it moves, with arrows for the way and the distance.

#include "ui/canvas/uitool.h"

#include <QPen>
#include <QTransform>

class SelectionTree;

class SlotResizerTool : public UITool
{
public:
    explicit SlotResizerTool(EditWindow *canvas);

    void mousePress(Point2 &) override {}
    void refresh() override {}
    void mouseMove(Point2 &) override {}
    void mouseRelease(Point2 &) override {}
    bool allowsEditCommands() override { return false; }
    // Escape stays here: the dialog ends the tool.
    bool cancel() override { return true; }
    void drawOverlay(QPainter *painter, const QTransform &view) override;
    const char *name() const override { return "SlotResizer"; }

    // The dialog's record, not owned; the command sets it right after
    // selecting the tool.
    void setSettings(const SelectionTree *record) { settings = record; }

    void drawSlot(QPainter *painter, float amount, float size, const Point2 p[4], bool closed);
    void drawArrow(QPainter *painter, const Point2 &p, const Point2 &v, float length);

    QPen changePen;
    QPen movePen;
    QTransform view;
    const SelectionTree *settings = nullptr;

private:
    void drawStructure(QPainter *painter);
    void drawSlots(QPainter *painter);
    QPointF map(const Point2 &p) const { return view.map(QPointF(p.x, p.y)); }
};
