#pragma once

// The document format's four built-in 16-byte keys. They live in one table,
// are the same in every build that reads or writes documents, and are never
// logged or shown.

#include <cstddef>

namespace seri {

constexpr size_t kDocumentKeyLength = 16;
constexpr unsigned kDocumentKeyCount = 4;

// Slot 0 to 3; all 16 bytes, the zero padding included, are the key.
const unsigned char *documentKey(unsigned slot);

} // namespace seri
