// The keys of each settings section, with one reader and writer per section;
// the project walk in projectfile.cpp only decides which sections a file gets.

#include "model/document/projectfile.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "model/document/jobsettingssnapshot.h"
#include "model/layers/valueattributes.h"
#include "model/shapes/variabletext.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

using L1 = QLatin1StringView;

// Booleans are stored as the text 1 or 0, so an enabled feeder gives "1". The boolean keys of
// every writer below come through here, so a change of spelling changes them all at once, and
// readValueBool() must still understand the files already saved.
void writeBool(QXmlStreamWriter &w, L1 key, bool v)
{
    writeStringValue(w, key, v ? QStringLiteral("1") : QStringLiteral("0"));
}

// Walks the key children of a section; `handle` reads the value of a known
// key (unknown names do nothing) and returns false to stop reading keys.
template<typename Handle>
void forEachKey(QXmlStreamReader &reader, Handle handle)
{
    // readNextStartElement() returns false at the section's end element, which is where callers
    // expect the reader to stand afterwards. It also returns false on an XML error, so broken
    // input ends the loop; that error stays in the reader and is not reflected in the section
    // readers' results.
    while (reader.readNextStartElement()) {
        // The name is a view into the reader's own data, so `handle` may compare it but must not
        // keep it once the reader moves on.
        const bool goOn = handle(reader.name());
        // This runs to the end of whichever element is open, so `handle` must leave the reader
        // inside the key element. Had it already passed the key's end, the call would swallow the
        // rest of the section. It also drops nested children and the content of unknown keys.
        reader.skipCurrentElement();
        // The answer is acted on only after the key is closed, so that the loop below starts
        // between two keys and not inside one.
        if (!goOn) {
            // Consume the rest of the section, keeping the remaining keys.
            while (reader.readNextStartElement())
                reader.skipCurrentElement();
            return;
        }
    }
}

} // namespace

// Keys are matched by name, so their order in the file is free, and a key that is absent leaves
// its field as the caller set it. The result is always true; bad values are left to the readValue
// functions.
bool readOptimizePrefs(OptimizeSettings &s, QXmlStreamReader &reader)
{
    forEachKey(reader, [&](QStringView n) {
        if (n == L1("Optimize_ByLayer")) readValueInt(reader, s.byLayer);
        else if (n == L1("Optimize_ByGroup")) readValueInt(reader, s.byGroup);
        else if (n == L1("Optimize_ByPriority")) readValueInt(reader, s.byPriority);
        else if (n == L1("Optimize_WhichDirection")) readValueInt(reader, s.whichDirection);
        else if (n == L1("Optimize_InnerToOuter")) readValueBool(reader, s.innerToOuter);
        else if (n == L1("Optimize_ByDirection")) readValueBool(reader, s.byDirection);
        else if (n == L1("Optimize_ReduceTravel")) readValueBool(reader, s.reduceTravel);
        else if (n == L1("Optimize_HideBacklash")) readValueBool(reader, s.hideBacklash);
        else if (n == L1("Optimize_ReduceDirChanges")) readValueBool(reader, s.reduceDirChanges);
        else if (n == L1("Optimize_ChooseCorners")) readValueBool(reader, s.chooseCorners);
        else if (n == L1("Optimize_AllowReverse")) readValueBool(reader, s.allowReverse);
        else if (n == L1("Optimize_RemoveOverlaps")) readValueBool(reader, s.removeOverlaps);
        else if (n == L1("Optimize_OptimalEntryPoint")) readValueBool(reader, s.optimalEntryPoint);
        else if (n == L1("Optimize_OverlapDist")) readValueFloat(reader, s.overlapDist);
        else if (n == L1("Optimize_CutSelected")) readValueBool(reader, s.cutSelected);
        else if (n == L1("Optimize_UseSelectedOrigin")) readValueBool(reader, s.useSelectedOrigin);
        else if (n == L1("CutOrigin") || n == L1("AlignH") || n == L1("AlignV")) {
            // An unusable value still sets the origin, to 0.
            qint32 v = 0;
            readValueInt(reader, v);
            // Unlike the other keys, these three go through setters that receive both the settings
            // and the preferences. Assigning s.cutOrigin directly would reach the settings alone.
            AppPrefs *prefs = appState().prefs;
            if (n == L1("CutOrigin")) {
                setStartFromMode(s, v, prefs);
            } else if (n == L1("AlignH")) {
                setAnchorH(s, v, prefs);
            } else {
                setAnchorV(s, v, prefs);
            }
        }
        // True is returned for unknown names as well, so a key this program does not know is
        // passed over and the next one is still read.
        return true;
    });
    return true;
}

