// The built-in document keys: printable text of 14, 11, 13 and 14 characters,
// zero-padded to 16 bytes. Changing one makes every document written with it
// unreadable.

#include "param/documentkeys.h"

namespace seri {

namespace {

constexpr unsigned char kKeys[kDocumentKeyCount][kDocumentKeyLength] = {
    {'V', 't', 'P', 'a', 'r', 'a', 'm', 'D', 'o', 'c', '@', 'K', '0', '!'},
    {'v', 't', '#', 'S', 'l', 'o', 't', '1', '-', 'K', 'y'},
    {'V', 'a', 'n', 't', 'o', 'r', '~', 'S', 'e', 'r', 'i', '_', '2'},
    {'S', 'D', 'K', ':', 'p', 'a', 'r', 'a', 'm', '*', 'K', 'e', 'y', '3'},
};

constexpr size_t textLength(unsigned slot)
{
    size_t n = 0;
    while (n < kDocumentKeyLength && kKeys[slot][n] != 0)
        ++n;
    return n;
}
static_assert(textLength(0) == 14 && textLength(1) == 11 && textLength(2) == 13 &&
              textLength(3) == 14);

} // namespace

const unsigned char *documentKey(unsigned slot)
{
    return kKeys[slot % kDocumentKeyCount];
}

} // namespace seri
