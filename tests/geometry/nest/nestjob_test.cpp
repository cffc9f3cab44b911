/*
 * Drives nestShapes through a whole exchange without a network or a window. The command writes its
 * exchange SVG; the faked file dialog reads that file, lets the test's service function build an
 * answer from it and returns the answer's path. The tests then compare transforms, undo steps,
 * alerts and opened URLs. The fixture swaps process-wide state (preferences, hooks,
 * XDG_CONFIG_HOME) in SetUp and puts it back or clears it in TearDown. A test has to set service,
 * directly or through placeById, before it calls nest, because the answer is built during that
 * call.
 */
#include "geometry/nest/nestjob.h"

#include "geometry/misc/alertinformation.h"
#include "geometry/nest/nestservices.h"
#include "model/document/appprefs.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/shapes/pathtree.h"
#include "model/undo/undotransformcommands.h"
#include "tests/model/shapes/pathfixtures.h"
#include "tests/model/undo/undocommandfixture.h"
#include "tests/support/envguard.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/memorylimit.h"

#include <QClipboard>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <memory>

namespace {

// Maps the outline's vertices by the global transform, so a move shows up whether it was applied
// to the shape itself or to a group above it.
QList<Point2> worldPoints(Shape *s)
{
    QList<Point2> out;
    PathShape *p = s->toPath();
    const Matrix2 m = s->globalTransform();
    for (const Vert &v : p->verts)
        out.append(m.map(Point2(v.x, v.y)));
    return out;
}

// Where a placement T in SVG space takes a design point: into SVG space
// through the flip, T, and back.
Point2 throughPlacement(const Point2 &p, const Matrix2 &flip, const Matrix2 &t)
{
    return flip.inverted().map(t.map(flip.map(p)));
}

// ASSERT_TRUE needs a function returning void. On failure it leaves only this helper, and the
// caller runs on. The file is closed on return, so its bytes are there for the next reader.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The members keep what the hooks saw. alerts and opened grow until a test clears them, while
// dialog and exported are overwritten each time the file dialog is asked for.
class NestTest : public UndoCommandTest
{
protected:
    void SetUp() override
    {
        UndoCommandTest::SetUp();
        ASSERT_TRUE(tmp.isValid());
        QDir(tmp.path()).mkpath(QStringLiteral("config"));
        QDir(tmp.path()).mkpath(QStringLiteral("Downloads"));
        downloads = tmp.path() + QStringLiteral("/Downloads");
        // On Linux the user's downloads folder is read from XDG_DOWNLOAD_DIR in this file, which
        // is looked up below XDG_CONFIG_HOME.
        writeFile(tmp.path() + QStringLiteral("/config/user-dirs.dirs"),
                  "XDG_DOWNLOAD_DIR=\"" + downloads.toUtf8() + "\"\n");
        config = std::make_unique<EnvGuard>("XDG_CONFIG_HOME", (tmp.path() + QStringLiteral("/config")).toUtf8());
        // Proves that the redirection took. If it had not, the assert would end the test here,
        // before anything is written to a real downloads folder.
        ASSERT_EQ(nestFilePath(), downloads + QStringLiteral("/VantorNest.svg"));
        nestedPath = tmp.path() + QStringLiteral("/nested.svg");

        // The application state gets a pointer to a member of this fixture, so the old pointer
        // must be back before the fixture is destroyed, or it would dangle.
        savedPrefs = appState().prefs;
        prefs.nestServiceUrl = QStringLiteral("http://127.0.0.1:9/nest");
        appState().prefs = &prefs;

        setAlertInformationHook([this](const QString &title, const QString &text) {
            alerts.append(title + QLatin1Char('|') + text);
            // Holds the answer for the latest alert only. The exchange file has to be on disk
            // while the user is told to wait, as that is when it is handed to the service.
            exchangeSeenDuringAlert = QFile::exists(nestFilePath());
        });
        NestWindowHooks hooks;
        hooks.openUrl = [this](const QUrl &url) { opened.append(url); };
        // Plays the service and the file dialog at once. The export has to be read here, because
        // the exchange file is gone when the command ends. It is read before service is looked at,
        // so exported is filled even when no file is chosen.
        hooks.getFileNameExt = [this](const QString &title, const QString &folder, const QString &filter) {
            dialog = {title, folder, filter};
            exported = readExport();
            if (!service)
                return QStringList();
            writeFile(nestedPath, service(exported));
            return QStringList{nestedPath};
        };
        setNestWindowHooks(std::move(hooks));
    }

