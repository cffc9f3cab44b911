#pragma once

// Least form of the Trace Image dialog, made and run through the dialog
// factory: given the bitmap, it answers the traced paths (in the picture's
// pixels, y growing with the row) and whether the image goes after the
// trace, a choice that starts from "DeleteAfterTrace". Replaced by the real
// dialog (its tracer settings and preview), under the same name, by the
// preferences and image dialogs' own work.

#include "ui/dialogs/dialogfactory.h"

#include <QList>

class BitmapShape;
class Shape;

class TraceImageDialog : public LeastDialog
{
    Q_OBJECT
public:
    TraceImageDialog(QWidget *parent, BitmapShape *bitmap);
    // Frees the paths nobody took.
    ~TraceImageDialog() override;

    BitmapShape *bitmap() const { return m_bitmap; }
    // Owned by the dialog until the caller takes them (clears the list).
    QList<Shape *> tracedPaths;
    bool deleteImage = false;

private:
    BitmapShape *m_bitmap; // not owned
};
