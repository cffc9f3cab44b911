// Loading and saving a whole project: the root element and the walk over its
// sections, with section keys and shape elements left to their own files.

#include "model/document/projectdocument.h"

#include "app/core/appstate.h"
#include "app/core/appversion.h"
#include "app/core/atomicfile.h"
#include "model/document/appprefs.h"
#include "model/document/geometrylistparse.h"
#include "model/document/laserdevice.h"
#include "model/document/machinelink.h"
#include "model/document/projectfile.h"
#include "model/layers/cutsetting.h"
#include "model/layers/valueattributes.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/variabletext.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <optional>

// Turns a project into XML and back. Loading runs from loadFromFile or load into ReadProject,
// which takes the root's attributes, then the child elements in file order, then the passes that
// need the shapes complete: links by ID, mirroring of backup paths, pending links and the upgrade
// of old files. Saving runs from saveToFile through save, where a hook prepares the shapes, to
// writeProject. Layers, variable text and machine settings lie outside the document, so a load
// changes them too. Shape elements pass through the installed hooks in both directions.
ProjectDocument::ShapeFileHooks ProjectDocument::shapeFileHooks;

namespace {

using L1 = QLatin1StringView;

// Gives "VantorProject". The writer and the root checks share it, so a saved file is recognised on
// loading.
QString rootName()
{
    return QStringLiteral("%1Project").arg(QStringLiteral("Vantor"));
}

// Stands in for a missing AppVersion. It compares as older than 0.9.17, so a file without a
// version also goes through upgradeOldShapes.
const QString kOldestVersion = QStringLiteral("0.8.06");

// Without a device this is false, and rotary sections are then neither applied on loading nor
// written on saving.
bool saveRotaryConfig()
{
    bool on = false;
    if (LaserDevice *device = appState().device)
        device->getSettingBool("SaveRotaryConfig", on);
    return on;
}

QString formatRootFloat(float v)
{
    // Eight significant digits hide the noise of widening a float: 0.1f becomes 0.10000000149 as a
    // double and is written as 0.1. The decimal sign is a point in any locale.
    return QString::number(double(v), 'g', 8);
}

} // namespace

bool ProjectDocument::compareVersions(const QString &a, const QString &b)
{
    const QStringList pa = a.split(QLatin1Char('.'));
    const QStringList pb = b.split(QLatin1Char('.'));
    // Anything without exactly three parts gives false, which ReadProject treats as an old file.
    if (pa.size() != 3 || pb.size() != 3)
        return false;
    for (int i = 0; i < 3; ++i) {
        // Parts are compared as numbers, not text: 0.10.0 is newer than 0.9.17 because 10 is
        // greater than 9, and "06" counts as 6.
        const int va = pa.at(i).toInt();
        const int vb = pb.at(i).toInt();
        if (va != vb)
            return va > vb;
    }
    return true;
}

void ProjectDocument::upgradeOldShapes(const MinList &list)
{
    for (MinNode *n = list.head; n; n = n->next) {
        Shape *shape = static_cast<Shape *>(n);
        if (shape->type() == ShapeType::Group) {
            // The members are handled one by one; the group's own layer and tabs are not looked
            // at.
            upgradeOldShapes(static_cast<GroupShape *>(shape)->children);
            continue;
        }
        CutSetting *layer = shape->layer;
        // Layers are shared between shapes, so one may already have been switched on by an earlier
        // shape in the list.
        if (!layer || layer->hasTabsEnabled())
            continue;
        const bool switchedOff = shape->flags.hasState(ShapeFlags::PrimaryTabsManual);
        // A layer stays off only if each of its shapes carries the flag and has no tabs of its
        // own. One shape without the flag, or one with tabs, switches it on for the others too.
        if (!switchedOff || !shape->primaryTabs.isEmpty())
            layer->setTabsEnabled(true);
    }
}

// The maps hold bare pointers, so entries kept from an earlier load or save could name shapes that
// have since been deleted.
void ProjectDocument::clearShapeIdMaps()
{
    shapeIds.clear();
    shapesById.clear();
    pendingReferences.clear();
}

void ProjectDocument::clearArrayIdMaps()
{
    arrayIds.clear();
    arraysById.clear();
    arrayMembers.clear();
}

