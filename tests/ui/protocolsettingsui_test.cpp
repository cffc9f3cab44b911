/*
 * Builds protocol settings forms from lists of ProtocolOption and checks the resulting controls,
 * the values they show and the values they hand back. One test gives the form a whole list and a
 * JSON object, then listens for change signals. The other adds options one at a time to a layout
 * it owns, edits the controls as a user would and saves into a LaserDevice. In both, controls are
 * looked up by option key, and a group has to be created before the options that name it.
 */
#include "ui/protocolsettingsui.h"

#include "model/document/laserdevice.h"
#include "ui/widgets/qnumentry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using ProtocolSettings::ProtocolSettingsUI;

namespace {

// Fills in what the options share; the tests add choices, limits and units themselves. Pass string
// literals for key and group, since the views built here do not own their characters.
ProtocolOption option(const char *key, int kind, const char *group = "")
{
    ProtocolOption o;
    o.key = QLatin1StringView(key);
    o.kind = kind;
    o.groupKey = QLatin1StringView(group);
    o.label = QString::fromLatin1(key);
    return o;
}

} // namespace

TEST(ProtocolSettingsForm, OneControlPerKindInListOrder)
{
    QList<ProtocolOption> list;
    list << option("early", ProtocolOption::CheckBox, "grp"); // its group comes later: dropped
    list << option("grp", ProtocolOption::Group);
    list << option("flag", ProtocolOption::CheckBox, "grp");
    ProtocolOption combo = option("mode", ProtocolOption::DropDown);
    combo.choices = {"M3", "M4"};
    // Runs parallel to choices. A setting stores the value, not the position: the stored 4 matches
    // the second value, so the box shows index 1, "M4".
    combo.values = {3, 4};
    list << combo;
    ProtocolOption text = option("cmd", ProtocolOption::Text);
    text.maxLength = 5;
    text.allowedChars = QStringLiteral("G0123");
    list << text;
    ProtocolOption radio = option("units", ProtocolOption::Radio);
    radio.choices = {"ms", "s"};
    radio.values = {0, 1};
    list << radio;
    ProtocolOption number = option("dwell", ProtocolOption::Number);
    number.minimum = 2.5f;
    number.maximum = 50.0f;
    number.unitMode = 1;
    list << number;
    ProtocolOption pulse = option("pulse", ProtocolOption::Number);
    pulse.maximum = 10.0f;
    pulse.decimals = 3;
    pulse.unitMode = 1;
    list << pulse;

    // "dwell" is left out on purpose, to see what a number control shows when nothing is stored
    // for it.
    QJsonObject settings{{"flag", true}, {"mode", 4}, {"cmd", "G01"}, {"units", 1}, {"pulse", 3.5}};
    ProtocolSettingsUI form(list, settings);
    EXPECT_FALSE(form.options().contains("early"));
    EXPECT_EQ(form.control("early"), nullptr);

    auto *group = qobject_cast<QGroupBox *>(form.control("grp"));
    ASSERT_TRUE(group);
    auto *flag = qobject_cast<QCheckBox *>(form.control("flag"));
    ASSERT_TRUE(flag);
    EXPECT_TRUE(flag->isChecked());
    EXPECT_TRUE(group->isAncestorOf(flag));
    auto *modeBox = qobject_cast<QComboBox *>(form.control("mode"));
    ASSERT_TRUE(modeBox);
    EXPECT_EQ(modeBox->currentIndex(), 1);
    auto *edit = qobject_cast<QLineEdit *>(form.control("cmd"));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->maxLength(), 5);
    // X is not among the allowed characters. validate() takes both arguments by non-const
    // reference, so they have to be named variables.
    QString probe = QStringLiteral("G0X");
    int pos = 0;
    EXPECT_NE(edit->validator()->validate(probe, pos), QValidator::Acceptable);
    // The control of a radio option is a container; its buttons are child widgets in the order of
    // the choices. The stored 1 matches the second value, so the second button is checked.
    const QList<QRadioButton *> radios = form.control("units")->findChildren<QRadioButton *>();
    ASSERT_EQ(radios.size(), 2);
    EXPECT_TRUE(radios.at(1)->isChecked());
    auto *entry = qobject_cast<QNumEntry *>(form.control("dwell"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->valueInUnits(entry->unitMode(), false), 2.5f); // missing setting shows the minimum
    EXPECT_EQ(entry->suffix(), QStringLiteral("in"));
    // A stored number is shown as it stands, in the option's units.
    auto *pulseEntry = qobject_cast<QNumEntry *>(form.control("pulse"));
    ASSERT_TRUE(pulseEntry);
    // Three decimals turn 3.5 into "3.500", and unit mode 1 adds the "in" suffix without
    // converting the number.
    EXPECT_EQ(pulseEntry->findChild<QLineEdit *>()->text(), QStringLiteral("3.500in"));

    // Connected after the form is built, so this list holds just the edits made below. The signal
    // carries the option's key, and each edit must report once.
    QStringList changed;
    QObject::connect(&form, &ProtocolSettingsUI::SettingChanged,
                     [&](const QString &key) { changed << key; });
    flag->setChecked(false);
    modeBox->setCurrentIndex(0);
    QTest::keyClick(pulseEntry, Qt::Key_4);
    EXPECT_EQ(changed, (QStringList{"flag", "mode", "pulse"}));
}

