#pragma once

// The base of the two galvo protocols: the capability answers, motion
// figures, rotary and external-axis records and the job hand-over that both
// give the same way, over the galvo device settings each one reads.

#include "CoreGui/laser/galvo/galvosettings.h"
#include "CoreGui/laser/protocol.h"

// The image modes the galvo job writers tell apart (a layer's ditherMode).
inline constexpr int kGalvoImageModeGrayscale = 9;
inline constexpr int kGalvoImageModeDots = 11; // one timed dot per vertex

class PathShape;
class Shape;

// The path a galvo job writes for a plan item: null, with the debug line,
// for an item that is not a path, and null for an empty path or one without
// a layer, which are skipped without a word.
PathShape *galvoItemPath(Shape *item);
// Some vertex's power fraction differs from the first vertex's.
bool galvoPowerVaries(const PathShape &path);

class Protocol_Galvo : public Protocol
{
    Q_OBJECT
public:
    explicit Protocol_Galvo(GalvoKind kind) : settings(kind), m_kind(kind) {}

    void setConnection(Connection *c) override { connection = c; }
    void loadDeviceSettings() override;

    bool supportsReadSimParams() const override { return true; }
    bool readSimParams(SimSettings &sim) override;
    bool supportsUserOrigin() const override { return true; }
    bool supportsGoToUserOrigin() const override { return true; }
    bool isGalvo() const override { return true; }
    // A UV source takes its power as a pulse width.
    bool usesPulseWidthSource() const override { return settings.laserType == 2; }
    bool hasFinePulseWidth() const override { return usesPulseWidthSource(); }
    bool supportsRubberBandFrame() const override { return true; }
    bool supportsFrequencyOverride() const override { return true; }
    bool supportsQPulseWidth() const override;
    bool supportsPowerField() const override { return settings.laserType != 2; }
    bool supportsLaser2Port() const override { return true; }
    bool hasLaser2Port() const override { return settings.chooseLaser2PortBit != -1; }
    bool hasFocusMode() const override { return HasFocusLight(); }
    void setFocusMode(bool on) override { SetFocusLight(on); }
    // The design axes X (0) and Y (1) wrap round the object.
    bool supportsRotaryAxis(int axis) const override { return axis == 0 || axis == 1; }
    int rotaryAxisUnits(int) const override { return 2; }
    bool rotarySettings(bool &enabled, int32_t &axis, float &steps, float &diameter) override;
    bool setRotarySettings(bool enabled, int32_t axis, float steps, float diameter) override;
    bool rotaryEnabled(bool &on) override;
    bool setRotaryEnabled(bool on) override;
    bool galvoRotarySettings(GalvoRotaryConfig &config) override;
    bool setGalvoRotarySettings(const GalvoRotaryConfig &config) override;
    bool externalAxisSettings(ExternalAxisConfig &config, int axis) override;
    bool setExternalAxisSettings(const ExternalAxisConfig &config, int axis) override;
    bool supportsExternalAxis() const override { return true; }
    bool hidesRubberBandFrame() const override { return true; }

    bool position(float &, float &, std::optional<float> &, std::optional<float> &) override { return false; }
    bool JogZ(float, float, float, int) override { return false; }
    bool supportsMachineFiles() const override { return false; }
    QString machineFileType() const override { return QString(); }
    bool home(float) override { return false; }
    // 0 when the last job went to the board, else 2 (the transfer failed).
    int sendJobData(const QByteArray &, bool, bool) override { return m_jobHandedOver ? 0 : 2; }
    // Each family's job output; the plan is shifted by -offset (mm).
    bool runGalvoJob(CutPlan &plan, JobOptions &options, QByteArray &out, bool flag,
                     const Point2 &offset) override = 0;
    // Plan coordinates from the field's corner become the card's, from its centre.
    bool GenerateCuts(CutPlan &plan, JobOptions &options, QByteArray &out, bool flag) override;

    // Galvo operations of their own.
    virtual void ResetFieldCorrection() = 0;
    virtual void RestoreStatusOutputs() = 0;
    virtual bool HasFocusLight() const = 0;
    virtual void SetFocusLight(bool on) = 0;
    virtual bool SupportsAutoLaserSelect() const = 0;

    GalvoKind kind() const { return m_kind; }

    // A job is built only onto a field that maps to the board: a field size
    // of zero (65535 / 0 board units per mm) or a transform that is not
    // finite would put every mark of the job on the field centre, the laser
    // on. Says so in a box and answers false otherwise.
    bool fieldReadyForJob() const;

    // "Job completed in m:ss" or "h:mm:ss" (context "jcz_thread"), the job
    // end message of both families.
    static QString jobCompletedText(qint64 elapsedMs);

    GalvoSettings settings;

protected:
    // The family's own transform is finite; the base has none of its own.
    virtual bool fieldTransformFinite() const { return true; }

private:
    GalvoKind m_kind;
    bool m_jobHandedOver = false;
};