// One attribute is enough to make the state known; an axis whose attribute is absent keeps its
// present value. Any text other than "True", in whatever case, counts as false.
void ProjectDocument::readMirrorState(const QXmlStreamAttributes &attrs)
{
    const QStringView mx = attrs.value(L1("MirrorX"));
    if (!mx.isEmpty()) {
        mirrorStateKnown = true;
        mirrorX = mx.compare(L1("True"), Qt::CaseInsensitive) == 0;
    }
    const QStringView my = attrs.value(L1("MirrorY"));
    if (!my.isEmpty()) {
        mirrorStateKnown = true;
        mirrorY = my.compare(L1("True"), Qt::CaseInsensitive) == 0;
    }
}

// The values come from the preferences, not from the document's own mirrorX and mirrorY. Without
// preferences both are written as False.
void ProjectDocument::writeMirrorState(QXmlStreamWriter &w)
{
    const AppPrefs *prefs = appState().prefs;
    const auto trueFalse = [](bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); };
    w.writeAttribute(QStringLiteral("MirrorX"), trueFalse(prefs && prefs->mirrorX));
    w.writeAttribute(QStringLiteral("MirrorY"), trueFalse(prefs && prefs->mirrorY));
}

// Must be paired with endShapeLoad, or the user's caching preference stays switched on.
bool ProjectDocument::beginShapeLoad()
{
    clearShapeIdMaps();
    AppPrefs *prefs = appState().prefs;
    // Without preferences this counts as on, so endShapeLoad will keep the images.
    const bool cacheWas = prefs ? prefs->useImageCache : true;
    imageCacheForcedOn = !cacheWas;
    if (prefs)
        prefs->useImageCache = true;
    imageHashRemap.clear();
    clearArrayIdMaps();
    return cacheWas;
}

void ProjectDocument::endShapeLoad(bool cacheWas)
{
    if (AppPrefs *prefs = appState().prefs)
        prefs->useImageCache = cacheWas;
    imageCacheForcedOn = false;
    // Gives back the memory that the buffer held on to between elements.
    elementTextBuffer = QString();
    // With caching off the images read for this load are not kept.
    if (!cacheWas)
        imageCache.clear();
}

Point2 ProjectDocument::mirrorFixScale() const
{
    const AppPrefs *prefs = appState().prefs;
    const bool curX = prefs && prefs->mirrorX;
    const bool curY = prefs && prefs->mirrorY;
    // If the file has MirrorX true and the preferences have both axes off, the result is (-1, 1).
    return Point2(mirrorX == curX ? 1.0f : -1.0f, mirrorY == curY ? 1.0f : -1.0f);
}

void ProjectDocument::mirrorBackupPaths()
{
    if (!mirrorStateKnown)
        return;
    const Point2 scale = mirrorFixScale();
    const float sx = scale.x;
    const float sy = scale.y;
    // Exact comparison works here because mirrorFixScale returns nothing but 1 and -1.
    if (sx == 1.0f && sy == 1.0f)
        return;
    for (Shape *shape : std::as_const(mirrorFixupShapes)) {
        if (!shape || shape->type() != ShapeType::Path)
            continue;
        auto *path = static_cast<PathShape *>(shape);
        for (qsizetype i = 0; i < path->verts.size(); ++i) {
            Vert &v = path->verts[i];
            // The control points are scaled with their vertex, or curves would change shape. The
            // flip is about the path's own origin, unlike applyDeviceMirroring, which flips about
            // the centre of the drawing.
            v.x *= sx, v.c0x *= sx, v.c1x *= sx;
            v.y *= sy, v.c0y *= sy, v.c1y *= sy;
        }
        // The vertices were changed directly, so what the shape has cached from them is out of
        // date.
        path->invalidate();
    }
}

// The reader must already stand on the root element, as its attributes are read from there.
void ProjectDocument::peekHeader(QXmlStreamReader &reader, QString &version, QString &device)
{
    const QXmlStreamAttributes attrs = reader.attributes();
    version = attrs.value(L1("AppVersion")).toString();
    if (version.isEmpty())
        version = kOldestVersion;
    device = attrs.value(L1("DeviceName")).toString();
}

