// The GRBL error and alarm explanations by code, as the firmware documents
// them; codes without an entry have no explanation.

#include "CoreGui/laser/gcode/protocol_gcode_thread.h"

#include <iterator>

namespace {

// Turns a numeric GRBL code into its English explanation. Two constant tables, one for errors and
// one for alarms, pair codes with texts, and a shared linear search serves both lookup methods.
// Nothing here is written at run time, so the lookups need no lock and no set-up call.
struct CodeText
{
    // The search key. The row's position means nothing, so gaps in the numbering need no filler
    // rows.
    int code;
    // Points to a string literal, which lives as long as the program: callers may keep the pointer
    // and must not free it.
    const char *text;
};

// Codes 17 to 19, 33 to 35 and 37 have no row, so indexing by code would pick the wrong text: code
// 20 sits at index 16. Some texts, such as those of 8 and 27, hold typographic quotes or dashes
// outside ASCII, so decode them accordingly.
const CodeText kErrorTexts[] = {
    {1, "G-code words consist of a letter and a value. Letter was not found."},
    {2, "Numeric value format is not valid or missing an expected value."},
    {3, "Grbl '$' system command was not recognized or supported."},
    {4, "Negative value received for an expected positive value."},
    {5, "Homing cycle is not enabled in your Grbl settings."},
    {6, "Minimum step pulse time must be greater than 3usec."},
    {7, "EEPROM read failed. Reset and restored to default values."},
    {8, "Grbl ‘$’ command cannot be used unless Grbl is IDLE. Ensures smooth operation during a job."},
    {9, "G-code locked out during alarm or jog state."},
    {10, "Soft limits cannot be enabled without homing also enabled."},
    {11, "Max characters per line exceeded. Line was not processed and executed."},
    {12, "(Compile Option) Grbl ‘$’ setting value exceeds the maximum step rate supported."},
    {13, "Safety door detected as opened and door state initiated."},
    {14, "(Grbl-Mega Only) Build info or startup line exceeded EEPROM line length limit."},
    {15, "Jog target exceeds machine travel. Command ignored."},
    {16, "Jog command with no ‘=’ or contains prohibited g-code."},
    {20, "Unsupported or invalid g-code command found in block."},
    {21, "More than one g-code command from same modal group found in block."},
    {22, "Feed rate has not yet been set or is undefined."},
    {23, "G-code command in block requires an integer value."},
    {24, "Two G-code commands that both require the use of the XYZ axis words were detected in the block."},
    {25, "A G-code word was repeated in the block."},
    {26, "A G-code command implicitly or explicitly requires XYZ axis words in the block, but none were detected."},
    {27, "N line number value is not within the valid range of 1 – 9,999,999."},
    {28, "A G-code command was sent, but is missing some required P or L value words in the line."},
    {29, "Grbl supports six work coordinate systems G54-G59. G59.1, G59.2, and G59.3 are not supported."},
    {30, "The G53 G-code command requires either a G0 seek or G1 feed motion mode to be active. A different motion was active."},
    {31, "There are unused axis words in the block and G80 motion mode cancel is active."},
    {32, "A G2 or G3 arc was commanded but there are no XYZ axis words in the selected plane to trace the arc."},
    {36, "There are unused, leftover G-code words that aren’t used by any command in the block."},
    {38, "An invalid tool number sent to the parser"},
};

// Kept apart from the errors because the numbers overlap: 9 is a lock-out there and a failed
// homing search here.
const CodeText kAlarmTexts[] = {
    {1, "Hard limit triggered. Machine position is likely lost due to sudden and immediate halt. Re-homing is highly recommended."},
    {2, "G-code motion target exceeds machine travel. Machine position safely retained. Alarm may be unlocked. (Right-click the 'Devices' button to reset the connection)"},
    {3, "Reset while in motion. Grbl cannot guarantee position. Lost steps are likely. Re-homing is highly recommended."},
    {4, "Probe fail. The probe is not in the expected initial state before starting probe cycle, where G38.2 and G38.3 is not triggered and G38.4 and G38.5 is triggered."},
    {5, "Probe fail. Probe did not contact the workpiece within the programmed travel for G38.2 and G38.4."},
    {6, "Homing fail. Reset during active homing cycle."},
    {7, "Homing fail. Safety door was opened during active homing cycle."},
    {8, "Homing fail. Cycle failed to clear limit switch when pulling off. Try increasing pull-off setting or check wiring."},
    {9, "Homing fail. Could not find limit switch within search distance. Defined as 1.5 * max_travel on search and 5 * pulloff on locate phases."},
};

// The range is half-open: end is one past the last row and is never read.
const char *find(const CodeText *begin, const CodeText *end, int code)
{
    // Stops at the first match, so a second row with the same code would never be reached. Order
    // does not matter otherwise.
    for (const CodeText *p = begin; p != end; ++p)
        if (p->code == code)
            return p->text;
    // Error code 17, for example, passes all 31 rows and ends here; callers must check for null
    // before using the text.
    return nullptr;
}

} // namespace

const char *Protocol_GCode_Thread::grblErrorText(int code)
{
    // The bounds come from the array type, so an added row is found without updating a count.
    return find(std::begin(kErrorTexts), std::end(kErrorTexts), code);
}

const char *Protocol_GCode_Thread::grblAlarmText(int code)
{
    // Zero, negative numbers and codes above 9 match no alarm row and give null.
    return find(std::begin(kAlarmTexts), std::end(kAlarmTexts), code);
}
