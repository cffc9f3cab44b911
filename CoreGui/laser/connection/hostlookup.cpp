// Host names resolved on a detached thread that owns its share of the
// answer. The default resolver calls the C library only, so a look-up still
// blocked while the program exits touches no object that is torn down.

#include "CoreGui/laser/connection/hostlookup.h"

#include <QUrl>

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// Waits are watched in slices this long, so quit is seen at once.
constexpr int kWaitSliceMs = 20;

std::atomic<int> s_running{0};

HostAddresses systemResolve(const QByteArray &name)
{
    HostAddresses out;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo *list = nullptr;
    const int rc = ::getaddrinfo(name.constData(), nullptr, &hints, &list);
    if (rc != 0) {
        out.errorText = QString::fromLocal8Bit(::gai_strerror(rc));
        return out;
    }
    for (const addrinfo *a = list; a; a = a->ai_next) {
        const QHostAddress address(a->ai_addr);
        if (!address.isNull() && !out.addresses.contains(address))
            out.addresses.append(address);
    }
    ::freeaddrinfo(list);
    if (out.addresses.isEmpty())
        out.errorText = QStringLiteral("No address for the host name");
    return out;
}

std::mutex s_resolverMutex;

HostResolver &resolverSlot()
{
    static HostResolver resolver;
    return resolver;
}

HostResolver currentResolver()
{
    std::lock_guard lock(s_resolverMutex);
    const HostResolver &set = resolverSlot();
    return set ? set : HostResolver(systemResolve);
}

} // namespace

void setHostResolver(HostResolver resolver)
{
    std::lock_guard lock(s_resolverMutex);
    resolverSlot() = std::move(resolver);
}

std::shared_ptr<HostLookup> HostLookup::start(const QString &host)
{
    std::shared_ptr<HostLookup> lookup(new HostLookup(host));
    const QByteArray name = QUrl::toAce(host);
    HostResolver resolve = currentResolver();
    ++s_running;
    // Detached: the thread holds the record and the resolver it runs, and
    // nothing else, so it may outlive whoever asked.
    std::thread([lookup, name, resolve = std::move(resolve)]() mutable {
        HostAddresses answer = name.isEmpty() ? HostAddresses{{}, QStringLiteral("Invalid host name")} : resolve(name);
        resolve = nullptr;
        {
            std::lock_guard lock(lookup->m_mutex);
            lookup->m_result = std::move(answer);
            lookup->m_finished = true;
        }
        lookup->m_done.notify_all();
        lookup.reset();
        // Last: once the count drops, nothing of the asker's is held.
        --s_running;
    }).detach();
    return lookup;
}

bool HostLookup::wait(int ms, const std::atomic<bool> &quit)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(ms, 0));
    std::unique_lock lock(m_mutex);
    while (!m_finished && !quit) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= end)
            break;
        m_done.wait_for(lock, std::min<std::chrono::steady_clock::duration>(end - now,
                                                                            std::chrono::milliseconds(kWaitSliceMs)));
    }
    return m_finished;
}

HostAddresses HostLookup::result() const
{
    std::lock_guard lock(m_mutex);
    return m_result;
}

int HostLookup::running()
{
    return s_running.load();
}
