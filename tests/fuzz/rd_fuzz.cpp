// Fuzz entry of the Ruida job-file import.

#include "fuzzimport.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzInitialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzImport("rd", data, size);
    return 0;
}
