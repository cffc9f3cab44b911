#pragma once

// Symbols of libTvkCal.so that the executor may call; everything else in the
// library stays hidden.
#define TVKCAL_API __attribute__((visibility("default")))
