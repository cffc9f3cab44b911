#pragma once

// A set of an enumeration's values held as bits of its underlying type, so a
// flags parameter (error responses, path kinds) takes only its own enum.

#include <type_traits>

namespace utils {

template <class E>
class EnumFlags {
public:
    using Underlying = std::underlying_type_t<E>;

    constexpr EnumFlags() = default;
    constexpr EnumFlags(E value) : m_bits(static_cast<Underlying>(value)) {}
    constexpr explicit EnumFlags(Underlying bits) : m_bits(bits) {}

    constexpr Underlying value() const { return m_bits; }
    constexpr bool testFlag(E value) const
    {
        const auto bit = static_cast<Underlying>(value);
        return bit != 0 && (m_bits & bit) == bit;
    }
    constexpr bool empty() const { return m_bits == 0; }

    constexpr EnumFlags &operator|=(EnumFlags other)
    {
        m_bits = static_cast<Underlying>(m_bits | other.m_bits);
        return *this;
    }
    constexpr EnumFlags &operator&=(EnumFlags other)
    {
        m_bits = static_cast<Underlying>(m_bits & other.m_bits);
        return *this;
    }
    friend constexpr EnumFlags operator|(EnumFlags a, EnumFlags b) { return a |= b; }
    friend constexpr EnumFlags operator&(EnumFlags a, EnumFlags b) { return a &= b; }
    friend constexpr bool operator==(EnumFlags a, EnumFlags b) { return a.m_bits == b.m_bits; }

private:
    Underlying m_bits = 0;
};

} // namespace utils
