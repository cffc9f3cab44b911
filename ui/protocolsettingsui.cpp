// Builds the protocol-options form: a group box must come before the options
// that name it, or they are left out.

#include "ui/protocolsettingsui.h"

#include "model/document/laserdevice.h"
#include "ui/theme/stylesheets.h"
#include "ui/widgets/qnumentry.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace ProtocolSettings {

// Turns protocol options into rows of a label and a control, filled from a settings object, and
// writes the controls back into the device's settings. Both ways of building end in buildOption(),
// which files the option, its control and any group box under the option's key; save() and
// finishForm() work from those hashes. This constructor builds the whole list into its own layout
// and has no device, so save() does nothing. With the other one the caller creates the options in
// order, then calls finishForm(), and later save(). An edit emits SettingChanged but leaves the
// device alone until save().
ProtocolSettingsUI::ProtocolSettingsUI(const QList<ProtocolOption> &options,
                                       const QJsonObject &settings, QWidget *parent)
    : QWidget(parent)
{
    setLayout(new QVBoxLayout);
    for (const ProtocolOption &o : options)
        addOption(o, settings);
    // The stretch takes the spare height, so the rows stay together at the top.
    static_cast<QVBoxLayout *>(layout())->addStretch();
}

ProtocolSettingsUI::ProtocolSettingsUI(Protocol *protocol, LaserDevice *device, QWidget *parent)
    : QWidget(parent), m_protocol(protocol), m_device(device)
{
    // The rows go into the caller's layouts, so the form itself has nothing to show. It must still
    // outlive them: it holds the hashes and is the receiver of their signals.
    hide();
}

void ProtocolSettingsUI::addOption(const ProtocolOption &o, const QJsonObject &settings)
{
    buildOption(o, settings, layout());
}

QWidget *ProtocolSettingsUI::createWidget(const ProtocolOption &option, QLayout *layout)
{
    if (!layout)
        return nullptr;
    // Without a device the controls show the values for a missing setting: unchecked, no text, the
    // minimum.
    return buildOption(option, m_device ? m_device->settings : QJsonObject(), layout);
}

void ProtocolSettingsUI::finishForm()
{
    // Without sheets the boxes keep their look, so setStyleSheets() has to come before this call.
    if (!m_styleSheets)
        return;
    const QString sheet = m_styleSheets->get(QStringLiteral("SettingsGrpBox"));
    for (QGroupBox *group : std::as_const(m_groups))
        group->setStyleSheet(sheet);
}

void ProtocolSettingsUI::setStyleSheets(StyleSheets *sheets)
{
    if (sheets)
        m_styleSheets = sheets;
}

void ProtocolSettingsUI::save()
{
    if (!m_device)
        return;
    // The casts below rely on buildOption() having filed the option and a control of the matching
    // class under the same key. The hash has no fixed order, which is fine as each key is written
    // by itself.
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it) {
        const ProtocolOption o = m_options.value(it.key());
        QWidget *control = it.value();
        QJsonValue value;
        switch (o.kind) {
        case ProtocolOption::CheckBox:
            value = static_cast<QCheckBox *>(control)->isChecked();
            break;
        case ProtocolOption::DropDown: {
            const int index = static_cast<QComboBox *>(control)->currentIndex();
            // Goes on with the next control and leaves the stored setting as it was. The index is
            // out of range when nothing is selected or when there are more choices than values.
            if (index < 0 || index >= o.values.size())
                continue;
            value = QJsonValue::fromVariant(o.values.at(index));
            break;
        }
        case ProtocolOption::Text:
            value = static_cast<QLineEdit *>(control)->text();
            break;
        case ProtocolOption::Radio: {
            // The button group is a child of the control, and its ids are indexes into the
            // option's values. It gives -1 when no button is checked.
            const auto *buttons = control->findChild<QButtonGroup *>();
            const int index = buttons ? buttons->checkedId() : -1;
            if (index < 0 || index >= o.values.size())
                continue;
            value = QJsonValue::fromVariant(o.values.at(index));
            break;
        }
        case ProtocolOption::Number: {
            auto *entry = static_cast<QNumEntry *>(control);
            // In the option's own units, as the form reads it.
            value = double(entry->valueInUnits(entry->unitMode(), false));
            break;
        }
        default:
            // A group box holds no value, so no setting is written under its key.
            continue;
        }
        m_device->settings.insert(it.key(), value);
    }
}

