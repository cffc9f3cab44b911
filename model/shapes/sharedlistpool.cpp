// Looking up, numbering and joining pooled geometry lists, for the project
// reader's list numbers and the writer's shared-list output.

#include "model/shapes/sharedlistpool.h"

// Finds pooled lists by digest and links the numbers in a project file to them. While reading,
// shareList joins a list to its pooled twin and records number to digest, which listById follows
// in two steps. For saving, numberLists must run before numberForKey can give real positions. The
// maps keyed by data address rely on QList's implicit sharing, where equal addresses mean one
// common block.
template <typename T>
PooledList<T> SharedListPool<T>::listById(int number)
{
    const auto d = digestsByNumber.constFind(number);
    if (d == digestsByNumber.constEnd())
        return PooledList<T>();
    const auto l = listsByDigest.constFind(*d);
    if (l == listsByDigest.constEnd())
        return PooledList<T>();
    PooledList<T> list(*l);
    list.pool = this;
    return list;
}

template <typename T>
void SharedListPool<T>::clear()
{
    listsByDigest.clear();
    digestsByData.clear();
    writeNumbers.clear();
    digestsByNumber.clear();
    writtenNumbers.clear();
}

template <typename T>
QByteArray SharedListPool<T>::digestOf(const QList<T> &list) const
{
    // An empty list has no elements whose address could identify it, so it is hashed directly.
    if (!list.isEmpty()) {
        const auto known = digestsByData.constFind(list.constData());
        if (known != digestsByData.constEnd()) {
            const auto held = listsByDigest.constFind(*known);
            // A freed block's address can be reused by another list. The remembered digest counts
            // only if the entry still holds this very block.
            if (held != listsByDigest.constEnd() && held->constData() == list.constData())
                return *known;
        }
    }
    return listDigest(list);
}

template <typename T>
void SharedListPool<T>::numberLists()
{
    // QMap iterates its byte-array keys in byte order.
    int n = 0;
    for (auto it = listsByDigest.cbegin(); it != listsByDigest.cend(); ++it)
        writeNumbers.insert(it->constData(), n++);
}

template <typename T>
int SharedListPool<T>::numberForKey(const QByteArray &key) const
{
    const auto it = listsByDigest.constFind(key);
    if (it == listsByDigest.constEnd())
        return -1;
    return writeNumbers.value(it->constData(), 0);
}

template <typename T>
bool SharedListPool<T>::isSharedKey(const QByteArray &key) const
{
    const auto it = listsByDigest.constFind(key);
    if (it == listsByDigest.constEnd())
        return false;
    // The pool holds one reference itself, so a list that is not detached has another holder.
    return it->isEmpty() || !it->isDetached();
}

// The member definitions live in this source file, so an element type needs its own instantiation
// here to link elsewhere.
template class SharedListPool<Prim>;
template class SharedListPool<Vert>;

namespace {

template <typename T>
bool shareList(SharedListPool<T> &pool, PooledList<T> &list, int number)
{
    const QByteArray key = listDigest(list.data());
    auto it = pool.listsByDigest.find(key);
    if (it != pool.listsByDigest.end()) {
        // Take over the pooled data; the just-read copy is released.
        static_cast<QList<T> &>(list) = *it;
    } else {
        // The entry shares the block of list, so its address leads digestOf to the key for both.
        const auto held = pool.listsByDigest.insert(key, list.data());
        if (!held->isEmpty())
            pool.digestsByData.insert(held->constData(), key);
    }
    // A shared list must remember its pool so that its release can drop the
    // entry again.
    list.pool = &pool;
    if (number >= 0)
        pool.digestsByNumber.insert(number, key);
    return true;
}

} // namespace

bool sharePrimList(PrimListPool &pool, PrimList &list, int number)
{
    return shareList(pool, list, number);
}

bool shareVertList(VertListPool &pool, VertList &list, int number)
{
    return shareList(pool, list, number);
}
