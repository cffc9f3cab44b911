#pragma once

// The fixed G-code flavours' common text: the output primitives each flavour
// may replace, the preamble, the body writer over the plan's items and the
// job end, and the job entry with its header.

#include "CoreGui/laser/gcode/protocol_gcode_base.h"
#include "app/core/point2.h"

#include <QImage>

class PathShape;
class Shape;
class Units;

// The job's preview picture for a file header, one pixel per millimetre of
// the bed; null (no thumbnail) for no items or a bed of no size or one too
// big to draw (over kGCodePreviewMaxSide pixels a side).
inline constexpr int kGCodePreviewMaxSide = 4096;
QImage gcodeJobPreviewImage(const QList<Shape *> &items, int widthPx, int heightPx);

class Protocol_GCode : public Protocol_GCode_Base
{
    Q_OBJECT
public:
    Protocol_GCode();
    ~Protocol_GCode() override;

    // The frame repeats until cancelled, the A axis jogs, and the head
    // test-fires where the flavour has a fire command.
    bool supportsContinuousFrame() const override { return true; }
    bool supportsJogA() const override { return true; }
    bool supportsFire() const override { return !fireOnCommand(0.0f).isEmpty(); }

    bool GenerateCuts(CutPlan &plan, JobOptions &options, QByteArray &out, bool flag) override;
    // The whole job for the plan's items, in cutting order; always true.
    bool generateJob(const QList<Shape *> &items, JobOptions &options, QByteArray &out);
    void writeJobBody(const QList<Shape *> &items, QByteArray &out);
    QByteArray finishMoveCommand(int startFromMode) override;
    QByteArray positionQueryCommand() const override { return QByteArrayLiteral("?\n"); }
    QByteArray statusQueryCommand() const override { return QByteArrayLiteral("?\n"); }

    // Traces the points with the head; the fixed flavours' form.
    bool frame(const QList<Point2> &points, const FrameOptions &options, float speed, float power,
               bool keepLaserOn, bool wait) override;

    // ---- positions, moves and homing (protocol_gcode_motion.cpp) ----
    bool position(float &x, float &y, std::optional<float> &z, std::optional<float> &u) override;
    bool JogXY(float x, float y, float speed, float power, int originType) override;
    bool JogZ(float z, float speed, float power, int originType) override;
    bool JogA(float a, float speed, float power, int originType) override;
    bool JogXYZ(float x, float y, float z, float speedXY, float speedZ, float power,
                int originType) override;
    bool home(float speed) override;
    // The device profile's "SupportsG53": true when missing or not a boolean.
    bool deviceSupportsG53() const;
    // Logs a move text when asked and queues it as a small job.
    bool queueMove(const QByteArray &text);
    // Ends a jog text (the program end, the laser on for a powered jog) and queues it.
    bool queueJog(QByteArray &out, float power);
    // The X and Y words of a jog, in display units with the axis sign.
    void appendJogXY(float x, float y, float lengthFactor, QByteArray &out);

    virtual bool endsWithM2() const { return true; }
    virtual bool dwellInMilliseconds() const { return true; }
    // The modal line a job and a frame begin with; sets the coordinate decimals for the units.
    void writeModeLine(QByteArray &out);
    virtual void writePreamble(const QList<Shape *> &items, int startFromMode, QByteArray &out);
    virtual void writeJobEnd(const QList<Shape *> &items, int startFromMode, QByteArray &out);
    virtual void writeMove(int motion, const Point2 &target, QByteArray &out, bool hasZ, float z,
                           bool force);
    virtual void moveZ(float z, QByteArray &out);
    virtual void writeRasterSegment(int on, const Point2 &target, QByteArray &out,
                                    bool rapidForBlank);
    virtual void firePulse(float powerPercent, float milliseconds, QByteArray &out);
    virtual void setLaserState(int state, QByteArray &out, bool force);
    // Burns count steps of one line with a power each (clustering).
    void writeClusterSegment(int on, const Point2 &target, int count, const float *powers,
                             QByteArray &out, bool rapidForBlank);
    // The shared tails of the raster and cluster segments.
    void writeBlankWords(bool skipFeed, QByteArray &out);
    void endSegment(double keptX, double keptY, QByteArray &out);
    // Cut-through at an entry's start or end is a pulse, not a dwell.
    virtual bool pulsesCutThrough() const { return false; }
    // The S word of a move sets the power (GRBL's dynamic mode, Smoothie):
    // what a cluster line needs. Not where power is a command of its own.
    virtual bool powerRidesOnMoves() const { return variablePowerMode == 1; }

    // Tracking of what the text written so far leaves in the controller.
    double lastX = 0.0;
    double lastY = 0.0;
    double lastZ = 100.0;
    float lastFeed = 1.0f;
    float lastPower = -1.0f;
    // Job settings the body reads from the device.
    bool zEnabled = false;
    bool negativeZ = false;

protected:
    const Units &units() const;
    float lengthFactor() const;
    // Speed in mm/s to the F value (units per minute).
    float feedValue(float mmPerSecond) const;
    void writeFeed(float mmPerSecond, QByteArray &out);
    // Power percent to the S value text.
    virtual int powerDecimals() const { return sDecimals; }
    void writePowerValue(float percent, QByteArray &out);
    // X with its letter; returns the kept value in millimetres.
    double writeXWord(double value, QByteArray &out);
    // Y with the rotary letter rule; returns the kept value in millimetres.
    double writeYWord(double value, QByteArray &out);
    char yWordLetter() const;
    // A start or end delay: the beam of a cut off, then the dwell.
    void writeDwell(float milliseconds, QByteArray &out);
    // "G4 P" and the time in the flavour's unit.
    void writeDwellTime(float milliseconds, QByteArray &out);

private:
    void writeVectorPasses(PathShape *path, int entry, int pass, int firstPrim, bool backwards,
                           float base, float span, float powerScale, QByteArray &out);
    void writeRaster(PathShape *path, int firstPrim, bool clustered, float base, float span,
                     float powerScale, QByteArray &out);
    void writeOvercut(PathShape *path, float overcut, float base, float span, float powerScale,
                      QByteArray &out);
    Point2 m_lastVertex;
    bool m_hasLastVertex = false;
};
