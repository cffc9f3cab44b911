// Copy, Cut, Paste and Paste in place run from the window's actions with Qt's
// in-process clipboard, the paste of other programs' formats, and drags and
// drops sent to the window as the platform sends them.

#include "ui/mainwindow/mainwindow.h"

#include "actionskit.h"

#include "model/document/appprefs.h"
#include "model/layers/layerpalette.h"
#include "model/shapes/bitmapshape.h"
#include "model/shapes/imagelimits.h"
#include "model/shapes/textshape.h"
#include "ui/canvas/editwindow.h"
#include "ui/canvas/uitool.h"

#include "ui_mainwindow.h"
#include "support/waitfor.h"
#include "tests/model/shapes/picturefixtures.h"
#include "tests/support/allocationwatch.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <array>

namespace {

const QString kShapeList = QStringLiteral("Vantor/shapeList");

// A right triangle: the right angle at (x, y), legs 10 along X and 5 along Y,
// so a mirror on either axis moves that corner.
PathShape *triangleAt(float x, float y)
{
    return linePath(defaultCutSettingForCurrentLayer(false), {{x, y}, {x + 10, y}, {x, y + 5}}, true);
}

Point2 rightAngleCorner(Shape *shape)
{
    auto *path = static_cast<PathShape *>(shape);
    return path->transform.map(Point2(path->verts[0].x, path->verts[0].y));
}

Point2 centreOf(Shape *shape)
{
    return shape->bounds().anchorPoint(1, 1);
}

void expectNear(const Point2 &actual, const Point2 &expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << "x";
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << "y";
}

class MainWindowClipboard : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        appState().undoManager->clear();
        QApplication::clipboard()->clear();
        saved = {prefs().useSystemClipboard, prefs().mirrorX, prefs().mirrorY};
        prefs().useSystemClipboard = true;
        prefs().mirrorX = prefs().mirrorY = false;
        window().show();
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        canvas()->setFocus();
        pointerOff();
    }
    void TearDown() override
    {
        if (!fixture)
            return; // skipped before the window was made
        window().setSelectionAndNotify({});
        appState().undoManager->clear();
        QApplication::clipboard()->clear();
        prefs().useSystemClipboard = saved[0];
        prefs().mirrorX = saved[1];
        prefs().mirrorY = saved[2];
        WindowTest::TearDown();
    }

    AppPrefs &prefs() { return *appState().prefs; }
    EditWindow *canvas() { return window().canvas(); }
    void trigger(QAction *action)
    {
        action->setEnabled(true);
        action->trigger();
    }
    void copy(std::initializer_list<Shape *> shapes)
    {
        window().setSelectionAndNotify(QList<Shape *>(shapes));
        trigger(window().ui->actionCopy);
    }
    // The pointer over the canvas at a widget point; the design point under it.
    Point2 pointerOver(const QPoint &local)
    {
        QCursor::setPos(canvas()->mapToGlobal(local));
        QCoreApplication::processEvents();
        return canvas()->toScenePoint(local);
    }
    void pointerOff()
    {
        QCursor::setPos(canvas()->mapToGlobal(QPoint(-40, -40)));
        QCoreApplication::processEvents();
    }
    // The clipboard's shape list as a copy of the given shapes writes it.
    QByteArray shapeListOf(std::initializer_list<Shape *> shapes)
    {
        copy(shapes);
        return QApplication::clipboard()->mimeData()->data(kShapeList);
    }
    void putOnClipboard(QMimeData *data) { QApplication::clipboard()->setMimeData(data); }
    // What the last paste added (a paste selects what it added).
    QList<Shape *> pasted() const { return fixture->window->selection().shapes; }

    std::array<bool, 3> saved{};
};

