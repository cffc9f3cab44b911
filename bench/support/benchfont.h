#pragma once

// Text benchmarks need a GUI application (fonts) and the layer services
// (welding); the benchmark main makes neither.

#include <QString>

// Makes both once, then the family of the bundled DejaVu Sans face.
QString benchFontFamily();
