#pragma once

// CRC-8, -16, -32 and -64 checksums, chosen by the presets' published names
// (CRC16_MODBUS, CRC32_C, ...), as numbers or as hexadecimal text.

#include "utils/utils_global.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace utils::algorithm::crc {

// The values are stored by callers, so they never move. Only the low 8 bits
// of a selector count.
enum CRC8Algorithms : uint8_t {
    CRC8 = 0,
    CRC8_CDMA2000 = 1,
    CRC8_DARC = 2,
    CRC8_DVB_S2 = 3,
    CRC8_EBU = 4,
    CRC8_I_CODE = 5,
    CRC8_ITU = 6,
    CRC8_MAXIM = 7,
    CRC8_ROHC = 8,
    CRC8_WCDMA = 9,
};

enum CRC16Algorithms : uint8_t {
    CRC16_ARC = 0,
    CRC16_AUG_CCITT = 1,
    CRC16_BUYPASS = 2,
    CRC16_NONE = 3, // no parameter set: always 0
    CRC16_CCITT_FALSE = 4,
    CRC16_CDMA2000 = 5,
    CRC16_DDS_110 = 6,
    CRC16_DECT_R = 7,
    CRC16_DECT_X = 8,
    CRC16_DNP = 9,
    CRC16_EN_13757 = 10,
    CRC16_GENIBUS = 11,
    CRC16_KERMIT = 12,
    CRC16_MAXIM = 13,
    CRC16_MCRF4XX = 14,
    CRC16_MODBUS = 15,
    CRC16_RIELLO = 16,
    CRC16_T10_DIF = 17,
    CRC16_TELEDISK = 18,
    CRC16_TMS37157 = 19,
    CRC16_USB = 20,
    CRC16_X25 = 21,
    CRC16_XMODEM = 22,
    CRC16_CRC_A = 23,
};

enum CRC32Algorithms : uint8_t {
    CRC32 = 0,
    CRC32_BZIP2 = 1,
    CRC32_JAMCRC = 2,
    CRC32_MPEG2 = 3,
    CRC32_POSIX = 4,
    CRC32_SATA = 5,
    CRC32_XFER = 6,
    CRC32_C = 7,
    CRC32_D = 8,
    CRC32_Q = 9,
};

enum CRC64Algorithms : uint8_t {
    CRC64_ECMA182 = 0,
    CRC64_GO_ISO = 1,
    CRC64_WE = 2,
    CRC64_XZ = 3,
};

// Unknown selectors give 0.
UTILS_API unsigned char crc(const char* data, size_t size, CRC8Algorithms algorithm);
UTILS_API unsigned short crc(const char* data, size_t size, CRC16Algorithms algorithm);
UTILS_API unsigned int crc(const char* data, size_t size, CRC32Algorithms algorithm);
UTILS_API unsigned long long crc(const char* data, size_t size, CRC64Algorithms algorithm);

// The CRC as upper-case hexadecimal digits (no leading zeros) at the start
// of a string of exactly 8, 16, 32 or 64 characters; the rest are NULs, so
// a reader that parses up to the first NUL gets the number.
UTILS_API std::string crcHexString(const char* data, size_t size, CRC8Algorithms algorithm);
UTILS_API std::string crcHexString(const char* data, size_t size, CRC16Algorithms algorithm);
UTILS_API std::string crcHexString(const char* data, size_t size, CRC32Algorithms algorithm);
UTILS_API std::string crcHexString(const char* data, size_t size, CRC64Algorithms algorithm);

} // namespace utils::algorithm::crc
