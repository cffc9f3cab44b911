#include "model/cutsetting.h"

CutSetting::CutSetting()
{
    resetToDefaults();
}

CutSetting::~CutSetting() = default;

void CutSetting::resetToDefaults() {}
