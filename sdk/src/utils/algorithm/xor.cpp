// XOR in place with the key repeated; the other overloads work on a copy, and
// decode is encode, the operation being its own inverse.

#include "utils/algorithm/xor.h"

namespace utils::algorithm::XOR {

char* encode(char* data, size_t size, const char* key, size_t keyLen)
{
    if (!data || size == 0 || !key || keyLen == 0)
        return data;
    for (size_t i = 0, k = 0; i < size; ++i) {
        data[i] = static_cast<char>(data[i] ^ key[k]);
        if (++k == keyLen)
            k = 0;
    }
    return data;
}

std::string& encode(std::string& data, const char* key, size_t keyLen)
{
    encode(data.data(), data.size(), key, keyLen);
    return data;
}

std::string encode(const std::string& data, const char* key, size_t keyLen)
{
    std::string copy(data);
    return encode(copy, key, keyLen);
}

std::string encode(const char* data, size_t size, const char* key, size_t keyLen)
{
    if (!data || size == 0)
        return {};
    std::string copy(data, size);
    return encode(copy, key, keyLen);
}

char* decode(char* data, size_t size, const char* key, size_t keyLen)
{
    return encode(data, size, key, keyLen);
}

std::string& decode(std::string& data, const char* key, size_t keyLen)
{
    return encode(data, key, keyLen);
}

std::string decode(const std::string& data, const char* key, size_t keyLen)
{
    return encode(data, key, keyLen);
}

std::string decode(const char* data, size_t size, const char* key, size_t keyLen)
{
    return encode(data, size, key, keyLen);
}

} // namespace utils::algorithm::XOR
