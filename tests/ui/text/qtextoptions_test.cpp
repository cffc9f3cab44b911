// The text options bar: what it loads, what its widgets record in the
// history and what new texts take from it.

#include "ui/text/qtextoptions.h"

#include "app/core/laserevent.h"
#include "model/shapes/pathshape.h"
#include "model/shapes/textshape.h"
#include "model/undo/undotextcommands.h"
#include "tests/model/shapes/shapetestsupport.h"
#include "tests/ui/text/fonttestkit.h"
#include "ui/text/qtextoptionsform.h"
#include "ui/text/qvtfontcombobox.h"
#include "ui/widgets/qnumentry.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::unique_ptr<TextShape> makeText(const QString &s, float height)
{
    auto text = std::make_unique<TextShape>();
    text->height = height;
    text->setText(s);
    return text;
}

TEST(QTextOptions, ASelectionLoadsItsPlainTextsFromTheFirst)
{
    QTextOptions bar;
    auto first = makeText(QStringLiteral("a"), 4.0f);
    first->bold = 1;
    auto second = makeText(QStringLiteral("b"), 9.0f);
    auto converted = makeText(QStringLiteral("c"), 7.0f);
    // The backup path together with useBackupPath marks a text as converted, and the bar then
    // passes it over as it does the plain path.
    converted->backupPath = std::make_unique<PathShape>();
    converted->useBackupPath = 1;
    std::unique_ptr<PathShape> rect(makePath({{0, 0}, {1, 0}}, {line(0, 1)}));

    // The two shapes to be skipped stand between the texts, so the filter must keep the order of
    // the rest. The values come from the first text: height 4, not the 9 of the second.
    bar.setTextShapes({first.get(), rect.get(), converted.get(), second.get()});
    EXPECT_EQ(bar.textShapes, (QList<TextShape *>{first.get(), second.get()}));
    EXPECT_TRUE(bar.isEnabled());
    EXPECT_FLOAT_EQ(bar.height, 4.0f);
    EXPECT_TRUE(bar.bold);

    // Only a converted text or no text: the bar goes off, its values stay.
    bar.setTextShapes({rect.get(), converted.get()});
    EXPECT_TRUE(bar.textShapes.isEmpty());
    EXPECT_FALSE(bar.isEnabled());
    // The converted text has height 7, so a 4 here shows that it was not read at all.
    EXPECT_FLOAT_EQ(bar.height, 4.0f);

    bar.setTextShapes({second.get()});
    EXPECT_EQ(bar.textShape(), second.get());
    EXPECT_FLOAT_EQ(bar.height, 9.0f);
    // The new text is the caller's to free. It is built from the bar's stored values, here those
    // loaded from the second text, but not from that text's content.
    std::unique_ptr<TextShape> made(bar.createTextShape());
    EXPECT_FLOAT_EQ(made->height, 9.0f);
    EXPECT_FALSE(made->bold);
    EXPECT_TRUE(made->text.isEmpty());
}

} // namespace

