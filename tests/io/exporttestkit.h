#pragma once

// Shared set-up of the exporters' tests: the device mirror flags for one
// test, an export into memory, and the leaves of an imported tree.

#include "app/core/appstate.h"
#include "io/translator.h"
#include "model/document/appprefs.h"
#include "model/shapes/groupshape.h"

#include <QBuffer>
#include <QByteArray>
#include <QList>

// The preferences' mirror flags for one test.
struct ScopedMirror
{
    AppPrefs prefs;
    AppPrefs *saved;
    ScopedMirror(bool x, bool y) : saved(appState().prefs)
    {
        prefs.mirrorX = x;
        prefs.mirrorY = y;
        appState().prefs = &prefs;
    }
    ~ScopedMirror() { appState().prefs = saved; }
    ScopedMirror(const ScopedMirror &) = delete;
    ScopedMirror &operator=(const ScopedMirror &) = delete;
};

inline QByteArray exportShapes(Translator &translator, QList<Shape *> shapes, bool *ok = nullptr)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const bool result = translator.exportFile(shapes, &buffer);
    if (ok)
        *ok = result;
    return buffer.data();
}

// Every shape below the groups, depth first.
inline void collectLeaves(Shape *shape, QList<Shape *> &out)
{
    if (shape->type() != ShapeType::Group) {
        out.append(shape);
        return;
    }
    for (Shape *c = static_cast<GroupShape *>(shape)->firstChild(); c; c = GroupShape::nextSibling(c))
        collectLeaves(c, out);
}
