// Show Notes and the notes after a project load, through the real window
// and the real notes dialog, answered on its buttons.

#include "ui/mainwindow/mainwindow.h"

#include "actionskit.h"

#include "model/document/projectdocument.h"
#include "tests/support/modalhands.h"
#include "ui/dialogs/project/notesdialog.h"

#include "ui_mainwindow.h"
#include "ui_notesdialog.h"

#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>

namespace {

class MainWindowNotes : public ::testing::Test
{
protected:
    // Plays the user on the next modal notes dialog.
    void answerNotes(std::function<void(NotesDialog &)> act)
    {
        hands.answer<NotesDialog>([this, act](NotesDialog &dialog) {
            ++shown;
            act(dialog);
        });
    }
    static ProjectDocument *doc() { return appState().document; }

    ActionsFixture fixture;
    MainWindow &window = fixture.window;
    ModalHands hands;
    int shown = 0;
};

} // namespace

TEST_F(MainWindowNotes, ShowNotesStoresTheNotesAndMarksTheProjectModified)
{
    doc()->notes = QStringLiteral("Birch 3 mm");
    doc()->notesShowOnLoad = 0;
    doc()->modified = false;
    answerNotes([](NotesDialog &d) {
        EXPECT_EQ(d.form()->textEdit->toPlainText(), "Birch 3 mm");
        EXPECT_FALSE(d.form()->checkBox->isChecked());
        QTextEdit *edit = d.form()->textEdit;
        edit->setFocus();
        edit->moveCursor(QTextCursor::End);
        QTest::keyClicks(edit, QStringLiteral(", 80 % power"));
        QTest::mouseClick(d.form()->checkBox, Qt::LeftButton);
        QTest::mouseClick(d.form()->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    // Where the user finds it: in the window's menus.
    bool inMenu = false;
    for (QMenu *menu : window.findChildren<QMenu *>())
        inMenu = inMenu || menu->actions().contains(window.ui->action_ShowNotes);
    EXPECT_TRUE(inMenu);
    window.ui->action_ShowNotes->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(doc()->notes, "Birch 3 mm, 80 % power");
    EXPECT_EQ(doc()->notesShowOnLoad, 1);
    EXPECT_TRUE(doc()->modified);

    // Cancel changes nothing and marks nothing.
    doc()->modified = false;
    answerNotes([](NotesDialog &d) {
        d.form()->textEdit->clear();
        QTest::mouseClick(d.form()->buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    window.ui->action_ShowNotes->trigger();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(doc()->notes, "Birch 3 mm, 80 % power");
    EXPECT_FALSE(doc()->modified);

    // Emptied and stored: no notes left, yet the modified project does not
    // count as empty (so preferences are not imported over it).
    answerNotes([](NotesDialog &d) {
        QTextEdit *edit = d.form()->textEdit;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::mouseClick(d.form()->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    window.ui->action_ShowNotes->trigger();
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(doc()->notes, QString());
    EXPECT_EQ(doc()->shapeCount(), 0);
    EXPECT_TRUE(doc()->filePath.isEmpty());
    EXPECT_TRUE(doc()->modified);
    EXPECT_FALSE(doc()->isEmpty());
}

// Only a flag of exactly 1 brings the notes up after a load.
TEST_F(MainWindowNotes, AProjectLoadShowsTheNotesOnlyForTheFlagOne)
{
    QTemporaryDir dir;
    for (int flag : {0, 1, 2}) {
        SCOPED_TRACE(flag);
        doc()->notes = QStringLiteral("read me");
        doc()->notesShowOnLoad = flag;
        const QString path = dir.filePath(QStringLiteral("notes%1.vtrn2").arg(flag));
        ASSERT_TRUE(doc()->saveToFile(path, 1, QString()));
        shown = 0;
        QString seen;
        answerNotes([&seen](NotesDialog &d) {
            seen = d.form()->textEdit->toPlainText();
            QTest::mouseClick(d.form()->buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        });
        window.loadProjectFile(path, false, true, true);
        // The answer of a dialog that did not come goes with the loop.
        hands.forget();
        EXPECT_EQ(shown, flag == 1 ? 1 : 0);
        if (flag == 1) {
            EXPECT_EQ(seen, "read me");
        }
        EXPECT_EQ(doc()->notesShowOnLoad, flag);
    }
}
