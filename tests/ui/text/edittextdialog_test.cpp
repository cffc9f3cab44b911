// The text edit dialog: quick layouts while typing, the full one after the
// pause and at close, the Tab key kept out, the paste that expands tabs,
// and the quick-layout flag put back when the dialog goes.

#include "ui/text/edittextdialog.h"

#include "app/core/laserevent.h"
#include "model/shapes/textshape.h"
#include "ui/text/vttextedit.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each event the dialog sends, with whether the layout was in its quick
// mode then.
class EventRecorder : public QObject
{
public:
    QList<std::pair<int, bool>> events;
    bool event(QEvent *e) override
    {
        // Types are kept as their distance from QEvent::User plus 1000, so QEvent::User + 13 is
        // listed as 1013. Qt's built-in events lie below QEvent::User and are left out, so the
        // expected lists need not allow for them.
        if (e->type() >= QEvent::User)
            events.append({int(e->type()) - int(QEvent::User) + 1000, textQuickPreview});
        return true;
    }
    QList<int> types() const
    {
        QList<int> out;
        for (const auto &e : events)
            out << e.first;
        return out;
    }
};

// A shown dialog over a text that reads "old", with the recorder receiving the laser events.
// Receiver and flag are saved in the initializer list, before the body replaces the one and the
// dialog can change the other, so a test can build several rigs in turn.
struct TextRig
{
    TextRig() : savedReceiver(LaserEvent::receiver()), savedFlag(textQuickPreview)
    {
        LaserEvent::setReceiver(&recorder);
        text = std::make_unique<TextShape>();
        text->setText(QStringLiteral("old"));
        dialog = std::make_unique<EditTextDialog>();
        dialog->setTextShape(text.get());
        // reset() takes ownership, so the backup outlives the dialog and is freed with the rig.
        backup.reset(dialog->shapeBackup());
        dialog->show();
        dialog->textEdit->setFocus();
        // Typed characters have to append: "ab" after "old" gives "oldab".
        dialog->textEdit->moveCursor(QTextCursor::End);
    }
    ~TextRig()
    {
        // The dialog goes first. Its destructor writes textQuickPreview, which the last line here
        // must override, and it edits the text through a raw pointer, so the text has to be there
        // until the dialog is gone.
        dialog.reset();
        LaserEvent::setReceiver(savedReceiver);
        textQuickPreview = savedFlag;
    }
    void click(QDialogButtonBox::StandardButton button)
    {
        QTest::mouseClick(dialog->buttonBox->button(button), Qt::LeftButton);
    }

    EventRecorder recorder;
    std::unique_ptr<TextShape> text;
    std::unique_ptr<TextShape> backup; // the window's to free
    std::unique_ptr<EditTextDialog> dialog;
    QObject *savedReceiver;
    bool savedFlag;
};

} // namespace

TEST(EditTextDialog, TypingLaysOutQuicklyAndThePauseInFull)
{
    TextRig rig;
    EXPECT_EQ(rig.dialog->windowTitle(), "Edit Text Shape");
    EXPECT_EQ(rig.dialog->size(), QSize(762, 320));
    EXPECT_EQ(rig.dialog->textEdit->font().pointSize(), 12);
    EXPECT_EQ(rig.dialog->textEdit->toPlainText(), "old");
    EXPECT_TRUE(rig.recorder.events.isEmpty()); // opening is not typing

    QTest::keyClicks(rig.dialog->textEdit, "ab");
    EXPECT_EQ(rig.text->text, "oldab");
    // Each key sends 1013 and then 1001, so two keys make four events. The flag is already on when
    // the first one arrives.
    EXPECT_EQ(rig.recorder.events,
              (QList<std::pair<int, bool>>{{1013, true}, {1001, true}, {1013, true}, {1001, true}}));
    EXPECT_TRUE(rig.dialog->renderTimer->isActive());
    EXPECT_EQ(rig.dialog->renderTimer->interval(), 400);

    rig.recorder.events.clear();
    // The slot is called directly, while the timer is still running, so the inactive timer checked
    // next is the slot's own doing and not an expired one.
    rig.dialog->on_render_timer(); // the 400 ms ran out
    EXPECT_FALSE(rig.dialog->renderTimer->isActive());
    EXPECT_FALSE(textQuickPreview);
    EXPECT_EQ(rig.recorder.events, (QList<std::pair<int, bool>>{{1013, false}, {1001, false}}));
    EXPECT_EQ(rig.backup->text, "old");
}

