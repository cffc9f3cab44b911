// File > Import and File > Export on the real window, the import road every
// other caller shares (projects, pictures, refused and empty files, a
// crashing importer, the centring and grouping switches), the update
// check's entry and the internet probe against a loopback server.

#include "projectskit.h"
#include "support/fakeprogressdialogs.h"
#include "support/memorylimit.h"
#include "tests/model/shapes/picturefixtures.h"

#include "app/core/onlineaddresses.h"
#include "app/core/settingsfolders.h"
#include "fakes/http/fakehttpserver.h"
#include "geometry/raster/rasterscanner.h"
#include "io/importfilters.h"
#include "io/translator.h"
#include "io/translatordescriptor.h"
#include "model/document/appprefs.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/groupshape.h"
#include "model/undo/undomanager.h"
#include "ui/canvas/editwindow.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/dialogs/filedialogs.h"
#include "ui/help/checkforupdatesdialog.h"
#include "ui/help/core_docs.h"
#include "ui/machine/keyboardmodifiers.h"

#include "ui_mainwindow.h"

#include <QFile>
#include <QIODevice>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <stdexcept>

namespace {

// The view box maps 100 units to 100 mm, so one unit is one millimetre and the rectangle arrives
// 30 mm wide and 20 mm high. The tests measure these sizes to tell that nothing was scaled.
const QByteArray kSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" "
                        "viewBox=\"0 0 100 100\"><rect x=\"10\" y=\"10\" width=\"30\" height=\"20\"/></svg>";

// The file dialogs answer with `answers` (empty: cancelled) and the filter
// `chooseFilter` when it is not negative; every request is kept.
struct ScriptedFiles
{
    ScriptedFiles()
    {
        // The handler captures `this` and reads the members at the time of the call, so a test may
        // change `answers` or `chooseFilter` between two triggers.
        setFileDialogHandler([this](const FileDialogRequest &request, int &filterIndex) {
            asked.append(request);
            // With a negative choice the index stays as the window proposed it, like a user who
            // leaves the filter alone.
            if (chooseFilter >= 0)
                filterIndex = chooseFilter;
            return answers;
        });
    }
    // Removes the handler, which would otherwise point at a dead object. Copying is deleted for
    // the same reason: the handler knows only the first object, and a copy's destructor would
    // remove it too early.
    ~ScriptedFiles() { setFileDialogHandler({}); }
    ScriptedFiles(const ScriptedFiles &) = delete;
    ScriptedFiles &operator=(const ScriptedFiles &) = delete;

    QStringList answers;
    int chooseFilter = -1;
    QList<FileDialogRequest> asked;
};

// A format of the test's own in the registry while it lives.
struct ScopedFormat
{
    ScopedFormat(const QString &extension, bool importable, bool exportable, TranslatorDescriptor::Factory factory)
        : descriptor(QStringLiteral("Test ") + extension, {extension}, importable, exportable, factory)
    {
    }
    // The registry refers to the descriptor by address. The destructor's body runs before the
    // member is destroyed, so the entry is gone while the address is still valid.
    ~ScopedFormat() { TranslatorDescriptor::registry().remove(&descriptor); }
    TranslatorDescriptor descriptor;
};

// Stands for a reader that breaks halfway: the exception leaves importFile(), and the window has
// to catch it.
class ThrowingTranslator : public Translator
{
public:
    QString name() const override { return QStringLiteral("throwing"); }
    Shape *importFile(const char *, qint64) override { throw std::runtime_error("broken reader"); }
};

// Writes a few bytes, then fails, as a writer running out of disk does.
class FailingWriter : public Translator
{
public:
    QString name() const override { return QStringLiteral("failing"); }
    bool exportFile(QList<Shape *> &, QIODevice *device) override
    {
        // The bytes go out before the failure on purpose. Had the export opened the user's file
        // itself for writing, its old content would be lost by now.
        device->write("partial");
        return false;
    }
};

// Begins with the first shape's box and not with a default Rect2, so nothing but the shapes enters
// the union. An empty list gives the default box.
Rect2 unionBounds(const QList<Shape *> &shapes)
{
    Rect2 box = shapes.isEmpty() ? Rect2() : shapes.first()->bounds();
    for (Shape *s : shapes)
        box.unite(s->bounds());
    return box;
}

Point2 centreOf(const Rect2 &box)
{
    // Anchors run from 0 to 2 on each axis, so 1, 1 is the middle.
    return box.anchorPoint(1, 1);
}

// Each test starts with an empty project, no undo steps and known import switches. The helpers
// read the document through appState() each time instead of keeping a pointer, because
// newProject() or opening a file may change it.
class FileActions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        runFirstShowChecks(window);
        fresh();
        // The reader looks at `held` when it is asked, so a test presses Shift by assigning to
        // that member.
        setKeyboardModifiersReader([this] { return held; });
        // The three switches decide where imported shapes go and what is selected afterwards. They
        // are set here so that no test depends on what an earlier one left; a test that needs
        // another value changes it itself.
        prefs().groupImportedShapes = false;
        prefs().selectImportedShapes = true;
        prefs().centerImportedShapes = false;
    }
    void TearDown() override
    {
        // The reader captured this fixture, so it is taken out before the fixture ends.
        setKeyboardModifiersReader({});
        window.setSelectionAndNotify({});
        appState().undoManager->clear();
    }

    AppPrefs &prefs() { return *appState().prefs; }
    // A new empty project; what pointed into the old one goes first.
    void fresh()
    {
        window.setSelectionAndNotify({});
        appState().undoManager->clear();
        window.newProject();
    }
    ProjectDocument *doc() const { return appState().document; }
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        writeTestFile(path, bytes);
        return path;
    }
    // A 4 x 2 grey picture, dark only in its top-left pixel.
    QString picture(const QString &name)
    {
        // With a single dark corner in a picture that is not square, a flip on either axis or a
        // quarter turn moves the dark pixel or changes the size.
        QImage image(4, 2, QImage::Format_Grayscale8);
        image.fill(255);
        image.setPixel(0, 0, 0);
        const QString path = dir.filePath(name);
        // The format is named here, so the content is PNG whatever the capitals or the suffix in
        // `name`.
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    // Takes the window's messages and joins each one's number and text, as in "0:Nothing
    // imported". Taking empties the list, so calling this and dropping the result is the way to
    // start from nothing.
    QStringList messages()
    {
        QStringList texts;
        for (const auto &m : window.takeProtocolMessages())
            texts << QString::number(m.second) + QLatin1Char(':') + m.first;
        return texts;
    }

    ProjectDocumentsFolder documents;
    WindowFixture fixture;
    MainWindow &window = *fixture.window;
    QTemporaryDir dir;
    Qt::KeyboardModifiers held = Qt::NoModifier;
};

} // namespace

