#pragma once

// Symbols of libexecutor.so that the flat interface and other SDK users may
// call; everything else stays inside the library.

#define EXECUTOR_API __attribute__((visibility("default")))
