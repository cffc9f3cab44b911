#include "app/core/asidefile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
// Copies kept beside one file: ".old" and ".old.2" up to this.
constexpr int kMaxAsideNames = 999;
} // namespace

QString asideFileName(const QString &path)
{
    const auto taken = [](const QString &name) {
        const QFileInfo info(name);
        return info.exists() || info.isSymLink();
    };
    QString name = path + ".old"_L1;
    for (int n = 2; taken(name); ++n) {
        if (n > kMaxAsideNames)
            return {};
        name = path + ".old."_L1 + QString::number(n);
    }
    return name;
}

QString keepAsideCopy(const QString &path)
{
    const QString aside = asideFileName(path);
    if (aside.isEmpty() || !QFile::rename(path, aside))
        return {};
    return aside;
}

bool keepGeneration(const QString &path, const QString &generation)
{
    if (::link(QFile::encodeName(path).constData(), QFile::encodeName(generation).constData()) == 0)
        return true;
    return QFile::copy(path, generation);
}

bool replaceFileInOneStep(const QString &from, const QString &to, QString *reason)
{
    // QFile::rename refuses an existing target; the system's rename replaces
    // it atomically.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (reason)
        *reason = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}
