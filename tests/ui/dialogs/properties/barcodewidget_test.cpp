/*
 * Drives the bar code dialog through its child widgets and checks the shape, the dialog's own
 * values and the stored preferences. While open, the dialog writes edits straight into the loaded
 * shape. Rejecting puts the old values back; accepting stores the last used settings and leaves it
 * to the caller to apply the new values. Content can come from the raw editor, the single line
 * used for linear codes, or the Wi-Fi and contact tabs, which build it with the payload functions
 * and read it back when opened.
 */
#include "ui/dialogs/properties/barcodewidget.h"

#include "app/core/appstate.h"
#include "model/document/appprefs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Holds the shape, the preferences and the one dialog at work on them. A test may call open()
// again to see what a new dialog makes of the state the last one left.
class BarCodeWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedPrefs = appState().prefs;
        // The dialog reaches the preferences through the global state, so they are swapped before
        // a dialog exists, and a test starts from defaults.
        appState().prefs = &prefs;
        shape.content = "START";
        shape.halfWidth = shape.halfHeight = 10.0f;
    }
    void TearDown() override
    {
        // The dialog goes first, while the shape and preferences it works with are still in place.
        dialog.reset();
        appState().prefs = savedPrefs;
    }
    BarCodeWidget &open()
    {
        // Assigning the new dialog destroys the previous one, so widget pointers taken before a
        // second open() are dangling and must be fetched again.
        dialog = std::make_unique<BarCodeWidget>();
        dialog->loadShape(&shape);
        dialog->show();
        return *dialog;
    }
    template<class W>
    W *child(const char *name)
    {
        // ASSERT macros need a function returning void, so a missing widget is only recorded here
        // and the caller still receives null.
        W *w = dialog->findChild<W *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void chooseType(int symbology)
    {
        auto *types = child<QComboBox>("cmbBarcodeType");
        // Types are picked by the symbology number stored as item data, not by their place in the
        // list. A number that is not listed gives -1, which clears the selection.
        types->setCurrentIndex(types->findData(symbology));
    }
    void clickTab(int index)
    {
        QTabBar *bar = child<QTabWidget>("twTabs")->tabBar();
        // A real click on the tab is used because changing the index from code would not send the
        // tab bar's click signals.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }
    void typeInto(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, text);
        // Return would also press the dialog's default button; the edit is
        // finished as when the field loses the focus.
        emit edit->editingFinished();
    }

    AppPrefs prefs;
    AppPrefs *savedPrefs = nullptr;
    BarCodeShape shape;
    std::unique_ptr<BarCodeWidget> dialog;
};

TEST_F(BarCodeWidgetTest, ContentOverTheLimitIsCutWithoutSplittingACharacter)
{
    open();
    auto *editor = child<QPlainTextEdit>("teContent");
    auto *remaining = child<QLabel>("lCharactersRemaining");
    // Taken while the content still fits, as the colour to compare with later.
    const QColor normal = remaining->palette().color(QPalette::WindowText);

    const QString full(4000, u'a'); // the QR Code limit
    editor->setPlainText(full);
    // Content of exactly the limit still fits; the first number is what remains, not what is used.
    EXPECT_EQ(remaining->text(), QStringLiteral("0 / 4000"));
    EXPECT_EQ(remaining->palette().color(QPalette::WindowText), normal);
    EXPECT_EQ(shape.content, full.toUtf8());

    editor->setPlainText(full + u'b');
    EXPECT_EQ(remaining->text(), QStringLiteral("-1 / 4000"));
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        EXPECT_EQ(remaining->palette().color(group, QPalette::WindowText), QColor(140, 0, 0));
    EXPECT_EQ(shape.content, full.toUtf8());
    EXPECT_EQ(editor->toPlainText(), full + u'b'); // the editor keeps what was typed

    // 3999 letters and two two-byte letters: the byte at 4000 continues the
    // first of them, so the cut goes back to 3999.
    editor->setPlainText(QString(3999, u'a') + QString::fromUtf8("\xc3\xa9\xc3\xa9"));
    EXPECT_EQ(shape.content, QByteArray(3999, 'a'));

    // The three bytes are a single character, so a limit of 2 leaves nothing of it. In the next
    // line the limit of 4 falls on its third byte, and the cut goes back to offset 2, after "ab".
    EXPECT_EQ(cutBarcodeContent("\xe2\x82\xac", 2), QByteArray());
    EXPECT_EQ(cutBarcodeContent("ab\xe2\x82\xac", 4), QByteArray("ab"));
}

