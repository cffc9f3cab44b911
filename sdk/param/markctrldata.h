#pragma once

// The mark control record of a job (kind of mark, its flags, repeat count,
// point time and two extension holders) and the pass counter of a repeated
// mark.

#include "param/extparam.h"
#include "param/param_global.h"
#include "utils/error/sdkerror.h"

#include <cstdint>

class SeriObject;

// Copies hold clones of both extensions; move construction takes them; both
// assignments clone. Load and save touch the ten stored fields only.
struct PARAM_API MarkCtrlData {
    SdkError load(const SeriObject &from);
    SdkError save(SeriObject &to) const;

    // The executor's mark kind: 2 plain scaling, 100 to 199 on the fly,
    // anything else through the field correction.
    int32_t markType = 1;
    bool bAsyn = true;
    bool bOnline = true;
    uint32_t markCount = 1;
    bool bContinuousMark = false;
    bool bSelectMark = false;
    bool bRedLightMark = false;
    bool bSimulateMark = false;
    bool bNoLightMode = false;
    uint32_t pointTime = 100;
    ExtParamProxy extProxy;
    // Declared last, so it goes before the proxy's object.
    ExtParamPtr extParam;
};

class PARAM_API markContext {
public:
    markContext() = default;
    explicit markContext(const MarkCtrlData &params);

    void setSentMarkCount(uint32_t count);
    // Wraps after 4294967295.
    void addSentMarkCount();
    const uint32_t &sentMarkCount() const;
    const uint32_t &actualMarkedCount() const;
    void setActualMarkedCount(uint32_t count);

    const MarkCtrlData &getMarkParam() const;
    // Counts untouched.
    void setMarkParams(const MarkCtrlData &params);
    // Both counts back to 0.
    void reset(const MarkCtrlData &params);
    // Continuous marking, or fewer passes sent than markCount.
    bool shouldContinueMark() const;

private:
    uint32_t m_sentMarkCount = 0;
    uint32_t m_actualMarkedCount = 0;
    MarkCtrlData m_params;
};
