/*
 * Adapts the shared G-code job writer to each controller by overriding capability flags, command
 * texts and, for the Marlin family and CanCam, the routines that write moves.
 * Protocol_GCode::generateJob drives them in a fixed order, preamble, body, then end, and
 * position, power and relative mode pass between them in base class members rather than arguments.
 * GRBL and Marlin each head a small tree whose children mostly withdraw a capability or swap a
 * text. A flag and the text behind it have to change together, because the shared writer chooses
 * its path by flags such as pulsesCutThrough and powerRidesOnMoves.
 */
#pragma once

// The nine fixed G-code flavours: GRBL and its variants, the Marlin family,
// Smoothieware and CanCam, each with its construction values and command
// texts, and the Marlin family and CanCam with their own output primitives.

#include "CoreGui/laser/gcode/protocol_gcode.h"

// Moves and raster segments stay with the base class. A changed default here also reaches GRBL-M3,
// GRBL-LPC and Gerbil-STM wherever they don't override it.
class Protocol_GRBL : public Protocol_GCode
{
    Q_OBJECT
public:
    Protocol_GRBL();
    ~Protocol_GRBL() override;

    // More than a label: the job writer prints it in the file header and compares it with fixed
    // strings to choose flavour-specific output, so renaming a flavour can change its G-code.
    QString name() const override { return QStringLiteral("GRBL"); }
    void setConnection(Connection *c) override;
    bool isGrblController() const override { return true; }
    bool supportsSValueScale() const override { return true; }
    bool supportsGCodeClustering() const override { return true; }
    // The family writes M3 for a constant-power layer in place of M4.
    bool supportsConstantPower() const override { return true; }
    bool supportsCutThrough() const override { return true; }
    bool supportsAirAssistChoice() const override { return true; }
    bool supportsAxisCalibration() const override { return true; }
    // Axes count from 0, so X, Y and Z (0 to 2) pass and 3 and above are refused.
    bool acceptsAxis(int axis) const override { return axis < 3; }
    bool isSoftLimitError(const QString &reply) const override;
    QMap<char, int> axisSettingNumbers(const QMap<int, double> &settings) const override;
    bool offersJogCommandOption() const override { return true; }
    // GRBL reads the P word of G4 in seconds: half a second is P0.5 here, where a millisecond
    // dialect needs P500.
    bool dwellInMilliseconds() const override { return false; }
    // Lets writeJobBody turn a start or end delay into firePulse when the layer enables
    // cut-through; with false the same delay becomes a plain dwell.
    bool pulsesCutThrough() const override { return true; }
    Protocol_GCode_Thread *createStreamThread() override;

    // Test fire: M3 and a slow G1 carrying the power.
    QByteArray fireOnCommand(float powerPercent) const override;
    QByteArray fireOffCommand() const override;
    // "$J=" jogs where the flavour offers them and the device enables them.
    bool JogXY(float x, float y, float speed, float power, int originType) override;
    bool JogZ(float z, float speed, float power, int originType) override;
    bool JogA(float a, float speed, float power, int originType) override;
    // "G10 L20 P1" with the axis letter: work zero of X, Y or Z here.
    bool zeroAxis(int axis) override;
    // The GRBL jog lines, shared with the custom flavour's GRBL kinds. mode 0
    // relative, 1 machine, 2 work coordinates; a speed of 0 is the
    // firmware's maximum rate ($110, $112).
    static QByteArray jogLineXY(const Protocol_GCode_Base &p, float x, float y, float speed,
                                int mode);
    static QByteArray jogLineZ(const Protocol_GCode_Base &p, float z, float a, float speed,
                               int mode);

    QByteArray homeCommand() const override { return QByteArrayLiteral("$H\n"); }
    // 0x18 (Ctrl-X) is GRBL's soft reset, a real-time byte acted on as it arrives, hence no
    // newline.
    QByteArray abortCommand() const override { return QByteArray(1, '\x18'); }
    QByteArray toolCommand(bool on, bool dynamic) const override;
    QByteArray laserModeCommand() const override;
    QByteArray airCommand(bool on) const override;
    // GRBL answers the question mark with one report holding both state and position, so the
    // status query can use the same text.
    QByteArray positionQueryCommand() const override { return QByteArrayLiteral("?\n"); }
    QByteArray statusQueryCommand() const override { return QByteArrayLiteral("?\n"); }
    QByteArray pauseCommand() const override;
    QByteArray resumeCommand() const override;

    bool reportsInches() const override;
    void machineSettingsLayout(QList<ControllerSetting> &defs) const override;
    bool readMachineSettings(MachineSettingValues &values) override;
    bool writeMachineSettings(MachineSettingValues &values) override;
    bool supportsReadSimParams() const override { return true; }
    bool readSimParams(SimSettings &settings) override;
    bool readsMachineConfiguration() const override { return true; }
    void parseMachineConfiguration() override;
    // The travels of the thread's "$$" report checked against the bed, and
    // the Z travel and homing switch kept on the device; shared with the
    // custom flavour's GRBL kinds.
    static void applyMachineConfiguration(Protocol_GCode_Base *p);
};