    void TearDown() override
    {
        // However the command ended, the exchange file is gone.
        EXPECT_FALSE(QFile::exists(nestFilePath()));
        // The hooks capture this, so they must be gone before the fixture is.
        setNestWindowHooks({});
        setAlertInformationHook({});
        appState().prefs = savedPrefs;
        // Has to follow the check at the top of TearDown, which needs nestFilePath() to point into
        // the temporary folder still.
        config.reset();
        UndoCommandTest::TearDown();
    }

    // Parallel lists: entry i of each belongs to the i-th path element in document order. A
    // missing or non-numeric id reads as 0, a missing attribute as an empty string.
    struct Exported {
        QList<int> ids;
        QStringList transforms;
        QStringList d;
    };

    // A file that is missing or is not XML gives empty lists, so a failed export shows up in a
    // test as missing ids.
    Exported readExport() const
    {
        Exported e;
        QFile f(nestFilePath());
        if (!f.open(QIODevice::ReadOnly))
            return e;
        QDomDocument doc;
        if (!doc.setContent(&f))
            return e;
        const QDomNodeList paths = doc.elementsByTagName(QStringLiteral("path"));
        for (int i = 0; i < paths.size(); ++i) {
            const QDomElement p = paths.at(i).toElement();
            e.ids.append(p.attribute(QStringLiteral("id")).toInt());
            e.transforms.append(p.attribute(QStringLiteral("transform")));
            e.d.append(p.attribute(QStringLiteral("d")));
        }
        return e;
    }

    // A nested file moving each exported path by the placement given for
    // its id, wrapped in a g element as a service returns it.
    void placeById(const QMap<int, QString> &moves)
    {
        // The moves are captured by value, since the function runs later, inside nest, when the
        // caller's map is gone. It walks the exported ids and not the map: an id without a move is
        // left out, and a move for an id that was not exported writes nothing. An empty map
        // therefore gives a readable svg without paths.
        service = [moves](const Exported &e) {
            QByteArray svg = "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\">\n";
            for (qsizetype i = 0; i < e.ids.size(); ++i) {
                if (!moves.contains(e.ids[i]))
                    continue;
                // The placement goes on the g element and the path carries no transform, so the
                // import has to pick it up from the parent.
                svg += "<g transform=\"" + moves.value(e.ids[i]).toUtf8() + "\"><path id=\""
                       + QByteArray::number(e.ids[i]) + "\" d=\"" + e.d[i].toUtf8() + "\"/></g>\n";
            }
            return svg + "</svg>\n";
        };
    }

    Shape *add(Shape *shape)
    {
        document->addShape(shape, true);
        return shape;
    }
    // The unique pointer gives the shape up to the document. A test that takes the shape out again
    // with removeShape deletes it itself, as the round trip does.
    PathShape *add(PathPtr path) { return static_cast<PathShape *>(add(static_cast<Shape *>(path.release()))); }

    void nest(const QList<Shape *> &shapes)
    {
        NestJob job;
        nestShapes(job, shapes);
    }

    // The mapping from design to SVG space that the export is expected to use. With both flags off
    // the design point (3, 4) becomes (3, -4); mirrorX negates x as well, and mirrorY leaves y as
    // it is.
    Matrix2 defaultFlip() const
    {
        return Matrix2(prefs.mirrorX ? -1 : 1, 0, 0, prefs.mirrorY ? 1 : -1, 0, 0);
    }

    int undoCount() const
    {
        int n = 0;
        for (MinNode *m = history().undoList.head; m; m = m->next)
            ++n;
        return n;
    }

    QTemporaryDir tmp;
    QString downloads;
    QString nestedPath;
    std::unique_ptr<EnvGuard> config;
    AppPrefs prefs;
    AppPrefs *savedPrefs = nullptr;
    std::function<QByteArray(const Exported &)> service; // null: no file chosen
    Exported exported;
    QStringList alerts;
    QList<QUrl> opened;
    QStringList dialog;
    bool exchangeSeenDuringAlert = false;
};

} // namespace

