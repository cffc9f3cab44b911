/*
 * Drives the custom G-code settings page by mouse and keyboard and checks what it shows, what it
 * asks and what it saves. A rig puts the given settings on a device, hands that to a protocol and
 * opens the page on both; a test then edits, calls saveToDevice() and reads the device's settings
 * back. The fixture supplies the style sheets through the application state and answers alert
 * boxes from one variable, which a test sets before the action that raises the question. A wider
 * block table and a protocol with changed options cover the accessory switches.
 */
#include "ui/dialogs/devices/customgcodeconfig.h"

#include "CoreGui/laser/gcode/protocol_gcode_custom.h"
#include "app/core/appstate.h"
#include "model/document/laserdevice.h"
#include "ui/alerts/alertbox.h"
#include "ui/widgets/protocolsettingsui.h"
#include "ui/theme/core_theme.h"
#include "ui/theme/stylesheets.h"
#include "ui/widgets/blockedit.h"
#include "support/waitfor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The custom G-code page in a bare dialog, the way the device settings
// dialog hosts it, on the real custom protocol and its built-in profiles.
template <typename Page = CustomGCodeConfig, typename Proto = Protocol_GCode_Custom>
class PageRig
{
public:
    // The settings go onto the device before the protocol and the page receive it. The page is
    // filled last, once it sits in a shown dialog, so visibility, focus and editor heights can be
    // checked as they would be in use.
    explicit PageRig(const QJsonObject &settings)
    {
        device.name = QStringLiteral("Custom GCode");
        device.settings = settings;
        protocol.setDevice(&device);
        host = std::make_unique<QDialog>();
        page = new Page(host.get());
        auto *layout = new QVBoxLayout(host.get());
        layout->addWidget(page);
        host->resize(900, 700);
        host->show();
        host->activateWindow();
        QApplication::processEvents();
        page->setDevice(&device, &protocol);
    }
    // The dialog takes the page with it, and that has to happen while the device and the protocol
    // the page was given still exist. The protocol then lets go of the device.
    ~PageRig()
    {
        host.reset();
        protocol.device = nullptr;
    }

    // Gives null for a block that has no row on the page, which tests use to check for absence.
    BlockEdit *editor(const char *key) const { return page->blockEditor(QString::fromLatin1(key)); }
    QWidget *option(const char *key) const
    {
        return page->optionsForm()->widgetForKey(QString::fromLatin1(key));
    }
    // A text edit receives its mouse events through its viewport, and QTest sends a click to
    // exactly the widget it is given, so the viewport has to be the target. Running the event loop
    // afterwards lets the focus change take effect before the next key.
    void clickInto(QWidget *w) const
    {
        QWidget *target = w;
        if (auto *edit = qobject_cast<QPlainTextEdit *>(w))
            target = edit->viewport();
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(4, 4));
        QApplication::processEvents();
    }
    // Leaves an editor the way a user does: into another field.
    void leaveEditor() const { clickInto(option("CommentChars")); }
    // Picks the first flavour whose name starts with the letter, by keyboard.
    void typeFlavour(Qt::Key letter) const
    {
        page->cmbFlavor->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QTest::keyClick(page->cmbFlavor, letter);
    }
    // Uses the space bar instead of setChecked(), so the box emits clicked() as it does for a
    // user.
    static void toggle(QCheckBox *box)
    {
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box, Qt::Key_Space);
    }
    // An absent entry gives an empty object, so a lookup in it yields an empty string and not an
    // error.
    QJsonObject storedBlocks() const
    {
        return device.settings.value(QStringLiteral("GCodeBlocks")).toObject();
    }

    LaserDevice device;
    Proto protocol;
    std::unique_ptr<QDialog> host;
    // Owned by the dialog as its parent; the rig does not delete it.
    Page *page = nullptr;
};

