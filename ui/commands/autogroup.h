#pragma once

// Auto Group: each outer closed shape is grouped with the shapes nested in
// it, within the selection when there is one, else over the whole document.

class CommandHost;

// One undo step for all the groups made, which end up selected; nothing is
// recorded when no shape holds another.
void autoGroupShapes(CommandHost &host);
