#pragma once

// Symbols of libtransfer.so that the flat interface and other SDK users may
// call; everything else stays inside the library.
#define TRANSFER_API __attribute__((visibility("default")))
