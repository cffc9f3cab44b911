// Reading zip archives through libzip.

#include "io/zip/zipreader.h"

#include "app/core/atomicfile.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

// Opens an archive read-only through libzip and serves its members by index or by name. Lookups by
// name go through locate first, and the reads rest on readStat, which remembers the last member's
// declared size and time. readChunks is the bounded loop behind readFile and extractFile, while
// isSameAsFile reads member and disk file in step. When opening fails the state stays NotOpen, and
// the lookups and reads then fail at their first check.
ZipReader::ZipReader(const QString &path) : m_path(path)
{
    int error = 0;
    m_archive = zip_open(path.toUtf8().constData(), ZIP_RDONLY, &error);
    if (!m_archive) {
        qDebug().noquote() << "zip file" << path << "failed to open";
        return;
    }
    m_state = Open;
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    // A count that does not fit an int is taken as 0, so later index checks refuse members instead
    // of working with a truncated number.
    m_entryCount = count > 0 && count <= std::numeric_limits<int>::max() ? int(count) : 0;
}

ZipReader::~ZipReader()
{
    if (m_state != Open)
        return;
    // Nothing was changed, so closing only frees.
    if (zip_close(m_archive) != 0) {
        qDebug().noquote() << "zip file" << m_path << "failed to close";
        zip_discard(m_archive);
        m_state = CloseFailed;
    } else {
        m_state = NotOpen;
    }
    m_archive = nullptr;
}

int ZipReader::locate(const QString &memberName) const
{
    if (m_state != Open)
        return -1;
    // The raw flag compares the UTF-8 bytes of memberName with the stored bytes, so a non-ASCII
    // name stored in another encoding is not matched.
    const zip_int64_t index = zip_name_locate(m_archive, memberName.toUtf8().constData(),
                                              ZIP_FL_NOCASE | ZIP_FL_ENC_RAW);
    return index >= 0 && index < m_entryCount ? int(index) : -1;
}

bool ZipReader::readStat(int index)
{
    if (index == m_statIndex)
        return m_statValid;
    // The index is remembered before the checks, so a failure is cached as well as a success.
    // Resetting the fields here keeps a new index that fails from showing the previous member's
    // values.
    m_statIndex = index;
    m_statValid = false;
    m_statSize = 0;
    m_statModified = QDateTime::fromSecsSinceEpoch(0);
    if (m_state != Open || index < 0 || index >= m_entryCount)
        return false;
    zip_stat_t st;
    zip_stat_init(&st);
    // The size is required because the read limits rest on it. The time is optional and stays at
    // the epoch when absent.
    if (zip_stat_index(m_archive, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return false;
    m_statValid = true;
    m_statSize = st.size;
    if (st.valid & ZIP_STAT_MTIME)
        m_statModified = QDateTime::fromSecsSinceEpoch(qint64(st.mtime));
    return true;
}

quint64 ZipReader::entrySize(int index)
{
    return readStat(index) ? m_statSize : 0;
}

QDateTime ZipReader::entryModified(int index)
{
    readStat(index);
    return m_statModified;
}

QByteArray ZipReader::entryName(int index) const
{
    if (m_state != Open || index < 0 || index >= m_entryCount)
        return {};
    const char *name = zip_get_name(m_archive, zip_uint64_t(index), ZIP_FL_ENC_RAW);
    return name ? QByteArray(name) : QByteArray();
}

bool ZipReader::isDirectory(int index) const
{
    return entryName(index).endsWith('/');
}

// True only when exactly the declared number of bytes came out. With 100 declared and a first read
// of 120, total exceeds allowed and the sink sees nothing; with 80 coming out, the last comparison
// fails after the sink has had them. Callers must therefore drop what the sink gathered when this
// returns false.
template <class Sink>
bool ZipReader::readChunks(int index, quint64 sizeLimit, Sink &&sink)
{
    if (!readStat(index) || m_statSize > sizeLimit)
        return false;
    const quint64 allowed = m_statSize;
    // The deleter closes the member on each of the returns below.
    std::unique_ptr<zip_file_t, int (*)(zip_file_t *)> file(
        zip_fopen_index(m_archive, zip_uint64_t(index), 0), zip_fclose);
    if (!file)
        return false;
    char buffer[ChunkSize];
    quint64 total = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(file.get(), buffer, sizeof buffer);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        total += quint64(got);
        // The entry lied about its size: stop before the excess is kept.
        if (total > allowed)
            return false;
        if (!sink(buffer, got))
            return false;
    }
    return total == allowed;
}

QByteArray ZipReader::readFile(const QString &memberName, quint64 sizeLimit)
{
    const int index = locate(memberName);
    if (index < 0)
        return {};
    QByteArray bytes;
    // Reserves only for a declared size within the limit, so an oversized claim allocates nothing
    // before readChunks refuses it.
    if (readStat(index) && m_statSize <= sizeLimit)
        bytes.reserve(qsizetype(m_statSize));
    const bool ok = readChunks(index, sizeLimit, [&bytes](const char *data, qint64 length) {
        bytes.append(data, qsizetype(length));
        return true;
    });
    // An empty result can also mean a member that really is empty; the two cases look alike to the
    // caller.
    return ok ? bytes : QByteArray();
}

bool ZipReader::extractFile(int index, const QString &targetPath, quint64 sizeLimit)
{
    // Checked first so that an oversized member does not even start a write. The check inside
    // readChunks then answers from the cache.
    if (!readStat(index) || m_statSize > sizeLimit)
        return false;
    return bool(saveFileAtomically(targetPath, [&](QIODevice &out) {
        return readChunks(index, sizeLimit,
                          [&out](const char *data, qint64 length) { return out.write(data, length) == length; });
    }));
}

bool ZipReader::extractFile(const QString &memberName, const QString &targetPath, quint64 sizeLimit)
{
    const int index = locate(memberName);
    return index >= 0 && extractFile(index, targetPath, sizeLimit);
}

bool ZipReader::isSameAsFile(int index, const QString &filePath)
{
    const QFileInfo info(filePath);
    if (!info.isFile() || !readStat(index))
        return false;
    const quint64 size = m_statSize;
    if (quint64(info.size()) != size || size == 0)
        return false;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    std::unique_ptr<zip_file_t, int (*)(zip_file_t *)> member(
        zip_fopen_index(m_archive, zip_uint64_t(index), 0), zip_fclose);
    if (!member)
        return false;
    char fromMember[ChunkSize];
    char fromFile[ChunkSize];
    quint64 remaining = size;
    while (remaining > 0) {
        // Both sides advance by the same amount: 25000 bytes are compared as 10240, 10240 and
        // 4520. A read shorter than asked, on either side, counts as a difference.
        const qint64 chunk = qint64(std::min<quint64>(remaining, ChunkSize));
        if (zip_fread(member.get(), fromMember, zip_uint64_t(chunk)) != chunk)
            return false;
        if (file.read(fromFile, chunk) != chunk)
            return false;
        if (memcmp(fromMember, fromFile, size_t(chunk)) != 0)
            return false;
        remaining -= quint64(chunk);
    }
    return true;
}

bool ZipReader::isSameAsFile(const QString &memberName, const QString &filePath)
{
    const int index = locate(memberName);
    return index >= 0 && isSameAsFile(index, filePath);
}
