#pragma once

// A seeded random user of the main window. Each step is one thing a user
// does: an enabled command of the form, a tool with a drag or a click on
// the page (often on a shape), a palette button, the layer list and its
// editor, the docks (Art Library, Shape Properties, the text bar, the
// camera's Trace), keys typed into a text, the Text tool chosen over a
// selected text, a modeless tool dialog opened and left open or answered,
// Undo and Redo (also with the button held on the canvas), a device
// switch, Import, New, a save and the file opened again. Between steps the
// events run in a real loop, so that closed dialogs are deleted as the
// program deletes them. After every step each layer counts its shapes,
// each selected shape is in the design, and each press landed on the
// canvas; every `roundTripEvery` steps the design is written, the history
// undone to its start and redone, and the design written again must match
// the first byte for byte.
//
// The same seed plays the same steps on the same program, so a run that
// finds a fault is replayed by its seed (see mainwindow_randomuser_test.cpp
// for the environment variables).

#include "app/core/point2.h"

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <string>

class MainWindow;
class QAction;

class RandomUser
{
public:
    // Files the user saves and opens go into `folder`.
    RandomUser(MainWindow &window, std::uint32_t seed, const QString &folder);
    ~RandomUser();
    RandomUser(const RandomUser &) = delete;
    RandomUser &operator=(const RandomUser &) = delete;

    // Plays at most `steps` steps; empty when none found a fault, else the
    // fault with the step that found it and the steps before it.
    std::string play(int steps);

    int roundTripEvery = 20;
    // Each step's name, in order.
    QStringList log;
    // Presses and drags on the canvas, and the drags of a drawing tool that
    // added a shape.
    int canvasSteps = 0;
    int drawingDrags = 0;

private:
    int pick(int n);
    // One of the named actions that is enabled now, or null.
    template <size_t N>
    QAction *pickEnabled(const std::array<const char *, N> &names);
    bool chance(int percent);
    Point2 somewhereOnThePage();
    // p held to the page.
    Point2 onThePage(const Point2 &p) const;
    // A corner or the centre of a shape of the design, else the page.
    Point2 somewhereOnAShape();
    // The canvas pixel of a page point; a page zoomed away is brought back
    // first, as a user would, and a pixel still off the canvas is a fault.
    QPoint onCanvas(const Point2 &p);
    void step();
    std::string checkAfterStep();
    std::string roundTrip();

    void formCommand();
    void toolDrag();
    void canvasClick();
    void typeKeys();
    void paletteButton();
    void layerList();
    void artLibrary();
    void shapeProperties();
    void textBar();
    void cameraTrace();
    void toolDialog();
    void undoOrRedo();
    void heldButtonHistory();
    void textToolOverSelection();
    void switchDevice();
    void layerEditor();
    void importFile();
    void newProject();
    void saveAndReopen();

    MainWindow &m_window;
    std::mt19937 m_random;
    QString m_folder;
    QString m_library;
    QString m_lastSaved;
    QString m_import;
    std::string m_history; // the last round trip's, oldest entry first
    std::string m_offCanvas; // the first press that missed the canvas
    QList<QPointer<QDialog>> m_closedDialogs; // closed tool dialogs the last check saw
    int m_saves = 0;
};