bool writeOptimizePrefs(const OptimizeSettings &s, QXmlStreamWriter &w)
{
    // Without preferences neither optional group is written; the keys further down are written
    // regardless.
    const AppPrefs *prefs = appState().prefs;
    if (prefs && prefs->saveSelectionPrefsToProject) {
        writeBool(w, L1("Optimize_CutSelected"), s.cutSelected);
        writeBool(w, L1("Optimize_UseSelectedOrigin"), s.useSelectedOrigin);
    }
    // The two switches are independent. With just this one set, the file gets CutOrigin, AlignH
    // and AlignV but no Optimize_CutSelected, and readOptimizePrefs() then leaves cutSelected
    // untouched.
    if (prefs && prefs->saveJobOriginPrefsToProject) {
        writeIntValue(w, L1("CutOrigin"), s.cutOrigin);
        writeIntValue(w, L1("AlignH"), s.alignH);
        writeIntValue(w, L1("AlignV"), s.alignV);
    }
    // The kind of write must match the read: these four are integers in readOptimizePrefs(),
    // including the By... ones that look like switches, so writeBool() would lose values above 1.
    writeIntValue(w, L1("Optimize_ByLayer"), s.byLayer);
    writeIntValue(w, L1("Optimize_ByGroup"), s.byGroup);
    writeIntValue(w, L1("Optimize_ByPriority"), s.byPriority);
    writeIntValue(w, L1("Optimize_WhichDirection"), s.whichDirection);
    writeBool(w, L1("Optimize_InnerToOuter"), s.innerToOuter);
    writeBool(w, L1("Optimize_ByDirection"), s.byDirection);
    writeBool(w, L1("Optimize_ReduceTravel"), s.reduceTravel);
    writeBool(w, L1("Optimize_HideBacklash"), s.hideBacklash);
    writeBool(w, L1("Optimize_ReduceDirChanges"), s.reduceDirChanges);
    writeBool(w, L1("Optimize_ChooseCorners"), s.chooseCorners);
    writeBool(w, L1("Optimize_AllowReverse"), s.allowReverse);
    writeBool(w, L1("Optimize_RemoveOverlaps"), s.removeOverlaps);
    writeBool(w, L1("Optimize_OptimalEntryPoint"), s.optimalEntryPoint);
    writeFloatValue(w, L1("Optimize_OverlapDist"), s.overlapDist);
    return true;
}

bool readFeederPrefs(FeederSettings &s, QXmlStreamReader &reader)
{
    // Set by the lambda through its reference capture, because forEachKey() itself returns
    // nothing.
    bool ok = true;
    forEachKey(reader, [&](QStringView n) {
        if (n == L1("Feeder_Enable")) readValueBool(reader, s.enable);
        else if (n == L1("Feeder_FeedFirst")) readValueBool(reader, s.feedFirst);
        else if (n == L1("Feeder_FeedPause")) readValueBool(reader, s.feedPause);
        else if (n == L1("Feeder_FeedDelay")) readValueBool(reader, s.feedDelay);
        else if (n == L1("Feeder_ManualDistance")) readValueFloat(reader, s.manualDistance);
        else if (n == L1("Feeder_DistanceAdjust")) readValueFloat(reader, s.distanceAdjust);
        else if (n == L1("Feeder_RepeatCount")) readValueInt(reader, s.repeatCount);
        else if (n == L1("Feeder_DistanceType")) {
            QString text;
            readValueString(reader, text);
            // The word is searched for inside the text, case-sensitively, so extra characters
            // around it do no harm. The tests run in order: a text holding both JOB_HEIGHT and
            // MANUAL gives 0.
            if (text.contains(L1("JOB_HEIGHT")))
                s.distanceType = 0;
            else if (text.contains(L1("Y_LENGTH")))
                s.distanceType = 1;
            else if (text.contains(L1("MANUAL")))
                s.distanceType = 2;
            else {
                // An unknown word falls back to 2, the number for MANUAL, and stops the key loop.
                // Keys already read keep their new values. In the order used by
                // writeFeederPrefs(), the manual distance, the adjustment and the repeat count
                // come later and so keep what the caller had.
                s.distanceType = 2;
                ok = false;
                return false;
            }
        }
        return true;
    });
    return ok;
}

bool writeFeederPrefs(const FeederSettings &s, QXmlStreamWriter &w)
{
    writeBool(w, L1("Feeder_Enable"), s.enable);
    writeBool(w, L1("Feeder_FeedFirst"), s.feedFirst);
    writeBool(w, L1("Feeder_FeedPause"), s.feedPause);
    writeBool(w, L1("Feeder_FeedDelay"), s.feedDelay);
    // The index is the distance type, so the order must agree with the numbers assigned in
    // readFeederPrefs(): 1 is written as Y_LENGTH and read back as 1.
    static const char *const words[] = {"JOB_HEIGHT", "Y_LENGTH", "MANUAL"};
    // This range test guards the array access below. It comes after the four booleans, so on false
    // the section is already partly written and the caller has to allow for that.
    if (s.distanceType < 0 || s.distanceType > 2)
        return false;
    writeStringValue(w, L1("Feeder_DistanceType"), QString::fromLatin1(words[s.distanceType]));
    writeFloatValue(w, L1("Feeder_ManualDistance"), s.manualDistance);
    writeFloatValue(w, L1("Feeder_DistanceAdjust"), s.distanceAdjust);
    writeIntValue(w, L1("Feeder_RepeatCount"), s.repeatCount);
    return true;
}

