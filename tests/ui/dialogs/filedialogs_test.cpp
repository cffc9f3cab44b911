/*
 * Checks how openExternalFileDialog gets its paths from three sources: a separate dialog program,
 * an installed handler, or the Qt dialog. The program comes first when the preferences allow it,
 * and when it is missing, crashes or leaves no answer, the handler or the Qt dialog is asked
 * instead. The filter index is passed by reference, going in as the preselected filter and coming
 * out as the chosen one. Answering and DialogProgram change process-wide state in their
 * constructors and undo it in their destructors, so a fresh one is built for each table row.
 */
#include "ui/dialogs/filedialogs.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"
#include "support/envguard.h"
#include "support/modalhands.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Answers with one path, recording what it was asked.
struct Answering
{
    // A negative chosenFilter leaves the caller's index as it was. The handler captures this, so
    // the object must stay in place while it is installed.
    explicit Answering(QStringList paths, int chosenFilter = -1)
    {
        setFileDialogHandler([this, paths, chosenFilter](const FileDialogRequest &r, int &index) {
            requests << r;
            if (chosenFilter >= 0)
                index = chosenFilter;
            return paths;
        });
    }
    // Clears the handler instead of bringing back an earlier one, so two of these should not
    // overlap.
    ~Answering() { setFileDialogHandler({}); }
    // Grows by one for each question that reaches the handler, so its size also shows whether the
    // handler was asked at all.
    QList<FileDialogRequest> requests;
};

} // namespace

TEST(FileDialogs, ASavedNameIsCompletedByTheExtensions)
{
    const QString cwd = QDir::currentPath();
    const QStringList svgAndDxf{"SVG (*.svg)", "DXF (*.dxf *.DXF)"};
    // An extension counts as present when a filter lists it, whatever its case, so "drawing.SVG"
    // stays. One that no filter lists is kept and added to: "drawing.txt" with "svg" gives
    // "drawing.txt.svg", not "drawing.svg". The pattern "*" holds no extension, so nothing is
    // added for it.
    const struct
    {
        const char *answer;
        QStringList filters;
        int chosen;
        const char *extension;
        QString result;
    } rows[] = {
        {"/d/drawing", {"SVG (*.svg)"}, 0, "svg", "/d/drawing.svg"},
        {"/d/drawing.SVG", {"SVG (*.svg)"}, 0, "svg", "/d/drawing.SVG"},
        {"/d/drawing.txt", {"SVG (*.svg)"}, 0, "svg", "/d/drawing.txt.svg"},
        {"/d/drawing.dxf", svgAndDxf, 0, "svg", "/d/drawing.dxf"}, // another filter lists it
        {"drawing", {"SVG (*.svg)"}, 0, "svg", cwd + "/drawing.svg"}, // made absolute
        // Without a default extension the chosen filter's first one serves.
        {"/d/part", svgAndDxf, 1, "", "/d/part.dxf"},
        {"/d/part.svg", svgAndDxf, 1, "", "/d/part.svg"},
        {"/d/part.txt", svgAndDxf, 1, "", "/d/part.txt.dxf"},
        {"/d/part.txt", svgAndDxf, 5, "", "/d/part.txt"}, // no such filter
        {"/d/part", {"All (*)"}, 0, "", "/d/part"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.answer);
        Answering user({QString::fromLatin1(r.answer)}, r.chosen);
        // Starts at 0, so the rows that choose 1 or 5 show that the handler's choice reaches the
        // caller. The 5 comes back unchanged although there are only two filters.
        int index = 0;
        const QStringList got = openExternalFileDialog(nullptr, "Save", r.filters, index, "/d",
                                                       FileDialogSaveFile, "drawing",
                                                       QString::fromLatin1(r.extension));
        EXPECT_EQ(got, QStringList{r.result});
        EXPECT_EQ(index, r.chosen);
    }
    // Opening completes nothing, and every chosen path is kept.
    Answering user({"/d/a", "/d/b.txt"});
    // This handler leaves the index alone, so the 1 must arrive in the request. "svg" is passed as
    // the default extension to show that opening ignores it: "/d/a" comes back bare.
    int index = 1;
    EXPECT_EQ(openExternalFileDialog(nullptr, "Open", svgAndDxf, index, "/d", FileDialogOpenFiles,
                                     QString(), "svg"),
              (QStringList{"/d/a", "/d/b.txt"}));
    // Fatal on purpose, since the lines after it index into the list.
    ASSERT_EQ(user.requests.size(), 1);
    EXPECT_EQ(user.requests[0].filterIndex, 1);
    EXPECT_EQ(user.requests[0].mode, FileDialogOpenFiles);
}

