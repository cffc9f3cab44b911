#include "ui/dialogs/filedialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Answers with one path, recording what it was asked.
struct Answering
{
    explicit Answering(QStringList paths, int chosenFilter = -1)
    {
        setFileDialogHandler([this, paths, chosenFilter](const FileDialogRequest &r, int &index) {
            requests << r;
            if (chosenFilter >= 0)
                index = chosenFilter;
            return paths;
        });
    }
    ~Answering() { setFileDialogHandler({}); }
    QList<FileDialogRequest> requests;
};

} // namespace

TEST(FileDialogs, ASavedNameIsCompletedByTheExtensions)
{
    const QString cwd = QDir::currentPath();
    const QStringList svgAndDxf{"SVG (*.svg)", "DXF (*.dxf *.DXF)"};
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
        int index = 0;
        const QStringList got = openExternalFileDialog(nullptr, "Save", r.filters, index, "/d",
                                                       FileDialogSaveFile, "drawing",
                                                       QString::fromLatin1(r.extension));
        EXPECT_EQ(got, QStringList{r.result});
        EXPECT_EQ(index, r.chosen);
    }
    // Opening completes nothing, and every chosen path is kept.
    Answering user({"/d/a", "/d/b.txt"});
    int index = 1;
    EXPECT_EQ(openExternalFileDialog(nullptr, "Open", svgAndDxf, index, "/d", FileDialogOpenFiles,
                                     QString(), "svg"),
              (QStringList{"/d/a", "/d/b.txt"}));
    ASSERT_EQ(user.requests.size(), 1);
    EXPECT_EQ(user.requests[0].filterIndex, 1);
    EXPECT_EQ(user.requests[0].mode, FileDialogOpenFiles);
}

TEST(FileDialogs, TheWrapperAsksWithOneFilter)
{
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
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *d = qobject_cast<QFileDialog *>(w);
            if (!d || !d->isVisible())
                continue;
            seen = true;
            EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
            EXPECT_EQ(d->windowTitle(), "Save drawing");
            EXPECT_EQ(d->selectedNameFilter(), "DXF (*.dxf)");
            d->findChild<QLineEdit *>("fileNameEdit")->setText("plan");
            d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save)->click();
        }
    });
    int index = 1;
    const QStringList got = openExternalFileDialog(nullptr, "Save drawing",
                                                   {"SVG (*.svg)", "DXF (*.dxf)"}, index, dir.path(),
                                                   FileDialogSaveFile, QString(), QString());
    EXPECT_TRUE(seen);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(got, QStringList{dir.path() + "/plan.dxf"});
}
