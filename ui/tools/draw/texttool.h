#pragma once

// The text tool (tool 11): a click on a visible text edits it in place at
// the character under the pointer, a click elsewhere places a new empty
// text; typing, Enter, Backspace, Delete, the arrow keys, Home, End, Ctrl+V
// and committed input-method text change it or move the caret, which the
// tool draws. A new text becomes one "Create Text" entry when it ends up
// non-empty; an existing one changes by one undo step per keystroke. A new
// text stands in the document without a step while it is typed: any other
// step, and Undo, record it as "Create Text" first (from then on it is an
// existing text), and an empty one leaves without a trace.

#include "model/undo/undomanager.h"
#include "ui/tools/uitoolwithguides.h"

class TextShape;

class TextTool : public UIToolWithGuides, public PendingShapeOwner
{
public:
    static constexpr float kCrossStrokeDivisor = 12.5f; // of fitScale x height, to each side

    explicit TextTool(EditWindow *canvas);
    // Ends a pending edit as a press would.
    ~TextTool() override;

    void mousePress(Point2 &point) override;
    void refresh() override {}
    void mouseMove(Point2 &point) override;
    void mouseRelease(Point2 &point) override;
    bool cancel() override;
    void drawOverlay(QPainter *painter, const QTransform &view) override;
    bool keyPress(QKeyEvent *event) override;
    bool insertText(const QString &text) override;
    const char *name() const override { return "Text"; }

    // Ends the edit: an empty text goes, a new non-empty one becomes its
    // undo entry.
    void finishText();
    // The caret's two ends in design coordinates; false without a text.
    bool caretEnds(Point2 &bottom, Point2 &top);

    // A new text becomes "Create Text" where it stands, the selection as it
    // is; typing goes on in it as in an existing text.
    void recordStanding() override;
    bool allowsHistoryMove(const UndoNode *, bool) const override { return true; }
    // Undo takes back the new text itself: it is recorded first when it
    // holds text. An empty one goes before Undo and Redo alike; Redo leaves
    // one with text standing.
    void prepareHistoryMove(const UndoNode *entry, bool undo) override;

    Point2 anchor;
    int caret = 0;
    TextShape *text = nullptr; // in the document while edited, not owned
    bool existing = false;
    bool pressed = false;
    bool pushing = false; // a cancel while the tool pushes is its own

private:
    // The new text leaves the document (and the selection) and is freed.
    void withdrawNewText();
    // Typing needs the text still in the document: one a step took out is
    // that step's, and the edit ends.
    bool textStillThere();
    // The first text on a visible layer whose bounds, grown by
    // "ClickSelTolerance" design units, contain p.
    TextShape *textAround(const Point2 &p) const;
    TextShape *pickText(const Point2 &p) const;
    void applyString(const QString &s);
    bool caretLineByLine(Point2 &bottom, Point2 &top);
    bool caretOnPath(Point2 &bottom, Point2 &top);
};
