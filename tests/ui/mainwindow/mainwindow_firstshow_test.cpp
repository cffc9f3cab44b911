// The window's first show on a temporary settings folder (the command-line
// file, the cut library, the notes and SHX reports, the queued start-up
// checks) and the interface language switch.

#include "tests/ui/mainwindow/devicewindowkit.h"

#include "app/core/numberseparators.h"
#include "model/document/projectdocument.h"
#include "model/layers/cutlibrary.h"
#include "support/testfiles.h"
#include "support/waitfor.h"
#include "ui/dialogs/dialogfactory.h"
#include "ui/docks/cutlibrary/cutlibrarywidget.h"
#include "ui/help/helpdialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Checks how the window picks a file from its arguments, what its first-shown slot does with that
// file, the cut library and the pending reports, and how a language change touches the texts, the
// stored code and the number separators. The fixture swaps two static function pointers of
// MainWindow for lambdas that read file-level variables, so a test sets those variables before it
// calls show(). The slot runs directly, so its effects can be checked as soon as show() returns;
// only the queued start-up checks need the event loop.
TEST(MainWindowCommandLine, TheLastArgumentThatIsNoOptionNorItsValueIsTheFile)
{
    // The first argument is the program and does not count as a file; an empty expected file means
    // there is nothing to open. With a.vtrn2, -d and b.vtrn2 both paths qualify and the later one
    // wins.
    const struct
    {
        QStringList arguments;
        QString file;
    } cases[] = {
        {{"/opt/vantor/Vantor"}, ""},
        {{"/opt/vantor/Vantor", "--prefsdir", "/home/u/settings"}, ""},
        {{"/opt/vantor/Vantor", "-l", "-p", "-d", "--forcenew"}, ""},
        {{"/opt/vantor/Vantor", "--devname", "Shop Laser", "/work/plan.vtrn2"}, "/work/plan.vtrn2"},
        {{"/opt/vantor/Vantor", "/work/a.vtrn2", "-d", "/work/b.vtrn2"}, "/work/b.vtrn2"},
        // An option word as a value is the value, not an option.
        {{"/opt/vantor/Vantor", "--prefsdir", "-d", "/work/c.svg"}, "/work/c.svg"},
        {{"/opt/vantor/Vantor", "/work/d.vtrn2", "--devname"}, "/work/d.vtrn2"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MainWindow::commandLineFile(c.arguments), c.file) << c.arguments.join(' ').toStdString();
}

// Kept at file level because the hooks are plain function pointers, and a lambda with captures
// cannot convert to one. s_expanded records each path the conversion was asked for, and s_longForm
// is its answer, where empty stands for a failed conversion.
QStringList s_arguments;
QStringList s_expanded;
QString s_longForm;

class FirstShow : public DeviceWindowTest
{
protected:
    void SetUp() override
    {
        DeviceWindowTest::SetUp();
        s_arguments = {"/opt/vantor/Vantor"};
        s_expanded.clear();
        argumentsBefore = std::exchange(MainWindow::commandLineArguments, [] { return s_arguments; });
        longPathBefore = std::exchange(MainWindow::longPathOf, [](const QString &path) {
            s_expanded << path;
            return s_longForm;
        });
    }
    void TearDown() override
    {
        // The hooks are static and outlive this fixture; left in place they would hand these faked
        // arguments to whatever test runs next.
        MainWindow::commandLineArguments = argumentsBefore;
        MainWindow::longPathOf = longPathBefore;
        DeviceWindowTest::TearDown();
    }
    // Calls the slot by name and returns once it has run. A test may call it several times, and
    // each call goes through the first-show steps again with the state set up by then.
    void show() { QMetaObject::invokeMethod(&window(), "main_first_shown", Qt::DirectConnection); }
    QString savedProject(const QString &name)
    {
        ProjectDocument document;
        document.setListSharing(true);
        const QString path = dir.filePath(name);
        // EXPECT and not ASSERT, because an ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(document.saveToFile(path, 1, QString()));
        return path;
    }

    QTemporaryDir dir;
    QStringList (*argumentsBefore)() = nullptr;
    QString (*longPathBefore)(const QString &) = nullptr;
};

TEST_F(FirstShow, TheCommandLineFileOpensAsARememberedProjectAShortFormExpandedFirst)
{
    AppPrefs &prefs = *appState().prefs;
    const QString plan = savedProject("plan.vtrn2");
    const QString other = savedProject("other.vtrn2");
    s_longForm = plan;
    s_arguments = {"/opt/vantor/Vantor", "--devname", "Shop Laser", "/tmp/PLAN~1.VTR"};
    show();
    // Only the file argument is passed on for expansion, once and as typed; the value "Shop Laser"
    // is not.
    EXPECT_EQ(s_expanded, QStringList{"/tmp/PLAN~1.VTR"});
    EXPECT_EQ(appState().document->filePath, plan);
    EXPECT_EQ(prefs.recentFiles.value(0), plan);

    // Without a "~" the path goes as it is.
    s_arguments = {"/opt/vantor/Vantor", other};
    show();
    EXPECT_EQ(s_expanded.size(), 1);
    EXPECT_EQ(appState().document->filePath, other);

    // A conversion that fails leaves the short form, which the loader reports.
    s_longForm.clear();
    const QString shortForm = dir.filePath("GONE~1.VTR");
    s_arguments = {"/opt/vantor/Vantor", shortForm};
    show();
    // The count went from 1 to 2, so the conversion was asked and its empty answer led to the
    // short form in the box.
    EXPECT_EQ(s_expanded.size(), 2);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].text.contains(shortForm)) << boxes[0].text.toStdString();

    // The options and their values open nothing.
    boxes.clear();
    // The pointer is kept to compare identity: the same document must still be open afterwards.
    const ProjectDocument *open = appState().document;
    s_arguments = {"/opt/vantor/Vantor", "--prefsdir", dir.path()};
    show();
    EXPECT_EQ(appState().document, open);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(FirstShow, TheCutLibraryThenTheNotesAndTheShxReportOnce)
{
    AppPrefs &prefs = *appState().prefs;
    CutLibraryWidget *library = window().cutLibraryDock();
    const QString last = dir.filePath("last.clb");
    const QString own = dir.filePath("device.clb");
    // Each library gets one entry whose material is the file's base name, so "device" as the
    // material later proves that the entries came from device.clb and not just the path.
    for (const QString &path : {last, own}) {
        CutLibrary file;
        file.addEntry(QFileInfo(path).baseName(), 3, "Cut", "", CutSetting(), false);
        ASSERT_TRUE(file.save(path));
    }
    prefs.lastLibraryPath = last;
    show();
    EXPECT_EQ(library->libraryPath(), last);
    // The device's own library wins.
    LaserDevice *device = addDevice("GRBL", 0);
    device->lastDevLibraryPath = own;
    appState().device = device;
    show();
    EXPECT_EQ(library->libraryPath(), own);
    EXPECT_EQ(appState().cutLibrary->entries().at(0)->material, "device");

    // The pending notes open the help window on its usage notes.
    ScriptedDialogs dialogs;
    QList<int> tabs;
    dialogs.answer("HelpDialog", [&tabs](QDialog &d) {
        tabs << static_cast<HelpDialog &>(d).currentTab();
        return int(QDialog::Accepted);
    });
    window().notesPending = true;
    prefs.shxFontFolder = dir.filePath("no-such-folder");
    // Loading from the missing folder happens before the boxes are cleared, so the single box
    // counted below comes from show() itself.
    window().loadShxFonts();
    ASSERT_TRUE(window().shxFolderMissing());
    boxes.clear();
    show();
    EXPECT_FALSE(window().notesPending);
    EXPECT_EQ(tabs, QList<int>{HelpDialog::kNotesTab});
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].title, "SHX Font Load");
    EXPECT_EQ(boxes[0].text, "SHX Font directory unavailable or does not exist: " + dir.filePath("no-such-folder"));
    EXPECT_EQ(boxes[0].icon, AlertBoxIcon::Critical);
    // The flag is cleared and the report given by now, so another show adds no second box.
    show();
    EXPECT_EQ(boxes.size(), 1);
}