TEST_F(BarCodeWidgetTest, ALinearCodeIsEditedOnOneLineWithoutThePayloadTabs)
{
    open();
    auto *tabs = child<QTabWidget>("twTabs");
    EXPECT_TRUE(tabs->isTabEnabled(1));
    EXPECT_TRUE(tabs->isTabEnabled(2));
    // Set directly so that the type change below has something to undo: option1 must come out as
    // -1.
    dialog->settings.option1 = 3;

    chooseType(9); // Code 39
    // isHidden() tells whether the widget itself was hidden, while isVisible() would also depend
    // on its parents and the current tab.
    EXPECT_TRUE(child<QPlainTextEdit>("teContent")->isHidden());
    EXPECT_FALSE(dialog->teLine->isHidden());
    EXPECT_EQ(dialog->teLine->text(), QStringLiteral("START"));
    EXPECT_FALSE(tabs->isTabEnabled(1));
    EXPECT_FALSE(tabs->isTabEnabled(2));
    EXPECT_EQ(dialog->settings.barCodeType, 9);
    EXPECT_EQ(shape.symbology, 9);
    EXPECT_EQ(shape.option1, -1);

    // The line edit now drives the content.
    dialog->teLine->setText(QStringLiteral("ABC-1"));
    EXPECT_EQ(shape.content, QByteArray("ABC-1"));
}

TEST_F(BarCodeWidgetTest, Gs1ModeFollowsTheSymbology)
{
    open();
    auto *mode = child<QComboBox>("cbInputMode");
    auto *control = child<QCheckBox>("cbProcessControlChars");
    // Index 2 is the GS1 mode, and choosing it locks the control character box.
    mode->setCurrentIndex(2);
    EXPECT_EQ(shape.inputMode, 2);
    EXPECT_FALSE(control->isEnabled());

    chooseType(9); // no GS1
    // A type without GS1 cannot keep that mode, so the mode falls back to 0 in the combo box, the
    // settings and the shape, and the box is unlocked.
    EXPECT_EQ(mode->currentIndex(), 0);
    EXPECT_EQ(dialog->settings.inputMode, 0);
    EXPECT_EQ(shape.inputMode, 0);
    EXPECT_TRUE(control->isEnabled());
}

TEST_F(BarCodeWidgetTest, CancelPutsTheShapeBackAndAcceptKeepsTheLastUsedSettings)
{
    shape.variableMode = 0;
    // A copy taken before the dialog opens, because the edits below change the shape itself.
    const BarCodeSettings before = shape.settings();
    open();
    child<QPlainTextEdit>("teContent")->setPlainText(QStringLiteral("changed"));
    chooseType(20);
    child<QComboBox>("cbEvalType")->setCurrentIndex(3);
    child<QCheckBox>("cbProcessControlChars")->setChecked(true);
    EXPECT_EQ(shape.content, QByteArray("changed"));
    dialog->reject();
    EXPECT_EQ(shape.content, QByteArray("START"));
    EXPECT_EQ(shape.variableMode, 0);
    EXPECT_EQ(shape.settings(), before);
    EXPECT_EQ(prefs.lastBarCode, BarCodeSettings()); // nothing stored

    // Only the input mode changed: still a change.
    open();
    // Loading a shape fills the widgets, and that must not count as a change by the user.
    EXPECT_FALSE(dialog->isModified());
    child<QComboBox>("cbInputMode")->setCurrentIndex(1);
    EXPECT_TRUE(dialog->isModified());
    child<QComboBox>("cbEvalType")->setCurrentIndex(3);
    child<QSpinBox>("sbVariableOffset")->setValue(7);
    dialog->accept();
    EXPECT_EQ(shape.inputMode, 0); // the caller applies the values
    EXPECT_EQ(prefs.lastBarCodeEvalType, 3);
    EXPECT_EQ(prefs.lastBarCodeVarOffset, 7);
    EXPECT_EQ(prefs.lastBarCode.inputMode, 1);
    // The type was not touched in this second dialog, so the shape's own number is stored and not
    // the 20 that was rejected above.
    EXPECT_EQ(prefs.lastBarCode.barCodeType, 58);

    // Accepting left the shape as it was, so this dialog starts from the original values and the
    // check box is the only difference.
    open();
    child<QCheckBox>("cbProcessControlChars")->setChecked(true);
    EXPECT_TRUE(dialog->isModified());
}

