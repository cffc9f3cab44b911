// Builds the generated options form. A parent option (a group box) must be
// added before the options placed in it, or they get no control.

#include "ui/widgets/protocolsettingsui.h"

#include "CoreGui/laser/protocol.h"
#include "model/document/laserdevice.h"
#include "ui/theme/stylesheets.h"
#include "ui/widgets/qnumentry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace ProtocolSettings {

namespace {

constexpr char kRadioIndex[] = "radIdx";

// The record's flags carry the choices' value type and its extra texts the
// keys of the check boxes that enable the option.
int valueTypeOf(const ProtocolOption &o) { return o.flags; }
const QStringList &enablingKeysOf(const ProtocolOption &o) { return o.extraTexts; }

QSpacerItem *rowSpacer() { return new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum); }

} // namespace

ProtocolSettingsUI::ProtocolSettingsUI(Protocol *protocol_, LaserDevice *device_)
    : QObject(nullptr), device(device_), protocol(protocol_)
{
    if (protocol)
        options = protocol->protocolOptions();
}

void ProtocolSettingsUI::setStyleSheets(StyleSheets *sheets)
{
    if (sheets)
        styleSheets = sheets;
}

QWidget *ProtocolSettingsUI::addOption(const ProtocolOption &option, QWidget *parent)
{
    const QString key(option.key);
    optionByKey.insert(key, option);

    auto *row = new QWidget(parent);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    if (option.kind != ProtocolOption::Group)
        rowLayout->addItem(rowSpacer());

    QWidget *container = row;
    if (!option.groupKey.isEmpty()) {
        container = widgetByKey.value(QString(option.groupKey));
        if (!container) {
            delete row;
            return nullptr;
        }
    }

    QWidget *control = buildControl(option, container);
    if (!control) {
        delete row;
        return nullptr;
    }
    keyByWidget.insert(control, key);
    widgetByKey.insert(key, control);
    return row;
}

