/*
 * Starts the delete-image choice from the preferences, when there are any, and on destruction
 * frees whatever paths are still listed.
 */
#include "ui/dialogs/tracedialogs.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/shapes/shape.h"

TraceImageDialog::TraceImageDialog(QWidget *parent, BitmapShape *bitmap)
    : LeastDialog(parent, tr("Trace Image")), m_bitmap(bitmap)
{
    if (const AppPrefs *prefs = appState().prefs)
        deleteImage = prefs->deleteAfterTrace;
}

TraceImageDialog::~TraceImageDialog()
{
    qDeleteAll(tracedPaths);
}
