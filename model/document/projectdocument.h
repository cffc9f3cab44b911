#pragma once

// The open drawing: top-level shapes in drawing order, the settings a project
// file carries, the two-way linked-pair table and the file code's bookkeeping.

#include "app/core/minlist.h"
#include "app/core/point2.h"
#include "app/core/rect2.h"
#include "model/document/projectsettings.h"
#include "model/shapes/imagecache.h"
#include "model/shapes/shapehost.h"
#include "model/shapes/sharedlistpool.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class ArrayShape;
class CutSetting;
class GroupShape;
class QIODevice;
class QXmlStreamAttributes;
class TextShape;
class QXmlStreamReader;
class QXmlStreamWriter;
struct LayerPaletteEntry;
class PathShape;
class Shape;

// Not a QObject: whoever changes it announces the change. GUI thread only.
// Shapes reach it through the ShapeHost interface.
class ProjectDocument : public ShapeHost
{
public:
    ProjectDocument();
    // Deletes the shapes still listed, then empties both pools.
    ~ProjectDocument() override;
    ProjectDocument(const ProjectDocument &) = delete;
    ProjectDocument &operator=(const ProjectDocument &) = delete;

    // ---- shape list (the document owns what it lists) ----
    void addShape(Shape *shape, bool countLayerUse);
    // Directly after `after`, or first when after is null.
    void insertShapeAfter(Shape *shape, bool countLayerUse, Shape *after);
    // Unlinks without deleting: ownership goes back to the caller.
    void removeShape(Shape *shape, bool releaseLayerUse) override;
    bool containsShape(const Shape *shape) const;
    // The shape lies in the document at any depth: it or the group holding
    // it is one of the document's shapes.
    bool holdsShape(const Shape *shape) const;
    // Those of `shapes` the document holds, in their order; one walk of the
    // document however long the list.
    QList<Shape *> shapesHeld(const QList<Shape *> &shapes) const;
    Shape *firstShape() const;
    Shape *lastShape() const;
    // Shapes at every depth, groups counted themselves.
    int shapeCount() const;
    bool isEmpty() const;
    // Depth-first pre-order; groups listed before their members on request.
    QList<Shape *> allShapes(bool includeGroups) const;
    // The shapes directly in the document, in drawing order (groups whole).
    QList<Shape *> topLevelShapes() const;
    QList<Shape *> shapesOnLayer(const LayerPaletteEntry *layer) const override;
    void markLayerShapesChanged(const LayerPaletteEntry *layer);
    bool shapesInsideRect(const Rect2 &rect, QList<Shape *> &out, bool includeHidden) const;
    bool shapesTouchingRect(const Rect2 &rect, QList<Shape *> &out, bool includeHidden) const;
    // Top-level shapes whose outline passes within tolerance of point, the
    // last drawn first; with firstOnly only that one. True when out holds any.
    bool shapesAtPoint(const Point2 &point, float tolerance, QList<Shape *> &out, bool includeHidden,
                       bool firstOnly) const;
    // The filled top-level shape under p with a layer ordinal above ordinal;
    // ordinal comes back as that of the result.
    Shape *fillShapeAt(const Point2 &p, int32_t &ordinal, bool includeHidden) const;
    // The top-most shapes that go with a layer: each shape on it, and in
    // place of its members a group whose layered members are all on it.
    // Appended shapes that sit inside a group also go to extra. out is
    // cleared first and handed back.
    QList<Shape *> &topShapesOnLayerIndex(const LayerPaletteEntry *layer, QList<Shape *> &out,
                                          QList<Shape *> *extra = nullptr) const;
    // The same by cut-setting record (a colour's vector and image layers
    // share the palette entry).
    QList<Shape *> &topShapesOnLayer(const CutSetting *layer, QList<Shape *> &out,
                                     QList<Shape *> *extra = nullptr) const;

    // ---- linked pairs ----
    void linkShapes(Shape *a, Shape *b) override;
    // Null when the shape is in no pair.
    Shape *linkPartner(const Shape *shape) const { return linkPairs.value(const_cast<Shape *>(shape)); }
    void removeShapeLink(Shape *shape) override;
    // Drops the pair of a used shape, then of every member of a group, so a
    // copy about to be deleted leaves no entry behind.
    void removeShapeLinksRecursive(Shape *shape) override;