// The reader draws bytes from the device, so a caller who goes on to load from the same device has
// to seek back to the start first.
bool ProjectDocument::checkProjectRoot(QIODevice *device, QString *message)
{
    QXmlStreamReader reader(device);
    if (reader.readNextStartElement() && reader.name() == rootName())
        return true;
    if (message) {
        // A reader error means that no start element could be read; without one the document is
        // well-formed so far but has another root, which is then named.
        if (reader.hasError())
            *message = QStringLiteral("%1 (line %2)").arg(reader.errorString()).arg(reader.lineNumber());
        else
            *message = QStringLiteral("The file holds <%1> where <%2> was expected.")
                           .arg(reader.name().toString(), rootName());
    }
    return false;
}

void ProjectDocument::readFileHeader(QIODevice *device, QString &version, QString &deviceNameOut)
{
    loadWarnings.clear();
    QXmlStreamReader reader(device);
    // With no start element at all the two outputs keep the caller's values; a foreign root clears
    // them.
    if (!reader.readNextStartElement())
        return;
    if (reader.name() == rootName()) {
        peekHeader(reader, version, deviceNameOut);
    } else {
        version.clear();
        deviceNameOut.clear();
    }
}

bool ProjectDocument::load(QIODevice *device)
{
    loadWarnings.clear();
    loadIncomplete = false;
    QXmlStreamReader reader(device);
    if (!reader.readNextStartElement())
        return true;
    if (reader.name() != rootName())
        return false;
    return ReadProject(reader);
}

