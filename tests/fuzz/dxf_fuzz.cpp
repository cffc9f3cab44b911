// Fuzz entry of the DXF importer.

#include "fuzzimport.h"

// Text records measure fonts, and the font database of Qt, fontconfig and
// HarfBuzz keeps caches it never frees. Leaks of the importer's own objects
// start in its code and are still reported.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libharfbuzz.so\n"
           "leak:libfreetype.so\n"
           "leak:libQt6Gui.so\n"
           "leak:libQt6Core.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzImport("dxf", data, size);
    return 0;
}