TEST_F(FileActions, ImportPutsEachChosenFileAtTheViewCentreAsOneUndoStepEach)
{
    const QString a = file("a.svg", kSvg);
    const QString b = file("b.SVG", kSvg); // capitals find the SVG format too
    prefs().lastImportPath = dir.filePath("earlier");
    // Away from the origin and different on both axes, so that a shape left alone or a swapped x
    // and y cannot pass.
    window.canvas()->viewCenter = Point2(120.0f, 80.0f);
    ScriptedFiles files;
    files.answers = {a, b};

    window.ui->actionImport->trigger();
    // One dialog serves both files; the two undo steps come from the two answers.
    ASSERT_EQ(files.asked.size(), 1);
    const FileDialogRequest &asked = files.asked[0];
    EXPECT_EQ(asked.caption, "Import a file");
    EXPECT_EQ(asked.mode, int(FileDialogOpenFiles));
    EXPECT_EQ(asked.filters, importFileFilters());
    EXPECT_TRUE(asked.filters.value(asked.filterIndex).startsWith("All supported ("));
    EXPECT_EQ(asked.startFolder, dir.filePath("earlier"));
    // The remembered folder moves from "earlier" to the one the chosen files are in.
    EXPECT_EQ(prefs().lastImportPath, dir.path());

    // Two steps, the last one b's; each leaves its shapes selected at the
    // view centre.
    UndoManager &undo = *appState().undoManager;
    EXPECT_EQ(undoDepth(), 2);
    EXPECT_EQ(undo.undoName(), "Import b");
    const QList<Shape *> second = window.selection().shapes;
    ASSERT_FALSE(second.isEmpty());
    const Rect2 box = unionBounds(second);
    EXPECT_NEAR(centreOf(box).x, 120.0f, 0.01f);
    EXPECT_NEAR(centreOf(box).y, 80.0f, 0.01f);
    EXPECT_NEAR(box.width, 30.0f, 0.01f);
    EXPECT_NEAR(box.height, 20.0f, 0.01f);
    const int both = doc()->shapeCount();
    undo.undo();
    // Both files have the same content and so add the same number of shapes. Undoing b's step must
    // leave exactly half, which are a's.
    EXPECT_EQ(doc()->shapeCount(), both / 2);
    EXPECT_EQ(undo.undoName(), "Import a");

    // Cancelled: nothing, and the folder stays.
    files.answers.clear();
    prefs().lastImportPath = dir.filePath("kept");
    window.ui->actionImport->trigger();
    EXPECT_EQ(prefs().lastImportPath, dir.filePath("kept"));
    EXPECT_EQ(doc()->shapeCount(), both / 2);

    // Shift held: the shapes stay where the file put them.
    held = Qt::ShiftModifier;
    files.answers = {a};
    // Emptied first, so the box measured below cannot include the shapes of the earlier import.
    window.setSelectionAndNotify({});
    window.ui->actionImport->trigger();
    const Rect2 unmoved = unionBounds(window.selection().shapes);
    // Says only that the shapes were not centred: the distances on both axes together exceed 1 mm.
    // The unchanged width shows they are the right ones.
    EXPECT_GT(std::abs(centreOf(unmoved).x - 120.0f) + std::abs(centreOf(unmoved).y - 80.0f), 1.0f);
    EXPECT_NEAR(unmoved.width, 30.0f, 0.01f);
}

