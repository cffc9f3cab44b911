// The output primitives of the fixed G-code flavours: moves, Z moves, raster
// segments, clustered segments, pulses and laser switching, each writing only
// the words that changed.

#include "CoreGui/laser/gcode/protocol_gcode.h"

#include "app/core/appstate.h"
#include "app/core/units.h"
#include "CoreGui/laser/powerpercent.h"

#include <cmath>

namespace {

// Writes G-code text while remembering in lastX, lastY, lastZ, lastPower, lastFeed and motionState
// what the machine was last told. Targets arrive as absolute positions; the output offsets are
// taken off, and an axis that moved less than kTol gets no word unless the move is forced. The
// position then advances by the number formatNumber returned, not by the one asked for, so the
// next difference starts from there. Code that adds words to the output by hand must update this
// state too, or a later word is wrongly left out.
constexpr double kTol = 0.0025;

} // namespace

Protocol_GCode::Protocol_GCode() = default;

// Stops the thread before the base class is torn down, because the thread is created with a
// pointer to this protocol.
Protocol_GCode::~Protocol_GCode() { stopStreamThread(); }

const Units &Protocol_GCode::units() const { return appState().uiUnits; }

float Protocol_GCode::lengthFactor() const { return units().lengthFactor; }

// G-code feeds are per minute: 10 mm/s gives 600 mm/min. Modes 4 and 5 convert to inches
// themselves, about 23.6 for the same speed, and do not use lengthFactor.
float Protocol_GCode::feedValue(float mmPerSecond) const
{
    const int mode = units().mode;
    if (mode == 4 || mode == 5)
        return mmPerSecond * 60.0f / 25.4f;
    return mmPerSecond * 60.0f * lengthFactor();
}

void Protocol_GCode::writeFeed(float mmPerSecond, QByteArray &out)
{
    // Feeds carry one decimal fewer than coordinates.
    formatNumber(feedValue(mmPerSecond), coordDecimals - 1, out);
}

void Protocol_GCode::writePowerValue(float percent, QByteArray &out)
{
    // A percentage of 50, if heldPowerPercent leaves it unchanged, becomes 0.5 with an sMax of 1
    // and 500 with an sMax of 1000.
    formatNumber(heldPowerPercent(percent) / 100.0f * sMax, powerDecimals(), out);
}

double Protocol_GCode::writeXWord(double value, QByteArray &out)
{
    const float scale = lengthFactor() * axisSign;
    out += xLetter;
    // Dividing by the same scale undoes unit and sign, so the caller gets its own terms back: with
    // a factor of 1 and axisSign -1, a value of 5 is written as X-5 and returned as 5.
    return double(formatNumber(float(value) * scale, coordDecimals, out)) / double(scale);
}

char Protocol_GCode::yWordLetter() const { return rotaryLetter != 'Y' ? rotaryLetter : yLetter; }

double Protocol_GCode::writeYWord(double value, QByteArray &out)
{
    const char letter = yWordLetter();
    out += letter;
    const float scaled = float(value) * rotaryScale;
    // An A word takes only rotaryScale: the length unit and axisSign do not apply to it, and it
    // has three decimals whatever coordDecimals says.
    if (letter == 'A')
        return double(formatNumber(scaled, 3, out)) / double(rotaryScale);
    const float scale = lengthFactor() * axisSign;
    return double(formatNumber(scaled * scale, coordDecimals, out)) / double(scale) /
           double(rotaryScale);
}

void Protocol_GCode::writeDwell(float milliseconds, QByteArray &out)
{
    // The head stands still through the dwell: the beam of a cut goes off
    // first (the G0 ends it in GRBL's dynamic mode; the switch does where the
    // tool is switched, and on the power-word flavours).
    if (motionState == 1) {
        // Has to come before motionState changes, since setLaserState compares with it to decide
        // whether a tool command is due.
        setLaserState(0, out, false);
        out += "G0\n";
        motionState = 0;
    }
    writeDwellTime(milliseconds, out);
}

void Protocol_GCode::writeDwellTime(float milliseconds, QByteArray &out)
{
    out += "G4 P";
    // A pause of 250 ms is written as 250 or, where the controller counts in seconds, as 0.25.
    if (dwellInMilliseconds())
        formatNumber(milliseconds, 0, out);
    else
        formatNumber(milliseconds / 1000.0f, 4, out);
    out += '\n';
}

