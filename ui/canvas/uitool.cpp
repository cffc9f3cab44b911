// The tool base: default operations, the shared cursor set and the display
// sizes chosen by "NodeCursorSize".

#include "ui/canvas/uitool.h"

#include "app/core/statictables.h"
#include "model/document/appprefs.h"
#include "ui/canvas/canvasprefs.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/viewscale.h"

#include <QImage>
#include <QPixmap>

#include <array>

namespace {

// One row of display sizes: the pick tolerance in pixels and the factor applied to both cursor
// images and their hot spots.
struct DisplaySize
{
    float pickSize;
    float cursorScale;
};

// The row number is the nodeCursorSize preference, so the order of the rows matters.
constexpr DisplaySize kDisplaySizes[] = {{6.0f, 0.66f}, {8.0f, 0.75f}, {10.0f, 1.0f}, {14.0f, 1.25f}};

struct CursorSet
{
    std::array<QCursor, editCursorCount> plain;
    std::array<QCursor, editCursorCount> inverted;
    bool built = false;
    // No row has index -1, so the first tool made with a preference in range applies its row;
    // until then row 0 holds.
    int appliedSize = -1;
    DisplaySize size = kDisplaySizes[0];
};

CursorSet &cursorSet()
{
    // Built on first use and not at program start, because Qt needs its application object before
    // pixmaps can be made.
    static CursorSet set;
    return set;
}

void buildCursors(CursorSet &set)
{
    set.plain[editCursorArrowSlot] = set.inverted[editCursorArrowSlot] = QCursor(Qt::ArrowCursor);
    set.plain[editCursorTextSlot] = set.inverted[editCursorTextSlot] = QCursor(Qt::IBeamCursor);
    const float s = set.size.cursorScale;
    for (const EditCursorEntry &entry : editCursorTable()) {
        // An entry without an image or with a number outside the arrays is skipped, which also
        // keeps the writes below in bounds.
        if (!entry.image || entry.number < 0 || entry.number >= editCursorCount)
            continue;
        QImage image(QString::fromLatin1(entry.image));
        if (image.isNull()) {
            set.plain[entry.number] = set.inverted[entry.number] = QCursor(Qt::ArrowCursor);
            continue;
        }
        // Size and hot spot shrink by the same factor, so the hot spot stays on the same part of
        // the picture: at 0.66 a 32 pixel image becomes 21 pixels wide.
        image = image.convertToFormat(QImage::Format_ARGB32)
                    .scaled(int(image.width() * s), int(image.height() * s), Qt::IgnoreAspectRatio,
                            Qt::SmoothTransformation);
        const int hx = int(entry.hotX * s);
        const int hy = int(entry.hotY * s);
        set.plain[entry.number] = QCursor(QPixmap::fromImage(image), hx, hy);
        // Inverts the colours in place and leaves alpha alone, so the plain cursor has to be made
        // first.
        image.invertPixels();
        set.inverted[entry.number] = QCursor(QPixmap::fromImage(image), hx, hy);
    }
    set.built = true;
}

} // namespace

UITool::UITool(EditWindow *canvasWindow) : canvas(canvasWindow)
{
    snap.reset();
    const int size = canvasPrefs().nodeCursorSize;
    CursorSet &set = cursorSet();
    // A changed preference takes effect when the next tool is constructed. An index out of range
    // keeps the current row, and clearing built leaves the rebuilding to the next cursorFor call.
    if (size >= 0 && size < int(std::size(kDisplaySizes)) && size != set.appliedSize) {
        set.appliedSize = size;
        set.size = kDisplaySizes[size];
        set.built = false;
    }
}

UITool::~UITool() = default;

QToolBar *UITool::toolBar() { return nullptr; }
bool UITool::isBusy() { return false; }
bool UITool::allowsEditCommands() { return true; }
// Undo and redo follow allowsEditCommands through the virtual call, so a tool that overrides only
// that one blocks or allows all three.
bool UITool::allowsUndo() { return allowsEditCommands(); }
bool UITool::allowsRedo() { return allowsEditCommands(); }
bool UITool::mouseDoubleClick(Point2 &) { return false; }
void UITool::viewChanged() {}
void UITool::shapesChanged() {}
bool UITool::cancel() { return false; }
bool UITool::statusText(QString &, bool &) { return false; }
bool UITool::keyPress(QKeyEvent *) { return false; }
bool UITool::keyRelease(QKeyEvent *) { return false; }
bool UITool::insertText(const QString &) { return false; }

QCursor UITool::cursorFor(int id)
{
    CursorSet &set = cursorSet();
    if (!set.built)
        buildCursors(set);
    if (id < 0 || id >= editCursorCount)
        return QCursor(Qt::ArrowCursor);
    // The preference is read on each call and both sets are kept, so switching the background
    // needs no rebuild.
    return canvasPrefs().darkBackground ? set.inverted[id] : set.plain[id];
}

void UITool::setCursorId(int id)
{
    if (canvas)
        canvas->setCursor(cursorFor(id));
}

float UITool::pickSize()
{
    return cursorSet().size.pickSize;
}

float UITool::cursorScale()
{
    return cursorSet().size.cursorScale;
}

float UITool::pickDistance()
{
    // With 10 pixels at 0.05 units per pixel the tolerance is 0.5 units.
    return pickSize() * designUnitsPerPixel();
}
