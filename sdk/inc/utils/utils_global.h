#pragma once

// Symbols of libutils.so that other SDK libraries and SDK users may call.
#define UTILS_API __attribute__((visibility("default")))

// The tests' door to the private load/unload of the library's services.
struct UtilsTestAccess;
