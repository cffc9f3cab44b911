#pragma once

// Offset Shapes on the stored offset preferences: what the offset dialog's
// close runs, and what Ctrl+Offset repeats without a dialog.

#include <QList>

#include <atomic>
#include <cstdint>

class AppPrefs;
class Shape;
class UndoManager;

// What an offset is computed from: the stored "Offset..." preferences that
// shape the result (the three others only decide what happens to it).
struct OffsetChoice
{
    float distance = 5.0f;      // mm
    int direction = 0;          // 0 outward, 1 inward, 2 both
    int corners = 0;            // OffsetCornerStyle
    bool outerOnly = false;
    bool operator==(const OffsetChoice &) const = default;
};
OffsetChoice offsetChoiceOf(const AppPrefs &prefs);

// The offset results of shapes, new and the caller's; each null when
// nothing remains of it. quiet opens no dialog of the offsetter (a
// computation off the window's thread, over copies the caller owns); once
// cancel reads true the computation stops soon, with no results.
struct OffsetResults
{
    Shape *inward = nullptr;
    Shape *outward = nullptr;
    // As the command records them: the inward result first.
    QList<Shape *> inOrder() const;
};
OffsetResults offsetShapes(const QList<Shape *> &shapes, const OffsetChoice &choice, uint8_t fitArcs, bool quiet,
                           const std::atomic_bool *cancel = nullptr);

// Records results (taken over) as the step "Offset shapes" for the selection
// they were made from, as the stored preferences ask (originals deleted,
// results selected). False, and nothing recorded, for no results.
bool recordOffset(const QList<Shape *> &selectionNow, const QList<Shape *> &results, const AppPrefs &prefs,
                  UndoManager &undo);

// Offsets the selection by "OffsetDistance" with "OffsetCorners": outward,
// inward, or both (the inward result first), and records the one step
// "Offset shapes". The result joins the selection's array when every
// selected shape belongs to that one array, else the top level. Nothing
// produced records nothing; false then.
bool offsetSelection(const QList<Shape *> &selection, const AppPrefs &prefs, UndoManager &undo);