    // ---- list pools ----
    // With list sharing on: links both lists of the path to the pools and
    // shares them (no number). Otherwise nothing.
    void sharePathLists(PathShape *path) override;
    // Switching on attaches the lists of every path of the drawing; off
    // empties both pools.
    void setListSharing(bool on);

    // ---- other ----
    // Re-mirrors the drawing when the file was stored for another mirror
    // state than the current machine's.
    void applyDeviceMirroring();
    bool hasVariableTextShapes() const;
    void refreshVariableText();
    void updateThumbnail();
    void setNotes(const QString &text) { notes = text; }
    void setShowNotesOnLoad(int32_t flag) { notesShowOnLoad = flag; }
    ImageCache &hostImageCache() override { return imageCache; }
    QString hostFilePath() const override { return filePath; }

    // Renders the thumbnail (the job layer installs its preview renderer);
    // without one the thumbnail stays empty.
    using ThumbnailRenderer = std::function<QImage(const QList<Shape *> &shapes, int width, int height)>;
    static ThumbnailRenderer thumbnailRenderer;
    static constexpr int ThumbnailSize = 256;

    // ---- project file (model/projectfile.cpp) ----
    // Reads a project into this (fresh) document. False only for a root
    // element other than the project root; bad content becomes loadWarnings.
    bool load(QIODevice *device);
    // True when the device's first element is the project root; otherwise
    // message says what was found instead (the XML reader's error, with its
    // line, or the other root element). Reads no further.
    static bool checkProjectRoot(QIODevice *device, QString *message);
    // AppVersion and DeviceName of a file, without reading further.
    void readFileHeader(QIODevice *device, QString &appVersion, QString &deviceName);
    void peekHeader(QXmlStreamReader &reader, QString &appVersion, QString &deviceName);
    bool ReadProject(QXmlStreamReader &reader);
    // formatVersion 0 for "vtrn", 1 for "vtrn2".
    bool save(QIODevice *device, uint32_t formatVersion, const QString &deviceName);
    bool writeProject(QIODevice *device);
    void writeNotes(QXmlStreamWriter &writer);
    // Writes through a temporary file renamed over path only when the whole
    // project was written; otherwise the old file stays as it was. failure
    // says which step failed: the temporary file could not be made in the
    // folder, or writing or the final rename failed; reason is the system's
    // text for it (empty when the project itself could not be written).
    enum class SaveFailure { None, Create, Write };
    bool saveToFile(const QString &path, uint32_t formatVersion, const QString &deviceName,
                    SaveFailure *failure = nullptr, QString *reason = nullptr);
    // Loads path into a new document (current while it reads, for the CSV
    // look-up beside the project); null when the file cannot be opened or is
    // not a project. The caller makes it current; what was open is untouched.
    static ProjectDocument *loadFromFile(const QString &path, QString *error = nullptr);

    // True when a is the same as or newer than b (three-part versions only).
    static bool compareVersions(const QString &a, const QString &b);
    // Files before 0.9.17 kept tabs per shape: switch them on for the layers.
    static void upgradeOldShapes(const MinList &list);
    void clearShapeIdMaps();
    void clearArrayIdMaps();
    // The root's MirrorX / MirrorY, when present.
    void readMirrorState(const QXmlStreamAttributes &attrs);
    // The user's current mirror setting as MirrorX / MirrorY of the open element.
    static void writeMirrorState(QXmlStreamWriter &w);
    // Around the shapes of a project or shape list: fresh ID maps, and images
    // cached while reading whatever the preference. beginShapeLoad returns the
    // preference for endShapeLoad to restore.
    bool beginShapeLoad();
    void endShapeLoad(bool cacheWas);
    // Per axis -1 where the file's mirror state differs from the user's
    // current one, else 1.
    Point2 mirrorFixScale() const;
    void mirrorBackupPaths();

    // The shape elements are read and written by the shape file code, which
    // installs these hooks; without them "Shape" elements are skipped on
    // reading and none are written.
    struct ShapeFileHooks
    {
        // Numbering of shared lists, links, IDs and arrays before a save.
        std::function<void(ProjectDocument &)> prepareSave;
        // Reads one "Shape" element to its end; null for nothing to add.
        std::function<Shape *(ProjectDocument &, QXmlStreamReader &)> readShape;
        // Writes the top-level shapes; false on a writer error.
        std::function<bool(ProjectDocument &, QXmlStreamWriter &, int32_t formatVersion)> writeShapes;
        // After the last element: links by shape ID, then (once the backup
        // paths are mirrored) the pending pairs and the array links.
        std::function<void(ProjectDocument &)> linkShapesById;
        std::function<void(ProjectDocument &)> resolveLinks;
    };
    static ShapeFileHooks shapeFileHooks;

