#pragma once

#include "app/core/appstate.h"
#include "app/core/workspace.h"

// The work area for one scope: whatever a test or the window's devices set
// goes back to what it was (the program keeps one for its whole run, and
// pictures, placements and fits read it).
struct ScopedWorkspace
{
    ScopedWorkspace() : before(appState().workspace) {}
    ~ScopedWorkspace() { appState().workspace = before; }
    ScopedWorkspace(const ScopedWorkspace &) = delete;
    ScopedWorkspace &operator=(const ScopedWorkspace &) = delete;
    Workspace before;
};
