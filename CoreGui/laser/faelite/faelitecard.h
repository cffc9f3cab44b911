#pragma once

// The memory card of the Faelite 2 / Core and Faelite Pro controllers, over
// the same console that carries G-code: files printed with "cat", written
// as hexadecimal text with "upbin", the focus offset and the camera
// calibration kept in card files, and a replace that never leaves the card
// without the file it replaces.

#include <QByteArray>
#include <QList>
#include <QString>

class Protocol_GCode_Base;
class ProtocolMsgCallback;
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

// What each card machine keeps besides its paths.
struct CardState
{
    // The first focus read after the protocol is made goes to the card.
    bool focusOffsetStale = true;
    // The settle after a transfer, in 100 ms steps (tests shorten it).
    int settleSteps = 20;
};

// Posts at level 2, the level of every card message.
void post(Protocol_GCode_Base &protocol, const QString &text);
// A card message in the user's language.
QString cardText(const char *message);
// One console command; the raw command adds the line end. True when the
// console accepted it.
bool command(Protocol_GCode_Base &protocol, const QByteArray &line);

// The file's printout; false, and text untouched, when the card says it
// has no such file.
bool readFile(Protocol_GCode_Base &protocol, const CardPaths &paths, const QString &name,
              QByteArray &text);
// Writes the card file; false when the command or the transfer failed or
// the link went (the message is posted).
bool uploadFile(Protocol_GCode_Base &protocol, const CardPaths &paths, const CardState &state,
                const QString &name, const QByteArray &bytes);
// The transfer of one file without the poll suppression, for callers that
// already hold it: the command, the hexadecimal text ended by 0x1A, and the
// settle. commandFailedText is posted when the command is refused.
bool sendFile(Protocol_GCode_Base &protocol, const CardState &state, const QByteArray &command,
              const QByteArray &bytes, const QString &commandFailedText);
// After a send with waiting that did not succeed: waits while the transfer
// runs; false when it ended with an error or the link went.
bool transferSurvived(Protocol_GCode_Base &protocol);
// Waits the settle time, answering the window meanwhile; false when the
// link went or the transfer's answer was an error.
bool settle(Protocol_GCode_Base &protocol, const CardState &state);

// Two lower-case hexadecimal digits per byte, then 0x1A.
QByteArray hexTransfer(const QByteArray &bytes);

// Moves fresh over target. The old target goes aside first and comes back
// when the move is refused, so the card always keeps one of them. Posts
// moveFailedText and answers false when the fresh file could not be put in
// place; posts deleteFailedText when the old copy stays behind.
bool replaceFile(Protocol_GCode_Base &protocol, const QByteArray &fresh, const QByteArray &target,
                 const QString &deleteFailedText, const QString &moveFailedText);

// The job names of an "ls /jobs" reply: lines ending ".gcode", taken as they
// come (a line still ending in "\r" names no job).
QList<ControllerFile> jobListEntries(const QByteArray &reply);

// ---- focus offset ("CalibrationZOffset" in a card file) ----
bool readFocusZOffset(Protocol_GCode_Base &protocol, const CardPaths &paths, CardState &state,
                      float &offset);
bool writeFocusZOffset(Protocol_GCode_Base &protocol, const CardPaths &paths, CardState &state,
                       float offset);

// ---- camera calibration (a JSON card file) ----
// The profile's camera keys, in the order they are written.
const QList<const char *> &cameraKeys();
// The indented JSON object of those keys the device's "Settings" hold.
QByteArray cameraFileText(Protocol_GCode_Base &protocol);
bool writeCameraCalibration(Protocol_GCode_Base &protocol, const CardPaths &paths,
                            const CardState &state);
bool readCameraCalibration(Protocol_GCode_Base &protocol, const CardPaths &paths);

} // namespace faelitecard
