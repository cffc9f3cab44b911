// The named style-sheet templates; every text exact, the two blanks after
// the "LabelImgPreset" braces included.

#include "ui/theme/stylesheets.h"

// Supplies the raw sheet texts that StyleSheets copies once and resolves at each rebuild. The map
// is built on the first call and shared by reference afterwards. A placeholder has to match a
// workspace role, a palette role or a font style letter for letter, or it stays in the finished
// sheet.
const QMap<QString, QString> &styleSheetTemplates()
{
    // The H5 fragment sets a size but no weight, so "LabelBold" and "SettingsGrpBox" add bold
    // themselves, while H3 and H4 bring it along. A text without placeholders, such as
    // "LabelLegendMarker", comes out of resolving unchanged.
    static const QMap<QString, QString> templates = {
        {"LabelError", "QLabel { color : $CriticalFill$; }"},
        {"LabelStatusNormal", "QLabel { color : $WindowText$; background-color : $Window$; }"},
        {"LabelStatusInfo", "QLabel { color : $InfoLine$; background-color : $InfoFill$; }"},
        {"LabelStatusSuccess", "QLabel { color : $SuccessLine$; background-color : $SuccessFill$; }"},
        {"LabelLegendText", "QLabel { color : $PreviewCut$; }"},
        {"LabelLegendMarker", "QLabel { border-style: solid; border-width: 2px; border-radius: 2px; }"},
        {"KeySeqEditActive",
         "QLineEdit { color: $SuccessLine$; background: $SuccessFill$; border-style: solid; "
         "border-color: $Mid$; border-width: 2px; padding: 1px; }"},
        {"KeySeqEditInactive",
         "QLineEdit { border-style: solid; border-color: $Mid$; border-width: 2px; padding: 1px; }"},
        {"LabelImgPresetMsgNormal", "QLabel {  color : $WindowText$; font-size: 12px; }"},
        {"LabelImgPresetMsgWarning", "QLabel {  color : $CriticalFill$; font-size: 12px; }"},
        {"LabelSettingsItemName", "QLabel { $H3$ }"},
        {"ToolButtonSettingsItemSelect",
         "QToolButton { $H5$ } QToolButton::checked {font-weight: bold; border-style: solid; "
         "border-width: 5px; border-color: $Highlight$; }"},
        {"LabelWizardMoveWarning", "QLabel { $H4$ }"},
        {"CheckBoxLargeVariant", "QCheckBox { $H4$ } QCheckBox::indicator { width: 64px; height: 64px; }"},
        {"LabelBold", "QLabel { $H5$ font-weight: bold;}"},
        {"SettingLabelHeadMinor", "QLabel { $H4$ }"},
        {"SettingsGrpBox", "QGroupBox { $H5$ font-weight: bold;}"},
        {"Diagram", "QLabel { border-style: solid; border-color: $Mid$; border-width: 2px; }"},
    };
    return templates;
}