TEST_F(FileActions, CentringOnTheBedHoldsForEveryCallerAndGroupingKeepsALoneChildInPlace)
{
    const QString a = file("a.svg", kSvg);
    // The bed's centre is 400 / 2 = 200 and 300 / 2 = 150. Both the caller's point (5, 5) and the
    // view centre (20, 30) further down have to give way to it.
    appState().workspace.bedSize = Point2(400.0f, 300.0f);
    prefs().centerImportedShapes = true;
    // The command channel's call: quiet, at some point of its own.
    ASSERT_TRUE(window.importFile(a, Point2(5.0f, 5.0f), true, true));
    const Point2 c = centreOf(unionBounds(window.selection().shapes));
    EXPECT_NEAR(c.x, 200.0f, 0.01f);
    EXPECT_NEAR(c.y, 150.0f, 0.01f);
    // File > Import too goes to the bed's centre, not the view's.
    fresh();
    window.canvas()->viewCenter = Point2(20.0f, 30.0f);
    {
        // The block ends the scripted dialog right after the import, as the rest of the test calls
        // the window directly.
        ScriptedFiles files;
        files.answers = {a};
        window.ui->actionImport->trigger();
    }
    const Point2 viaMenu = centreOf(unionBounds(window.selection().shapes));
    EXPECT_NEAR(viaMenu.x, 200.0f, 0.01f);
    EXPECT_NEAR(viaMenu.y, 150.0f, 0.01f);
    EXPECT_EQ(undoDepth(), 1);
    prefs().centerImportedShapes = false;

    // Quiet and not centred: where the file put it; the single-child group
    // arrives as its child alone, on the same spot.
    fresh();
    ASSERT_TRUE(window.importFile(a, Point2(), false, true));
    // Measured without grouping as the reference for the grouped import. It is a plain box and no
    // pointer, so it outlives the fresh project that follows.
    const Rect2 asFiled = unionBounds(doc()->topLevelShapes());
    fresh();
    prefs().groupImportedShapes = true;
    ASSERT_TRUE(window.importFile(a, Point2(), true, true));
    const QList<Shape *> top = doc()->topLevelShapes();
    // A group of one would also be a single top-level shape, so the type is checked as well. The
    // null parent shows that the child does not still refer to the group it was taken from.
    ASSERT_EQ(top.size(), 1);
    EXPECT_NE(top[0]->type(), ShapeType::Group);
    EXPECT_EQ(top[0]->parent, nullptr);
    const Rect2 child = top[0]->bounds();
    EXPECT_NEAR(child.x, asFiled.x, 0.01f);
    EXPECT_NEAR(child.y, asFiled.y, 0.01f);
    EXPECT_NEAR(child.width, asFiled.width, 0.01f);
    EXPECT_EQ(window.selection().shapes, top);

    // Opened as a project, a drawing lands on the work area's centre.
    prefs().groupImportedShapes = false;
    // The work area is given another size than the bed, so the centre (150, 100) cannot be
    // mistaken for the bed's (200, 150).
    appState().workspace.activeSize = Point2(300.0f, 200.0f);
    ProjectBoxes boxes;
    // The project still holds the last import, so opening another file asks about saving; the
    // number picks the button.
    boxes.answers["Save Project?"] = 1; // Discard
    window.loadProjectFile(a, false, false, false);
    const Point2 opened = centreOf(unionBounds(doc()->topLevelShapes()));
    EXPECT_NEAR(opened.x, 150.0f, 0.01f);
    EXPECT_NEAR(opened.y, 100.0f, 0.01f);
}

TEST_F(FileActions, AProjectFileIntoAnEmptyProjectAsksFirst)
{
    // A project of two squares.
    addToDocument({squareAt(0, 0), squareAt(20, 0)});
    const QString project = dir.filePath("parts.vtrn2");
    ASSERT_TRUE(doc()->saveToFile(project, 1, QString()));

    // The box is asked for only when the project is empty and the call is not quiet. The "has
    // shapes" row goes from 1 to 1 + 2 = 3 shapes, and the answer 2 in the rows without a box
    // would show up as a cancelled import if it were used.
    struct Case
    {
        const char *road;
        bool withShapes;
        bool quiet;
        int answer; // 0 Open, 1 Import, 2 Cancel
        bool asks;
        int shapesAfter;
        bool opened;
    };
    const Case cases[] = {
        {"cancel", false, false, 2, true, 0, false},  {"import", false, false, 1, true, 2, false},
        {"open", false, false, 0, true, 2, true},     {"has shapes", true, false, 2, false, 3, false},
        {"quiet", false, true, 2, false, 2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.road);
        fresh();
        if (c.withShapes)
            addToDocument({squareAt(100, 100)});
        // Made anew for each case, so the count of boxes starts at 0.
        ProjectBoxes boxes;
        boxes.answers["Import Vantor Project?"] = c.answer;
        // True even for the cancelled case: a user's refusal is not reported as a failed import.
        EXPECT_TRUE(window.importFile(project, Point2(50.0f, 50.0f), true, c.quiet));
        ASSERT_EQ(boxes.asked.size(), c.asks ? 1 : 0);
        if (c.asks) {
            EXPECT_EQ(boxes.asked[0].text,
                      "You are about to import the vectors from another Vantor project into your\nempty project. "
                      "This will lose the cut settings and import ONLY the shapes.\nDid you mean to 'Open' the "
                      "project file instead?");
            EXPECT_EQ(boxes.asked[0].captions, QStringList({"&Open", "&Import", "&Cancel"}));
        }
        EXPECT_EQ(doc()->shapeCount(), c.shapesAfter);
        // Only an opened project takes over the file's path; imported shapes leave the project
        // without it.
        EXPECT_EQ(doc()->filePath == project, c.opened);
    }
}

