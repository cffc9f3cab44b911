#include "utils/network/httpclient.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace std::chrono;

namespace {

// Answers one request on 127.0.0.1 with a fixed reply (or nothing), keeping
// the request bytes. Every wait is bounded.
class OneShotServer {
public:
    explicit OneShotServer(std::string reply, bool silent = false)
        : m_reply(std::move(reply)), m_silent(silent)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
        socklen_t len = sizeof sa;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&sa), &len);
        m_port = ntohs(sa.sin_port);
        ::listen(m_fd, 1);
        m_thread = std::thread([this] { serve(); });
    }
    ~OneShotServer()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }
    unsigned short port() const { return m_port; }
    std::string request()
    {
        m_thread.join();
        m_thread = std::thread([] {});
        return m_request;
    }

private:
    bool readable(int fd, int ms)
    {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, ms) > 0;
    }
    void serve()
    {
        int c = -1;
        for (int i = 0; i < 100 && !m_stop && c < 0; ++i)
            if (readable(m_fd, 20))
                c = ::accept(m_fd, nullptr, nullptr);
        if (c < 0)
            return;
        // Headers, then as many body bytes as Content-Length says.
        char buf[4096];
        for (int i = 0; i < 100 && !m_stop; ++i) {
            if (!readable(c, 20))
                continue;
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            m_request.append(buf, size_t(n));
            const size_t end = m_request.find("\r\n\r\n");
            if (end == std::string::npos)
                continue;
            size_t body = 0;
            const size_t cl = m_request.find("Content-Length: ");
            if (cl != std::string::npos)
                body = std::stoul(m_request.substr(cl + 16));
            if (m_request.size() >= end + 4 + body)
                break;
        }
        if (!m_silent)
            ::send(c, m_reply.data(), m_reply.size(), MSG_NOSIGNAL);
        for (int i = 0; i < 100 && !m_stop; ++i) // until the client hangs up
            if (readable(c, 20) && ::recv(c, buf, sizeof buf, 0) <= 0)
                break;
        ::close(c);
    }

    std::string m_reply;
    bool m_silent;
    int m_fd = -1;
    unsigned short m_port = 0;
    std::atomic<bool> m_stop{false};
    std::string m_request;
    std::thread m_thread;
};

std::string reply(const char *status, const std::string &body)
{
    return std::string("HTTP/1.1 ") + status + "\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

TEST(HttpClient, GetSendsExactHeaders)
{
    OneShotServer server(reply("200 OK", "pong"));
    HttpClient client("127.0.0.1", server.port(), false);
    std::string response;
    ASSERT_EQ(client.get("/status?x=1", response), SdkError::Success);
    EXPECT_EQ(response, "pong");
    EXPECT_EQ(server.request(), "GET /status?x=1 HTTP/1.1\r\n"
                                "Host: 127.0.0.1\r\n"
                                "User-Agent: HTTP Client\r\n"
                                "Content-Type: text/plain\r\n"
                                "\r\n");
}

TEST(HttpClient, PostWithKeepAliveCarriesBodyAndLength)
{
    OneShotServer server(reply("200 OK", "{\"ok\":1}"));
    HttpClient client("127.0.0.1", server.port(), true);
    std::string response;
    ASSERT_EQ(client.post("/api", "hello", response), SdkError::Success);
    EXPECT_EQ(response, "{\"ok\":1}");
    EXPECT_EQ(server.request(), "POST /api HTTP/1.1\r\n"
                                "Host: 127.0.0.1\r\n"
                                "User-Agent: HTTP Client\r\n"
                                "Content-Type: text/plain\r\n"
                                "Connection: keep-alive\r\n"
                                "Content-Length: 5\r\n"
                                "\r\n"
                                "hello");
}

TEST(HttpClient, ErrorStatusStillReturnsTheBody)
{
    OneShotServer server(reply("404 Not Found", "<h1>missing</h1>"));
    HttpClient client("127.0.0.1", server.port(), false);
    std::string response = "old";
    EXPECT_EQ(client.get("/none", response), SdkError::Success);
    EXPECT_EQ(response, "<h1>missing</h1>");
}

TEST(HttpClient, FailuresReportOneAndKeepResponse)
{
    // Nobody listening.
    unsigned short dead;
    {
        OneShotServer gone(reply("200 OK", ""));
        dead = gone.port();
    }
    HttpClient refused("127.0.0.1", dead, false);
    std::string response = "old";
    testing::internal::CaptureStderr();
    EXPECT_EQ(refused.get("/", response), SdkError::Failure);
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("Error: ", 0), 0u);
    EXPECT_EQ(response, "old");

    // A reply that is not HTTP.
    OneShotServer garbage("SMTP ready\r\n\r\n");
    HttpClient client("127.0.0.1", garbage.port(), false);
    testing::internal::CaptureStderr();
    EXPECT_EQ(client.get("/", response), SdkError::Failure);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(response, "old");
}

TEST(HttpClient, SilentPeerRunsIntoTheTimeout)
{
    OneShotServer server("", true);
    HttpClient client("127.0.0.1", server.port(), false);
    EXPECT_EQ(client.timeout(), HttpClient::defaultTimeoutMs);
    client.setTimeout(200);
    std::string response = "old";
    testing::internal::CaptureStderr();
    const auto start = steady_clock::now();
    EXPECT_EQ(client.get("/", response), SdkError::Failure);
    const auto took = steady_clock::now() - start;
    testing::internal::GetCapturedStderr();
    EXPECT_GE(took, milliseconds(190));
    EXPECT_LT(took, milliseconds(1500));
    EXPECT_EQ(response, "old");
}

TEST(HttpClient, UrlEncode)
{
    struct Case {
        const char *in;
        const char *out;
    } cases[] = {
        {"a b&c=d/\xC3\xA9", "a+b%26c%3dd%2f%c3%a9"},
        {"A-Z_0.9~", "A-Z_0.9~"},
        {"", ""},
        {"\n%+", "%0a%25%2b"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HttpClient::urlEncode(c.in), c.out) << c.in;
    EXPECT_EQ(HttpClient::urlEncode(std::string("\0x", 2)), "%00x");
}

} // namespace
