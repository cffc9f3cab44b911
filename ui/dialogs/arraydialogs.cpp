// The least grid-array and circular-array dialogs and their previews.

#include "ui/dialogs/arraydialogs.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/shapes/arraybuilder.h"
#include "model/shapes/arrayshape.h"
#include "model/undo/undohooks.h"

namespace {

ProjectDocument *document()
{
    return appState().document;
}

void removeAndDelete(QList<Shape *> &shapes)
{
    ProjectDocument *doc = document();
    for (Shape *s : std::as_const(shapes)) {
        if (doc)
            doc->removeShape(s, true);
        delete s;
    }
    shapes.clear();
}

} // namespace

// ---- GridArrayDialog ----

GridArrayDialog::GridArrayDialog(QWidget *parent, int mode, ArrayShape *array)
    : LeastDialog(parent, tr("Grid Array")), m_editing(mode == Edit && array), m_edited(m_editing ? array : nullptr),
      m_originalSelection(currentSelection())
{
    setObjectName(QStringLiteral("GridArrayDialog"));
    if (m_editing) {
        m_preview = m_edited;
        m_saved = m_edited->settings;
        m_settings = m_edited->settings;
    }
}

// A preview still in the document belongs to it from then on: the window
// ends every dialog through its closing work before the document goes.
GridArrayDialog::~GridArrayDialog() = default;

const GridArraySettings &GridArrayDialog::currentSettings() const
{
    return m_preview ? m_preview->settings : m_settings;
}

void GridArrayDialog::preview(int cols, int rows)
{
    m_settings.numCols = cols;
    m_settings.numRows = rows;
    if (m_virtual) {
        if (!m_preview) {
            m_preview = new ArrayShape;
            m_preview->addSourceShapes(m_originalSelection);
            m_preview->claimSources();
            if (ProjectDocument *doc = document())
                doc->addShape(m_preview, true);
        }
        m_preview->settings.numCols = cols;
        m_preview->settings.numRows = rows;
        m_preview->regenerate(true);
        return;
    }
    removeCopies();
    // A helper array over the same sources lays the copies out; it claims
    // nothing, so the sources keep their own array.
    ArrayShape layout;
    for (Shape *s : m_editing ? m_edited->sourceShapes() : m_originalSelection)
        layout.addSourceShape(s, true, false);
    layout.settings.numCols = cols;
    layout.settings.numRows = rows;
    m_copies = layout.generatedShapes();
    if (ProjectDocument *doc = document())
        for (Shape *s : std::as_const(m_copies))
            doc->addShape(s, true);
}

void GridArrayDialog::forgetPreview(bool removeFromDocument)
{
    if (m_preview && removeFromDocument) {
        m_preview->releaseSources();
        if (ProjectDocument *doc = document())
            doc->removeShape(m_preview, true);
    }
    m_preview = nullptr;
}

void GridArrayDialog::removeAndDeletePreview()
{
    if (!m_preview || m_editing)
        return;
    ArrayShape *array = m_preview;
    forgetPreview(true);
    array->sources.clear();
    delete array;
}

void GridArrayDialog::clearPreview()
{
    if (m_virtual) {
        if (m_preview)
            ArrayBuilder::clearCopies(m_preview->settings);
        return;
    }
    removeCopies();
}

void GridArrayDialog::removeCopies()
{
    removeAndDelete(m_copies);
}

// ---- RadialArrayDialog ----

RadialArrayDialog::RadialArrayDialog(QWidget *parent)
    : LeastDialog(parent, tr("Circular Array")), m_originalSelection(currentSelection())
{
    setObjectName(QStringLiteral("RadialArrayDialog"));
}

RadialArrayDialog::~RadialArrayDialog() = default;

void RadialArrayDialog::preview(int count)
{
    removeResults();
    QList<Shape *> sources = m_originalSelection;
    const AppPrefs *prefs = appState().prefs;
    if (prefs && prefs->radialArrayUseLastAsCenter && sources.size() > 1)
        sources.removeLast();
    ProjectDocument *doc = document();
    for (int i = 0; i < count; ++i) {
        for (Shape *source : std::as_const(sources)) {
            Shape *copy = source->clone();
            m_results.append(copy);
            if (doc)
                doc->addShape(copy, true);
        }
    }
}

void RadialArrayDialog::done(int result)
{
    // A cancel leaves the design as it was.
    if (result == QDialog::Rejected)
        removeResults();
    LeastDialog::done(result);
}

void RadialArrayDialog::removeResults()
{
    removeAndDelete(m_results);
}