// With the jog option withdrawn, jogging has to do without the "$J=" form.
class Protocol_GRBL_M3 : public Protocol_GRBL
{
    Q_OBJECT
public:
    Protocol_GRBL_M3();
    ~Protocol_GRBL_M3() override;
    QString name() const override { return QStringLiteral("GRBL-M3 (1.1e or earlier)"); }
    bool offersJogCommandOption() const override { return false; }
    bool supportsGCodeClustering() const override { return false; }
};

class Protocol_GRBL_LPC : public Protocol_GRBL
{
    Q_OBJECT
public:
    Protocol_GRBL_LPC();
    ~Protocol_GRBL_LPC() override;
    QString name() const override { return QStringLiteral("GRBL-LPC"); }
    bool reportsBaudRate() const override { return false; }
    bool supportsBaudRate() const override { return false; }
    bool supportsGCodeClustering() const override { return false; }
};

class Protocol_Gerbil_STM : public Protocol_GRBL
{
    Q_OBJECT
public:
    Protocol_Gerbil_STM();
    ~Protocol_Gerbil_STM() override;
    QString name() const override { return QStringLiteral("Gerbil-STM"); }
    bool reportsBaudRate() const override { return false; }
    bool supportsBaudRate() const override { return false; }
    bool supportsDTR() const override { return false; }
    bool supportsGCodeClustering() const override { return false; }
    void setConnection(Connection *c) override;
    // Reverses the GRBL answer: the same P number means a thousandth of the time it does on the
    // parent.
    bool dwellInMilliseconds() const override { return true; }
};

// Power normally goes out in a command of its own, so the base writers for moves, raster segments
// and laser state are replaced here. LinuxCNC and SnapMaker build on these and change mainly the
// texts.
class Protocol_Marlin : public Protocol_GCode
{
    Q_OBJECT
public:
    Protocol_Marlin();
    ~Protocol_Marlin() override;

    QString name() const override { return QStringLiteral("Marlin"); }
    void setConnection(Connection *c) override;
    void loadDeviceSettings() override;
    bool supportsSValueScale() const override { return true; }
    bool supportsRapidOverscan() const override { return false; }
    bool supportsToolIndex() const override { return true; }
    bool supportsM3Option() const override { return true; }
    bool supportsInlinePower() const override { return true; }
    bool supportsAirAssistChoice() const override { return true; }
    // generateJob asks this last, after the user's end script; false leaves the file without a
    // closing M2.
    bool endsWithM2() const override { return false; }
    Protocol_GCode_Thread *createStreamThread() override;
    // M106 / M03 / M67 lines carry the power.
    bool powerRidesOnMoves() const override { return false; }

    QByteArray fireOnCommand(float powerPercent) const override { return powerText(powerPercent); }
    // toolCommand is virtual, so LinuxCNC and SnapMaker get their own off text through this line.
    QByteArray fireOffCommand() const override { return toolCommand(false, true); }
    QByteArray toolOnCommand(float powerPercent) const override { return powerText(powerPercent); }
    QByteArray toolOffCommand() const override { return toolCommand(false, true); }
    // The power word of the Marlin options (SnapMaker: its percentage form).
    QByteArray powerText(float powerPercent) const;

    QByteArray homeCommand() const override { return QByteArrayLiteral("G28\n"); }
    QByteArray toolCommand(bool on, bool dynamic) const override;
    QByteArray airCommand(bool on) const override;
    // M114 asks for the position; the status query reuses it, so polling brings back coordinates
    // rather than a machine state.
    QByteArray positionQueryCommand() const override { return QByteArrayLiteral("M114\n"); }
    QByteArray statusQueryCommand() const override { return QByteArrayLiteral("M114\n"); }
    QByteArray finishMoveCommand(int startFromMode) override;
    bool reportsInches() const override;
    void machineSettingsLayout(QList<ControllerSetting> &defs) const override;
    bool readMachineSettings(MachineSettingValues &values) override;
    bool writeMachineSettings(MachineSettingValues &values) override;

    // Replaces the base preamble, and writeJobBody runs right after it. The G90 or G91 sent here
    // must agree with relativeMode, because the body reads the member and not the text.
    void writePreamble(const QList<Shape *> &items, int startFromMode, QByteArray &out) override;
    void writeMove(int motion, const Point2 &target, QByteArray &out, bool hasZ, float z,
                   bool force) override;
    void moveZ(float z, QByteArray &out) override;
    // on is 0 for a blank gap and 1 for a burning stretch; the power is not an argument but the
    // member set just before the call.
    void writeRasterSegment(int on, const Point2 &target, QByteArray &out,
                            bool rapidForBlank) override;
    void setLaserState(int state, QByteArray &out, bool force) override;

    bool marlinUseM3 = false;
    // Has no influence on powerRidesOnMoves, which answers false either way, so writeJobBody
    // doesn't cluster a Marlin raster even with inline power on.
    bool marlinInlinePower = false;
    int32_t marlinToolIndex = 0;

protected:
    int powerDecimals() const override { return 3; }
    // X, then a blank and the rotary letter with Y; the SnapMaker rotary
    // puts X on the rotary letter.
    void writeMarlinXY(double x, double y, bool writeX, bool writeY, QByteArray &out);
};

