#pragma once

// The protocol-options form: one control per option a protocol describes,
// in list order, showing the values of the device's "Settings".

#include "CoreGui/laser/protocoloption.h"

#include <QHash>
#include <QJsonObject>
#include <QWidget>

class LaserDevice;
class Protocol;
class QGroupBox;
class QLayout;
class StyleSheets;

namespace ProtocolSettings {

class ProtocolSettingsUI : public QWidget
{
    Q_OBJECT
public:
    ProtocolSettingsUI(const QList<ProtocolOption> &options, const QJsonObject &settings,
                       QWidget *parent = nullptr);

    // Least form of the settings dialogs' options form (subsystem 32), which
    // replaces this class: a form its caller builds option by option into
    // its own layouts, showing and saving the device's "Settings". Neither
    // pointer is owned; the form itself shows nothing.
    ProtocolSettingsUI(Protocol *protocol, LaserDevice *device, QWidget *parent = nullptr);
    // Builds the option's row into the layout (into its group box when the
    // option names one this form made) and returns its control; null for a
    // kind without one or an unknown group.
    QWidget *createWidget(const ProtocolOption &option, QLayout *layout);
    // Styles the group boxes once every option was created.
    void finishForm();
    // Writes every control's value into the device's "Settings".
    void save();
    // The theme's sheets (not owned); null keeps the ones held.
    void setStyleSheets(StyleSheets *sheets);

    // The options the form shows, by key (those it dropped are absent).
    const QHash<QString, ProtocolOption> &options() const { return m_options; }
    QWidget *control(const QString &key) const { return m_controls.value(key); }

signals:
    void SettingChanged(const QString &key);

private:
    void addOption(const ProtocolOption &option, const QJsonObject &settings);
    QWidget *buildOption(const ProtocolOption &option, const QJsonObject &settings,
                         QLayout *parentLayout);

    Protocol *m_protocol = nullptr;
    LaserDevice *m_device = nullptr;
    StyleSheets *m_styleSheets = nullptr;
    QHash<QString, ProtocolOption> m_options;
    QHash<QString, QWidget *> m_controls;
    QHash<QString, QGroupBox *> m_groups;
};

} // namespace ProtocolSettings
