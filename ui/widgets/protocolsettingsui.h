#pragma once

// The form generated from a device type's own option list: it builds one
// control per option into rows of the caller's widget, shows the values of
// the device's "Settings", keeps controls enabled by the check boxes they
// depend on and writes every value back on request. It is no widget itself;
// the controls belong to the caller's widget tree.

#include "CoreGui/laser/protocoloption.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class LaserDevice;
class Protocol;
class StyleSheets;
class QWidget;

namespace ProtocolSettings {

class ProtocolSettingsUI : public QObject
{
    Q_OBJECT
public:
    // Neither pointer is owned; the option list is fetched here once.
    ProtocolSettingsUI(Protocol *protocol, LaserDevice *device);

    // The theme's sheets (not owned); null keeps the ones held.
    void setStyleSheets(StyleSheets *sheets);
    // Builds the option's control in a new row, a child of parent, and
    // returns the row for the caller's layout; null when the option gets no
    // control.
    QWidget *addOption(const ProtocolOption &option, QWidget *parent);
    // Enables the controls from the current check boxes; announces nothing.
    void applyDependencies();
    QWidget *widgetForKey(const QString &key) const { return widgetByKey.value(key); }
    // Writes every control's value into the device's "Settings".
    void saveToDevice();

signals:
    void SettingChanged(QString key);

private slots:
    void onProtocolCheckClicked(bool checked);
    void onProtocolComboChanged(int index);
    void onProtocolStringChanged(QString text);
    void onProtocolRadioClicked();
    void onProtocolSpinTextChanged(QString text);

private:
    QWidget *buildControl(const ProtocolOption &option, QWidget *container);
    int choiceIndex(const ProtocolOption &option) const;
    void storeVariant(const ProtocolOption &option, const QVariant &value);
    void updateDependents(const QString &key, bool announce);
    void senderChanged();

    LaserDevice *device = nullptr;
    Protocol *protocol = nullptr;
    StyleSheets *styleSheets = nullptr;
    QHash<QWidget *, QString> keyByWidget;
    QHash<QString, QWidget *> widgetByKey;
    QList<ProtocolOption> options;
    QHash<QString, ProtocolOption> optionByKey;
};

} // namespace ProtocolSettings
