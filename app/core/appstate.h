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
#include <QStringList>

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

// Facts about the current selection that enable and disable the editing
// commands. Only computeSelectionState (model/shapes/selectionstate.h)
// writes it, from the selection list, right before the main window
// refreshes its actions; between refreshes it may be stale. Booleans are
// one byte and counts int32, in this order.
struct SelectionState
{
    bool hasSelection = false;
    bool hasSeveral = false;
    bool hasExactlyTwo = false;
    bool hasMoreThanTwo = false;
    bool lastIsStraightLine = false;  // a two-vertex path of one line
    bool lastIsStraightCurve = false; // a two-vertex path of one cubic within 0.25 of its chord
    bool allInOneArray = true;        // every shape a source of one and the same array
    bool allImmovable = true;         // every shape locked or a text on a path
    bool anyLocked = false;
    bool anyUnlocked = false;
    bool anyBitmap = false;
    qint32 movableCount = 0; // neither locked nor a text on a path
    qint32 arrayCount = 0;   // different arrays the shapes are sources of
    bool anyMovableGroup = false;
    bool anyConvertibleToPath = false;
    bool anyNonBitmap = false;
    bool noGroupOrBitmap = false;
    bool allBitmaps = true; // also for an empty selection
    bool refreshImageAllowed = false;
    bool replaceImageAllowed = false;
    bool replaceImageToFitAllowed = false;
    bool severalOpenPaths = false; // two or more unlocked open paths
    bool anyOpenPath = false;
    bool textAndPathPair = false; // a text and a shape that can carry it
    bool twoWithPathLast = false;
    bool allFillable = true;
    bool twoClosedNonBitmaps = false;
    bool closedLastOfSeveral = false;
    bool singleClosedShape = false;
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
// The model objects of the record (the layer-settings clipboard, the cut
// library, the undo history) are classes of floors above this one: the program's start-up
// builds them before the entry and hands them in (AppStateObjects,
// app/program), and takes them back at static destruction. Another record
// has none (null) until it is handed a set the same way.
class AppState
{
public:
    AppState() = default;
    AppState(const AppState &) = delete;
    AppState &operator=(const AppState &) = delete;

    SelectionState selectionState;
    qint32 currentLayerIndex = -1;
    ProjectDocument *document = nullptr;
    AppPrefs *prefs = nullptr;
    QString settingsFolder;
    LaserDevice *device = nullptr;
    QList<CutSetting *> defaultVectorCuts;
    QList<CutSetting *> defaultImageCuts;
    // What a new vector or image layer starts from ("DefaultCutSetting",
    // "DefaultImgSetting" in prefs.ini); built with the record's objects.
    CutSetting *defaultCutSetting = nullptr;
    CutSetting *defaultImgSetting = nullptr;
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
    // Partner vendors whose own pictures the program shows (the rotary
    // set-up asks for "Marrowind"); the start-up fills it from its
    // "VendorKey" setting.
    QStringList vendorKeys;
};

// The one instance; built during static initialisation.
AppState &appState();
