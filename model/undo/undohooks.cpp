// The installed hooks, and their fallbacks where no main window is (tests):
// the bare selection, the state's palette index and no font note.

#include "model/undo/undohooks.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "model/shapes/fontentry.h"
#include "model/shapes/selection.h"
#include "model/shapes/shape.h"

#include <QSet>

namespace {

// The selection is held as a plain pointer and is not deleted here, so whoever installs it has to
// keep it alive or install null before it goes.
Selection *s_selection = nullptr;
SelectionNotifier s_notifier;
RecentFontRecorder s_fontRecorder;
PaletteIndexSetter s_paletteIndexSetter;

} // namespace

Selection *undoSelection()
{
    return s_selection;
}

void setUndoSelection(Selection *selection)
{
    s_selection = selection;
}

void setSelectionNotifier(SelectionNotifier notifier)
{
    s_notifier = std::move(notifier);
}

void setSelectionAndNotify(const QList<Shape *> &shapes)
{
    // An installed handler takes the whole job over: the lines below are then skipped, so setting
    // the selection and sending the event are left to it.
    if (s_notifier) {
        s_notifier(shapes);
        return;
    }
    if (s_selection)
        s_selection->setShapes(shapes);
    LaserEvent::send(TextOrLayerEdited);
}

QList<Shape *> currentSelection()
{
    // The list is returned by value, so a command that stores it keeps the selection as it was at
    // this moment.
    return s_selection ? s_selection->shapes : QList<Shape *>();
}

QList<Shape *> selectionInUserOrder(const QList<Shape *> &before, const QList<Shape *> &now,
                                    const QList<Shape *> &restored)
{
    // The wanted set decides what comes out, the three passes below decide the order. With before
    // A B C, now C D and restored B, the first pass gives B C, the second adds D and the third
    // finds B taken: B C D.
    const QSet<Shape *> wanted = QSet<Shape *>(now.cbegin(), now.cend()) + QSet<Shape *>(restored.cbegin(), restored.cend());
    QSet<Shape *> taken;
    QList<Shape *> out;
    out.reserve(wanted.size());
    auto take = [&](Shape *s) {
        // Nulls and repeats are dropped here, so each shape comes out once.
        if (s && wanted.contains(s) && !taken.contains(s)) {
            taken.insert(s);
            out.append(s);
        }
    };
    for (Shape *s : before)
        take(s);
    for (Shape *s : now)
        take(s);
    for (Shape *s : restored)
        take(s);
    return out;
}

void setRecentFontRecorder(RecentFontRecorder recorder)
{
    s_fontRecorder = std::move(recorder);
}

void recordRecentFont(const FontEntry &font)
{
    if (s_fontRecorder)
        s_fontRecorder(font);
}

void setPaletteIndexSetter(PaletteIndexSetter setter)
{
    s_paletteIndexSetter = std::move(setter);
}

void selectPaletteIndex(int index)
{
    if (s_paletteIndexSetter)
        s_paletteIndexSetter(index);
    else
        appState().currentLayerIndex = index;
}

void lightRefresh(Shape *shape)
{
    shape->flags.setCache(ShapeFlags::PathStaleMask);
    shape->markChanged();
    shape->notifyDependents();
}

void refreshShape(Shape *shape)
{
    shape->invalidate();
    lightRefresh(shape);
}
