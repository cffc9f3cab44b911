#pragma once

// What the SDK's TCP, UDP and ARP sockets share: opening, binding, options,
// read and write waits, and the local and remote addresses.

#include <cstdint>

#include "utils/error/sdkerror.h"
#include "utils/network/iobase.h"
#include "utils/network/socketaddr.h"
#include "utils/thread/noncopyable.h"
#include "utils/utils_global.h"

namespace utils {

// One IPv4 socket, owned alone. Results follow one table: 1 for a failed
// system call (its code in the last-error slot), 0x230004 when not open.
class UTILS_API SocketBase : public IoBase<uint64_t>, public NonCopyable {
public:
    static constexpr uint64_t invalidSocket = ~uint64_t(0);

    explicit SocketBase(const uint64_t &socket);
    SocketBase(SocketBase &&other) noexcept;
    SocketBase &operator=(SocketBase &&other) noexcept;
    virtual ~SocketBase();

    SdkError open(int family, int type, int protocol, bool nonBlock);
    virtual bool isOpen() const;
    virtual SdkError bind(const SocketAddr &addr);
    virtual void close();

    SdkError setNonBlock(bool on);
    SdkError setReuseAddr(bool on);
    SdkError setRecvBufSize(int bytes);
    SdkError getRecvBufSize(int &bytes);

    // 0 ms waits without limit.
    SdkError waitForRead(unsigned ms) const;
    SdkError waitForWrite(unsigned ms) const;

    SocketAddr getLocalAddr() const;
    SocketAddr getRemoteAddr() const;

    // Raw pass-through: the call's result (0 or -1) is returned and also
    // stored as the last error.
    int setSocketOpt(int level, int option, const char *value, int length) const;
    int getSocketOpt(int level, int option, char *value, int *length) const;
    static int setSocketOpt(const SocketBase &socket, int level, int option, const char *value,
                            int length);
    static int getSocketOpt(const SocketBase &socket, int level, int option, char *value,
                            int *length);

protected:
    int fd() const { return static_cast<int>(nativeSocket()); }
    // The option pattern shared by the socket classes: 0x230004 when closed,
    // otherwise 1 when the call failed and 0 when it worked.
    SdkError setIntOption(int level, int option, int value);
    SdkError getIntOption(int level, int option, int &value);
    SdkError setBoolOption(int level, int option, bool on);
    SdkError getBoolOption(int level, int option, bool &on);
    // Stores the mapped errno of the call that just failed.
    void setLastErrFromErrno() const;
    void closeSocket(); // SocketBase's own close, whatever the override does

private:
    SdkError wait(unsigned ms, bool forWrite) const;
};

} // namespace utils
