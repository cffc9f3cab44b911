#pragma once

// The one decoder every encoded picture of the program passes (files, the
// clipboard, project files, device icons, pictures inside other formats,
// camera frames that arrive as picture files): before anything of its size
// is allocated, what the picture would cost is read from its bytes and held
// to the bounds of imagelimits.h: the memory free, the pixels on a side,
// the work of a JPEG's scans, entries of icon files inside the file, and
// the same for every picture an SVG picture holds.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

struct DecodedPicture
{
    QImage image;
    // Why there is no image; empty when there is one.
    QString error;
    // The bound refused it: its header states more than the memory free
    // (error holds the bound's words).
    bool tooLarge = false;
};

// The size the decoder will allocate, as the bytes' own header states it:
// a PNG's IHDR, a JPEG's frame header, a BMP's width and |height| (rows
// stored top down have a negative height), an icon's largest entry with
// the PNG or bitmap it holds, an Apple icon's largest entry (a raw one as
// large as its length could make it), a GIF's screen grown to where its
// frames lie; with the size the reader reports, the larger. Invalid when
// the header states none, or for an SVG picture whose pictures are refused.
// format is a reader name ("PNG", "TIFF", ...), or null to go by content.
QSize statedPictureSize(const QByteArray &bytes, const char *format = nullptr);

// Decodes bytes once they pass every bound (an uncompressed bitmap holds
// the rows it states, too). Each refusal is also written to the debug log
// with its words, since several roads drop a picture without a box. Safe on
// any thread.
DecodedPicture decodePicture(const QByteArray &bytes, const char *format = nullptr);

// A picture file read whole (":/" resources included; other paths only when
// they are regular files), then decoded.
DecodedPicture decodePictureFile(const QString &path);
