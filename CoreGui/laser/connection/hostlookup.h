#pragma once

// A host name's look-up on a thread of its own, so that the worker that
// asked can walk away from a name service that does not answer: a close
// never waits for it. The look-up thread and the asker share the look-up's
// record and the last of them to let go frees it, so a look-up given up
// ends on its own and touches nothing that is gone.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// What a look-up yields: the addresses, or why there are none.
struct HostAddresses
{
    QList<QHostAddress> addresses;
    QString errorText;
};

// Resolves a name as the name service takes it (international names in
// their ASCII form). The system's resolver by default; tests install one of
// their own, which runs on the look-up thread.
using HostResolver = std::function<HostAddresses(const QByteArray &name)>;
void setHostResolver(HostResolver resolver);

class HostLookup
{
public:
    // Starts resolving host at once; host is a name, not an address.
    static std::shared_ptr<HostLookup> start(const QString &host);

    // Waits until the answer is in, quit is set or ms have passed; true
    // when the answer is in.
    bool wait(int ms, const std::atomic<bool> &quit);
    const QString &host() const { return m_host; }
    // The answer; meaningful once wait gave true.
    HostAddresses result() const;

    // Look-up threads still running, those given up among them.
    static int running();

private:
    explicit HostLookup(const QString &host) : m_host(host) {}

    const QString m_host;
    mutable std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false; // guarded by m_mutex
    HostAddresses m_result;  // guarded by m_mutex
};