TEST(FileDialogs, TheWrapperAsksWithOneFilter)
{
    // An empty list stands for a cancelled dialog, which the wrapper turns into an empty name.
    Answering user({});
    EXPECT_TRUE(getFileNameExt(nullptr, "Pick", "Vantor (*.vtrn)", "/start", FileDialogOpenFile,
                               QString(), QString())
                    .isEmpty());
    ASSERT_EQ(user.requests.size(), 1);
    EXPECT_EQ(user.requests[0].caption, "Pick");
    EXPECT_EQ(user.requests[0].filters, QStringList{"Vantor (*.vtrn)"});
    EXPECT_EQ(user.requests[0].filterIndex, 0);
    EXPECT_EQ(user.requests[0].startFolder, "/start");
}

// Without a handler the Qt dialog asks; the saved name typed there is
// completed as well.
TEST(FileDialogs, TheQtDialogAnswersAndIsCompleted)
{
    QTemporaryDir dir;
    bool seen = false;
    ModalHands hands;
    // Queued before the call below, which blocks until the dialog is closed.
    hands.later(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            // The dialog is created inside the call under test, so the only way to reach it is to
            // search the top-level widgets.
            auto *d = qobject_cast<QFileDialog *>(w);
            if (!d || !d->isVisible())
                continue;
            seen = true;
            EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
            EXPECT_EQ(d->windowTitle(), "Save drawing");
            // Index 1 preselects the DXF filter. No default extension is given, so this filter is
            // what turns "plan" into "plan.dxf".
            EXPECT_EQ(d->selectedNameFilter(), "DXF (*.dxf)");
            // These child widgets belong to Qt's own widget dialog; a native platform dialog would
            // not have them.
            d->findChild<QLineEdit *>("fileNameEdit")->setText("plan");
            d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save)->click();
        }
    });
    int index = 1;
    const QStringList got = openExternalFileDialog(nullptr, "Save drawing",
                                                   {"SVG (*.svg)", "DXF (*.dxf)"}, index, dir.path(),
                                                   FileDialogSaveFile, QString(), QString());
    // Without this flag, the checks inside the lambda could be skipped unnoticed.
    EXPECT_TRUE(seen);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(got, QStringList{dir.path() + "/plan.dxf"});
}

namespace {

// The fake dialog program beside a stand-in program folder, and the
// preferences that allow it.
struct DialogProgram
{
    DialogProgram()
    {
        setFileDialogProgramFolder(QStringLiteral(VT_TEST_DATA_DIR "/../fakes/filedialog"));
        prefs.useExternalFileDialog = true;
        // The old pointer must be saved before it is replaced. From here until the destructor
        // runs, the shared state points into this object.
        before = appState().prefs;
        appState().prefs = &prefs;
    }
    ~DialogProgram()
    {
        setFileDialogProgramFolder(QString());
        appState().prefs = before;
    }
    // The request as the program received it (its path on the first line).
    QStringList log() const
    {
        // The log exists only if the program ran, so an empty list means it was not started. Text
        // ending in a newline splits into a final empty string, which the expected lines have to
        // include.
        QFile f(logPath);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n');
    }
    // The order of these members matters: logPath is built from folder, and logEnv from logPath.
    QTemporaryDir folder;
    QString logPath = folder.path() + "/request.log";
    EnvGuard logEnv{"VT_FAKE_DIALOG_LOG", logPath.toUtf8()};
    AppPrefs prefs;
    AppPrefs *before = nullptr;
};

} // namespace

