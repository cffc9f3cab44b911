/*
 * Drives the form that turns a protocol's option list into widgets and writes the widgets' values
 * back into the device's JSON settings. A Rig holds the protocol, the device and the page. Its
 * build() adds the options in list order and then applies the check-box dependencies. Tests look
 * controls up by option key, act on them as a user would, and call saveToDevice() to compare the
 * stored JSON. Change signals collect in the Rig's list of keys, so both their order and their
 * number can be checked.
 */
#include "ui/widgets/protocolsettingsui.h"

#include "CoreGui/laser/protocol_stubs.h"
#include "model/document/laserdevice.h"
#include "ui/widgets/qnumentry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using ProtocolSettings::ProtocolSettingsUI;

namespace {

// Hands out whatever its public list holds at the time of the call, so a test can change the
// options after the form has been built and see which list a save works from.
class ListProtocol : public Protocol_Dummy
{
public:
    QList<ProtocolOption> list;
    QList<ProtocolOption> protocolOptions() const override { return list; }
};

// The key doubles as the label. An empty parent means the option stands directly on the page;
// otherwise it names the key of the group it belongs in.
ProtocolOption option(const char *key, int kind, const char *parent = "")
{
    ProtocolOption o;
    o.key = QLatin1StringView(key);
    o.kind = kind;
    o.groupKey = QLatin1StringView(parent);
    o.label = QString::fromLatin1(key);
    return o;
}

// Builds an option with a fixed set of values, where valueType goes into flags: 0 is bool, 1
// float, 2 int and 3 text. Labels are numbered by position, so {0, 7} gets "choice 0" and "choice
// 1", and a label saved in place of its value would show up in the JSON.
ProtocolOption choices(const char *key, int kind, int valueType, QList<QVariant> values)
{
    ProtocolOption o = option(key, kind);
    o.flags = valueType;
    for (int i = 0; i < values.size(); ++i)
        o.choices << QStringLiteral("choice %1").arg(i);
    // The move has to come after the loop, which still needs the size of the list.
    o.values = std::move(values);
    return o;
}

// A page as a dialog has it: the form's rows in the caller's own layout.
struct Rig
{
    // The form works on pointers to the protocol and the device. Members are destroyed in reverse
    // order, so declaring these two first keeps them alive for as long as the form exists.
    ListProtocol protocol;
    LaserDevice device;
    QWidget page;
    QVBoxLayout *layout = new QVBoxLayout(&page);
    std::unique_ptr<ProtocolSettingsUI> form;
    QStringList changed;

    Rig(QList<ProtocolOption> list, QJsonObject settings)
    {
        protocol.list = std::move(list);
        device.settings = std::move(settings);
        form = std::make_unique<ProtocolSettingsUI>(&protocol, &device);
        // Connected before any option is added, so a signal sent while the form is being built
        // would be recorded too. The check that applying dependencies announces nothing relies on
        // this.
        QObject::connect(form.get(), &ProtocolSettingsUI::SettingChanged,
                         [this](const QString &key) { changed << key; });
    }
    // Adds every option of the list, as the caller does, then the dependencies.
    void build()
    {
        // A group has to precede its members in the list, because an option whose parent key is
        // not registered yet gets no row. A null row is skipped here.
        for (const ProtocolOption &o : std::as_const(protocol.list))
            if (QWidget *row = form->addOption(o, &page))
                layout->addWidget(row);
        // Runs after the whole list is in place, so a control may name a check box that comes
        // later in the list.
        form->applyDependencies();
        page.show();
    }
    // Gives null both for a key without a widget and for a widget of another class, so a wrong
    // control type fails a test like a missing one.
    template <class T> T *control(const char *key) const
    {
        return qobject_cast<T *>(form->widgetForKey(QString::fromLatin1(key)));
    }
};

} // namespace