// The import has to work back through the flip that the export applied, so a placement T moves a
// design point by flip, then T, then the inverse flip, for each of the four flag pairs.
TEST_F(NestTest, RoundTripMovesEachShapeByItsPlacementWhateverTheMirrorFlags)
{
    const struct {
        bool mirrorX, mirrorY;
    } flags[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    const QString moveA = QStringLiteral("translate(30,40)");
    const QString moveB = QStringLiteral("translate(5,-7) rotate(90)");
    for (const auto &f : flags) {
        prefs.mirrorX = f.mirrorX;
        prefs.mirrorY = f.mirrorY;
        PathShape *a = add(squarePath(0, 0, 10));
        PathShape *b = add(squarePath(20, 0, 5));
        // b starts with a transform of its own, so a placement that replaced it instead of being
        // combined with it would be noticed.
        b->setTransform(Matrix2::fromTranslation(Point2(3, 4)));
        const QList<Point2> beforeA = worldPoints(a), beforeB = worldPoints(b);
        placeById({{1, moveA}, {2, moveB}});
        // Emptied on each pass, so the comparisons after the loop see one command's alert and URL,
        // those of the last pass.
        alerts.clear();
        opened.clear();

        nest({a, b});

        // The outlines went out with ids and the export's flip.
        EXPECT_EQ(exported.ids, QList<int>({1, 2}));
        const Matrix2 flip = defaultFlip();
        QDomDocument probe;
        QDomElement t = probe.createElement(QStringLiteral("g"));
        const Matrix2 tA = [&] {
            t.setAttribute(QStringLiteral("transform"), moveA);
            // The expected matrices come from the installed translator's own parser, so the test
            // does not repeat the rules of SVG transform syntax.
            return nestTranslator().parseTransform(t);
        }();
        const Matrix2 tB = [&] {
            t.setAttribute(QStringLiteral("transform"), moveB);
            return nestTranslator().parseTransform(t);
        }();
        const QList<Point2> afterA = worldPoints(a), afterB = worldPoints(b);
        // With both flags off, a's corner (0, 0) stays (0, 0) under the flip, goes to (30, 40) by
        // the placement and comes back as (30, -40).
        for (qsizetype i = 0; i < beforeA.size(); ++i) {
            const Point2 want = throughPlacement(beforeA[i], flip, tA);
            EXPECT_NEAR(afterA[i].x, want.x, 1e-3) << f.mirrorX << f.mirrorY;
            EXPECT_NEAR(afterA[i].y, want.y, 1e-3) << f.mirrorX << f.mirrorY;
        }
        // With both flags off, b's corner (20, 0) stands at (23, 4) in the world. The flip gives
        // (23, -4), rotate(90) gives (4, 23), the translation (9, 16), and the way back (9, -16).
        for (qsizetype i = 0; i < beforeB.size(); ++i) {
            const Point2 want = throughPlacement(beforeB[i], flip, tB);
            EXPECT_NEAR(afterB[i].x, want.x, 1e-3) << f.mirrorX << f.mirrorY;
            EXPECT_NEAR(afterB[i].y, want.y, 1e-3) << f.mirrorX << f.mirrorY;
        }
        ASSERT_EQ(undoCount(), 1);
        EXPECT_EQ(history().undoName(), QStringLiteral("Nest Shapes"));
        history().undo();
        // No 1e-3 allowance here: undo has to bring the old positions back, not come close to
        // them.
        EXPECT_EQ(worldPoints(a), beforeA);
        EXPECT_EQ(worldPoints(b), beforeB);
        // The undo step lists the shapes it moved, so the history is emptied before they are
        // deleted below. It also lets the next pass count from zero.
        history().clear();
        // The file the user picked stays.
        EXPECT_TRUE(QFile::exists(nestedPath));
        EXPECT_FALSE(QFile::exists(nestFilePath()));
        document->removeShape(a, true);
        document->removeShape(b, true);
        delete a;
        delete b;
    }
    // What the user saw on the way.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QDir::toNativeSeparators(nestFilePath()));
    EXPECT_EQ(opened, QList<QUrl>({QUrl(QStringLiteral("http://127.0.0.1:9/nest"))}));
    EXPECT_EQ(alerts, QStringList({QStringLiteral("Waiting for nesting...|The filename to import has been copied to "
                                                  "the Clipboard.  Click OK when nesting is complete.")}));
    EXPECT_TRUE(exchangeSeenDuringAlert);
    EXPECT_EQ(dialog, QStringList({QStringLiteral("Import Nested SVG"), downloads, QStringLiteral("SVG files (*.svg)")}));
}

TEST_F(NestTest, OutlinesGrowByHalfTheSpacing)
{
    PathShape *a = add(squarePath(0, 0, 10));
    // The job is kept here instead of going through nest(), so that its outlines can be looked at
    // afterwards. No service is set, so the command ends at the file dialog and nothing is moved.
    NestJob job;
    job.spacing = 2.0f;
    nestShapes(job, {a});
    ASSERT_EQ(job.outerPaths.size(), 1);
    // Spacing 2 pushes each side out by 1: the square from 0 to 10 becomes -1 to 11, which is 12
    // wide. Two neighbours grown this way and laid edge to edge stand 2 apart.
    const Rect2 grown = job.outerPaths[0]->bounds();
    EXPECT_NEAR(grown.x, -1.0f, 0.01f);
    EXPECT_NEAR(grown.width, 12.0f, 0.01f);
    // shapeOfPath leads from an outline back to the design shape it was made from; the tag starts
    // at 1 like the exported ids.
    EXPECT_EQ(job.shapeOfPath.value(job.outerPaths[0]), a);
    EXPECT_EQ(job.outerPaths[0]->tag, 1);
}

TEST_F(NestTest, GroupMembersButNotTheirBitmaps)
{
    auto *group = new GroupShape;
    PathShape *member = squarePath(0, 0, 10).release();
    auto *picture = new BitmapShape;
    QImage img(10, 10, QImage::Format_Grayscale8);
    img.fill(128);
    ASSERT_TRUE(picture->setImage(img, true, false, false));
    picture->setTransform(Matrix2::fromTranslation({50, 50}));
    group->addChild(member, true);
    group->addChild(picture, true);
    add(group);
    // The answer will hold no paths, but the dialog is still reached, and that is where the export
    // is recorded.
    placeById({});
    nest({group});
    EXPECT_EQ(exported.ids, QList<int>({1}));

    // A bitmap chosen by itself is nested through its outline.
    auto *alone = new BitmapShape;
    ASSERT_TRUE(alone->setImage(img, true, false, false));
    add(alone);
    // Numbering starts again at 1 for a new job. The group is not passed this time, so the single
    // id can only be the bitmap's.
    nest({alone});
    EXPECT_EQ(exported.ids, QList<int>({1}));
}

TEST_F(NestTest, FrameCarriesItsHoleAndThePartInside)
{
    // One shape: a 100 mm frame with a 60 mm hole; a separate part in the hole.
    PathPtr framePath = squarePath(0, 0, 100);
    PathPtr hole = squarePath(20, 20, 60);
    framePath->appendPath(*hole);
    PathShape *frame = add(std::move(framePath));
    PathShape *part = add(squarePath(40, 40, 10));
    placeById({{1, QStringLiteral("translate(10,5)")}});
    nest({frame, part});
    // Two shapes go in and one id comes out: neither the hole nor the part inside it is sent as an
    // outline of its own, so the service cannot place them apart from the frame.
    EXPECT_EQ(exported.ids, QList<int>({1}));
    // The default flip turns the SVG move (10, 5) into (10, -5).
    EXPECT_EQ(frame->transform, Matrix2::fromTranslation(Point2(10, -5)));
    EXPECT_EQ(part->transform, Matrix2::fromTranslation(Point2(10, -5)));
}

TEST_F(NestTest, TwoPartShapeTakesThePlacementAppliedLast)
{
    PathPtr both = squarePath(0, 0, 10);
    PathPtr second = squarePath(50, 0, 10);
    both->appendPath(*second);
    PathShape *shape = add(std::move(both));
    placeById({{1, QStringLiteral("translate(10,0)")}, {2, QStringLiteral("translate(0,10)")}});
    nest({shape});
    EXPECT_EQ(exported.ids, QList<int>({1, 2}));
    // The two parts share one transform, so the placements cannot both hold. That of id 2 wins:
    // (0, 10) turns into (0, -10) by the flip, and the (10, 0) of id 1 is not added to it.
    EXPECT_EQ(shape->transform, Matrix2::fromTranslation(Point2(0, -10)));
}

TEST_F(NestTest, GroupedShapesMoveInTheirParentsFrame)
{
    auto *group = new GroupShape;
    PathShape *member = squarePath(0, 0, 10).release();
    group->addChild(member, true);
    group->setTransform(Matrix2::fromTranslation(Point2(100, 0)));
    add(group);
    const QList<Point2> before = worldPoints(member);
    // The flip turns (7, -3) into the world move (7, 3). The group only translates, so the move is
    // the same in its frame.
    placeById({{1, QStringLiteral("translate(7,-3)")}});
    nest({group});
    const QList<Point2> after = worldPoints(member);
    for (qsizetype i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i], before[i] + Point2(7, 3));
    // The move goes to the member; if the group took it as well, the member would move twice.
    EXPECT_EQ(group->transform, Matrix2::fromTranslation(Point2(100, 0)));
}