TEST_F(FileActions, PicturesBecomeBitmapsOnTheImageLayerAndBadFilesSayWhy)
{
    // Drops what the window said while it was set up, so the exact comparisons below see the
    // imports alone.
    window.takeProtocolMessages();
    const QString png = picture("logo.PNG");
    ASSERT_TRUE(window.importFile(png, Point2(60.0f, 40.0f), true, false));
    const QList<Shape *> top = doc()->topLevelShapes();
    ASSERT_EQ(top.size(), 1);
    ASSERT_EQ(top[0]->type(), ShapeType::Bitmap);
    // The flag asks for the image layer, since a picture must not land on the layer meant for
    // vectors.
    EXPECT_EQ(top[0]->layer, defaultCutSettingForCurrentLayer(true));
    EXPECT_NEAR(centreOf(top[0]->bounds()).x, 60.0f, 0.01f);
    EXPECT_NEAR(centreOf(top[0]->bounds()).y, 40.0f, 0.01f);

    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *title;  // empty: no box
        QString text;
        const char *message;
    };
    const QString unknown = dir.filePath("notes.xyz");
    const Case cases[] = {
        {"bad.png", "not a picture", "Open failed", "Unable to open image 'bad.png', file is possibly corrupt", ""},
        {"notes.xyz", "text", "Open failed", "Vantor doesn't recognize the extension xyz\nin filename: " + unknown, ""},
        // Nothing to map, and an importer that finds nothing: a message only.
        {"empty.svg", QByteArray(), "", QString(), "0:Nothing imported"},
        {"blank.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", "", QString(), "0:Nothing imported"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(c.name, c.bytes);
        ProjectBoxes boxes;
        EXPECT_FALSE(window.importFile(path, Point2(), true, false));
        // `*c.title` looks at the first character, which is the terminating zero for an empty
        // title, so those rows expect no box.
        ASSERT_EQ(boxes.asked.size(), *c.title ? 1 : 0);
        if (*c.title) {
            EXPECT_EQ(boxes.asked[0].title, c.title);
            EXPECT_EQ(boxes.asked[0].text, c.text);
        }
        // The rows with a box expect no message either: a refusal is told in one place, not in
        // two.
        EXPECT_EQ(messages(), *c.message ? QStringList{c.message} : QStringList());
        // The one shape is the good picture from the start of the test, so no refused file added
        // anything.
        EXPECT_EQ(doc()->shapeCount(), 1);
    }

    // A broken picture above 100,000,000 bytes may be too large (sparse:
    // the disk holds none of it).
    {
        const QString huge = dir.filePath("huge.png");
        QFile out(huge);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // One byte above the limit named in the comment. The file is only stretched and never
        // filled, so it is no valid picture, and its size alone changes the wording of the box.
        ASSERT_TRUE(out.resize(100000001));
        out.close();
        ProjectBoxes boxes;
        EXPECT_FALSE(window.importFile(huge, Point2(), true, false));
        ASSERT_EQ(boxes.titles(), QStringList{"Open failed"});
        EXPECT_EQ(boxes.asked[0].text, "Unable to open image 'huge.png', file is possibly too large or corrupt");
        QFile::remove(huge);
    }

    // A good file says how long it took.
    ASSERT_TRUE(window.importFile(file("ok.svg", kSvg), Point2(), true, false));
    // Exactly one message also proves that the oversized picture before it left none. The time
    // varies from run to run, so only the text around it is compared.
    const QStringList said = messages();
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].startsWith("0:File imported in ") && said[0].endsWith(" milliseconds")) << said[0].toStdString();
}

// File › Import of pictures made by hand that cost far more than their
// bytes (a 64-byte run-length bitmap of 524 288 x 2 pixels, whose display
// image the toolkit cannot scale, and a progressive JPEG of 100 000 scans):
// each is refused as a picture that does not open, nothing is added, and
// the next picture imports.
TEST_F(FileActions, PicturesThatCostMoreThanTheirBytesDoNotOpenAndTheWindowGoesOn)
{
    // 524288 * 2 is 1 048 576 pixels, to be unpacked from 64 bytes.
    const QString wide = file("wide.bmp", picturefixtures::rleBmpFile(524288, 2, 8));
    const QString scans = file("scans.jpg", picturefixtures::progressiveJpeg(2896, 100000));
    ScriptedFiles files;
    // Both files go through one trigger, so the second box shows that the first refusal did not
    // end the round.
    files.answers = {wide, scans};
    ProjectBoxes boxes;
    window.ui->actionImport->trigger();
    EXPECT_EQ(boxes.titles(), (QStringList{"Open failed", "Open failed"}));
    // value() gives an empty entry when a box is missing, where an index would run past the end;
    // the check of the titles above does not stop the test.
    EXPECT_EQ(boxes.asked.value(0).text, "Unable to open image 'wide.bmp', file is possibly corrupt");
    EXPECT_EQ(boxes.asked.value(1).text, "Unable to open image 'scans.jpg', file is possibly corrupt");
    EXPECT_EQ(doc()->shapeCount(), 0);
    EXPECT_EQ(undoDepth(), 0);

    files.answers = {picture("next.png")};
    window.ui->actionImport->trigger();
    ASSERT_EQ(doc()->shapeCount(), 1);
    EXPECT_EQ(doc()->topLevelShapes().value(0)->type(), ShapeType::Bitmap);
}

TEST_F(FileActions, AnImporterThatThrowsLeavesTheProjectAsItWas)
{
    // The cast makes the lambda return the base pointer that the factory type calls for.
    ScopedFormat boom(QStringLiteral("vtboom"), true, false, [] { return static_cast<Translator *>(new ThrowingTranslator); });
    // The square is there so that "as it was" can be told from "emptied".
    addToDocument({squareAt(0, 0)});
    ProjectBoxes boxes;
    EXPECT_FALSE(window.importFile(file("x.vtboom", "anything"), Point2(), true, false));
    ASSERT_EQ(boxes.titles(), QStringList{"Import Crash"});
    EXPECT_EQ(boxes.asked[0].text, "The import failed spectacularly.\nThe crash has been averted, but we recommend "
                                   "that you save and restart Vantor.");
    EXPECT_EQ(doc()->shapeCount(), 1);
    // addToDocument() records no step of its own, so a depth of 0 means the failed import left
    // nothing to undo.
    EXPECT_EQ(undoDepth(), 0);
}

