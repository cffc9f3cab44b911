// The PostScript-era Illustrator reader: the comment header, the refusal of
// plain EPS, the sections it passes over, and compressed Illustrator data
// (zlib or zstd) read by a nested import. Operator lines go to the content
// interpreter.

#include "io/ai/aitranslator.h"

#include "io/translatoralert.h"
#include "model/shapes/groupshape.h"

#include <QCoreApplication>
#include <QDebug>

#include <zstd.h>

#include <cstdlib>
#include <cstring>

namespace {

// Two passes over the input: the first adds up the output (stopping at the
// cap), the second fills a buffer of that size.
bool zstdPass(const QByteArray &input, char *out, qint64 cap, qint64 &total, size_t &last,
              bool *capHit)
{
    // These are the buffer sizes zstd recommends for streaming; input and output pass through in
    // pieces, so memory use here does not grow with the data.
    const size_t inSize = ZSTD_DStreamInSize();
    const size_t outSize = ZSTD_DStreamOutSize();
    void *inBuffer = std::malloc(inSize);
    if (!inBuffer) {
        qDebug() << "Unable to allocate input memory for ZStd decompress!";
        return false;
    }
    void *outBuffer = std::malloc(outSize);
    if (!outBuffer) {
        qDebug() << "Unable to allocate output memory for ZStd decompress!";
        std::free(inBuffer);
        return false;
    }
    ZSTD_DCtx *context = ZSTD_createDCtx();
    if (!context) {
        qDebug() << "ZSTD_createDCtx() failed!";
        std::free(inBuffer);
        std::free(outBuffer);
        return false;
    }
    bool ok = true;
    total = 0;
    last = 0;
    for (qsizetype read = 0; ok && read < input.size();) {
        const size_t chunk = size_t(std::min<qint64>(qint64(inSize), input.size() - read));
        std::memcpy(inBuffer, input.constData() + read, chunk);
        read += qsizetype(chunk);
        ZSTD_inBuffer in{inBuffer, chunk, 0};
        // One input chunk can expand to many output blocks, so the call repeats with an emptied
        // output buffer until the chunk is used up.
        while (in.pos < in.size) {
            ZSTD_outBuffer o{outBuffer, outSize, 0};
            const size_t ret = ZSTD_decompressStream(context, &o, &in);
            if (ZSTD_isError(ret)) {
                qDebug() << "Error decompressing ZStd stream: " << ZSTD_getErrorName(ret);
                ok = false;
                break;
            }
            // zstd returns 0 once a frame is complete and flushed; the caller uses the final value
            // to tell a finished stream from a truncated one.
            last = ret;
            // Tested before the copy, so out never receives more than cap bytes. In the filling
            // pass cap is the exact buffer size: with 100 bytes counted, a 101st would stop the
            // pass.
            if (total + qint64(o.pos) > cap) {
                if (capHit)
                    *capHit = true;
                ok = false;
                break;
            }
            if (out)
                std::memcpy(out + total, outBuffer, o.pos);
            total += qint64(o.pos);
        }
    }
    ZSTD_freeDCtx(context);
    std::free(inBuffer);
    std::free(outBuffer);
    return ok;
}

} // namespace

bool zstdDecompress(const QByteArray &input, char **output, qint64 *outputSize, qint64 maxOutput,
                    bool *capHit)
{
    *output = nullptr;
    *outputSize = 0;
    qint64 total = 0;
    size_t last = 0;
    // The counting pass bounds the later allocation: no output buffer exists until the real size
    // is known to be within maxOutput.
    if (!zstdPass(input, nullptr, maxOutput, total, last, capHit))
        return false;
    if (total < 1)
        return false;
    // The buffer comes from malloc and passes to the caller on success, who must release it with
    // std::free.
    char *buffer = static_cast<char *>(std::malloc(size_t(total)));
    if (!buffer)
        return false;
    qint64 second = 0;
    if (!zstdPass(input, buffer, total, second, last, capHit)) {
        std::free(buffer);
        return false;
    }
    // Input that ended in the middle of a frame is refused even though some bytes were decoded.
    if (last != 0) {
        qDebug() << "ZStd EOF before end of stream: " << qulonglong(last);
        std::free(buffer);
        return false;
    }
    *output = buffer;
    *outputSize = second;
    return true;
}