TEST_F(NestTest, NestedGroupTransformsCombineInnermostFirst)
{
    NestJob job;
    QDomDocument doc;
    ASSERT_TRUE(bool(doc.setContent(QByteArrayLiteral(
        "<svg:svg xmlns:svg=\"http://www.w3.org/2000/svg\">"
        "<svg:g transform=\"translate(100,0)\"><g transform=\"scale(2)\">"
        "<path id=\"1\" transform=\"translate(1,0)\"/><rect id=\"2\"/><path/><path id=\"x\"/>"
        "</g></svg:g>"
        "<svg:path id=\"3\"/><path id=\"3\" transform=\"translate(0,5)\"/>"
        "</svg:svg>"))));
    // Called directly, with the identity as the outermost transform, so placements come out in SVG
    // space with no flip in them.
    readNestedSvg(job, doc.documentElement(), Matrix2());
    // The rect, the path without an id and the path whose id is not a number give no placement.
    // Elements count with and without the svg: prefix.
    EXPECT_EQ(job.placements.keys(), QList<int32_t>({1, 3}));
    // The path's own transform comes first: (0, 0) goes to (1, 0), scaled by 2 to (2, 0), then
    // moved to (102, 0). Likewise (1, 1) goes through (2, 1) and (4, 2) to (104, 2).
    EXPECT_EQ(job.placements.value(1).map(Point2(0, 0)), Point2(102, 0));
    EXPECT_EQ(job.placements.value(1).map(Point2(1, 1)), Point2(104, 2));
    // A later path with the same id replaces the earlier one.
    EXPECT_EQ(job.placements.value(3).map(Point2(0, 0)), Point2(0, 5));
}