// A plot of one pen-down line through 1 000 000 points, 6 MB of text, is
// within what an import may hold but past the 32 MB the import may take
// here: the one import door says so, the project is as it was, and the next
// import works.
TEST_F(FileActions, AnImportThatOutgrowsMemoryEndsWithABoxAndTheProjectAsItWas)
{
    // The rest of the test runs only where this call returns true, which is under the limit of 32
    // * 1 048 576 bytes. The cast to 64 bits comes before the shift.
    if (!memorylimit::inChildUnder(qint64(32) << 20))
        return;
    QByteArray plot = "IN;PU0,0;";
    for (int c = 0; c < 10000; ++c) {
        plot += "PD";
        // Both coordinates run from 10 to 99, so a point takes two digits, a comma, two digits and
        // a comma: 6 bytes. 10 000 commands of 100 points make the 6 MB.
        for (int i = 0; i < 100; ++i)
            plot += QByteArray::number(10 + i % 90) + ',' + QByteArray::number(10 + c % 90) + ',';
        plot += ";\n";
    }
    addToDocument({squareAt(0, 0)});
    ScriptedFiles files;
    files.answers = {file("line.plt", plot)};
    ProjectBoxes boxes;
    window.ui->actionImport->trigger();
    ASSERT_EQ(boxes.titles(), QStringList{"Out of memory error"});
    EXPECT_EQ(boxes.asked[0].text, "There is not enough memory to import 'line.plt'.");
    EXPECT_EQ(doc()->shapeCount(), 1);
    EXPECT_EQ(undoDepth(), 0);

    files.answers = {file("small.svg", kSvg)};
    window.ui->actionImport->trigger();
    // Still the one box from before: the small drawing imported without complaint, which shows
    // that the memory of the failed import was given back.
    EXPECT_EQ(boxes.asked.size(), 1);
    EXPECT_EQ(doc()->shapeCount(), 2);
    EXPECT_EQ(undoDepth(), 1);
}

// A large drawing imports under a dialog with Cancel; a cancel leaves the
// project as it was and says nothing was imported.
TEST_F(FileActions, ACancelledDrawingImportLeavesTheProjectAsItWas)
{
    QByteArray drawing = "<svg xmlns='http://www.w3.org/2000/svg' width='100mm' height='100mm' viewBox='0 0 100 100'>";
    // 3000 squares on a grid of 100 columns and 30 rows; the last one, k = 2999, sits at x 99 and
    // y 29. At half a unit wide they do not touch.
    for (int k = 0; k < 3000; ++k)
        drawing += "<rect x='" + QByteArray::number(k % 100) + "' y='" + QByteArray::number(k / 100) +
                   "' width='0.5' height='0.5'/>";
    drawing += "</svg>";
    const QString path = file("many.svg", drawing);
    addToDocument({squareAt(0, 0)});
    // Empties the message list, so the "Nothing imported" checked below is this import's own.
    messages();
    {
        FakeProgressDialogs dialogs(700);
        ProjectBoxes boxes;
        EXPECT_FALSE(window.importFile(path, Point2(), true, false));
        // A cancel is the user's own wish, so it brings a message but no box.
        EXPECT_TRUE(boxes.titles().isEmpty());
        ASSERT_EQ(dialogs.dialogs.size(), 1u);
        EXPECT_TRUE(dialogs.dialogs.front().cancelButton);
    }
    EXPECT_EQ(doc()->shapeCount(), 1);
    EXPECT_EQ(undoDepth(), 0);
    EXPECT_EQ(messages(), QStringList{"0:Nothing imported"});
    {
        FakeProgressDialogs dialogs;
        ASSERT_TRUE(window.importFile(path, Point2(), true, false));
    }
    // All 3000 shapes come in as a single step, so one undo removes the whole drawing.
    EXPECT_EQ(undoDepth(), 1);
}

TEST_F(FileActions, ExportWritesTheProjectOrTheSelectionAndTheFileReadsBack)
{
    // Together the squares span x 0 to 40 + 20 = 60 and are 20 high, while the small one alone is
    // 10 wide. The width read back therefore tells which shapes were written.
    PathShape *small = squareAt(0, 0, 10);
    PathShape *large = squareAt(40, 0, 20);
    addToDocument({small, large});
    ScriptedFiles files;
    files.answers = {dir.filePath("all")}; // no suffix: the filter's is added
    // Index 2 is the SVG filter, so "all" must become "all.svg", the name that is read back below.
    files.chooseFilter = 2;

    window.ui->actionExport->trigger();
    ASSERT_EQ(files.asked.size(), 1);
    EXPECT_EQ(files.asked[0].caption, "Export project vectors to file");
    EXPECT_EQ(files.asked[0].mode, int(FileDialogSaveFile));
    EXPECT_EQ(files.asked[0].filters,
              QStringList({"Illustrator Files (*.ai)", "AutoCAD DXF Files (*.dxf)", "SVG Files (*.svg)"}));
    EXPECT_EQ(files.asked[0].filterIndex, -1); // no earlier choice
    EXPECT_EQ(files.asked[0].startFolder, defaultDocumentsFolder());
    EXPECT_EQ(prefs().lastExportType, "SVG Files (*.svg)");
    EXPECT_EQ(prefs().lastExportPath, dir.path());

    // Reads the file with the program's own SVG importer. The bytes and the translator end with
    // the lambda, and the returned shape belongs to the caller, who needs neither of them any
    // more.
    const auto readBack = [](const QString &path) {
        QFile in(path);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray bytes = in.readAll();
        std::unique_ptr<Translator> svg(TranslatorDescriptor::createFor("svg", TranslatorDescriptor::Import));
        return std::unique_ptr<Shape>(svg->importFile(bytes.constData(), bytes.size()));
    };
    std::unique_ptr<Shape> all = readBack(dir.filePath("all.svg"));
    ASSERT_NE(all, nullptr);
    EXPECT_NEAR(all->bounds().width, 60.0f, 0.01f);
    EXPECT_NEAR(all->bounds().height, 20.0f, 0.01f);

    // The selection alone, under the remembered filter.
    window.setSelectionAndNotify({small});
    // Leaves the index as proposed, so the export runs with the filter remembered from the first
    // round and not with one picked here.
    files.chooseFilter = -1;
    files.answers = {dir.filePath("one.svg")};
    window.ui->actionExport->trigger();
    ASSERT_EQ(files.asked.size(), 2);
    EXPECT_EQ(files.asked[1].caption, "Export selected vectors to file");
    EXPECT_EQ(files.asked[1].filterIndex, 2);
    EXPECT_EQ(files.asked[1].startFolder, dir.path());
    std::unique_ptr<Shape> one = readBack(dir.filePath("one.svg"));
    ASSERT_NE(one, nullptr);
    EXPECT_NEAR(one->bounds().width, 10.0f, 0.01f);

    // Cancelled: the remembered choices stay.
    files.answers.clear();
    // The dialog reports another filter, Illustrator, although it is cancelled. The remembered
    // type must come from completed exports alone.
    files.chooseFilter = 0;
    window.ui->actionExport->trigger();
    EXPECT_EQ(prefs().lastExportType, "SVG Files (*.svg)");
}