TEST(EditTextDialog, ClosingWithinThePauseLeavesTheTextLaidOutInFull)
{
    for (const bool ok : {true, false}) {
        // Each pass needs a rig of its own, since the click closes the dialog.
        TextRig rig;
        QTest::keyClicks(rig.dialog->textEdit, "x");
        ASSERT_TRUE(textQuickPreview);
        // Drops the pair that typing "x" sent, leaving the events of the close alone.
        rig.recorder.events.clear();
        rig.click(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        EXPECT_EQ(rig.dialog->result(), ok ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_FALSE(textQuickPreview) << ok;
        EXPECT_FALSE(rig.dialog->renderTimer->isActive()) << ok;
        // Both ways of closing lay the text out again with 1013 and 1001; Ok sends 1010 between
        // the two.
        const QList<int> expected = ok ? QList<int>{1013, 1010, 1001} : QList<int>{1013, 1001};
        EXPECT_EQ(rig.recorder.types(), expected) << ok;
        // The flag is checked as it was when each event was sent. One switched off after the
        // events would pass the check above, yet the receiver would have worked in quick mode.
        for (const auto &e : rig.recorder.events)
            EXPECT_FALSE(e.second) << ok;
    }
}

TEST(EditTextDialog, OkWithTheEditorEmptiedKeepsTheOpeningText)
{
    TextRig rig;
    rig.dialog->textEdit->selectAll();
    QTest::keyClick(rig.dialog->textEdit, Qt::Key_Delete);
    // The deletion reaches the shape at once, so the "old" found after Ok was put back, not merely
    // left alone.
    EXPECT_EQ(rig.text->text, "");
    rig.click(QDialogButtonBox::Ok);
    EXPECT_EQ(rig.text->text, "old");
}

TEST(EditTextDialog, TabChangesNothingAndKeepsTheFocus)
{
    TextRig rig;
    // QApplication::focusWidget() answers for the active window, so without this the last check
    // would have no widget to compare.
    QApplication::setActiveWindow(rig.dialog.get());
    rig.dialog->textEdit->setFocus();
    QTest::keyClick(rig.dialog->textEdit, Qt::Key_Tab);
    EXPECT_EQ(rig.dialog->textEdit->toPlainText(), "old");
    EXPECT_TRUE(rig.recorder.events.isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), rig.dialog->textEdit);
}

TEST(EditTextDialog, TheDestructorPutsTheQuickLayoutFlagBack)
{
    // Starting from true is the telling case: the render slot turns the flag off, so a destructor
    // that did nothing, or just cleared it, would fail there.
    for (const bool before : {false, true}) {
        textQuickPreview = before;
        auto dialog = std::make_unique<EditTextDialog>();
        TextShape text;
        dialog->setTextShape(&text);
        std::unique_ptr<TextShape> backup(dialog->shapeBackup());
        dialog->textEdit->insertPlainText(QStringLiteral("typed"));
        dialog->on_render_timer();
        EXPECT_FALSE(textQuickPreview);
        // Destroyed by hand because text is declared after dialog and would otherwise go first,
        // while the dialog still points to it.
        dialog.reset();
        EXPECT_EQ(textQuickPreview, before);
    }
    // The last pass leaves the flag on, and it is a global that later tests would inherit.
    textQuickPreview = false;
}

TEST(VTTextEdit, APasteTurnsTabsIntoSpacesToTheNextFourthColumn)
{
    struct Case
    {
        const char *before; // in the editor, the cursor at its end
        const char *pasted;
        const char *after;
    };
    // Columns count from the start of the line, including what the editor already holds. In the
    // last case the first tab stands at column 2 and gives two spaces, the second at column 4
    // gives four, so six follow "ab".
    const Case cases[] = {
        {"", "a\tb", "a   b"},       // b in column 4
        {"xy", "a\tb", "xya b"},     // from column 2: one space
        {"xyz", "\tb", "xyz b"},
        {"", "a\n\tb", "a\n    b"},  // after a line feed the tab gives four spaces
        {"line\nab", "\t\t", "line\nab      "},
    };
    for (const Case &c : cases) {
        VTTextEdit edit;
        edit.setPlainText(QString::fromLatin1(c.before));
        // setPlainText() leaves the cursor at the start, and the paste would land before the text.
        edit.moveCursor(QTextCursor::End);
        QMimeData data;
        data.setText(QString::fromLatin1(c.pasted));
        edit.insertFromMimeData(&data);
        EXPECT_EQ(edit.toPlainText(), QString::fromLatin1(c.after)) << c.pasted;
    }
    // Rich text pastes as its plain text; a source without text adds nothing.
    VTTextEdit edit;
    QMimeData rich;
    rich.setHtml(QStringLiteral("<b>bold</b> <i>it</i>"));
    rich.setText(QStringLiteral("bold it"));
    edit.insertFromMimeData(&rich);
    EXPECT_EQ(edit.toPlainText(), "bold it");
    // toPlainText() reads the same with or without formatting. Qt writes bold into toHtml() as a
    // font weight, so this is where pasted formatting would show.
    EXPECT_FALSE(edit.toHtml().contains(QLatin1String("font-weight:700")));
    QMimeData image;
    image.setImageData(QImage(2, 2, QImage::Format_RGB32));
    edit.insertFromMimeData(&image);
    EXPECT_EQ(edit.toPlainText(), "bold it");
}