QWidget *ProtocolSettingsUI::buildControl(const ProtocolOption &o, QWidget *container)
{
    const QByteArray key = QString(o.key).toLatin1();
    QLayout *layout = container->layout();
    if (!layout)
        return nullptr;

    switch (o.kind) {
    case ProtocolOption::CheckBox: {
        bool checked = false;
        if (device)
            device->getSettingBool(key.constData(), checked);
        auto *box = new QCheckBox(o.label, container);
        box->setLayoutDirection(Qt::RightToLeft);
        box->setToolTip(o.toolTip);
        box->setChecked(checked);
        layout->addWidget(box);
        connect(box, &QCheckBox::clicked, this, &ProtocolSettingsUI::onProtocolCheckClicked);
        return box;
    }
    case ProtocolOption::DropDown: {
        if (o.choices.size() != o.values.size())
            return nullptr;
        // Checked before anything is built, so a refused option leaves no label.
        const int index = choiceIndex(o);
        if (index < 0)
            return nullptr;
        layout->addWidget(new QLabel(o.label, container));
        auto *combo = new QComboBox(container);
        combo->setToolTip(o.toolTip);
        for (int i = 0; i < o.choices.size(); ++i)
            combo->addItem(QIcon(), o.choices.at(i), o.values.at(i));
        combo->setCurrentIndex(index);
        layout->addWidget(combo);
        connect(combo, &QComboBox::currentIndexChanged, this,
                &ProtocolSettingsUI::onProtocolComboChanged);
        return combo;
    }
    case ProtocolOption::Text: {
        QString text;
        if (device)
            device->getSettingString(key.constData(), text);
        layout->addWidget(new QLabel(o.label, container));
        auto *edit = new QLineEdit(container);
        edit->setMaxLength(o.maxLength);
        edit->setToolTip(o.toolTip);
        edit->setText(text);
        layout->addWidget(edit);
        connect(edit, &QLineEdit::textEdited, this, &ProtocolSettingsUI::onProtocolStringChanged);
        return edit;
    }
    case ProtocolOption::Radio: {
        if (o.choices.size() != o.values.size())
            return nullptr;
        const int index = choiceIndex(o);
        if (index < 0)
            return nullptr;
        auto *group = new QWidget(container);
        auto *groupLayout = new QVBoxLayout(group);
        groupLayout->setContentsMargins(0, 0, 0, 0);
        groupLayout->addItem(rowSpacer());
        if (!o.label.isEmpty()) {
            auto *label = new QLabel(o.label, group);
            label->setAlignment(Qt::AlignLeft);
            label->setLayoutDirection(Qt::LeftToRight);
            groupLayout->addWidget(label);
        }
        group->setProperty(kRadioIndex, index);
        for (int i = 0; i < o.choices.size(); ++i) {
            auto *button = new QRadioButton(o.choices.at(i), group);
            button->setLayoutDirection(Qt::RightToLeft);
            button->setToolTip(o.toolTip);
            button->setChecked(i == index);
            button->setProperty(kRadioIndex, i);
            groupLayout->addWidget(button);
            connect(button, &QRadioButton::clicked, this, &ProtocolSettingsUI::onProtocolRadioClicked);
        }
        layout->addWidget(group);
        return group;
    }
    case ProtocolOption::Number: {
        float value = o.minimum;
        if (device)
            device->getSettingFloat(key.constData(), value);
        auto *box = new QWidget(container);
        auto *boxLayout = new QHBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        box->setLayoutDirection(Qt::LeftToRight);
        boxLayout->addWidget(new QLabel(o.label, box));
        auto *entry = new QNumEntry(box);
        entry->setToolTip(o.toolTip);
        entry->setRange(o.minimum, o.maximum, o.step, o.decimals, o.unitMode);
        entry->setValueInUnits(value, 0);
        entry->setUnitMode(o.unitMode);
        if (o.unitMode == 0)
            entry->setSuffix(QStringLiteral("mm"));
        else if (o.unitMode == 1)
            entry->setSuffix(QStringLiteral("in"));
        boxLayout->addWidget(entry);
        layout->addWidget(box);
        connect(entry, &QNumEntry::textChanged, this, &ProtocolSettingsUI::onProtocolSpinTextChanged);
        return entry;
    }
    case ProtocolOption::Group: {
        layout->setContentsMargins(0, 25, 0, 0);
        auto *group = new QGroupBox(o.label + QLatin1Char(' '), container);
        new QVBoxLayout(group);
        group->setLayoutDirection(Qt::RightToLeft);
        if (styleSheets)
            group->setStyleSheet(styleSheets->get(QStringLiteral("SettingsGrpBox")));
        layout->addWidget(group);
        return group;
    }
    default:
        return nullptr;
    }
}

int ProtocolSettingsUI::choiceIndex(const ProtocolOption &o) const
{
    const QByteArray key = QString(o.key).toLatin1();
    QVariant read;
    switch (valueTypeOf(o)) {
    case 0: {
        bool v = false;
        if (device)
            device->getSettingBool(key.constData(), v);
        read = QVariant(v);
        break;
    }
    case 1: {
        float v = 0.0f;
        if (device)
            device->getSettingFloat(key.constData(), v);
        read = QVariant(v);
        break;
    }
    case 2: {
        int32_t v = 0;
        if (device)
            device->getSettingInt(key.constData(), v);
        read = QVariant(int(v));
        break;
    }
    case 3: {
        QString v;
        if (device)
            device->getSettingString(key.constData(), v);
        read = QVariant(v);
        break;
    }
    default:
        return -1;
    }
    for (int i = 0; i < o.values.size(); ++i)
        if (o.values.at(i) == read)
            return i;
    return -1;
}

void ProtocolSettingsUI::updateDependents(const QString &key, bool announce)
{
    if (announce)
        emit SettingChanged(key);
    const auto found = optionByKey.constFind(key);
    if (found == optionByKey.cend() || found->kind != ProtocolOption::CheckBox)
        return;
    auto *box = qobject_cast<QCheckBox *>(widgetByKey.value(key));
    if (!box)
        return;
    const bool checked = box->isChecked();
    for (const ProtocolOption &o : std::as_const(options)) {
        QWidget *control = widgetByKey.value(QString(o.key));
        if (!control)
            continue;
        const QStringList &keys = enablingKeysOf(o);
        if (keys.isEmpty())
            control->setEnabled(true);
        else if (keys.contains(key, Qt::CaseSensitive))
            control->setEnabled(checked);
    }
}

