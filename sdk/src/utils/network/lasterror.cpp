// The one table between errno values and the Windows error numbers of the
// last-error slot, read in both directions.

#include "utils/network/lasterror.h"

#include <cerrno>
#include <iterator>

#include "utils/debug/errorhandle.h"

namespace utils::lasterr {

namespace {

struct Pair {
    int32_t code;
    int err;
};

// First match wins in each direction, so the name a code is read back as
// comes first.
constexpr Pair kTable[] = {
    {Success, 0},
    {InvalidHandle, EBADF},
    {InvalidParameter, EINVAL},
    {Timeout, ETIMEDOUT},
    {Interrupted, EINTR},
    {BadDescriptor, EBADF},
    {AccessDenied, EACCES},
    {AccessDenied, EPERM},
    {BadAddress, EFAULT},
    {InvalidArgument, EINVAL},
    {TooManySockets, EMFILE},
    {TooManySockets, ENFILE},
    {WouldBlock, EWOULDBLOCK},
    {WouldBlock, EINPROGRESS}, // a non-blocking connect under way
    {InProgress, EINPROGRESS},
    {AlreadyInProgress, EALREADY},
    {NotSocket, ENOTSOCK},
    {DestAddressRequired, EDESTADDRREQ},
    {MessageTooLong, EMSGSIZE},
    {WrongProtocolType, EPROTOTYPE},
    {BadProtocolOption, ENOPROTOOPT},
    {ProtocolNotSupported, EPROTONOSUPPORT},
    {SocketTypeNotSupported, ESOCKTNOSUPPORT},
    {OperationNotSupported, EOPNOTSUPP},
    {FamilyNotSupported, EAFNOSUPPORT},
    {AddressInUse, EADDRINUSE},
    {AddressNotAvailable, EADDRNOTAVAIL},
    {NetworkDown, ENETDOWN},
    {NetworkUnreachable, ENETUNREACH},
    {NetworkReset, ENETRESET},
    {ConnectionAborted, ECONNABORTED},
    {ConnectionReset, ECONNRESET},
    {ConnectionReset, EPIPE}, // writing after the peer's reset
    {NoBufferSpace, ENOBUFS},
    {NoBufferSpace, ENOMEM},
    {AlreadyConnected, EISCONN},
    {NotConnected, ENOTCONN},
    {Shutdown, ESHUTDOWN},
    {TimedOut, ETIMEDOUT},
    {ConnectionRefused, ECONNREFUSED},
    {HostDown, EHOSTDOWN},
    {HostUnreachable, EHOSTUNREACH},
};

} // namespace

int32_t fromErrno(int err)
{
    for (const Pair &p : kTable)
        if (p.err == err && p.code != InvalidHandle && p.code != InvalidParameter &&
            p.code != Timeout)
            return p.code;
    return err;
}

int toErrno(int32_t code)
{
    for (const Pair &p : kTable)
        if (p.code == code)
            return p.err;
    return code;
}

std::string text(int32_t code) { return formatSystemError(toErrno(code)); }

} // namespace utils::lasterr
