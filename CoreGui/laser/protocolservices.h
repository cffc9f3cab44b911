#pragma once

// What the protocol layer provides to the document and the geometry below
// it; the program's start-up installs it.

// The active controller's link for project files, and the device-type and
// connection-type look-ups of device profiles, and the head position that
// print-and-cut registration reads.
void installProtocolServices();
