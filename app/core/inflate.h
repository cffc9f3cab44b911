#pragma once

// zlib-format inflation within a bound, for compressed data read from files
// that anyone may have made: the output never grows past the bound, however
// small the input that claims it.

#include <QByteArray>

// Inflates length bytes of a zlib stream into output. Produces at most
// maxOutput bytes; more sets *capHit and fails at once. Input that ends
// without the end marker keeps what was produced. On failure output is empty.
bool inflateBytes(const char *input, qint64 length, QByteArray &output, qint64 maxOutput,
                  bool *capHit = nullptr);
// The same for a gzip stream (a compressed SVG file).
bool inflateGzipBytes(const char *input, qint64 length, QByteArray &output, qint64 maxOutput,
                      bool *capHit = nullptr);
