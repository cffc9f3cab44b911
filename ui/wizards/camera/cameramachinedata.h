#pragma once

// The camera data of the machines that keep their own ("Faelite 2 / Core"
// and "Faelite Pro" on their card, "Orvix" on its board). The camera dock
// reads the machine's copy back into the device at every device change and
// after every calibration, so whatever stores camera data on the device
// writes it to the machine first. A machine that does not take it keeps its
// older copy; the device then remembers that its own data is the newer, so
// that no reload brings the machine's older copy back over it.

class LaserDevice;
class Protocol;
class QWidget;

// Writes the device's camera data through the active protocol when its
// machine keeps camera data; nothing for any other protocol or none. When
// the machine does not take it the user is told (over parent) and the
// device keeps the data as the newer; a write the machine takes clears that.
// False only when the machine did not take it.
bool writeCameraDataToMachine(Protocol *protocol, QWidget *parent);

// Reads the machine's camera data into the protocol's device, unless the
// device holds newer data that the machine did not take. True when the
// machine's data was read.
bool readCameraDataFromMachine(Protocol *protocol);

// Whether the device holds camera data newer than its machine's.
bool machineHoldsOlderCameraData(const LaserDevice *device);
