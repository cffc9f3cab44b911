#pragma once

// What every importer's fuzz entry shares: the offscreen application and the
// program's hooks, and one import of untrusted bytes through the registry
// with its checks.

#include <cstddef>
#include <cstdint>

// Once per process, from LLVMFuzzerInitialize.
void fuzzInitialize();

// Imports the bytes with the translator the registry gives for the
// extension, alerts recorded and dropped, and deletes the result. Aborts (a
// finding) when a returned shape has bounds that are not finite or the
// returned tree is deeper than the import limit.
void fuzzImport(const char *extension, const uint8_t *data, size_t size);