TEST_F(BarCodeWidgetTest, TheEvaluatedTextMarksControlCharacters)
{
    EXPECT_EQ(barcodeEvaluatedTextHtml(QStringLiteral("a\tb")), QStringLiteral("a<font color='red'>\\x09</font>b"));
    // Neighbouring control characters share one font tag. The angle brackets are escaped since the
    // label shows rich text, and the line feed passes unmarked although it is a control character
    // too.
    EXPECT_EQ(barcodeEvaluatedTextHtml(QString::fromLatin1("\x1d\x1e<x>\n")),
              QStringLiteral("<font color='red'>\\x1d\\x1e</font>&lt;x&gt;\n"));
    shape.content = "a\tb";
    open();
    EXPECT_EQ(child<QLabel>("lblEvaluatedText")->text(), QStringLiteral("a<font color='red'>\\x09</font>b"));
}

TEST_F(BarCodeWidgetTest, ThePayloadContentOpensItsOwnTab)
{
    struct Case
    {
        const char *content;
        int tab;
        const char *focused;
    };
    // The prefix decides which tab opens. The last case has it in lower case, so it counts as
    // plain text and stays in the raw editor.
    const Case cases[] = {
        {"WIFI:S:Lab;T:nopass;;", 1, "leSSID"},
        {"MECARD:N:Lee,Ann;;", 2, "leFirstName"},
        {"wifi:S:Lab;;", 0, "teContent"},
    };
    for (const Case &c : cases) {
        shape.content = c.content;
        open();
        EXPECT_EQ(child<QTabWidget>("twTabs")->currentIndex(), c.tab) << c.content;
        // The dialog's focusWidget() names the child holding the focus within it even if the
        // window is not the active one, as can happen in a test run.
        EXPECT_EQ(dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString(),
                  QLatin1String(c.focused));
        EXPECT_EQ(shape.content, QByteArray(c.content)); // the read-back rebuilds the same payload
    }
}

TEST_F(BarCodeWidgetTest, TheWifiAndContactTabsBuildTheContent)
{
    open();
    // "START" is no Wi-Fi payload, so the fields come up empty and the content stays until the
    // first edit is finished.
    clickTab(1);
    typeInto(child<QLineEdit>("leSSID"), QStringLiteral("Lab"));
    EXPECT_EQ(shape.content, QByteArray("WIFI:S:Lab;T:WPA;;"));
    typeInto(child<QLineEdit>("lePassword"), QStringLiteral("pw"));
    EXPECT_EQ(shape.content, QByteArray("WIFI:S:Lab;P:pw;T:WPA;;"));
    child<QComboBox>("cbAuthType")->setCurrentIndex(2);
    EXPECT_EQ(shape.content, QByteArray("WIFI:S:Lab;T:nopass;;"));
    // Only the payload drops the password. The field keeps it, so it is at hand if a protected
    // kind is chosen again.
    EXPECT_EQ(child<QLineEdit>("lePassword")->text(), QStringLiteral("pw"));
    child<QCheckBox>("cbHidden")->click();
    EXPECT_EQ(shape.content, QByteArray("WIFI:S:Lab;T:nopass;H:true;;"));
    EXPECT_EQ(dialog->content, shape.content);

    // The raw editor catches up on its tab.
    auto *editor = child<QPlainTextEdit>("teContent");
    // Edits on the Wi-Fi tab went to the content and the shape but not to this editor, which still
    // shows the old text until its tab is clicked.
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("START"));
    clickTab(0);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("WIFI:S:Lab;T:nopass;H:true;;"));

    // A contact card; the Wi-Fi tab then reads no payload and clears.
    clickTab(2);
    typeInto(child<QLineEdit>("leFirstName"), QStringLiteral("Ann"));
    EXPECT_EQ(shape.content, QByteArray("MECARD:N:,Ann;;"));
    clickTab(1);
    EXPECT_TRUE(child<QLineEdit>("leSSID")->text().isEmpty());
    EXPECT_TRUE(child<QLineEdit>("lePassword")->text().isEmpty());
    EXPECT_FALSE(child<QCheckBox>("cbHidden")->isChecked());
    EXPECT_EQ(child<QComboBox>("cbAuthType")->currentIndex(), 0);
    EXPECT_EQ(shape.content, QByteArray("MECARD:N:,Ann;;")); // left alone

    // A name part of one piece fills only the last name.
    editor->setPlainText(QStringLiteral("MECARD:N:Lee;;"));
    clickTab(2);
    EXPECT_EQ(child<QLineEdit>("leLastName")->text(), QStringLiteral("Lee"));
    // "Ann" is left from the card typed above: the fields live on between visits to the tab, and
    // reading "N:Lee" replaces only the last name.
    EXPECT_EQ(child<QLineEdit>("leFirstName")->text(), QStringLiteral("Ann"));
    dialog->reject();
    EXPECT_EQ(shape.content, QByteArray("START"));
}

} // namespace

