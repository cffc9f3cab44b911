#pragma once

// The program's default layer lists and the current machine's own layers:
// a new or loaded project starts from the layers the machine keeps, and a
// JCZ fiber machine keeps the layers last used with it.

// With "LoadDefaultCutLayers" on: every colour layer of both lists becomes
// the current device's "DefaultCutList" layer of its palette index, or a
// default layer named "C%02d" when the device has none (tool layers stay).
// Off: restoreDeviceLayers. Tells the main window (LayersChanged) unless
// there is no device.
void applyDeviceDefaultLayers();
// A "JCZFiber" device with a "CutList" gives back its layers by palette
// index; otherwise prefs.ini is read once more for what reading it sets
// beside the record. Tells the main window (LayersChanged); nothing
// without a device.
void restoreDeviceLayers();
// With "LoadDefaultCutLayers" off, a "JCZFiber" device keeps copies of the
// palette layers as its "CutList". With notify the main window hears that
// the device changed (whatever its type).
void storeLayersInDevice(bool notify);
