#pragma once

// The custom G-code flavour: a controller driven through user-editable
// command blocks, with the flavour chosen from the profile set.

#include "CoreGui/laser/gcode/gcodesettings.h"
#include "CoreGui/laser/gcode/gcodevariables.h"
#include "CoreGui/laser/gcode/protocol_gcode_base.h"
#include "app/core/point2.h"

#include <QHash>

#include <memory>

class PathShape;

class Protocol_GCode_Custom : public Protocol_GCode_Base
{
    // No meta-object of its own: type checks see it as Protocol_GCode_Base.
public:
    Protocol_GCode_Custom();
    ~Protocol_GCode_Custom() override;

    QString name() const override { return QStringLiteral("Custom GCode"); }
    bool isCustomGCode() const override { return true; }
    // A second laser when the profile has an "alt_tool_on" block.
    int laserCount() const override
    {
        return settings->hasBlock(QStringLiteral("alt_tool_on")) ? 2 : 1;
    }
    void setDevice(LaserDevice *d) override;
    void loadDeviceSettings() override;
    void setConnection(Connection *c) override;
    bool allowsCommunication() const override;
    bool isGrblController() const override;
    bool isGrblFlavour() const override;
    int customFlavour() const override { return profiles->selected(); }
    bool rawCommandNeedsNewline() const override { return customFlavour() == 5; }
    // The continuous jogs of XY, Z and A as the device settings allow them.
    bool supportsDiagonalJog() const override { return supportsContinuousJogXY; }
    bool supportsJogStepA() const override { return supportsContinuousJogZ; }
    bool supportsJogStepB() const override { return supportsContinuousJogA; }
    // Both fire blocks exist and write something.
    bool supportsFire() const override;
    bool readsMachineConfiguration() const override
    {
        const int f = customFlavour();
        return (f >= 1 && f <= 3) || f == 6;
    }
    // The mismatch of an earlier device goes; the GRBL kinds read again.
    void parseMachineConfiguration() override;
    // Flavours 7 to 10 connect without a thread and stay unconnected.
    bool init() override;
    // Its rotary axis is set in its blocks.
    bool supportsRotaryAxis(int) const override { return false; }
    bool reportsInches() const override;
    void machineSettingsLayout(QList<ControllerSetting> &defs) const override;
    bool readMachineSettings(MachineSettingValues &values) override;
    bool writeMachineSettings(MachineSettingValues &values) override;
    QStringList machineFileFilter() const override;
    bool focusZ(float speed) override;
    QByteArray finishMoveCommand(int startFromMode) override;
    bool frame(const QList<Point2> &points, const FrameOptions &options, float speed, float power,
               bool keepLaserOn, bool wait) override;
    bool offersJogCommandOption() const override { return isGrblController(); }
    bool supportsJogA() const override { return true; }
    bool supportsCutThrough() const override { return supportsConstantPower(); }
    bool acceptsAxis(int axis) const override { return isGrblFlavour() && axis < 3; }
    bool isSoftLimitError(const QString &reply) const override;
    bool supportsSValueScale() const override { return true; }
    bool usesMachineCoordinates() const override { return supportsG53; }
    bool requestStatusReport() override;
    void sendConnectCommands() override;
    // The "on_connect" block with fresh command variables; empty when none.
    QByteArray connectCommandText();
    // The options form's fields, key to text: a block text equal to the
    // profile's drops the user's override, any other becomes it.
    void applyEditedBlocks(const QMap<QString, QString> &fields);
    // The user's block texts become exactly these (key to text), kept in
    // the device's "GCodeBlocks": a block left out goes back to the
    // flavour's default.
    void setCustomBlocks(const QMap<QString, QString> &blocks);
    Protocol_GCode_Thread *createStreamThread() override;

    // ---- machine commands from the blocks (protocol_gcode_commands.cpp) ----
    QByteArray fireOnCommand(float powerPercent) const override;
    QByteArray fireOffCommand() const override;
    QByteArray toolOnCommand(float powerPercent) const override;
    QByteArray toolOffCommand() const override;
    QByteArray airOnCommand() const override;
    QByteArray airOffCommand() const override;
    QByteArray coolantOnCommand() const override;
    QByteArray coolantOffCommand() const override;
    QByteArray vacuumOnCommand() const override;
    QByteArray vacuumOffCommand() const override;
    // Vacuum off and coolant off where the options ask, then "abort".
    QByteArray abortCommand() const override;
    // The block with cleared command variables; empty when missing or empty.
    QByteArray blockCommand(const QString &key) const;

    // ---- positions, moves and homing (protocol_gcode_motion.cpp) ----
    bool position(float &x, float &y, std::optional<float> &z, std::optional<float> &u) override;
    bool JogXY(float x, float y, float speed, float power, int originType) override;
    bool JogZ(float z, float speed, float power, int originType) override;
    bool JogA(float a, float speed, float power, int originType) override;
    bool JogXYZ(float x, float y, float z, float speedXY, float speedZ, float power,
                int originType) override;
    bool home(float speed) override;
    bool homeAxis(int axis, float speed) override;
    // axis -1 zeroes every axis.
    bool zeroAxis(int axis) override;
    bool zeroAll() override;

