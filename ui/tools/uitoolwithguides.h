#pragma once

// The tool base that lines the pointer, or the box being moved, up with the
// edges and centres of the other shapes' bounding boxes while Alt is held,
// and shows a line across the canvas for each alignment found. The ordinary
// snap result is handed in and can win over an alignment.

#include "ui/canvas/uitool.h"

// Edge codes of a box line: x 1 left, 2 centre, 3 right; y 4 bottom,
// 8 middle, 12 top. A match code is (the moving box's codes) << 4 | (the
// other shape's codes); a single point counts as the centre and middle.
enum AlignEdge : int {
    AlignLeft = 1,
    AlignCentre = 2,
    AlignRight = 3,
    AlignBottom = 4,
    AlignMiddle = 8,
    AlignTop = 12,
};

// Kinds of an alignment candidate.
enum AlignKind : int {
    AlignYOnly = 10,
    AlignXOnly = 11,
    AlignBoth = 12,
};

struct AlignCandidate
{
    Shape *shape = nullptr; // the shape of the nearest match
    Point2 point;           // matched x and y, else the pointer's
    int kind = 0;
    int code = 0;
    float distance = 1e26f; // the smaller axis difference
};

// The searches, over the open document's shapes in list order (hidden
// layers skipped; selected shapes when asked, always for a box). False when
// nothing lies within 1.5 x "ObjSnap" pixels or object snapping is off.
bool findPointAlignment(const Point2 &point, bool skipSelected, AlignCandidate &out);
bool findBoxAlignment(const Rect2 &box, const Point2 &pointer, AlignCandidate &out);

class UIToolWithGuides : public UITool
{
public:
    explicit UIToolWithGuides(EditWindow *canvas) : UITool(canvas) {}

    // Aligns a pointer position; may move snap's point and point.
    void alignPoint(bool enabled, bool skipSelected, SnapResult &snap, Point2 &point);
    // Aligns the selection's box moved by offset; the aligned pointer
    // position goes into snap's point (pointer itself is not changed).
    void alignBox(bool enabled, SnapResult &snap, const Point2 &offset, const Point2 &pointer);
    void drawAlignmentGuides(QPainter *painter, const QTransform &view);
    void clearAlignment() { alignActive = false; }

    static constexpr float kReach = 1.5f; // x "ObjSnap" pixels
    static constexpr float kGuideFrom = -10000.0f;
    static constexpr float kGuideTo = 20000.0f;

    Point2 alignPosition; // x: the vertical line's position, y: the horizontal one's
    int alignCode = 0;    // low four bits of the accepted match code
    bool alignActive = false;
    bool alignHorizontal = false;
    bool alignVertical = false;

private:
    // The alignment fields as one value, to tell whether a step changed them.
    struct AlignFields
    {
        bool active, horizontal, vertical;
        Point2 position;
        int code;
        bool operator==(const AlignFields &) const = default;
    };
    AlignFields alignFields() const
    {
        return {alignActive, alignHorizontal, alignVertical, alignPosition, alignCode};
    }
    // Takes the candidate unless an ordinary snap (not a grid snap) is at
    // least as near; answers whether it was taken.
    bool accept(bool found, const AlignCandidate &candidate, const SnapResult &snap, const Point2 &from);
};
