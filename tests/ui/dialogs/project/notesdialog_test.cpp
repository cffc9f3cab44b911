/*
 * Drives the notes dialog through its own widgets and checks what reaches the project document.
 * The dialog takes text and flag from the document when it is built, so a test sets doc first and
 * builds the dialog after. run() then shows it modally while a queued callback plays the user. OK
 * writes both values back and raises one event, while the ways of leaving without OK write nothing
 * and raise none.
 */
#include "ui/dialogs/project/notesdialog.h"

#include "tests/app/core/eventrecorder.h"
#include "model/document/projectdocument.h"

#include "ui_notesdialog.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class Notes : public ::testing::Test
{
protected:
    // Runs the dialog modally as its callers do and lets act play the user.
    int run(NotesDialog &dialog, const std::function<void(NotesDialog &)> &act)
    {
        // exec() blocks, so the user's part is queued first and runs once the dialog's own event
        // loop turns. The lambda holds a copy of act but only a reference to the dialog. Passing
        // the dialog as context drops the call if the dialog is gone by then.
        QTimer::singleShot(0, &dialog, [&dialog, act] { act(dialog); });
        // A dialog the user left open is closed after a while, so the test ends.
        QTimer::singleShot(5000, &dialog, [&dialog] { dialog.done(-1); });
        // The result is 1 for accepted, 0 for rejected and -1 when the timer had to close the
        // dialog, so a comparison with either of the first two also catches a dialog that hung.
        return dialog.exec();
    }
    static void click(NotesDialog &dialog, QDialogButtonBox::StandardButton which)
    {
        // The click is delivered before mouseClick returns, so the dialog has already handled the
        // button when act ends.
        QTest::mouseClick(dialog.form()->buttonBox->button(which), Qt::LeftButton);
    }

    // GoogleTest builds a new fixture for each test, so nothing leaks between tests. Loops inside
    // one test share this document and must reset it themselves.
    ProjectDocument doc;
    EventRecorder events;
};

} // namespace

TEST_F(Notes, TheForm)
{
    NotesDialog dialog(nullptr, &doc);
    Ui::NotesDialog &ui = *dialog.form();
    EXPECT_EQ(dialog.objectName(), "NotesDialog");
    EXPECT_EQ(dialog.windowTitle(), "Project Notes");
    EXPECT_EQ(dialog.size(), QSize(528, 345));
    EXPECT_EQ(ui.verticalLayout_3->contentsMargins(), QMargins(3, 3, 3, 3));
    EXPECT_EQ(ui.groupBox_2->title(), "Notes");
    EXPECT_EQ(ui.verticalLayout->spacing(), 3);
    EXPECT_EQ(ui.verticalLayout->contentsMargins(), QMargins(3, 3, 3, 3));
    EXPECT_EQ(ui.verticalLayout->indexOf(ui.textEdit), 0);
    EXPECT_EQ(ui.textEdit->font().pointSize(), 12);
    EXPECT_EQ(ui.horizontalLayout_3->sizeConstraint(), QLayout::SetMinimumSize);
    EXPECT_EQ(ui.horizontalLayout_3->contentsMargins().top(), 3);
    EXPECT_EQ(ui.horizontalLayout_3->contentsMargins().bottom(), 3);
    EXPECT_EQ(ui.horizontalLayout_3->stretch(0), 1);
    EXPECT_EQ(ui.horizontalLayout_3->stretch(1), 1);
    EXPECT_EQ(ui.checkBox->text(), "Show on File Open");
    EXPECT_EQ(ui.buttonBox->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
}

// The box is ticked only for a flag of exactly 1; OK stores 1 or 0, the
// text, and tells the window even when nothing was touched.
TEST_F(Notes, OkStoresBothValuesUnchangedOrNot)
{
    const struct
    {
        int32_t flag;
        bool ticked;
        // A flag of 2 shows an empty box, and OK then stores 0, so merely confirming the dialog
        // changes such a document.
        int32_t stored;
    } cases[] = {{1, true, 1}, {0, false, 0}, {2, false, 0}, {-1, false, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flag);
        doc.notesShowOnLoad = c.flag;
        doc.notes = QStringLiteral("Cut at 80 %\nsecond <b>line</b>");
        // The recorder keeps adding up, so without this the second case would see two events.
        events.seen.clear();
        NotesDialog dialog(nullptr, &doc);
        EXPECT_EQ(dialog.form()->checkBox->isChecked(), c.ticked);
        EXPECT_EQ(dialog.form()->textEdit->toPlainText(), doc.notes); // no markup read
        EXPECT_EQ(run(dialog, [](NotesDialog &d) { click(d, QDialogButtonBox::Ok); }), QDialog::Accepted);
        EXPECT_EQ(doc.notesShowOnLoad, c.stored);
        EXPECT_EQ(doc.notes, "Cut at 80 %\nsecond <b>line</b>");
        // Comparing the whole list also fails on a second event, not only on a missing one.
        EXPECT_EQ(events.types(), QList<int>{ShapesAddedOrRemoved});
    }
}

TEST_F(Notes, TheUsersEditsAreStoredAsPlainText)
{
    doc.notes = QStringLiteral("old");
    NotesDialog dialog(nullptr, &doc);
    run(dialog, [](NotesDialog &d) {
        // A click toggles, so the 1 expected below also relies on a new document starting with the
        // box unticked.
        QTest::mouseClick(d.form()->checkBox, Qt::LeftButton);
        QTextEdit *edit = d.form()->textEdit;
        edit->setFocus();
        edit->selectAll();
        // Formatted text pasted in keeps only its characters.
        auto *mime = new QMimeData;
        mime->setHtml(QStringLiteral("<p><b>Bold</b> and <i>red</i></p>"));
        mime->setText(QStringLiteral("Bold and red"));
        // The clipboard takes ownership of the mime object, so it is not deleted here. It offers
        // HTML and plain text together, which leaves the choice to the edit.
        QApplication::clipboard()->setMimeData(mime);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClicks(edit, QStringLiteral(" text"));
        click(d, QDialogButtonBox::Ok);
    });
    // The paste replaced the selected "old", and the typed " text" followed at the cursor.
    EXPECT_EQ(doc.notes, "Bold and red text");
    EXPECT_EQ(doc.notesShowOnLoad, 1);

    // Emptied: no notes.
    NotesDialog again(nullptr, &doc);
    run(again, [](NotesDialog &d) {
        d.form()->textEdit->selectAll();
        QTest::keyClick(d.form()->textEdit, Qt::Key_Delete);
        click(d, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(doc.notes, QString());
}

TEST_F(Notes, CancelEscapeAndClosingStoreNothing)
{
    const std::function<void(NotesDialog &)> leave[] = {
        [](NotesDialog &d) { click(d, QDialogButtonBox::Cancel); },
        [](NotesDialog &d) { QTest::keyClick(&d, Qt::Key_Escape); },
        [](NotesDialog &d) { d.close(); },
    };
    for (const auto &way : leave) {
        doc.notes = QStringLiteral("kept");
        doc.notesShowOnLoad = 1;
        events.seen.clear();
        NotesDialog dialog(nullptr, &doc);
        const int result = run(dialog, [way](NotesDialog &d) {
            // Both widgets are changed before leaving, so a dialog that wrote edits to the
            // document at once would be caught below.
            d.form()->textEdit->setPlainText(QStringLiteral("typed"));
            d.form()->checkBox->setChecked(false);
            way(d);
        });
        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_EQ(doc.notes, "kept");
        EXPECT_EQ(doc.notesShowOnLoad, 1);
        EXPECT_TRUE(events.seen.isEmpty());
    }
}
