// Through QSaveFile, which writes beside the target and renames on commit.

#include "app/core/atomicfile.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace {

// Small writes (an XML writer's many pieces) are gathered into one of this
// size before they go to the disk.
constexpr qint64 kGatherBytes = 64 * 1024;

// The content writer's view of the temporary file, which is opened
// unbuffered so that no bytes wait in the file for the commit: every write
// that lands in part is continued until it lands whole or fails, and the
// failing call leaves the system's reason in the file's error. After the
// first failure every write fails.
class CheckedWriteDevice final : public QIODevice
{
public:
    explicit CheckedWriteDevice(QSaveFile &file)
        : m_file(file)
    {
        QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    bool failed() const { return m_failed; }

    // Hands the gathered bytes to the file.
    bool drain()
    {
        const bool ok = !m_failed && writeThrough(m_gathered.constData(), m_gathered.size());
        m_gathered.clear();
        return ok;
    }

    bool isSequential() const override { return false; }
    bool seek(qint64 pos) override { return drain() && m_file.seek(pos) && QIODevice::seek(pos); }
    qint64 size() const override { return std::max(m_file.size(), m_file.pos() + m_gathered.size()); }

protected:
    qint64 readData(char *, qint64) override { return -1; }

    qint64 writeData(const char *data, qint64 size) override
    {
        if (m_failed)
            return -1;
        if (m_gathered.size() + size > kGatherBytes && !drain())
            return -1;
        if (size >= kGatherBytes)
            return writeThrough(data, size) ? size : -1;
        m_gathered.append(data, size);
        return size;
    }

private:
    bool writeThrough(const char *data, qint64 size)
    {
        while (size > 0) {
            const qint64 written = m_file.write(data, size);
            if (written <= 0) {
                m_failed = true;
                return false;
            }
            data += written;
            size -= written;
        }
        return true;
    }

    QSaveFile &m_file;
    QByteArray m_gathered;
    bool m_failed = false;
};

} // namespace

FileWriteResult saveFileAtomically(const QString &path, const FileContentWriter &write)
{
    FileWriteResult result;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        result.reason = file.errorString();
        return result;
    }
    result.opened = true;
    CheckedWriteDevice device(file);
    const bool whole = write && write(device) && device.drain() && file.flush()
        && file.error() == QFileDevice::NoError;
    if (whole && file.commit()) {
        result.written = true;
        return result;
    }
    // A failed write, flush or commit leaves its reason in the file's error;
    // a content writer that refused leaves none.
    if (file.error() != QFileDevice::NoError)
        result.reason = file.errorString();
    file.cancelWriting();
    return result;
}

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *reason)
{
    const FileWriteResult result =
        saveFileAtomically(path, [&bytes](QIODevice &device) { return device.write(bytes) == bytes.size(); });
    if (!result && reason)
        *reason = result.reason;
    return result.written;
}

bool copyFileAtomically(const QString &source, const QString &target, QString *reason)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (reason)
            *reason = in.errorString();
        return false;
    }
    QString readError;
    const FileWriteResult result = saveFileAtomically(target, [&](QIODevice &out) {
        // Preference files are small, but a chunked copy keeps any size cheap.
        constexpr qint64 kChunk = 1 << 20;
        for (;;) {
            const QByteArray chunk = in.read(kChunk);
            if (chunk.isEmpty()) {
                if (in.error() == QFileDevice::NoError && in.atEnd())
                    return true;
                readError = in.errorString();
                return false;
            }
            if (out.write(chunk) != chunk.size())
                return false;
        }
    });
    if (!result && reason)
        *reason = result.reason.isEmpty() ? readError : result.reason;
    return result.written;
}

QString withWriteReason(const QString &text, const QString &reason)
{
    return reason.isEmpty() ? text : text + QStringLiteral("\n\n") + reason;
}