void ProtocolSettingsUI::applyDependencies()
{
    for (const ProtocolOption &o : std::as_const(options))
        updateDependents(QString(o.key), false);
}

void ProtocolSettingsUI::senderChanged()
{
    const QString key = keyByWidget.value(qobject_cast<QWidget *>(sender()));
    if (!key.isEmpty())
        updateDependents(key, true);
}

void ProtocolSettingsUI::onProtocolCheckClicked(bool) { senderChanged(); }

void ProtocolSettingsUI::onProtocolSpinTextChanged(QString) { senderChanged(); }

void ProtocolSettingsUI::onProtocolComboChanged(int) { senderChanged(); }

void ProtocolSettingsUI::onProtocolRadioClicked()
{
    auto *button = qobject_cast<QWidget *>(sender());
    QWidget *group = button ? button->parentWidget() : nullptr;
    const QString key = keyByWidget.value(group);
    if (key.isEmpty())
        return;
    group->setProperty(kRadioIndex, button->property(kRadioIndex));
    updateDependents(key, true);
}

void ProtocolSettingsUI::onProtocolStringChanged(QString text)
{
    auto *edit = qobject_cast<QLineEdit *>(sender());
    const QString key = keyByWidget.value(edit);
    if (key.isEmpty())
        return;
    const QString allowed = optionByKey.value(key).allowedChars;
    if (!allowed.isEmpty()) {
        QString kept;
        for (const QChar c : std::as_const(text))
            if (allowed.contains(c, Qt::CaseSensitive))
                kept += c;
        edit->setText(kept);
    }
    updateDependents(key, true);
}

void ProtocolSettingsUI::storeVariant(const ProtocolOption &o, const QVariant &value)
{
    const QByteArray key = QString(o.key).toLatin1();
    switch (valueTypeOf(o)) {
    case 0:
        device->setSettingBool(key.constData(), value.toBool());
        break;
    case 1:
        device->setSettingFloat(key.constData(), value.toFloat());
        break;
    case 2:
        device->setSettingInt(key.constData(), value.toInt());
        break;
    case 3:
        device->setSettingString(key.constData(), value.toString());
        break;
    default:
        break;
    }
}

void ProtocolSettingsUI::saveToDevice()
{
    if (!device || !protocol)
        return;
    const QList<ProtocolOption> list = protocol->protocolOptions();
    for (const ProtocolOption &o : list) {
        QWidget *control = widgetByKey.value(QString(o.key));
        if (!control)
            continue;
        const QByteArray key = QString(o.key).toLatin1();
        switch (o.kind) {
        case ProtocolOption::CheckBox:
            if (auto *box = qobject_cast<QCheckBox *>(control))
                device->setSettingBool(key.constData(), box->isChecked());
            break;
        case ProtocolOption::DropDown:
            if (auto *combo = qobject_cast<QComboBox *>(control))
                storeVariant(o, combo->currentData());
            break;
        case ProtocolOption::Text:
            if (auto *edit = qobject_cast<QLineEdit *>(control))
                device->setSettingString(key.constData(), edit->text());
            break;
        case ProtocolOption::Radio: {
            bool ok = false;
            const int index = control->property(kRadioIndex).toInt(&ok);
            if (ok && index >= 0 && index < o.values.size())
                storeVariant(o, o.values.at(index));
            break;
        }
        case ProtocolOption::Number:
            if (auto *entry = qobject_cast<QNumEntry *>(control)) {
                const int mode = entry->unitMode();
                float value = entry->valueInUnits(mode, false);
                if (mode == 1)
                    value *= 25.4f;
                device->setSettingFloat(key.constData(), value);
            }
            break;
        default:
            break;
        }
    }
}

} // namespace ProtocolSettings
