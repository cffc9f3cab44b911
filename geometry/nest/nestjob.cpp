// Nest Shapes: outlines out to the exchange file, the user's round trip
// through the nesting service, and the placements read back as one step.

#include "geometry/nest/nestjob.h"

#include "app/core/appstate.h"
#include "app/core/atomicfile.h"
#include "geometry/misc/alertinformation.h"
#include "geometry/nest/nestservices.h"
#include "geometry/offset/shapeoffsetter.h"
#include "model/document/appprefs.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/pathtree.h"
#include "model/shapes/shapeiterator.h"
#include "model/undo/undomanager.h"
#include "model/undo/undotransformcommands.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QUrl>

#include <cmath>
#include <new>

namespace {

QString downloadsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

bool isFinite(const Matrix2 &m)
{
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d)
        && std::isfinite(m.e) && std::isfinite(m.f);
}

void addOutline(NestJob &job, Shape *source, PathShape *path)
{
    job.paths.append(path);
    job.shapeOfPath.insert(path, source);
    job.pathOfShape.insert(source, path);
}

// One world outline of source: one job path per part.
void addWorldPath(NestJob &job, Shape *source, PathShape *path)
{
    if (path->prims.isEmpty()) {
        // Nothing to place: an empty outline would only go out as an empty
        // path element.
        delete path;
        return;
    }
    if (!path->isMultiPart()) {
        path->closeGaps(kNestGapTolerance, false);
        addOutline(job, source, path);
        return;
    }
    QList<Shape *> parts;
    path->breakApart(parts);
    delete path;
    for (Shape *part : std::as_const(parts)) {
        auto *p = static_cast<PathShape *>(part);
        p->closeGaps(kNestGapTolerance, false);
        addOutline(job, source, p);
    }
}

// A virtual array's world form is a group of its copies; they all stand for
// the array, as the parts of a shape do.
void addWorldShape(NestJob &job, Shape *source, Shape *world)
{
    if (world->type() != ShapeType::Group) {
        addWorldPath(job, source, static_cast<PathShape *>(world));
        return;
    }
    auto *group = static_cast<GroupShape *>(world);
    while (Shape *child = group->firstChild()) {
        group->removeChild(child, false);
        addWorldShape(job, source, child);
    }
    delete group;
}

void growOutline(PathShape *outer, float distance)
{
    ShapeOffsetter offsetter;
    offsetter.shapes.append(outer);
    offsetter.distance = distance;
    offsetter.cornerStyle = OffsetCorner_Round;
    offsetter.compute(false, 0);
    const std::unique_ptr<Shape> result = std::move(offsetter.result);
    if (!result || result->type() != ShapeType::Path)
        return;
    const auto *grown = static_cast<const PathShape *>(result.get());
    outer->verts = grown->verts;
    outer->prims = grown->prims;
    outer->startVertex = -1;
    outer->invalidate();
}

// False with nothing said when there is nothing to export; a file that
// could not be written is said, with the system's reason.
bool writeNestFile(NestJob &job, const QString &path)
{
    if (job.outerPaths.isEmpty())
        return false;
    const NestTranslator &translator = nestTranslator();
    if (!translator.exportOutlines)
        return false;
    // A home without a downloads folder (a minimal install) gets one: the
    // command would otherwise end without a word.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QList<Shape *> shapes;
    for (PathShape *p : std::as_const(job.outerPaths))
        shapes.append(p);
    const FileWriteResult result =
        saveFileAtomically(path, [&](QIODevice &device) { return translator.exportOutlines(shapes, &device); });
    if (!result)
        showAlertInformation(
            QCoreApplication::translate("Nesting", "Nest Shapes"),
            withWriteReason(QCoreApplication::translate("Nesting", "The file for the nesting service could not be "
                                                                   "written: %1\nNo shape was moved.")
                                .arg(QDir::toNativeSeparators(path)),
                            result.reason));
    return bool(result);
}

void sayNestedFileUnread(const QString &path, const QString &why)
{
    showAlertInformation(QCoreApplication::translate("Nesting", "Import Nested SVG"),
                         QCoreApplication::translate("Nesting", "The nested file '%1' could not be read: %2")
                                 .arg(QDir::toNativeSeparators(path), why)
                             + QLatin1Char('\n') + QCoreApplication::translate("Nesting", "No shape was moved."));
}

