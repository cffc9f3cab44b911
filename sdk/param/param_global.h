#pragma once

// Symbols of libparam.so that the SDK's other libraries and its users may call.

#define PARAM_API __attribute__((visibility("default")))