TEST_F(NestTest, NoFileChosenLeavesDesignAndHistoryAlone)
{
    PathShape *a = add(squarePath(0, 0, 10));
    // The dialog then returns an empty list, as when the user cancels. That leaves no undo step,
    // unlike a chosen file without a match, which pushes an empty one.
    service = nullptr;
    nest({a});
    EXPECT_EQ(exported.ids, QList<int>({1})); // the export happened
    EXPECT_EQ(a->transform, Matrix2());
    EXPECT_EQ(undoCount(), 0);
}

// A home without a downloads folder (a minimal install) gets one, and the
// exchange goes ahead instead of ending without a word.
TEST_F(NestTest, AMissingDownloadsFolderIsMadeAndTheExchangeGoesAhead)
{
    PathShape *a = add(squarePath(0, 0, 10));
    // SetUp made this folder, so it has to be taken away for the command to make it anew.
    ASSERT_TRUE(QDir(downloads).removeRecursively());
    service = nullptr;
    nest({a});
    EXPECT_EQ(exported.ids, QList<int>({1}));
    EXPECT_TRUE(QDir(downloads).exists());
    EXPECT_FALSE(QFile::exists(nestFilePath()));
}

TEST_F(NestTest, ImportThatMatchesNothingPushesAnEmptyStep)
{
    PathShape *a = add(squarePath(0, 0, 10));
    // Only id 1 is exported and placeById writes exported ids only, so the file that comes back is
    // a readable svg with no path in it.
    placeById({{7, QStringLiteral("translate(10,0)")}});
    nest({a});
    EXPECT_EQ(a->transform, Matrix2());
    ASSERT_EQ(undoCount(), 1);
    EXPECT_EQ(history().undoName(), QStringLiteral("Nest Shapes"));
    // The cast relies on the step being the one nestShapes pushed; the assert on the count makes
    // sure that there is a head to look at.
    EXPECT_TRUE(static_cast<UndoSetShapeTransforms *>(history().undoList.head)->shapes.isEmpty());
}

