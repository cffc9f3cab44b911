// The state record's one instance, its ordered pointer set and its two-way
// object relation. The model objects it points at are built by start-up
// (app/program).

#include "app/core/appstate.h"

#include <QMutex>

AppState &appState()
{
    // Built on first use so that other static objects may reach it safely.
    static AppState state;
    return state;
}

namespace {
// Make sure the record exists before the entry runs.
[[maybe_unused]] AppState &s_builtBeforeEntry = appState();
} // namespace

bool OrderedPointerSet::insert(const void *p)
{
    if (m_index.contains(p))
        return false;
    m_index.insert(p);
    m_items.append(p);
    return true;
}

bool OrderedPointerSet::remove(const void *p)
{
    if (!m_index.remove(p))
        return false;
    m_items.removeOne(p);
    return true;
}

namespace {

// A shape withdraws as it dies, on whatever thread frees it (the dialogs'
// previews make and free shapes off the window's thread).
QMutex &relationMutex()
{
    static QMutex mutex;
    return mutex;
}

} // namespace

void ObjectRelation::link(const void *from, const void *to)
{
    const QMutexLocker lock(&relationMutex());
    forward[from].insert(to);
    backward[to].insert(from);
}

void ObjectRelation::removeObject(const void *object)
{
    const QMutexLocker lock(&relationMutex());
    const auto drop = [object](QHash<const void *, QSet<const void *>> &own,
                               QHash<const void *, QSet<const void *>> &other) {
        const auto it = own.find(object);
        if (it == own.end())
            return;
        for (const void *peer : std::as_const(*it)) {
            auto back = other.find(peer);
            if (back == other.end())
                continue;
            back->remove(object);
            if (back->isEmpty())
                other.erase(back);
        }
        own.erase(it);
    };
    drop(forward, backward);
    drop(backward, forward);
    ordered.remove(object);
}
