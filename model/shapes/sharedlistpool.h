#pragma once

// The document's two geometry pools, holding every distinct vertex or primitive
// list of the drawing once and numbering them so a project file shares them.

#include "model/shapes/pathlist.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QSet>

// One pool, keyed by list digest. Entries hold plain lists without a pool
// link, so freeing an entry never calls back into the pool.
template <typename T>
class SharedListPool
{
public:
    // A copy of the list read under that number, attached to this pool; an
    // empty list without pool when the number or its digest is unknown.
    PooledList<T> listById(int number);
    void clear();

    // Save numbering: every held list gets its position in digest byte order.
    void numberLists();
    // The number recorded for the list held under key; -1 when none is held,
    // 0 when the held list has no number.
    int numberForKey(const QByteArray &key) const;
    // A list is held under key and its data has a holder besides the pool
    // (an empty list counts as shared).
    bool isSharedKey(const QByteArray &key) const;

    QMap<QByteArray, QList<T>> listsByDigest;
    // The digest of each held list by its data block, so that a release
    // need not hash the list again; a block the map does not know, or that
    // its entry no longer holds, is hashed.
    QHash<const void *, QByteArray> digestsByData;
    // The digest of list when this pool holds its very data block, else a
    // fresh one.
    QByteArray digestOf(const QList<T> &list) const;
    QHash<const void *, int> writeNumbers; // list data -> number, filled on save
    QMap<int, QByteArray> digestsByNumber;  // filled while reading
    QSet<int> writtenNumbers;               // lists whose text this save wrote
};

using PrimListPool = SharedListPool<Prim>;
using VertListPool = SharedListPool<Vert>;

// Makes list share the pooled copy of identical data, or stores a copy of it
// as a new entry. A number of 0 or more records number -> digest. Always true.
bool sharePrimList(PrimListPool &pool, PrimList &list, int number);
bool shareVertList(VertListPool &pool, VertList &list, int number);