bool ProjectDocument::ReadProject(QXmlStreamReader &reader)
{
    mirrorFixupShapes.clear();
    loadSequence = 0;
    QElapsedTimer timer;
    timer.start();

    const QXmlStreamAttributes attrs = reader.attributes();
    appVersion = attrs.value(L1("AppVersion")).toString();
    if (appVersion.isEmpty())
        appVersion = kOldestVersion;
    deviceName = attrs.value(L1("DeviceName")).toString();
    if (deviceName.isEmpty())
        deviceName = QString();
    const QStringView format = attrs.value(L1("FormatVersion"));
    if (!format.isEmpty()) {
        qint32 v = 0;
        // A number that cannot be parsed gives 0. With no attribute at all the field is left
        // alone, which in a new document is 0 as well.
        formatVersion = parseValueInt(format, v) ? v : 0;
    }
    {
        float h = 0.0f;
        // "nan" and "inf" parse, but are no height a job could start from.
        materialHeight = parseValueFloat(attrs.value(L1("MaterialHeight")), h) && std::isfinite(h) ? h : 0.0f;
    }
    // Has to come before mirrorBackupPaths, which compares this state with the preferences.
    readMirrorState(attrs);

    const bool cacheWas = beginShapeLoad();
    // Asked once before the loop, so that both kinds of rotary section follow the same answer.
    const bool rotaryFromFile = saveRotaryConfig();

    // The vertex lists, the bulk of a format-1 file, are read ahead from the
    // file's bytes while the reader goes through it.
    std::optional<VertListLookahead> lookahead;
    if (formatVersion == 1) {
        // Looking ahead needs access to the data apart from the reader: a named file by its path,
        // a buffer by its bytes. For other devices, or a file without a name, there is no
        // lookahead.
        if (auto *file = qobject_cast<QFile *>(reader.device()); file && !file->fileName().isEmpty())
            lookahead.emplace(QByteArrayView(), file->fileName());
        else if (auto *buffer = qobject_cast<QBuffer *>(reader.device()))
            lookahead.emplace(QByteArrayView(buffer->data()), QString());
    }

    // Each branch has to consume its element up to the end tag. Otherwise the next call would
    // return a nested element, or end the loop at the wrong end tag.
    while (reader.readNextStartElement()) {
        const QStringView name = reader.name();
        MachineLink *machine = activeMachineLink();
        bool checkError = true;
        if (name == L1("VariableText")) {
            // A CSV file that cannot be loaded leaves a warning, and the load carries on.
            if (!readVariableText(variableText(), reader))
                loadWarnings.append(QStringLiteral("Could not load CSV file %1").arg(variableText().filename));
        } else if (name == L1("UIPrefs")) {
            readOptimizePrefs(optimizeSettings, reader);
        } else if (name == L1("CylinderCorrection")) {
            CylinderCorrectionSettings cc;
            readCylinderCorrection(cc, reader);
            // Not gated by "SaveRotaryConfig": the file's values always go
            // to a protocol that supports the correction.
            if (machine && machine->supportsCylinderCorrection())
                machine->setCylinderCorrection(cc.enabled, cc.axis, cc.diameter, cc.focus, cc.convex);
        } else if (name == L1("GantryRotaryConfig")) {
            GantryRotaryConfig rc;
            // Read even when the values will not be used, because this also moves the reader past
            // the element.
            readGantryRotaryConfig(rc, reader);
            LaserDevice *device = appState().device;
            if (rotaryFromFile) {
                if (machine && !machine->isGalvo() && machine->supportsRotary() && device) {
                    device->setSettingBool("mirrorRotaryOutput", rc.mirrorOutput);
                    device->setSettingBool("rotaryIsChuck", rc.isChuck);
                    device->setSettingFloat("rotaryObjDiameter", rc.objectDiameter);
                    bool was = false;
                    // The old state is asked for before setRotarySettings replaces it. With the
                    // rotary off before and on in the file, the flag becomes true; if the machine
                    // cannot tell, the flag is left as it was.
                    if (machine->getRotaryEnabled(was))
                        rotaryStateChanged = was != rc.enabled;
                    machine->setRotarySettings(rc.enabled, rc.axis, rc.stepsPerRotation, rc.diameter);
                } else {
                    // Skips the error check for this element. A reader error still shows up in
                    // loadIncomplete after the loop.
                    checkError = false;
                }
            }
        } else if (name == L1("GalvoRotaryConfig")) {
            GalvoRotaryConfig rc;
            readGalvoRotaryConfig(rc, reader);
            LaserDevice *device = appState().device;
            if (rotaryFromFile) {
                if (machine && machine->isGalvo() && machine->supportsRotary() && device) {
                    bool was = false;
                    if (machine->getRotaryEnabled(was))
                        rotaryStateChanged = was != rc.enabled;
                    // On a galvo machine the settings and the on/off state are handed over in two
                    // calls, where the gantry branch uses one.
                    machine->setGalvoRotarySettings(rc);
                    machine->setRotaryEnabled(rc.enabled);
                } else {
                    checkError = false;
                }
            }
        } else if (name == L1("AutoFeedPrefs")) {
            readFeederPrefs(feederSettings, reader);
        } else if (name == L1("CutSetting") || name == L1("CutSetting_Img")) {
            // The return value is not used: the layer tables in the application state are gone
            // through after the loop.
            CutSetting::fromXml(reader, nullptr);
        } else if (name == L1("Shape") && shapeFileHooks.readShape) {
            // Null means the element gave nothing to add. A listed shape counts as a use of its
            // layer, which writeProject later relies on to decide which layers to write.
            if (Shape *shape = shapeFileHooks.readShape(*this, reader))
                addShape(shape, true);
        } else if (name == L1("Notes")) {
            const QXmlStreamAttributes na = reader.attributes();
            qint32 show = 0;
            notesShowOnLoad = parseValueInt(na.value(L1("ShowOnLoad")), show) ? show : 0;
            notes = na.value(L1("Notes")).toString();
            // The notes are held in attributes, so nothing has moved the reader past the element
            // yet.
            reader.skipCurrentElement();
        } else {
            reader.skipCurrentElement();
        }
        // Once the reader has an error, readNextStartElement returns false and the loop ends, so
        // the same error is not reported twice.
        if (checkError && reader.hasError())
            loadWarnings.append(QStringLiteral("%0 (line %1?)")
                                    .arg(reader.errorString(), QString::number(reader.lineNumber())));
    }

    // Also covers an error met while looking for the next element, which ends the loop without
    // reaching the check inside it.
    loadIncomplete = reader.hasError();
    // The door of the project's layers: every record of the lists is held
    // after the file, however many elements or indexes it gave each.
    AppState &state = appState();
    const QStringList held = holdLoadedLayers(state.defaultVectorCuts + state.defaultImageCuts);
    layersHeldOnLoad = !held.isEmpty();
    loadWarnings.append(held);
    // Waits until the elements are read, since an ID may refer to a shape that comes later in the
    // file.
    if (shapeFileHooks.linkShapesById)
        shapeFileHooks.linkShapesById(*this);
    // No more vertex lists are read from here on.
    lookahead.reset();
    endShapeLoad(cacheWas);
    mirrorBackupPaths();
    if (shapeFileHooks.resolveLinks)
        shapeFileHooks.resolveLinks(*this);
    // A file of exactly 0.9.17 counts as "same or newer" and is not upgraded. Running this last
    // means that shapes and layers are both in place.
    if (!compareVersions(appVersion, QStringLiteral("0.9.17")))
        upgradeOldShapes(shapes);
    qDebug() << "ReadProject:" << timer.elapsed() << "ms";
    return true;
}

