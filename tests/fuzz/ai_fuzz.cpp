// Fuzz entry of the Illustrator, PDF and PostScript importer.

#include "fuzzimport.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzImport("ai", data, size);
    return 0;
}
