#pragma once

// Project files are tied to the program by the .desktop file and the
// shared-mime-info entry that installing the program puts in place; there is
// nothing to write per user at start-up.
void registerFileAssociations();
