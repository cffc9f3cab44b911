#pragma once

// Extension records: kinds of extra data that a host record (a pen, the mark
// control record, the machine record) carries behind one owning pointer. A
// kind is its class; JSON holds only its fields, so a load fills the object
// the holder already has and never picks a kind. Code that needs one kind
// down-casts the held object (the executor looks for an MRPara this way).

#include "param/param_global.h"
#include "utils/error/sdkerror.h"

#include <cstdint>
#include <memory>
#include <vector>

class SeriObject;

class PARAM_API ExtParam {
public:
    ExtParam() = default;
    ExtParam(const ExtParam &) = default;
    ExtParam &operator=(const ExtParam &) = default;
    virtual ~ExtParam();

    virtual std::unique_ptr<ExtParam> clone() const = 0;
    // The base reads and writes nothing.
    virtual SdkError load(const SeriObject &from);
    virtual SdkError save(SeriObject &to) const;
};

// The holders' rule for their extension: a copy holds a clone, move
// construction hands the object over, and both assignments clone, the
// source keeping its own. A record whose other members copy plainly gets
// exactly that from its defaulted members.
class ExtParamPtr : public std::unique_ptr<ExtParam> {
public:
    ExtParamPtr() = default;
    // Taking over a new extension is a plain hand-over.
    template <class D>
    ExtParamPtr(std::unique_ptr<D> p) : std::unique_ptr<ExtParam>(std::move(p))
    {
    }
    template <class D>
    ExtParamPtr &operator=(std::unique_ptr<D> p)
    {
        std::unique_ptr<ExtParam>::operator=(std::move(p));
        return *this;
    }
    ExtParamPtr &operator=(std::nullptr_t)
    {
        reset();
        return *this;
    }
    ExtParamPtr(const ExtParamPtr &other) : std::unique_ptr<ExtParam>(other ? other->clone() : nullptr) {}
    ExtParamPtr(ExtParamPtr &&other) noexcept = default;
    ExtParamPtr &operator=(const ExtParamPtr &other)
    {
        if (this != &other)
            reset(other ? other->clone().release() : nullptr);
        return *this;
    }
    ExtParamPtr &operator=(ExtParamPtr &&other) { return *this = static_cast<const ExtParamPtr &>(other); }
    ~ExtParamPtr() = default;
};

struct PARAM_API AxAngleCtrlData : ExtParam {
    std::unique_ptr<ExtParam> clone() const override;
    SdkError load(const SeriObject &from) override;
    SdkError save(SeriObject &to) const override;

    int32_t axisId = 0;
    int32_t mainDir = 0;
    int32_t rotType = 1;
    int32_t circleCount = 5;
    float angleGap = 10.0f;
    bool bToZero = false;
};

struct PARAM_API AxDivCtrlData : ExtParam {
    std::unique_ptr<ExtParam> clone() const override;
    SdkError load(const SeriObject &from) override;
    SdkError save(SeriObject &to) const override;

    int32_t axisId = 0;
    int32_t mainDir = 0;
    float stepLen = 5.0f;
    float diameter = 20.0f;
    bool bDivMark = false;
    std::vector<float> vDivStep;
    bool bToZero = false;
    bool bRedMarkToZero = false;
    float dislocCompensate = 0.0f;
    float blockGapCompensate = 0.0f;
};

struct PARAM_API AxRotTextCtrlData : ExtParam {
    std::unique_ptr<ExtParam> clone() const override;
    SdkError load(const SeriObject &from) override;
    SdkError save(SeriObject &to) const override;

    int32_t axisId = 0;
    int32_t mainDir = 0;
    float diameter = 20.0f;
    bool bPathHeadOn = false;
    bool bToZero = false;
    bool bRedMarkToZero = false;
    float blockGapCompensate = 0.0f;
};

struct PARAM_API AxRingCtrlData : ExtParam {
    std::unique_ptr<ExtParam> clone() const override;
    SdkError load(const SeriObject &from) override;
    SdkError save(SeriObject &to) const override;

    int32_t axisId = 0;
    int32_t mainDir = 0;
    float diameter = 20.0f;
    bool bPathHeadOn = false;
    bool bToZero = false;
    bool bRedMarkToZero = false;
};

struct PARAM_API AxSupRulerCtrlData : ExtParam {
    std::unique_ptr<ExtParam> clone() const override;
    SdkError load(const SeriObject &from) override;
    SdkError save(SeriObject &to) const override;

    int32_t rType = 0;
    int32_t axisId = 0;
    int32_t mainDir = 0;
    int32_t tickCount = 10;
    float minSpace = 1.0f;
    float diameter = 10.0f;
    bool bToZero = false;
    bool bRedMarkToZero = false;
};

struct PARAM_API AxRotMoveCtrlData : ExtParam {
    std::unique_ptr<ExtParam> clone() const override;
    SdkError load(const SeriObject &from) override;
    SdkError save(SeriObject &to) const override;

    int32_t axisId = 0;
    int32_t nProjectType = 0;
    float fDiameter = 25.5f;
    float fSpeed = 400.0f;
    float fAccSpeed = 12000.0f;
    float fSpeedMotor = 10.0f;
    float fAccSpeedMotor = 1000.0f;
    float fSpeedScan = 1000.0f;
    float fAccSpeedScan = 10000.0f;
    float fSamePosFilter = 0.1f;
    float fSharpArcFilter = 0.5f;
    float fSpeedStep = 1.0f;
    bool bToZero = false;
    bool bRedMarkToZero = false;
};

struct PARAM_API ProjectCtrlData : ExtParam {
    std::unique_ptr<ExtParam> clone() const override;
    SdkError load(const SeriObject &from) override;
    SdkError save(SeriObject &to) const override;

    int32_t nProjectType = 0;
    float diameter = 20.0f;
    float fFocus = 1.0f;
};

// An extra shift and rotation (degrees, about fCx, fCy) of the marking
// coordinates; the executor applies it.
struct PARAM_API MRPara : ExtParam {
    std::unique_ptr<ExtParam> clone() const override;
    SdkError load(const SeriObject &from) override;
    SdkError save(SeriObject &to) const override;

    double fDx = 0.0;
    double fDy = 0.0;
    double fRa = 0.0;
    double fCx = 0.0;
    double fCy = 0.0;
};

// A value-like holder of one extension; empty, it loads and saves nothing.
class PARAM_API ExtParamProxy {
public:
    ExtParamProxy() = default;
    explicit ExtParamProxy(const ExtParam &ext);

    // Holds a clone of ext.
    void setExtParam(const ExtParam &ext);
    void clear();
    SdkError load(const SeriObject &from);
    SdkError save(SeriObject &to) const;

private:
    ExtParamPtr m_ext;
};
