// Builds the program-wide state record, including the model objects it owns;
// the record's header only names their classes.
#include "app/core/appstate.h"

#include "model/layers/cutsetting.h"
#include "model/undo/undomanager.h"

AppState::AppState()
    : copiedVectorCut(std::make_unique<CutSetting>()),
      copiedImageCut(std::make_unique<CutSetting>()),
      undoManager(std::make_unique<UndoManager>())
{
}

// Members go in reverse order: the undo history (and the commands it holds)
// before the clipboard settings.
AppState::~AppState() = default;

AppState &appState()
{
    // Built on first use so that other static objects may reach it safely.
    static AppState state;
    return state;
}

namespace {
// Make sure the record exists before the entry runs.
[[maybe_unused]] AppState &s_builtBeforeEntry = appState();
} // namespace
