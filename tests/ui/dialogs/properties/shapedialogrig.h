#pragma once

// The rig of the geometry dialogs: a real document and history, the window
// stood in for by the recording host (the selection, the repaint events),
// preferences of the test's own and the display units it sets.

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/projectdocument.h"
#include "model/shapes/groupshape.h"
#include "model/undo/undomanager.h"
#include "support/linepath.h"
#include "tests/fakes/recordingcanvashost.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QTest>

#include <memory>

struct ShapeDialogRig
{
    explicit ShapeDialogRig(int unitsMode = 0)
        : savedPrefs(appState().prefs), savedDocument(appState().document), savedUnits(appState().deviceUnits.mode)
    {
        appState().prefs = &prefs;
        appState().document = new ProjectDocument;
        appState().deviceUnits.setMode(unitsMode);
        appState().undoManager->clear();
        host = std::make_unique<RecordingCanvasHost>();
    }
    ~ShapeDialogRig()
    {
        // The history and the selection point at the document's shapes.
        appState().undoManager->clear();
        host.reset();
        delete appState().document;
        appState().document = savedDocument;
        appState().prefs = savedPrefs;
        appState().deviceUnits.setMode(savedUnits);
    }

    // A closed square with its lower-left corner at (x, y), in the document.
    PathShape *square(float x, float y, float size = 10.0f)
    {
        PathShape *p = linePath(nullptr, {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}}, true);
        appState().document->addShape(p, false);
        return p;
    }
    void select(const QList<Shape *> &shapes) { host->selectionList.shapes = shapes; }
    QList<Shape *> topLevel() const
    {
        QList<Shape *> out;
        for (Shape *s = appState().document->firstShape(); s; s = GroupShape::nextSibling(s))
            out.append(s);
        return out;
    }
    int undoDepth() const { return appState().undoManager->undoList.count; }
    // The user replaces the field's text, key by key.
    static void type(QAbstractSpinBox *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }

    // A click on the button's indicator, which takes it whatever its width.
    static void click(QAbstractButton *button)
    {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    }

    AppPrefs prefs;
    std::unique_ptr<RecordingCanvasHost> host;
    AppPrefs *savedPrefs;
    ProjectDocument *savedDocument;
    int savedUnits;
};