// Enabled, Axis and Diameter are also keys of the gantry rotary section. Nothing in the keys tells
// the two apart, so the caller must choose the reader by the section element.
bool readCylinderCorrection(CylinderCorrectionSettings &s, QXmlStreamReader &reader)
{
    forEachKey(reader, [&](QStringView n) {
        if (n == L1("Enabled")) readValueBool(reader, s.enabled);
        else if (n == L1("Axis")) readValueInt(reader, s.axis);
        else if (n == L1("Diameter")) readValueFloat(reader, s.diameter);
        else if (n == L1("Focus")) readValueFloat(reader, s.focus);
        else if (n == L1("Convex")) readValueBool(reader, s.convex);
        return true;
    });
    return true;
}

// The key names and value kinds must stay in step with readCylinderCorrection(); a key renamed on
// one side alone is silently ignored on loading.
bool writeCylinderCorrection(const CylinderCorrectionSettings &s, QXmlStreamWriter &w)
{
    writeBool(w, L1("Enabled"), s.enabled);
    writeIntValue(w, L1("Axis"), s.axis);
    writeFloatValue(w, L1("Diameter"), s.diameter);
    writeFloatValue(w, L1("Focus"), s.focus);
    writeBool(w, L1("Convex"), s.convex);
    return true;
}

// Diameter and ObjectDiameter are separate keys with separate fields. Names are compared whole, so
// neither can be taken for the other.
bool readGantryRotaryConfig(GantryRotaryConfig &c, QXmlStreamReader &reader)
{
    forEachKey(reader, [&](QStringView n) {
        if (n == L1("Enabled")) readValueBool(reader, c.enabled);
        else if (n == L1("Axis")) readValueInt(reader, c.axis);
        else if (n == L1("Diameter")) readValueFloat(reader, c.diameter);
        else if (n == L1("StepsPerRotation")) readValueFloat(reader, c.stepsPerRotation);
        else if (n == L1("MirrorOutput")) readValueBool(reader, c.mirrorOutput);
        else if (n == L1("IsChuck")) readValueBool(reader, c.isChuck);
        else if (n == L1("ObjectDiameter")) readValueFloat(reader, c.objectDiameter);
        return true;
    });
    return true;
}

// Every field is written even when the rotary is disabled, so its setup survives saving and
// loading while switched off.
bool writeGantryRotaryConfig(const GantryRotaryConfig &c, QXmlStreamWriter &w)
{
    writeBool(w, L1("Enabled"), c.enabled);
    writeIntValue(w, L1("Axis"), c.axis);
    writeFloatValue(w, L1("Diameter"), c.diameter);
    writeFloatValue(w, L1("StepsPerRotation"), c.stepsPerRotation);
    writeBool(w, L1("MirrorOutput"), c.mirrorOutput);
    writeBool(w, L1("IsChuck"), c.isChuck);
    writeFloatValue(w, L1("ObjectDiameter"), c.objectDiameter);
    return true;
}

bool readGalvoRotaryConfig(GalvoRotaryConfig &c, QXmlStreamReader &reader)
{
    forEachKey(reader, [&](QStringView n) {
        // Comparison is case-sensitive and this section mixes styles: Enabled has a capital, while
        // axis, diameter and isChuck do not, unlike the gantry keys. "Axis" would match nothing
        // here and leave c.axis unchanged.
        if (n == L1("Enabled")) readValueBool(reader, c.enabled);
        else if (n == L1("axis")) readValueInt(reader, c.axis);
        else if (n == L1("stepsPerUnit")) readValueFloat(reader, c.stepsPerUnit);
        else if (n == L1("minSpeed")) readValueInt(reader, c.minSpeed);
        else if (n == L1("maxSpeed")) readValueInt(reader, c.maxSpeed);
        else if (n == L1("accelTimeMs")) readValueInt(reader, c.accelTimeMs);
        else if (n == L1("returnSpeed")) readValueInt(reader, c.returnSpeed);
        else if (n == L1("homeSpeed")) readValueInt(reader, c.homeSpeed);
        else if (n == L1("homeTimeout")) readValueInt(reader, c.homeTimeout);
        else if (n == L1("isRotary")) readValueBool(reader, c.isRotary);
        else if (n == L1("reverseDirection")) readValueBool(reader, c.reverseDirection);
        else if (n == L1("doReturn")) readValueBool(reader, c.doReturn);
        else if (n == L1("doHome")) readValueBool(reader, c.doHome);
        else if (n == L1("diameter")) readValueFloat(reader, c.diameter);
        else if (n == L1("objDiameter")) readValueFloat(reader, c.objDiameter);
        else if (n == L1("isChuck")) readValueBool(reader, c.isChuck);
        else if (n == L1("splitByShape")) readValueBool(reader, c.splitByShape);
        else if (n == L1("runWholeSlice")) readValueBool(reader, c.runWholeSlice);
        else if (n == L1("splitSize")) readValueFloat(reader, c.splitSize);
        else if (n == L1("splitOverlap")) readValueFloat(reader, c.splitOverlap);
        else if (n == L1("maxShapeSize")) readValueFloat(reader, c.maxShapeSize);
        else if (n == L1("outputCenter")) readValueFloat(reader, c.outputCenter);
        return true;
    });
    return true;
}

