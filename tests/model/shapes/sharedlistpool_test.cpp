/*
 * Checks how equal vertex and primitive lists of paths come to share one pooled block, and when a
 * pool lets an entry go. Digests of the list contents decide what counts as equal, so their byte
 * layout is pinned first. The later tests install a document in the global application state,
 * attach paths to its pools, then edit, clone, reassign or destroy them while counting pool
 * entries. The document has to be installed before a path attaches and has to outlive the paths,
 * so each test declares it ahead of them.
 */
#include "model/shapes/sharedlistpool.h"

#include "app/core/appstate.h"
#include "model/document/projectdocument.h"
#include "model/shapes/pathshape.h"
#include "shapetestsupport.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

#include <memory>

using ListPools = ShapeTest;

namespace {

// Installs a document with list sharing for one test.
class OpenDocument
{
public:
    // Sharing is set before the document becomes reachable through appState(), since
    // attachToDocumentPools() takes no argument and depends on the installed document.
    explicit OpenDocument(bool sharing)
    {
        doc.setListSharing(sharing);
        appState().document = &doc;
    }
    // The destructor body runs before the member doc is destroyed, so the global pointer is never
    // left dangling. Paths declared after this object are destroyed before it and release into
    // pools that still exist.
    ~OpenDocument() { appState().document = nullptr; }
    ProjectDocument doc;
};

// The caller owns the result. Only the vertices depend on size, so squares of 10 and 20 differ in
// their vertex lists but have equal primitive lists.
PathShape *square(float size)
{
    return makePath({{0, 0}, {size, 0}, {size, size}, {0, size}},
                    {line(0, 1), line(1, 2), line(2, 3), line(3, 0)});
}

} // namespace

TEST_F(ListPools, DigestsCoverTheFileBytes)
{
    // An empty list gives an empty digest, not the MD5 of zero bytes.
    EXPECT_TRUE(listDigest(QList<Prim>()).isEmpty());
    EXPECT_TRUE(listDigest(QList<Vert>()).isEmpty());

    // One primitive is three little-endian 32-bit words: type 1, start 2, and end -1 as ffffffff.
    const QByteArray primBytes = QByteArray::fromHex("01000000" "02000000" "ffffffff");
    EXPECT_EQ(listDigest(QList<Prim>({Prim(1, 2, -1)})),
              QCryptographicHash::hash(primBytes, QCryptographicHash::Md5));

    Vert v(1.0f, 2.0f);
    // The low byte of this flag is 0x01, the only part of it that reaches the expected record of 6
    // × 4 + 1 = 25 bytes.
    v.flag = 0x1234501;
    // Six floats little-endian (1.0 = 0x3f800000, 2.0 = 0x40000000), then the flag's low byte.
    const QByteArray vertBytes = QByteArray::fromHex(
        "0000803f" "00000040" "0000803f" "00000040" "0000803f" "00000040" "01");
    EXPECT_EQ(listDigest(QList<Vert>({v})),
              QCryptographicHash::hash(vertBytes, QCryptographicHash::Md5));

    // Only the flag's low byte counts; a coordinate's smallest step does.
    Vert w = v;
    w.flag = 0x01;
    EXPECT_EQ(listDigest(QList<Vert>({v})), listDigest(QList<Vert>({w})));
    w.flag = 0x00;
    EXPECT_NE(listDigest(QList<Vert>({v})), listDigest(QList<Vert>({w})));
    w = v;
    // Moves one control coordinate from 2 to the next float above it, so a digest that rounded
    // coordinates would fail here.
    w.c1y = std::nextafter(w.c1y, 3.0f);
    EXPECT_NE(listDigest(QList<Vert>({v})), listDigest(QList<Vert>({w})));

    // Long lists: the digest of all records back to back, whatever the length.
    for (int n : {63, 64, 65, 129, 200}) {
        // The expected bytes are built by shifting rather than by copying memory, so they don't
        // depend on the host's byte order. Each primitive adds 12 bytes, and 200 of them make
        // 2400.
        QList<Prim> prims;
        QByteArray expected;
        for (int i = 0; i < n; ++i) {
            prims.append(Prim(i % 2, i, 1000 - i));
            for (int32_t word : {i % 2, i, 1000 - i})
                for (int b = 0; b < 4; ++b)
                    expected.append(char(uint32_t(word) >> (8 * b)));
        }
        EXPECT_EQ(listDigest(prims), QCryptographicHash::hash(expected, QCryptographicHash::Md5)) << n;
        QList<Vert> verts;
        QByteArray vertRecords;
        for (int i = 0; i < n; ++i)
            verts.append(v);
        for (int i = 0; i < n; ++i)
            vertRecords += vertBytes;
        EXPECT_EQ(listDigest(verts), QCryptographicHash::hash(vertRecords, QCryptographicHash::Md5)) << n;
    }
}