// ---- the bar over real texts and the real history ----
namespace {

// Where a user clicks a switch: on its picture, at the start of the box.
void clickSwitch(QCheckBox *box)
{
    // QTest would click the centre by default. In a box stretched by the layout that can lie
    // beyond the label, where a QCheckBox ignores the mouse.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// Logs the application's own events under the numbers used in the expected lists: QEvent::User + 1
// becomes 1001. All events count as handled and go no further.
class EventLog : public QObject
{
public:
    QList<int> types;
    bool event(QEvent *e) override
    {
        if (e->type() >= QEvent::User)
            types << int(e->type()) - int(QEvent::User) + 1000;
        return true;
    }
};

// Puts a shown, active bar over texts the fixture owns, with preferences and an event receiver of
// its own. Tests add texts, load them with setTextShapes(), work the widgets as a user would and
// then compare the undo names and the text fields.
class TextOptionsBar : public FontTest
{
protected:
    void SetUp() override
    {
        // This has to come first: it makes the fixture's prefs the current ones, and gtest runs
        // TearDown() even after a skip, when the base class must have something to put back.
        FontTest::SetUp();
        if (!qEnvironmentVariableIsSet("FONTCONFIG_FILE"))
            GTEST_SKIP() << "runs under the pinned font set (PinnedFonts.ChooserDelegateAndTextBar)";
        savedReceiver = LaserEvent::receiver();
        LaserEvent::setReceiver(&events);
        // The bar takes its starting font and height from the preferences as it is constructed, so
        // both are set before it is made.
        prefs.defaultFontName = QStringLiteral("DejaVu Serif");
        prefs.defaultFontHeight = 12.5f;
        bar = std::make_unique<QTextOptions>();
        bar->resize(900, 80);
        bar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
        bar->activateWindow();
        // Keyboard focus works in the active window only, and the tests rely on entries gaining
        // and losing it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(bar.get()));
    }
    void TearDown() override
    {
        // The bar holds raw pointers to the texts, so it goes before them.
        bar.reset();
        texts.clear();
        // After a skip savedReceiver was never filled in and the log was never installed, so the
        // receiver is left alone. In all other cases it must be put back, even to null, because
        // the global would otherwise point to a destroyed member.
        if (savedReceiver || LaserEvent::receiver() == &events)
            LaserEvent::setReceiver(savedReceiver);
        // A test that stops while the font list is open can leave this global on for the next one.
        textQuickPreview = false;
        FontTest::TearDown();
    }
    // Returns a pointer for use in the test while the fixture keeps ownership. The vector holds
    // unique_ptrs, so texts added later may move those but not the shapes, and earlier pointers
    // stay valid.
    TextShape *addText(float height, const QString &family = QStringLiteral("DejaVu Serif"))
    {
        auto text = std::make_unique<TextShape>();
        text->height = height;
        text->font = fontRegistry().systemFont(family);
        text->setText(QStringLiteral("Ab"));
        texts.push_back(std::move(text));
        return texts.back().get();
    }
    // The order of adding is kept, and it matters: the bar takes its values from the first text,
    // while the last one decides whether Bold is enabled.
    QList<::Shape *> shapes() const
    {
        QList<::Shape *> out;
        for (const auto &t : texts)
            out << t.get();
        return out;
    }
    Ui::QTextOptions &ui() { return *bar->form(); }
    // Typed into an entry and finished with Return.
    void type(QNumEntry *entry, const QString &text)
    {
        entry->setFocus();
        // With the old number selected, the typed digits replace it instead of being added to it.
        // Keys go to the inner line edit, which does the editing.
        entry->findChild<QLineEdit *>()->selectAll();
        QTest::keyClicks(entry->findChild<QLineEdit *>(), text);
        QTest::keyClick(entry->findChild<QLineEdit *>(), Qt::Key_Return);
    }
    // F4 is a key on which QComboBox opens its list.
    void openList() { QTest::keyClick(ui().fcFont, Qt::Key_F4); }

    EventLog events;
    QObject *savedReceiver = nullptr;
    std::vector<std::unique_ptr<TextShape>> texts;
    std::unique_ptr<QTextOptions> bar;
};

TEST_F(TextOptionsBar, FormAndStoredValuesAfterConstruction)
{
    EXPECT_EQ(bar->objectName(), QStringLiteral("QTextOptions"));
    EXPECT_EQ(bar->windowTitle(), QStringLiteral("Font"));
    EXPECT_EQ(bar->font.family, QStringLiteral("DejaVu Serif"));
    EXPECT_FLOAT_EQ(bar->height, 12.5f);
    EXPECT_EQ(bar->hAlign, 1);
    EXPECT_EQ(bar->vAlign, 1);
    EXPECT_EQ(bar->evalType, 0);
    EXPECT_TRUE(bar->weld);
    EXPECT_FALSE(bar->bold || bar->italic || bar->distort || bar->rightToLeft || bar->forceUpperCase);
    EXPECT_EQ(ui().cbHAlign->itemText(1), QStringLiteral("Middle"));
    EXPECT_EQ(ui().cbEvalType->count(), 5);
    EXPECT_EQ(ui().cbEvalType->itemText(3), QStringLiteral("Serial Number"));
    EXPECT_EQ(ui().sbVariableOffset->maximum(), 200000000);
    EXPECT_EQ(ui().fcFont->fontFilters(), 13);
    EXPECT_FLOAT_EQ(ui().sbHeight->minimum(), 0.01f);
    EXPECT_FLOAT_EQ(ui().sbHeight->maximum(), 2000.0f);
    EXPECT_FLOAT_EQ(ui().sbLetterSpacing->minimum(), -50.0f);
    EXPECT_FLOAT_EQ(ui().sbLineSpacing->maximum(), 300.0f);

    // The inch range is its own, not the millimetre one converted.
    appState().deviceUnits.setMode(2);
    // The bar does not follow a change of units by itself; the new mode shows after this call.
    bar->updateUnits();
    EXPECT_EQ(ui().sbHeight->unitMode(), 1);
    EXPECT_FLOAT_EQ(ui().sbHeight->minimum(), 0.001f);
    // Converting the millimetre limits would give 2000 / 25.4, about 78.7, at the top and 0.01 /
    // 25.4, about 0.0004, at the bottom, instead of 75 and 0.001.
    EXPECT_FLOAT_EQ(ui().sbHeight->maximum(), 75.0f);
    EXPECT_EQ(ui().sbHeight->decimals(), 4);
    appState().deviceUnits.setMode(1);
    bar->updateUnits();
    EXPECT_EQ(ui().sbHeight->unitMode(), 0);
    // The units belong to the shared appState() and not to the fixture's prefs, so TearDown() does
    // not reset them.
    appState().deviceUnits.setMode(0);
}

TEST_F(TextOptionsBar, WithoutATextChangesShapeTheNextText)
{
    clickSwitch(ui().cbBold);
    ui().cbEvalType->setCurrentIndex(3);
    type(ui().sbHeight, QStringLiteral("40"));
    EXPECT_TRUE(bar->bold);
    EXPECT_EQ(bar->evalType, 3);
    EXPECT_FLOAT_EQ(bar->height, 40.0f);
    // With no text loaded there is nothing to undo: the edits went into the bar's own values.
    EXPECT_TRUE(undoNames().isEmpty());
    std::unique_ptr<TextShape> made(bar->createTextShape());
    EXPECT_EQ(made->bold, 1);
    EXPECT_FLOAT_EQ(made->height, 40.0f);
    EXPECT_EQ(made->variableMode, 0); // "Serial Number" is shown, "Normal" made
    EXPECT_EQ(made->font.family, QStringLiteral("DejaVu Serif"));

    // With "EnableRTL" a new text takes the input language's direction; the
    // switch is left as it is.
    prefs.enableRTL = true;
    setInputDirectionReader([] { return true; });
    std::unique_ptr<TextShape> rtl(bar->createTextShape());
    setInputDirectionReader(nullptr);
    EXPECT_EQ(rtl->rtl, 1);
    // Making a text also writes the direction into the bar, where it was off before, so the stored
    // value and the check box differ from here on.
    EXPECT_TRUE(bar->rightToLeft);
    EXPECT_FALSE(ui().cbRTL->isChecked());

    // Closing the list with no text keeps the bar's font.
    openList();
    QTest::keyClick(ui().fcFont->view(), Qt::Key_Escape);
    EXPECT_FALSE(bar->popupOpen);
    EXPECT_EQ(bar->font.family, QStringLiteral("DejaVu Serif"));
}

TEST_F(TextOptionsBar, NumberEntriesRecordOnlyRealChanges)
{
    TextShape *a = addText(10.0f);
    TextShape *b = addText(20.0f);
    TextShape *c = addText(20.0f);
    bar->setTextShapes(shapes());
    EXPECT_TRUE(undoNames().isEmpty()); // filling the bar is no edit
    // Height 10 is the first text's, although the other two have 20.
    EXPECT_FLOAT_EQ(ui().sbHeight->valueInUnits(0, false), 10.0f);

    // Focus in and out without an edit: nothing.
    ui().sbHeight->setFocus();
    ui().sbLetterSpacing->setFocus();
    EXPECT_TRUE(undoNames().isEmpty());
    // Leaving an entry can end its edit too. Had the bar then written the shown 10 to all texts,
    // this one would have dropped from 20.
    EXPECT_FLOAT_EQ(b->height, 20.0f);

    // Return without an edit gives the shown value to all, as one step.
    ui().sbHeight->setFocus();
    QTest::keyClick(ui().sbHeight->findChild<QLineEdit *>(), Qt::Key_Return);
    EXPECT_EQ(undoNames(), QStringList{"Set text height"});
    for (TextShape *t : {a, b, c})
        EXPECT_FLOAT_EQ(t->height, 10.0f);

    // Further heights merge into that step; its undo goes back to the start.
    type(ui().sbHeight, QStringLiteral("15"));
    type(ui().sbHeight, QStringLiteral("16"));
    EXPECT_EQ(undoNames(), QStringList{"Set text height"});
    EXPECT_FLOAT_EQ(c->height, 16.0f);
    appState().undoManager->undo();
    EXPECT_FLOAT_EQ(a->height, 10.0f);
    // This text went from 20 to 10, 15 and 16 in the merged step, and a single undo takes it back
    // past all three.
    EXPECT_FLOAT_EQ(b->height, 20.0f);
    appState().undoManager->clear();

    // A typed spacing finished by leaving the entry.
    ui().sbLetterSpacing->setFocus();
    ui().sbLetterSpacing->findChild<QLineEdit *>()->selectAll();
    QTest::keyClicks(ui().sbLetterSpacing->findChild<QLineEdit *>(), QStringLiteral("12"));
    // Moving the focus ends the edit here, in place of Return.
    ui().sbLineSpacing->setFocus();
    EXPECT_EQ(undoNames(), QStringList{"Set text spacing"});
    EXPECT_FLOAT_EQ(b->letterSpacing, 12.0f);

    // Two Bold clicks are two steps.
    clickSwitch(ui().cbBold);
    clickSwitch(ui().cbBold);
    // undoNames() lists the oldest step first. Unlike the heights, the two clicks stay apart
    // although the second cancels the first.
    EXPECT_EQ(undoNames(), (QStringList{"Set text spacing", "Set text bold", "Set text bold"}));
    EXPECT_EQ(a->bold, 0);
}

TEST_F(TextOptionsBar, SwitchesAndChoicesEachMakeOneStep)
{
    TextShape *a = addText(10.0f);
    TextShape *b = addText(10.0f);
    // The two texts start with different directions, so the checks below can tell whose value the
    // switch shows and what a click writes.
    b->rtl = 1;
    bar->setTextShapes(shapes());
    EXPECT_FALSE(ui().cbRTL->isChecked()); // the first text's
    EXPECT_TRUE(ui().cbRTL->isHidden());   // "EnableRTL" off
    const struct
    {
        QCheckBox *box;
        const char *label;
        // A pointer to the field each switch sets, so one loop can check them all and a switch
        // wired to the wrong field is noticed.
        uint8_t TextShape::*field;
    } boxes[] = {
        {ui().cbBold, "Set text bold", &TextShape::bold},
        {ui().cbItalic, "Set text italic", &TextShape::italic},
        {ui().cbWeld, "Set text auto-weld", &TextShape::weld},
        {ui().cbDistort, "Set text bend distort", &TextShape::bendDistort},
        {ui().cbForceUpperCase, "Set text force upper case", &TextShape::forceCase},
    };
    for (const auto &c : boxes) {
        // Starting each round empty lets the check ask for exactly one step.
        appState().undoManager->clear();
        const uint8_t before = a->*c.field;
        clickSwitch(c.box);
        EXPECT_EQ(undoNames(), QStringList{c.label}) << c.label;
        EXPECT_NE(a->*c.field, before) << c.label;
        // The click gives one value to all texts; the first is not the only one written.
        EXPECT_EQ(b->*c.field, a->*c.field) << c.label;
    }
    const struct
    {
        QComboBox *box;
        int index;
        const char *label;
        int32_t TextShape::*field;
    } choices[] = {
        {ui().cbHAlign, 2, "Set text H-align", &TextShape::alignH},
        {ui().cbVAlign, 2, "Set text V-align", &TextShape::alignV},
        {ui().cbEvalType, 2, "Set text evaluation type", &TextShape::variableMode},
    };
    for (const auto &c : choices) {
        appState().undoManager->clear();
        // QComboBox signals a change only when the index really differs, so 2 must not be what the
        // texts already have.
        c.box->setCurrentIndex(c.index);
        EXPECT_EQ(undoNames(), QStringList{c.label}) << c.label;
        EXPECT_EQ(b->*c.field, c.index) << c.label;
    }
    appState().undoManager->clear();
    ui().sbVariableOffset->setFocus();
    ui().sbVariableOffset->selectAll();
    // The typed number is the step once the edit ends, not each digit.
    QTest::keyClicks(ui().sbVariableOffset, QStringLiteral("7"));
    EXPECT_TRUE(undoNames().isEmpty());
    QTest::keyClick(ui().sbVariableOffset, Qt::Key_Return);
    EXPECT_EQ(undoNames(), QStringList{"Set text variable offset"});
    EXPECT_EQ(b->variableOffset, 7);

    // The right-to-left switch, shown with "EnableRTL".
    prefs.enableRTL = true;
    // The bar reads the preference when its controls are updated; setting it alone does not bring
    // the switch out.
    bar->updateControls();
    EXPECT_FALSE(ui().cbRTL->isHidden());
    appState().undoManager->clear();
    clickSwitch(ui().cbRTL);
    EXPECT_EQ(undoNames(), QStringList{"Set text Right-to-Left"});
    // This text was right-to-left already. It stays so because the click writes the new state of
    // the box, where flipping each text would have given 0.
    EXPECT_EQ(b->rtl, 1);
    EXPECT_EQ(a->rtl, 1);

    // A language change shows the stored values again and records nothing.
    appState().undoManager->clear();
    bar->retranslate();
    // A combo box whose items are renewed can lose its index and signal the change. Index 2
    // together with the empty history rules out both.
    EXPECT_EQ(ui().cbHAlign->currentIndex(), 2);
    EXPECT_TRUE(undoNames().isEmpty());

    // The variable-text controls hide and come back, their values kept.
    bar->setVariableTextHidden(true);
    EXPECT_TRUE(ui().cbEvalType->isHidden() && ui().sbVariableOffset->isHidden()
                && ui().lblVariableOffset->isHidden());
    bar->setVariableTextHidden(false);
    EXPECT_FALSE(ui().cbEvalType->isHidden() || ui().sbVariableOffset->isHidden()
                 || ui().lblVariableOffset->isHidden());
    EXPECT_EQ(bar->evalType, 2);
    EXPECT_EQ(bar->variableOffset, 7);
}

TEST_F(TextOptionsBar, EnabledStatesFollowTheLoadedTexts)
{
    addShx(QStringLiteral("simplex"));
    TextShape *a = addText(10.0f);
    TextShape *b = addText(10.0f);
    bar->setTextShapes(shapes());
    EXPECT_TRUE(ui().cbBold->isEnabled());
    // The first text keeps a system font, which allows Bold. The SHX font on the last one is
    // enough to turn the switch off, while Italic stays available.
    b->font = fontRegistry().shxFont(QStringLiteral("simplex"));
    bar->setTextShapes(shapes()); // the last text decides
    EXPECT_FALSE(ui().cbBold->isEnabled());
    EXPECT_TRUE(ui().cbItalic->isEnabled());
    b->font = a->font;
    PathShape onPath;
    // This time the first text carries the path and the last has none, and line spacing still goes
    // off. So the last text does not decide alone for every control.
    a->path = &onPath;
    bar->setTextShapes(shapes());
    EXPECT_FALSE(ui().sbLineSpacing->isEnabled());
    EXPECT_TRUE(ui().sbHeight->isEnabled());
    // onPath is local to the test while the text lives on in the fixture, so the pointer must be
    // cleared before the test ends.
    a->path = nullptr;
    b->setLocked(true);
    bar->setTextShapes(shapes());
    for (QWidget *w : std::initializer_list<QWidget *>{ui().fcFont, ui().sbHeight, ui().cbBold, ui().cbHAlign,
                                                        ui().cbEvalType, ui().sbVariableOffset, ui().cbWeld})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();

    // Direct writes for a text not in the history yet: no step, a refresh.
    b->setLocked(false);
    // The false makes the bar write straight into the text without recording a step.
    bar->setTextShape(a, false);
    // Loading the text may send events as well; the list below is to hold those of the click
    // alone.
    events.types.clear();
    clickSwitch(ui().cbItalic);
    EXPECT_EQ(a->italic, 1);
    EXPECT_TRUE(undoNames().isEmpty());
    EXPECT_EQ(events.types, (QList<int>{1001, 1006}));
}

TEST_F(TextOptionsBar, TheOpenListPreviewsAndOnlyTheChoiceIsRecorded)
{
    TextShape *a = addText(10.0f, QStringLiteral("DejaVu Serif"));
    TextShape *b = addText(10.0f, QStringLiteral("DejaVu Sans"));
    bar->setTextShapes(shapes());
    QVTFontComboBox *chooser = ui().fcFont;

    // Moving over fonts shows them on the texts; Escape puts all back.
    openList();
    // The checks that follow mean nothing with the list closed, as the keys would not preview
    // anything.
    ASSERT_TRUE(bar->popupOpen);
    EXPECT_TRUE(textQuickPreview);
    QTest::keyClick(chooser->view(), Qt::Key_Down);
    const QString previewed = chooser->highlightedFont.family;
    EXPECT_NE(previewed, QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(a->font.family, previewed);
    EXPECT_EQ(b->font.family, previewed);
    // A second move makes Escape prove more: it has to return to the fonts from before the list
    // opened, not to the preceding preview.
    QTest::keyClick(chooser->view(), Qt::Key_Down);
    events.types.clear();
    QTest::keyClick(chooser->view(), Qt::Key_Escape);
    EXPECT_FALSE(textQuickPreview);
    EXPECT_EQ(a->font.family, QStringLiteral("DejaVu Serif"));
    // The texts had different fonts before the preview gave them the same one, so the bar must
    // remember a font for each text.
    EXPECT_EQ(b->font.family, QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(undoNames().isEmpty());
    EXPECT_TRUE(events.types.contains(1020));

    // Choosing the second text's font: one step over the first text only.
    openList();
    // Rows carry their family under this role. Row 0 is the "All Fonts" header and findData()
    // gives -1 for a missing family, hence the check for more than 0.
    const int sans = chooser->findData(QStringLiteral("DejaVu Sans"), Qt::UserRole + 1);
    ASSERT_GT(sans, 0);
    QAbstractItemView *view = chooser->view();
    view->setCurrentIndex(view->model()->index(sans, 0));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(undoNames(), QStringList{"Set text font"});
    EXPECT_EQ(a->font.family, QStringLiteral("DejaVu Sans"));
    // The cast relies on the name check above: one step is in the list, and it is the font change.
    const auto *step = static_cast<UndoChangeTextProperty *>(appState().undoManager->undoList.head);
    // The second text had DejaVu Sans before the list opened, so the choice changes nothing for it
    // and the step leaves it out, whatever the preview wrote in between.
    EXPECT_EQ(step->texts, QList<TextShape *>{a});
    appState().undoManager->undo();
    EXPECT_EQ(a->font.family, QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(b->font.family, QStringLiteral("DejaVu Sans"));
}

} // namespace

namespace {

// Guards the order and spelling of the bar's slots. Moving, adding or renaming one in the class
// changes this list, even when the bar behaves as before.
TEST(TextOptionsMetaObject, SlotsInTheirOrder)
{
    const QMetaObject &meta = QTextOptions::staticMetaObject;
    QStringList methods;
    // methodOffset() skips what is inherited from the Qt base classes, leaving the bar's own
    // methods in the order of their declaration.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        methods << QString::fromLatin1(meta.method(i).methodSignature());
    // Signatures come in Qt's normalized form, where a const reference parameter appears as the
    // plain type, as with FontEntry. Names such as on_sbHeight_editingFinished follow the pattern
    // by which Qt connects slots to child widgets, so renaming the widget or the slot would break
    // such a connection.
    EXPECT_EQ(methods, (QStringList{"fcFont_CurrentIndexChanged(int)", "on_sbHeight_editingFinished()",
                                  "on_sbLetterSpacing_editingFinished()", "on_sbLineSpacing_editingFinished()",
                                  "on_cbHAlign_currentIndexChanged(int)", "on_cbVAlign_currentIndexChanged(int)",
                                  "on_fcFont_highlighted(int)", "on_cbBold_clicked(bool)", "on_cbItalic_clicked(bool)",
                                  "on_cbWeld_clicked(bool)", "on_cbDistort_clicked(bool)", "on_cbRTL_clicked(bool)",
                                  "on_cbEvalType_currentIndexChanged(int)", "on_sbVariableOffset_valueChanged(int)",
                                  "on_fcFont_popupStateChanged(bool)", "onCurrentFontChanged(FontEntry)",
                                  "on_cbForceUpperCase_clicked(bool)"}));
}

} // namespace