// Files that do not read are said; readable ones with moves that are not
// finite move nothing.
TEST_F(NestTest, BadNestedFilesChangeNothing)
{
    PathShape *a = add(squarePath(0, 0, 10));
    // The factor 4 serves the last entry below: 3e38 still fits a float, whose limit is about
    // 3.4e38, but 4 times that is 1.2e39 and overflows.
    a->setTransform(Matrix2::fromScale(4.0f));
    const Matrix2 start = a->transform;
    const struct
    {
        QByteArray bytes;
        bool unreadable;
    } files[] = {
        {"this is not xml", true},
        {"", true},
        // A placement that is not finite would throw the shape to nowhere.
        {"<svg><path id=\"1\" transform=\"translate(nan,0)\"/></svg>", false},
        {"<svg><path id=\"1\" transform=\"scale(1e39)\"/></svg>", false},
        // Finite, but not once composed with the shape's transform.
        {"<svg><path id=\"1\" transform=\"scale(3e38)\"/></svg>", false},
    };
    // alerts[0] is the request to wait and alerts[1] the refusal. The size is tested first, so a
    // missing second alert gives false instead of an index out of range.
    const auto saidUnread = [this] {
        return alerts.size() == 2 && alerts[1].startsWith(QStringLiteral("Import Nested SVG|The nested file '"))
            && alerts[1].endsWith(QStringLiteral("\nNo shape was moved."));
    };
    for (const auto &f : files) {
        const QByteArray bytes = f.bytes;
        service = [bytes](const Exported &) { return bytes; };
        alerts.clear();
        nest({a});
        EXPECT_EQ(a->transform, start) << bytes.constData();
        // Compared in both directions: an unreadable file must be reported, and a readable one
        // must not be.
        EXPECT_EQ(saidUnread(), f.unreadable) << bytes.constData() << " " << alerts.join(" / ").toStdString();
    }
    // A chosen file that cannot be opened: the system's reason is given.
    NestWindowHooks hooks = nestWindowHooks();
    const QString missing = tmp.path() + QStringLiteral("/missing.svg");
    hooks.getFileNameExt = [missing](const QString &, const QString &, const QString &) {
        return QStringList{missing};
    };
    setNestWindowHooks(hooks);
    alerts.clear();
    nest({a});
    EXPECT_EQ(a->transform, start);
    ASSERT_TRUE(saidUnread()) << alerts.join(" / ").toStdString();
    EXPECT_TRUE(alerts[1].contains(QStringLiteral("'%1' could not be read: ").arg(missing)));
    // A line break straight after "read: " would mean that the system's reason came out empty.
    EXPECT_FALSE(alerts[1].contains(QStringLiteral("read: \n"))) << alerts[1].toStdString();
    // Only the readable files with non-finite moves pushed (empty) steps.
    EXPECT_EQ(undoCount(), 3);
}