// The steps after the export; every return ends the command with the
// design as it was.
void runNest(NestJob &job, const QList<Shape *> &shapes, const QString &nestPath)
{
    for (Shape *s : shapes) {
        if (!s)
            continue;
        if (s->type() != ShapeType::Group) {
            addNestShape(job, s);
            continue;
        }
        ShapeIterator it(static_cast<GroupShape *>(s)->firstChild());
        while (Shape *m = it.current()) {
            if (m->type() != ShapeType::Group && m->type() != ShapeType::Bitmap)
                addNestShape(job, m);
            it.next(true);
        }
    }

    job.pathTree = std::make_unique<PathTree>();
    QList<Shape *> treeInput;
    for (PathShape *p : std::as_const(job.paths))
        treeInput.append(p);
    job.pathTree->build(treeInput, false, false, true, nullptr, 0, 1000);
    for (PathTreeNode *node : std::as_const(job.pathTree->nodes))
        if (node->path && !node->parent)
            job.outerPaths.append(node->path);

    if (job.spacing > 0.0f)
        for (PathShape *outer : std::as_const(job.outerPaths))
            growOutline(outer, job.spacing / 2.0f);

    if (!writeNestFile(job, nestPath))
        return;

    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(QDir::toNativeSeparators(nestPath));
    const AppPrefs *prefs = appState().prefs;
    const QString service = prefs ? prefs->nestServiceUrl : QString();
    const NestWindowHooks &window = nestWindowHooks();
    if (service.isEmpty())
        qDebug() << "No nesting service address set";
    else if (window.openUrl)
        window.openUrl(QUrl(service));
    else
        qDebug().noquote() << "Nesting service page not opened:" << service;

    showAlertInformation(QCoreApplication::translate("Nesting", "Waiting for nesting..."),
                         QCoreApplication::translate("Nesting", "The filename to import has been copied to the "
                                                                "Clipboard.  Click OK when nesting is complete."));

    // The flip the export wrote, so the round trip is exact whatever the
    // mirror flags.
    const bool mirrorX = prefs && prefs->mirrorX;
    const bool mirrorY = prefs && prefs->mirrorY;
    job.svgFlip = Matrix2(mirrorX ? -1.0f : 1.0f, 0.0f, 0.0f, mirrorY ? 1.0f : -1.0f, 0.0f, 0.0f);
    job.svgFlipInverse = job.svgFlip.inverted();

    const QStringList chosen =
        window.getFileNameExt ? window.getFileNameExt(QCoreApplication::translate("Nesting", "Import Nested SVG"),
                                                      downloadsFolder(),
                                                      QCoreApplication::translate("Nesting", "SVG files (*.svg)"))
                              : QStringList();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return;

    QFile nested(chosen.first());
    if (!nested.open(QIODevice::ReadOnly)) {
        sayNestedFileUnread(chosen.first(), nested.errorString());
        return;
    }
    const QByteArray bytes = nested.readAll();
    // Qt's DOM recurses once per level: a file nested past the import's
    // bound is refused before it is parsed.
    const QString limit = nestTranslator().readLimit ? nestTranslator().readLimit(bytes) : QString();
    if (!limit.isEmpty()) {
        showAlertInformation(QCoreApplication::translate("Nesting", "Import Nested SVG"),
                             limit + QLatin1Char('\n') + QCoreApplication::translate("Nesting", "No shape was moved."));
        return;
    }
    // Qt's DOM reader fetches nothing from outside the file: external
    // entities stay unresolved.
    QDomDocument document;
    QString error;
    int line = 0;
    if (!document.setContent(bytes, &error, &line) || document.documentElement().isNull()) {
        sayNestedFileUnread(chosen.first(),
                            error.isEmpty() ? QCoreApplication::translate("Nesting", "it holds no SVG document")
                                            : QCoreApplication::translate("Nesting", "%1 (line %2)").arg(error).arg(line));
        return;
    }
    readNestedSvg(job, document.documentElement(), Matrix2());

    QList<Shape *> moved;
    QList<Matrix2> transforms;
    for (PathShape *outer : std::as_const(job.outerPaths)) {
        if (outer->tag <= 0 || !job.placements.contains(outer->tag))
            continue;
        const Matrix2 t = job.placements.value(outer->tag);
        // A transform from the file that is not finite would throw the
        // shapes to nowhere; that outline stays where it is.
        if (!isFinite(t)) {
            qDebug() << "Nested placement not finite, path" << outer->tag;
            continue;
        }
        PathTreeNode *node = job.pathTree->nodeByShape.value(outer);
        if (!node)
            continue;
        applyPlacement(job, node, job.svgFlipInverse * t, moved, transforms);
    }
    // A finite placement can still overflow once composed with the shape's
    // own transforms: such a shape stays where it is.
    for (qsizetype i = transforms.size() - 1; i >= 0; --i) {
        if (!isFinite(transforms.at(i))) {
            moved.removeAt(i);
            transforms.removeAt(i);
        }
    }
    appState().undoManager->push(
        new UndoSetShapeTransforms(moved, transforms, QCoreApplication::translate("Nesting", "Nest Shapes")));
}

} // namespace

