#pragma once

// The model objects of the program-wide state record, which the record's own
// floor cannot build: the layer-settings clipboard (a vector and an image
// layer), the two default layer settings, the current cut library and the
// undo history.

#include <memory>

class AppState;
class CutLibrary;
class CutSetting;
class UndoManager;

// Builds the objects and hands them to a record; when it goes it takes them
// back and nulls the record's pointers. A test's own record gets its objects
// the same way.
class AppStateObjects
{
public:
    explicit AppStateObjects(AppState &state);
    ~AppStateObjects();
    AppStateObjects(const AppStateObjects &) = delete;
    AppStateObjects &operator=(const AppStateObjects &) = delete;

private:
    AppState &m_state;
    std::unique_ptr<CutSetting> m_copiedVectorCut;
    std::unique_ptr<CutSetting> m_copiedImageCut;
    std::unique_ptr<CutSetting> m_defaultCutSetting;
    std::unique_ptr<CutSetting> m_defaultImgSetting;
    std::unique_ptr<CutLibrary> m_cutLibrary;
    std::unique_ptr<UndoManager> m_undoManager;
};

// Hands the program's record (appState()) its objects, once. They are built
// during static initialisation, before the entry runs, and go at static
// destruction before the record itself; calling this keeps them linked in
// (installLayerServices calls it).
void installAppStateObjects();