// A form built option by option into the caller's layout shows the device's
// values and writes what the user set back into them.
TEST(ProtocolSettingsForm, BuiltIntoALayoutItSavesEveryKindBack)
{
    LaserDevice device;
    // "flag" has no stored value, so its box starts unchecked and the single key press below turns
    // it on.
    device.settings = QJsonObject{{"mode", 3}, {"cmd", "G0"}, {"units", 0}, {"dwell", 4.0}};
    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    ProtocolSettingsUI form(nullptr, &device, &page);

    ProtocolOption combo = option("mode", ProtocolOption::DropDown);
    combo.choices = {"M3", "M4"};
    combo.values = {3, 4};
    ProtocolOption radio = option("units", ProtocolOption::Radio);
    radio.choices = {"ms", "s"};
    // These values are booleans, and the chosen one is written back as it stands: "units" begins
    // as the number 0 and ends as true.
    radio.values = {false, true};
    ProtocolOption number = option("dwell", ProtocolOption::Number);
    number.unitMode = 2;
    for (const ProtocolOption &o :
         {option("grp", ProtocolOption::Group), option("flag", ProtocolOption::CheckBox, "grp"),
          combo, option("cmd", ProtocolOption::Text), radio, number})
        EXPECT_TRUE(form.createWidget(o, layout)) << o.key.data();
    // An option that names an unknown group gets no widget, and the caller sees this as a null
    // result.
    EXPECT_EQ(form.createWidget(option("lost", ProtocolOption::CheckBox, "nogroup"), layout), nullptr);
    form.finishForm();
    page.show();
    EXPECT_FALSE(form.isVisible()); // the form shows nothing of its own

    auto *flag = qobject_cast<QCheckBox *>(form.control("flag"));
    ASSERT_TRUE(flag);
    EXPECT_TRUE(form.control("grp")->isAncestorOf(flag));
    EXPECT_TRUE(page.isAncestorOf(flag));
    EXPECT_EQ(qobject_cast<QComboBox *>(form.control("mode"))->currentIndex(), 0);

    QTest::keyClick(flag, Qt::Key_Space);
    qobject_cast<QComboBox *>(form.control("mode"))->setCurrentIndex(1);
    auto *edit = qobject_cast<QLineEdit *>(form.control("cmd"));
    // Moves the cursor to the end, so that typing 1 turns "G0" into "G01".
    edit->end(false);
    QTest::keyClicks(edit, "1");
    form.control("units")->findChildren<QRadioButton *>().at(1)->click();
    auto *entry = qobject_cast<QNumEntry *>(form.control("dwell"));
    QLineEdit *entryText = entry->findChild<QLineEdit *>();
    // Selecting the old text makes the typed digits replace it.
    entryText->selectAll();
    QTest::keyClicks(entryText, "7.5");

    form.save();
    // The whole object is compared, so a missing or extra key fails too. 7.5 has an exact binary
    // form and needs no tolerance.
    EXPECT_EQ(device.settings,
              (QJsonObject{{"flag", true}, {"mode", 4}, {"cmd", "G01"}, {"units", true}, {"dwell", 7.5}}));
}
