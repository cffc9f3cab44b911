// The unsaved size of an art library.

#include "model/document/artlibrary.h"

#include <algorithm>
#include <limits>

int32_t ArtLibrary::pendingSize() const
{
    int64_t total = int64_t(pending.size()) + int64_t(writeBuffer.capacity());
    for (const PendingArtEntry &e : pending)
        total += int64_t(e.preview.size()) + int64_t(e.data.size());
    return int32_t(std::min<int64_t>(total, std::numeric_limits<int32_t>::max()));
}
