#pragma once

// The xTool engravers: a G-code family member with its own dialect (laser on
// with M3/M4 before each run of cuts, S on a 0 to 1000 scale, M17/M18 motors,
// M28 or M111 homing), its own line writers, direct moves, frame and job text.
// It reuses the family's stream thread with the xTool reply parser.

#include "CoreGui/laser/gcode/protocol_gcode_base.h"
#include "app/core/point2.h"

class PathShape;

class Protocol_XTool : public Protocol_GCode_Base
{
    Q_OBJECT
public:
    Protocol_XTool();
    ~Protocol_XTool() override;

    // ---- set-up ----
    void setConnection(Connection *c) override;
    void loadDeviceSettings() override;
    QString name() const override { return QStringLiteral("xTool"); }
    Protocol_GCode_Thread *createStreamThread() override;

    // ---- capability answers ----
    bool usesXToolDialect() const override { return true; }
    bool hasZAxis() const override { return true; }
    bool supportsCutThrough() const override { return false; }
    bool supportsConstantPower() const override { return true; }
    bool supportsBaudRate() const override { return false; }
    bool supportsFire() const override { return true; }
    bool supportsContinuousFrame() const override { return false; }
    bool supportsUAxisControls() const override { return false; }
    bool supportsSValueScale() const override { return false; }
    bool supportsZJog() const override { return false; }
    bool supportsMaterialHeight() const override { return false; }
    bool supportsUserOrigin() const override { return true; }
    bool supportsUserFinish() const override { return true; }

    // ---- command texts ----
    QByteArray homeCommand() const override;
    QByteArray abortCommand() const override { return QByteArrayLiteral("M108\n"); }
    QByteArray toolCommand(bool on, bool dynamic) const override;
    QByteArray airCommand(bool on) const override;
    QByteArray focusCommand() const override;
    QByteArray positionQueryCommand() const override { return QByteArrayLiteral("?\n"); }
    QByteArray fireOnCommand(float powerPercent) const override;
    QByteArray fireOffCommand() const override;
    QByteArray finishMoveCommand(int startFromMode) override { return jobEndText(startFromMode); }

    // ---- machine operations ----
    bool isBusy() const override;
    bool pause() override;
    bool resume() override;
    bool stop() override;
    bool home(float speed) override;
    bool position(float &x, float &y, std::optional<float> &z, std::optional<float> &u) override;
    // Always the machine position, whatever kind is asked for.
    bool setUserOriginHere(int kind) override;
    bool JogXY(float x, float y, float speed, float power, int mode) override;
    bool JogZ(float z, float speed, float power, int mode) override;
    bool JogA(float a, float speed, float power, int mode) override;
    bool JogXYZ(float x, float y, float z, float speedXY, float speedZ, float power,
                int mode) override;
    bool frame(const QList<Point2> &points, const FrameOptions &options, float speed, float power,
               bool keepLaserOn, bool wait) override;

    // ---- motion-line writers (shared by the job, the frame and the moves) ----
    void writeLaserState(bool cutting, QByteArray &out, bool force);
    void writeMove(bool cutting, const Point2 &point, QByteArray &out, bool force);
    void writeZ(double z, QByteArray &out);
    // The S value of a power percent, with the S decimals.
    void writeSValue(float percent, QByteArray &out) const;
    // A moving jog's feed word (mm/min) and power; a rapid (speed 0) has neither.
    void appendJogFeed(QByteArray &out, const char *feedWord, float speed, float power) const;

    // ---- job text (protocol_xtool_job.cpp) ----
    bool GenerateCuts(CutPlan &plan, JobOptions &options, QByteArray &out, bool flag) override;
    // The whole job for the items in cutting order; always true.
    bool generateJob(const QList<Shape *> &items, const JobOptions &options, QByteArray &out);
    void writeHeader(int startFromMode, QByteArray &out);
    void writeJobBody(const QList<Shape *> &items, const JobOptions &options, QByteArray &out);
    void writeFooter(int startFromMode, QByteArray &out);
    QByteArray jobEndText(int startFromMode);
    void writeScanMove(bool cutting, const Point2 &point, QByteArray &out, bool overscanRapid);

    // The frame's rules: a first point this close to the head needs no rapid,
    // and how the wait for the traced frame polls.
    static constexpr float kFrameNearMm = 0.1f;
    static constexpr int kFrameSettleMs = 500;
    static constexpr int kFramePollMs = 100;
    // Bounds the frame's wait while the machine stays busy (ten minutes).
    static constexpr int kFrameWaitLimitMs = 600000;

    // ---- state of the text being written ----
    bool enableDtr = false;
    bool relativeZOnly = false;
    bool negativeZ = false;
    float jobOriginX = 0.0f;
    float jobOriginY = 0.0f;
    double posX = 0.0;
    double posY = 0.0;
    double posZ = 100.0;
    float lastFeed = 1.0f;
    float lastPower = -1.0f;
    float materialHeight = 0.0f;

private:
    // Text in the firmware's name that selects model behaviour.
    bool firmwareEndsWithS1() const;
    bool firmwareStartsWithD1() const;
    // The family's rotary output; an S1 turns an axis in range on its U.
    void setRotary(bool on, int axis, float steps, float diameter);
    bool queueMove(const QByteArray &text);
    void writeVectorPass(PathShape *path, int firstPrim, bool backwards, float base, float span,
                         float powerScale, QByteArray &out);
    void writeScanPass(PathShape *path, int firstPrim, float base, float span, float powerScale,
                       QByteArray &out);
    void writeOvercut(PathShape *path, float overcut, float base, float span, float powerScale,
                      QByteArray &out);
    int m_lastVertex = -1;
    PathShape *m_lastVertexPath = nullptr;
};
