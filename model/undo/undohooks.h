#pragma once

// Hooks the commands call into the main window, which sits above the model
// (its selection, palette index and recent fonts), and the shape refreshes.

#include <QList>

#include <functional>

class FontEntry;
class Selection;
class Shape;

// The main window installs the hooks at start-up; tests install their own.

// The main window's selection (normal mode); null until installed.
Selection *undoSelection();
void setUndoSelection(Selection *selection);

// Replaces the whole selection (repeats kept, nulls skipped) and sends 1013.
// Without an installed handler the installed selection is set and 1013 sent.
using SelectionNotifier = std::function<void(const QList<Shape *> &)>;
void setSelectionNotifier(SelectionNotifier notifier);
void setSelectionAndNotify(const QList<Shape *> &shapes);
// The current selection list (empty without one).
QList<Shape *> currentSelection();
// The selection `now` with the shapes of `restored` back where `before` held
// them: Undo hands the selection back in the user's order, which Align (its
// reference) and Subtract (its cutter) read. What `before` does not hold
// follows in its own order.
QList<Shape *> selectionInUserOrder(const QList<Shape *> &before, const QList<Shape *> &now,
                                    const QList<Shape *> &restored);

// Remembers a font just chosen for text; nothing happens until installed.
using RecentFontRecorder = std::function<void(FontEntry)>;
void setRecentFontRecorder(RecentFontRecorder recorder);
void recordRecentFont(const FontEntry &font);

// Makes a palette index current (the main window moves the palette tool
// bar's check mark). Without an installed handler only the state's current
// index changes.
using PaletteIndexSetter = std::function<void(int)>;
void setPaletteIndexSetter(PaletteIndexSetter setter);
void selectPaletteIndex(int index);

// Light refresh: the generated outline is stale, the shape and its layer are
// changed, dependents are told.
void lightRefresh(Shape *shape);
// A full refresh (invalidate) followed by a light one.
void refreshShape(Shape *shape);