// A nested file past what can be read: refused with a word, the design and
// the history as they were, the program still running.
TEST_F(NestTest, DeepNestedFilesAreRefusedBeforeTheyAreRead)
{
    PathShape *a = add(squarePath(0, 0, 10));
    const Matrix2 start = a->transform;
    service = [](const Exported &) {
        // A walk that recursed once per element could run out of stack at this depth, so the file
        // has to be turned away before its tree is walked.
        constexpr int kDepth = 100000;
        QByteArray svg = "<svg>";
        for (int i = 0; i < kDepth; ++i)
            svg += "<g transform=\"translate(1,0)\">";
        svg += "<path id=\"1\"/>";
        for (int i = 0; i < kDepth; ++i)
            svg += "</g>";
        return svg + "</svg>";
    };
    nest({a});
    EXPECT_EQ(a->transform, start);
    EXPECT_EQ(undoCount(), 0);
    ASSERT_EQ(alerts.size(), 2); // the wait for the service, then the refusal
    EXPECT_TRUE(alerts.last().startsWith(QStringLiteral("Import Nested SVG|The file nests its elements more than 512")))
        << alerts.last().toStdString();

    // At the bound the groups' moves add up, innermost first.
    service = [](const Exported &) {
        // 500 groups with the svg and the path around and inside them make 502 levels, still under
        // the limit of 512 named in the refusal.
        QByteArray svg = "<svg>";
        for (int i = 0; i < 500; ++i)
            svg += "<g transform=\"translate(1,0)\">";
        svg += "<path id=\"1\"/>";
        for (int i = 0; i < 500; ++i)
            svg += "</g>";
        return svg + "</svg>";
    };
    alerts.clear();
    const QList<Point2> before = worldPoints(a);
    nest({a});
    // Just the request to wait, so nothing was refused this time.
    EXPECT_EQ(alerts.size(), 1);
    const QList<Point2> after = worldPoints(a);
    ASSERT_EQ(after.size(), before.size());
    // 500 moves of (1, 0) add up to (500, 0), which the default flip leaves as it is.
    const Point2 moved = throughPlacement(before.first(), defaultFlip(), Matrix2::fromTranslation(Point2(500, 0)));
    EXPECT_NEAR(after.first().x, moved.x, 1e-3f);
    EXPECT_NEAR(after.first().y, moved.y, 1e-3f);
}

TEST_F(NestTest, ANestedFileLargerThanMemoryIsRefusedWithAWord)
{
    // 64 << 20 is 67108864 bytes, or 64 MiB. Where the call gives false, this process skips the
    // body.
    if (!memorylimit::inChildUnder(qint64(64) << 20))
        return;
    PathShape *a = add(squarePath(0, 0, 10));
    const Matrix2 start = a->transform;
    // About 16 MB of flat paths: their tree takes many times that.
    service = [](const Exported &) {
        QByteArray svg = "<svg>";
        // Ids start at 2, while a is exported as 1, so no path here is meant for it. The refusal
        // shows in the alert and in the undo list, since a file that was read would have pushed a
        // step, if an empty one.
        for (int i = 0; i < 400000; ++i)
            svg += "<path id=\"" + QByteArray::number(i + 2) + "\" transform=\"translate(1,0)\"/>";
        return svg + "</svg>";
    };
    nest({a});
    EXPECT_EQ(a->transform, start);
    EXPECT_EQ(undoCount(), 0);
    ASSERT_FALSE(alerts.isEmpty());
    EXPECT_TRUE(alerts.last().startsWith(QStringLiteral("Import Nested SVG|There is not enough memory")))
        << alerts.last().toStdString();
}

TEST_F(NestTest, ExternalEntitiesAreNotFetched)
{
    PathShape *a = add(squarePath(0, 0, 10));
    const QString outside = tmp.path() + QStringLiteral("/outside.xml");
    // If the entity were expanded, this path would match a's id and move it by (50, 0); an
    // unchanged transform shows that the content took no part.
    writeFile(outside, "<path id=\"1\" transform=\"translate(50,0)\"/>");
    const QByteArray nested = "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [<!ENTITY ext SYSTEM \"file://"
                              + outside.toUtf8() + "\">]>\n<svg>&ext;</svg>\n";
    service = [nested](const Exported &) { return nested; };
    nest({a});
    EXPECT_EQ(a->transform, Matrix2());
}