TEST(ProtocolOptionsForm, AnEmptyListBuildsNothingAndSavesNothing)
{
    Rig rig({}, QJsonObject{{"kept", 3}});
    rig.build();
    // The page's own layout does not count here: a QVBoxLayout is a QObject but not a QWidget.
    EXPECT_TRUE(rig.page.findChildren<QWidget *>().isEmpty());
    rig.form->saveToDevice();
    EXPECT_EQ(rig.device.settings, (QJsonObject{{"kept", 3}}));
    // The name comes from the class's own meta-object; without Q_OBJECT in the class, Qt would
    // report the name of a base class.
    EXPECT_STREQ(rig.form->metaObject()->className(), "ProtocolSettings::ProtocolSettingsUI");
    // With no parent, the form belongs to the Rig's unique_ptr alone, although its rows live on
    // the page.
    EXPECT_EQ(rig.form->parent(), nullptr);
}

// Options that cannot be shown leave no row, no control and no label, and
// the stored value is left as it was.
TEST(ProtocolOptionsForm, OptionsThatCannotBeShownGetNoRow)
{
    // Two values but just one label, so the lists no longer pair up.
    ProtocolOption unequal = choices("unequal", ProtocolOption::DropDown, 2, {1, 2});
    unequal.choices.removeLast();
    // Only the key "stored" has a setting. The other choice options fall back to the default of
    // their value type: false, 0.0, 0 or empty text. The badType case lists 0 as its value, so a
    // missing match on the default is not what rules it out.
    const struct
    {
        ProtocolOption option;
        const char *why;
    } cases[] = {
        {choices("combo", ProtocolOption::DropDown, 2, {1, 2}), "missing int reads 0, no choice 0"},
        {choices("comboB", ProtocolOption::DropDown, 0, {true}), "missing bool reads false"},
        {choices("comboS", ProtocolOption::DropDown, 3, {"a"}), "missing text reads empty"},
        {choices("comboF", ProtocolOption::DropDown, 1, {0.5}), "missing float reads 0.0"},
        {choices("stored", ProtocolOption::DropDown, 2, {1, 2}), "stored 7 matches nothing"},
        {choices("radio", ProtocolOption::Radio, 2, {1, 2}), "radio with no match"},
        {choices("badType", ProtocolOption::DropDown, 4, {0}), "value type outside 0 to 3"},
        {unequal, "unequal choice lists"},
        {option("kind6", 6), "unknown kind"},
        {option("orphan", ProtocolOption::CheckBox, "nogroup"), "unregistered parent key"},
    };
    for (const auto &c : cases) {
        // The option is also in the protocol's list, so the save below meets it and has to cope
        // with there being no control. build() is not used, because the test needs the result of
        // addOption() itself.
        Rig rig({c.option}, QJsonObject{{"stored", 7}});
        EXPECT_EQ(rig.form->addOption(c.option, &rig.page), nullptr) << c.why;
        EXPECT_EQ(rig.form->widgetForKey(QString(c.option.key)), nullptr) << c.why;
        EXPECT_TRUE(rig.page.findChildren<QWidget *>().isEmpty()) << c.why;
        rig.form->saveToDevice();
        // Comparing the whole object also shows that no default was added under the option's key.
        EXPECT_EQ(rig.device.settings, (QJsonObject{{"stored", 7}})) << c.why;
    }
    // The defaults of each value type do match a choice that holds them.
    Rig rig({}, {});
    EXPECT_NE(rig.form->addOption(choices("b", ProtocolOption::DropDown, 0, {true, false}), &rig.page), nullptr);
    EXPECT_NE(rig.form->addOption(choices("f", ProtocolOption::Radio, 1, {1.5, 0.0}), &rig.page), nullptr);
    EXPECT_NE(rig.form->addOption(choices("s", ProtocolOption::DropDown, 3, {"x", ""}), &rig.page), nullptr);
    // No setting is stored, so the value reads false, which is the second entry of {true, false}.
    EXPECT_EQ(rig.control<QComboBox>("b")->currentIndex(), 1);
}

