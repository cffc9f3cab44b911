// The program's list of open art libraries: kept in name order, written to
// the preferences as paths, and reloaded when their files change on disk.

#include "model/document/artlibrary.h"

#include "app/core/appstate.h"
#include "app/core/naturalcompare.h"
#include "model/document/appprefs.h"

#include <QFileInfo>

#include <memory>

namespace {

// Keeps the open libraries in one list held by the application state, which the functions here
// search, change or copy into the preferences. Registering checks that the path is not open yet
// and then hands the library to insertOpen, which finds its place by name. Lookups go by path
// first, and findOpen falls back to the name. Unloading deletes the libraries, while reloading
// refreshes them in place.
QList<ArtLibrary *> &openLibraries()
{
    return appState().artLibraries;
}

} // namespace

// A binary search that ends with low at the insertion place. With "Art 2" and "Art 10" in the
// list, "Art 9" moves low past the first, then high below the second, and goes in at 1. Callers
// must have ruled out a duplicate path, as only names are compared here.
void ArtLibrary::insertOpen(ArtLibrary *library)
{
    QList<ArtLibrary *> &list = openLibraries();
    int low = 0;
    int high = int(list.size()) - 1;
    while (low <= high) {
        const int mid = low + (high - low) / 2;
        const int c = naturalCompare(list.at(mid)->name, library->name, false);
        if (c == 0) {
            low = mid;
            break;
        }
        if (c < 0)
            low = mid + 1;
        else
            high = mid - 1;
    }
    list.insert(low, library);
}

bool ArtLibrary::registerLibrary(const QString &filePath)
{
    if (indexOfLibrary(filePath) >= 0)
        return false;
    auto library = std::make_unique<ArtLibrary>();
    // The path is checked again because load sets the library's own path, and that is the one the
    // list is searched by. On failure the unique_ptr frees the library.
    if (!library->load(filePath) || indexOfLibrary(library->path) >= 0)
        return false;
    insertOpen(library.release());
    return true;
}

bool ArtLibrary::registerExisting(ArtLibrary *library)
{
    if (!library || indexOfLibrary(library->path) >= 0)
        return false;
    insertOpen(library);
    return true;
}

int ArtLibrary::indexOfLibrary(const QString &filePath)
{
    const QList<ArtLibrary *> &list = openLibraries();
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i)->path == filePath)
            return i;
    }
    return -1;
}

// Compares paths, not pointers, so another object with the same path gives the listed library's
// position.
int ArtLibrary::libraryIndex(const ArtLibrary *library)
{
    return library ? indexOfLibrary(library->path) : -1;
}

ArtLibrary *ArtLibrary::findOpen(const QString &filePath)
{
    const int index = indexOfLibrary(filePath);
    if (index >= 0)
        return openLibraries().at(index);
    const QString baseName = QFileInfo(filePath).completeBaseName();
    for (ArtLibrary *library : std::as_const(openLibraries())) {
        if (library->name == baseName)
            return library;
    }
    return nullptr;
}

bool ArtLibrary::unloadLibrary(const QString &filePath)
{
    ArtLibrary *library = findOpen(filePath);
    if (!library)
        return false;
    // Leaves the list before it is deleted, so the list never holds a dead pointer. Pointers kept
    // elsewhere become invalid.
    openLibraries().removeOne(library);
    delete library;
    return true;
}

void ArtLibrary::unloadAll()
{
    // The shared list is emptied first, so nothing that looks at it during the deletions finds a
    // library already gone.
    const QList<ArtLibrary *> list = std::exchange(openLibraries(), {});
    qDeleteAll(list);
}

bool ArtLibrary::reloadChanged()
{
    bool reloaded = false;
    for (ArtLibrary *library : std::as_const(openLibraries())) {
        // A missing file has no valid time and is left as it is.
        const QDateTime onDisk = QFileInfo(library->path).lastModified();
        // Loading into the same object keeps its place in the list and the pointers to it valid. A
        // load that fails does not count as a reload.
        if (onDisk.isValid() && library->modified < onDisk && library->load(library->path))
            reloaded = true;
    }
    return reloaded;
}

int artLibraryCount()
{
    return int(appState().artLibraries.size());
}

ArtLibrary *artLibraryAt(int position)
{
    const QList<ArtLibrary *> &list = appState().artLibraries;
    return position >= 0 && position < list.size() ? list.at(position) : nullptr;
}

void saveArtLibraryList()
{
    AppState &state = appState();
    if (!state.prefs)
        return;
    // Rebuilt from nothing each time, so paths of libraries closed since the last call drop out.
    state.prefs->artLibraries.clear();
    for (const ArtLibrary *library : std::as_const(state.artLibraries))
        state.prefs->artLibraries.append(library->path);
}