QList<int> s_exitCodes;

TEST_F(FirstShow, QueuesTheStartupChecksForTheNextTurnOfTheEventLoop)
{
    const bool queueBefore = std::exchange(MainWindow::queueStartupChecks, true);
    // Replaced so that a refused licence records its exit code instead of ending the test program.
    void (*exitBefore)(int) = std::exchange(MainWindow::exitProgram, [](int code) { s_exitCodes << code; });
    s_exitCodes.clear();
    ScriptedDialogs dialogs;
    dialogs.answer("EULAViewer", QDialog::Rejected);
    show();
    // Nothing may be opened inside the slot; the licence dialog appears only once events are
    // processed below.
    EXPECT_TRUE(dialogs.made().isEmpty());
    EXPECT_TRUE(processUntil([] { return !s_exitCodes.isEmpty(); }, kHangMs));
    EXPECT_EQ(dialogs.made(), QList<QByteArray>{"EULAViewer"});
    // Both are restored before the last check. The checks above are EXPECTs, which do not leave
    // the test early, so these lines are reached even after a failure.
    MainWindow::queueStartupChecks = queueBefore;
    MainWindow::exitProgram = exitBefore;
    EXPECT_EQ(s_exitCodes, QList<int>{0});
}

// ---- the language switch ----

TEST(MainWindowTranslations, LoadsOnceStoresOnlyWhatLoadedOrEnglishAndKeepsSystemNumbers)
{
    WindowFixture f;
    MainWindow &w = *f.window;
    AppPrefs &prefs = *appState().prefs;
    QTemporaryDir languages;
    const QString de = languages.filePath("Vantor_de.qm");
    // A copy in the temporary folder, because the test deletes the file later to prove that it is
    // not read again.
    ASSERT_TRUE(QFile::copy(VT_LANGUAGE_TEST_QM_DIR "/Vantor_de.qm", de));
    w.translationsFolder = languages.path();
    prefs.language.clear();
    const QLocale german(QLocale::German, QLocale::Germany);
    // These fields get a German locale and the separators get 'x' and 'y', values the load has to
    // replace; otherwise the checks after it could pass without it doing anything.
    const char *fields[] = {"sbSpeed", "sbMinPower", "sbMaxPower", "sbFrequency", "sbQPulseWidth",
                            "sbMaterialHeight", "sbSupportHeight"};
    for (const char *name : fields)
        w.findChild<QWidget *>(name)->setLocale(german);
    decimalPointChar() = QLatin1Char('x');
    groupSeparatorChar() = QLatin1Char('y');
    // Translates at each call, so it shows the translator installed at that moment.
    const auto recentTitle = [] { return QCoreApplication::translate("MainWindow", "&Recent Projects"); };

    w.loadTranslations("de");
    EXPECT_EQ(recentTitle(), QStringLiteral("&Zuletzt geöffnet"));
    EXPECT_EQ(prefs.language, "de");
    EXPECT_EQ(w.currentLanguage(), "de");
    const QLocale system = QLocale::system();
    EXPECT_EQ(decimalPointChar(), system.decimalPoint().at(0));
    EXPECT_EQ(groupSeparatorChar(), system.groupSeparator().at(0));
    for (const char *name : fields)
        EXPECT_EQ(w.findChild<QWidget *>(name)->locale(), system) << name;

    // The same code again reloads nothing: the file is not missed.
    ASSERT_TRUE(QFile::remove(de));
    w.loadTranslations("de");
    // A reload would have failed on the deleted file and left the translator empty, as "fr" does
    // below.
    EXPECT_FALSE(w.appTranslator().isEmpty());
    EXPECT_EQ(recentTitle(), QStringLiteral("&Zuletzt geöffnet"));

    // A missing file leaves English and keeps the stored code; "en" is
    // stored without one.
    w.loadTranslations("fr");
    EXPECT_TRUE(w.appTranslator().isEmpty());
    EXPECT_EQ(recentTitle(), QStringLiteral("&Recent Projects"));
    EXPECT_EQ(prefs.language, "de");
    w.loadTranslations("en");
    EXPECT_EQ(prefs.language, "en");
    // The separators are shared values reached by reference, so 'x' and 'y' or the system's
    // characters must not leak into later tests; they are left as point and comma.
    decimalPointChar() = QLatin1Char('.');
    groupSeparatorChar() = QLatin1Char(',');
}

} // namespace
