#pragma once

// Plain-text GET and POST for SDK code that talks to a web service; each call
// opens a connection of its own.

#include <string>

#include "utils/error/sdkerror.h"
#include "utils/utils_global.h"

// One synchronous HTTP/1.1 request per call against a fixed host and port;
// the response body comes back whatever the status.
class UTILS_API HttpClient {
public:
    // Bound on each step (connect, write, read), so a silent peer cannot
    // hold the caller forever.
    static constexpr unsigned defaultTimeoutMs = 30000;

    HttpClient(const std::string &host, unsigned short port, bool keepAlive);
    HttpClient(const HttpClient &) = default;
    HttpClient &operator=(const HttpClient &) = default;
    virtual ~HttpClient();

    // Letters, digits and "-._~" stay; space becomes '+'; every other byte
    // "%xx" in lower-case hex.
    static std::string urlEncode(const std::string &text);

    // target is the request target ("/path?query"). 1 on failure, with the
    // reason on standard error; response is then left as it was.
    SdkError get(const std::string &target, std::string &response);
    SdkError post(const std::string &target, const std::string &body, std::string &response);

    void setTimeout(unsigned ms) { m_timeoutMs = ms == 0 ? defaultTimeoutMs : ms; }
    unsigned timeout() const { return m_timeoutMs; }

private:
    SdkError request(bool isPost, const std::string &target, const std::string &body,
                     std::string &response) const;

    std::string m_host;
    std::string m_port;
    bool m_keepAlive;
    unsigned m_timeoutMs = defaultTimeoutMs;
};
