#pragma once

// A seeded random user of the main window. Each step is one thing a user
// does: an enabled command of the form, a tool with a drag or a click, a
// palette button, the layer list, the docks (Art Library, Shape Properties,
// the text bar, the camera's Trace), keys typed into a text, a modeless
// tool dialog opened and left open or answered, Undo and Redo, a save and
// the file opened again. After every step each layer counts its shapes and
// each selected shape is in the design; every `roundTripEvery` steps the
// design is written, the history undone to its start and redone, and the
// design written again must match the first byte for byte.
//
// The same seed plays the same steps on the same program, so a run that
// finds a fault is replayed by its seed (see mainwindow_randomuser_test.cpp
// for the environment variables).

#include "app/core/point2.h"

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

private:
    int pick(int n);
    // One of the named actions that is enabled now, or null.
    template <size_t N>
    QAction *pickEnabled(const std::array<const char *, N> &names);
    bool chance(int percent);
    Point2 somewhereOnThePage();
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
    void saveAndReopen();

    MainWindow &m_window;
    std::mt19937 m_random;
    QString m_folder;
    QString m_library;
    QString m_lastSaved;
    std::string m_history; // the last round trip's, oldest entry first
    int m_saves = 0;
};
