/* A library under the SDK's file name that exports only two of the names
   the TVK protocol calls: loading it must fail before anything is called. */

#include <stdint.h>

__attribute__((visibility("default"))) uint32_t init_dll(void) { return 0; }
__attribute__((visibility("default"))) uint32_t free_dll(void) { return 0; }