TEST(ProtocolOptionsForm, AllowedCharactersDropEveryOtherCharacterAsTyped)
{
    // Starting from "(", typing a;B) loses the two letters and gives "(;)". A limit of 6 leaves
    // room for all the keys, so the character filter alone explains the result.
    ProtocolOption comments = option("CommentChars", ProtocolOption::Text);
    comments.allowedChars = QStringLiteral(";()");
    comments.maxLength = 6;
    Rig rig({comments}, QJsonObject{{"CommentChars", "("}});
    rig.build();
    auto *edit = rig.control<QLineEdit>("CommentChars");
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text(), QStringLiteral("("));
    EXPECT_EQ(edit->maxLength(), 6);
    edit->setFocus();
    // Puts the cursor behind the stored "(" without selecting it, so the keys add to the text and
    // do not replace it.
    edit->end(false);
    QTest::keyClicks(edit, "a;B)");
    EXPECT_EQ(edit->text(), QStringLiteral("(;)"));
    EXPECT_EQ(rig.changed.size(), 4); // every keystroke is a change, even one dropped
    rig.form->saveToDevice();
    EXPECT_EQ(rig.device.settings.value("CommentChars").toString(), QStringLiteral("(;)"));
}

// The settings hold millimetres whatever the entry shows. unitMode 1 shows inches and 2 shows a
// plain number that is stored unconverted; the option that leaves unitMode alone shows mm.
TEST(ProtocolOptionsForm, NumberEntriesShowTheirUnitAndStoreMillimetres)
{
    ProtocolOption inch = option("inch", ProtocolOption::Number);
    inch.unitMode = 1;
    // This limit is not compared with the stored millimetres: 25.4 is above 10 as a bare number,
    // yet it is kept and shown as 1 inch.
    inch.maximum = 10.0f;
    ProtocolOption mm = option("mm", ProtocolOption::Number);
    mm.minimum = 2.5f;
    ProtocolOption plain = option("plain", ProtocolOption::Number);
    plain.unitMode = 2;
    plain.maximum = 1000.0f;
    Rig rig({inch, mm, plain}, QJsonObject{{"inch", 25.4}, {"plain", 254.0}});
    rig.build();
    auto *inchEntry = rig.control<QNumEntry>("inch");
    auto *mmEntry = rig.control<QNumEntry>("mm");
    auto *plainEntry = rig.control<QNumEntry>("plain");
    ASSERT_TRUE(inchEntry && mmEntry && plainEntry);
    // The first argument picks the unit of the result: 1 for inches, 0 for millimetres.
    EXPECT_FLOAT_EQ(inchEntry->valueInUnits(1, false), 1.0f);
    EXPECT_EQ(inchEntry->suffix(), QStringLiteral("in"));
    // Only the start of the text is compared, so the number of decimals shown may grow without
    // breaking the test.
    EXPECT_TRUE(inchEntry->findChild<QLineEdit *>()->text().startsWith(QStringLiteral("1.00")));
    EXPECT_FLOAT_EQ(mmEntry->valueInUnits(0, false), 2.5f); // missing: the minimum
    EXPECT_EQ(mmEntry->suffix(), QStringLiteral("mm"));
    EXPECT_TRUE(plainEntry->suffix().isEmpty());

    rig.form->saveToDevice();
    // Saving without an edit must give the stored values back. They are narrowed to float and
    // compared with a small tolerance, since conversion to inches and back need not be exact to
    // the last bit.
    EXPECT_FLOAT_EQ(float(rig.device.settings.value("inch").toDouble()), 25.4f);
    EXPECT_FLOAT_EQ(float(rig.device.settings.value("mm").toDouble()), 2.5f);
    EXPECT_FLOAT_EQ(float(rig.device.settings.value("plain").toDouble()), 254.0f);

    // Two inches typed are stored as 50.8 mm.
    QLineEdit *text = inchEntry->findChild<QLineEdit *>();
    // With the old text selected, the typed 2 replaces it and does not join its digits.
    text->selectAll();
    QTest::keyClicks(text, "2");
    EXPECT_EQ(rig.changed.last(), QStringLiteral("inch"));
    rig.form->saveToDevice();
    EXPECT_FLOAT_EQ(float(rig.device.settings.value("inch").toDouble()), 50.8f);
}