TEST_F(FileActions, AFailedExportSaysSoAndLeavesTheOldFileWhole)
{
    ScopedFormat failing(QStringLiteral("vtfail"), false, true, [] { return static_cast<Translator *>(new FailingWriter); });
    addToDocument({squareAt(0, 0)});
    // The target exists beforehand, because the test is about what a failed export does to a file
    // already there.
    const QString target = file("kept.vtfail", "the old content");
    ScriptedFiles files;
    files.answers = {target};
    ProjectBoxes boxes;
    window.ui->actionExport->trigger();
    ASSERT_EQ(boxes.titles(), QStringList{"Save failed"});
    // The file was made; its writer refused, which gives no system reason.
    EXPECT_EQ(boxes.asked[0].text, "Vantor encountered an error when saving '" + target + "'");
    EXPECT_EQ(readTestFile(target), QByteArray("the old content"));
    // The writer had put out some bytes before it failed, so this also shows that no half-written
    // file stays beside the old one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.vtfail"});
}

TEST_F(FileActions, ALoneBitmapAlsoExportsAsAPictureTheRightWayRound)
{
    ASSERT_TRUE(window.importFile(picture("in.png"), Point2(50.0f, 50.0f), true, false));
    // With nothing selected the whole project is exported, and it holds just the one picture; that
    // is enough for the picture filters to be offered.
    window.setSelectionAndNotify({});
    ScriptedFiles files;
    struct Case
    {
        const char *name;
        int filter;
        bool mirrorX;
        QPoint dark;
    };
    // The picture filters follow the three vector ones, so 3 is PNG and 5 is BMP. Mirrored in x,
    // the dark pixel of a picture 4 wide moves from column 0 to column 3.
    const Case cases[] = {{"plain.png", 3, false, QPoint(0, 0)},
                          {"plain.bmp", 5, false, QPoint(0, 0)},
                          {"PHOTO.PNG", 3, false, QPoint(0, 0)},
                          {"mirrored.png", 3, true, QPoint(3, 0)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prefs().mirrorX = c.mirrorX;
        files.answers = {dir.filePath(c.name)};
        files.chooseFilter = c.filter;
        window.ui->actionExport->trigger();
        EXPECT_EQ(files.asked.last().filters.mid(3),
                  QStringList({"PNG file (*.png)", "JPG file (*.jpg)", "BMP file (*.bmp)"}));
        const QImage back(dir.filePath(c.name));
        // Has to hold before the loop, which reads pixels by fixed coordinates.
        ASSERT_EQ(back.size(), QSize(4, 2));
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(qGray(back.pixel(x, y)) < 128, QPoint(x, y) == c.dark) << x << "," << y;
        }
    }
    // SetUp does not reset this switch, so the test puts it back itself.
    prefs().mirrorX = false;

    // A picture suffix for anything but a bitmap, and a suffix no format
    // writes, write nothing and say why.
    PathShape *square = squareAt(0, 0);
    addToDocument({square});
    window.setSelectionAndNotify({square});
    // Here the typed suffix decides, not the filter. The suffix is matched whatever its capitals,
    // so "Jpg" gets the JPG message.
    const struct
    {
        const char *name;
        const char *why;
    } refused[] = {
        {"vector.png", "only a single image can be exported as a PNG file."},
        {"vector.Jpg", "only a single image can be exported as a JPG file."},
        {"vector.xyz", "Vantor cannot export files of the type xyz."},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.name);
        files.answers = {dir.filePath(r.name)};
        files.chooseFilter = -1;
        ProjectBoxes boxes;
        window.ui->actionExport->trigger();
        // The refusal comes before any file is made, so not even an empty one is left behind.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(r.name)));
        ASSERT_EQ(boxes.titles(), QStringList{"Nothing exported"});
        EXPECT_EQ(boxes.asked[0].text, "Nothing was written to '" + dir.filePath(r.name) + "': " + r.why);
    }
}

