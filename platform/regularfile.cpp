#include "platform/regularfile.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct FdGuard {
    int fd;
    ~FdGuard()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

RegularFileStatus classify(const struct stat &st, qint64 maxBytes)
{
    if (!S_ISREG(st.st_mode))
        return RegularFileStatus::NotRegular;
    return qint64(st.st_size) > maxBytes ? RegularFileStatus::TooLarge : RegularFileStatus::Ok;
}

} // namespace

RegularFileStatus readRegularFile(const QString &path, qint64 maxBytes, QByteArray *bytes)
{
    if (bytes)
        bytes->clear();
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (name.isEmpty() || ::stat(name.constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR || name.isEmpty() ? RegularFileStatus::Missing
                                                                      : RegularFileStatus::Unreadable;
    RegularFileStatus status = classify(st, maxBytes);
    if (status != RegularFileStatus::Ok)
        return status;
    // Not blocking, in case the path was swapped for a FIFO since the look.
    FdGuard file{::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.fd < 0)
        return RegularFileStatus::Unreadable;
    if (::fstat(file.fd, &st) != 0)
        return RegularFileStatus::Unreadable;
    status = classify(st, maxBytes);
    if (status != RegularFileStatus::Ok || !bytes)
        return status;

    QByteArray data;
    data.resize(qsizetype(st.st_size));
    qint64 got = 0;
    while (got < maxBytes) {
        if (got == data.size())
            data.resize(qsizetype(qMin(maxBytes, got + 65536)));
        const ssize_t n = ::read(file.fd, data.data() + got, size_t(data.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return RegularFileStatus::Unreadable;
        if (n == 0)
            break;
        got += n;
    }
    // At the limit: whatever is left is past it.
    if (got == maxBytes && ::fstat(file.fd, &st) == 0 && qint64(st.st_size) > maxBytes)
        return RegularFileStatus::TooLarge;
    data.resize(qsizetype(got));
    *bytes = std::move(data);
    return RegularFileStatus::Ok;
}
