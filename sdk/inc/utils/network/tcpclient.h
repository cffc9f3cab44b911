#pragma once

// TCP over IPv4 for the SDK: the stream connection, and the listening socket
// that hands accepted connections out as more of them.

#include "utils/network/socketbase.h"

// One non-blocking IPv4 stream connection. Opened with linger on and a linger
// time of 0, so closing resets the connection instead of draining it.
class UTILS_API TcpClient : public utils::SocketBase {
public:
    TcpClient();
    explicit TcpClient(uint64_t socket);
    TcpClient(TcpClient &&other) noexcept;
    TcpClient &operator=(TcpClient &&other) noexcept;
    ~TcpClient() override;

    SdkError open();
    // 0 ms waits without limit.
    SdkError connect(const SocketAddr &to, unsigned timeoutMs);
    // Sends all bytes; length is the count sent on success. A time-out after
    // part of the data went out leaves that count in length (a time-out
    // before any byte went out leaves length as it was), so a caller can send
    // the rest instead of repeating bytes.
    SdkError send(const void *data, unsigned &length, unsigned timeoutMs);
    // One receive of at most length bytes; length is the count received.
    SdkError recv(void *buffer, unsigned &length, unsigned timeoutMs);
    void close() override;
    // Reads and drops what is waiting.
    void clearRecvBuffer();

    SdkError setNoDelay(bool on);
    SdkError getNoDelay(bool &on);
    SdkError setKeepalive(bool on);
    SdkError getKeepalive(bool &on);
    SdkError setSendBufSize(int bytes);
    SdkError getSendBufSize(int &bytes);
    SdkError setLinger(unsigned short onOff, unsigned short seconds);
    SdkError getLinger(unsigned short &onOff, unsigned short &seconds);
};

// Listening socket handing connections to TcpClient objects.
class UTILS_API TcpServer : public TcpClient {
public:
    TcpServer();
    explicit TcpServer(uint64_t socket);
    TcpServer(TcpServer &&other) noexcept;
    TcpServer &operator=(TcpServer &&other) noexcept;
    ~TcpServer() override;

    SdkError listen(const SocketAddr &addr, int backlog);
    // A socket the client still held is closed before it takes the new one.
    SdkError accept(TcpClient &client, unsigned timeoutMs);
};
