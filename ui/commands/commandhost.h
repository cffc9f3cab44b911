#pragma once

// What the design commands need of the window that runs them, so that they
// are tested with a fake host and include nothing of the window.

class CommandHost
{
public:
    virtual ~CommandHost() = default;

    // ---- arrange commands ----

    // ---- selection, grouping, path, cut and clean-up commands ----

    // ---- image commands and the dialogs they open ----
};
