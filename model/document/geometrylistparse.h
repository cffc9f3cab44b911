#pragma once

// Readers of the geometry texts of project files: a path's vertex and
// primitive lists, a model's vertices and faces, and old files' per-item form.

#include "app/core/point3.h"
#include "model/shapes/pathlist.h"

#include <QByteArrayView>
#include <QStringView>
#include <QList>
#include <QString>

class QXmlStreamAttributes;
struct Face;

// The readers walk the bytes once with a fixed token buffer; bytes that fit
// no rule are passed over and bad numbers read as 0.

// Number tokens hold at most this many bytes. A longer one cannot come from
// the writer: the list is cut there and the item being read is dropped.
constexpr int kMaxListToken = 31;

// The list texts' own decimal reader: at most 18 mantissa digits, the
// exponent limited to 511 in magnitude. Values that do not fit a finite float
// read as 0, so no NaN or infinity ever enters a shape.
float parseListFloat(const char *text, int length);
// atoi rules; a value beyond 32 bits reads as -1 so that it fails every index
// check instead of wrapping onto a valid index.
int32_t parseListInt(const char *text, int length);

// Each list is read from its UTF-8 bytes or, as the reader hands it over,
// from its text, with the same result.
// False when the text was cut at an overlong token (what came before is kept).
bool parseVertList(QByteArrayView text, QList<Vert> &out);
bool parseVertList(QStringView text, QList<Vert> &out);
// A VertList text handed over in pieces, as the XML reader delivers it,
// with parseVertList's result over the whole: each piece is read where it
// lies up to its last "V" and only the rest waits in scratch for the next,
// so a long list is never gathered into one string first.
class VertListPieces
{
public:
    VertListPieces(QList<Vert> &out, QString &scratch);
    void add(QStringView piece);
    // False when the text was cut at an overlong token (what came before is kept).
    bool finish();

private:
    bool read(QStringView text);

    QList<Vert> &out;
    QString &rest;
    Vert current;
    bool started = false;
    bool cut = false;
};

// The plain ASCII "VertList" texts of a file read on a second thread ahead
// of the XML reader, from the file's own bytes. The loader takes a list from
// it only for a text that is exactly the text found ahead, so what it takes
// is what reading that text would give; anything else is read in place.
class VertListLookahead
{
public:
    // The file at path, or (no path) the whole file in bytes, kept
    // unchanged while this lives.
    VertListLookahead(QByteArrayView bytes, const QString &path);
    ~VertListLookahead();
    VertListLookahead(const VertListLookahead &) = delete;
    VertListLookahead &operator=(const VertListLookahead &) = delete;

    // The list read ahead whose text is text, into out (and that text into
    // found). charOffset: the reader's offset at the text, below which (as a
    // byte offset) every list found ahead lies in elements already passed.
    bool take(QStringView text, qint64 charOffset, QList<Vert> &out, QByteArray &found);

    // The lookahead of the load running on this thread, if any.
    static VertListLookahead *current();

private:
    struct Shared;
    void run();
    Shared *shared;
    VertListLookahead *outer;
};

// vertCount: the vertices the path holds; primitives naming others are dropped.
bool parsePrimList(QByteArrayView text, int vertCount, QList<Prim> &out);
bool parsePrimList(QStringView text, int vertCount, QList<Prim> &out);
bool parseVert3List(QByteArrayView text, QList<Point3> &out);
bool parseVert3List(QStringView text, QList<Point3> &out);
// A face is stored when its normal is reached and every index names one of
// the vertCount 3-D vertices; faces with other indices are dropped.
bool parseFaceList(QByteArrayView text, int vertCount, QList<Face> &out);
bool parseFaceList(QStringView text, int vertCount, QList<Face> &out);

// QStringView::toFloat's value where it converts to a finite float, else 0;
// and QStringView::toInt's value. The plain decimals the writer makes are
// converted without Qt's locale machinery, to the same values.
float textFloatOrZero(QStringView text);
int textIntOrZero(QStringView text);

// One "V" element of format 0; absent control points stand for (1, 0).
Vert readVertElement(const QXmlStreamAttributes &attrs);
// One "P" element: false (nothing to append) when an index lies outside the
// vertCount vertices read so far or is missing.
bool readPrimElement(const QXmlStreamAttributes &attrs, int vertCount, Prim &out);