// Here extraTexts lists the keys of the check boxes a control depends on. The stored values start
// master on and other off, so both outcomes are present before the first click.
TEST(ProtocolOptionsForm, CheckBoxesEnableExactlyTheControlsThatNameThem)
{
    ProtocolOption master = option("master", ProtocolOption::CheckBox);
    ProtocolOption other = option("other", ProtocolOption::CheckBox);
    ProtocolOption group = option("grp", ProtocolOption::Group);
    group.extraTexts = {"master"};
    // Names no check box itself; it follows master only because it sits inside the group.
    ProtocolOption inside = option("inside", ProtocolOption::CheckBox, "grp");
    ProtocolOption byOther = option("byOther", ProtocolOption::Text);
    byOther.extraTexts = {"other"};
    ProtocolOption byCase = option("byCase", ProtocolOption::Text);
    byCase.extraTexts = {"Master"}; // keys are case-sensitive
    ProtocolOption free = option("free", ProtocolOption::Text);
    Rig rig({master, other, group, inside, byOther, byCase, free},
            QJsonObject{{"master", true}, {"other", false}, {"inside", true}});
    rig.build();
    EXPECT_TRUE(rig.changed.isEmpty()); // applying dependencies announces nothing
    auto *masterBox = rig.control<QCheckBox>("master");
    auto *groupBox = rig.control<QGroupBox>("grp");
    auto *insideBox = rig.control<QCheckBox>("inside");
    ASSERT_TRUE(masterBox && groupBox && insideBox);
    EXPECT_TRUE(groupBox->isAncestorOf(insideBox));
    // The title is the label followed by a space.
    EXPECT_EQ(groupBox->title(), QStringLiteral("grp "));
    EXPECT_TRUE(groupBox->isEnabled());
    EXPECT_FALSE(rig.control<QLineEdit>("byOther")->isEnabled());
    EXPECT_TRUE(rig.control<QLineEdit>("byCase")->isEnabled());

    // A disabled control without keys is enabled again by any check-box change.
    rig.control<QLineEdit>("free")->setEnabled(false);
    QTest::mouseClick(masterBox, Qt::LeftButton, {}, masterBox->rect().center());
    EXPECT_FALSE(masterBox->isChecked());
    EXPECT_FALSE(groupBox->isEnabled());
    EXPECT_FALSE(insideBox->isEnabled()); // everything inside the group goes with it
    // Being disabled leaves the check state alone, so the setting is still there when the group is
    // enabled again.
    EXPECT_TRUE(insideBox->isChecked());
    // The click on master makes the form go over the other controls again, and this one must stay
    // off because its own check box is still unchecked.
    EXPECT_FALSE(rig.control<QLineEdit>("byOther")->isEnabled());
    EXPECT_TRUE(rig.control<QLineEdit>("byCase")->isEnabled());
    EXPECT_TRUE(rig.control<QLineEdit>("free")->isEnabled());

    auto *otherBox = rig.control<QCheckBox>("other");
    QTest::mouseClick(otherBox, Qt::LeftButton, {}, otherBox->rect().center());
    EXPECT_TRUE(rig.control<QLineEdit>("byOther")->isEnabled());
    EXPECT_FALSE(groupBox->isEnabled());
    // One entry for each click: controls that are enabled or disabled as a result are not
    // announced as changed.
    EXPECT_EQ(rig.changed, (QStringList{"master", "other"}));
}

