#pragma once

// Archives read and made with libzip's own calls, so the wrappers are
// checked against the library rather than against themselves.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

struct RawMember
{
    QString name;
    QByteArray content;
    quint64 size = 0;
    int method = -1;
};

// Every member in archive order, or an empty list when it does not open.
inline std::vector<RawMember> readRawMembers(const QString &path)
{
    std::vector<RawMember> members;
    int error = 0;
    zip_t *archive = zip_open(path.toUtf8().constData(), ZIP_RDONLY, &error);
    if (!archive)
        return members;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        zip_stat_index(archive, zip_uint64_t(i), 0, &st);
        RawMember m;
        m.name = QString::fromUtf8(st.name);
        m.size = st.size;
        m.method = st.comp_method;
        if (zip_file_t *f = zip_fopen_index(archive, zip_uint64_t(i), 0)) {
            char buffer[4096];
            zip_int64_t got;
            while ((got = zip_fread(f, buffer, sizeof buffer)) > 0)
                m.content.append(buffer, qsizetype(got));
            zip_fclose(f);
        }
        members.push_back(m);
    }
    zip_discard(archive);
    return members;
}

// Writes an archive of these members, each stored with deflate (or stored
// as it is when deflate is false). Directory members end in "/".
inline bool writeRawArchive(const QString &path, const QList<QPair<QString, QByteArray>> &members,
                            bool deflate = true)
{
    int error = 0;
    zip_t *archive = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const auto &[name, bytes] : members) {
        const QByteArray utf8 = name.toUtf8();
        if (utf8.endsWith('/')) {
            zip_dir_add(archive, utf8.chopped(1).constData(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        // libzip never frees a buffer of no bytes, so an empty member gets none.
        void *copy = bytes.isEmpty() ? nullptr : malloc(size_t(bytes.size()));
        if (copy)
            memcpy(copy, bytes.constData(), size_t(bytes.size()));
        zip_source_t *src = zip_source_buffer(archive, copy, zip_uint64_t(bytes.size()), copy ? 1 : 0);
        const zip_int64_t index = zip_file_add(archive, utf8.constData(), src, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(src);
            zip_discard(archive);
            return false;
        }
        zip_set_file_compression(archive, zip_uint64_t(index), deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 9);
    }
    return zip_close(archive) == 0;
}

// Rewrites the declared uncompressed size of the archive's only member in
// both its local header and its central directory record: a lying entry.
inline bool patchDeclaredSize(const QString &path, quint32 declared)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = f.readAll();
    const auto put = [&bytes](qsizetype at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((v >> (8 * i)) & 0xff);
    };
    const qsizetype local = bytes.indexOf(QByteArray("PK\x03\x04", 4));
    const qsizetype central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
    if (local < 0 || central < 0)
        return false;
    put(local + 22, declared);
    put(central + 24, declared);
    f.seek(0);
    return f.write(bytes) == bytes.size();
}
