// Writing zip archives through libzip.

#include "io/zip/zipwriter.h"

#include <QDebug>
#include <QFileInfo>

#include <zip.h>

// Collects members for an archive and leaves the reading and compressing to close. addData and
// addFile each make a libzip source and pass it to addSource; close or discard then ends the
// archive and releases the kept buffers, after which additions return false. Destroying an open
// writer also closes it, so a caller that gives up must call discard first.
ZipWriter::ZipWriter(const QString &path) : m_path(path)
{
    int error = 0;
    m_archive = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!m_archive) {
        qDebug().noquote() << "zip file" << path << "failed to open";
        return;
    }
    m_state = Open;
}

ZipWriter::~ZipWriter()
{
    if (m_state == Open)
        close();
}

bool ZipWriter::addSource(const QString &memberName, zip_source_t *source)
{
    if (!source)
        return false;
    const zip_int64_t index =
        zip_file_add(m_archive, memberName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // libzip takes over the source only when the add succeeds, so a refused one is freed here.
        zip_source_free(source);
        return false;
    }
    return zip_set_file_compression(m_archive, zip_uint64_t(index), ZIP_CM_DEFLATE,
                                    CompressionLevel) == 0;
}

bool ZipWriter::addData(const QString &memberName, const QByteArray &bytes)
{
    if (m_state != Open)
        return false;
    // The source must point into the kept copy, not the parameter. Later appends may move the
    // QByteArray handles but not the bytes they refer to, so earlier pointers stay valid.
    m_buffers.append(bytes);
    const QByteArray &kept = m_buffers.last();
    return addSource(memberName,
                     zip_source_buffer(m_archive, kept.constData(), zip_uint64_t(kept.size()), 0));
}

bool ZipWriter::addFile(const QString &memberName, const QString &filePath)
{
    if (m_state != Open)
        return false;
    const QFileInfo info(filePath);
    if (!info.isFile() || !info.isReadable())
        return false;
    return addSource(memberName, zip_source_file(m_archive, filePath.toUtf8().constData(), 0, -1));
}

bool ZipWriter::close()
{
    if (m_state != Open)
        return false;
    if (zip_close(m_archive) != 0) {
        qDebug().noquote() << "zip file" << m_path << "failed to close";
        // A failed zip_close leaves the archive allocated, so it is discarded before the pointer
        // is dropped.
        zip_discard(m_archive);
        m_archive = nullptr;
        m_buffers.clear();
        m_state = CloseFailed;
        return false;
    }
    m_archive = nullptr;
    m_buffers.clear();
    m_state = NotOpen;
    return true;
}

void ZipWriter::discard()
{
    if (m_state != Open)
        return;
    zip_discard(m_archive);
    m_archive = nullptr;
    m_buffers.clear();
    m_state = NotOpen;
}
