#pragma once

// The connection objects keep their last error in the Windows numbering the
// SDK's callers were written against, mapped from errno and back for the text.

#include <cstdint>
#include <string>

#include "utils/utils_global.h"

namespace utils::lasterr {

constexpr int32_t Success = 0;
constexpr int32_t InvalidHandle = 6;     // object not open
constexpr int32_t InvalidParameter = 87; // bad argument
constexpr int32_t Timeout = 1460;        // a wait ran out

constexpr int32_t Interrupted = 10004;
constexpr int32_t BadDescriptor = 10009;
constexpr int32_t AccessDenied = 10013;
constexpr int32_t BadAddress = 10014;
constexpr int32_t InvalidArgument = 10022;
constexpr int32_t TooManySockets = 10024;
constexpr int32_t WouldBlock = 10035;
constexpr int32_t InProgress = 10036;
constexpr int32_t AlreadyInProgress = 10037;
constexpr int32_t NotSocket = 10038;
constexpr int32_t DestAddressRequired = 10039;
constexpr int32_t MessageTooLong = 10040;
constexpr int32_t WrongProtocolType = 10041;
constexpr int32_t BadProtocolOption = 10042;
constexpr int32_t ProtocolNotSupported = 10043;
constexpr int32_t SocketTypeNotSupported = 10044;
constexpr int32_t OperationNotSupported = 10045;
constexpr int32_t FamilyNotSupported = 10047;
constexpr int32_t AddressInUse = 10048;
constexpr int32_t AddressNotAvailable = 10049;
constexpr int32_t NetworkDown = 10050;
constexpr int32_t NetworkUnreachable = 10051;
constexpr int32_t NetworkReset = 10052;
constexpr int32_t ConnectionAborted = 10053;
constexpr int32_t ConnectionReset = 10054;
constexpr int32_t NoBufferSpace = 10055;
constexpr int32_t AlreadyConnected = 10056;
constexpr int32_t NotConnected = 10057;
constexpr int32_t Shutdown = 10058;
constexpr int32_t TimedOut = 10060;
constexpr int32_t ConnectionRefused = 10061;
constexpr int32_t HostDown = 10064;
constexpr int32_t HostUnreachable = 10065;

// errno of a failed socket call -> slot value. Values without a name are
// kept as they are.
UTILS_API int32_t fromErrno(int err);
// Slot value -> errno, for the system's description.
UTILS_API int toErrno(int32_t code);
// formatSystemError of the errno that belongs to the slot value.
UTILS_API std::string text(int32_t code);

} // namespace utils::lasterr