TEST_F(ListPools, IdenticalPathsShareOneEntryUntilTheLastIsReleased)
{
    OpenDocument open(true);
    std::unique_ptr<PathShape> a(square(10));
    std::unique_ptr<PathShape> b(square(10));
    std::unique_ptr<PathShape> c(square(20));
    a->attachToDocumentPools();
    b->attachToDocumentPools();
    c->attachToDocumentPools();
    EXPECT_TRUE(a->verts.isSharedWith(b->verts));
    EXPECT_TRUE(a->prims.isSharedWith(c->prims));
    // Sizes 10, 10 and 20 need two vertex entries, while all three paths use the same primitive
    // entry.
    EXPECT_EQ(open.doc.vertPool.listsByDigest.size(), 2);
    EXPECT_EQ(open.doc.primPool.listsByDigest.size(), 1);
    EXPECT_EQ(a->verts.pool, &open.doc.vertPool);

    // Path b still holds the size 10 vertices, so the entry goes only with b.reset(). The
    // primitive entry lasts until c, its last user, is gone.
    a.reset();
    EXPECT_EQ(open.doc.vertPool.listsByDigest.size(), 2);
    b.reset();
    EXPECT_EQ(open.doc.vertPool.listsByDigest.size(), 1);
    EXPECT_EQ(open.doc.primPool.listsByDigest.size(), 1);
    c.reset();
    EXPECT_TRUE(open.doc.vertPool.listsByDigest.isEmpty());
    EXPECT_TRUE(open.doc.primPool.listsByDigest.isEmpty());
}

TEST_F(ListPools, EditingAPooledListNeverChangesThePooledCopy)
{
    OpenDocument open(true);
    std::unique_ptr<PathShape> a(square(10));
    std::unique_ptr<PathShape> b(square(10));
    a->attachToDocumentPools();
    b->attachToDocumentPools();
    // Writing through the index operator must detach a's list first, because b and the pool refer
    // to the same block.
    a->verts[0].x = -1;
    EXPECT_EQ(b->verts[0].x, 0.0f);
    EXPECT_EQ(open.doc.vertPool.listsByDigest.first().at(0).x, 0.0f);
}

TEST_F(ListPools, ClonesAndAssignmentsKeepTheEntryAlive)
{
    OpenDocument open(true);
    std::unique_ptr<PathShape> a(square(10));
    a->attachToDocumentPools();
    std::unique_ptr<PathShape> copy(a->clone());
    EXPECT_EQ(copy->verts.pool, a->verts.pool);
    // The clone counts as a user of its own, so destroying the path it came from leaves the entry
    // in place.
    a.reset();
    EXPECT_EQ(open.doc.vertPool.listsByDigest.size(), 1);

    // Assigning over the last user releases it, even from its own copy.
    VertList other;
    // Self-assignment by the only user: releasing the old list before taking the new one would
    // drop the entry while it is still needed.
    copy->verts = copy->verts;
    EXPECT_EQ(open.doc.vertPool.listsByDigest.size(), 1);
    copy->verts = other;
    EXPECT_TRUE(open.doc.vertPool.listsByDigest.isEmpty());
    EXPECT_EQ(copy->verts.pool, nullptr);
}

