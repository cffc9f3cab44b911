/*
 * Gives generated layers their own palette entry and order number, lends out a pattern's shapes as
 * plain pointers, and holds the run options off during a test run. The guard saves each option in
 * its constructor and puts it back in its destructor, so it must live as long as the run.
 */
#include "ui/dialogs/testpatterns/testpattern.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "ui/dialogs/jobroadhost.h"

QList<Shape *> TestPattern::shapeList() const
{
    QList<Shape *> out;
    out.reserve(qsizetype(shapes.size()));
    for (const auto &shape : shapes)
        out << shape.get();
    return out;
}

void numberTestLayer(CutSetting &layer, int paletteIndex, int ordinal)
{
    auto *entry = new LayerPaletteEntry;
    entry->owned = true;
    entry->index = paletteIndex;
    entry->kind = 1;
    layer.setPaletteEntry(entry);
    layer.priority = ordinal;
}

// Without windowOptions the host is dropped here, so both constructor and destructor skip the
// window's switches.
RunOptionsGuard::RunOptionsGuard(JobRoadHost *host, bool windowOptions) : m_host(windowOptions ? host : nullptr)
{
    // The preferences are read before anything changes: the window's
    // Optimize switch writes the same preference.
    if (AppPrefs *p = appState().prefs) {
        m_simple = p->simpleMode;
        m_optimize = p->optimizeCuts;
        m_position = p->showLaserPosition;
    }
    if (m_host) {
        m_cutSelected = m_host->setCutSelected(false);
        m_swapped = m_host->swapOptimizeCuts(false);
    }
    if (AppPrefs *p = appState().prefs)
        p->simpleMode = p->optimizeCuts = p->showLaserPosition = false;
}

RunOptionsGuard::~RunOptionsGuard()
{
    // Looked up afresh, so preferences that are gone by now are skipped.
    if (AppPrefs *p = appState().prefs) {
        p->simpleMode = m_simple;
        p->optimizeCuts = m_optimize;
        p->showLaserPosition = m_position;
    }
    if (m_host) {
        // Last switched off, first restored.
        m_host->swapOptimizeCuts(m_swapped);
        m_host->setCutSelected(m_cutSelected);
    }
}