// Reads past the first line that starts with end, leaving that line in line and pos behind it. If
// the marker never comes, the rest of the data is consumed.
void AITranslator::skipPostScriptTo(QByteArray &line, const char *end)
{
    while (pos < size) {
        const bool more = readLine(line);
        trimLineEnds(line);
        if (line.startsWith(end) || !more)
            return;
    }
}

// Reads the leading "%" lines for version, scale and art box, then derives origin from them. It
// must run before the body is read, because importPostScript tests aiVersion to decide whether to
// go on.
bool AITranslator::readPostScriptHeader()
{
    origin = deviceOffset();
    QByteArray line;
    auto skipTo = [&](const char *end) { skipPostScriptTo(line, end); };
    auto readBox = [this](const QByteArray &rest) {
        const QList<QByteArray> fields = rest.trimmed().split(' ');
        // A deferred box such as "(atend)" has too few fields.
        if (fields.size() < 4)
            return;
        // All four numbers are checked before the box is set, so a malformed line leaves the
        // earlier art box as it was. When several box lines are valid, the last one wins.
        float v[4];
        for (int i = 0; i < 4; ++i) {
            bool ok = false;
            v[i] = fields[i].toFloat(&ok);
            if (!ok || !isFiniteNumber(v[i]))
                return;
        }
        setArtBoxFromPoints(v[0], v[1], v[2], v[3]);
    };
    while (pos < size) {
        const qint64 before = pos;
        const bool more = readLine(line);
        trimLineEnds(line);
        if (line == "%%EndComments")
            break;
        if (!line.startsWith('%')) {
            // The first line without "%" belongs to the body, so pos goes back for the main loop
            // to read it again.
            pos = before;
            break;
        }
        if (line.startsWith("%AI5_FileFormat ")) {
            bool ok = false;
            const float v = line.mid(16).toFloat(&ok);
            // A version that cannot be read becomes 0, the value that importPostScript takes as no
            // version at all.
            aiVersion = ok && isFiniteNumber(v) ? v : 0.0f;
        } else if (line.startsWith("%AI5_ArtSize:")) {
            // An art size line without a known version still marks the file as Illustrator data;
            // any nonzero value keeps it from being refused as plain EPS.
            if (aiVersion == 0.0f)
                aiVersion = 0.01f;
        } else if (line.startsWith("%AI24_LargeCanvasScale:")) {
            bool ok = false;
            const float v = line.mid(23).trimmed().toFloat(&ok);
            if (ok && isFiniteNumber(v))
                scale = v;
        } else if (line.startsWith("%%BoundingBox:")) {
            readBox(line.mid(14));
        } else if (line.startsWith("%%HiResBoundingBox:")) {
            readBox(line.mid(19));
        } else if (line.startsWith("%AI3_BeginPattern")) {
            // A pattern holds lines without "%", which would otherwise end the header too early.
            skipTo("%AI3_EndPattern");
        }
        if (!more)
            break;
    }
    const Point2 offset = deviceOffset();
    // Shifts the origin by the art box corner: with an offset of 0 and a box starting at x = 50,
    // origin.x becomes -50.
    origin = Point2(offset.x - artBox.x, offset.y - artBox.y);
    return true;
}