// The four placements of the Part's first edge case, for both clipboards.
TEST_F(MainWindowClipboard, PastePlacesTheCopiesByPointerAndClipboard)
{
    enum Pointer { Over, Off };
    struct Case
    {
        const char *name;
        bool system;
        bool inPlace;
        Pointer pointer;
        enum { AtPointer, AtLastPosition, WhereCopied, FiveRight } expected;
    };
    const Case cases[] = {
        {"system, Paste over the canvas", true, false, Over, Case::AtPointer},
        {"system, Paste off the canvas", true, false, Off, Case::AtLastPosition},
        {"system, Paste in place", true, true, Over, Case::WhereCopied},
        {"private, Paste over the canvas", false, false, Over, Case::AtPointer},
        {"private, Paste off the canvas", false, false, Off, Case::FiveRight},
        {"private, Paste in place", false, true, Over, Case::WhereCopied},
    };
    const Point2 copiedCentre(25.0f, 32.5f); // the triangle at (20, 30)
    const Point2 lastPosition(70.0f, 40.0f);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prefs().useSystemClipboard = c.system;
        PathShape *original = triangleAt(20, 30);
        addToDocument({original});
        copy({original});
        const int shapes = appState().document->shapeCount();

        Point2 underPointer;
        if (c.pointer == Over)
            underPointer = pointerOver(canvas()->rect().center());
        else
            pointerOff();
        canvas()->lastPosition = lastPosition;
        trigger(c.inPlace ? window().ui->actionPaste_in_place : window().ui->actionPaste);

        ASSERT_EQ(pasted().size(), 1);
        Shape *copyShape = pasted().first();
        EXPECT_NE(copyShape, original);
        EXPECT_EQ(appState().document->shapeCount(), shapes + 1);
        EXPECT_EQ(undoDepth(), 1);
        EXPECT_EQ(appState().undoManager->undoName(), "Paste selection");
        switch (c.expected) {
        case Case::AtPointer: expectNear(centreOf(copyShape), underPointer); break;
        case Case::AtLastPosition: expectNear(centreOf(copyShape), lastPosition); break;
        case Case::WhereCopied: expectNear(centreOf(copyShape), copiedCentre); break;
        case Case::FiveRight: expectNear(centreOf(copyShape), copiedCentre + Point2(5, 0)); break;
        }
        expectNear(centreOf(original), copiedCentre);

        appState().undoManager->undo();
        EXPECT_EQ(appState().document->shapeCount(), shapes);
        window().setSelectionAndNotify({});
        appState().undoManager->clear();
    }
}

