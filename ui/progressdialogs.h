#pragma once

// Opens the progress dialogs that operations below the widget layer ask for.

// Installs the factory: modal dialogs over the main window, no help button.
void installProgressDialogs();
