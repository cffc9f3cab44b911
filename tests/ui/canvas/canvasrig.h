#pragma once

// A canvas on screen (offscreen) over a fresh document and preferences, with
// the recording window, and a 400 x 300 mm workspace shown at 1 pixel per
// millimetre: design (x, y) is widget pixel (x, 300 - y).

#include "fakes/recordingcanvashost.h"
#include "support/qtprinters.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutsetting.h"
#include "model/shapes/pathshape.h"
#include "model/undo/undomanager.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/uitool.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

#include <memory>
#include <vector>

// Rectangles equal within tol on every field, with both shown on failure.
inline ::testing::AssertionResult nearRect(const Rect2 &a, const Rect2 &b, float tol = 0.05f)
{
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.width - b.width) <= tol
        && std::fabs(a.height - b.height) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.width << ", " << a.height
                                         << ") is not (" << b.x << ", " << b.y << ", " << b.width << ", "
                                         << b.height << ")";
}

class CanvasRig
{
public:
    explicit CanvasRig(int width = 400, int height = 300)
        : savedPrefs(appState().prefs), savedDocument(appState().document),
          savedArea(appState().workspace.activeSize)
    {
        appState().prefs = &prefs;
        appState().document = new ProjectDocument;
        appState().workspace.activeSize = Point2(400, 300);
        appState().undoManager->clear();
        canvas.resize(width, height);
        canvas.show();
        host = std::make_unique<RecordingCanvasHost>(&canvas);
        showAtOnePixelPerMm();
    }
    ~CanvasRig()
    {
        canvas.setTool(0);
        appState().undoManager->clear();
        host.reset();
        delete appState().document;
        appState().document = savedDocument;
        appState().prefs = savedPrefs;
        appState().workspace.activeSize = savedArea;
    }

    void showAtOnePixelPerMm()
    {
        canvas.zoom = 1.0f;
        canvas.viewCenter = Point2(200, 150);
        canvas.updateTransform();
    }
    // A workspace of the widget's own size, shown whole at 1 pixel per mm.
    void useWorkspaceOfWidgetSize()
    {
        appState().workspace.activeSize = Point2(float(canvas.width()), float(canvas.height()));
        canvas.zoom = 1.0f;
        canvas.viewCenter = Point2(canvas.width() / 2.0f, canvas.height() / 2.0f);
        canvas.updateTransform();
    }

    // A layer of the given colour and sub-layer kinds, owned by the rig.
    CutSetting *layer(const QColor &colour, std::initializer_list<int> types = {CutType_Line})
    {
        auto l = std::make_unique<CutSetting>();
        l->paletteEntry->color = colour;
        l->subLayers.clear();
        for (int t : types) {
            CutSubLayer s;
            s.type = t;
            l->subLayers.append(s);
        }
        layers.push_back(std::move(l));
        return layers.back().get();
    }

    // A closed rectangle path in design millimetres, added to the document.
    PathShape *rect(float x, float y, float w, float h, CutSetting *onLayer = nullptr)
    {
        auto *p = new PathShape;
        p->verts.append(Vert(x, y));
        p->verts.append(Vert(x + w, y));
        p->verts.append(Vert(x + w, y + h));
        p->verts.append(Vert(x, y + h));
        for (int i = 0; i < 4; ++i)
            p->prims.append(Prim(Prim::Line, i, (i + 1) % 4));
        p->layer = onLayer ? onLayer : defaultLayer();
        p->invalidate();
        appState().document->addShape(p, false);
        return p;
    }
    // An open line from a to b, added to the document.
    PathShape *line(const Point2 &a, const Point2 &b, CutSetting *onLayer = nullptr)
    {
        auto *p = new PathShape;
        p->verts.append(Vert(a.x, a.y));
        p->verts.append(Vert(b.x, b.y));
        p->prims.append(Prim(Prim::Line, 0, 1));
        p->layer = onLayer ? onLayer : defaultLayer();
        p->invalidate();
        appState().document->addShape(p, false);
        return p;
    }

    CutSetting *defaultLayer()
    {
        if (!m_default)
            m_default = layer(QColor(0, 0, 255));
        return m_default;
    }

    // The widget pixel of a design point.
    QPoint px(const Point2 &p) const
    {
        const QPointF q = canvas.viewTransform.map(QPointF(p.x, p.y));
        return QPoint(qRound(q.x()), qRound(q.y()));
    }

    void press(const Point2 &p, Qt::KeyboardModifiers mods = {})
    {
        QTest::mousePress(&canvas, Qt::LeftButton, mods, px(p));
    }
    void moveTo(const Point2 &p, Qt::KeyboardModifiers mods = {}) { moveToPixel(px(p), mods); }
    // As the pointer sends it (a spontaneous event), so the application
    // reads these modifiers; QTest's own move forgets them without a button.
    void moveToPixel(const QPoint &at, Qt::KeyboardModifiers mods = {})
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(at), canvas.mapToGlobal(QPointF(at)), Qt::NoButton,
                      QTestPrivate::qtestMouseButtons, mods);
        QSpontaneKeyEvent::setSpontaneous(&e);
        qApp->notify(&canvas, &e);
    }
    void release(const Point2 &p, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseRelease(&canvas, Qt::LeftButton, mods, px(p));
    }
    // Press, a few moves and release: a drag as the pointer makes it.
    void drag(const Point2 &from, const Point2 &to, Qt::KeyboardModifiers mods = {}, int steps = 4)
    {
        press(from, mods);
        for (int i = 1; i <= steps; ++i)
            moveTo(from + (to - from) * (float(i) / float(steps)), mods);
        release(to, mods);
    }

    int undoCount() const { return appState().undoManager->undoList.count; }
    UndoNode *newestUndo() const { return static_cast<UndoNode *>(appState().undoManager->undoList.head); }

    AppPrefs prefs;
    EditWindow canvas;
    std::unique_ptr<RecordingCanvasHost> host;
    std::vector<std::unique_ptr<CutSetting>> layers;

private:
    AppPrefs *savedPrefs;
    ProjectDocument *savedDocument;
    Point2 savedArea;
    CutSetting *m_default = nullptr;
};
