#pragma once

// The protocol-options form: one control per option a protocol describes,
// in list order, showing the values of the device's "Settings".

#include "CoreGui/laser/protocoloption.h"

#include <QHash>
#include <QJsonObject>
#include <QWidget>

class QGroupBox;
class QLayout;

namespace ProtocolSettings {

class ProtocolSettingsUI : public QWidget
{
    Q_OBJECT
public:
    ProtocolSettingsUI(const QList<ProtocolOption> &options, const QJsonObject &settings,
                       QWidget *parent = nullptr);

    // The options the form shows, by key (those it dropped are absent).
    const QHash<QString, ProtocolOption> &options() const { return m_options; }
    QWidget *control(const QString &key) const { return m_controls.value(key); }

signals:
    void SettingChanged(const QString &key);

private:
    void addOption(const ProtocolOption &option, const QJsonObject &settings);

    QHash<QString, ProtocolOption> m_options;
    QHash<QString, QWidget *> m_controls;
    QHash<QString, QGroupBox *> m_groups;
};

} // namespace ProtocolSettings
