#pragma once

// The one decoder every encoded picture of the program passes (files, the
// clipboard, project files, device icons, pictures inside other formats,
// camera frames that arrive as picture files): the size the picture's own
// header states is held against the memory free before anything of that
// size is allocated.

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
// the PNG or bitmap it holds, a GIF's screen and largest frame; for other
// formats the size the reader reports. Invalid when the header states none.
// format is a reader name ("PNG", "TIFF", ...), or null to go by content.
QSize statedPictureSize(const QByteArray &bytes, const char *format = nullptr);

// Decodes bytes once statedPictureSize is within the memory free and an
// uncompressed bitmap holds the rows it states. Each refusal is also written
// to the debug log with its words, since several roads drop a picture
// without a box. Safe on any thread.
DecodedPicture decodePicture(const QByteArray &bytes, const char *format = nullptr);

// A picture file read whole (":/" resources included; other paths only when
// they are regular files), then decoded.
DecodedPicture decodePictureFile(const QString &path);
