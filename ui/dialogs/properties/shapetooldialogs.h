#pragma once

// Least forms of the offset and slot-resizer tool dialogs, made through the
// dialog factory: the state and accessors the main window reads, no
// controls yet. The object property dialogs' own work replaces each, under
// the same name, with its fields and live preview.

#include "geometry/slots/selectiontree.h"
#include "ui/dialogs/dialogfactory.h"

#include <QList>

class AppPrefs;
class Shape;

// Offset Shapes' options, shown from the preferences. The distance is in
// the unit the entry shows: inches while the display units are inches.
class OffsetDialog : public LeastDialog
{
    Q_OBJECT
public:
    explicit OffsetDialog(QWidget *parent = nullptr);

    // The dialog's state into the offset preferences, the distance in
    // millimetres.
    void writePreferences(AppPrefs &prefs) const;

    float distance = 5.0f;
    bool distanceInInches = false;
    int direction = 0; // 0 outward, 1 inward, 2 both
    int corners = 0;   // 0 round, 1 square, 2 mitred
    bool outerOnly = false;
    bool selectOutput = false;
    bool deleteOriginals = false;
    bool optimizeOutput = false;
};

// Resize Slots: finds the slots and tabs of the selection at the old
// material thickness and resizes them to the new one. The slot-resizer tool
// draws from the parameter block while the dialog lives.
class SlotResizerDialog : public LeastDialog
{
    Q_OBJECT
public:
    explicit SlotResizerDialog(QWidget *parent = nullptr);

    void setSelection(const QList<Shape *> &shapes);
    SelectionTree *parameters() { return &m_parameters; }
    // The resizing on accept belongs to the dialog's owner; the least form
    // changes nothing.
    void applyResult();

private:
    SelectionTree m_parameters;
};
