#pragma once

// Exchanging user presets as JSON files (a map of preset name to preset),
// shared by every kind of preset: the chooser of names, the file dialog
// starting in the last export folder, and the file itself.

#include <QString>
#include <QVariantMap>

class QWidget;

struct PresetFileKind
{
    QString filter;    // the file dialog's filter
    QString extension; // given to a saved name without one
};

// Asks which presets to write (the current one ticked) and where, and writes
// them; a failed write says so and keeps the old file.
void exportPresetsToFile(QWidget *parent, const QString &title, const QVariantMap &presets, const QString &current,
                         const PresetFileKind &kind);

// Asks for a file and, when it holds two or more, which presets to take; a
// name already stored gets a dated name, so an import never replaces a
// stored preset. Returns whether any preset was taken into presets.
bool importPresetsFromFile(QWidget *parent, const QString &title, QVariantMap &presets, const PresetFileKind &kind);

// A user presets file that is there but did not read as presets is moved
// aside under a name of its own before the first save over it, so that save
// loses none of it. False, with a box titled "Error saving presets", when it
// could not be moved; true when it was, or when there is no file.
bool keepUnreadablePresetsAside(QWidget *parent, const QString &path);