bool ProjectDocument::save(QIODevice *device, uint32_t format, const QString &name)
{
    // The numbers given out here are needed while the shapes are written, so this has to run
    // before writeProject.
    if (shapeFileHooks.prepareSave)
        shapeFileHooks.prepareSave(*this);
    // writeProject takes the format and the device name from the fields, not as arguments, so both
    // are set first.
    formatVersion = int32_t(format);
    deviceName = name;
    return writeProject(device);
}

void ProjectDocument::writeNotes(QXmlStreamWriter &w)
{
    w.writeStartElement(QStringLiteral("Notes"));
    w.writeAttribute(QStringLiteral("ShowOnLoad"), QString::number(notesShowOnLoad));
    // The XML writer encodes line breaks in attribute values, so notes of several lines come back
    // whole.
    w.writeAttribute(QStringLiteral("Notes"), notes);
    w.writeEndElement();
}

// Gives up with false at the first error it finds; through saveToFile this keeps the previous file
// in place.
bool ProjectDocument::writeProject(QIODevice *device)
{
    QXmlStreamWriter w(device);
    if (w.hasError())
        return false;
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(4);
    w.writeStartDocument();
    if (w.hasError())
        return false;

    w.writeStartElement(rootName());
    // This is the running program's version, not the appVersion field, which may still hold that
    // of the file loaded.
    w.writeAttribute(QStringLiteral("AppVersion"), appVersionText());
    w.writeAttribute(QStringLiteral("DeviceName"), deviceName);
    w.writeAttribute(QStringLiteral("FormatVersion"), QString::number(formatVersion));
    w.writeAttribute(QStringLiteral("MaterialHeight"), formatRootFloat(materialHeight));
    writeMirrorState(w);

    // ReadProject has no branch for this element and skips it, so a loaded document has no picture
    // until updateThumbnail makes one.
    if (!thumbnailPng.isEmpty()) {
        w.writeEmptyElement(QStringLiteral("Thumbnail"));
        w.writeAttribute(QStringLiteral("Source"), QString::fromLatin1(thumbnailPng.toBase64()));
    }
    w.writeStartElement(QStringLiteral("VariableText"));
    writeVariableText(variableText(), w);
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("UIPrefs"));
    writeOptimizePrefs(optimizeSettings, w);
    w.writeEndElement();
    // Settings equal to the defaults are left out; a new document starts with the same defaults,
    // so nothing is lost on loading.
    if (!(feederSettings == FeederSettings{})) {
        w.writeStartElement(QStringLiteral("AutoFeedPrefs"));
        writeFeederPrefs(feederSettings, w);
        w.writeEndElement();
    }
    if (w.hasError())
        return false;

    if (MachineLink *machine = activeMachineLink()) {
        CylinderCorrectionSettings cc;
        machine->getCylinderCorrection(cc.enabled, cc.axis, cc.diameter, cc.focus, cc.convex);
        // If the machine leaves the values alone, they still equal the defaults and no element is
        // written.
        if (!(cc == CylinderCorrectionSettings{})) {
            w.writeStartElement(QStringLiteral("CylinderCorrection"));
            writeCylinderCorrection(cc, w);
            w.writeEndElement();
        }
        // The same setting decides on loading whether a rotary section is applied.
        if (saveRotaryConfig()) {
            if (machine->isGalvo()) {
                GalvoRotaryConfig rc;
                machine->getGalvoRotarySettings(rc);
                machine->getRotaryEnabled(rc.enabled);
                if (!(rc == GalvoRotaryConfig{})) {
                    w.writeStartElement(QStringLiteral("GalvoRotaryConfig"));
                    writeGalvoRotaryConfig(rc, w);
                    w.writeEndElement();
                }
            } else {
                GantryRotaryConfig rc;
                machine->getRotarySettings(rc.enabled, rc.axis, rc.stepsPerRotation, rc.diameter);
                // These three values are kept by the device, not by the machine link, so they are
                // fetched separately, just as ReadProject stores them separately.
                if (LaserDevice *device = appState().device) {
                    device->getSettingBool("mirrorRotaryOutput", rc.mirrorOutput);
                    device->getSettingBool("rotaryIsChuck", rc.isChuck);
                    device->getSettingFloat("rotaryObjDiameter", rc.objectDiameter);
                }
                if (!(rc == GantryRotaryConfig{})) {
                    w.writeStartElement(QStringLiteral("GantryRotaryConfig"));
                    writeGantryRotaryConfig(rc, w);
                    w.writeEndElement();
                }
            }
        }
    }

    // No shapes at all, whether or not the drawing is modified or titled.
    const bool noShapes = !firstShape();
    // Shared by both layer tables. Null entries and palette indexes outside 0 to 31 are passed
    // over.
    const auto writeLayers = [&](const QList<CutSetting *> &table, const QString &element) {
        for (const CutSetting *layer : table) {
            if (!layer || layer->paletteIndex() < 0 || layer->paletteIndex() > 31)
                continue;
            // In a drawing with shapes, a layer with use count 0 is left out. In a drawing without
            // shapes no layer is in use, so the test is waived and the layer settings still reach
            // the file.
            if (layer->useCount <= 0 && !noShapes)
                continue;
            w.writeStartElement(element);
            layer->toXml(w);
            w.writeEndElement();
        }
        return !w.hasError();
    };
    // Layers go out ahead of the shapes, so on loading they have been read by the time the first
    // shape refers to one.
    if (!writeLayers(appState().defaultVectorCuts, QStringLiteral("CutSetting")))
        return false;
    if (!writeLayers(appState().defaultImageCuts, QStringLiteral("CutSetting_Img")))
        return false;

    // The counter is static and shared by all documents, so each save starts it again from zero.
    shapesWritten = 0;
    if (shapeFileHooks.writeShapes && !shapeFileHooks.writeShapes(*this, w, formatVersion))
        return false;
    if (w.hasError())
        return false;
    // The shape numbers served this write alone; the next save hands them out afresh.
    clearShapeIdMaps();
    writeNotes(w);
    // Also closes the elements still open, here the root.
    w.writeEndDocument();
    return !w.hasError();
}

