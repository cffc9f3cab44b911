// The canvas's life cycle, its tools, the background capture, the laser
// marker, the flashing layer and the 100 ms tick.

#include "ui/canvas/editwindow.h"

#include "app/core/appstate.h"
#include "app/core/debuglog.h"
#include "app/core/laserevent.h"
#include "model/document/appprefs.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/selection.h"
#include "model/undo/undohooks.h"
#include "ui/canvas/canvashost.h"
#include "ui/canvas/canvasprefs.h"
#include "ui/canvas/uitool.h"
#include "ui/tools/toolfactory.h"

#include <QDebug>
#include <QTimerEvent>

qint64 EditWindow::lastPenColour = -1;
CanvasPaintStats EditWindow::paintStats;

namespace {

EditWindow *g_programCanvas = nullptr;

void canvasLog(const char *text, const char *name = nullptr)
{
    if (!debugLogFlag)
        return;
    if (name)
        qDebug() << text << name;
    else
        qDebug() << text;
}

} // namespace

EditWindow *programCanvas()
{
    return g_programCanvas;
}

void setProgramCanvas(EditWindow *canvas)
{
    g_programCanvas = canvas;
}

// The view starts at the middle of the workspace as it is at construction: an active size of 300
// by 200 gives a centre of (150, 100).
EditWindow::EditWindow(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(false);
    // Qt no longer clears the widget before a paint event, so painting has to cover every exposed
    // pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled);
    // Move events arrive with no button held as well.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    grabGesture(Qt::PinchGesture);
    const Point2 area = appState().workspace.activeSize;
    viewCenter = Point2(area.x * 0.5f, area.y * 0.5f);
    m_timer = startTimer(kTickMs, Qt::CoarseTimer);
}

// The tool goes first, while the canvas members and the host it may call still exist. The
// background capture is owned here and deleted with the canvas.
EditWindow::~EditWindow()
{
    endGesture();
    // The tool may still talk to the window or the canvas as it goes.
    tool.reset();
    delete backgroundCapture;
    backgroundCapture = nullptr;
    if (m_host)
        m_host->setSaveBackgroundCaptureEnabled(false);
    // Only the registered canvas clears the program-wide pointer, so destroying another one leaves
    // the registration alone.
    if (g_programCanvas == this)
        g_programCanvas = nullptr;
}

QList<Shape *> EditWindow::selectedShapes() const
{
    if (m_host)
        return m_host->selection().shapes;
    return currentSelection();
}

void EditWindow::copyGeometryToTool()
{
    if (!tool)
        return;
    tool->viewRect[0] = float(x());
    tool->viewRect[1] = float(y());
    tool->viewRect[2] = float(width());
    tool->viewRect[3] = float(height());
}

// Leaving view drag is judged by the old toolId, so that block must run before the new id is
// stored. createTool may give null, in which case toolId still changes but no tool is set up.
void EditWindow::setTool(int id)
{
    if (toolId == ToolViewDrag && id != ToolViewDrag) {
        canvasLog("ReleaseViewDrag");
        if (leftButtonViewDrag) {
            canvasLog("-- turned off LeftClickViewDrag");
            leftButtonViewDrag = false;
            setCursor(savedCursor);
        }
    }
    toolId = id;
    // The next tool starts without the last one's gesture.
    endGesture();
    if (tool) {
        canvasLog("Releasing Tool:", tool->name());
        // Destroys the old tool before createTool runs. The reset below alone would build the new
        // tool while the old one was still alive.
        tool.reset();
    }
    tool.reset(createTool(id, this));
    if (id == ToolViewDrag) {
        canvasLog("SetupViewDrag");
        // The cursor is saved only when the drag flag was off. Choosing view drag twice would
        // otherwise save the closed hand and restore that on leaving.
        if (!leftButtonViewDrag) {
            canvasLog("-- turned on LeftClickViewDrag");
            leftButtonViewDrag = true;
            savedCursor = cursor();
            setCursor(Qt::ClosedHandCursor);
        }
    }
    if (tool) {
        copyGeometryToTool();
        if (m_host) {
            canvasLog("Created Tool:", tool->name());
            tool->viewChanged();
            const AppPrefs &prefs = canvasPrefs();
            m_host->setToolButtonSize(prefs.highDpi ? prefs.toolButtonSizeHDPI : prefs.toolButtonSize);
        }
    }
    update();
}

