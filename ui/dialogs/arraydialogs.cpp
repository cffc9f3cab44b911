// The least circular-array dialog and its preview.

#include "ui/dialogs/arraydialogs.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/shapes/shape.h"
#include "model/undo/undohooks.h"

namespace {

ProjectDocument *document()
{
    return appState().document;
}

void removeAndDelete(QList<Shape *> &shapes)
{
    ProjectDocument *doc = document();
    // A shape leaves the document before it is deleted, so the document does not keep a pointer to
    // freed memory. Clearing the list afterwards makes a second call harmless.
    for (Shape *s : std::as_const(shapes)) {
        if (doc)
            doc->removeShape(s, true);
        delete s;
    }
    shapes.clear();
}

} // namespace

// ---- RadialArrayDialog ----

RadialArrayDialog::RadialArrayDialog(QWidget *parent)
    : LeastDialog(parent, tr("Circular Array")), m_originalSelection(currentSelection())
{
    setObjectName(QStringLiteral("RadialArrayDialog"));
}

RadialArrayDialog::~RadialArrayDialog() = default;

void RadialArrayDialog::preview(int count)
{
    // The earlier preview goes first, so calls replace one another instead of piling up; a count
    // of zero just clears it.
    removeResults();
    // A copy, so dropping the centre shape below leaves m_originalSelection whole for the next
    // preview.
    QList<Shape *> sources = m_originalSelection;
    const AppPrefs *prefs = appState().prefs;
    // A lone shape stays a source even with this preference on, or nothing would be copied. With
    // three shapes selected and a count of 4, the first two are copied 4 times, giving 8 results.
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

// Any result other than Rejected leaves the copies in the document and still listed in results().
void RadialArrayDialog::done(int result)
{
    // A cancel leaves the design as it was.
    if (result == QDialog::Rejected)
        removeResults();
    // The base call comes last, so the copies are already gone when it announces that the dialog
    // has finished.
    LeastDialog::done(result);
}

void RadialArrayDialog::removeResults()
{
    removeAndDelete(m_results);
}