// Nothing to export ends the command without a word; an exchange file that
// cannot be written is said. Either way a stale file goes.
TEST_F(NestTest, AFailedExportEndsTheCommandAndRemovesAStaleFile)
{
    // Nothing to export: a group holding only a bitmap.
    auto *group = new GroupShape;
    auto *picture = new BitmapShape;
    QImage img(4, 4, QImage::Format_Grayscale8);
    img.fill(0);
    ASSERT_TRUE(picture->setImage(img, true, false, false));
    group->addChild(picture, true);
    add(group);
    writeFile(nestFilePath(), "left from an earlier run");
    placeById({});
    nest({group});
    EXPECT_TRUE(alerts.isEmpty());
    // The dialog hook fills this list, so an empty one shows that the command ended before asking
    // for a file.
    EXPECT_TRUE(dialog.isEmpty());
    EXPECT_EQ(undoCount(), 0);
    EXPECT_FALSE(QFile::exists(nestFilePath()));

    // A file stands where the downloads folder goes: the exchange file
    // cannot be written.
    PathShape *a = add(squarePath(0, 0, 10));
    ASSERT_TRUE(QDir(downloads).removeRecursively());
    // A plain file in the folder's place makes the write fail for every user, even one whom
    // permission bits would not stop.
    writeFile(downloads, "not a folder");
    exported.ids.clear();
    nest({a});
    // The single alert is the failure itself; the request to wait for the service was not shown.
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].startsWith(QStringLiteral("Nest Shapes|The file for the nesting service could not be "
                                                    "written: %1\nNo shape was moved.\n\n")
                                         .arg(nestFilePath())))
        << alerts[0].toStdString();
    EXPECT_GT(alerts[0].size(), alerts[0].indexOf(QStringLiteral("\n\n")) + 2); // the system's reason
    alerts.clear();
    EXPECT_TRUE(exported.ids.isEmpty());
    EXPECT_EQ(undoCount(), 0);
    ASSERT_TRUE(QFile::remove(downloads));

    // No translator installed: the export fails.
    ASSERT_TRUE(QDir().mkpath(downloads));
    // The translator is shared by the whole process, so a copy is kept and put back right after
    // the call, before the checks. Without one the command ends silently, unlike a failed write.
    const NestTranslator saved = nestTranslator();
    setNestTranslator({});
    nest({a});
    setNestTranslator(saved);
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(undoCount(), 0);
}

// The exchange file under a file-size cap (a full disk): one byte too few and
// a few hundred bytes. The command ends before the service page with a word,
// the design as it was and nothing left in the downloads folder; its own
// stale exchange file goes as on every end.
TEST_F(NestTest, AnExchangeFileThatDoesNotFitIsSaidAndLeavesNothing)
{
    // Six outlines make the exchange file longer than 301 bytes, so that both caps below cut it
    // short.
    QList<Shape *> shapes;
    for (int i = 0; i < 6; ++i)
        shapes.append(add(squarePath(float(i * 20), 0, 10)));
    service = nullptr;
    qint64 size = 0;
    NestWindowHooks hooks = nestWindowHooks();
    const auto pick = hooks.getFileNameExt;
    // The first run only measures. The size has to be taken inside the dialog, while the exchange
    // file exists. The function holds references to locals of this test, so it must not be called
    // after the body ends; TearDown clears it.
    hooks.getFileNameExt = [&](const QString &title, const QString &folder, const QString &filter) {
        size = QFileInfo(nestFilePath()).size();
        return pick(title, folder, filter);
    };
    setNestWindowHooks(hooks);
    nest(shapes);
    ASSERT_GT(size, 301);

    // No file was chosen in the first run, so the shapes are unmoved and the export should have
    // the same size again. The first cap then fails on the very last byte, the second early on.
    for (const rlim_t cap : {rlim_t(size - 1), rlim_t(300)}) {
        SCOPED_TRACE(cap);
        writeFile(nestFilePath(), "left from an earlier run");
        alerts.clear();
        opened.clear();
        dialog.clear();
        {
            // The block confines the cap to the nest call, so the stale file of the next pass is
            // written without it.
            FileSizeLimit limit(cap);
            ASSERT_TRUE(limit.active());
            nest(shapes);
        }
        EXPECT_TRUE(dialog.isEmpty());
        EXPECT_TRUE(opened.isEmpty());
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_TRUE(alerts[0].startsWith(QStringLiteral("Nest Shapes|The file for the nesting service could not be "
                                                        "written: ")))
            << alerts[0].toStdString();
        EXPECT_EQ(undoCount(), 0);
        for (Shape *s : std::as_const(shapes))
            EXPECT_EQ(s->transform, Matrix2());
        // Hidden entries are listed too, so a half-written temporary file under a dot name would
        // be found.
        EXPECT_EQ(QDir(downloads).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
}

