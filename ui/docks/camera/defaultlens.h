#pragma once

// The lens the camera dock assumes until a device's own calibration is
// loaded, and the alignment wizard's Faelite defaults: a typical wide lens
// on 2592 x 1944 frames. One set of numbers for both.

inline constexpr double kDefaultLensFx = 1483.8502589088248;
inline constexpr double kDefaultLensFy = 1484.0865846660035;
inline constexpr double kDefaultLensCx = 1415.4422848922031;
inline constexpr double kDefaultLensCy = 1034.6199453259687;
inline constexpr double kDefaultLensDistortion[5] = {-0.40652154361315296, 0.2044621542752187,
                                                     0.0001595361769587702, 0.00025960475794754834,
                                                     -0.0566932939336911};