class CustomGCodeConfigPage : public ::testing::Test
{
protected:
    // The style sheets and their theme are in place before a test builds its page, because the
    // page asks them for its label styles. Alert boxes are recorded whole, so that their text,
    // buttons and default can be compared.
    void SetUp() override
    {
        savedSheets = std::exchange(appState().styleSheets, &sheets);
        sheets.setTheme(&theme);
        setAlertHandler([this](const AlertBoxRequest &box) {
            alerts << box;
            return answer;
        });
    }
    void TearDown() override
    {
        setAlertHandler(nullptr);
        appState().styleSheets = savedSheets;
    }

    Core_Theme theme;
    StyleSheets sheets;
    StyleSheets *savedSheets = nullptr;
    QList<AlertBoxRequest> alerts;
    // The position of the pressed button. In the question about overwriting blocks 2 is "Abort",
    // so a test that does not expect the question keeps its flavour if it appears.
    int answer = 2;
};

const QJsonObject kGrbl{{"GCodeFlavor", "grbl"}};

} // namespace

// Checks the page as it first appears: the flavours, the block rows with their separators, the
// state of an untouched editor and the options below.
TEST_F(CustomGCodeConfigPage, ShowsTheFlavourAndOneCheckedRowPerTitledBlock)
{
    PageRig<> rig(kGrbl);
    CustomGCodeConfig &page = *rig.page;

    ASSERT_EQ(page.cmbFlavor->count(), 10);
    const char *names[] = {"GRBL",   "GRBL M3",  "grblHAL", "GRBL-STM",   "Smoothie",
                           "Marlin", "LinuxCNC", "UCCNC",   "Duet / RRF", "Masso"};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(page.cmbFlavor->itemText(i), QString::fromLatin1(names[i]));
        // Each flavour's id is its row plus one, so Marlin in row 5 has id 6. Later tests compare
        // this id.
        EXPECT_EQ(page.cmbFlavor->itemData(i).toInt(), i + 1);
    }
    EXPECT_EQ(page.cmbFlavor->currentIndex(), 0);

    // The editor's list with only the titled blocks the flavour has a
    // default for ("get_status" has none).
    const QStringList expected = {"home",     "focus_z",   "start_user", "end_user", "tool_on",
                                  "alt_tool_on", "tool_off", "fire_on",  "fire_off", "pierce",
                                  "dwell",    "air_on",    "air_off",    "op_start", "move_cut",
                                  "raster",   "move_rapid", "safe_rapid", "abort",   "pause",
                                  "resume",   "end_cmd",   "get_pos"};
    EXPECT_EQ(page.rowKeys(), expected);
    int separators = 0;
    for (const QFrame *f : page.scrollCustomBase->findChildren<QFrame *>())
        separators += f->frameShape() == QFrame::HLine && f->frameShadow() == QFrame::Sunken;
    // Sunken horizontal lines stand between neighbouring rows and not after the last, so 23 rows
    // have 22 of them.
    EXPECT_EQ(separators, expected.size() - 1);

    BlockEdit *home = rig.editor("home");
    ASSERT_TRUE(home);
    EXPECT_EQ(home->placeholderText(), "$H");
    // An empty editor stands for the flavour's default, which appears as the placeholder and not
    // as text.
    EXPECT_EQ(home->toPlainText(), "");
    EXPECT_EQ(home->toolTip(), "Machine homing routine");
    EXPECT_EQ(home->focusPolicy(), Qt::StrongFocus);
    // An empty editor is checked with its default.
    EXPECT_TRUE(page.exampleLabel("home")->isVisible());
    EXPECT_EQ(page.exampleLabel("home")->text(), "<b>Example:</b><br/> $H<br/>");
    EXPECT_FALSE(page.errorLabel("home")->isVisible());
    EXPECT_EQ(page.errorLabel("home")->styleSheet(), sheets.get("LabelError"));
    // An editor is one line taller than its text, so the empty one has two lines.
    EXPECT_EQ(home->height(), 2 * QFontMetrics(home->font()).lineSpacing());
    // Blocks without a default text show no example.
    EXPECT_FALSE(page.exampleLabel("focus_z")->isVisible());

    auto *title = page.scrollCustomBase->findChild<QLabel *>();
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "<b>Home</b>");
    EXPECT_EQ(title->toolTip(), "Machine homing routine");
    // The size is cut to a whole number: a 9 point font gives 10.8 and therefore 10.
    EXPECT_EQ(title->font().pointSize(), int(page.font().pointSize() * 1.2));

    // The options of every page and of the laser: the tool and accessory
    // ones belong to another page.
    EXPECT_FALSE(page.lblProtocolRemove->isVisible());
    EXPECT_EQ(page.lblCustomOptionHeading->styleSheet(), sheets.get("SettingLabelHeadMinor"));
    EXPECT_TRUE(qobject_cast<QLineEdit *>(rig.option("CommentChars")));
    EXPECT_TRUE(qobject_cast<QCheckBox *>(rig.option("VariableLaserPower")));
    EXPECT_EQ(rig.option("HasCoolant"), nullptr);
    EXPECT_EQ(rig.option("ToolManagement"), nullptr);
}

