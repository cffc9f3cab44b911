#pragma once
// Temporary stand-in for the result codes, log records and string helpers
// until the core branch lands; removed on merge.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

enum class SdkError : uint32_t {
  Success = 0, Failure = 1,
  InvalidArgument = 0x210001, OutOfRange = 0x220000, NoSpace = 0x220001,
  WriteFailed = 0x220003, ReadFailed = 0x220004, NotSupported = 0x230002,
  NotFound = 0x230003, NotOpen = 0x230004, WrongMode = 0x260000,
  WrongType = 0x260001, SystemError = 0x270000, ParseError = 0x270001,
  EndOfData = 0x280001,
};

enum class LogLevel : uint8_t { Debug = 0, Info = 1, Warning = 2, Error = 3 };

class Logger {
public:
  Logger(LogLevel, const char *module) { std::fprintf(stdout, "[%s] ==> ", module); }
  Logger(LogLevel l, const char *module, const char *format, ...) : Logger(l, module) {
    va_list ap; va_start(ap, format); std::vfprintf(stdout, format, ap); va_end(ap);
  }
  ~Logger() { std::fputc('\n', stdout); }
  Logger &write(const char *d, size_t n) { std::fwrite(d, 1, n, stdout); return *this; }
};

namespace utils {
inline std::string dumpToHexString(const void *p, size_t n, char sep) {
  static const char hx[] = "0123456789ABCDEF";
  std::string s;
  if (!p || !n) return s;
  auto b = static_cast<const unsigned char *>(p);
  for (size_t i = 0; i < n; ++i) {
    if (i) s += sep;
    s += hx[b[i] >> 4]; s += hx[b[i] & 15];
  }
  return s;
}
}

// Stand-in flag set over an enumeration.
template <class E> class EnumFlags {
public:
  using Int = uint32_t;
  constexpr EnumFlags() = default;
  constexpr EnumFlags(E e) : m_bits(static_cast<Int>(e)) {}
  constexpr explicit EnumFlags(Int bits) : m_bits(bits) {}
  constexpr EnumFlags operator|(EnumFlags o) const { return EnumFlags(m_bits | o.m_bits); }
  constexpr EnumFlags operator|(E e) const { return EnumFlags(m_bits | static_cast<Int>(e)); }
  constexpr bool testFlag(E e) const { return (m_bits & static_cast<Int>(e)) == static_cast<Int>(e); }
  constexpr Int value() const { return m_bits; }

private:
  Int m_bits = 0;
};