TEST_F(FileActions, ReplaceImagePicksThroughTheImagePicker)
{
    prefs().lastImportPath = dir.filePath("pictures");
    ScriptedFiles files;
    // The file is never written: the picker returns the chosen path and does not open it.
    files.answers = {dir.filePath("new.png")};
    EXPECT_EQ(window.askImageFile(), dir.filePath("new.png"));
    ASSERT_EQ(files.asked.size(), 1);
    EXPECT_EQ(files.asked[0].caption, "Import an image");
    EXPECT_EQ(files.asked[0].mode, int(FileDialogOpenFile));
    EXPECT_EQ(files.asked[0].filters, QStringList{imageFileFilter()});
    EXPECT_EQ(files.asked[0].startFolder, dir.filePath("pictures"));
    // Unlike File > Import, the picker leaves the remembered folder alone, although the chosen
    // file lies in another one.
    EXPECT_EQ(prefs().lastImportPath, dir.filePath("pictures"));
    files.answers.clear();
    EXPECT_TRUE(window.askImageFile().isEmpty());

    // The Replace Image action asks through it.
    auto *bitmap = new BitmapShape;
    QImage old(8, 8, QImage::Format_Grayscale8);
    old.fill(10);
    ASSERT_TRUE(bitmap->setImage(old, true, false, false));
    addToDocument({bitmap});
    window.setSelectionAndNotify({bitmap});
    window.ui->actionReplace_Image->trigger();
    // The third request after the two direct calls. `answers` is still empty, so the action is
    // cancelled once it has asked.
    ASSERT_EQ(files.asked.size(), 3);
    EXPECT_EQ(files.asked[2].caption, "Import an image");
}

TEST_F(FileActions, CheckForUpdatesRefreshesTheHelpIndexAndStartsTheDialog)
{
    FakeHttpServer server;
    ASSERT_TRUE(server.isListening());
    // Each request is answered with 404, which is enough here: the test looks at what is asked
    // for, not at what is done with the reply.
    server.setHandler([](const FakeHttpRequest &) {
        FakeHttpResponse r;
        r.status = 404;
        return r;
    });
    // onlineAddresses() hands out the shared object itself, so a copy is kept and written back at
    // the end; later tests would otherwise call a server that is gone.
    const OnlineAddresses saved = onlineAddresses();
    onlineAddresses().releaseServer = QStringLiteral("http://%1").arg(server.hostText());
    ASSERT_NE(window.docs(), nullptr);
    window.docs()->indexUrl = QStringLiteral("http://%1/AppDocs/index.json").arg(server.hostText());
    dialogFactory().setScripted(true);

    window.checkForUpdates(true);
    CheckForUpdatesDialog *dialog = window.updateDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parent(), &window);
    // An automatic check makes its dialog but keeps it hidden, so the user is not disturbed at
    // start.
    EXPECT_TRUE(dialog->automaticCheck());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialogFactory().made.contains("CheckForUpdatesDialog"));
    // The index and the release information are both asked for.
    for (int i = 0; i < 100 && server.requests().size() < 2; ++i)
        QTest::qWait(20);
    // The loop above waits at most 100 * 20 ms, 2 seconds, and ends as soon as both requests are
    // in.
    QStringList paths;
    for (const QByteArray &p : server.paths())
        paths << QString::fromLatin1(p);
    ASSERT_EQ(paths.size(), 2);
    // One of the two paths is the help index, so the other is the request for the release
    // information.
    EXPECT_EQ(paths.filter("AppDocs/").size(), 1);

    // A visible check shows itself and asks a moment later.
    server.clearRequests();
    window.checkForUpdates(false);
    // The second check makes a new dialog instead of showing the hidden one from the automatic
    // check.
    ASSERT_NE(window.updateDialog(), dialog);
    EXPECT_TRUE(window.updateDialog()->isVisible());
    EXPECT_FALSE(window.updateDialog()->automaticCheck());
    window.updateDialog()->close();

    dialogFactory().setScripted(false);
    onlineAddresses() = saved;
}

