#pragma once

// The program's current situation as one record that every layer reads
// (document, device, selection facts, units, tool model) and the sets it holds.

#include "app/core/toolmodel.h"
#include "app/core/units.h"
#include "app/core/workspace.h"

#include <QByteArray>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QSet>
#include <QString>

class AppPrefs;
class ArtLibrary;
class Connection;
class Core_MachineControl;
class Core_Theme;
class CutLibrary;
class CutSetting;
class LaserDevice;
struct LayerPaletteEntry;
class ProjectDocument;
class Protocol;
class StyleSheets;
class UndoManager;

// Facts about the current selection, recomputed by the command service and
// read to enable or disable actions.
struct SelectionSummary
{
    bool anySelected = false;
    bool multipleSelected = false;
    bool twoSelected = false;
    bool moreThanTwoSelected = false;
    bool straightLast = false;
    const void *arrayMet = nullptr; // the virtual array met while walking the selection
    bool oneArray = true;
    bool noneMovable = false;
    bool someLocked = false;
    bool someUnlocked = false;
    bool someImage = false;
    bool unlockedGroup = false;
    bool convertible = false;
    bool someNonImage = false;
    bool breakable = false;
    bool allImages = false;
    bool imagesOnly = false;
    bool openPath = false;
    bool twoOpenPaths = false;
    bool textAndPath = false;
    bool pathLast = false;
    bool twoClosed = false;
    bool allFillable = false;
    bool closedLast = false;
    bool singleClosed = false;
    qint32 arrayCount = 0;
    qint32 movableCount = 0;
};

// An insertion-ordered set of pointers: a list with a hash index.
class OrderedPointerSet
{
public:
    bool insert(const void *p);
    bool remove(const void *p);
    bool contains(const void *p) const { return m_index.contains(p); }
    const QList<const void *> &items() const { return m_items; }
    qsizetype size() const { return m_items.size(); }

private:
    QList<const void *> m_items;
    QSet<const void *> m_index;
};

// Many-to-many relation between model objects, kept in both directions.
struct ObjectRelation
{
    void link(const void *from, const void *to);
    // Withdraws an object from both directions (a shape does this as it dies).
    void removeObject(const void *object);

    QHash<const void *, QSet<const void *>> forward;
    QHash<const void *, QSet<const void *>> backward;
    OrderedPointerSet ordered;
};

// One instance, built before the entry and destroyed after it returns;
// members are destroyed in reverse order. Plain pointer members never own:
// the document and the preferences belong to the main window, the device to
// the preferences, the connection and the protocol to the main window's
// device switch code. The record belongs to the GUI thread; other threads
// reach only the tool model, through its own lock.
//
// The model objects of the record (the layer-settings clipboard, the undo
// history) are classes of floors above this one: the program's start-up
// builds them before the entry and hands them in (AppStateObjects,
// app/program), and takes them back at static destruction. Another record
// has none (null) until it is handed a set the same way.
class AppState
{
public:
    AppState() = default;
    AppState(const AppState &) = delete;
    AppState &operator=(const AppState &) = delete;

    SelectionSummary selection;
    qint32 currentLayerIndex = -1;
    ProjectDocument *document = nullptr;
    AppPrefs *prefs = nullptr;
    QString settingsFolder;
    LaserDevice *device = nullptr;
    QList<CutSetting *> defaultVectorCuts;
    QList<CutSetting *> defaultImageCuts;
    CutSetting *copiedVectorCut = nullptr;
    CutSetting *copiedImageCut = nullptr;
    QList<QIcon> paletteIcons;
    QList<QIcon> paletteIconsAlt;
    QList<LayerPaletteEntry *> palette;
    Connection *connection = nullptr;
    Protocol *protocol = nullptr;
    bool firstJobCheckDone = false;
    ObjectRelation relation;
    ToolModel toolModel;
    Units uiUnits;
    Units deviceUnits;
    UndoManager *undoManager = nullptr;
    Workspace workspace;
    QList<ArtLibrary *> artLibraries; // the libraries themselves are never freed here
    // The theme, its style sheets and the cut library are widget-layer
    // objects; the start-up code installs its program-wide instances here
    // before the main window exists.
    Core_Theme *theme = nullptr;
    StyleSheets *styleSheets = nullptr;
    // The one machine-control service; the main window owns it.
    Core_MachineControl *machineControl = nullptr;
    bool closing = false;
    CutLibrary *cutLibrary = nullptr;
    // The name the last job was stored under in a controller's memory;
    // offered again by the next name prompt.
    QByteArray lastControllerFileName;
};

// The one instance; built during static initialisation.
AppState &appState();