// A list copied for one mirror state and pasted under another is mirrored
// about its centre before it is placed; the mirroring is no step of its own.
TEST_F(MainWindowClipboard, AMirroredListIsMirroredBackOnPaste)
{
    struct Case
    {
        const char *name;
        bool copyX, copyY, pasteX, pasteY;
        bool locked;
        Point2 corner; // the right angle, first at (20, 30)
    };
    const Case cases[] = {
        {"X mirrored on copy only", true, false, false, false, false, {30, 30}},
        {"Y mirrored on paste only", false, false, false, true, false, {20, 35}},
        {"both differ", true, true, false, false, false, {30, 35}},
        {"X the same, Y differs", true, true, true, false, false, {20, 35}},
        {"the same state", true, false, true, false, false, {20, 30}},
        {"a locked shape is mirrored too", true, false, false, false, true, {30, 30}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PathShape *original = triangleAt(20, 30);
        original->setLocked(c.locked);
        addToDocument({original});
        prefs().mirrorX = c.copyX;
        prefs().mirrorY = c.copyY;
        copy({original});
        prefs().mirrorX = c.pasteX;
        prefs().mirrorY = c.pasteY;

        trigger(window().ui->actionPaste_in_place);
        ASSERT_EQ(pasted().size(), 1);
        expectNear(rightAngleCorner(pasted().first()), c.corner);
        EXPECT_FALSE(pasted().first()->isLocked());
        EXPECT_EQ(undoDepth(), 1);
        EXPECT_EQ(appState().undoManager->undoName(), "Paste selection");
        expectNear(rightAngleCorner(original), {20, 30});
        window().setSelectionAndNotify({});
        appState().undoManager->clear();
    }
}

// Bytes that say nothing of the mirror state are taken as they are.
TEST_F(MainWindowClipboard, AListWithoutMirrorStateIsNotMirrored)
{
    PathShape *original = triangleAt(20, 30);
    addToDocument({original});
    QByteArray bytes = shapeListOf({original});
    ASSERT_TRUE(bytes.contains("MirrorX"));
    bytes = QString::fromUtf8(bytes).remove(QRegularExpression(QStringLiteral(" Mirror[XY]=\"[A-Za-z]*\""))).toUtf8();
    ASSERT_FALSE(bytes.contains("MirrorX"));
    prefs().mirrorX = true;
    auto *data = new QMimeData;
    data->setData(kShapeList, bytes);
    putOnClipboard(data);

    trigger(window().ui->actionPaste_in_place);
    ASSERT_EQ(pasted().size(), 1);
    expectNear(rightAngleCorner(pasted().first()), {20, 30});
}

const char kSvg[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20mm\" height=\"10mm\" viewBox=\"0 0 20 10\">"
                    "<rect x=\"0\" y=\"0\" width=\"20\" height=\"10\" stroke=\"black\" fill=\"none\"/></svg>";
const char kSvgWithoutNamespace[] = "<svg width=\"20mm\" height=\"10mm\"><rect width=\"20\" height=\"10\"/></svg>";
// Illustrator's clipboard data in its PostScript form: one stroked square.
const char kIllustrator[] = "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 8.0\n%%BoundingBox: 0 0 72 72\n"
                            "%AI5_FileFormat 4.0\n%%EndComments\n%%EndProlog\n%%EndSetup\n"
                            "0 0 m\n72 0 L\n72 72 L\n0 72 L\n0 0 L\nS\n%%Trailer\n%%EOF\n";

// Which format wins, by the Part's order, and what each one pastes as.
TEST_F(MainWindowClipboard, ForeignFormatsPasteByTheFirstFormatThatMatches)
{
    PathShape *source = triangleAt(0, 0);
    addToDocument({source});
    const QByteArray list = shapeListOf({source});
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::black);

    struct Case
    {
        const char *name;
        std::function<void(QMimeData &)> fill;
        const char *label; // empty: nothing is pasted
        ShapeType type;
    };
    const Case cases[] = {
        {"a shape list before text", [&](QMimeData &d) { d.setData(kShapeList, list); d.setText("words"); },
         "Paste selection", ShapeType::Path},
        {"SVG data", [](QMimeData &d) { d.setData("image/svg+xml", kSvg); }, "Paste SVG", ShapeType::Group},
        {"SVG data before an image", [&](QMimeData &d) { d.setData("image/svg+xml", kSvg); d.setImageData(picture); },
         "Paste SVG", ShapeType::Group},
        {"SVG markup as text", [](QMimeData &d) { d.setText(QStringLiteral("  %1\n").arg(kSvg)); }, "Paste SVG",
         ShapeType::Group},
        {"SVG markup without the namespace", [](QMimeData &d) { d.setText(kSvgWithoutNamespace); }, "Paste Text",
         ShapeType::Text},
        {"Illustrator data", [](QMimeData &d) { d.setData("ADOBE AI3", kIllustrator); }, "Paste AI",
         ShapeType::Group},
        {"an image", [&](QMimeData &d) { d.setImageData(picture); }, "Paste Bitmap", ShapeType::Bitmap},
        {"plain text", [](QMimeData &d) { d.setText("hello"); }, "Paste Text", ShapeType::Text},
        {"broken SVG data", [](QMimeData &d) { d.setData("image/svg+xml", "<svg xmlns=\"http://www.w3.org/2000/svg\""); d.setText("x"); },
         "", ShapeType::Path},
        {"broken Illustrator data", [](QMimeData &d) { d.setData("ADOBE AI3", "%!PS-Adobe garbage"); }, "",
         ShapeType::Path},
        {"a shape list that is no XML", [](QMimeData &d) { d.setData(kShapeList, "\x01\x02 not xml"); }, "",
         ShapeType::Path},
        {"an unknown format only", [](QMimeData &d) { d.setData("application/x-unknown", "abc"); }, "",
         ShapeType::Path},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AlertRecorder alerts;
        auto *data = new QMimeData;
        c.fill(*data);
        putOnClipboard(data);
        window().setSelectionAndNotify({});
        const int shapes = appState().document->shapeCount();

        trigger(window().ui->actionPaste_in_place);
        EXPECT_TRUE(alerts.titles.isEmpty()) << alerts.titles.join(", ").toStdString();
        if (!*c.label) {
            EXPECT_EQ(undoDepth(), 0);
            EXPECT_EQ(appState().document->shapeCount(), shapes);
            continue;
        }
        ASSERT_EQ(undoDepth(), 1);
        EXPECT_EQ(appState().undoManager->undoName(), QString::fromUtf8(c.label));
        Shape *last = appState().document->lastShape();
        ASSERT_TRUE(last);
        EXPECT_EQ(last->type(), c.type);
        if (c.type == ShapeType::Text) {
            EXPECT_EQ(static_cast<TextShape *>(last)->text, data->text());
        }
        appState().undoManager->undo();
        EXPECT_EQ(appState().document->shapeCount(), shapes);
        appState().undoManager->clear();
    }
}

// Another program's picture is the bytes it offers, decoded through the one
// bound rather than by the clipboard's own conversion: a PNG pastes; an icon
// whose 16 x 16 entry holds a PNG stating 5000 x 5000 pixels (200 000 000
// bytes to decode and keep, with 64 MB free) pastes nothing, and nothing of
// the picture's size is allocated.
TEST_F(MainWindowClipboard, AnotherProgramsPictureIsDecodedWithinTheBound)
{
    if (!allocationwatch::Watch::available)
        GTEST_SKIP() << "the sanitizer's allocator cannot be watched";
    QImage picture(12, 6, QImage::Format_RGB32);
    picture.fill(Qt::darkGray);
    imageMemoryFree = [] { return uint64_t(64) << 20; };
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool pastes;
    } cases[] = {
        {"a PNG", picturefixtures::encoded(picture, "PNG"), true},
        {"an icon holding a PNG past the memory free",
         picturefixtures::iconHolding(picturefixtures::pngStating(5000, 5000)), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *data = new QMimeData;
        data->setData(QStringLiteral("image/png"), c.bytes);
        putOnClipboard(data);
        window().setSelectionAndNotify({});
        std::size_t largest = 0;
        {
            allocationwatch::Watch watch;
            trigger(window().ui->actionPaste_in_place);
            largest = watch.largest();
        }
        EXPECT_LT(largest, std::size_t(64) << 20);
        EXPECT_EQ(undoDepth(), c.pastes ? 1 : 0);
        if (c.pastes) {
            EXPECT_EQ(appState().undoManager->undoName(), QStringLiteral("Paste Bitmap"));
            appState().undoManager->undo();
        }
        appState().undoManager->clear();
    }
    imageMemoryFree = nullptr;
}

// Paste (not in place) centres an imported group or picture on the pointer
// and puts a text at it.
TEST_F(MainWindowClipboard, ForeignPastesGoToThePointer)
{
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::white);
    struct Case
    {
        const char *name;
        std::function<void(QMimeData &)> fill;
    };
    const Case cases[] = {
        {"SVG", [](QMimeData &d) { d.setData("image/svg+xml", kSvg); }},
        {"image", [&](QMimeData &d) { d.setImageData(picture); }},
        {"text", [](QMimeData &d) { d.setText("hello"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *data = new QMimeData;
        c.fill(*data);
        putOnClipboard(data);
        // Off the canvas's middle, where no earlier case put the pointer.
        const Point2 target = pointerOver(canvas()->rect().center() + QPoint(40, 30));
        trigger(window().ui->actionPaste);
        Shape *last = appState().document->lastShape();
        ASSERT_TRUE(last);
        if (last->type() == ShapeType::Text)
            expectNear(Point2(last->transform.e, last->transform.f), target);
        else
            expectNear(centreOf(last), target);
        appState().undoManager->clear();
    }
}

TEST_F(MainWindowClipboard, WithTheTextToolCurrentPasteTypesIntoTheText)
{
    window().selectTool(ToolText);
    QTest::mouseClick(canvas(), Qt::LeftButton, Qt::NoModifier, canvas()->rect().center());
    auto *text = dynamic_cast<TextShape *>(appState().document->lastShape());
    ASSERT_TRUE(text);
    QApplication::clipboard()->setText("typed");

    trigger(window().ui->actionPaste);
    EXPECT_EQ(text->text, "typed");
    EXPECT_NE(appState().undoManager->undoName(), "Paste Text");
    window().selectTool(ToolSelection);
}

// The private clipboard holds copies of its own: deleting the originals, or
// replacing the whole document, leaves them whole.
TEST_F(MainWindowClipboard, PrivateCopiesOutliveTheirOriginalsAndTheirDocument)
{
    prefs().useSystemClipboard = false;
    PathShape *a = triangleAt(20, 30);
    PathShape *b = squareAt(50, 50, 10, defaultCutSettingForCurrentLayer(false));
    // Two pictures of the same pixels share one image of the document's cache.
    QImage picture(16, 8, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    auto *c = new BitmapShape;
    auto *d = new BitmapShape;
    for (BitmapShape *bitmap : {c, d}) {
        bitmap->layer = defaultCutSettingForCurrentLayer(true);
        ASSERT_TRUE(bitmap->setImage(picture, false, false, false));
    }
    addToDocument({a, b, c, d});
    copy({b, a, c, d});
    ASSERT_EQ(window().privateClipboard().shapes.size(), 4);
    const QMimeData *system = QApplication::clipboard()->mimeData();
    EXPECT_TRUE(!system || !system->hasFormat(kShapeList)); // the system one untouched

    trigger(window().ui->actionDelete);
    ASSERT_FALSE(appState().document->containsShape(a));
    appState().undoManager->clear(); // the deleted originals are freed here
    // A new document, as New makes it, and the old one freed.
    ProjectDocument *old = appState().document;
    auto *fresh = new ProjectDocument;
    fresh->setListSharing(true);
    appState().document = fresh;
    delete old;

    trigger(window().ui->actionPaste_in_place);
    ASSERT_EQ(pasted().size(), 4);
    expectNear(centreOf(pasted()[0]), {55, 55}); // in the order they were selected
    expectNear(rightAngleCorner(pasted()[1]), {20, 30});
    EXPECT_EQ(pasted()[3]->type(), ShapeType::Bitmap);
    EXPECT_EQ(appState().document->shapeCount(), 4);

    // The next Copy lets the old copies go.
    copy({pasted()[0]});
    EXPECT_EQ(window().privateClipboard().shapes.size(), 1);
}

TEST_F(MainWindowClipboard, CutPutsTheShapesOnTheClipboardThenDeletesThemInOneStep)
{
    PathShape *a = triangleAt(20, 30);
    addToDocument({a});
    window().setSelectionAndNotify({a});
    trigger(window().ui->actionCut);
    EXPECT_FALSE(appState().document->containsShape(a));
    EXPECT_EQ(undoDepth(), 1);
    EXPECT_EQ(appState().undoManager->undoName(), "Cut selection");
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(kShapeList));

    trigger(window().ui->actionPaste_in_place);
    ASSERT_EQ(pasted().size(), 1);
    expectNear(rightAngleCorner(pasted().first()), {20, 30});
}

// Shape lists from outside go through the guards a file does: a nesting that
// would exhaust the reader's stack, and numbers that overflow once placed.
TEST_F(MainWindowClipboard, HostileShapeListsPasteNothing)
{
    PathShape *huge = triangleAt(0, 0);
    Matrix2 blowUp;
    blowUp.scale(1e38f, 1e38f); // finite, but not times the side of 10
    huge->setTransform(blowUp);
    addToDocument({huge});
    const QByteArray overflowing = shapeListOf({huge});
    ASSERT_FALSE(overflowing.isEmpty());
    QByteArray nested = "<VantorShapes FormatVersion=\"1\">";
    for (int i = 0; i < 5000; ++i)
        nested += "<Shape Type=\"Group\">";
    for (int i = 0; i < 5000; ++i)
        nested += "</Shape>";
    nested += "</VantorShapes>";

    for (const QByteArray &bytes : {overflowing, nested}) {
        auto *data = new QMimeData;
        data->setData(kShapeList, bytes);
        putOnClipboard(data);
        window().setSelectionAndNotify({});
        const int shapes = appState().document->shapeCount();
        trigger(window().ui->actionPaste_in_place);
        EXPECT_EQ(undoDepth(), 0);
        EXPECT_EQ(appState().document->shapeCount(), shapes);
    }
}

// Drags the window takes: files, and art from the art browser's own view
// (which has no entries to drag yet).
TEST_F(MainWindowClipboard, DragAndDropTakeFilesOnly)
{
    struct Case
    {
        const char *name;
        std::function<void(QMimeData &)> fill;
        bool accepted;
    };
    const Case cases[] = {
        {"a file", [](QMimeData &d) { d.setUrls({QUrl::fromLocalFile("/nonexistent/a.svg")}); }, true},
        {"text", [](QMimeData &d) { d.setText("hello"); }, false},
        {"item-view data from another view",
         [](QMimeData &d) { d.setData("application/x-qabstractitemmodeldatalist", "x"); }, false},
        {"a shape list", [](QMimeData &d) { d.setData(kShapeList, "<VantorShapes/>"); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData data;
        c.fill(data);
        QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        enter.setAccepted(false);
        QApplication::sendEvent(&window(), &enter);
        EXPECT_EQ(enter.isAccepted(), c.accepted);
        // A drop that is not taken changes nothing; a file that is not
        // there is the file opener's to report.
        AlertRecorder alerts;
        QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        drop.setAccepted(false);
        QApplication::sendEvent(&window(), &drop);
        EXPECT_EQ(drop.isAccepted(), c.accepted);
        EXPECT_EQ(undoDepth(), 0);
    }
}

} // namespace

namespace {

// Another program's clipboard on a real X display: xclip offers the data
// under the X target named, as a drawing or office program does. Runs only
// under xcb with xclip at hand, by hand:
//   xvfb-run -a env QT_QPA_PLATFORM=xcb build/tests/vt_ui_tests --gtest_filter='MainWindowClipboardX11.*'
class MainWindowClipboardX11 : public MainWindowClipboard
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display (QT_QPA_PLATFORM=xcb)";
        xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
        if (xclip.isEmpty())
            GTEST_SKIP() << "needs xclip";
        MainWindowClipboard::SetUp();
    }
    // xclip keeps serving the selection in the background until another
    // owner takes it.
    bool offer(const QString &target, const QByteArray &bytes)
    {
        QProcess process;
        process.start(xclip, {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), target,
                              QStringLiteral("-i")});
        if (!process.waitForStarted(kHangMs))
            return false;
        process.write(bytes);
        process.closeWriteChannel();
        if (!process.waitForFinished(kHangMs) || process.exitCode() != 0)
            return false;
        return QTest::qWaitFor(
            [&] {
                const QMimeData *data = QApplication::clipboard()->mimeData();
                return data && data->formats().contains(target);
            },
            kHangMs);
    }
    QString xclip;
};

TEST_F(MainWindowClipboardX11, ForeignProgramsFormatsArriveUnderTheirNames)
{
    QImage picture(12, 6, QImage::Format_RGB32);
    picture.fill(Qt::darkGray);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    struct Case
    {
        const char *target;
        QByteArray bytes;
        const char *label;
    };
    const Case cases[] = {
        {"image/svg+xml", kSvg, "Paste SVG"},
        {"ADOBE AI3", kIllustrator, "Paste AI"},
        {"image/png", png, "Paste Bitmap"},
        {"Vantor/shapeList", QByteArray(), "Paste selection"},
    };
    PathShape *source = triangleAt(0, 0);
    addToDocument({source});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        const QByteArray bytes = c.bytes.isEmpty() ? shapeListOf({source}) : c.bytes;
        ASSERT_TRUE(offer(QString::fromLatin1(c.target), bytes));
        window().setSelectionAndNotify({});
        trigger(window().ui->actionPaste_in_place);
        ASSERT_EQ(undoDepth(), 1);
        EXPECT_EQ(appState().undoManager->undoName(), QString::fromLatin1(c.label));
        appState().undoManager->clear();
    }
}

} // namespace

namespace {

// Dropped files are opened by their suffixes at the drop point, mapped from
// the window into the canvas.
TEST_F(MainWindowClipboard, DroppedDesignFilesAreAllImportedAtTheDropPoint)
{
    QTemporaryDir folder;
    QList<QUrl> urls;
    for (const char *name : {"a.svg", "b.SVG"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kSvg);
        urls.append(QUrl::fromLocalFile(file.fileName()));
    }
    QMimeData data;
    data.setUrls(urls);
    const QPoint onCanvas(300, 200);
    const Point2 expected = canvas()->toScenePoint(onCanvas);
    const int shapes = appState().document->shapeCount();

    AlertRecorder alerts;
    const QPoint onWindow = canvas()->mapTo(&window(), onCanvas);
    QDragEnterEvent enter(onWindow, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(onWindow), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_TRUE(alerts.titles.isEmpty());
    QList<Shape *> added;
    for (Shape *s = appState().document->firstShape(); s; s = GroupShape::nextSibling(s))
        added.append(s);
    ASSERT_EQ(added.size(), 2);
    EXPECT_GT(appState().document->shapeCount(), shapes);
    for (Shape *s : added)
        expectNear(centreOf(s), expected);
}

} // namespace
