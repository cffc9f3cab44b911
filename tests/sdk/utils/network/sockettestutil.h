#pragma once
// Shared by the socket tests: a view of the last-error slot, which the
// classes only hand out as text.
#include <cstdint>

#include "utils/network/lasterror.h"

template <class Socket>
struct Peek : Socket {
    using Socket::Socket;
    int32_t code() const { return this->lastErrCode(); }
};