QWidget *ProtocolSettingsUI::buildOption(const ProtocolOption &o, const QJsonObject &settings,
                                         QLayout *parentLayout)
{
    const QString key(o.key);
    if (!o.groupKey.isEmpty()) {
        QGroupBox *group = m_groups.value(QString(o.groupKey));
        // Left before anything is filed, so a dropped option appears in none of the hashes and
        // save() does not touch its setting.
        if (!group)
            return nullptr;
        parentLayout = group->layout();
    }
    m_options.insert(key, o);

    // Has no parent until it is added to the layout at the end, which is why the default case has
    // to delete it.
    auto *row = new QWidget;
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    if (o.kind != ProtocolOption::Group)
        rowLayout->addSpacing(12);
    if (!o.label.isEmpty() && o.kind != ProtocolOption::CheckBox && o.kind != ProtocolOption::Group)
        rowLayout->addWidget(new QLabel(o.label));

    // A missing key gives an undefined value, which the conversions below turn into false or an
    // empty text.
    const QJsonValue value = settings.value(key);
    QWidget *control = nullptr;
    switch (o.kind) {
    case ProtocolOption::CheckBox: {
        auto *box = new QCheckBox(o.label);
        // Set before the signal is connected, so filling the form is not reported as a change. The
        // combo box and the number entry keep the same order.
        box->setChecked(value.toBool());
        connect(box, &QCheckBox::toggled, this, [this, key] { emit SettingChanged(key); });
        control = box;
        break;
    }
    case ProtocolOption::DropDown: {
        auto *combo = new QComboBox;
        combo->addItems(o.choices);
        // When the stored value is not in the list, the combo stays on its first choice, and
        // save() will write that one.
        const int index = o.values.indexOf(value.toVariant());
        if (index >= 0)
            combo->setCurrentIndex(index);
        connect(combo, &QComboBox::currentIndexChanged, this, [this, key] { emit SettingChanged(key); });
        control = combo;
        break;
    }
    case ProtocolOption::Text: {
        auto *edit = new QLineEdit(value.toString());
        edit->setMaxLength(o.maxLength);
        if (!o.allowedChars.isEmpty()) {
            // Escaped so that the characters stand for themselves inside the brackets: "a-c"
            // allows a, the dash and c, but not b.
            const QString set = QRegularExpression::escape(o.allowedChars);
            edit->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[%1]*").arg(set)), edit));
        }
        connect(edit, &QLineEdit::textEdited, this, [this, key] { emit SettingChanged(key); });
        control = edit;
        break;
    }
    case ProtocolOption::Radio: {
        auto *box = new QWidget;
        auto *boxLayout = new QHBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        auto *buttons = new QButtonGroup(box);
        for (int i = 0; i < o.choices.size(); ++i) {
            auto *b = new QRadioButton(o.choices.at(i));
            // The id is the position in the list, which save() uses to look up the value.
            buttons->addButton(b, i);
            boxLayout->addWidget(b);
            if (i < o.values.size() && o.values.at(i) == value.toVariant())
                b->setChecked(true);
        }
        // idClicked comes from the user's clicks and not from setChecked(), so the order of
        // connecting does not matter here.
        connect(buttons, &QButtonGroup::idClicked, this, [this, key] { emit SettingChanged(key); });
        control = box;
        break;
    }
    case ProtocolOption::Number: {
        auto *entry = new QNumEntry;
        // The setting's number is in the option's own units, like its range.
        entry->setRange(o.minimum, o.maximum, o.step, o.decimals, o.unitMode);
        entry->setUnitMode(o.unitMode);
        entry->setSuffix(o.unitMode == 0 ? QStringLiteral("mm")
                                         : o.unitMode == 1 ? QStringLiteral("in") : QString());
        // A setting that is missing or not a number shows the least value allowed.
        entry->setDisplayValue(value.isDouble() ? float(value.toDouble()) : o.minimum);
        connect(entry, &QNumEntry::textChanged, this, [this, key] { emit SettingChanged(key); });
        control = entry;
        break;
    }
    case ProtocolOption::Group: {
        auto *group = new QGroupBox(o.label);
        group->setLayout(new QVBoxLayout);
        // From here on, options that name this key find the box. One that came earlier has already
        // been dropped.
        m_groups.insert(key, group);
        control = group;
        break;
    }
    default:
        // Takes back what was filed above, so that options() lists only what the form shows.
        // Deleting the row takes its layout and label along.
        m_options.remove(key);
        delete row;
        return nullptr;
    }
    control->setToolTip(o.toolTip);
    control->setObjectName(key);
    rowLayout->addWidget(control, 1);
    m_controls.insert(key, control);
    parentLayout->addWidget(row);
    return control;
}

} // namespace ProtocolSettings
