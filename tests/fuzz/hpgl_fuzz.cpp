// Fuzz entry of the HPGL import.

#include "fuzzimport.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzImport("hpgl", data, size);
    return 0;
}