void EditWindow::refreshTool()
{
    if (tool) {
        const ToolCall call(*this);
        tool->refresh();
    }
    update();
}

// Besides telling the tool, this issues the position text again for the last pointer place, since
// the shapes under it may have changed without a mouse move.
void EditWindow::shapesChanged()
{
    if (tool) {
        const ToolCall call(*this);
        tool->shapesChanged();
    }
    update();
    if (hasPosition)
        positionText(lastPosition);
}

bool EditWindow::cancelTool()
{
    bool cancelled = false;
    if (tool) {
        const ToolCall call(*this);
        cancelled = tool->cancel();
    }
    update();
    return cancelled;
}

// True only if the text tool is current and accepts the text. The id alone is not enough, because
// the tool pointer may be null.
bool EditWindow::pasteText(const QString &text)
{
    const ToolCall call(*this);
    return toolId == ToolText && tool && tool->insertText(text);
}

// The position is stored even while the marker is hidden, so showing it later draws it at the
// latest place.
void EditWindow::setLaserPosition(const Point2 &position)
{
    laserPosition = position;
    if (showLaserPosition)
        update();
}

void EditWindow::setShowLaserPosition(bool show)
{
    showLaserPosition = show;
    update();
}

// Takes ownership of the capture. Passing the pointer already held keeps it, where an
// unconditional delete would leave the member dangling.
void EditWindow::setBackgroundCapture(BitmapShape *capture)
{
    if (capture != backgroundCapture)
        delete backgroundCapture;
    backgroundCapture = capture;
    if (m_host)
        m_host->setSaveBackgroundCaptureEnabled(true);
    update();
}

void EditWindow::clearBackgroundCapture()
{
    delete backgroundCapture;
    backgroundCapture = nullptr;
    if (m_host)
        m_host->setSaveBackgroundCaptureEnabled(false);
    update();
}

// The layer is borrowed and never deleted here. With ticks 3 the countdown runs 2, 1, 0 and the
// pointer is dropped on the third countdown; 0 or less drops it on the first.
void EditWindow::setFlashLayer(CutSetting *layer, int ticks)
{
    flashLayer = layer;
    flashTicks = ticks;
    update();
}

// Nothing advances without a document or a host, or while a job is generated, so dashes and flash
// resume where they stopped.
void EditWindow::tick()
{
    if (!appState().document || !m_host || m_host->isGenerating())
        return;
    if (!selectedShapes().isEmpty()) {
        animationCounter += 1.0f;
        if (animationCounter > kAnimationWrap)
            animationCounter = 0.0f;
        // An inactive window moves its dashes at half the rate.
        if (!m_host->isWindowActive() && (int(animationCounter) & 1))
            return;
        update();
    }
    if (flashLayer) {
        if (--flashTicks <= 0)
            flashLayer = nullptr;
        update();
    }
}

// Maps program events to canvas reactions: a plain repaint, a tool refresh, a shape update, or
// cancelling the tool's work after an undo. Other events are ignored.
void EditWindow::laserEvent(int laserEventType)
{
    switch (laserEventType) {
    case RepaintCanvas:
        update();
        break;
    case ToolInputChanged:
        refreshTool();
        break;
    case ShapesTransformed:
    case TextOrLayerEdited:
    case ShapePropertiesChanged:
        shapesChanged();
        break;
    case UndoPerformed:
        cancelTool();
        break;
    default:
        break;
    }
}

// Timers other than the canvas's own go on to QWidget.
void EditWindow::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timer)
        tick();
    else
        QWidget::timerEvent(event);
}
