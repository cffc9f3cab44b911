#pragma once

// AES of whole buffers (ECB, CBC or CFB; 128, 192 or 256-bit keys) with the
// library's one fixed initialisation vector, so old ciphertext stays readable.

#include "utils/utils_global.h"

#include <cstddef>
#include <vector>

namespace utils::algorithm::aes {

// value / 3 is the mode, value % 3 the key size (128, 192, 256 bits).
enum AESAlgorithm : unsigned int {
    ECB_128 = 0,
    ECB_192 = 1,
    ECB_256 = 2,
    CBC_128 = 3,
    CBC_192 = 4,
    CBC_256 = 5,
    CFB_128 = 6,
    CFB_192 = 7,
    CFB_256 = 8,
};

// Pads with 1 to 16 bytes of the padding count, so the result is always a
// whole number of blocks longer than the input. Empty on an invalid
// algorithm. Keys are cut or zero-extended to the key size.
UTILS_API std::vector<unsigned char> encrypt(AESAlgorithm algorithm, const unsigned char* data, size_t size,
                                   const unsigned char* key, size_t keySize);

// Empty on an invalid algorithm, a size that is not a multiple of 16, or a
// result whose padding is not valid (a wrong key or damaged data).
UTILS_API std::vector<unsigned char> decrypt(AESAlgorithm algorithm, const unsigned char* data, size_t size,
                                   const unsigned char* key, size_t keySize);

} // namespace utils::algorithm::aes
