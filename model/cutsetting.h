#pragma once

// Stand-in for one layer's processing record; the cut-settings model
// replaces it.
class CutSetting
{
public:
    CutSetting();
    ~CutSetting();

    void resetToDefaults();
};
