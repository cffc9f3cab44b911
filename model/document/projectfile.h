#pragma once

// Readers and writers of the project file's settings sections: path
// optimisation, feeder, cylinder correction, rotary and variable text.

#include "model/document/projectsettings.h"

class QXmlStreamReader;
class QXmlStreamWriter;
class VariableText;

// Each reader starts on the section's start element and consumes it to its
// end element; each writer writes only the key elements (the caller writes
// the section element around them).

// Also hands CutOrigin, AlignH and AlignV to the user's preferences.
bool readOptimizePrefs(OptimizeSettings &settings, QXmlStreamReader &reader);
// False after a distance type holding none of the known words: the rest of
// the section is then skipped.
bool readFeederPrefs(FeederSettings &settings, QXmlStreamReader &reader);
bool readCylinderCorrection(CylinderCorrectionSettings &settings, QXmlStreamReader &reader);
bool readGantryRotaryConfig(GantryRotaryConfig &config, QXmlStreamReader &reader);
bool readGalvoRotaryConfig(GalvoRotaryConfig &config, QXmlStreamReader &reader);

// The selection and job-origin keys follow the user's save switches.
bool writeOptimizePrefs(const OptimizeSettings &settings, QXmlStreamWriter &writer);
// False for a distance type other than 0, 1, 2 (only the booleans written).
bool writeFeederPrefs(const FeederSettings &settings, QXmlStreamWriter &writer);
bool writeCylinderCorrection(const CylinderCorrectionSettings &settings, QXmlStreamWriter &writer);
bool writeGantryRotaryConfig(const GantryRotaryConfig &config, QXmlStreamWriter &writer);
bool writeGalvoRotaryConfig(const GalvoRotaryConfig &config, QXmlStreamWriter &writer);

// "VariableText": false only when a file name was read and its CSV file
// could not be loaded.
bool readVariableText(VariableText &record, QXmlStreamReader &reader);
bool writeVariableText(const VariableText &record, QXmlStreamWriter &writer);
