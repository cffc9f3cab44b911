#pragma once

// The single-instance lock that marks a running instance, standing in for a
// named kernel mutex; the entry takes it and later starts look for it.

#include <QString>

#include <memory>

class QLockFile;

// A lock file in the user's runtime folder. A lock left behind by a process
// that died is taken over.
class VantorMutex
{
public:
    // folder empty: the runtime folder (XDG_RUNTIME_DIR, else the temp folder).
    explicit VantorMutex(const QString &name = QStringLiteral("VantorMutex"),
                         const QString &folder = QString());
    ~VantorMutex();

    VantorMutex(const VantorMutex &) = delete;
    VantorMutex &operator=(const VantorMutex &) = delete;

    // Whether a live process holds the lock (the "open" of a named mutex).
    bool exists() const;
    // Takes the lock; false when another live process holds it.
    bool create();
    void release();
    bool isHeld() const;

    QString filePath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};