TEST(FileDialogs, TheDialogProgramAnswersOrHandsBackToTheQtDialog)
{
    const struct
    {
        const char *name;
        // Null and empty differ: with a null answer and exit code 0 the Qt side is asked, while an
        // empty answer with code 3 is accepted as no paths and filter 3.
        QByteArray answer; // null: the request is left in place
        // Doubles as the chosen filter's index, so "2" gives index 2. 255 means cancelled: no
        // paths, the index stays at 1, and nobody else is asked.
        const char *exitCode;
        bool crash;
        QStringList paths;
        int index;
        bool qtAsked;
    } rows[] = {
        {"two paths", "C:\\\\a\\\\b.svg\\n\\n  /x/y.dxf  \\n", "2", false, {"C:/a/b.svg", "/x/y.dxf"}, 2, false},
        {"no answer", QByteArray(), "0", false, {"/qt/chosen"}, 7, true},
        {"cancelled", QByteArray(), "255", false, {}, 1, false},
        {"crashed", "/never/read\\n", "0", true, {"/qt/chosen"}, 7, true},
        {"empty answer", "", "3", false, {}, 3, false},
    };
    // In the first row the backslashes become slashes, the blank line is dropped and the spaces
    // around the second path are trimmed, leaving two paths. In the crashed row the answer is
    // ignored despite exit code 0.
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        DialogProgram program;
        EnvGuard answer("VT_FAKE_DIALOG_ANSWER", r.answer);
        EnvGuard code("VT_FAKE_DIALOG_EXIT", r.exitCode);
        EnvGuard crash("VT_FAKE_DIALOG_CRASH", r.crash ? QByteArray("1") : QByteArray());
        // No program row returns 7, so an index of 7 proves that the handler decided.
        Answering qt({"/qt/chosen"}, 7);
        int index = 1;
        const QStringList got = openExternalFileDialog(nullptr, "Open", {"A (*.a)", "B (*.b)"}, index,
                                                       "/start", FileDialogOpenFiles, QString(), QString());
        EXPECT_EQ(got, r.paths);
        EXPECT_EQ(index, r.index);
        EXPECT_EQ(qt.requests.size(), r.qtAsked ? 1 : 0);
        // The request file and its private folder are gone after the run.
        const QStringList log = program.log();
        // The program must have run in every row, even where the handler answered in the end. The
        // lines below also need a first entry to read.
        ASSERT_FALSE(log.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(log.first()));
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(log.first()).path()));
        // The process id is written in hexadecimal, so an id of 255 would give
        // "VantorFileDialog_ff.txt".
        EXPECT_EQ(QFileInfo(log.first()).fileName(),
                  QString("VantorFileDialog_%1.txt").arg(QCoreApplication::applicationPid(), 0, 16));
    }
}

TEST(FileDialogs, TheRequestHoldsItsLinesInOrder)
{
    const QStringList filters{"A (*.a)", "B (*.b *.c)"};
    // Each filter becomes its full text and its patterns, joined by "|", with ";" between
    // patterns: "B (*.b *.c)" gives "B (*.b *.c)|*.b;*.c". Slashes in the folder turn into
    // backslashes. Only the save row has E and N lines, and it has no O line; the unknown mode 7
    // leaves out both M and O.
    const struct
    {
        int mode;
        QString name;
        QString extension;
        QStringList lines; // after "VTDLG" and "H:0"
    } rows[] = {
        {FileDialogOpenFile, "", "", {"M:O", "O:S", "T:Pick", "F:A (*.a)|*.a|B (*.b *.c)|*.b;*.c", "I:1", "P:\\home\\me", ""}},
        {FileDialogOpenFiles, "", "", {"M:O", "O:M", "T:Pick", "F:A (*.a)|*.a|B (*.b *.c)|*.b;*.c", "I:1", "P:\\home\\me", ""}},
        {FileDialogSaveFile, "drawing", "svg",
         {"M:S", "T:Pick", "E:svg", "F:A (*.a)|*.a|B (*.b *.c)|*.b;*.c", "I:1", "P:\\home\\me", "N:drawing", ""}},
        {7, "", "", {"T:Pick", "F:A (*.a)|*.a|B (*.b *.c)|*.b;*.c", "I:1", "P:\\home\\me", ""}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.mode);
        DialogProgram program;
        // Cancelling ends the run there. No handler is installed in this test, so falling back
        // would open a real Qt dialog and block.
        EnvGuard code("VT_FAKE_DIALOG_EXIT", "255");
        int index = 1;
        openExternalFileDialog(nullptr, "Pick", filters, index, "/home/me", r.mode, r.name, r.extension);
        QStringList log = program.log();
        ASSERT_GE(log.size(), 3);
        log.removeFirst(); // the request's path
        // Comparing whole lists checks the order and also that no extra line is present.
        EXPECT_EQ(log, QStringList({"VTDLG", "H:0"}) + r.lines);
    }
    // No filters give "F:" alone.
    DialogProgram program;
    EnvGuard code("VT_FAKE_DIALOG_EXIT", "255");
    int index = 0;
    openExternalFileDialog(nullptr, "Pick", {}, index, "/", FileDialogOpenFile, QString(), QString());
    // Matches a whole line, so "F:" followed by a filter would not pass.
    EXPECT_TRUE(program.log().contains("F:"));
}

