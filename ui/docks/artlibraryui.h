#pragma once

// What the art library asks of the user and of the design import, answered
// by the widget layer: the import through the window's file-to-shape road,
// the name-conflict box and the new-name prompt.

// Installs the answers for the program's run (the program's main does so
// beside the protocols' dialogs; tests may as well).
void installArtLibraryUi();
