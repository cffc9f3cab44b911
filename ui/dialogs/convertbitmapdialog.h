#pragma once

// Least form of the Convert to Bitmap dialog, made and run through the
// dialog factory: it takes the render settings and the source shapes,
// offers the render type and the resolution, and writes both back into the
// settings when accepted. Replaced by the real dialog (with its preview),
// under the same name, by the device list and array dialogs' own work.

#include "ui/dialogs/dialogfactory.h"

#include <QList>

class Shape;
struct ShapeBitmapRenderer;

class ConvertToBitmapDialog : public LeastDialog
{
    Q_OBJECT
public:
    static constexpr int MinimumDpi = 10;
    static constexpr int MaximumDpi = 2000;

    ConvertToBitmapDialog(QWidget *parent, ShapeBitmapRenderer *settings, const QList<Shape *> &sources);

    // On acceptance the render type and the resolution go into the settings.
    void done(int result) override;

    // The highest resolution at which the sources' area still renders in
    // full colour, within MinimumDpi and MaximumDpi.
    int maximumDpi() const { return m_maximumDpi; }
    const QList<Shape *> &sources() const { return m_sources; }

    // The choices: 0 Outlines, 1 Fill All, 2 Use Cut Settings, and the
    // resolution, preset from the settings.
    int renderType = 0;
    int dpi = 254;

private:
    ShapeBitmapRenderer *m_settings; // not owned
    QList<Shape *> m_sources;
    int m_maximumDpi = MaximumDpi;
};