TEST_F(ListPools, NumbersFindTheirListAndSharingOffDoesNothing)
{
    ProjectDocument doc;
    VertList read;
    read.append(Vert(1, 1));
    // Registers the list under number 3, which lets listById(3) hand out the same block later. An
    // unregistered number such as 4 gives an empty list with no pool.
    shareVertList(doc.vertPool, read, 3);
    VertList again = doc.vertPool.listById(3);
    EXPECT_TRUE(again.isSharedWith(read));
    EXPECT_EQ(again.pool, &doc.vertPool);
    VertList unknown = doc.vertPool.listById(4);
    EXPECT_TRUE(unknown.isEmpty());
    EXPECT_EQ(unknown.pool, nullptr);

    // A later read of the same data takes over the pooled block.
    VertList second;
    second.append(Vert(1, 1));
    // The result is true when the list takes over an existing block. With -1 no number is
    // recorded, so the number index keeps its single entry.
    EXPECT_TRUE(shareVertList(doc.vertPool, second, -1));
    EXPECT_TRUE(second.isSharedWith(read));
    EXPECT_EQ(doc.vertPool.digestsByNumber.size(), 1);

    OpenDocument open(false);
    std::unique_ptr<PathShape> a(square(10));
    a->attachToDocumentPools();
    EXPECT_EQ(a->verts.pool, nullptr);
    EXPECT_TRUE(open.doc.vertPool.listsByDigest.isEmpty());

    // Switching sharing off empties the pools; lists linked to them still
    // release cleanly.
    read.release();
    again.release();
    second.release();
    doc.vertPool.clear();
}

TEST_F(ListPools, SwitchingSharingOffEmptiesThePools)
{
    OpenDocument open(true);
    std::unique_ptr<PathShape> a(square(10));
    a->attachToDocumentPools();
    // Path a is still linked to the pool when it is emptied, so its release afterwards must cope
    // with a missing entry.
    open.doc.setListSharing(false);
    EXPECT_TRUE(open.doc.vertPool.listsByDigest.isEmpty());
    a.reset();
    EXPECT_TRUE(open.doc.vertPool.listsByDigest.isEmpty());
}

TEST_F(ListPools, AssigningPlainDataLeavesThePool)
{
    OpenDocument open(true);
    std::unique_ptr<PathShape> a(square(10));
    a->attachToDocumentPools();
    // Assigning a plain QList cuts the link to the pool. As a was the last user, the entry goes at
    // once, not when a is destroyed.
    a->verts = QList<Vert>({Vert(1, 2)});
    EXPECT_EQ(a->verts.pool, nullptr);
    EXPECT_EQ(a->verts.size(), 1);
    EXPECT_TRUE(open.doc.vertPool.listsByDigest.isEmpty());
}

// A release finds its entry by the data block it shares: an edited list has
// a block of its own and leaves the entry to the lists still sharing it.
TEST_F(ListPools, AReleaseTakesOnlyTheEntryOfTheBlockItShared)
{
    OpenDocument open(true);
    std::unique_ptr<PathShape> a(square(10));
    std::unique_ptr<PathShape> b(square(10));
    a->attachToDocumentPools();
    b->attachToDocumentPools();
    // The edit gives b a block of its own but leaves its pool pointer set, so the pointer alone
    // doesn't prove that a list still uses an entry.
    b->verts[0].x = -1;
    EXPECT_EQ(b->verts.pool, &open.doc.vertPool);
    b.reset();
    EXPECT_EQ(open.doc.vertPool.listsByDigest.size(), 1);
    EXPECT_TRUE(open.doc.vertPool.isSharedKey(listDigest(a->verts.data())));
    a.reset();
    EXPECT_TRUE(open.doc.vertPool.listsByDigest.isEmpty());
    // The index by data block must be emptied along with the index by digest, or a later block at
    // the same address could match a stale entry.
    EXPECT_TRUE(open.doc.vertPool.digestsByData.isEmpty());
}