    // ---- options and blocks (protocol_gcode_options.cpp) ----
    QList<ProtocolOption> protocolOptions() const override;
    // The block exists and writes something.
    bool hasBlock(const QString &key) const;
    // Two lasers when the profile has an "alt_tool_on" block.
    int laserOutputMode() const override;
    static QString flavorKeyForId(int id);
    static QString flavorNameForId(int id);
    // The block compiler's rule for adding a literal run to its pieces.
    static QStringList appendTemplateText(const QStringList &lines, const QString &text,
                                          bool joinFirst);

    QByteArray homeCommand() const override { return blockCommand(QStringLiteral("home")); }
    QByteArray toolCommand(bool on, bool dynamic) const override;
    QByteArray laserModeCommand() const override { return {}; }
    QByteArray airCommand(bool on) const override;
    QByteArray positionQueryCommand() const override;
    QByteArray statusQueryCommand() const override;
    QByteArray pauseCommand() const override { return blockCommand(QStringLiteral("pause")); }
    QByteArray resumeCommand() const override { return blockCommand(QStringLiteral("resume")); }

    bool GenerateCuts(CutPlan &plan, JobOptions &options, QByteArray &out, bool flag) override;
    bool generateJob(const QList<Shape *> &items, JobOptions &options, QByteArray &out);
    void writePreamble(const QList<Shape *> &items, int startFromMode, QByteArray &out);
    void writeJobBody(const QList<Shape *> &items, QByteArray &out);
    void writeJobEnd(const QList<Shape *> &items, int startFromMode, QByteArray &out);

    // The output primitives, through the variables and the blocks.
    void writeMove(int motion, float x, float y, QByteArray &out, float z, bool force);
    void moveZ(float z, QByteArray &out);
    void writeRasterSegment(int on, const Point2 &target, QByteArray &out, bool rapidForBlank,
                            bool raster);
    void firePulse(float powerPercent, float milliseconds, QByteArray &out);
    void writeCustomDwell(float milliseconds, QByteArray &out);

    // "G53" before a move in machine coordinates, where the flavour has it.
    bool appendG53Prefix(QByteArray &out) const;
    // The custom number writer: the rules of formatNumber.
    float formatCustomNumber(float value, int decimals, QByteArray &out) const;
    // Reads the custom options from the device, writes the values in force
    // back, and compiles the selected flavour's blocks with the user's.
    void loadCustomSettings();
    void applyFlavourDecimals();

    std::unique_ptr<GCodeSettings> settings;
    std::unique_ptr<GCodeVariables> jobVariables;
    std::unique_ptr<GCodeVariables> commandVariables;
    std::unique_ptr<GCodeVariables> actionVariables;
    std::unique_ptr<GCodeProfileSet> profiles;
    GCodeProfileConfig flavourConfig;
    QChar commentStart = QLatin1Char(';');
    QChar commentEnd;
    QString commentChars = QStringLiteral(";");
    QString saveFileExtension;
    bool enableQPulse = false;
    bool suppressComments = false;
    bool verboseOutput = true;
    bool saveSingleFile = false;
    bool supportsContinuousJogXY = false;
    bool supportsContinuousJogZ = false;
    bool supportsContinuousJogA = false;
    bool dwellIsMilliseconds = false;
    bool toolStateIsAutomatic = false;
    bool supportsG53 = true;
    bool outputToolChange = true;
    bool hasToolLengthProbe = false;
    bool hasATC = false;
    bool spindleManualCtrl = false;
    bool abortVacOff = true;
    bool abortCoolantOff = true;
    bool hasCoolant = false;
    bool hasAir = false;
    bool hasVacuum = false;
    bool useAltToolOn = false;
    // Tracking of the custom primitives.
    double lastZ = 100.0;

private:
    // One block move of x, y, z or the rotary axis (kGCodeAxisNotGiven leaves
    // an axis out); false when the target cannot be written.
    bool customMove(float x, float y, float z, float a, float speed, float power, int originType,
                    bool imperial);
    bool sendBlock(const char *key, bool wait);
    void writeCustomPasses(PathShape *path, int firstPrim, bool backwards, float base, float span,
                           float powerScale, QByteArray &out);
    void writeCustomRaster(PathShape *path, int firstPrim, float base, float span,
                           float powerScale, QByteArray &out);
    void writeCustomOvercut(PathShape *path, float overcut, float base, float span,
                            float powerScale, QByteArray &out);
    float roundAxis(float mm) const;
    // Sets an axis variable for the next move (a step in relative mode).
    void setAxis(int index, float target, bool force);
    // The written value of an axis is its position, relative steps included.
    void keepWritten(int index);
    Point2 m_lastVertex;
    // Resolved blocks by key text; dropped when the blocks are recompiled.
    QHash<const char *, const GCodeBlockList *> m_blockCache;
    int m_blockCacheGeneration = -1;

    void selectFlavour(const LaserDevice *d);
    // key must be a string literal: resolved blocks are cached by its address.
    bool emitInto(const char *key, QByteArray &out, GCodeVariables &vars, bool force);
    float lengthFactor() const;
};