// The order differs from the tests in readGalvoRotaryConfig(), which is harmless because keys are
// found by name. A new field needs a line in both functions, with the same spelling and kind.
bool writeGalvoRotaryConfig(const GalvoRotaryConfig &c, QXmlStreamWriter &w)
{
    writeBool(w, L1("Enabled"), c.enabled);
    writeFloatValue(w, L1("diameter"), c.diameter);
    writeFloatValue(w, L1("objDiameter"), c.objDiameter);
    writeBool(w, L1("isChuck"), c.isChuck);
    writeBool(w, L1("splitByShape"), c.splitByShape);
    writeBool(w, L1("runWholeSlice"), c.runWholeSlice);
    writeFloatValue(w, L1("splitSize"), c.splitSize);
    writeFloatValue(w, L1("splitOverlap"), c.splitOverlap);
    writeFloatValue(w, L1("maxShapeSize"), c.maxShapeSize);
    writeFloatValue(w, L1("outputCenter"), c.outputCenter);
    writeIntValue(w, L1("axis"), c.axis);
    // A float, like the sizes above, whereas the speeds and times that follow are integers on both
    // sides.
    writeFloatValue(w, L1("stepsPerUnit"), c.stepsPerUnit);
    writeIntValue(w, L1("minSpeed"), c.minSpeed);
    writeIntValue(w, L1("maxSpeed"), c.maxSpeed);
    writeIntValue(w, L1("accelTimeMs"), c.accelTimeMs);
    writeIntValue(w, L1("returnSpeed"), c.returnSpeed);
    writeIntValue(w, L1("homeSpeed"), c.homeSpeed);
    writeIntValue(w, L1("homeTimeout"), c.homeTimeout);
    writeBool(w, L1("isRotary"), c.isRotary);
    writeBool(w, L1("reverseDirection"), c.reverseDirection);
    writeBool(w, L1("doReturn"), c.doReturn);
    writeBool(w, L1("doHome"), c.doHome);
    return true;
}

bool readVariableText(VariableText &v, QXmlStreamReader &reader)
{
    // The name is held back until all keys are read, so that Filename may stand before or after
    // the counters and the file is opened once, after them.
    QString file;
    forEachKey(reader, [&](QStringView n) {
        if (n == L1("Start")) readValueInt(reader, v.start);
        else if (n == L1("End")) readValueInt(reader, v.end);
        else if (n == L1("Current")) readValueInt(reader, v.current);
        else if (n == L1("Increment")) readValueInt(reader, v.increment);
        else if (n == L1("AutoAdvance")) readValueBool(reader, v.autoAdvance);
        else if (n == L1("Filename")) readValueString(reader, file);
        return true;
    });
    // With no name, or an empty one, nothing is opened, v.filename keeps its value and the
    // counters from the keys stand. That counts as success.
    if (file.isEmpty())
        return true;
    // Only ever opened for reading as a CSV file; the counters come from
    // the fresh read.
    v.filename = file;
    // Any status other than CsvOk becomes false. The fields read from the keys are not rolled back
    // then.
    return v.openCsvFile(true) == VariableText::CsvOk;
}

bool writeVariableText(const VariableText &v, QXmlStreamWriter &w)
{
    writeIntValue(w, L1("Start"), v.start);
    writeIntValue(w, L1("End"), v.end);
    writeIntValue(w, L1("Current"), v.current);
    writeIntValue(w, L1("Increment"), v.increment);
    writeBool(w, L1("AutoAdvance"), v.autoAdvance);
    // Leaving the key out for an empty name matches the reader, which treats both cases alike and
    // opens no file.
    if (!v.filename.isEmpty())
        writeStringValue(w, L1("Filename"), v.filename);
    return true;
}