void Protocol_GCode::setLaserState(int state, QByteArray &out, bool force)
{
    // Outside mode 0 the tool is not switched from here, not even with force.
    if (variablePowerMode != 0)
        return;
    if (state == 1) {
        if (motionState != 1 || force)
            out += toolCommand(true, true);
    } else if (motionState != 0 || force) {
        out += toolCommand(false, true);
    }
}

// motion 0 is a rapid and 1 a cut. The order matters: the tool command needs the old motionState,
// the rotary feed needs the axis values just written, and the stored position may change only
// after both.
void Protocol_GCode::writeMove(int motion, const Point2 &target, QByteArray &out, bool hasZ,
                               float z, bool force)
{
    const double x = double(target.x) - outputOffsetX;
    const double y = double(target.y) - outputOffsetY;
    const double zz = double(z) - outputOffsetZ;
    if (!force && std::fabs(x - lastX) < kTol && std::fabs(y - lastY) < kTol &&
        (!hasZ || std::fabs(zz - lastZ) < kTol)) {
        // A move to the current place is dropped only if it changes nothing else. A cut with a new
        // power still goes out; a new speed alone does not, and since lastFeed is untouched, the
        // next real cut writes it.
        if (motion == 0 && motionState == 0)
            return;
        if (motion == 1 && motionState == 1 && std::fabs(lastPower - power) < kTol)
            return;
    }
    setLaserState(motion, out, force);
    if (motion == 0) {
        if (!suppressRepeatedMotion || motionState != 0)
            out += "G0 ";
        motionState = 0;
    } else {
        if (!suppressRepeatedMotion || motionState != 1)
            out += "G1 ";
        motionState = 1;
    }
    // These hold a distance in relative mode and a position in absolute mode, so an axis that gets
    // no word must start as 0 or as its last position for the update at the end to leave it
    // unchanged.
    double keptX = relativeMode ? 0.0 : lastX;
    double keptY = relativeMode ? 0.0 : lastY;
    double keptZ = relativeMode ? 0.0 : lastZ;
    bool xWritten = false;
    if (std::fabs(x - lastX) >= kTol || force) {
        keptX = writeXWord(relativeMode ? x - lastX : x, out);
        xWritten = true;
    }
    if (std::fabs(y - lastY) >= kTol || force)
        keptY = writeYWord(relativeMode ? y - lastY : y, out);
    if (hasZ && (std::fabs(zz - lastZ) >= kTol || force)) {
        out += 'Z';
        keptZ = double(formatNumber(float(relativeMode ? zz - lastZ : zz) * lengthFactor(),
                                    coordDecimals, out)) /
                double(lengthFactor());
    }
    if (motion == 1) {
        if (std::fabs(lastPower - power) >= kTol || force || forceSValue) {
            out += 'S';
            writePowerValue(power, out);
            lastPower = power;
        }
        float feed = speed;
        // With an A axis the feed depends on how the travel splits between X and rotation, so
        // rotaryFeed is given distances. In absolute mode the last position is subtracted to get
        // them.
        if (rotaryOutput && rotaryLetter == 'A') {
            double dx = 0.0;
            if (xWritten)
                dx = relativeMode ? keptX : std::round(keptX * 100.0) / 100.0 - lastX;
            const double dy = relativeMode ? keptY : keptY - lastY;
            feed = rotaryFeed(dx, dy);
        }
        if (std::fabs(lastFeed - feed) > 0.01f || force) {
            out += 'F';
            writeFeed(feed, out);
            lastFeed = feed;
        }
    }
    out += '\n';
    if (relativeMode) {
        lastX += keptX;
        lastY += keptY;
        if (hasZ)
            lastZ += keptZ;
    } else {
        lastX = keptX;
        lastY = keptY;
        if (hasZ)
            lastZ = keptZ;
    }
}

