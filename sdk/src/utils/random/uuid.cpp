// The value drawn lazily through Boost.Uuid; the text both ways by hand, so
// that parsing accepts exactly the 36-character form and nothing looser.

#include "utils/random/uuid.h"

#include <boost/lexical_cast/bad_lexical_cast.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>

#include <cstring>

namespace utils {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isHyphenPosition(size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

} // namespace

Uuid::Uuid() = default;

Uuid::Uuid(const Uuid&) {}

Uuid::Uuid(Uuid&& other) noexcept : m_value(std::move(other.m_value)) {}

Uuid::~Uuid() = default;

Uuid& Uuid::operator=(const Uuid&) { return *this; }

Uuid& Uuid::operator=(Uuid&& other) noexcept
{
    if (this != &other)
        m_value = std::move(other.m_value);
    return *this;
}

void Uuid::swap(Uuid& other) noexcept { m_value.swap(other.m_value); }

void Uuid::ensureValue() const
{
    if (m_value)
        return;
    // Boost draws from the system's entropy source (getrandom) and sets the
    // version 4 and RFC 4122 variant bits; a failing source throws.
    boost::uuids::random_generator generate;
    const boost::uuids::uuid id = generate();
    auto value = std::make_unique<Value>();
    std::memcpy(value->data(), id.data, 16);
    m_value = std::move(value);
}

std::string Uuid::uuid() const
{
    ensureValue();
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text.push_back('-');
        text.push_back(kDigits[(*m_value)[i] >> 4]);
        text.push_back(kDigits[(*m_value)[i] & 0x0F]);
    }
    return text;
}

void Uuid::assignUUID(const std::string& text)
{
    ensureValue();
    Value parsed {};
    bool ok = text.size() == 36;
    for (size_t i = 0, byte = 0; ok && i < 36;) {
        if (isHyphenPosition(i)) {
            ok = text[i] == '-';
            ++i;
            continue;
        }
        const int hi = hexValue(text[i]);
        const int lo = i + 1 < 36 && !isHyphenPosition(i + 1) ? hexValue(text[i + 1]) : -1;
        ok = hi >= 0 && lo >= 0;
        if (ok)
            parsed[byte++] = static_cast<unsigned char>(hi << 4 | lo);
        i += 2;
    }
    if (!ok)
        throw boost::bad_lexical_cast(typeid(std::string), typeid(boost::uuids::uuid));
    *m_value = parsed;
}

} // namespace utils
