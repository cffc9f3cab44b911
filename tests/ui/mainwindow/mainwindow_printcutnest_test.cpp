/*
 * Checks two window features by triggering its actions and reading back what changed. The print
 * and cut part drives a local registration directly, sends the window its shape events and reads
 * the check marks on the two target actions. The nesting part points the configuration folder at a
 * temporary one, then counts the paths in the exported file from inside a file dialog hook. Both
 * parts install pointers or callbacks to locals in global places, and so take them out again at
 * the end.
 */
#include "tests/ui/mainwindow/windowfixture.h"

#include "app/core/appstate.h"
#include "app/core/laserevent.h"
#include "geometry/nest/nestjob.h"
#include "geometry/nest/nestservices.h"
#include "geometry/printcut/printcutregistration.h"
#include "model/document/projectdocument.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/selection.h"
#include "model/undo/undohooks.h"
#include "tests/fakes/fakepositionprotocol.h"
#include "tests/support/envguard.h"

#include "ui_mainwindow.h"

#include <QAction>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds a 1 x 1 closed square with its lower corner at (x, 0) and hands it to the current
// document, so a window fixture must exist first. The returned pointer is for selecting or moving
// the shape; callers do not delete it.
PathShape *addSquare(float x)
{
    auto *p = new PathShape;
    for (const Point2 &q : {Point2(x, 0), Point2(x + 1, 0), Point2(x + 1, 1), Point2(x, 1)})
        p->verts.append(Vert(q.x, q.y));
    // The modulo closes the outline: edges run 0-1, 1-2, 2-3 and, for i = 3, back to vertex 0.
    for (int i = 0; i < 4; ++i)
        p->prims.append(Prim(Prim::Line, i, (i + 1) % 4));
    appState().document->addShape(p, true);
    return p;
}

} // namespace

TEST(MainWindowPrintCut, TargetActionsFollowTheRegistration)
{
    WindowFixture fixture;
    MainWindow &window = *fixture.window;
    PrintCutRegistration registration;
    setPrintCutRegistration(&registration);
    QAction *first = window.ui->actionSet_First_Target_Position;
    QAction *second = window.ui->actionSet_Second_Target_Position;
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->text(), QStringLiteral("Set First Target Position"));
    EXPECT_EQ(second->text(), QStringLiteral("Set Second Target Position"));
    EXPECT_TRUE(first->isCheckable() && second->isCheckable());

    PathShape *a = addSquare(0);
    PathShape *b = addSquare(20);
    FakePositionProtocol head;
    head.head = Point2(0, 0);
    registration.setFirstTarget(a, &head);
    // The registration was changed behind the window's back, so the marks can only catch up when
    // an event reaches the window.
    LaserEvent::send(ShapesEdited);
    EXPECT_TRUE(first->isChecked());
    EXPECT_FALSE(second->isChecked());

    head.head = Point2(20, 0);
    registration.setSecondTarget(b, &head);
    LaserEvent::send(ShapesAddedOrRemoved);
    EXPECT_TRUE(first->isChecked());
    EXPECT_TRUE(second->isChecked());

    // A moved target: the main window's reset clears the record and both actions.
    a->translate(Point2(1, 0));
    LaserEvent::send(ShapesTransformed);
    EXPECT_FALSE(first->isChecked());
    EXPECT_FALSE(second->isChecked());
    EXPECT_EQ(registration.firstShape, nullptr);
    EXPECT_EQ(registration.secondShape, nullptr);
    setPrintCutRegistration(nullptr);
}

TEST(MainWindowNest, NothingSelectedNestsEveryTopLevelShape)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString downloads = tmp.path() + QStringLiteral("/dl");
    ASSERT_TRUE(QDir().mkpath(downloads) && QDir().mkpath(tmp.path() + QStringLiteral("/config")));
    {
        // On Linux, Qt reads the downloads folder from this file under XDG_CONFIG_HOME. The inner
        // scope closes the file, so its line is on disk before anything looks it up.
        QFile dirs(tmp.path() + QStringLiteral("/config/user-dirs.dirs"));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOWNLOAD_DIR=\"" + downloads.toUtf8() + "\"\n");
    }
    EnvGuard config("XDG_CONFIG_HOME", (tmp.path() + QStringLiteral("/config")).toUtf8());

    // Counts the exported paths and cancels the import.
    int exportedPaths = -1;
    NestWindowHooks hooks;
    // The export is read here because the file is gone once the action returns, as the last check
    // expects. The empty list stands for a cancelled dialog.
    hooks.getFileNameExt = [&](const QString &, const QString &, const QString &) {
        QFile f(nestFilePath());
        QDomDocument doc;
        exportedPaths = f.open(QIODevice::ReadOnly) && doc.setContent(&f)
                            ? doc.elementsByTagName(QStringLiteral("path")).size()
                            : -1;
        return QStringList();
    };
    setNestWindowHooks(hooks);

    WindowFixture fixture;

    MainWindow &window = *fixture.window;
    PathShape *a = addSquare(0);
    addSquare(10);
    addSquare(20);
    window.ui->actionNest_Selected->trigger();
    EXPECT_EQ(exportedPaths, 3);

    window.setSelectionAndNotify({a});
    window.ui->actionNest_Selected->trigger();
    EXPECT_EQ(exportedPaths, 1);
    EXPECT_FALSE(QFile::exists(nestFilePath()));
    window.setSelectionAndNotify({});
    // The hook captures exportedPaths by reference, so it must not outlive this scope.
    setNestWindowHooks({});
}