NestJob::NestJob() = default;

NestJob::~NestJob()
{
    pathTree.reset();
    qDeleteAll(paths);
}

QString nestFilePath()
{
    return downloadsFolder() + QLatin1String(kNestFileName);
}

void addNestShape(NestJob &job, Shape *shape)
{
    addWorldShape(job, shape, Shape::toWorldPath(shape, job.curveTolerance));
}

void nestShapes(NestJob &job, const QList<Shape *> &shapes)
{
    const QString nestPath = nestFilePath();
    try {
        runNest(job, shapes, nestPath);
    } catch (const std::bad_alloc &) {
        // Nothing is pushed before the last step: the design is as it was.
        showAlertInformation(QCoreApplication::translate("Nesting", "Import Nested SVG"),
                             QCoreApplication::translate("Nesting", "There is not enough memory to read the nested "
                                                                    "file.\nNo shape was moved."));
    }
    // Also a file of that name left from an earlier run: it is our own
    // exchange file. The file the user picked is never touched.
    QFile::remove(nestPath);
}

void readNestedSvg(NestJob &job, const QDomElement &element, const Matrix2 &parent)
{
    const NestTranslator &translator = nestTranslator();
    const auto transformOf = [&translator](const QDomElement &e) {
        return translator.parseTransform ? translator.parseTransform(e) : Matrix2();
    };
    // Walked with a list of open groups, not by recursion: however deep the
    // groups, the stack stays flat. Each entry is the next child to read and
    // the transform of its group; children are read in document order.
    struct Level
    {
        QDomElement next;
        Matrix2 m;
    };
    QList<Level> open{{element.firstChildElement(), transformOf(element) * parent}};
    while (!open.isEmpty()) {
        Level &level = open.last();
        if (level.next.isNull()) {
            open.removeLast();
            continue;
        }
        const QDomElement child = level.next;
        level.next = child.nextSiblingElement();
        const Matrix2 m = level.m;
        QString name = child.tagName();
        name = name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
        if (name == QLatin1String("g")) {
            open.append({child.firstChildElement(), transformOf(child) * m});
        } else if (name == QLatin1String("path") && child.hasAttribute(QStringLiteral("id"))) {
            bool ok = false;
            const int32_t id = child.attribute(QStringLiteral("id")).toInt(&ok, 10);
            if (ok)
                job.placements.insert(id, transformOf(child) * m);
        }
    }
}

void applyPlacement(NestJob &job, PathTreeNode *node, const Matrix2 &placement, QList<Shape *> &shapes,
                    QList<Matrix2> &transforms)
{
    if (!node)
        return;
    if (Shape *source = job.shapeOfPath.value(node->path)) {
        const Matrix2 world = source->globalTransform();
        const Matrix2 parentWorld = source->parent ? source->parent->globalTransform() : Matrix2();
        shapes.append(source);
        transforms.append(world * placement * job.svgFlip * parentWorld.inverted());
    }
    for (PathTreeNode *child : std::as_const(node->children))
        applyPlacement(job, child, placement, shapes, transforms);
}