bool ProjectDocument::saveToFile(const QString &path, uint32_t format, const QString &name,
                                 SaveFailure *failure, QString *reason)
{
    // The XML writer's error sees only writes that failed at once; the
    // helper sees the rest.
    const FileWriteResult result =
        saveFileAtomically(path, [&](QIODevice &device) { return save(&device, format, name); });
    // If the temporary file could not be opened, nothing was written and the result is Create; a
    // failure after that, such as a full disk, is Write.
    if (failure)
        *failure = result ? SaveFailure::None : result.opened ? SaveFailure::Write : SaveFailure::Create;
    if (reason)
        *reason = result.reason;
    return result.written;
}

ProjectDocument *ProjectDocument::loadFromFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return nullptr;
    }
    auto *doc = new ProjectDocument;
    // Set before reading starts, so that hostFilePath already gives the project's place when a
    // look-up beside it is needed.
    doc->filePath = QFileInfo(path).absoluteFilePath();
    ProjectDocument *previous = appState().document;
    appState().document = doc;
    const bool ok = doc->load(&file);
    // Put back before the result is examined, so success and failure alike leave the earlier
    // document current.
    appState().document = previous;
    if (!ok) {
        if (error)
            *error = QStringLiteral("Not a project file");
        // The destructor also deletes whatever shapes the document had taken in.
        delete doc;
        return nullptr;
    }
    return doc;
}
