// The auto-save timer, the rotary and cylinder switches, the recent font,
// the variable-text serial and the galvo frame's shapes.

#include "ui/mainwindow/mainwindow.h"

#include "CoreGui/laser/protocol.h"
#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/arrayshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/variabletext.h"
#include "ui/docks/variabletextwidget.h"
#include "ui/layerlistpanel.h"

#include <QDateTime>
#include <QTimer>

// These services work on state shared through appState(): a repeating timer paces auto-save, two
// tests decide whether machine switches belong on the main window, a chosen font is held until a
// delay ends, and a serial is stepped for documents with variable text. The frame part breaks a
// shape down to its leaves, expands a top-level array into copies, and filters them by layer and
// area. The current time is read through the pointer below, so another clock can be put in its
// place.
qint64 (*MainWindow::wallClockMs)() = [] { return QDateTime::currentMSecsSinceEpoch(); };

void MainWindow::startAutoSaveTimer()
{
    const AppPrefs *prefs = appState().prefs;
    // A running timer is left alone, so later edits neither restart the tick nor move
    // m_autoSaveStart.
    if (m_autoSaveTimerId != 0 || !prefs || prefs->autoSaveSeconds <= 0)
        return;
    m_autoSaveTimerId = startTimer(kAutoSaveTickMs, Qt::CoarseTimer);
    m_autoSaveStart = wallClockMs() / 1000; // whole seconds, cut toward zero
}

void MainWindow::stopAutoSaveTimer()
{
    if (m_autoSaveTimerId == 0)
        return;
    killTimer(m_autoSaveTimerId);
    // Zero stands for no timer, and startAutoSaveTimer() begins a new one only when it finds zero.
    m_autoSaveTimerId = 0;
}

bool MainWindow::showCylinderCorrectionOnMain()
{
    const AppState &state = appState();
    return state.prefs && state.prefs->showCylinderCorrectionOnMain && !state.prefs->simpleMode
           && state.protocol && state.protocol->supportsCylinderCorrection();
}

bool MainWindow::showRotaryOnMain()
{
    const AppState &state = appState();
    return state.prefs && state.prefs->showRotaryOnMain && !state.prefs->simpleMode && state.protocol
           && state.protocol->supportsRotary();
}

void MainWindow::recordRecentFont(const FontEntry &font)
{
    // Only the last font chosen before the timer runs out is kept.
    m_recentFont = font;
    // Starting a running QTimer begins its delay again, so quick choices in a row end in one
    // timeout.
    if (m_recentFontTimer)
        m_recentFontTimer->start(kRecentFontDelayMs);
}

bool MainWindow::advanceVariableText()
{
    const ProjectDocument *document = appState().document;
    const bool uses = document && document->hasVariableTextShapes();
    VariableText &text = variableText();
    if (uses && text.autoAdvance) {
        text.advanceSerial();
        if (m_variableTextDock)
            m_variableTextDock->refresh();
    }
    // Tells whether the document has variable text, not whether the serial moved: with autoAdvance
    // off it is still true.
    return uses;
}

namespace {

// Output layers, and tool layers whose frame switch is on, are framed; so
// is a shape without a layer.
bool framesShape(const Shape *shape)
{
    const CutSetting *layer = shape->layer;
    return !layer || layer->doOutput || (firstType(layer) == CutType_Tool && layer->frame);
}

void collectFrameLeaves(Shape *shape, const Rect2 &area, bool arrayCopy, QList<Shape *> &out,
                        QSet<Shape *> &arrays, bool &outside)
{
    if (shape->type() == ShapeType::Group) {
        auto *group = static_cast<GroupShape *>(shape);
        for (Shape *child = group->firstChild(); child; child = GroupShape::nextSibling(child))
            collectFrameLeaves(child, area, arrayCopy, out, arrays, outside);
        return;
    }
    if (!framesShape(shape))
        return;
    if (!area.contains(shape->bounds())) {
        // Raised but never lowered here, so the caller has to start it at false; the walk goes on
        // with the other leaves.
        outside = true;
        return;
    }
    out.append(shape);
    if (arrayCopy)
        arrays.insert(shape);
}

} // namespace

void MainWindow::collectGalvoFrameShapes(Shape *shape, const Rect2 &area, QList<Shape *> &out, QSet<Shape *> &arrays,
                                         QList<Shape *> &temporaries, bool &outside)
{
    if (!shape)
        return;
    if (shape->type() != ShapeType::VirtualArray) {
        collectFrameLeaves(shape, area, false, out, arrays, outside);
        return;
    }
    // The copies are new shapes; the caller frees them with the list.
    const QList<Shape *> copies = static_cast<ArrayShape *>(shape)->generatedShapes();
    // Taken before the filter runs, so copies left out of the frame are freed too; out and arrays
    // may point at them and must not be used after that.
    temporaries.append(copies);
    for (Shape *copy : copies)
        collectFrameLeaves(copy, area, true, out, arrays, outside);
}
