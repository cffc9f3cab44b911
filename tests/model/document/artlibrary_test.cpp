#include "model/document/artlibrary.h"

#include <gtest/gtest.h>

#include <limits>

TEST(ArtLibrary, PendingSizeCountsEntriesBufferAndBytes)
{
    ArtLibrary lib;
    EXPECT_EQ(lib.pendingSize(), 0);
    lib.pending.append({"a", QByteArray(100, 'p'), QByteArray(50, 'd'), 1, 1});
    lib.pending.append({"b", QByteArray(), QByteArray(7, 'd'), 1, 1});
    EXPECT_EQ(lib.pendingSize(), 2 + 150 + 7);
    lib.writeBuffer.reserve(4096);
    EXPECT_EQ(lib.pendingSize(), 2 + 150 + 7 + lib.writeBuffer.capacity());
    EXPECT_EQ(ArtLibrary::PendingWriteThreshold, 16 * 1024 * 1024);
}

TEST(ArtLibrary, PendingSizeSaturatesInsteadOfWrapping)
{
    ArtLibrary lib;
    // Raw data claims the size without holding it; only sizes are read.
    static const char byte = 0;
    const QByteArray big = QByteArray::fromRawData(&byte, 1 << 30);
    for (int i = 0; i < 3; ++i)
        lib.pending.append({"x", big, big, 1, 1});
    EXPECT_EQ(lib.pendingSize(), std::numeric_limits<int32_t>::max());
}
