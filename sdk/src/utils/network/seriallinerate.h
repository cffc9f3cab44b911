#pragma once

// Sets a serial line's bit rate, also rates without a termios constant of
// their own (14400, 128000, 256000). false with errno set when refused.
#include <cstdint>

namespace utils::serial {

bool setLineRate(int fd, uint32_t rate);

} // namespace utils::serial
