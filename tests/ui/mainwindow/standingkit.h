#pragma once

// What the tests of shapes standing without a step share: the design as
// the project writer writes it, the two things nothing may break at any
// step (each layer counts its shapes, each selected shape is in the
// design), and the history undone to its start and redone through the
// window's own Undo and Redo.

#include "app/core/appstate.h"
#include "model/document/projectdocument.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/shape.h"
#include "model/undo/undomanager.h"
#include "tests/support/layerusecheck.h"
#include "ui/mainwindow/mainwindow.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <string>

// The open design as Save writes it (a .vtrn2 file, its shared lists
// numbered afresh), whole; the document keeps its own format and name.
inline QByteArray designBytes()
{
    ProjectDocument *doc = appState().document;
    if (!doc)
        return {};
    const int32_t format = doc->formatVersion;
    const QString name = doc->deviceName;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    doc->save(&buffer, 1, name);
    doc->formatVersion = format;
    doc->deviceName = name;
    return buffer.data();
}

// A captured bed as the camera hands it over: a dark box on white, on the
// first image layer; the caller owns it.
inline BitmapShape *capturedBed()
{
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 6; y < 18; ++y)
        for (int x = 8; x < 24; ++x)
            picture.setPixel(x, y, qRgb(0, 0, 0));
    auto *capture = new BitmapShape;
    capture->setImage(picture, true, false, false);
    capture->layer = appState().defaultImageCuts.at(0);
    return capture;
}

// The first line where two written designs part, with its number and the
// shape it belongs to (both cut short); empty when they are the same.
inline std::string firstDifference(const QByteArray &a, const QByteArray &b)
{
    const QList<QByteArray> left = a.split('\n');
    const QList<QByteArray> right = b.split('\n');
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const QByteArray l = left.value(i), r = right.value(i);
        if (l == r)
            continue;
        QByteArray shape;
        for (qsizetype j = i; j >= 0 && shape.isEmpty(); --j) {
            if (left.value(j).contains("<Shape"))
                shape = left.value(j).trimmed().left(160);
        }
        return "line " + std::to_string(i + 1) + " in " + shape.toStdString() + ": " +
               l.trimmed().left(120).toStdString() + " | " + r.trimmed().left(120).toStdString();
    }
    return {};
}

// Empty while every layer counts its shapes and every selected shape is in
// the design (at any depth); else what is wrong, a line each.
inline std::string heldShapeFaults(MainWindow &window)
{
    std::string out = layerUseMismatches();
    const ProjectDocument *doc = appState().document;
    for (const Shape *s : window.selection().shapes) {
        const Shape *top = s;
        while (top && top->parent)
            top = top->parent;
        if (!doc || !doc->containsShape(top))
            out += "a selected shape is not in the design\n";
    }
    return out;
}

// Undo until nothing is left (at most `bound` entries), then Redo as many,
// through the window's actions as a user would, the faults checked after
// each; the first fault found, with the step, or empty. Nothing may refuse
// the moves (no tool or dialog holds a preview).
inline std::string undoAllAndRedo(MainWindow &window, QAction *undoAction, QAction *redoAction, int bound = 400)
{
    UndoManager &undo = *appState().undoManager;
    int undone = 0;
    for (; undo.canUndo() && undone < bound; ++undone) {
        const int before = undo.undoList.count;
        undoAction->setEnabled(true);
        undoAction->trigger();
        QCoreApplication::processEvents();
        if (undo.undoList.count == before)
            return "undo " + std::to_string(undone + 1) + " was refused";
        if (const std::string f = heldShapeFaults(window); !f.empty())
            return "after undo " + std::to_string(undone + 1) + ": " + f;
    }
    for (int redone = 0; undo.canRedo() && redone < undone; ++redone) {
        redoAction->setEnabled(true);
        redoAction->trigger();
        QCoreApplication::processEvents();
        if (const std::string f = heldShapeFaults(window); !f.empty())
            return "after redo " + std::to_string(redone + 1) + ": " + f;
    }
    return {};
}