// Typing pauses for 250 ms, less than the 400 ms of the check timer, and then goes on. If the
// second burst did not restart the timer, about 150 ms would be left, so a remaining time above
// 250 shows the restart.
TEST_F(CustomGCodeConfigPage, ABlockIsCheckedOnlyAPauseAfterTheLastKeystroke)
{
    PageRig<> rig(kGrbl);
    BlockEdit *home = rig.editor("home");
    QLabel *error = rig.page->errorLabel("home");
    QLabel *example = rig.page->exampleLabel("home");
    EXPECT_EQ(rig.page->customCheckTimer.interval(), 400);

    rig.clickInto(home);
    ASSERT_TRUE(home->hasFocus());
    // The click has put the default "$H" into the editor as text. End and Return therefore open a
    // second line, which is where the error is reported.
    QTest::keyClick(home, Qt::Key_End);
    QTest::keyClick(home, Qt::Key_Return);
    QTest::keyClicks(home, "\\x");
    QTest::qWait(250);
    QTest::keyClicks(home, "ZZ");
    EXPECT_FALSE(error->isVisible()); // nothing checked while typing goes on
    EXPECT_TRUE(example->isVisible());
    EXPECT_GT(rig.page->customCheckTimer.remainingTime(), 250);
    // The editor grows with its lines at once.
    EXPECT_EQ(home->height(), 3 * QFontMetrics(home->font()).lineSpacing());

    // Waits for the condition with kHangMs as the upper limit, so a slow machine does not fail the
    // test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return error->isVisible(); }, kHangMs));
    EXPECT_EQ(error->text(), "Invalid hex value @ Line 2, Column 1");
    EXPECT_FALSE(example->isVisible());
    EXPECT_FALSE(rig.page->customCheckTimer.isActive());

    // Back to a valid text: the error goes and the example follows.
    home->selectAll();
    QTest::keyClicks(home, "G28.1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return example->isVisible(); }, kHangMs));
    EXPECT_FALSE(error->isVisible());
    EXPECT_EQ(example->text(), "<b>Example:</b><br/> G28.1<br/>");
}

// The checker takes each edit of the field at once, without saving. The first character opens a
// comment and the second closes it; a missing one is a null character. Going from ";" through
// empty and "(" to "()" covers none, one and two.
TEST_F(CustomGCodeConfigPage, TheCommentCharactersFollowTheirField)
{
    PageRig<> rig(kGrbl);
    auto *chars = qobject_cast<QLineEdit *>(rig.option("CommentChars"));
    ASSERT_TRUE(chars);
    EXPECT_EQ(chars->text(), ";");
    EXPECT_EQ(rig.page->checker().commentStart, QChar(';'));
    EXPECT_TRUE(rig.page->checker().commentEnd.isNull());

    rig.clickInto(chars);
    chars->selectAll();
    QTest::keyClick(chars, Qt::Key_Backspace);
    EXPECT_TRUE(rig.page->checker().commentStart.isNull());
    EXPECT_TRUE(rig.page->checker().commentEnd.isNull());
    QTest::keyClicks(chars, "(");
    EXPECT_EQ(rig.page->checker().commentStart, QChar('('));
    EXPECT_TRUE(rig.page->checker().commentEnd.isNull());
    QTest::keyClicks(chars, ")");
    EXPECT_EQ(rig.page->checker().commentStart, QChar('('));
    EXPECT_EQ(rig.page->checker().commentEnd, QChar(')'));
    EXPECT_TRUE(rig.page->checker().customCommentPair);

    auto *suppress = qobject_cast<QCheckBox *>(rig.option("SuppressComments"));
    ASSERT_TRUE(suppress);
    EXPECT_FALSE(rig.page->checker().suppressComments);
    rig.toggle(suppress);
    EXPECT_TRUE(suppress->isChecked());
    EXPECT_TRUE(rig.page->checker().suppressComments);
}

// Without texts of the user's own there is nothing to lose, so the flavour changes without a
// question and the placeholders switch to the new defaults.
TEST_F(CustomGCodeConfigPage, AFlavourChangeWithoutOwnTextsAsksNothing)
{
    PageRig<> rig(kGrbl);
    // Created after the page is filled, so it counts the user's change and not the initial
    // selection.
    QSignalSpy changes(rig.page->cmbFlavor, &QComboBox::currentIndexChanged);
    rig.typeFlavour(Qt::Key_M); // "Marlin", the first with an M
    ASSERT_EQ(rig.page->cmbFlavor->currentData().toInt(), 6);
    EXPECT_EQ(changes.size(), 1);
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(rig.editor("home")->placeholderText(), "G28");
    EXPECT_EQ(rig.editor("tool_off")->placeholderText(), "M106 S0 ;tool off");
}

// Each case edits the home block and then changes from GRBL to Marlin. Abort and Escape return to
// GRBL with the text kept, Keep takes the new flavour with the old text, and Overwrite takes the
// new flavour and empties the editor.
TEST_F(CustomGCodeConfigPage, AFlavourChangeOverEditedBlocksDoesWhatTheUserAnswers)
{
    struct Case
    {
        const char *name;
        int answer;
        int flavour;      // the combo's id afterwards
        const char *home; // the home editor's text afterwards
    };
    const Case cases[] = {
        {"Abort", 2, 1, "$H1"},
        {"Escape", kAlertEscaped, 1, "$H1"},
        {"Keep", 1, 6, "$H1"},
        {"Overwrite", 0, 6, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        alerts.clear();
        answer = c.answer;
        PageRig<> rig(kGrbl);
        rig.clickInto(rig.editor("home"));
        QTest::keyClick(rig.editor("home"), Qt::Key_End);
        // Clicking into the empty editor turned its default "$H" into text, so typing a 1 at the
        // end gives "$H1".
        QTest::keyClicks(rig.editor("home"), "1");
        QSignalSpy changes(rig.page->cmbFlavor, &QComboBox::currentIndexChanged);
        rig.leaveEditor();
        rig.typeFlavour(Qt::Key_M);

        ASSERT_EQ(alerts.size(), 1);
        const AlertBoxRequest &box = alerts.first();
        EXPECT_EQ(box.icon, AlertBoxIcon::Warning);
        EXPECT_EQ(box.title, "Overwrite GCode Blocks?");
        EXPECT_EQ(box.text, "The following blocks have changes.\nWhat would you like to do?\n\nHome\n");
        EXPECT_EQ(box.captions, (QStringList{"Overwrite", "Keep", "Abort"}));
        EXPECT_EQ(box.defaultIndex, 2);
        // Abort puts the box back without a second change.
        EXPECT_EQ(changes.size(), 1);
        EXPECT_EQ(rig.page->cmbFlavor->currentData().toInt(), c.flavour);
        ASSERT_TRUE(rig.editor("home"));
        EXPECT_EQ(rig.editor("home")->toPlainText(), QString::fromLatin1(c.home));
        // The placeholder follows the flavour that stands after the answer, even where the user's
        // text was kept.
        const char *homeDefault = c.flavour == 1 ? "$H" : "G28";
        EXPECT_EQ(rig.editor("home")->placeholderText(), QString::fromLatin1(homeDefault));

        rig.page->saveToDevice();
        // For Overwrite the expected text is empty, which a block left out of the settings gives
        // as well.
        EXPECT_EQ(rig.storedBlocks().value("home").toString(), QString::fromLatin1(c.home));
        EXPECT_EQ(rig.device.settings.value("GCodeFlavor").toString(),
                  c.flavour == 1 ? "grbl" : "marlin");
    }
}

// The saved object holds texts that differ from the flavour's defaults, plus blocks the page does
// not show. Home equals the default and pause was emptied, so both drop out; tool_on and the new
// end_user stay, and on_connect passes through untouched.
TEST_F(CustomGCodeConfigPage, SavingStoresTheEditedBlocksTheFlavourAndTheOptions)
{
    const QJsonObject blocks{{"home", "$H"},       // the flavour's own text
                             {"tool_on", "M3 S{power}"},
                             {"pause", "M0"},
                             {"on_connect", "$X"}}; // a block the page has no row for
    PageRig<> rig(QJsonObject{{"GCodeFlavor", "grbl"}, {"GCodeBlocks", blocks}});
    // A stored text equal to the flavour's own is treated as not set, so the editor starts empty.
    EXPECT_EQ(rig.editor("home")->toPlainText(), "");
    EXPECT_EQ(rig.editor("tool_on")->toPlainText(), "M3 S{power}");
    EXPECT_EQ(rig.editor("pause")->toPlainText(), "M0");
    EXPECT_EQ(rig.page->blockEditor("on_connect"), nullptr);

    // Emptied: back to the flavour's default, stored no more.
    rig.clickInto(rig.editor("pause"));
    rig.editor("pause")->selectAll();
    QTest::keyClick(rig.editor("pause"), Qt::Key_Delete);
    rig.clickInto(rig.editor("end_user"));
    QTest::keyClicks(rig.editor("end_user"), "M2");
    QTest::keyClick(rig.editor("end_user"), Qt::Key_Return);
    QTest::keyClicks(rig.editor("end_user"), "M30");
    auto *power = qobject_cast<QCheckBox *>(rig.option("VariableLaserPower"));
    ASSERT_TRUE(power);
    // Read rather than assumed, so the check after saving holds whichever way the option starts.
    const bool wasOn = power->isChecked();
    rig.toggle(power);

    rig.page->saveToDevice();
    const QJsonObject stored = rig.storedBlocks();
    EXPECT_EQ(stored, (QJsonObject{{"tool_on", "M3 S{power}"}, {"end_user", "M2\nM30"},
                                   {"on_connect", "$X"}}));
    EXPECT_EQ(rig.device.settings.value("GCodeFlavor").toString(), "grbl");
    EXPECT_EQ(rig.device.settings.value("VariableLaserPower").toBool(), !wasOn);
    // The protocol writes the new texts at once; the emptied one is its default again.
    EXPECT_EQ(rig.protocol.profiles->userBlocks.value("end_user").toString(), "M2\nM30");
    // GRBL's own pause command is back in place of the "M0" that was stored.
    EXPECT_EQ(rig.protocol.pauseCommand(), "!");
}

namespace {

// A flavour whose order lists only two blocks and whose table also knows
// the accessory blocks, on a protocol that shows the accessory switches.
class WideTablePage : public CustomGCodeConfig
{
public:
    using CustomGCodeConfig::CustomGCodeConfig;

protected:
    // Runs the normal loading first and then adds the coolant blocks, compiled from the user's
    // text or, without one, from the default. Replacing the order comes last, since it has to
    // override the one just loaded; blocks it leaves out are still in the table.
    void loadBlockTable(int flavour, const QMap<QString, QString> &texts, GCodeSettings &table,
                        QMap<QString, QString> &defaults) const override
    {
        CustomGCodeConfig::loadBlockTable(flavour, texts, table, defaults);
        const QMap<QString, QString> extra = {{"coolant_on", "M8"}, {"coolant_off", "M9"}};
        for (auto it = extra.cbegin(); it != extra.cend(); ++it) {
            defaults.insert(it.key(), it.value());
            table.blocks.insert(it.key(), table.compileBlock(texts.value(it.key(), it.value())));
            table.blockInfo.insert(it.key(), {it.key(), it.key()});
        }
        table.blockInfo.insert("vacuum_on", {"Vacuum On", ""}); // described, no block
        table.blockOrder = {"home", "tool_on"};
    }
};

class AccessoryProtocol : public Protocol_GCode_Custom
{
public:
    // Changes a copy of the normal option list. With the new category and no group the two
    // switches get a row on this page, which the plain protocol does not give them.
    QList<ProtocolOption> protocolOptions() const override
    {
        QList<ProtocolOption> list = Protocol_GCode_Custom::protocolOptions();
        for (ProtocolOption &o : list)
            if (o.key == QLatin1String("HasCoolant") || o.key == QLatin1String("HasVacuum")) {
                o.category = 255;
                o.groupKey = {};
            }
        return list;
    }
};

} // namespace

// The two ordered blocks come first and the rest follow alphabetically. The coolant pair takes its
// place among them, while vacuum_on, which has a description but no block, gets no row.
TEST_F(CustomGCodeConfigPage, DescribedBlocksOutsideTheOrderFollowItInKeyOrder)
{
    PageRig<WideTablePage> rig(kGrbl);
    const QStringList expected = {"home",        "tool_on",    "abort",    "air_off",  "air_on",
                                  "alt_tool_on", "coolant_off", "coolant_on", "dwell", "end_cmd",
                                  "end_user",    "fire_off",   "fire_on",  "focus_z",  "get_pos",
                                  "move_cut",    "move_rapid", "op_start", "pause",    "pierce",
                                  "raster",      "resume",     "safe_rapid", "start_user",
                                  "tool_off"};
    EXPECT_EQ(rig.page->rowKeys(), expected);
}

// Switching coolant off greys out its two editors and leaves other blocks alone. The user's "M7"
// survives the switch, a flavour change and saving, so nothing is lost when coolant is turned on
// again.
TEST_F(CustomGCodeConfigPage, TheCoolantSwitchDisablesItsBlocksButKeepsTheirText)
{
    PageRig<WideTablePage, AccessoryProtocol> rig(QJsonObject{
        {"GCodeFlavor", "grbl"}, {"HasCoolant", true}, {"GCodeBlocks", QJsonObject{{"coolant_on", "M7"}}}});
    auto *coolant = qobject_cast<QCheckBox *>(rig.option("HasCoolant"));
    ASSERT_TRUE(coolant);
    ASSERT_TRUE(coolant->isChecked());
    EXPECT_TRUE(rig.editor("coolant_on")->isEnabled());
    EXPECT_EQ(rig.editor("coolant_on")->toPlainText(), "M7");

    rig.toggle(coolant);
    EXPECT_FALSE(coolant->isChecked());
    EXPECT_FALSE(rig.editor("coolant_on")->isEnabled());
    EXPECT_FALSE(rig.editor("coolant_off")->isEnabled());
    EXPECT_TRUE(rig.editor("home")->isEnabled());
    EXPECT_EQ(rig.editor("coolant_on")->toPlainText(), "M7");

    // A rebuild keeps the switch's word.
    answer = 1; // Keep
    // Changing the flavour rebuilds the rows. The question comes up because "M7" differs from the
    // default "M8", even though its editor is disabled.
    rig.typeFlavour(Qt::Key_M);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_FALSE(rig.editor("coolant_on")->isEnabled());

    rig.page->saveToDevice();
    EXPECT_EQ(rig.storedBlocks().value("coolant_on").toString(), "M7");
    EXPECT_FALSE(rig.device.settings.value("HasCoolant").toBool());
}