void Protocol_GCode::moveZ(float z, QByteArray &out)
{
    // The Z letter drives the rotary here, so a height move would turn the workpiece.
    if (rotaryLetter == 'Z')
        return;
    float dz = 0.0f;
    if (relativeZ) {
        // Steps are rounded to 0.01. From 1.0 to 1.004 nothing is written and lastZ stays at 1.0,
        // so small changes add up until they are large enough to write.
        dz = std::round(float(z - lastZ) * 100.0f) / 100.0f;
        if (dz == 0.0f)
            return;
        // The output is in absolute mode, so the one relative move is wrapped in G91 and G90;
        // leaving out the closing G90 would make the following coordinates count as distances.
        if (!relativeMode)
            out += "G91\n";
    } else if (std::fabs(z - lastZ) < kTol) {
        return;
    }
    // The beam goes off before the head changes height, while motionState still tells that a cut
    // was running.
    if (variablePowerMode == 0 && motionState != 0)
        out += toolCommand(false, true);
    out += "G0 Z";
    formatNumber((relativeZ ? dz : z) * lengthFactor(), coordDecimals, out);
    out += '\n';
    motionState = 0;
    if (relativeZ) {
        lastZ += dz;
        if (!relativeMode)
            out += "G90\n";
    } else {
        lastZ = z;
    }
}

// A blank span's words: the white-space feed when it applies, then S0 unless
// the laser is already at 0.
void Protocol_GCode::writeBlankWords(bool skipFeed, QByteArray &out)
{
    if (skipFeed) {
        out += 'F';
        writeFeed(skipWhiteSpeed, out);
        lastFeed = skipWhiteSpeed;
    }
    if (std::fabs(lastPower - power) >= kTol) {
        out += "S0";
        lastPower = 0.0f;
    }
}

void Protocol_GCode::endSegment(double keptX, double keptY, QByteArray &out)
{
    out += '\n';
    // The kept values are distances here whatever relativeMode says, because the segment writers
    // output differences.
    lastX += keptX;
    lastY += keptY;
}

// Writes distances from the last position, so relative mode must be in force on the machine. A
// segment shorter than kTol on both axes writes nothing and leaves the position alone, which
// carries its length over to the next one.
void Protocol_GCode::writeRasterSegment(int on, const Point2 &target, QByteArray &out,
                                        bool rapidForBlank)
{
    const double dx = double(target.x) - outputOffsetX - lastX;
    const double dy = double(target.y) - outputOffsetY - lastY;
    if (std::fabs(dx) < kTol && std::fabs(dy) < kTol)
        return;
    // A blank span becomes G0 only if the caller allows it. Otherwise it stays G1, so the tool is
    // not switched off and on again around each gap.
    const bool cut = on == 1 || !rapidForBlank;
    const int newState = cut ? 1 : 0;
    if (variablePowerMode == 0 && motionState != newState)
        out += toolCommand(cut, true);
    if (!suppressRepeatedMotion || motionState != newState)
        out += cut ? "G1 " : "G0 ";
    motionState = newState;
    double keptX = 0.0, keptY = 0.0;
    if (std::fabs(dx) >= kTol)
        keptX = writeXWord(dx, out);
    if (std::fabs(dy) >= kTol)
        keptY = writeYWord(dy, out);
    if (motionState == 1) {
        // The white-space feed pays only for a blank longer than 1 on either axis, and only when
        // it is faster than the normal speed.
        const bool fastSkip = on == 0 && (std::fabs(dx) > 1.0 || std::fabs(dy) > 1.0) &&
                              skipWhite && skipWhiteSpeed > speed;
        float feed = speed;
        if (on == 1 && rotaryOutput && rotaryLetter == 'A')
            feed = rotaryFeed(keptX, keptY);
        // On a fast skip the normal F is held back, as writeBlankWords may write its own and the
        // line would carry two.
        if (!fastSkip && std::fabs(feed - lastFeed) >= kTol) {
            out += 'F';
            writeFeed(feed, out);
            lastFeed = feed;
        }
        if (on == 1) {
            if (std::fabs(lastPower - power) >= kTol) {
                out += 'S';
                writePowerValue(power, out);
                lastPower = power;
            }
        } else {
            // Once lastFeed has reached the white-space feed, further fast skips need no F word.
            writeBlankWords(fastSkip && lastFeed < skipWhiteSpeed, out);
        }
    }
    endSegment(keptX, keptY, out);
}