// A project may hold a symbology the type table does not list (the reader
// keeps any number). Without a known limit its content is kept whole, and
// OK hands it on as it is.
TEST_F(BarCodeWidgetTest, ASymbologyOutsideTheTableKeepsItsContent)
{
    // Set before open(), so the dialog meets the unlisted number while loading, where picking a
    // table entry instead would change the shape.
    shape.symbology = 50; // zint's LOGMARS
    shape.content = "HELLO";
    open();
    auto *editor = child<QPlainTextEdit>("teContent");
    auto *remaining = child<QLabel>("lCharactersRemaining");
    const QColor normal = dialog->palette().color(QPalette::WindowText);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("HELLO"));
    EXPECT_EQ(shape.content, QByteArray("HELLO"));
    EXPECT_EQ(dialog->content, QByteArray("HELLO"));
    // With no known limit the label shows the plain length, without a slash and a maximum.
    EXPECT_EQ(remaining->text(), QStringLiteral("5"));

    // Longer than any symbology of the table allows: still kept.
    const QString longer(5000, u'A');
    editor->setPlainText(longer);
    EXPECT_EQ(shape.content, longer.toUtf8());
    EXPECT_EQ(remaining->text(), QStringLiteral("5000"));
    EXPECT_EQ(remaining->palette().color(QPalette::WindowText), normal);
    editor->setPlainText(QStringLiteral("HELLO"));

    QTest::mouseClick(child<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->content, QByteArray("HELLO"));
    EXPECT_EQ(dialog->settings.barCodeType, 50);
    // The text went to 5000 letters and back to "HELLO". Values are compared with those at the
    // start, so an edit that was undone does not count.
    EXPECT_FALSE(dialog->isModified());
}

// An empty content encodes nothing (the shape would draw a placeholder): OK
// is refused with the reason in the error line, and the dialog stays open.
TEST_F(BarCodeWidgetTest, OkIsRefusedForAnEmptyContent)
{
    open();
    QPushButton *ok = child<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Ok);
    auto *error = child<QLabel>("lblError");
    child<QPlainTextEdit>("teContent")->clear();
    // The shape follows the editor even to empty; the refusal comes only at OK.
    EXPECT_TRUE(shape.content.isEmpty());
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(error->isHidden());
    EXPECT_EQ(error->text(),
              QStringLiteral("<font color='red'>Error: The bar code has no content. Type the text it should "
                             "hold.</font>"));
    EXPECT_EQ(prefs.lastBarCode, BarCodeSettings()); // nothing stored

    // Something typed: the message goes and OK closes.
    QTest::keyClicks(child<QPlainTextEdit>("teContent"), QStringLiteral("A"));
    // The message goes with the first typed character, before OK is tried again.
    EXPECT_TRUE(error->isHidden());
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
    EXPECT_EQ(dialog->content, QByteArray("A"));
}
