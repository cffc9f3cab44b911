#pragma once

// The add tabs tool (tool 24): a click on a selected shape's outline adds a
// tab there, a drag moves an existing tab along the outline, Shift-click or
// a double-click removes one, Ctrl-click removes all of a shape's tabs and a
// band on empty canvas changes the selection. Every change is one undo step.

#include "ui/canvas/uitool.h"

class Shape;

// Where a tab would go on an outline, and the tab already there if any.
struct TabSpot
{
    Shape *shape = nullptr;
    Point2 point;    // on the outline, the shape's own coordinates
    bool tabFound = false;
    Point2 tab;      // the tab near point, own coordinates
};

class AddTabsTool : public UITool
{
public:
    enum Mode : int { Idle = 0, OnShape = 1, Band = 2, RemovedAll = 3 };
    // Reaches of the outline search by use.
    enum Reach : int { PressReach = 0, HoverReach = 1, PlaceReach = 2, MoveReach = 3 };
    static constexpr float kSegmentPixels = 25.0f;
    static constexpr float kMinPressPixels = 5.0f;
    static constexpr float kPressTabPixels = 15.0f;
    static constexpr float kMoveReachCap = 0.1f;
    static constexpr float kTabSearchFactor = 1.1f;
    static constexpr float kDragCirclePixels = 10.0f;

    explicit AddTabsTool(EditWindow *canvas);
    // A tab taken out of its list by a press still held goes back.
    ~AddTabsTool() override;

    void mousePress(Point2 &point) override;
    void refresh() override;
    void mouseMove(Point2 &point) override;
    void mouseRelease(Point2 &point) override;
    bool isBusy() override { return false; }
    bool mouseDoubleClick(Point2 &point) override;
    void viewChanged() override {}
    void shapesChanged() override {}
    // A press still held puts back the tab it took out and lets go of its
    // shape; the answer stays false (Escape leaves the tool).
    bool cancel() override;
    void drawOverlay(QPainter *painter, const QTransform &view) override;
    bool statusText(QString &, bool &) override { return false; }
    bool keyPress(QKeyEvent *) override { return false; }
    bool keyRelease(QKeyEvent *) override { return false; }
    bool insertText(const QString &) override { return false; }
    const char *name() const override { return "AddTabs"; }

    // The outline point near p (world) on a selected shape whose layer has
    // a line sub-layer, within the reach of kind, with the nearest tab.
    static TabSpot outlinePointAt(const Point2 &p, int kind);
    // The shape's tab nearest to q (own coordinates) within radius (design
    // units, measured in world coordinates).
    static bool nearestTab(const Point2 &q, Shape *shape, float radius, Point2 &tab);

    Point2 hoverPoint;
    Point2 pressPoint;
    Point2 currentPoint;
    bool pressed = false;
    int mode = Idle;
    Point2 dragPoint;
    Point2 tabBeforeMove;
    bool moving = false;
    Shape *shape = nullptr; // not owned
    bool swallowRelease = false;

private:
    void placeTab(const Point2 &p);
    void moveTab(const Point2 &p);
    void selectByBand();
    void pushMove(Shape *target, const Point2 &to);
};

// The tab width of the shape's layer when it has a line sub-layer.
bool tabLayerSize(const Shape *shape, float &tabSize);
