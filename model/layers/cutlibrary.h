#pragma once

// A cut (material) library: reusable layer settings filed by material,
// thickness and description, and its .clb file. Layers link to an entry by
// storing the entry's path as their link path.

#include "model/layers/cutsetting.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

class QIODevice;
class QXmlStreamReader;

// Why a load answered false.
enum class CutLibraryRefusal
{
    None,
    CannotOpen,  // the file could not be opened for reading
    NotALibrary, // its first element is not a library, or it is no XML at all
};

// What a load of a file would answer, learnt from its first element alone.
struct CutLibraryHeader
{
    bool loads = false;
    QString displayName; // as the load sets it, also for a file that does not load
};

class CutLibraryEntry
{
public:
    // "material/thickness/description": the link path layers store. Names
    // are not escaped, other files rely on that.
    QString path() const;
    // "material > thickness > description" in the interface units.
    QString displayPath() const;

    QString material;
    QString description;
    QString noThickTitle; // shown in place of a thickness of -1
    float thickness = 0.0f; // millimetres; -1: no thickness
    qint32 id = 0;
    bool locked = false;
    CutSetting settings;
};

class CutLibrary
{
public:
    CutLibrary();
    ~CutLibrary();
    CutLibrary(const CutLibrary &) = delete;
    CutLibrary &operator=(const CutLibrary &) = delete;

    bool load(const QString &filePath);
    bool read(QIODevice *device);
    // The answer and display name load would give, reading no further than
    // the root element: the library choice lists many files.
    static CutLibraryHeader readHeader(const QString &filePath);
    CutLibraryRefusal refusal() const { return m_refusal; }
    // The system's reason when the file could not be opened.
    QString openError() const { return m_openError; }
    // Writes to filePath + ".new", moves the previous file aside until the
    // new one is in place. False when anything fails; the previous file is
    // then still readable under its own name.
    bool save(const QString &filePath);
    bool write(QIODevice *device) const;
    void saveToOwnFile();

    CutLibraryEntry *addEntry(const QString &material, float thickness, const QString &description,
                              const QString &noThickTitle, const CutSetting &settings, bool locked);
    CutLibraryEntry *addEntryCopy(const CutLibraryEntry &entry);
    bool removeEntry(qint32 id);
    // Moves an entry to a new material, thickness, title or description,
    // keeping the counts and the path index in step. Layers linked through
    // the old path keep it and no longer resolve.
    void refileEntry(CutLibraryEntry *entry, const QString &material, float thickness,
                     const QString &description, const QString &noThickTitle);

    CutLibraryEntry *entryById(qint32 id) const;
    CutLibraryEntry *findByPath(const QString &path) const;
    QStringList paths() const;
    // Entries in id order (the order they were added).
    QList<CutLibraryEntry *> entries() const;
    int entryCount() const { return int(m_entriesById.size()); }
    const QMap<QString, int> &materialCounts() const { return m_materialCounts; }

    void setDisplayName(const QString &name);
    void clear();
    void assign(const CutLibrary &other);
    void addMaterialRef(const QString &name);
    void releaseMaterialRef(const QString &name);

    // The last load stopped at malformed XML or at the end of a file cut
    // short: the entries before it were kept, so the file holds more than
    // this library. The next save over that file keeps it beside it, under
    // asideFileName (app/core/asidefile.h).
    bool isDamaged() const { return !m_loadError.isEmpty(); }
    QString loadError() const { return m_loadError; }
    qint64 loadErrorLine() const { return m_loadErrorLine; }
    // What the entries held as they were added (since the last load or
    // clear), one text per value naming the entry's path, the field, the
    // value read and the value set.
    const QStringList &heldValues() const { return m_held; }

    QString path;
    QString displayName;
    bool modified = false;
    qint32 nextId = 1;

private:
    void readEntry(QXmlStreamReader &reader, const QString &material);
    void fileUnderPath(CutLibraryEntry *entry);
    // Drops path from the index, or points it at the latest other entry that
    // still has it.
    void unfilePath(const QString &path, const CutLibraryEntry *leaving);
    void rebuildPathIndex();

    std::map<qint32, std::unique_ptr<CutLibraryEntry>> m_entriesById;
    QMap<QString, int> m_materialCounts;
    QMap<QString, CutLibraryEntry *> m_entriesByPath;
    QString m_loadError;
    qint64 m_loadErrorLine = 0;
    CutLibraryRefusal m_refusal = CutLibraryRefusal::None;
    QString m_openError;
    QString m_damagedFile; // the file the damaged load came from
    QStringList m_held;
};

// Resolves layer links in appState().cutLibrary; installLayerServices calls it.
void installCutLibraryFinder();
