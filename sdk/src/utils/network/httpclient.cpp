// HttpClient over Boost.Beast: each step of a request runs asynchronously
// under the stream's expiry, so a silent peer ends in a time-out.

#include "utils/network/httpclient.h"

#include <chrono>
#include <iostream>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "utils/string/stringutils.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

HttpClient::HttpClient(const std::string &host, unsigned short port, bool keepAlive)
    : m_host(host), m_port(utils::format("%d", int(port))), m_keepAlive(keepAlive)
{
}

HttpClient::~HttpClient() = default;

std::string HttpClient::urlEncode(const std::string &text)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() * 3);
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        const bool alnum = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
        if (alnum || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 0xF];
        }
    }
    return out;
}

SdkError HttpClient::get(const std::string &target, std::string &response)
{
    return request(false, target, std::string(), response);
}

SdkError HttpClient::post(const std::string &target, const std::string &body,
                          std::string &response)
{
    return request(true, target, body, response);
}

namespace {

// Runs one asynchronous step to its end; the stream's expiry bounds it.
void runStep(asio::io_context &ioc, beast::error_code &ec)
{
    ioc.restart();
    ioc.run();
    if (ec)
        throw beast::system_error(ec);
}

} // namespace

SdkError HttpClient::request(bool isPost, const std::string &target, const std::string &body,
                             std::string &response) const
{
    try {
        asio::io_context ioc;
        tcp::resolver resolver(ioc);
        // Name resolution is bounded by the system resolver's own time-outs.
        const auto endpoints = resolver.resolve(m_host, m_port);

        beast::tcp_stream stream(ioc);
        const auto timeout = std::chrono::milliseconds(m_timeoutMs);
        beast::error_code ec;

        stream.expires_after(timeout);
        stream.async_connect(endpoints,
                             [&](beast::error_code e, const tcp::endpoint &) { ec = e; });
        runStep(ioc, ec);

        http::request<http::string_body> req{isPost ? http::verb::post : http::verb::get, target,
                                             11};
        req.set(http::field::host, m_host);
        req.set(http::field::user_agent, "HTTP Client");
        req.set(http::field::content_type, "text/plain");
        if (isPost)
            req.body() = body;
        if (m_keepAlive)
            req.set(http::field::connection, "keep-alive");
        req.prepare_payload();

        stream.expires_after(timeout);
        http::async_write(stream, req, [&](beast::error_code e, size_t) { ec = e; });
        runStep(ioc, ec);

        beast::flat_buffer buffer;
        http::response<http::string_body> res;
        stream.expires_after(timeout);
        http::async_read(stream, buffer, res, [&](beast::error_code e, size_t) { ec = e; });
        runStep(ioc, ec);

        if (!m_keepAlive) {
            beast::error_code ignored;
            stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
            stream.socket().close(ignored);
        }
        response = res.body();
        return SdkError::Success;
    } catch (const std::exception &e) {
        std::cerr << "Error: " << e.what() << std::endl;
        return SdkError::Failure;
    }
}
