// Builds the protocol-options form: a group box must come before the options
// that name it, or they are left out.

#include "ui/protocolsettingsui.h"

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

ProtocolSettingsUI::ProtocolSettingsUI(const QList<ProtocolOption> &options,
                                       const QJsonObject &settings, QWidget *parent)
    : QWidget(parent)
{
    setLayout(new QVBoxLayout);
    for (const ProtocolOption &o : options)
        addOption(o, settings);
    static_cast<QVBoxLayout *>(layout())->addStretch();
}

void ProtocolSettingsUI::addOption(const ProtocolOption &o, const QJsonObject &settings)
{
    const QString key(o.key);
    QLayout *parentLayout = layout();
    if (!o.groupKey.isEmpty()) {
        QGroupBox *group = m_groups.value(QString(o.groupKey));
        if (!group)
            return;
        parentLayout = group->layout();
    }
    m_options.insert(key, o);

    auto *row = new QWidget;
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    if (o.kind != ProtocolOption::Group)
        rowLayout->addSpacing(12);
    if (!o.label.isEmpty() && o.kind != ProtocolOption::CheckBox && o.kind != ProtocolOption::Group)
        rowLayout->addWidget(new QLabel(o.label));

    const QJsonValue value = settings.value(key);
    QWidget *control = nullptr;
    switch (o.kind) {
    case ProtocolOption::CheckBox: {
        auto *box = new QCheckBox(o.label);
        box->setChecked(value.toBool());
        connect(box, &QCheckBox::toggled, this, [this, key] { emit SettingChanged(key); });
        control = box;
        break;
    }
    case ProtocolOption::DropDown: {
        auto *combo = new QComboBox;
        combo->addItems(o.choices);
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
            buttons->addButton(b, i);
            boxLayout->addWidget(b);
            if (i < o.values.size() && o.values.at(i) == value.toVariant())
                b->setChecked(true);
        }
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
        entry->setDisplayValue(value.isDouble() ? float(value.toDouble()) : o.minimum);
        connect(entry, &QNumEntry::textChanged, this, [this, key] { emit SettingChanged(key); });
        control = entry;
        break;
    }
    case ProtocolOption::Group: {
        auto *group = new QGroupBox(o.label);
        group->setLayout(new QVBoxLayout);
        m_groups.insert(key, group);
        control = group;
        break;
    }
    default:
        m_options.remove(key);
        delete row;
        return;
    }
    control->setToolTip(o.toolTip);
    control->setObjectName(key);
    rowLayout->addWidget(control, 1);
    m_controls.insert(key, control);
    parentLayout->addWidget(row);
}

} // namespace ProtocolSettings
