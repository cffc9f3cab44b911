#pragma once

// One zip archive opened for reading, over libzip. Archives come from other
// users, so every read counts the bytes that actually come out: a member
// whose content is longer than its entry declares, or than the caller's
// limit, fails part-way instead of filling memory or the disk.

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

struct zip;

class ZipReader : public QObject
{
    Q_OBJECT
public:
    enum State { NotOpen = 0, Open = 1, CloseFailed = 2 };
    // The most read from a member at a time.
    static constexpr qint64 ChunkSize = 10240;

    // Opens the archive (state 1), or logs the failure (state 0).
    explicit ZipReader(const QString &path);
    ~ZipReader() override;

    int state() const { return m_state; }
    QString path() const { return m_path; }
    // Members found at opening; 0 when not open.
    int entryCount() const { return m_entryCount; }

    // The index of the member of that name, ASCII letters compared without
    // regard to case; -1 when there is none.
    int locate(const QString &memberName) const;
    // As the archive declares them; 0, empty or the epoch when the member's
    // statistics cannot be read.
    quint64 entrySize(int index);
    QDateTime entryModified(int index);
    // The name's bytes as stored.
    QByteArray entryName(int index) const;
    bool isDirectory(int index) const;

    // The member's content; empty when it is missing or more than sizeLimit
    // bytes (declared or read) would come out.
    QByteArray readFile(const QString &memberName, quint64 sizeLimit);
    // Writes the member to targetPath through a temporary file beside it, so
    // a failure leaves an existing file whole. false when the member is
    // missing, above the limit, or cannot be read or written.
    bool extractFile(int index, const QString &targetPath, quint64 sizeLimit);
    bool extractFile(const QString &memberName, const QString &targetPath, quint64 sizeLimit);
    // The file exists and holds exactly the member's bytes; an empty member
    // is never the same.
    bool isSameAsFile(int index, const QString &filePath);
    bool isSameAsFile(const QString &memberName, const QString &filePath);

private:
    // The statistics of one member, read once per index in a row.
    bool readStat(int index);
    // Calls sink with each chunk of the member; false when reading fails,
    // more than the declared size or the limit comes out, or sink says so.
    template <class Sink>
    bool readChunks(int index, quint64 sizeLimit, Sink &&sink);

    QString m_path;
    int m_state = NotOpen;
    int m_entryCount = 0;
    struct zip *m_archive = nullptr;

    int m_statIndex = -1;
    bool m_statValid = false;
    quint64 m_statSize = 0;
    QDateTime m_statModified;
};
