// The instance lock as a QLockFile that never goes stale while its owner
// lives, so only a dead owner's lock is taken over.

#include "platform/vantormutex.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace {

QString runtimeFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

std::unique_ptr<QLockFile> makeLock(const QString &path)
{
    auto lock = std::make_unique<QLockFile>(path);
    // A running instance holds the lock for days: only a dead owner makes it stale.
    lock->setStaleLockTime(0);
    return lock;
}

} // namespace

VantorMutex::VantorMutex(const QString &name, const QString &folder)
    : m_path((folder.isEmpty() ? runtimeFolder() : folder) + QLatin1Char('/') + name
             + QStringLiteral(".lock"))
{
}

VantorMutex::~VantorMutex()
{
    release();
}

bool VantorMutex::exists() const
{
    if (m_lock)
        return true;
    auto probe = makeLock(m_path);
    if (probe->tryLock(0)) {
        probe->unlock();
        return false;
    }
    return probe->error() == QLockFile::LockFailedError;
}

bool VantorMutex::create()
{
    if (m_lock)
        return true;
    auto lock = makeLock(m_path);
    // Another start's exists() holds the file for an instant; wait that out.
    if (!lock->tryLock(300))
        return false;
    m_lock = std::move(lock);
    return true;
}

void VantorMutex::release()
{
    if (m_lock) {
        m_lock->unlock();
        m_lock.reset();
    }
}

bool VantorMutex::isHeld() const
{
    return m_lock != nullptr;
}
