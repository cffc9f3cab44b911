#pragma once

// The camera wizards' results on the machines that keep camera data of
// their own ("Faelite 2 / Core" and "Faelite Pro" on their card, "Orvix" on
// its board). The camera dock reads the machine's copy back into the device
// at every device change, so a wizard that stores only on the device has its
// result replaced by the machine's older one.

class Protocol;

// Writes the device's camera data through the active protocol when its name
// is one of the three families; nothing for any other protocol or none.
void writeCameraDataToMachine(Protocol *protocol);
