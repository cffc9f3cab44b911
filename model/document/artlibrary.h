#pragma once

// One art library: a ".vtart" file of named graphics (compressed shape XML
// with a PNG preview and a size). Only the index lives in memory; previews
// and data are read from the file on demand, new graphics wait in pending
// until save writes the whole file in one pass.
//
// File layout (big-endian, QDataStream defaults): int32 index offset, int32
// count, the bodies (preview then data, in index order), then the index of
// 136-byte records: 52 UTF-16 units of name, int32 previewOffset,
// previewSize, dataOffset, dataSize, double width, double height.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>

class Shape;

// What the library asks of the user and of the import, installed by the
// widget layer. Without one an import yields nothing and a name conflict is
// skipped.
class ArtLibraryUi
{
public:
    enum ConflictAnswer { Skip = 0, Rename = 1, Replace = 2 };
    virtual ~ArtLibraryUi() = default;
    // The design file as one shape (a group for several) at the origin,
    // centred unless Shift is held; the caller owns it. null when nothing
    // imports.
    virtual Shape *loadFileAsShape(const QString &filePath) = 0;
    // "Name already in use": Skip, Rename or Replace; a box closed without a
    // choice answers Skip, so nothing is ever replaced by accident.
    virtual ConflictAnswer askNameConflict() = 0;
    // The new name for a graphic; false when the user cancels.
    virtual bool askNewName(QString &name) = 0;
};

// Not owned; null removes it.
void setArtLibraryUi(ArtLibraryUi *ui);
ArtLibraryUi *artLibraryUi();

// One graphic of the library's index: where its preview and its data lie in
// the file, and its size.
struct ArtEntry
{
    QString name;
    int32_t previewOffset = 0;
    int32_t previewSize = 0;
    int32_t dataOffset = 0;
    int32_t dataSize = 0;
    float width = 0.0f; // mm
    float height = 0.0f;
};

// A graphic not yet written to the library file.
struct PendingArtEntry
{
    QString name;
    QByteArray preview; // PNG
    QByteArray data;    // compressed shape XML
    float width = 0.0f; // mm
    float height = 0.0f;
};

class ArtLibrary
{
public:
    // The art browser's import writes the library back once pendingSize
    // passes this (16 MiB), and after its last file when anything is pending.
    static constexpr int32_t PendingWriteThreshold = 0x1000000;
    // The stored name field is this many UTF-16 units wide.
    static constexpr int NameLength = 52;
    static constexpr int HeaderSize = 8;
    static constexpr int RecordSize = 136;
    // Bodies of existing graphics are copied through one buffer of this size.
    static constexpr int CopyChunk = 1 << 20;
    // A stored uncompressed length above this is taken for a damaged file,
    // not allocated.
    static constexpr int64_t MaxUncompressedData = int64_t(256) << 20;

    // Reads the file's index in place of this object's (path and name are
    // set first). A file that does not open, or whose header, index or
    // positions do not fit the file, is refused: false, the index unchanged.
    bool load(const QString &filePath);
    // Sets path and name and writes the header for the current entries (a
    // new object: the empty library, 8 bytes).
    bool createEmpty(const QString &filePath);
    // Writes the pending graphics and the index through a temporary file
    // that replaces the library only when everything was written. false
    // leaves the file, entries, pending and dirty as they were.
    bool save();

    // The entry count, plus both byte arrays of every pending graphic.
    // Saturates at the int32 maximum, so a huge import still asks to be
    // written rather than wrapping to a small value.
    int32_t pendingSize() const;

    // Binary search of entries in natural order (digits by value, letter
    // case ignored): the index of the entry of that name, else the bitwise
    // complement of where it would go (always negative).
    int findEntry(const QString &entryName) const;
    // The same on any list kept in that order.
    static int findInEntries(const QString &entryName, const QList<ArtEntry> &list);
    int findPending(const QString &entryName) const;
    // True when path is set and the file opens for reading and writing; the
    // file is closed again at once, untouched.
    bool canOpenFile() const;

    // The graphic's stored data (a pending graphic's from memory), decoded
    // when asked: its first four bytes
    // give the decoded length (big-endian), the rest is a zlib stream that
    // must decode to exactly that length. false for anything else.
    bool readEntryData(int index, QByteArray &out, bool uncompress) const;
    bool readEntryPreview(int index, QByteArray &out) const;

    // Adds a graphic of clones of the shapes (pending until the next save);
    // false for no shapes, a name in use or a file that does not open.
    bool addShapes(const QList<Shape *> &shapes, const QString &entryName);
    // Adds the design file as a graphic named after it (cut to NameLength),
    // asking on a name conflict; true also when the user skips it. The name
    // added goes to addedName.
    bool importFile(const QString &designPath, QString &addedName);
    // Until the name is free (ok) or the user skips (not ok): rename, or
    // replace, which removes the graphic of that name and saves.
    void resolveNameConflict(QString &entryName, bool &ok);
    // Copies graphic index of source, its bytes kept compressed, and saves.
    bool copyEntryFrom(const ArtLibrary &source, int index);

    // Removes entry index from the index (its bytes leave the file at the
    // next save), with its pending graphic when it has one.
    bool removeEntry(int index);
    // Renames entry index, moving it to its place in the order and reporting
    // that place through newIndex (when given; not written when only the
    // letter case changes). false, with nothing changed, without a file that
    // opens for writing, for an index outside the entries or a name another
    // entry has. Its pending graphic, when it has one, is renamed with it;
    // the file changes at the next save.
    bool renameEntry(int index, const QString &newName, int *newIndex = nullptr);

    // ---- the program's open libraries (AppState::artLibraries) ----
    // The list is kept in natural order of name, a library of an equal name
    // going directly before it, never holding one path twice; it owns the
    // libraries.
    // Loads the file and inserts it; false when the path is open already or
    // the file does not load.
    static bool registerLibrary(const QString &filePath);
    // Inserts a library the caller made; on true the list owns it, on false
    // (its path is open already) the caller still does.
    static bool registerExisting(ArtLibrary *library);
    // The position of the library of exactly this path (case-sensitive), or -1.
    static int indexOfLibrary(const QString &filePath);
    static int libraryIndex(const ArtLibrary *library);
    // The library of this path, else the first one named like the path's
    // base name; never opens a file.
    static ArtLibrary *findOpen(const QString &filePath);
    static bool unloadLibrary(const QString &filePath);
    static void unloadAll();
    // Reloads the libraries whose files are newer than they were at their
    // last load or save; true when one was.
    static bool reloadChanged();

    bool dirty = false; // a change not yet written
    QString path;
    QString name;
    QList<ArtEntry> entries; // in natural name order
    QDateTime modified;      // the file's time after the last load, creation or save
    QList<PendingArtEntry> pending; // in the same order

private:
    // The position in pending of the graphic of exactly this name, or -1.
    int pendingOf(const QString &entryName) const;
    static void insertOpen(ArtLibrary *library);
    void insertGraphic(const ArtEntry &entry, const PendingArtEntry &graphic);
    void setPath(const QString &filePath);
};

int artLibraryCount();
// null outside the list.
ArtLibrary *artLibraryAt(int position);
// Writes the open libraries' paths, in list order, into "ArtLibraries"; the
// main window calls it before every write of the preferences.
void saveArtLibraryList();