TEST(FileDialogs, TheProgramIsUsedOnlyWhenThePreferencesAllowIt)
{
    // The program is asked in just one of the four combinations: bypassing system dialogs wins
    // even when the external one is enabled.
    const struct
    {
        bool useExternal;
        bool bypass;
        bool programAsked;
    } rows[] = {{true, false, true}, {false, false, false}, {true, true, false}, {false, true, false}};
    for (const auto &r : rows) {
        DialogProgram program;
        // Takes effect at once, because the constructor has already pointed the shared state at
        // these preferences.
        program.prefs.useExternalFileDialog = r.useExternal;
        program.prefs.bypassSystemDialogs = r.bypass;
        EnvGuard answer("VT_FAKE_DIALOG_ANSWER", "/from/program\\n");
        Answering qt({"/qt/chosen"});
        int index = 0;
        const QStringList got =
            openExternalFileDialog(nullptr, "Open", {"A (*.a)"}, index, "/", FileDialogOpenFile, QString(), QString());
        EXPECT_EQ(got, QStringList{r.programAsked ? "/from/program" : "/qt/chosen"});
        // The log file shows whether the program was started, independently of the path that came
        // back.
        EXPECT_EQ(QFileInfo::exists(program.logPath), r.programAsked);
    }
    // A missing program leaves the Qt dialog to ask.
    DialogProgram program;
    QTemporaryDir empty;
    // Has to come after the constructor, which set the folder of the fake program. The destructor
    // clears either value.
    setFileDialogProgramFolder(empty.path());
    Answering qt({"/qt/chosen"});
    int index = 0;
    EXPECT_EQ(openExternalFileDialog(nullptr, "Open", {"A (*.a)"}, index, "/", FileDialogOpenFile, QString(),
                                     QString()),
              QStringList{"/qt/chosen"});
}

// The program's answer is completed like the Qt dialog's.
TEST(FileDialogs, ASavedNameFromTheProgramIsCompleted)
{
    DialogProgram program;
    // The backslashes are turned into slashes and the default extension is then added, giving
    // "/work/drawing.svg".
    EnvGuard answer("VT_FAKE_DIALOG_ANSWER", "\\\\work\\\\drawing\\n");
    int index = 0;
    EXPECT_EQ(openExternalFileDialog(nullptr, "Save", {"SVG (*.svg)"}, index, "/", FileDialogSaveFile,
                                     "drawing", "svg"),
              QStringList{"/work/drawing.svg"});
}

// The old name in the shared temporary folder is predictable; whatever is
// planted there is neither followed nor read.
TEST(FileDialogs, APlantedRequestFileIsNeverTouched)
{
    QTemporaryDir victimFolder;
    const QString victim = victimFolder.path() + "/precious.txt";
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me\n");
    }
    const QString planted = QDir::tempPath()
        + QString("/VantorFileDialog_%1.txt").arg(QCoreApplication::applicationPid(), 0, 16);
    // A link left by an earlier run with the same process id would make QFile::link fail.
    QFile::remove(planted);
    ASSERT_TRUE(QFile::link(victim, planted));
    DialogProgram program;
    // Exit code 0 with no answer set hands the question back, so the path comes from the handler.
    EnvGuard code("VT_FAKE_DIALOG_EXIT", "0");
    Answering qt({"/qt/chosen"});
    int index = 0;
    EXPECT_EQ(openExternalFileDialog(nullptr, "Open", {"A (*.a)"}, index, "/", FileDialogOpenFile, QString(),
                                     QString()),
              QStringList{"/qt/chosen"});
    // Reading the target itself shows that nothing was written through the link.
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "keep me\n");
    // The first log line is the path the program was really given. Its file name has the same form
    // as the link's, so the folder must be what differs.
    EXPECT_NE(program.log().first(), planted);
    // The link lies outside the temporary folders that delete themselves, so it is removed by
    // hand. This deletes the link, not its target.
    QFile::remove(planted);
}