// One move carrying several power values; powers must hold at least count of them.
void Protocol_GCode::writeClusterSegment(int on, const Point2 &target, int count,
                                         const float *powers, QByteArray &out, bool rapidForBlank)
{
    if (count <= 0)
        return;
    const double dx = double(target.x) - outputOffsetX - lastX;
    const double dy = double(target.y) - outputOffsetY - lastY;
    if (std::fabs(dx) < kTol && std::fabs(dy) < kTol)
        return;
    if (variablePowerMode == 1) {
        const int newState = (on == 1 || !rapidForBlank) ? 1 : 0;
        if (!suppressRepeatedMotion || motionState != newState)
            out += newState ? "G1 " : "G0 ";
        motionState = newState;
    }
    double keptX = 0.0, keptY = 0.0;
    if (std::fabs(dx) >= kTol)
        keptX = writeXWord(dx, out);
    if (std::fabs(dy) >= kTol)
        keptY = writeYWord(dy, out);
    if (motionState == 1) {
        const bool fastSkip = on == 0 && (std::fabs(dx) > 1.0 || std::fabs(dy) > 1.0) &&
                              skipWhite && skipWhiteSpeed > lastFeed;
        if (!fastSkip && std::fabs(speed - lastFeed) >= kTol) {
            out += 'F';
            writeFeed(speed, out);
            lastFeed = speed;
        }
        if (on == 1) {
            // Written even if the first value equals lastPower, because the rest of the list may
            // differ. Powers of 100, 50 and 0 with an sMax of 1 stand for 1, 0.5 and 0, joined by
            // colons.
            out += 'S';
            writePowerValue(powers[0], out);
            for (int i = 1; i < count; ++i) {
                out += ':';
                writePowerValue(powers[i], out);
            }
            lastPower = powers[0];
        } else {
            writeBlankWords(fastSkip, out);
        }
    }
    endSegment(keptX, keptY, out);
}

void Protocol_GCode::firePulse(float powerPercent, float milliseconds, QByteArray &out)
{
    // The head stands still during a pulse, and dynamic mode gives no beam without motion, so
    // constant power is switched on first.
    out += "M3\n";
    motionState = 1;
    out += "G1 F100 S";
    writePowerValue(powerPercent, out);
    out += '\n';
    lastPower = powerPercent;
    // Not writeDwell: with motionState at 1 that would end the cut and put the beam out before the
    // pause.
    writeDwellTime(milliseconds, out);
    out += "G1 S0\nG0\n";
    motionState = 0;
    lastPower = 0.0f;
    // The F100 above went out without passing through writeFeed. No real feed equals -1, so the
    // next cut writes its own F.
    lastFeed = -1.0f;
    // Mode 1 expects its laser mode to be active between moves, so it is put back after the M3;
    // otherwise the tool is switched off.
    if (variablePowerMode == 1)
        out += laserModeCommand() + '\n';
    else
        out += "M5\n";
}

QByteArray Protocol_GCode::finishMoveCommand(int startFromMode)
{
    QByteArray out;
    // Power goes to zero before anything else, so the moves that follow cannot mark.
    out += "G1 S0\n";
    if (variablePowerMode == 1)
        out += toolCommand(false, true);
    if (zEnabled && startFromMode != 2)
        moveZ(0.0f, out);
    // Mode 0 goes back by the distance covered: ending at X 30 writes X-30, which needs relative
    // mode on the machine. Modes 1 and 2 switch to absolute, and stay there, since the user's
    // finish position is a coordinate. Other values add no XY move.
    if (startFromMode == 0) {
        out += "; return to starting pos\nG0 ";
        writeXWord(-lastX, out);
        writeYWord(-lastY, out);
        out += '\n';
    } else if (startFromMode == 1 || startFromMode == 2) {
        out += "G90\n";
        if (enableUserFinish) {
            const float scale = lengthFactor() * axisSign;
            out += "; return to user-defined finish pos\nG0 ";
            out += xLetter;
            formatNumber(userFinishX * scale, coordDecimals, out);
            out += yLetter;
            formatNumber(userFinishY * scale, coordDecimals, out);
            out += '\n';
        }
    }
    return out;
}
