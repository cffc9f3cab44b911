#pragma once

// Least forms of the Adjust Image and Copy Along Path dialogs, made and run
// through the dialog factory. Each holds the results its caller reads after
// acceptance, starting from the values it was opened with; the real dialogs
// (sliders with a live preview, the copy layout) replace them, under the
// same names, by the image and art dialogs' own work.

#include "ui/dialogs/dialogfactory.h"

#include <QList>
#include <QString>

class BitmapShape;
class Protocol;
class QCheckBox;
class Shape;

// Opened on one bitmap: its tone and sharpening and its layer's image
// settings, as they are now.
class AdjustImageDialog : public LeastDialog
{
    Q_OBJECT
public:
    AdjustImageDialog(QWidget *parent, Protocol *protocol, BitmapShape *bitmap);

    Protocol *protocol() const { return m_protocol; }
    BitmapShape *bitmap() const { return m_bitmap; }

    // The layer's image settings ("ditherMode", "dpi", the first
    // sub-layer's "interval", "negative", "cellsPerInch", "halftoneAngle",
    // "LinkPath").
    int imageMode = 0;
    float dpi = 0.0f;
    float interval = 0.0f;
    bool negative = false;
    float cellsPerInch = 0.0f;
    float halftoneAngle = 0.0f;
    QString linkPath;
    // The bitmap's own, as its indexed properties give them (contrast,
    // brightness and amount in percent).
    float gamma = 1.0f;
    float contrast = 0.0f;
    float brightness = 0.0f;
    int enhanceRadius = 0;
    float enhanceAmount = 0.0f;

private:
    Protocol *m_protocol;   // not owned
    BitmapShape *m_bitmap;  // not owned
};

// Copies of a source shape laid along a path.
class CopyAlongPathDialog : public LeastDialog
{
    Q_OBJECT
public:
    explicit CopyAlongPathDialog(QWidget *parent);
    // Frees the copies nobody took.
    ~CopyAlongPathDialog() override;

    void setShapes(Shape *source, Shape *path);
    Shape *source() const { return m_source; }
    Shape *path() const { return m_path; }

    // Owned by the dialog until the caller takes them (clears the list).
    QList<Shape *> copies;
    QCheckBox *cbSelectResults = nullptr;

private:
    Shape *m_source = nullptr; // not owned
    Shape *m_path = nullptr;   // not owned
};
