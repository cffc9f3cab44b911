// Bounded zlib inflation.

#include "app/core/inflate.h"

#include <QDebug>

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace {

// Inflates zlib or gzip data through a small stack buffer, checking each piece against the
// caller's limit before appending it. The two public functions differ only in the window bits they
// hand to one shared loop. Failure on any path leaves the output empty.
constexpr int kInflateChunk = 2048;
// zlib's window bits for its own wrapper, and with 16 added for gzip's.
constexpr int kZlibWindow = MAX_WBITS;
constexpr int kGzipWindow = MAX_WBITS + 16;

bool inflateWrapped(int windowBits, const char *input, qint64 length, QByteArray &output, qint64 maxOutput,
                    bool *capHit)
{
    output.clear();
    if (length < 0)
        return false;
    z_stream zs{};
    if (inflateInit2(&zs, windowBits) != Z_OK)
        return false;
    const char *next = input;
    qint64 left = length;
    auto feed = [&] {
        // zlib counts input in 32 bits; longer input is handed over in parts.
        if (zs.avail_in == 0 && left > 0) {
            // A 5 GiB input goes in as 4294967295 bytes first, then the remaining 1073741825 once
            // zlib has used those up.
            const uInt n = uInt(std::min<qint64>(left, UINT_MAX));
            zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(next));
            zs.avail_in = n;
            next += n;
            left -= n;
        }
    };
    unsigned char chunk[kInflateChunk];
    // Turns true at the end marker, or when the input simply runs out. A zero length therefore
    // succeeds with empty output.
    bool ok = false;
    for (;;) {
        feed();
        zs.next_out = chunk;
        zs.avail_out = kInflateChunk;
        const int ret = inflate(&zs, Z_SYNC_FLUSH);
        const int produced = kInflateChunk - int(zs.avail_out);
        if (ret == Z_OK || ret == Z_STREAM_END) {
            // Checked before the append: with a limit of 3000 the first full chunk of 2048 fits, a
            // second would make 4096 and fails. Reaching the limit exactly is allowed.
            if (output.size() + produced > maxOutput) {
                // Only ever set, never cleared, so the caller must start it at false.
                if (capHit)
                    *capHit = true;
                break;
            }
            output.append(reinterpret_cast<const char *>(chunk), produced);
            if (ret == Z_STREAM_END) {
                ok = true;
                break;
            }
            continue;
        }
        // Input that stops without the end marker keeps what it gave.
        if (ret == Z_BUF_ERROR && zs.avail_in == 0 && left == 0 && produced == 0)
            ok = true;
        break;
    }
    if (zs.msg)
        qDebug() << "zlib:" << zs.msg;
    // Releases zlib's state on every way out of the loop, which is why the loop breaks and never
    // returns.
    inflateEnd(&zs);
    if (!ok)
        output.clear();
    else
        output.squeeze();
    return ok;
}

} // namespace

bool inflateBytes(const char *input, qint64 length, QByteArray &output, qint64 maxOutput, bool *capHit)
{
    return inflateWrapped(kZlibWindow, input, length, output, maxOutput, capHit);
}

bool inflateGzipBytes(const char *input, qint64 length, QByteArray &output, qint64 maxOutput, bool *capHit)
{
    return inflateWrapped(kGzipWindow, input, length, output, maxOutput, capHit);
}
