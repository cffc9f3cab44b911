// Builds the model objects of the program-wide state record and hands them in;
// the record's header only names their classes.
#include "app/program/appstate_build.h"

#include "app/core/appstate.h"
#include "model/layers/cutlibrary.h"
#include "model/layers/cutsetting.h"
#include "model/undo/undomanager.h"

AppStateObjects::AppStateObjects(AppState &state)
    : m_state(state),
      m_copiedVectorCut(std::make_unique<CutSetting>()),
      m_copiedImageCut(std::make_unique<CutSetting>()),
      m_defaultCutSetting(std::make_unique<CutSetting>()),
      m_defaultImgSetting(std::make_unique<CutSetting>()),
      m_cutLibrary(std::make_unique<CutLibrary>()),
      m_undoManager(std::make_unique<UndoManager>())
{
    state.copiedVectorCut = m_copiedVectorCut.get();
    state.copiedImageCut = m_copiedImageCut.get();
    // The image default is an image layer from the start, as a read of the
    // preferences makes it, so a fresh record reads back as it was written.
    m_defaultImgSetting->subLayers.first().type = CutType_Image;
    state.defaultCutSetting = m_defaultCutSetting.get();
    state.defaultImgSetting = m_defaultImgSetting.get();
    state.cutLibrary = m_cutLibrary.get();
    state.undoManager = m_undoManager.get();
}

// The undo history (and the commands it holds) goes before the library and
// the clipboard settings; layers may point into the library.
AppStateObjects::~AppStateObjects()
{
    m_undoManager.reset();
    m_state.undoManager = nullptr;
    m_state.cutLibrary = nullptr;
    m_cutLibrary.reset();
    m_state.defaultImgSetting = nullptr;
    m_defaultImgSetting.reset();
    m_state.defaultCutSetting = nullptr;
    m_defaultCutSetting.reset();
    m_copiedImageCut.reset();
    m_state.copiedImageCut = nullptr;
    m_copiedVectorCut.reset();
    m_state.copiedVectorCut = nullptr;
}

void installAppStateObjects()
{
    // Built after the record, so static destruction takes them first.
    static AppStateObjects objects(appState());
}

namespace {
// Make sure the objects exist before the entry runs.
[[maybe_unused]] const bool s_builtBeforeEntry = (installAppStateObjects(), true);
} // namespace