// Needs no window, so it is a plain test without the fixture.
TEST(InternetProbe, ReachableOnlyWhenTheReplyCarriesBytesAndNeverWaitsPastItsLimit)
{
    FakeHttpServer server;
    ASSERT_TRUE(server.isListening());
    const OnlineAddresses saved = onlineAddresses();
    onlineAddresses().internetProbe = QStringLiteral("http://%1/").arg(server.hostText());

    struct Case
    {
        const char *name;
        FakeHttpResponse response;
        bool reachable;
    };
    FakeHttpResponse body;
    body.body = "hello";
    // A reply with no body counts as unreachable even though the server answered: the probe wants
    // bytes, not just a connection.
    FakeHttpResponse empty;
    FakeHttpResponse silent;
    silent.silent = true;
    FakeHttpResponse hangUp;
    hangUp.closeWithoutAnswer = true;
    const Case cases[] = {{"body", body, true}, {"empty", empty, false}, {"silent", silent, false},
                          {"hang-up", hangUp, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.setHandler([&](const FakeHttpRequest &) { return c.response; });
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(isInternetReachable(300), c.reachable);
        // Ten times the limit of 300 ms, so a slow machine passes while a probe that waits for the
        // silent server without end does not.
        EXPECT_LT(timer.elapsed(), 3000);
    }
    EXPECT_EQ(kInternetProbeTimeoutMs, 5000);

    // Nobody listening at all.
    onlineAddresses().internetProbe = QStringLiteral("http://127.0.0.1:1/");
    // A refused connection takes yet another way through the probe: there is no server to accept
    // it, while the hang-up case is accepted first and then dropped.
    EXPECT_FALSE(isInternetReachable(300));
    onlineAddresses() = saved;
}

// ---- bitmaps ----

TEST_F(FileActions, SaveProcessedBitmapWritesThePictureAsEngravedAndRemembersTheFolder)
{
    ASSERT_TRUE(window.importFile(picture("in.png"), Point2(50.0f, 50.0f), true, false));
    ASSERT_EQ(window.selection().shapes.size(), 1);
    Shape *bitmap = window.selection().shapes.first();
    ASSERT_EQ(bitmap->type(), ShapeType::Bitmap);
    PathShape *square = squareAt(0, 0);
    addToDocument({square});
    ScriptedFiles files;

    // A vector shape first does nothing, even with the picture beside it
    // (the action itself is off for that selection).
    window.setSelectionAndNotify({square, bitmap});
    EXPECT_FALSE(window.ui->actionSave_Processed_Bitmap->isEnabled());
    // trigger() does nothing on a disabled action, so the slot is called by its name to reach its
    // own check. The direct connection runs it before the next line looks at the result.
    QMetaObject::invokeMethod(&window, "on_actionSave_Processed_Bitmap_triggered", Qt::DirectConnection);
    EXPECT_TRUE(files.asked.isEmpty());

    // With no export folder remembered, the dialog has to fall back on the documents folder.
    prefs().lastExportPath.clear();
    window.setSelectionAndNotify({bitmap});
    ASSERT_TRUE(window.ui->actionSave_Processed_Bitmap->isEnabled());
    files.answers = {dir.filePath("engraved")};
    window.ui->actionSave_Processed_Bitmap->trigger();
    ASSERT_EQ(files.asked.size(), 1);
    EXPECT_EQ(files.asked[0].caption, "Save bitmap");
    EXPECT_EQ(files.asked[0].filters, QStringList{"Bitmap files (*.png *.bmp)"});
    EXPECT_EQ(files.asked[0].startFolder, defaultDocumentsFolder());
    EXPECT_EQ(files.asked[0].mode, int(FileDialogSaveFile));
    EXPECT_EQ(files.asked[0].defaultExtension, "png");
    // No suffix typed: a PNG file under the name with ".png".
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("engraved")));
    // The reader reports the format of what was written, so a bitmap saved under a PNG name would
    // be noticed.
    QImageReader reader(dir.filePath("engraved.png"));
    EXPECT_EQ(reader.format(), "png");
    const QImage saved = reader.read();
    // The reference comes from the raster scanner rather than from the source picture, since the
    // saved file must hold the picture as it is engraved.
    RasterScanner scanner;
    QImage engraved;
    scanner.renderProcessedImage(bitmap, engraved);
    ASSERT_FALSE(engraved.isNull());
    // QImage's comparison also looks at the pixel format, so both sides are converted to the same
    // one first.
    EXPECT_EQ(saved.convertToFormat(QImage::Format_ARGB32), engraved.convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(prefs().lastExportPath, QFileInfo(dir.path()).absoluteFilePath());

    // The next bitmap save and the drawing export start in that folder.
    files.answers.clear();
    window.ui->actionSave_Processed_Bitmap->trigger();
    window.ui->actionExport->trigger();
    ASSERT_EQ(files.asked.size(), 3);
    EXPECT_EQ(files.asked[1].startFolder, prefs().lastExportPath);
    EXPECT_EQ(files.asked[2].startFolder, prefs().lastExportPath);
}

TEST_F(FileActions, SaveBackgroundCaptureWritesItsPictureAndAFailedWriteSaysSo)
{
    ScriptedFiles files;
    ProjectBoxes boxes;
    EXPECT_FALSE(window.ui->actionSave_Background_Capture->isEnabled());
    // Called by name because the action is off without a capture; the slot must return before it
    // asks for a file.
    QMetaObject::invokeMethod(&window, "on_actionSave_Background_Capture_triggered", Qt::DirectConnection);
    EXPECT_TRUE(files.asked.isEmpty());

    QImage source(6, 3, QImage::Format_Grayscale8);
    source.fill(200);
    // One dark pixel in the far corner of a 6 x 3 picture makes a flipped or turned result differ
    // from the expected one.
    source.setPixel(5, 2, 0);
    auto *capture = new BitmapShape;
    ASSERT_TRUE(capture->setImage(source, true, false, false));
    window.ui->ewEdit->setBackgroundCapture(capture);
    ASSERT_TRUE(window.ui->actionSave_Background_Capture->isEnabled());
    // Taken before saving, from the source picture if the capture keeps one and otherwise from the
    // processed one. Both sides are compared in grey, as the file's own pixel format may differ.
    const QImage expected = (capture->sourceImage ? *capture->sourceImage : capture->processedImage())
                                .convertToFormat(QImage::Format_Grayscale8);

    files.answers = {dir.filePath("capture.bmp")};
    window.ui->actionSave_Background_Capture->trigger();
    QImageReader reader(dir.filePath("capture.bmp"));
    EXPECT_EQ(reader.format(), "bmp");
    EXPECT_EQ(reader.read().convertToFormat(QImage::Format_Grayscale8), expected);
    EXPECT_TRUE(boxes.asked.isEmpty());

    // A place that cannot be written: the box names the file, nothing is left.
    const QString nowhere = dir.filePath("missing/capture.png");
    files.answers = {nowhere};
    window.ui->actionSave_Background_Capture->trigger();
    ASSERT_EQ(boxes.asked.size(), 1);
    EXPECT_EQ(boxes.asked[0].title, "Save failed");
    EXPECT_EQ(boxes.asked[0].text, "Vantor was unable to create '" + nowhere + "'");
    EXPECT_EQ(boxes.asked[0].icon, AlertBoxIcon::Critical);
    EXPECT_FALSE(QFileInfo::exists(nowhere));
    // The capture is removed from the canvas again, so the window does not go into the teardown
    // with it.
    window.ui->ewEdit->clearBackgroundCapture();
}