// The group widget's radIdx property holds the chosen index, while each button's radIdx holds its
// own. The stored "s" is value 1, so button 1 starts checked; clicking button 2 moves the group to
// 2, and saving writes value 2, "min".
TEST(ProtocolOptionsForm, RadioGroupsSaveTheChoiceAtTheirIndex)
{
    ProtocolOption radio = choices("units", ProtocolOption::Radio, 3, {"ms", "s", "min"});
    radio.label = QStringLiteral("Units");
    Rig rig({radio}, QJsonObject{{"units", "s"}});
    rig.build();
    QWidget *group = rig.form->widgetForKey(QStringLiteral("units"));
    ASSERT_TRUE(group);
    const QList<QRadioButton *> buttons = group->findChildren<QRadioButton *>();
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_TRUE(buttons.at(1)->isChecked());
    EXPECT_EQ(group->property("radIdx").toInt(), 1);
    EXPECT_EQ(buttons.at(2)->property("radIdx").toInt(), 2);
    EXPECT_EQ(group->findChild<QLabel *>()->text(), QStringLiteral("Units"));

    QTest::mouseClick(buttons.at(2), Qt::LeftButton, {}, buttons.at(2)->rect().center());
    EXPECT_EQ(group->property("radIdx").toInt(), 2);
    EXPECT_EQ(rig.changed, QStringList{"units"});
    rig.form->saveToDevice();
    EXPECT_EQ(rig.device.settings.value("units"), QJsonValue("min"));

    // The indexes just outside the valid range 0 to 2. Saving must skip the option and leave the
    // setting as it is.
    for (int outside : {-1, 3}) {
        // A text that is none of the choices, so any write by the save would be noticed.
        rig.device.settings = QJsonObject{{"units", "kept"}};
        group->setProperty("radIdx", outside);
        rig.form->saveToDevice();
        EXPECT_EQ(rig.device.settings.value("units"), QJsonValue("kept")) << outside;
    }
}

// The user changes each kind of control; every change is announced with its
// key, and saving writes each value in its option's value type.
TEST(ProtocolOptionsForm, SavingWritesEachKindInItsValueType)
{
    const QList<ProtocolOption> list = {
        option("flag", ProtocolOption::CheckBox),
        choices("asBool", ProtocolOption::DropDown, 0, {false, true}),
        choices("asFloat", ProtocolOption::DropDown, 1, {0.0, 2.5}),
        choices("asInt", ProtocolOption::DropDown, 2, {0, 7}),
        choices("asText", ProtocolOption::Radio, 3, {"", "G21"}),
        option("text", ProtocolOption::Text),
        option("grp", ProtocolOption::Group),
    };
    // With no settings, each choice starts at index 0, which holds its type's default. Selecting
    // index 1 is therefore a real change; QComboBox sends no signal when the index stays the same.
    Rig rig(list, {});
    rig.build();
    auto *flag = rig.control<QCheckBox>("flag");
    QTest::mouseClick(flag, Qt::LeftButton, {}, flag->rect().center());
    for (const char *key : {"asBool", "asFloat", "asInt"})
        rig.control<QComboBox>(key)->setCurrentIndex(1);
    QRadioButton *g21 = rig.form->widgetForKey("asText")->findChildren<QRadioButton *>().at(1);
    QTest::mouseClick(g21, Qt::LeftButton, {}, g21->rect().center());
    QTest::keyClicks(rig.control<QLineEdit>("text"), "M3");
    // The key "text" appears twice because "M3" is two keystrokes.
    EXPECT_EQ(rig.changed,
              (QStringList{"flag", "asBool", "asFloat", "asInt", "asText", "text", "text"}));

    rig.form->saveToDevice();
    const QJsonObject &s = rig.device.settings;
    // QJsonValue equality includes the type, so a bool saved as 1 or a number saved as text would
    // fail these checks.
    EXPECT_EQ(s.value("flag"), QJsonValue(true));
    EXPECT_EQ(s.value("asBool"), QJsonValue(true));
    EXPECT_EQ(s.value("asFloat"), QJsonValue(2.5));
    EXPECT_EQ(s.value("asInt"), QJsonValue(7));
    EXPECT_EQ(s.value("asText"), QJsonValue("G21"));
    EXPECT_EQ(s.value("text"), QJsonValue("M3"));
    // A group carries no value of its own, so seven options give six settings.
    EXPECT_FALSE(s.contains("grp"));
    EXPECT_EQ(s.size(), 6);

    // The list is fetched afresh: an option the protocol no longer lists is not saved.
    rig.device.settings = {};
    // Takes out "flag", whose check box is still in the form. The five remaining options with a
    // value are saved.
    rig.protocol.list.removeFirst();
    rig.form->saveToDevice();
    EXPECT_FALSE(rig.device.settings.contains("flag"));
    EXPECT_EQ(rig.device.settings.size(), 5);
}
