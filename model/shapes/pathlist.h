#pragma once

// The vertex and primitive records every path is made of, their file-order
// digests, and the list type that stores identical geometry once per document.

#include <QByteArray>
#include <QList>

#include <bit>
#include <cstddef>
#include <cstdint>

// One vertex of a path. c0 is the outgoing control point (read when a cubic
// starts here), c1 the incoming one (read when a cubic ends here).
struct Vert
{
    float x = 0.0f;
    float y = 0.0f;
    float c0x = 0.0f;
    float c0y = 0.0f;
    float c1x = 0.0f;
    float c1y = 0.0f;
    uint32_t flag = 0; // only the low byte counts: the node editor's smooth switch

    static constexpr uint8_t Smooth = 0x01;

    constexpr Vert() = default;
    constexpr Vert(float px, float py) : x(px), y(py), c0x(px), c0y(py), c1x(px), c1y(py) {}

    // The six floats and the flag byte; NaN never compares equal.
    bool operator==(const Vert &o) const
    {
        return x == o.x && y == o.y && c0x == o.c0x && c0y == o.c0y && c1x == o.c1x
               && c1y == o.c1y && uint8_t(flag) == uint8_t(o.flag);
    }
    bool operator!=(const Vert &o) const { return !(*this == o); }
};

// Hash key with Vert::operator== semantics: +0 and -0 hash alike. A vertex
// holding a NaN equals nothing, so tables of equal vertices keep it out.
struct VertHash
{
    size_t operator()(const Vert &v) const
    {
        const float f[6] = {v.x, v.y, v.c0x, v.c0y, v.c1x, v.c1y};
        size_t h = uint8_t(v.flag);
        for (float x : f) {
            const uint32_t bits = x == 0.0f ? 0u : std::bit_cast<uint32_t>(x);
            h = h * 1000003u ^ bits;
        }
        return h;
    }
};

// One primitive: a line or a cubic between two vertex indices. A cubic from
// S to E has the control polygon S, S.c0, E.c1, E.
struct Prim
{
    enum Type : int32_t { Line = 0, Cubic = 1 };

    int32_t type = Line;
    int32_t start = 0;
    int32_t end = 0;

    constexpr Prim() = default;
    constexpr Prim(int32_t t, int32_t s, int32_t e) : type(t), start(s), end(e) {}

    bool isLine() const { return type == Line; }
    bool isCubic() const { return type == Cubic; }
    constexpr bool operator==(const Prim &o) const
    {
        return type == o.type && start == o.start && end == o.end;
    }
    constexpr bool operator!=(const Prim &o) const { return !(*this == o); }
};

template <typename T> class SharedListPool;

// MD5 over the list in file byte order: 12 bytes per primitive (type, start,
// end as little-endian int32), 24 coordinate bytes plus the flag byte per
// vertex. An empty list has an empty digest.
QByteArray listDigest(const QList<Prim> &list);
QByteArray listDigest(const QList<Vert> &list);

// A vertex or primitive list. The data is shared on copy (copy-on-write), and
// the list may be registered in one of the open document's pools, so that
// identical geometry is stored once. Dropping a pooled list also drops the
// pool's entry once nobody else uses it.
template <typename T>
class PooledList : public QList<T>
{
public:
    PooledList() = default;
    // Plain data joins no pool; assigning it releases what the list held.
    PooledList(const QList<T> &data) : QList<T>(data) {}
    PooledList(const PooledList &o) : QList<T>(o), pool(o.pool) {}
    PooledList &operator=(const PooledList &o)
    {
        if (this != &o) {
            // Copy first: o may be sharing the entry release() would free.
            PooledList keep(o);
            release();
            QList<T>::operator=(keep);
            pool = keep.pool;
        }
        return *this;
    }
    ~PooledList() { release(); }

    // Leaves the pool (freeing its entry when this was the last user besides
    // the pool) and empties the list.
    void release();

    const QList<T> &data() const { return *this; }

    SharedListPool<T> *pool = nullptr; // not owned: the document's pool
};

using PrimList = PooledList<Prim>;
using VertList = PooledList<Vert>;

// The releases by their documented names (what the destructors do).
void pooledPrimListRelease(PrimList &list);
void pooledVertListRelease(VertList &list);
