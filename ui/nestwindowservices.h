#pragma once

// The main window's part of the nest command: the file-open dialog and the
// browser.

// Installs them behind the nest command's hooks (geometry/nest/nestservices.h).
void installNestWindowServices();
