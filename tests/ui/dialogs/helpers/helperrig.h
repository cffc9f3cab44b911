#pragma once

// The helper dialogs' window: the recording host running the real align and
// boolean commands over a fresh document, preferences and history, so a
// test can count and undo the steps a dialog leaves.

#include "fakes/recordingcanvashost.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/shapes/pathshape.h"
#include "model/undo/undomanager.h"

#include <QTest>
#include <QTimerEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Rectangles equal within tol on every field, with both shown on failure.
inline ::testing::AssertionResult nearRect(const Rect2 &a, const Rect2 &b, float tol = 0.01f)
{
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.width - b.width) <= tol
        && std::fabs(a.height - b.height) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.width << ", " << a.height
                                         << ") is not (" << b.x << ", " << b.y << ", " << b.width << ", "
                                         << b.height << ")";
}

struct HelperRig
{
    HelperRig() : savedPrefs(appState().prefs), savedDocument(appState().document)
    {
        appState().prefs = &prefs;
        appState().document = new ProjectDocument;
        appState().undoManager->clear();
        host.runCommands = true;
    }
    ~HelperRig()
    {
        appState().undoManager->clear();
        host.selectionList.clear();
        delete appState().document;
        appState().document = savedDocument;
        appState().prefs = savedPrefs;
    }

    // A closed or open path through the points, in the document.
    PathShape *path(const std::vector<Point2> &points, bool closed)
    {
        auto *p = new PathShape;
        for (const Point2 &pt : points)
            p->verts.append(Vert(pt.x, pt.y));
        const int n = int(points.size());
        for (int i = 0; i + 1 < n; ++i)
            p->prims.append(Prim(Prim::Line, i, i + 1));
        if (closed)
            p->prims.append(Prim(Prim::Line, n - 1, 0));
        appState().document->addShape(p, false);
        return p;
    }
    PathShape *rect(float x, float y, float w, float h)
    {
        return path({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, true);
    }
    void select(const QList<Shape *> &shapes) { host.selectionList.setShapes(shapes); }
    static int depth() { return appState().undoManager->undoList.count; }
    static QString newestName() { return appState().undoManager->undoName(); }
    static bool inDocument(const Shape *s) { return appState().document->containsShape(s); }
    static QList<Shape *> shapes() { return appState().document->topLevelShapes(); }

    // The pointer rests on the button until its hover timer fires.
    template <class Button>
    static void hover(Button *button)
    {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(button, &enter);
        QTimerEvent fired(button->hoverTimerId());
        QCoreApplication::sendEvent(button, &fired);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(button, &leave);
    }

    AppPrefs prefs;
    AppPrefs *savedPrefs;
    ProjectDocument *savedDocument;
    RecordingCanvasHost host;
};