// Communication is refused, so this flavour serves for writing job files. The parent's tool index,
// M3 and inline options are withdrawn, and its tool and laser state texts are replaced.
class Protocol_LinuxCNC : public Protocol_Marlin
{
    Q_OBJECT
public:
    Protocol_LinuxCNC();
    ~Protocol_LinuxCNC() override;
    QString name() const override { return QStringLiteral("LinuxCNC"); }
    bool allowsCommunication() const override { return false; }
    bool supportsToolIndex() const override { return false; }
    bool supportsM3Option() const override { return false; }
    bool supportsInlinePower() const override { return false; }
    QByteArray fireOnCommand(float powerPercent) const override;
    QByteArray toolCommand(bool on, bool dynamic) const override;
    void setLaserState(int state, QByteArray &out, bool force) override;

protected:
    int powerDecimals() const override { return 1; }
};

class Protocol_SnapMaker : public Protocol_Marlin
{
    Q_OBJECT
public:
    Protocol_SnapMaker();
    ~Protocol_SnapMaker() override;
    QString name() const override { return QStringLiteral("SnapMaker"); }
    bool supportsToolIndex() const override { return false; }
    // The unit depends on the axis chosen: rotaryAxisUnits gives 1 for axis 4 and 0 otherwise.
    // Admitting another axis means settling its unit there as well.
    bool supportsRotaryAxis(int axis) const override { return axis == 1 || axis == 4; }
    int rotaryAxisUnits(int axis) const override { return axis == 4 ? 1 : 0; }
    QByteArray toolCommand(bool on, bool dynamic) const override;
    QByteArray airCommand(bool on) const override;
};

// Shares the reset byte, the question-mark query and the pulsed cut-through with GRBL but derives
// from the base, so changes to Protocol_GRBL don't reach it.
class Protocol_Smoothie : public Protocol_GCode
{
    Q_OBJECT
public:
    Protocol_Smoothie();
    ~Protocol_Smoothie() override;

    QString name() const override { return QStringLiteral("Smoothieware"); }
    bool rawCommandNeedsNewline() const override { return true; }
    bool reportsBaudRate() const override { return false; }
    bool supportsBaudRate() const override { return false; }
    bool supportsDTR() const override { return false; }
    bool supportsGCodeClustering() const override { return true; }
    bool supportsCutThrough() const override { return true; }
    // It finishes the buffered moves before it pauses.
    bool supportsFastPausing() const override { return false; }
    void setConnection(Connection *c) override;
    void loadDeviceSettings() override;
    bool dwellInMilliseconds() const override { return false; }
    bool pulsesCutThrough() const override { return true; }
    Protocol_GCode_Thread *createStreamThread() override;
    // Called by writeJobBody in place of a dwell, with the layer's through power; what it appends
    // lands between the travel and the first cut, or after the last one.
    void firePulse(float powerPercent, float milliseconds, QByteArray &out) override;

    // "fire" takes the percentage itself, without the scale.
    QByteArray fireOnCommand(float powerPercent) const override;
    QByteArray fireOffCommand() const override { return QByteArrayLiteral("fire 0\n"); }
    // $X clears an alarm lock first, because a locked controller would refuse the homing that
    // follows.
    QByteArray homeCommand() const override { return QByteArrayLiteral("$X\nG28.2 XY\n"); }
    QByteArray abortCommand() const override { return QByteArray(1, '\x18'); }
    QByteArray toolCommand(bool on, bool dynamic) const override;
    QByteArray airCommand(bool on) const override;
    // G21 selects millimetres ahead of the query and, being modal, stays in force afterwards.
    QByteArray positionQueryCommand() const override { return QByteArrayLiteral("G21\n?\n"); }
    QByteArray statusQueryCommand() const override { return QByteArrayLiteral("G21\n?\n"); }

    float fireStroke = 0.01f;
};

// Preamble, body and job end stay those of the base, which calls the two writers below. They must
// keep lastX, lastY and motionState current, since writeJobBody reads them for the zero-power move
// that closes an item.
class Protocol_CanCam : public Protocol_GCode
{
    Q_OBJECT
public:
    Protocol_CanCam();
    ~Protocol_CanCam() override;

    QString name() const override { return QStringLiteral("CanCam"); }
    void setConnection(Connection *c) override;
    bool supportsSValueScale() const override { return true; }
    bool supportsFire() const override { return false; }
    Protocol_GCode_Thread *createStreamThread() override;
    QByteArray toolCommand(bool on, bool dynamic) const override;
    QByteArray positionQueryCommand() const override { return QByteArrayLiteral("?\n"); }
    QByteArray statusQueryCommand() const override { return QByteArrayLiteral("?\n"); }

    // In the shared body force is true just for the travel that opens an item.
    void writeMove(int motion, const Point2 &target, QByteArray &out, bool hasZ, float z,
                   bool force) override;
    void writeRasterSegment(int on, const Point2 &target, QByteArray &out,
                            bool rapidForBlank) override;
};
