#pragma once
// A set of an enumeration's values held as bits.
#include <cstdint>
#include <type_traits>

template <class E> class EnumFlags {
public:
  using Int = uint32_t;
  constexpr EnumFlags() = default;
  constexpr EnumFlags(E e) : m_bits(static_cast<Int>(e)) {}
  constexpr explicit EnumFlags(Int bits) : m_bits(bits) {}
  constexpr EnumFlags operator|(EnumFlags o) const { return EnumFlags(m_bits | o.m_bits); }
  constexpr EnumFlags operator|(E e) const { return EnumFlags(m_bits | static_cast<Int>(e)); }
  constexpr EnumFlags &operator|=(EnumFlags o) {
    m_bits |= o.m_bits;
    return *this;
  }
  constexpr bool testFlag(E e) const { return (m_bits & static_cast<Int>(e)) == static_cast<Int>(e); }
  constexpr Int value() const { return m_bits; }

private:
  Int m_bits = 0;
};
