#pragma once

// The device's job-time limits under its "Sim_" keys: what the job simulator
// takes a machine to be able to do. Protocols that can ask their controller
// overwrite these with the controller's own figures.

class LaserDevice;

// Sixteen 32-bit fields (speeds mm/s, accelerations mm/s²). The three third
// components have no key and keep their defaults.
struct SimSettings
{
    float maxSpeedX = 500.0f;  // "Sim_MaxSpeedX"
    float maxSpeedY = 400.0f;  // "Sim_MaxSpeedY"
    float maxSpeedZ = 100.0f;
    float maxAccelX = 3000.0f; // "Sim_MaxAccelX"
    float maxAccelY = 3000.0f; // "Sim_MaxAccelY"
    float maxAccelZ = 1000.0f;
    float scanAccelX = 3000.0f; // "Sim_ScanAccelX"
    float scanAccelY = 3000.0f; // "Sim_ScanAccelY"
    float scanAccelZ = 1000.0f;
    float cornerTolerance = 0.01f; // "Sim_CornerTolerance", mm
    float minCornerSpeed = 1.0f;   // "Sim_MinCornerSpeed"
    float rapidSpeed = 400.0f;     // "Sim_RapidSpeed"
    bool fastWhiteScan = false;    // "Sim_FastWhiteScan"
    float fastWhiteScanSpeed = 400.0f; // "Sim_FastWhiteScanSpeed"
    float speedFactor = 1.0f;      // "Sim_SpeedFactor"
    float globalFactor = 1.0f;     // "Sim_GlobalFactor"

    // Galvo mirrors move far faster than a gantry: speeds 7000 mm/s,
    // accelerations 1500000 mm/s², the rapid speed 7000 and the fast white
    // scan on. Every other field keeps its value.
    static void setGalvoDefaults(SimSettings &sim);

    // A missing or mistyped key leaves its field alone; a null device
    // changes nothing.
    void readFromDevice(const LaserDevice *device);
    // The thirteen keyed fields; a null device is left alone.
    void writeToDevice(LaserDevice *device) const;
};