// Returns a group the caller owns, or null for refused or empty input. Compressed Illustrator data
// replaces whatever was read before it: the import of the unpacked bytes becomes the whole result.
GroupShape *AITranslator::importPostScript()
{
    readPostScriptHeader();
    if (epsCandidate && aiVersion == 0.0f) {
        translatorAlert(QCoreApplication::translate("File_Import", "Unsupported file type"),
                        QCoreApplication::translate(
                            "File_Import", "This file is an Embedded PostScript file, and is not supported by %1")
                            .arg(QStringLiteral("Vantor")),
                        quiet);
        return nullptr;
    }
    rootGroup = currentGroup = new GroupShape;
    bool prologSeen = false;
    bool setupSeen = false;
    PathShape *currentPath = nullptr;
    Point2 currentPoint;
    int currentVertex = -1;
    QByteArray line;
    auto skipTo = [&](const char *end) { skipPostScriptTo(line, end); };
    auto dropGroup = [this] {
        // The colour map keeps only pointers; nothing reads them afterwards.
        delete rootGroup;
        rootGroup = currentGroup = nullptr;
    };
    auto nestedResult = [&](const QByteArray &bytes) -> GroupShape * {
        // The partly built group is freed first, and both group pointers are cleared so that none
        // is left dangling.
        dropGroup();
        AITranslator nested;
        return static_cast<GroupShape *>(importNested(nested, bytes));
    };

    while (pos < size && !budget.exceeded() && !decodeContext.outputCapHit) {
        // White space is skipped here so that lineStart points at the marker itself; the offsets
        // of compressed data are counted from it.
        skipWhiteBeforeLine();
        const qint64 lineStart = pos;
        const bool more = readLine(line);
        trimLineEnds(line);
        // Inside a raster the "%_" prefix is taken off, so that the rest of the line is handled
        // like an ordinary one.
        if (rasterLineFlag && line.startsWith("%_"))
            line.remove(0, 2);
        if (skipTextLines) {
            // Text is dropped up to and including the line ending in "TO". If the line just read
            // is that one, it alone is dropped.
            while (!line.endsWith("TO") && pos < size) {
                readLine(line);
                trimLineEnds(line);
            }
            skipTextLines = false;
            continue;
        }
        if (!prologSeen && line.startsWith("%%BeginProlog")) {
            prologSeen = true;
            skipTo("%%EndProlog");
            continue;
        }
        if (!setupSeen && line.startsWith("%%BeginSetup")) {
            setupSeen = true;
            skipTo("%%EndSetup");
            continue;
        }
        if (!line.startsWith('%')) {
            if (!interpretLine(line, currentPath, currentPoint, currentVertex, nullptr)) {
                // An operator line the interpreter rejects ends the reading, but shapes gathered
                // so far are still returned below.
                errorFlag = true;
                break;
            }
            if (!more)
                break;
            continue;
        }
        if (line.startsWith("%%EOF")) {
            pos = size;
        } else if (line.startsWith("%_%AI5_BeginRaster") || line.startsWith("%AI5_BeginRaster")) {
            rasterEndMarker = line;
            rasterEndMarker.replace("Begin", "End");
            // The prefix is stripped only when the matching end marker really lies ahead, for
            // example "%AI5_EndRaster" for "%AI5_BeginRaster".
            if (QByteArray::fromRawData(data, size).indexOf(rasterEndMarker, pos) >= 0)
                rasterLineFlag = true;
        } else if (line.startsWith("%AI5_BeginPlace")) {
            skipTo("%AI5_EndPlace");
        } else if (line.startsWith("%AI3_BeginPattern")) {
            skipTo("%AI3_EndPattern");
        } else if (line.startsWith("%AI12_CompressedData")) {
            // The data starts right behind the 20 characters of the marker. pos cannot be used, as
            // readLine has already run on to the first line-end byte, which may lie inside the
            // binary data.
            const qint64 from = lineStart + 20;
            QByteArray inflated;
            bool capHit = false;
            if (inflateBytes(data + from, size - from, inflated, decodeContext.remainingOutput, &capHit)) {
                decodeContext.remainingOutput -= inflated.size();
                return nestedResult(inflated);
            }
            // Hitting the output cap ends the import, while any other failure just resumes reading
            // behind the marker.
            if (capHit) {
                decodeContext.outputCapHit = true;
                break;
            }
            pos = from;
        } else if (line.startsWith("%AI14_BeginSymbol")) {
            readLine(line);
            skipTo("%AI14_EndSymbol");
        } else if (line.startsWith("%AI24_ZStandard_Data")) {
            const qint64 from = lineStart + 20;
            char *out = nullptr;
            qint64 outSize = 0;
            bool capHit = false;
            const QByteArray input = QByteArray::fromRawData(data + from, size - from);
            if (zstdDecompress(input, &out, &outSize, decodeContext.remainingOutput, &capHit) && outSize > 0) {
                decodeContext.remainingOutput -= outSize;
                // QByteArray makes its own copy, so the malloc buffer can be freed before the
                // nested import runs.
                const QByteArray bytes(out, outSize);
                std::free(out);
                return nestedResult(bytes);
            }
            if (capHit) {
                decodeContext.outputCapHit = true;
                break;
            }
            pos = from;
        }
        if (line.startsWith("%%EndData"))
            rasterLineFlag = false;
        // Both tests are needed: after a failed unpacking pos has moved back, so more can be false
        // while there is still data to read.
        if (!more && pos >= size)
            break;
    }

    // Ownership moves to the local pointer, and the members are cleared so that the translator
    // keeps no pointer to a group the caller will own.
    GroupShape *group = rootGroup;
    rootGroup = currentGroup = nullptr;
    if (group->childCount() == 0) {
        delete group;
        return nullptr;
    }
    colorMap.assignLayers();
    group->invalidate();
    return group;
}
