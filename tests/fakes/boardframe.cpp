// Board frames as the board writes and reads them.

#include "fakes/boardframe.h"

namespace fakes {

Bytes padPayload(Bytes data, bool enlarge)
{
    if (enlarge) {
        if (data.size() % 2)
            data.push_back(0);
        while (data.size() < 12)
            data.push_back(0);
    }
    return data;
}

uint8_t frameChecksum(const Bytes &frame)
{
    const size_t l = frame.size();
    return uint8_t(frame[6] + frame[7] + frame[l - 4] + frame[l - 3]);
}

Bytes buildFrame(uint8_t control, uint8_t flags, const Bytes &payloadRegion)
{
    const size_t l = payloadRegion.size() + 8;
    Bytes frame;
    frame.reserve(l);
    frame.push_back(0xFE);
    frame.push_back(0xFF);
    frame.push_back(uint8_t(l >> 8));
    frame.push_back(uint8_t(l));
    frame.push_back(control);
    frame.push_back(flags);
    frame.insert(frame.end(), payloadRegion.begin(), payloadRegion.end());
    frame.push_back(0);
    frame.push_back(0);
    frame[l - 1] = frameChecksum(frame);
    return frame;
}

bool parseFrame(const uint8_t *bytes, size_t n, BoardFrame &out)
{
    if (n < 9 || bytes[0] != 0xFE || bytes[1] != 0xFF || ((size_t(bytes[2]) << 8) | bytes[3]) != n)
        return false;
    Bytes frame(bytes, bytes + n);
    if (frame[n - 1] != frameChecksum(frame))
        return false;
    out.control = frame[4];
    out.flags = frame[5];
    out.payload.assign(frame.begin() + 6, frame.end() - 2);
    return true;
}

} // namespace fakes
