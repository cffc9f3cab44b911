// The custom G-code flavour's switches for the protocol-options form, its
// block look-ups, and the flavour keys and names of its configuration dialog.

#include "CoreGui/laser/gcode/protocol_gcode_custom.h"

#include <QCoreApplication>

namespace {

QString tx(const char *text, const char *comment = nullptr)
{
    return QCoreApplication::translate("Protocol_GCode_Custom", text, comment);
}

ProtocolOption option(int category, const char *key, int kind, const QString &label,
                      const QString &toolTip, const char *group = nullptr)
{
    ProtocolOption o;
    o.category = category;
    o.key = QLatin1StringView(key);
    o.kind = kind;
    o.label = label;
    o.toolTip = toolTip;
    if (group)
        o.groupKey = QLatin1StringView(group);
    return o;
}

constexpr int kAll = 255;
constexpr int kLaser = 1;
constexpr int kMachineTool = 2;

} // namespace

QList<ProtocolOption> Protocol_GCode_Custom::protocolOptions() const
{
    using K = ProtocolOption;
    QList<ProtocolOption> list;

    ProtocolOption dwell = option(kAll, "DwellIsMilliseconds", K::DropDown, tx("Dwell Units"),
                                  tx("Should dwell times be output as seconds or milliseconds?"));
    dwell.choices = {tx("seconds"), tx("milliseconds")};
    dwell.values = {QVariant(false), QVariant(true)};
    dwell.choiceIndex = 1;
    list.append(dwell);

    ProtocolOption comments =
        option(kAll, "CommentChars", K::Text, tx("Comment Characters"),
               tx("Specify the start and end comment characters, such as ; or ()\n"
                  "Only the following are valid: ;()!@#%^&"));
    comments.allowedChars = QStringLiteral(";()!@#%^&");
    comments.maxLength = 2;
    list.append(comments);

    list.append(option(kAll, "SuppressComments", K::CheckBox, tx("Suppress Comments"),
                       tx("Check this box to remove all comments from the GCode output")));
    list.append(option(kAll, "VerboseOutput", K::CheckBox, tx("Verbose Output"),
                       tx("Check this box to output all modal GCode states such as G0/G1")));

    ProtocolOption extension =
        option(kAll, "SaveFileExtension", K::Text, tx("Save File Extension"),
               tx("Custom or default file extension to use (without the .) when saving gcode "
                  "files. Max length: 8 characters"));
    extension.allowedChars =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    extension.maxLength = 8;
    list.append(extension);

    list.append(option(kAll, "SaveSingleFile", K::CheckBox, tx("Save to Single File"),
                       tx("Check this box to always output all operations to a single GCode "
                          "file.\nOtherwise export dialog will be shown.")));
    list.append(option(kLaser, "ToolStateIsAutomatic", K::CheckBox, tx("Tool State Automatic"),
                       tx("Check this box if the device automatically enables/disables the tool "
                          "based on movement")));
    list.append(option(kLaser, "VariableLaserPower", K::CheckBox, tx("Variable Laser Power"),
                       tx("Check this box if the device supports variable laser power")));
    list.append(option(kLaser, "EnableQPulse", K::CheckBox, tx("Enable Q-Pulse Options"),
                       tx("Check this box if the device supports Q-Pulse and Frequency options "
                          "for the laser source")));
    list.append(option(kMachineTool, "ToolManagement", K::Group, tx("Tool Management"),
                       tx("Options for controlling how tool changes are handled.")));
    list.append(option(kMachineTool, "OutputToolChange", K::CheckBox, tx("Output Tool Change"),
                       tx("Check this box if the machine supports tool change commands.\n"
                          "This includes manual tool change pauses.\n"
                          "They will be suppressed entirely if not."),
                       "ToolManagement"));
    list.append(option(kMachineTool, "HasATC", K::CheckBox, tx("Has Automatic Tool Changer"),
                       tx("Check this box if the machine has an automatic tool changer."),
                       "ToolManagement"));
    list.append(option(kMachineTool, "HasToolLengthProbe", K::CheckBox,
                       tx("Has Tool Length Probe"),
                       tx("Check this box if the machine has a tool length probe and the "
                          "corresponding GCode should be emitted after a tool change."),
                       "ToolManagement"));
    list.append(option(kMachineTool, "SpindleManualCtrl", K::CheckBox,
                       tx("Spindle Manual Start / Stop"),
                       tx("The spindle is not controlled by the device and must be started and "
                          "stopped manually.")));
    list.append(option(kMachineTool, "AccessoryGroup", K::Group, tx("Accessories"),
                       tx("Optional features that can be enabled/disabled during a job")));
    list.append(option(kMachineTool, "HasVacuum", K::CheckBox, tx("Has Vacuum"),
                       tx("Machine has a vacuum that can be controlled"), "AccessoryGroup"));
    list.append(option(kMachineTool, "HasCoolant", K::CheckBox, tx("Has Coolant"),
                       tx("Machine has a coolant (mist or flood) option."), "AccessoryGroup"));
    list.append(option(kMachineTool, "AbortAuxGroup", K::Group,
                       tx("When Cancelling (Stopping) a Job"),
                       tx("Options to send vacuum and coolant stop commands when aborting a cnc "
                          "job.")));
    list.append(option(kMachineTool, "AbortVacOff", K::CheckBox, tx("Stop Vacuum"),
                       tx("Turn off vacuum when job is stopped by the user"), "AbortAuxGroup"));
    list.append(option(kMachineTool, "AbortCoolantOff", K::CheckBox, tx("Stop Coolant"),
                       tx("Turn off coolant when job is stopped by the user"), "AbortAuxGroup"));
    //: G53 is a machine command that may or may not be recognized and the label indicates
    //: whether to toggle it.
    const QString g53Label = tx("Supports G53 command");
    //: Verbose tooltip description of a feature to disable sending the G53 machine command
    const QString g53Tip =
        tx("Control whether to allow the sending of a G53 command to the machine.");
    list.append(option(kLaser, "SupportsG53", K::CheckBox, g53Label, g53Tip));
    list.append(option(kAll, "AllowSettingsFetch", K::CheckBox,
                       tx("Fetch configuration on connect"),
                       tx("For GRBL machines this issues a $$ on connect to read machine "
                          "settings. Disable if $$ isn't supported.")));
    return list;
}

bool Protocol_GCode_Custom::hasBlock(const QString &key) const { return settings->hasBlock(key); }

int Protocol_GCode_Custom::laserOutputMode() const
{
    return hasBlock(QStringLiteral("alt_tool_on")) ? 2 : 1;
}

QString Protocol_GCode_Custom::flavorKeyForId(int id) { return gcodeFlavorKeyForId(id); }

QString Protocol_GCode_Custom::flavorNameForId(int id) { return gcodeFlavorNameForId(id); }

QStringList Protocol_GCode_Custom::appendTemplateText(const QStringList &lines, const QString &text,
                                                     bool joinFirst)
{
    return ::appendTemplateText(lines, text, joinFirst);
}
