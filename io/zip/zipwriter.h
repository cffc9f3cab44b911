#pragma once

// One zip archive being written, over libzip. Members are compressed with
// deflate at level 9 and named in UTF-8. Nothing reaches the disk before
// close: libzip writes a temporary file beside the target and renames it
// over the target only when the whole archive was written, so a failed
// archive never replaces an existing file.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

struct zip;

class ZipWriter : public QObject
{
    Q_OBJECT
public:
    enum State { NotOpen = 0, Open = 1, CloseFailed = 2 };
    static constexpr int CompressionLevel = 9;

    // Opens the archive for writing (state 1), or logs the failure (state 0).
    explicit ZipWriter(const QString &path);
    // Closes the archive when it is still open.
    ~ZipWriter() override;

    // false when the writer is not open or the member is refused (a name
    // already in the archive, say).
    bool addData(const QString &memberName, const QByteArray &bytes);
    // The file is read when the archive is closed.
    bool addFile(const QString &memberName, const QString &filePath);

    // Writes the archive (state 0), or logs the failure and writes nothing
    // (state 2). false when it was not open or writing failed. An archive
    // without members is not written: libzip removes the target instead.
    bool close();
    // Drops everything added; the target stays as it was.
    void discard();

    int state() const { return m_state; }
    QString path() const { return m_path; }

private:
    bool addSource(const QString &memberName, struct zip_source *source);

    QString m_path;
    int m_state = NotOpen;
    struct zip *m_archive = nullptr;
    // libzip reads memory members at close, so their bytes are kept here.
    QList<QByteArray> m_buffers;
};
