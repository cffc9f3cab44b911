#pragma once

// The device's job-time limits under its "Sim_" keys, which protocols read
// from their controller.
//
// STAND-IN: declared only, so that Protocol::readSimParams(SimSettings &) can
// name it; the simulation settings' owner defines the record.

struct SimSettings;
