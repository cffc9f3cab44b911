#pragma once

// What the memory card of the Faelite 2 / Core and Faelite Pro controllers
// looks like from the console: where each machine keeps its files, the
// hexadecimal text "upbin" takes, the job listing and the camera keys of
// the lens file.

#include <QByteArray>
#include <QList>

struct ControllerFile;

namespace faelitecard {

// Where one machine keeps its files.
struct CardPaths
{
    const char *readPrefix;   // "cat /sd/" or "cat /"
    const char *uploadPrefix; // "upbin /sd/" or "upbin /"
    const char *focusFile;    // relative to the card root
    const char *lensFile;     // camera calibration, relative to the card root
};

const CardPaths &faelite2Paths();
const CardPaths &faelite3Paths();

// Two lower-case hexadecimal digits per byte, then 0x1A.
QByteArray hexTransfer(const QByteArray &bytes);

// The job names of an "ls /jobs" reply: lines ending ".gcode", taken as they
// come (a line still ending in "\r" names no job).
QList<ControllerFile> jobListEntries(const QByteArray &reply);

// The profile's camera keys, in the order the lens file has them.
const QList<const char *> &cameraKeys();

} // namespace faelitecard
