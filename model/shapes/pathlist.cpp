// The MD5 digests that key the geometry pools, and how a pooled list lets go
// of its pool entry once no other list shares it.

#include "model/shapes/pathlist.h"

#include "model/shapes/sharedlistpool.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <cstring>

namespace {

void putInt(char *out, uint32_t v)
{
    qToLittleEndian(v, out);
}

void putFloat(char *out, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    qToLittleEndian(bits, out);
}

} // namespace

namespace {

// Records go to the hash a batch at a time; the digest is that of the
// records back to back, however they are handed over.
template <int RecordSize, typename T, typename Put>
QByteArray digestRecords(const QList<T> &list, Put put)
{
    if (list.isEmpty())
        return QByteArray();
    constexpr qsizetype kBatch = 64;
    QCryptographicHash md5(QCryptographicHash::Md5);
    char batch[kBatch * RecordSize];
    qsizetype filled = 0;
    for (const T &item : list) {
        put(batch + filled * RecordSize, item);
        if (++filled == kBatch) {
            md5.addData(QByteArrayView(batch, sizeof batch));
            filled = 0;
        }
    }
    md5.addData(QByteArrayView(batch, filled * RecordSize));
    return md5.result();
}

} // namespace

QByteArray listDigest(const QList<Prim> &list)
{
    return digestRecords<12>(list, [](char *rec, const Prim &p) {
        putInt(rec, uint32_t(p.type));
        putInt(rec + 4, uint32_t(p.start));
        putInt(rec + 8, uint32_t(p.end));
    });
}

QByteArray listDigest(const QList<Vert> &list)
{
    return digestRecords<25>(list, [](char *rec, const Vert &v) {
        putFloat(rec, v.x);
        putFloat(rec + 4, v.y);
        putFloat(rec + 8, v.c0x);
        putFloat(rec + 12, v.c0y);
        putFloat(rec + 16, v.c1x);
        putFloat(rec + 20, v.c1y);
        rec[24] = char(uint8_t(v.flag));
    });
}

template <typename T>
void PooledList<T>::release()
{
    if (pool) {
        const QByteArray key = pool->digestOf(data());
        // Drops our reference to the shared block without allocating.
        static_cast<QList<T> &>(*this) = QList<T>();
        auto it = pool->listsByDigest.find(key);
        // The pooled copy is referenced by the pool alone once it is detached.
        if (it != pool->listsByDigest.end() && (it->isEmpty() || it->isDetached())) {
            if (!it->isEmpty())
                pool->digestsByData.remove(it->constData());
            pool->listsByDigest.erase(it);
        }
        pool = nullptr;
    }
    static_cast<QList<T> &>(*this) = QList<T>();
}

template class PooledList<Prim>;
template class PooledList<Vert>;

void pooledPrimListRelease(PrimList &list)
{
    list.release();
}

void pooledVertListRelease(VertList &list)
{
    list.release();
}
