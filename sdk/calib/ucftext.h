#pragma once

// Reading correction files in their sectioned key/value text form. The
// library never writes this form.

#include "calib/taglenpar.h"

namespace tvkcal {

// Longest line the reader takes; a longer one ends the load.
constexpr size_t kMaxTextLine = 64 * 1024;

// True when section "Cal3" held its nine points and every numeric value
// read. On false the record is left as it was.
bool readUcfText(const char *path, tagLenPar &rec);

} // namespace tvkcal
