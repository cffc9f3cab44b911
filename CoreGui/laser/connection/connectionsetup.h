#pragma once

// Makes the connection a selected device talks through and sets it up for
// its type, with the ports its protocol names.

class Connection;
class LaserDevice;
class Protocol;

// The connection of the device's connection type (the caller owns it), or
// null for a type whose transport is not built. UDP takes the protocol's
// (local, remote) ports, TCP its one port for both ends, the bridge 5005;
// all three take the device's address (its "Info" text).
Connection *createDeviceConnection(const Protocol &protocol, const LaserDevice &device);