    // ---- reading shape elements (model/projectfile_shapes_read.cpp) ----
    // Reads the element the reader stands on (a "Shape", "BackupPath" or
    // "LogoPath") to its end; a new shape the caller owns, or null.
    Shape *readShape(QXmlStreamReader &reader, GroupShape *parentGroup = nullptr);
    void readShapeChildren(QXmlStreamReader &reader, GroupShape *group);
    void readBackupPath(QXmlStreamReader &reader, Shape *text);
    // A shape-list document (clipboard, shape files); false for no element
    // or a root that is not accepted.
    bool ReadShapes(QIODevice *device, bool countLayerUse);
    void addPendingReference(Shape *shape, int32_t shapeId);
    // The three link passes after the last shape of a load.
    void linkShapesById();
    void resolveShapeLinks(const MinList &list);
    void resolveArrayLinks();

    // ---- shape elements, writing side (model/shapefilewriter.cpp) ----
    // One element of that name for the shape with its children, or nothing
    // for an empty text or group. shareLists allows VertID / PrimID.
    void writeShape(Shape *shape, int32_t format, QXmlStreamWriter &w, const QString &elementName,
                    bool shareLists);
    // A "Shape" element per shape of the list, leaving out paths without
    // primitives and arrays without sources.
    void writeShapeList(const MinList &list, int32_t format, QXmlStreamWriter &w);
    // A whole "VantorShapes" document of the given shapes (the clipboard).
    bool writeShapes(QIODevice *device, const QList<Shape *> &shapes);
    // Numbering before a write: pools, shape IDs, images, arrays.
    void prepareShapeWrite();
    void reattachShapeStorage();
    void numberShapeIds();
    void numberArrayShapes();
    // Images whose data this save has already written.
    bool isWrittenKey(const QString &key) const { return writtenKeys.contains(key); }
    void markWrittenKey(const QString &key) { writtenKeys.insert(key); }
    // Running count of shapes visited by the writer; the save dialog, when it
    // registers a reporter, is told the count before each shape.
    static int32_t shapesWritten;
    static std::function<void(int32_t)> saveProgress;

    // ---- fields ----
    int32_t formatVersion = 0;
    QStringList loadWarnings;
    // The last load held layer values past every box (named in
    // loadWarnings): the document differs from its file.
    bool layersHeldOnLoad = false;
    bool modified = false;
    QString filePath;
    // True while filePath was made from an opened design's name rather than
    // chosen by the user: a file there is not this project's to replace.
    bool filePathImplied = false;
    bool mirrorStateKnown = false;
    bool mirrorX = false;
    bool mirrorY = false;
    float materialHeight = 0.0f;
    OptimizeSettings optimizeSettings;
    FeederSettings feederSettings;
    PrimListPool primPool;
    VertListPool vertPool;
    QHash<int32_t, PrimList> primListsById;
    QHash<int32_t, VertList> vertListsById;
    QList<Shape *> mirrorFixupShapes;
    bool listSharing = false;
    MinList shapes; // owns its items
    QHash<Shape *, Shape *> linkPairs; // never owns the shapes
    QHash<Shape *, int32_t> shapeIds;
    QHash<int32_t, Shape *> shapesById;
    QHash<Shape *, int32_t> pendingReferences;
    QHash<ArrayShape *, int32_t> arrayIds;
    QHash<int32_t, ArrayShape *> arraysById;
    QMap<int32_t, QList<Shape *>> arrayMembers; // VArrayID -> sources in reading order
    QHash<QString, QString> imageHashRemap;     // SourceHash of the file -> loaded hash
    // The text of the geometry element being read, kept between the elements
    // of one load so that its room is not made anew per element.
    QString elementTextBuffer;
    QByteArray thumbnailPng;
    QString notes;
    QString appVersion;
    QString deviceName;
    int32_t notesShowOnLoad = 0;
    bool imageCacheForcedOn = false;
    int32_t loadSequence = 0;
    bool rotaryStateChanged = false;
    // Set by a load whose XML broke off: what was read is only part of the
    // file, which must not be overwritten by a plain Save.
    bool loadIncomplete = false;
    // Decoded pictures the document's image shapes share.
    ImageCache imageCache;
    QSet<QString> writtenKeys;
};
