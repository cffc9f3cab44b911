#pragma once

// The Modbus slave's four tables as the request handler sees them, with
// libmodbus's bit and float conversions for reading and filling them.

#include "utils/utils_global.h"

#include <cstdint>

namespace utils {

struct ModbusParam;

// The conversions give libmodbus's results, including the asymmetry of its
// float getters and setters.
class UTILS_API ModbusMapping
{
public:
    ModbusMapping() = default;
    ModbusMapping(const ModbusMapping&) = default;
    ModbusMapping(ModbusMapping&&) = default;
    ModbusMapping& operator=(const ModbusMapping&) = default;
    ModbusMapping& operator=(ModbusMapping&&) = default;

    // bits[index + k] = bit k of value, k = 0..7.
    static void setBits(unsigned char* bits, unsigned char index, unsigned char value);
    // bits[index + k] = bit k % 8 of packed[k / 8], k < count.
    static void setBits(unsigned char* bits, unsigned char index, unsigned short count,
                        const unsigned char* packed);
    // Packs at most 8 bits, the first one lowest.
    static unsigned char getBit(const unsigned char* bits, unsigned char index,
                                unsigned short count);

    static float getFloat(const unsigned short* registers);
    static float getFloatABCD(const unsigned short* registers);
    static float getFloatDCBA(const unsigned short* registers);
    static float getFloatBADC(const unsigned short* registers);
    static float getFloatCDAB(const unsigned short* registers);

    static void setFloat(float value, unsigned short* registers);
    static void setFloatABCD(float value, unsigned short* registers);
    static void setFloatDCBA(float value, unsigned short* registers);
    static void setFloatBADC(float value, unsigned short* registers);
    static void setFloatCDAB(float value, unsigned short* registers);

    const ModbusParam* param = nullptr;
    uint8_t* coils = nullptr;
    uint8_t* discreteInputs = nullptr;
    uint16_t* holdingRegisters = nullptr; // host byte order
    uint16_t* inputRegisters = nullptr;   // host byte order
};

} // namespace utils
